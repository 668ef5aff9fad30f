#pragma once
// A command button: a bordered caption, the cursor on it while it holds the focus; Enter, Space, a
// click (released over it) or Alt with its access key press it and raise its click event. The
// form's default button is pressed by Enter too, and its cancel button by Esc, when the focused
// control has no use for the key.

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class CommandButton : public Control {
 public:
  CommandButton(Form& form, const ControlDescription& description, Control* container);

  const Caption& caption() const { return caption_; }
  bool defaultButton() const { return default_; }
  bool cancelButton() const { return cancel_; }

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  bool handleKey(const terminal::KeyEvent& key) override;
  std::optional<CellPosition> cursor() const override;
  bool actsOnRelease() const override { return true; }
  void handleRelease(CellPosition) override { fire(Event::kClick); }
  std::uint8_t accessKey() const override { return caption_.key; }
  void pressAccessKey() override;

 private:
  Caption caption_;
  bool default_;
  bool cancel_;
};

// Draws a button of a caption in a rectangle: a border (double while focused) with the caption
// centred on the middle row. Shared with the message box.
void drawButton(screen::ScreenBuffer& buf, screen::Rect r, const Caption& caption, std::uint8_t fg,
                std::uint8_t bg, bool focused, std::uint8_t keyFg);

// Where the cursor stands on a focused button drawn so: on its caption's access key (its first
// letter where it has none). A second cue besides the double frame, which a terminal's
// line-drawing set draws single, and one that changes no cell.
CellPosition buttonCursor(screen::Rect r, const Caption& caption);

}  // namespace fp::forms
