/*
 * Lays out, draws and answers a modal box with one or two buttons. The constructor works out the
 * geometry once, and drawing, mouse hits and the cursor all read those same rectangles, so what is
 * seen and what is hit agree. Each input goes through handle(), which either changes the focus or
 * the remembered press and returns nothing, or returns the code of the choice. Buttons are counted
 * from 0 inside and codes from 1, so a code is the button's index plus 1.
 */
#include "platform/forms/message_box.h"

#include <algorithm>
#include <utility>

#include "platform/forms/command_button.h"
#include "platform/forms/drawing.h"
#include "platform/forms/text_layout.h"

namespace fp::forms {
namespace {

constexpr int kButtonWidth = 10;
constexpr int kButtonHeight = 3;
constexpr int kButtonGap = 2;
constexpr std::uint8_t kBoxBack = screen::kLightGrey;
constexpr std::uint8_t kBoxFore = screen::kBlack;

// Index 0 is OK and anything else Cancel, the order in which the layout places the buttons.
const Caption& buttonCaption(int index) {
  static const Caption ok = parseCaption("&OK");
  static const Caption cancel = parseCaption("&Cancel");
  return index == 0 ? ok : cancel;
}

}  // namespace

MessageBoxLayout layoutMessageBox(std::string_view text, Buttons buttons, std::string_view title) {
  MessageBoxLayout out;
  const int buttonCount = buttons == Buttons::kOk ? 1 : 2;
  const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;

  // The box stands centred on the rows in use, never on the desktop's last row.
  BoxText shown = layoutBoxText(text, std::max(buttonsWidth, static_cast<int>(title.size()) + 2),
                                kWidestTextArea, screen::kRowsInUse - 7);
  out.lines = std::move(shown.rows);
  out.areaWidth = shown.width;
  out.areaHeight = static_cast<int>(out.lines.size());

  const int width = out.areaWidth + 4;
  const int height = out.areaHeight + 7;
  // With 17 text rows the height is 24, so on 25 rows the top is (25 - 24) / 2 = 0 and the last
  // row stays free.
  out.box = {(screen::kRows - height) / 2, (screen::kColumns - width) / 2, height, width};

  const int buttonRow = out.box.top + out.areaHeight + 3;
  const int firstButton = out.box.left + 2 + (out.areaWidth - buttonsWidth) / 2;
  for (int i = 0; i < buttonCount; ++i)
    out.buttons.push_back(
        {buttonRow, firstButton + i * (kButtonWidth + kButtonGap), kButtonHeight, kButtonWidth});

  // The area is already at least the title plus 2 wide, so this cuts only a title that meets the
  // 76-column limit, at 74 characters.
  out.caption = std::string(title.substr(0, out.areaWidth - 2));
  out.closeMark = {out.box.top, out.box.left + 1, 1, 1};
  return out;
}

MessageBox::MessageBox(std::string_view text, Buttons buttons, std::string_view title, int startsOn)
    : layout_(layoutMessageBox(text, buttons, title)),
      set_(buttons),
      focused_(startsOn == kCancel && buttons == Buttons::kOkCancel ? 1 : 0) {}

// Shared by Esc and the close mark: with OK alone there is nothing to cancel, so both answer OK.
int MessageBox::escapeCode() const {
  return set_ == Buttons::kOkCancel ? kCancel : kOk;
}

std::optional<int> MessageBox::handle(const terminal::InputEvent& input) {
  using terminal::Key;
  const int count = static_cast<int>(layout_.buttons.size());
  if (const auto* key = std::get_if<terminal::KeyEvent>(&input)) {
    if (key->flood) return std::nullopt;
    // Alt with a key that is no character ends here, so Alt+Enter does not choose the focused
    // button.
    if (key->alt) {
      if (key->key != Key::kChar) return std::nullopt;
      for (int i = 0; i < count; ++i)
        if (buttonCaption(i).key == key->ch) return i + 1;
      return std::nullopt;
    }
    switch (key->key) {
      case Key::kTab:
      case Key::kRight:
      case Key::kDown:
        focused_ = (focused_ + 1) % count;
        return std::nullopt;
      case Key::kBackTab:
      case Key::kLeft:
      case Key::kUp:
        // Adding the count first keeps the remainder from going negative: from 0 of 2 buttons, (0
        // + 2 - 1) % 2 gives 1.
        focused_ = (focused_ + count - 1) % count;
        return std::nullopt;
      case Key::kEnter:
        return focused_ + 1;
      case Key::kEscape:
        return escapeCode();
      case Key::kChar:
        if (key->ch == ' ') return focused_ + 1;
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }
  if (const auto* mouse = std::get_if<terminal::MouseEvent>(&input)) {
    if (mouse->button != 0) return std::nullopt;
    // A button (or the close mark) acts when the press that began on it is released on it.
    int at = kNothingPressed;
    for (int i = 0; i < count; ++i)
      if (layout_.buttons[i].contains(mouse->row, mouse->col)) at = i;
    // The close mark takes the index after the last button, so one number tells every target
    // apart.
    if (layout_.closeMark.contains(mouse->row, mouse->col)) at = count;
    if (mouse->kind == terminal::MouseEvent::Kind::kPress) {
      pressed_ = at;
      // The focus moves at the press and stays there even when the release elsewhere chooses
      // nothing.
      if (at >= 0 && at < count) focused_ = at;
      return std::nullopt;
    }
    if (mouse->kind != terminal::MouseEvent::Kind::kRelease) return std::nullopt;
    const int was = pressed_;
    // Cleared before the comparison, so that one press serves one release at most, whether or not
    // it chose.
    pressed_ = kNothingPressed;
    if (was == kNothingPressed || was != at) return std::nullopt;
    return at == count ? escapeCode() : at + 1;
  }
  return std::nullopt;
}

void MessageBox::draw(screen::ScreenBuffer& buf) const {
  const screen::Rect& box = layout_.box;
  draw::textBox(buf, box, layout_.lines, layout_.areaWidth, kBoxFore, kBoxBack);
  // The close mark and the title lie on the top border, so they must be drawn after the box.
  buf.put(layout_.closeMark.top, layout_.closeMark.left,
          {draw::glyph::kSquare, kBoxFore, kBoxBack});
  const int captionWidth = static_cast<int>(layout_.caption.size());
  draw::text(buf, box.top, box.left + (box.width - captionWidth) / 2, layout_.caption, captionWidth,
             kBoxFore, kBoxBack);
  for (int i = 0; i < static_cast<int>(layout_.buttons.size()); ++i)
    drawButton(buf, layout_.buttons[i], buttonCaption(i), kBoxFore, kBoxBack, i == focused_,
               screen::kWhite);
}

CellPosition MessageBox::cursor() const {
  return buttonCursor(layout_.buttons[static_cast<std::size_t>(focused_)], buttonCaption(focused_));
}

}  // namespace fp::forms
