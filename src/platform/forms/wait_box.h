#pragma once
// The box that says what the program waits for while a wait that nothing else shows lasts (see
// long_wait.h): a message box without buttons and without a close mark, since nothing answers
// it; it goes when the wait ends.
//
// The text area is as wide as the longest line, at most 76 columns (a longer line wraps), and
// as high as the lines, at most the height of the rows in use less 4; the box is 4 columns
// wider and 4 rows higher (border, a blank row above and below the text, border) and stands
// centred on the screen.

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen_buffer.h"

namespace fp::forms {

struct WaitBoxLayout {
  std::vector<std::string> lines;  // the text's rows after wrapping
  int areaWidth = 0;
  screen::Rect box;  // on the screen
};

WaitBoxLayout layoutWaitBox(std::string_view text);

class WaitBox {
 public:
  explicit WaitBox(std::string_view text) : layout_(layoutWaitBox(text)) {}

  const WaitBoxLayout& layout() const { return layout_; }
  void draw(screen::ScreenBuffer& buf) const;

 private:
  WaitBoxLayout layout_;
};

}  // namespace fp::forms
