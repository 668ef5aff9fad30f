/*
 * Draws a bordered box with its caption laid over the top border, and gives the area left inside.
 * Both start from screenRect(), so the contents and the border stay in step.
 */
#include "platform/forms/frame.h"

#include <algorithm>

#include "platform/forms/drawing.h"

namespace fp::forms {

Frame::Frame(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container), caption_(parseCaption(description.caption)) {}

screen::Rect Frame::clientRect() const {
  const screen::Rect r = screenRect();
  // One cell of border on each side: a frame of 10 by 20 leaves 8 by 18.
  return {r.top + 1, r.left + 1, r.height - 2, r.width - 2};
}

void Frame::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const screen::Rect r = screenRect();
  buf.fill(r, {' ', shownFore(), backColour()});
  draw::border(buf, r, shownFore(), backColour());
  const int length = std::min(r.width - 2, static_cast<int>(caption_.shown.size()));
  draw::caption(buf, r.top, r.left + 1, caption_, length, shownFore(), backColour(),
                availableInForm() ? std::optional<std::uint8_t>{screen::kWhite} : std::nullopt);
}

}  // namespace fp::forms
