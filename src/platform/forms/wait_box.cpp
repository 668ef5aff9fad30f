#include "platform/forms/wait_box.h"

#include <algorithm>

#include "platform/forms/drawing.h"
#include "platform/forms/message_box.h"
#include "platform/forms/text_layout.h"

namespace fp::forms {
namespace {

// The message box's colours.
constexpr std::uint8_t kBoxBack = screen::kLightGrey;
constexpr std::uint8_t kBoxFore = screen::kBlack;

}  // namespace

WaitBoxLayout layoutWaitBox(std::string_view text) {
  WaitBoxLayout out;
  const auto lines = messageLines(text);
  int longest = 0;
  for (std::string_view line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  out.areaWidth = std::clamp(longest, 1, kWidestTextArea);
  const int tallest = screen::kRowsInUse - 4;
  for (std::string_view line : lines) {
    for (const TextSpan& row : wrapLine(line, out.areaWidth)) {
      if (static_cast<int>(out.lines.size()) == tallest) break;
      out.lines.emplace_back(line.substr(row.start, row.length));
    }
  }
  const int width = out.areaWidth + 4;
  const int height = static_cast<int>(out.lines.size()) + 4;
  out.box = {(screen::kRows - height) / 2, (screen::kColumns - width) / 2, height, width};
  return out;
}

void WaitBox::draw(screen::ScreenBuffer& buf) const {
  const screen::Rect& box = layout_.box;
  buf.fill(box, {' ', kBoxFore, kBoxBack});
  draw::border(buf, box, kBoxFore, kBoxBack);
  for (std::size_t i = 0; i < layout_.lines.size(); ++i)
    draw::text(buf, box.top + 2 + static_cast<int>(i), box.left + 2, layout_.lines[i],
               layout_.areaWidth, kBoxFore, kBoxBack);
}

}  // namespace fp::forms
