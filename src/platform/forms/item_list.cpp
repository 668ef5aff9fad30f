/*
 * Keeps a current item and a first visible row over a list of strings, and draws the part in view.
 * A change of the current item goes through select(), which also scrolls it into view, while
 * scroll() moves only the first row and may leave the current item out of sight. The number of
 * visible rows is not stored, so the caller passes it with each call that moves something.
 */
#include "platform/forms/item_list.h"

#include <algorithm>

#include "platform/forms/drawing.h"

namespace fp::forms {

std::string ItemList::item(int index) const {
  return index >= 0 && index < count() ? items_[index] : std::string();
}

void ItemList::setItems(std::vector<std::string> items, int index, int rows) {
  items_ = std::move(items);
  top_ = 0;
  index_ = -1;
  select(index, rows);
}

void ItemList::select(int index, int rows) {
  index_ = index >= 0 && index < count() ? index : -1;
  keepInView(rows);
}

void ItemList::keepInView(int rows) {
  rows = std::max(1, rows);
  if (index_ >= 0) {
    if (index_ < top_) top_ = index_;
    // The item becomes the last visible row: with 5 rows and item 7 the first row is 3, showing 3
    // to 7.
    if (index_ >= top_ + rows) top_ = index_ - rows + 1;
  }
  // Leaves no blank rows below the last item while earlier ones are hidden; a list shorter than
  // the area starts at 0.
  top_ = std::clamp(top_, 0, std::max(0, count() - rows));
}

bool ItemList::navigate(terminal::Key key, int rows) {
  using terminal::Key;
  if (count() == 0) {
    // An empty list still takes the navigation keys, so they count as handled here too.
    return key == Key::kUp || key == Key::kDown || key == Key::kHome || key == Key::kEnd ||
           key == Key::kPageUp || key == Key::kPageDown;
  }
  const int last = count() - 1;
  // A page is one row less than the area, so one old row stays in view: 10 rows move by 9.
  const int page = std::max(1, rows - 1);
  const int at = index_;
  int to = at;
  switch (key) {
    case Key::kUp:
      to = at < 0 ? 0 : at - 1;
      break;
    case Key::kDown:
      to = at + 1;
      break;
    case Key::kHome:
      to = 0;
      break;
    case Key::kEnd:
      to = last;
      break;
    case Key::kPageUp:
      to = at - page;
      break;
    case Key::kPageDown:
      // With no current item (-1) the page counts from the first item.
      to = std::max(at, 0) + page;
      break;
    default:
      return false;
  }
  select(std::clamp(to, 0, last), rows);
  return true;
}

void ItemList::scroll(int delta, int rows) {
  top_ = std::clamp(top_ + delta, 0, std::max(0, count() - std::max(1, rows)));
}

int ItemList::itemAtRow(int row) const {
  const int index = top_ + row;
  return row >= 0 && index < count() ? index : -1;
}

void ItemList::draw(screen::ScreenBuffer& buf, screen::Rect area, std::uint8_t fg, std::uint8_t bg,
                    std::uint8_t highlightFg, std::uint8_t highlightBg, int shift) const {
  for (int row = 0; row < area.height; ++row) {
    const int index = itemAtRow(row);
    // The first test matters: rows past the end give -1, which would equal index_ when nothing is
    // current.
    const bool current = index >= 0 && index == index_;
    std::string_view text = index >= 0 ? std::string_view(items_[index]) : std::string_view();
    // Capped at the length of the text, since removing more than that is undefined.
    text.remove_prefix(std::min<std::size_t>(std::max(shift, 0), text.size()));
    draw::text(buf, area.top + row, area.left, std::string(text), area.width,
               current ? highlightFg : fg, current ? highlightBg : bg);
  }
}

screen::Rect listArea(screen::Rect r) {
  return {r.top + 1, r.left + 1, r.height - 2, r.width - 2};
}

void drawListBox(screen::ScreenBuffer& buf, screen::Rect r, const ItemList& list, std::uint8_t fg,
                 std::uint8_t bg, bool focused, int shift) {
  buf.fill(r, {' ', fg, bg});
  draw::border(buf, r, fg, bg);
  const screen::Rect area = listArea(r);
  // The current item: in the reversed colours while the list holds the focus, else light grey.
  const std::uint8_t highlightFg = focused ? bg : std::uint8_t{screen::kBlack};
  const std::uint8_t highlightBg = focused ? fg : std::uint8_t{screen::kLightGrey};
  list.draw(buf, area, fg, bg, highlightFg, highlightBg, shift);
  if (list.count() > area.height)
    draw::scrollBar(buf, area.top, r.left + r.width - 1, area.height, list.top(), area.height,
                    list.count(), fg, bg);
}

}  // namespace fp::forms
