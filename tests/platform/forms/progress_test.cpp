// The progress box of a long piece of work: when it shows, how often it changes, what it shows
// and what becomes of the input that comes meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/forms/progress_meter.h"
#include "platform/forms/toolkit.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using namespace std::chrono_literals;
using fp::testing::ToolkitHarness;

// Gives the toolkit's backend a clock that stands still until a test moves now, so the time limits
// can be checked to the millisecond without waiting.
struct ProgressTest : ::testing::Test {
  ProgressTest() {
    h.backend.setClock([this] { return now; });
  }
  // The row of the box that holds the bar, as characters.
  std::string barRow(const ProgressBox& box) {
    // Reads the screen where this box's layout puts the bar. Tests pass a separate box with the
    // same text as the meter's, so that both have the same layout.
    const auto& l = box.layout();
    return h.user.row(l.barRow, l.box.left + 2, l.areaWidth);
  }
  ToolkitHarness h;
  fp::terminal::Clock::time_point now{};
};

TEST_F(ProgressTest, ShowsAfterAQuarterSecondAtMostTenTimesASecondAndGoesAtTheEnd) {
  const int before = h.backend.presentCount();
  // Held in an optional so that the test can end the meter's life midway and count what its
  // destructor presents.
  std::optional<ProgressMeter> meter;
  meter.emplace(h.toolkit, "C:\\DOCS\\LETTER.TXT");
  now += 200ms;
  meter->update(10, 100);
  EXPECT_FALSE(meter->shown()) << "a short piece of work shows nothing";
  EXPECT_EQ(h.backend.presentCount(), before);

  // Brings the total to exactly 250 ms, the first moment at which the box may show.
  now += 50ms;
  meter->update(25, 100);
  ASSERT_TRUE(meter->shown());
  EXPECT_EQ(h.backend.presentCount(), before + 1);

  now += 60ms;
  meter->update(40, 100);
  EXPECT_EQ(h.backend.presentCount(), before + 1) << "within a tenth of a second of the last";
  // 60 + 40 = 100 ms since the last picture, so this update is shown. The one at 60 ms was not.
  now += 40ms;
  meter->update(57, 100);
  EXPECT_EQ(h.backend.presentCount(), before + 2);

  now += 10ms;
  // Just 10 ms after the last picture, but done equals total, and that is not held back.
  meter->update(100, 100);
  EXPECT_EQ(h.backend.presentCount(), before + 3) << "the end shows at once";
  meter.reset();
  EXPECT_EQ(h.backend.presentCount(), before + 4) << "and the box goes at once";
  for (int row = 0; row < fp::screen::kRows; ++row)
    EXPECT_EQ(h.user.row(row).find("LETTER"), std::string::npos) << row;
}

TEST_F(ProgressTest, TheBoxHoldsTheTextABarAndThePercentage) {
  ProgressMeter meter(h.toolkit, "C:\\DOCS\\LETTER.TXT");
  const ProgressBox probe("C:\\DOCS\\LETTER.TXT");
  const auto& l = probe.layout();
  struct Case {
    std::int64_t done, total;
    const char* shown;
    int filled;  // cells of the bar
  };
  const int bar = l.barWidth;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  // The largest multiple of 100 that fits, so that a hundredth times 37 is exactly 37 percent and
  // one less must fall to 36. kMost is odd, so its half rounds down and stays below 50 percent.
  constexpr std::int64_t kHundreds = kMost - kMost % 100;
  const Case cases[] = {
      {0, 3'000, "0%", 0},
      {1'499, 3'000, "49%", bar * 49 / 100},
      {2'999, 3'000, "99%", bar * 99 / 100},
      {3'000, 3'000, "100%", bar},
      // Sizes whose hundredfold overflows 64 bits: still rounded down, exactly.
      {kMost / 2, kMost, "49%", bar * 49 / 100},
      {kMost - 1, kMost, "99%", bar * 99 / 100},
      {kHundreds / 100 * 37, kHundreds, "37%", bar * 37 / 100},
      {kHundreds / 100 * 37 - 1, kHundreds, "36%", bar * 36 / 100},
      {kMost, kMost, "100%", bar},
  };
  for (const Case& c : cases) {
    // A full second per row, so that neither the first delay nor the limit of ten pictures a
    // second holds an update back.
    now += 1s;
    meter.update(c.done, c.total);
    const std::string row = barRow(probe);
    EXPECT_EQ(row.substr(row.size() - std::string(c.shown).size()), c.shown) << c.shown;
    // The bar is filled from the rounded percentage, not from done and total: 1,499 of 3,000
    // counts as 49. The cast is needed because a signed char would make 0xDB, the full block,
    // negative and unequal.
    for (int i = 0; i < bar; ++i)
      EXPECT_EQ(static_cast<unsigned char>(row[i]), i < c.filled ? 0xDB : 0xB0) << c.shown << i;
  }
  EXPECT_EQ(h.user.row(l.box.top + 2, l.box.left + 2, 18), "C:\\DOCS\\LETTER.TXT");
  EXPECT_FALSE(h.user.screen().cursorVisible);
  // No buttons: the rows between the text and the bar, and below the bar, are blank.
  EXPECT_EQ(h.user.row(l.barRow - 1, l.box.left + 1, l.areaWidth + 2),
            std::string(l.areaWidth + 2, ' '));
  EXPECT_EQ(l.box.top + l.box.height - 1, l.barRow + 2);
}

TEST_F(ProgressTest, WorkOfUnknownSizeShowsItsCountInPlaceOfTheBar) {
  ProgressMeter meter(h.toolkit, "READING C:\\BIG");
  const ProgressBox probe("READING C:\\BIG");
  now += 100ms;
  meter.count(4'000, "ENTRIES");
  EXPECT_FALSE(meter.shown()) << "a short piece of work shows nothing";
  // 300 ms since the start, past the quarter second. The count obeys the same delay as update.
  now += 200ms;
  meter.count(123'456, "ENTRIES");
  ASSERT_TRUE(meter.shown());
  const std::string row = barRow(probe);
  // The count has no thousands separators, and blanks fill the rest of the row, so neither a bar
  // nor a percentage is left there.
  EXPECT_EQ(row, "123456 ENTRIES" + std::string(row.size() - 14, ' '));
  EXPECT_EQ(h.user.row(probe.layout().box.top + 2, probe.layout().box.left + 2, 14),
            "READING C:\\BIG");
}

TEST_F(ProgressTest, InputMeanwhileIsDropped) {
  ProgressMeter meter(h.toolkit, "C:\\A.TXT");
  // Queued before the box shows. It stays there at 100 ms, so short work loses no input, and is
  // gone at 300 ms once the box is up.
  h.backend.push(fp::terminal::KeyEvent{fp::terminal::Key::kEnter, 0, false});
  now += 100ms;
  meter.update(1, 2);
  EXPECT_FALSE(h.backend.inputEmpty()) << "nothing shown yet";
  now += 200ms;
  meter.update(1, 2);
  EXPECT_TRUE(h.backend.inputEmpty());
}

}  // namespace
