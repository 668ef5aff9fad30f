#include "platform/forms/progress_box.h"

#include <algorithm>
#include <utility>

#include "platform/forms/drawing.h"
#include "platform/forms/message_box.h"
#include "platform/forms/text_layout.h"

namespace fp::forms {
namespace {

constexpr int kNarrowestArea = 40;
constexpr int kMostLines = screen::kRows - 8;
constexpr int kPercentWidth = 5;  // " 100%"
constexpr std::uint8_t kBoxBack = screen::kLightGrey;
constexpr std::uint8_t kBoxFore = screen::kBlack;

// The share `done` of `total` in whole percent, rounded down, for 0 < done < total. A hundred
// times `done` overflows for sizes beyond 92 petabytes: the hundred copies of it are summed
// modulo `total` instead, counting how often the sum passes it. Unsigned, a remainder below
// `total` plus `done` (both below 2^63) cannot overflow.
int wholePercent(std::int64_t done, std::int64_t total) {
  const auto part = static_cast<std::uint64_t>(done);
  const auto whole = static_cast<std::uint64_t>(total);
  std::uint64_t rest = 0;
  int percent = 0;
  for (int copy = 0; copy < 100; ++copy) {
    rest += part;
    if (rest >= whole) {
      rest -= whole;
      ++percent;
    }
  }
  return percent;
}

}  // namespace

ProgressBoxLayout layoutProgressBox(std::string_view text) {
  ProgressBoxLayout out;
  BoxText shown = layoutBoxText(text, kNarrowestArea, kWidestTextArea, kMostLines);
  out.lines = std::move(shown.rows);
  out.areaWidth = shown.width;
  const int width = out.areaWidth + 4;
  const int height = static_cast<int>(out.lines.size()) + 6;
  out.box = {(screen::kRows - height) / 2, (screen::kColumns - width) / 2, height, width};
  out.barRow = out.box.top + 3 + static_cast<int>(out.lines.size());
  out.barWidth = out.areaWidth - kPercentWidth;
  return out;
}

ProgressBox::ProgressBox(std::string_view text) : layout_(layoutProgressBox(text)) {}

void ProgressBox::setDone(std::int64_t done, std::int64_t total) {
  // Nothing to do is all of it done; 100% shows only once every byte is.
  if (total <= 0 || done >= total)
    percent_ = 100;
  else
    percent_ = done <= 0 ? 0 : wholePercent(done, total);
}

void ProgressBox::setCount(std::int64_t count, std::string_view unit) {
  count_ = std::to_string(std::max<std::int64_t>(count, 0)) + " " + std::string(unit);
}

void ProgressBox::draw(screen::ScreenBuffer& buf) const {
  const screen::Rect& box = layout_.box;
  draw::textBox(buf, box, layout_.lines, layout_.areaWidth, kBoxFore, kBoxBack);
  if (!count_.empty()) {
    draw::text(buf, layout_.barRow, box.left + 2, count_, layout_.areaWidth, kBoxFore, kBoxBack);
    return;
  }
  const int filled = layout_.barWidth * percent_ / 100;
  for (int i = 0; i < layout_.barWidth; ++i)
    buf.put(layout_.barRow, box.left + 2 + i,
            {i < filled ? draw::glyph::kThumb : draw::glyph::kTrack, kBoxFore, kBoxBack});
  const std::string shown = std::to_string(percent_) + "%";
  draw::text(buf, layout_.barRow,
             box.left + 2 + layout_.barWidth + kPercentWidth - static_cast<int>(shown.size()),
             shown, static_cast<int>(shown.size()), kBoxFore, kBoxBack);
}

}  // namespace fp::forms
