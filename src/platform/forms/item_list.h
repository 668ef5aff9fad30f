#pragma once
// The scrolling part that the drive, directory and file lists share: the items shown, the
// current item (highlighted) and the first row shown, moved by the arrows, Home, End, PgUp and
// PgDn and scrolled by the mouse wheel.

#include <string>
#include <vector>

#include "platform/screen/screen_buffer.h"
#include "platform/terminal/backend.h"

namespace fp::forms {

class ItemList {
 public:
  const std::vector<std::string>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  // The current item, -1 for none.
  int index() const { return index_; }
  int top() const { return top_; }
  // The text of an item, empty for an index without one.
  std::string item(int index) const;

  void setItems(std::vector<std::string> items, int index, int rows);
  void select(int index, int rows);
  // Moves the current item for a navigation key; false for any other key.
  bool navigate(terminal::Key key, int rows);
  void scroll(int delta, int rows);
  // The item shown on a row of the area, -1 for none.
  int itemAtRow(int row) const;

  // Draws the items in an area of `rows` rows; the current one in the highlight colours. With a
  // shift, every item is drawn without its first `shift` characters.
  void draw(screen::ScreenBuffer& buf, screen::Rect area, std::uint8_t fg, std::uint8_t bg,
            std::uint8_t highlightFg, std::uint8_t highlightBg, int shift = 0) const;

 private:
  void keepInView(int rows);

  std::vector<std::string> items_;
  int index_ = -1;
  int top_ = 0;
};

// The bordered frame of a list: its items inside, a scroll bar on the right border when they do
// not all fit.
void drawListBox(screen::ScreenBuffer& buf, screen::Rect r, const ItemList& list, std::uint8_t fg,
                 std::uint8_t bg, bool focused, int shift = 0);
// The inner area of a bordered list.
screen::Rect listArea(screen::Rect r);

}  // namespace fp::forms
