/*
 * Wraps a text and centres a box around its rows once, when a WaitBox is built; draw() only paints
 * that stored layout, so repeated draws wrap nothing again.
 */
#include "platform/forms/wait_box.h"

#include <utility>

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
  BoxText shown = layoutBoxText(text, 1, kWidestTextArea, screen::kRowsInUse - 4);
  out.lines = std::move(shown.rows);
  out.areaWidth = shown.width;
  const int width = out.areaWidth + 4;
  const int height = static_cast<int>(out.lines.size()) + 4;
  // The halves round down, so an odd spare row or column falls below or to the right of the box.
  out.box = {(screen::kRows - height) / 2, (screen::kColumns - width) / 2, height, width};
  return out;
}

void WaitBox::draw(screen::ScreenBuffer& buf) const {
  draw::textBox(buf, layout_.box, layout_.lines, layout_.areaWidth, kBoxFore, kBoxBack);
}

}  // namespace fp::forms
