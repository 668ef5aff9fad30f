// Waits that nothing else shows: a box says what is waited for once the wait has lasted a
// quarter of a second, and goes when it ends; the toolkit's thread keeps it on the screen while
// the call waited for runs on a thread of its own.
#include "platform/forms/long_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "conditions/failure_handler.h"
#include "platform/forms/drawing.h"
#include "platform/forms/progress_meter.h"
#include "platform/forms/toolkit.h"
#include "platform/forms/toolkit_harness.h"
#include "platform/forms/wait_box.h"

namespace {

using namespace fp::forms;
using namespace std::chrono_literals;
using fp::screen::ScreenBuffer;
using fp::testing::ToolkitHarness;

constexpr std::string_view kText = "CLOSING C:\\DOCS\\SCRIVOLD.BFR, WAITING FOR THE DISK";

std::string rowText(const ScreenBuffer& s, int row, int col, int width) {
  std::string out;
  for (int c = col; c < col + width; ++c) out += static_cast<char>(s.at(row, c).ch);
  return out;
}

// The box, as the message box looks: framed, the text two rows below its top edge.
bool boxShown(const ScreenBuffer& s) {
  const WaitBoxLayout l = layoutWaitBox(kText);
  return s.at(l.box.top, l.box.left).ch == draw::glyph::kTopLeft &&
         s.at(l.box.top + l.box.height - 1, l.box.left + l.box.width - 1).ch ==
             draw::glyph::kBottomRight &&
         rowText(s, l.box.top + 2, l.box.left + 2, static_cast<int>(kText.size())) == kText;
}

TEST(LongWait, ACallThatKeepsTheUserWaitingShowsWhatIsWaitedForUntilItEnds) {
  ToolkitHarness h;
  bool seenWhileWaiting = false;
  callWithWaitBox(h.toolkit, kText,
                  [&] { seenWhileWaiting = h.backend.waitForPresented(boxShown, 5s); });
  EXPECT_TRUE(seenWhileWaiting) << "the box stood on the screen while the call ran";
  EXPECT_FALSE(boxShown(h.backend.screen())) << "and went with the wait";
}

TEST(LongWait, AWaitLongerThanTheDelayShowsTheBoxAndDropsTheInputThatComesMeanwhile) {
  ToolkitHarness h;
  std::vector<std::chrono::milliseconds> asked;
  std::vector<bool> shownWhenAsked;
  std::vector<bool> inputLeftWhenAsked;
  waitWithBox(h.toolkit, kText, [&](std::chrono::milliseconds within) {
    asked.push_back(within);
    shownWhenAsked.push_back(boxShown(h.backend.screen()));
    inputLeftWhenAsked.push_back(!h.backend.inputEmpty());
    h.backend.push(fp::terminal::KeyEvent{fp::terminal::Key::kEnter});  // typed meanwhile
    return asked.size() == 3;
  });
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked.front(), kWaitBoxDelay);
  EXPECT_EQ(shownWhenAsked, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(inputLeftWhenAsked, (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(boxShown(h.backend.screen()));
}

TEST(LongWait, AProgressBoxThatStandsShowsTheWorkInPlaceOfTheBox) {
  ToolkitHarness h;
  ProgressMeter meter(h.toolkit, "C:\\DOCS\\LETTER.TXT");
  meter.showAllDone();  // a large file's writes being made durable
  bool shown = true;
  waitWithBox(h.toolkit, kText, [&](std::chrono::milliseconds within) {
    if (within == kWaitBoxDelay) return false;
    shown = boxShown(h.backend.screen());
    return true;
  });
  EXPECT_FALSE(shown);
}

TEST(LongWait, AShortWaitShowsNothing) {
  ToolkitHarness h;
  const int before = h.backend.presentCount();
  callWithWaitBox(h.toolkit, kText, [] {});
  waitWithBox(h.toolkit, kText, [](std::chrono::milliseconds) { return true; });
  EXPECT_EQ(h.backend.presentCount(), before);
}

TEST(LongWait, AConditionRaisedByTheCallComesOutWhereItWasCalled) {
  ToolkitHarness h;
  fp::FailureHandler onFailure;
  const auto number =
      onFailure.run([&] { callWithWaitBox(h.toolkit, kText, [] { fp::raise(71); }); });
  EXPECT_EQ(number, std::optional<fp::ConditionNumber>(71));
}

}  // namespace
