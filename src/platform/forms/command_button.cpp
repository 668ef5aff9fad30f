/*
 * Joins the ways of pressing a button, by key, access key or mouse release, into one click event,
 * and draws the button from its state. The caption is parsed once at construction, and both the
 * drawing and the access key come from that result. The drawing routine takes plain values instead
 * of a control, so other callers can use it.
 */
#include "platform/forms/command_button.h"

#include <algorithm>

#include "platform/forms/drawing.h"

namespace fp::forms {

CommandButton::CommandButton(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      caption_(parseCaption(description.caption)),
      default_(description.defaultButton),
      cancel_(description.cancelButton) {}

void CommandButton::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const bool available = availableInForm();
  drawButton(buf, screenRect(), caption_, shownFore(), backColour(), hasFocus(),
             available ? std::uint8_t{screen::kWhite} : shownFore());
}

bool CommandButton::handleKey(const terminal::KeyEvent& key) {
  if (key.alt ||
      (key.key != terminal::Key::kEnter && !(key.key == terminal::Key::kChar && key.ch == ' ')))
    return false;
  fire(Event::kClick);
  return true;
}

void CommandButton::pressAccessKey() {
  // A button that cannot take the focus raises here, before its click is fired.
  if (!hasFocus()) setFocus();
  fire(Event::kClick);
}

void drawButton(screen::ScreenBuffer& buf, screen::Rect r, const Caption& caption, std::uint8_t fg,
                std::uint8_t bg, bool focused, std::uint8_t keyFg) {
  buf.fill(r, {' ', fg, bg});
  if (r.height >= 3) draw::border(buf, r, fg, bg, focused);
  // The border takes a column on each side. "OK" in a bordered button 12 wide has 10 columns to
  // use and starts 5 from the left; a longer caption is cut to 10 and leaves the border whole.
  const int inner = r.height >= 3 ? r.width - 2 : r.width;
  const int width = std::min(inner, static_cast<int>(caption.shown.size()));
  const int col = r.left + (r.width - width) / 2;
  draw::caption(buf, r.top + r.height / 2, col, caption, width, fg, bg, keyFg);
}

}  // namespace fp::forms
