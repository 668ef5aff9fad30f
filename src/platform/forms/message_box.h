#pragma once
// The modal message box: its geometry, its drawing and its keys. The toolkit runs it in a
// nested loop of its own (Toolkit::messageBox).
//
// The text area is as wide as the longest line, at least as wide as the buttons (10 columns for
// OK alone, 22 for OK and Cancel) and as the title plus 2, at most 76 columns; as high as the
// number of lines, at most the height of the rows in use less 7 (17: the screen's last row
// holds only the desktop). The box is 4 columns wider and 7 rows higher (border, a blank row
// above the text, a blank row above the buttons, three button rows, border) and stands centred
// on the screen.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"
#include "platform/screen/screen_buffer.h"
#include "platform/terminal/backend.h"

namespace fp::forms {

enum class Buttons : std::uint8_t { kOk, kOkCancel };

// The codes a message box returns.
constexpr int kOk = 1;
constexpr int kCancel = 2;

// How long a box that asks takes no answer once it is drawn: less than anyone takes to read
// it and decide, more than the time in which input that was on its way before it arrives.
constexpr std::chrono::milliseconds kAnswerDelay{200};

// The widest text area of a box: a longer line wraps.
constexpr int kWidestTextArea = 76;

struct MessageBoxLayout {
  std::vector<std::string> lines;  // the text's rows after wrapping, as many as are shown
  int areaWidth = 0;
  int areaHeight = 0;
  screen::Rect box;                   // on the screen
  std::vector<screen::Rect> buttons;  // OK, then Cancel
  std::string caption;                // the title, or empty
  screen::Rect closeMark;             // on the top border
};

MessageBoxLayout layoutMessageBox(std::string_view text, Buttons buttons, std::string_view title);

// One open message box: which button has the focus, and what an input does to it.
class MessageBox {
 public:
  // `startsOn`: the code of the button focused at first; OK where the set has no such button.
  MessageBox(std::string_view text, Buttons buttons, std::string_view title, int startsOn = kOk);

  const MessageBoxLayout& layout() const { return layout_; }

  // The code chosen by this input, if it chose one. The mouse chooses with a press and its
  // release on the same button or close mark; a release alone (of a press made before the box
  // opened) chooses nothing.
  // A paste, or a key of a flood, chooses nothing.
  std::optional<int> handle(const terminal::InputEvent& input);
  void draw(screen::ScreenBuffer& buf) const;
  // The cell the cursor stands on: the focused button's caption, a focus cue that every
  // terminal shows, its line-drawing set lacking the focused button's double frame.
  CellPosition cursor() const;

 private:
  int escapeCode() const;

  static constexpr int kNothingPressed = -1;

  MessageBoxLayout layout_;
  Buttons set_;
  int focused_ = 0;
  int pressed_ = kNothingPressed;  // a button, or the button count for the close mark
};

}  // namespace fp::forms
