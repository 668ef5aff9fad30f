/*
 * Runs a menu bar and its pull-downs as a small state machine driven by keys and the mouse. Titles
 * and items are looked up in the form's controls on each call, so title_ and item_ are positions
 * among the visible ones, not among all controls. Keys, presses and drags move those positions,
 * and choose() ends the menu and fires the click of the selected item. Hit testing and drawing
 * share titleColumn() and pullDownRect(), so what is pointed at matches what is shown.
 */
#include "platform/forms/menu.h"

#include <algorithm>

#include "platform/forms/drawing.h"
#include "platform/forms/form.h"

namespace fp::forms {
namespace {

// item_ is an index into this filtered list, so code that uses item_ has to filter in the same
// way.
std::vector<MenuItem*> shownItems(const MenuTitle& title) {
  std::vector<MenuItem*> items;
  for (MenuItem* item : title.items())
    if (item->visible()) items.push_back(item);
  return items;
}

}  // namespace

MenuTitle::MenuTitle(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container), caption_(parseCaption(description.caption)) {}

// Gives the items in the order of the form's controls, hidden ones included; shownItems() drops
// those.
std::vector<MenuItem*> MenuTitle::items() const {
  std::vector<MenuItem*> items;
  for (const auto& control : form().controls()) {
    auto* item = dynamic_cast<MenuItem*>(control.get());
    if (item != nullptr && item->container() == this) items.push_back(item);
  }
  return items;
}

MenuItem::MenuItem(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      caption_(parseCaption(description.caption)),
      separator_(description.separator),
      checked_(description.checked) {}

// Disabled titles are included, because they still take up room in the bar and count in title_.
std::vector<MenuTitle*> MenuBar::titles() const {
  std::vector<MenuTitle*> titles;
  for (const auto& control : form_.controls()) {
    auto* title = dynamic_cast<MenuTitle*>(control.get());
    if (title != nullptr && title->visible()) titles.push_back(title);
  }
  return titles;
}

void MenuBar::activateBar() {
  if (titles().empty()) return;
  state_ = State::kBar;
  title_ = 0;
  item_ = -1;
}

void MenuBar::open(MenuTitle& title) {
  const auto all = titles();
  const auto it = std::find(all.begin(), all.end(), &title);
  // A hidden or disabled title changes nothing here.
  if (it == all.end() || !title.enabled()) return;
  state_ = State::kOpen;
  title_ = static_cast<int>(it - all.begin());
  // Starting from no selection, the step down lands on the first selectable item; if there is
  // none, item_ stays -1.
  item_ = -1;
  moveSelection(1);
}

bool MenuBar::selectable(const MenuItem& item) {
  return !item.separator() && item.enabled();
}

MenuItem* MenuBar::selectedItem() const {
  if (state_ != State::kOpen || item_ < 0) return nullptr;
  const auto items = shownItems(*titles()[title_]);
  return item_ < static_cast<int>(items.size()) ? items[item_] : nullptr;
}

void MenuBar::moveSelection(int step) {
  const auto items = shownItems(*titles()[title_]);
  const int count = static_cast<int>(items.size());
  if (count == 0) return;
  // The start lies just before the first entry to try: down from -1 gives 0, and up from 0 wraps
  // to the last.
  int at = item_ < 0 ? (step > 0 ? -1 : 0) : item_;
  for (int i = 0; i < count; ++i) {
    // Adding count keeps the result from going negative, as % keeps the sign: of 4 items, 0 going
    // up gives (-1 + 4) % 4 = 3. The loop makes count tries, so a menu of separators and disabled
    // items ends the search with item_ unchanged.
    at = ((at + step) % count + count) % count;
    if (selectable(*items[at])) {
      item_ = at;
      return;
    }
  }
}

void MenuBar::choose() {
  // Fetched before close(), since selectedItem() gives an item only in the open state. The click
  // is fired last, so its handler starts after the menu has been closed.
  MenuItem* item = selectedItem();
  if (item == nullptr || !selectable(*item)) return;
  close();
  item->fire(Event::kClick);
}

void MenuBar::handleKey(const terminal::KeyEvent& key) {
  using terminal::Key;
  const auto all = titles();
  const int count = static_cast<int>(all.size());
  // The titles may all have been hidden since the last key, and the steps below divide by count
  // and index the list.
  if (count == 0) {
    close();
    return;
  }
  if (key.key == Key::kEscape || key.key == Key::kF10) {
    close();
    return;
  }
  if (key.alt && key.key == Key::kChar) {
    for (MenuTitle* title : all)
      if (title->accessKey() == key.ch) open(*title);
    // Alt with a character is used up here even when no title has that access key.
    return;
  }
  const int side = key.key == Key::kRight ? 1 : key.key == Key::kLeft ? -1 : 0;
  if (side != 0) {
    title_ = ((title_ + side) % count + count) % count;
    if (state_ == State::kOpen) open(*all[title_]);
    return;
  }
  if (state_ == State::kBar) {
    if (key.key == Key::kEnter || key.key == Key::kDown || key.key == Key::kUp) open(*all[title_]);
    return;
  }
  if (key.key == Key::kDown) moveSelection(1);
  if (key.key == Key::kUp) moveSelection(-1);
  if (key.key == Key::kEnter) choose();
}

// A title takes its caption plus a blank on each side, starting one column inside the form. With
// the form at column 0 and two captions of 4, the titles start at columns 1 and 7.
int MenuBar::titleColumn(int index) const {
  const auto all = titles();
  int col = form_.bounds().left + 1;
  for (int i = 0; i < index; ++i) col += static_cast<int>(all[i]->caption().shown.size()) + 2;
  return col;
}

MenuTitle* MenuBar::titleAt(CellPosition cell) const {
  if (cell.row != form_.bounds().top || !form_.hasMenuBar()) return nullptr;
  const auto all = titles();
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    const int left = titleColumn(i);
    // The blanks beside the caption belong to the title, so neighbouring titles meet without a
    // gap.
    if (cell.col >= left && cell.col < left + static_cast<int>(all[i]->caption().shown.size()) + 2)
      return all[i];
  }
  return nullptr;
}

screen::Rect MenuBar::pullDownRect() const {
  const auto items = shownItems(*titles()[title_]);
  int widest = 0;
  for (const MenuItem* item : items)
    widest = std::max(widest, static_cast<int>(item->caption().shown.size()));
  // Two rows are added for the borders. The four columns are two borders, the check mark's column
  // and a blank on the right: 3 items with a widest caption of 10 give 5 rows by 14 columns.
  return {form_.bounds().top + 1, titleColumn(title_), static_cast<int>(items.size()) + 2,
          widest + 4};
}

int MenuBar::itemAt(CellPosition cell) const {
  if (state_ != State::kOpen) return -1;
  const screen::Rect r = pullDownRect();
  if (!r.contains(cell.row, cell.col)) return -1;
  // The top border gives -1 and the bottom border the number of items; both fail the range test
  // below.
  const int index = cell.row - r.top - 1;
  const auto items = shownItems(*titles()[title_]);
  // The border and the separator take no part.
  return index >= 0 && index < static_cast<int>(items.size()) && selectable(*items[index]) ? index
                                                                                           : -1;
}

bool MenuBar::inPullDown(CellPosition cell) const {
  if (state_ != State::kOpen) return false;
  const screen::Rect r = pullDownRect();
  return r.contains(cell.row, cell.col);
}

void MenuBar::handlePress(CellPosition cell) {
  if (MenuTitle* title = titleAt(cell)) {
    const auto all = titles();
    // A press on the title whose menu is open closes it.
    if (state_ == State::kOpen && all[title_] == title) {
      close();
    } else {
      open(*title);
    }
    return;
  }
  if (inPullDown(cell)) {
    // A press only selects; the choice waits for the release. On a separator or a disabled item
    // the selection stays as it was, and so does the menu.
    if (const int index = itemAt(cell); index >= 0) item_ = index;
    return;
  }
  close();
}

void MenuBar::handleDrag(CellPosition cell) {
  if (MenuTitle* title = titleAt(cell)) {
    const auto all = titles();
    // The title already open is left alone, since open() would put the selection back to the first
    // item at each movement over it.
    if (state_ != State::kOpen || all[title_] != title) open(*title);
    return;
  }
  if (const int index = itemAt(cell); index >= 0) item_ = index;
}

void MenuBar::handleRelease(CellPosition cell) {
  // A release over a title gives -1 too, as the pull-down begins one row lower. So a click on a
  // title leaves its menu open.
  const int index = itemAt(cell);
  if (index < 0) return;  // off the entries: nothing is chosen, the menu stays
  item_ = index;
  choose();
}

void MenuBar::draw(screen::ScreenBuffer& buf, const Appearance& look) const {
  const auto all = titles();
  if (all.empty()) return;
  const screen::Rect form = form_.bounds();
  buf.fill({form.top, form.left, 1, form.width}, {' ', look.menuText(), look.menuBack()});
  // Access keys get their own colour only while the menu is in use.
  const std::optional<std::uint8_t> key =
      inUse() ? std::optional<std::uint8_t>{look.menuAccessKey()} : std::nullopt;
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    const bool selected = inUse() && i == title_;
    const std::uint8_t bg = selected ? look.menuSelectedBack() : look.menuBack();
    const std::uint8_t fg = selected            ? look.menuSelectedText()
                            : all[i]->enabled() ? look.menuText()
                                                : look.menuDisabled();
    const Caption& caption = all[i]->caption();
    const int width = static_cast<int>(caption.shown.size());
    buf.fill({form.top, titleColumn(i), 1, width + 2}, {' ', fg, bg});
    draw::caption(buf, form.top, titleColumn(i) + 1, caption, width, fg, bg, key);
  }
  if (state_ != State::kOpen) return;

  const screen::Rect r = pullDownRect();
  buf.fill(r, {' ', look.menuText(), look.menuBack()});
  // Drawn before the items, because the separators replace cells of its left and right sides with
  // tees.
  draw::border(buf, r, look.menuText(), look.menuBack());
  const auto items = shownItems(*all[title_]);
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int row = r.top + 1 + i;
    const MenuItem& item = *items[i];
    if (item.separator()) {
      buf.put(row, r.left, {draw::glyph::kTeeRight, look.menuText(), look.menuBack()});
      for (int col = r.left + 1; col < r.left + r.width - 1; ++col)
        buf.put(row, col, {draw::glyph::kHorizontal, look.menuText(), look.menuBack()});
      buf.put(row, r.left + r.width - 1, {draw::glyph::kTeeLeft, look.menuText(), look.menuBack()});
      continue;
    }
    const bool selected = i == item_;
    const std::uint8_t bg = selected ? look.menuSelectedBack() : look.menuBack();
    const std::uint8_t fg = selected         ? look.menuSelectedText()
                            : item.enabled() ? look.menuText()
                                             : look.menuDisabled();
    // Fills the row between the borders, so that the highlight also covers the check mark's column
    // and the blank at the right.
    buf.fill({row, r.left + 1, 1, r.width - 2}, {' ', fg, bg});
    if (item.checked())
      buf.put(row, r.left + 1, {static_cast<std::uint8_t>(0xFB), fg, bg});  // a check mark
    draw::caption(buf, row, r.left + 2, item.caption(), r.width - 4, fg, bg,
                  item.enabled() ? key : std::nullopt);
  }
}

}  // namespace fp::forms
