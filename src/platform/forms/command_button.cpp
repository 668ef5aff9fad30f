/*
 * Draws a button and turns Enter, Space and its access key into click events. The drawing and the
 * cursor position are free functions that need only a rectangle and a caption. Both take the
 * caption's place from captionPlace, so the cursor stays on the text as drawn.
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
  // The access key is white only while the button is available; otherwise it blends into the
  // caption.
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

std::optional<CellPosition> CommandButton::cursor() const {
  return buttonCursor(screenRect(), caption_);
}

void CommandButton::pressAccessKey() {
  if (!hasFocus()) setFocus();
  fire(Event::kClick);
}

namespace {

// The caption's width as shown, and the column it begins at.
struct CaptionPlace {
  int width;
  int col;
};

CaptionPlace captionPlace(screen::Rect r, const Caption& caption) {
  // A border needs three rows and costs a column on each side. In a 12 by 3 button "Save" has 10
  // columns to fit in and begins at left + (12 - 4) / 2 = left + 4.
  const int inner = r.height >= 3 ? r.width - 2 : r.width;
  const int width = std::min(inner, static_cast<int>(caption.shown.size()));
  return {width, r.left + (r.width - width) / 2};
}

}  // namespace

void drawButton(screen::ScreenBuffer& buf, screen::Rect r, const Caption& caption, std::uint8_t fg,
                std::uint8_t bg, bool focused, std::uint8_t keyFg) {
  buf.fill(r, {' ', fg, bg});
  if (r.height >= 3) draw::border(buf, r, fg, bg, focused);
  const CaptionPlace place = captionPlace(r, caption);
  draw::caption(buf, r.top + r.height / 2, place.col, caption, place.width, fg, bg, keyFg);
}

CellPosition buttonCursor(screen::Rect r, const Caption& caption) {
  const CaptionPlace place = captionPlace(r, caption);
  int at = caption.keyIndex;
  // An access key cut off by a narrow button counts as none. The limits below keep the cursor on
  // the shown part, or at the start when nothing is shown.
  if (at < 0 || at >= place.width) {
    const std::size_t letter = caption.shown.find_first_not_of(' ');
    at = letter == std::string::npos ? 0 : static_cast<int>(letter);
  }
  return {r.top + r.height / 2, place.col + std::min(at, std::max(0, place.width - 1))};
}

}  // namespace fp::forms
