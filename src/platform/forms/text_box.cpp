/*
 * Edits a text in one line or in wrapped rows, with the caret kept as an offset into the text.
 * Rows are not stored: they are laid out again from the text and the current width whenever they
 * are needed, so row numbers hold only until the next edit. Typing, deleting and pasting change
 * the text in place and then go through edited(), which scrolls to the caret and raises the change
 * event last. A line break is the pair CR LF, which the caret steps over and deletion removes as a
 * whole. Scrolling by wheel or bar leaves the caret where it is, possibly out of view.
 */
#include "platform/forms/text_box.h"

#include <algorithm>

#include "platform/forms/drawing.h"

namespace fp::forms {
namespace {

bool pairAt(const std::string& text, std::size_t position) {
  return position + 1 < text.size() && text[position] == '\r' && text[position + 1] == '\n';
}

// The caret may stand after a row's last character only on the last row of a line.
std::size_t lastCaretColumn(const TextRow& row) {
  // On a wrapped row of 10 characters the caret takes columns 0 to 9. The test for an empty row
  // keeps 0 - 1 from wrapping round to a huge unsigned value.
  return row.endsLine || row.length == 0 ? row.length : row.length - 1;
}

}  // namespace

TextBox::TextBox(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      text_(description.caption),
      multiLine_(description.multiLine),
      borderStyle_(description.borderStyle),
      scrollBars_(description.scrollBars) {}

void TextBox::setText(std::string_view text) {
  // Setting the same text again keeps the caret and the scroll position and raises no event.
  if (text == text_) return;
  text_ = std::string(text);
  caret_ = 0;
  firstRow_ = 0;
  firstColumn_ = 0;
  fire(Event::kChange);
}

bool TextBox::hasVerticalBar() const {
  return multiLine_ && (scrollBars_ == ScrollBars::kVertical || scrollBars_ == ScrollBars::kBoth);
}

// A bordered box of 20 by 5 leaves 18 by 3 for text, with or without a bar; without a border but
// with a bar it leaves 19 by 5.
screen::Rect TextBox::textArea() const {
  screen::Rect r = screenRect();
  if (borderStyle_ != 0) r = {r.top + 1, r.left + 1, r.height - 2, r.width - 2};
  // Without a border the scroll bar takes the last column; with one it stands on the border.
  if (hasVerticalBar() && borderStyle_ == 0) r.width -= 1;
  return r;
}

std::vector<TextRow> TextBox::rows() const {
  return textBoxRows(text_, std::max(1, textArea().width));
}

// Needs at least one row. A position that lies in no row, such as one between CR and LF, falls
// through to the last row, which is why the caret must not rest there.
std::size_t TextBox::rowOf(const std::vector<TextRow>& rows, std::size_t position) const {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TextRow& row = rows[i];
    if (position >= row.start && position - row.start <= lastCaretColumn(row)) return i;
  }
  return rows.size() - 1;
}

void TextBox::keepCaretInView() {
  const screen::Rect area = textArea();
  if (!multiLine_) {
    const int caret = static_cast<int>(caret_);
    if (caret < firstColumn_) firstColumn_ = caret;
    // With 10 columns and the caret at 10, the first column becomes 1, which leaves a cell for the
    // caret after the last character.
    if (caret >= firstColumn_ + area.width) firstColumn_ = caret - area.width + 1;
    return;
  }
  const int row = static_cast<int>(rowOf(rows(), caret_));
  if (row < firstRow_) firstRow_ = row;
  if (row >= firstRow_ + area.height) firstRow_ = row - area.height + 1;
}

void TextBox::scrollBy(int delta) {
  const int total = static_cast<int>(rows().size());
  // The last row never rises above the bottom of a full area: 12 rows in a height of 5 stop at
  // first row 7, and a text that fits stays at 0.
  firstRow_ = std::clamp(firstRow_ + delta, 0, std::max(0, total - textArea().height));
}

// The text must already be changed, since the view is worked out from it; the event comes last so
// that its handler finds caret and view up to date.
void TextBox::edited(std::size_t caret) {
  caret_ = caret;
  keepCaretInView();
  fire(Event::kChange);
}

// Returns whether the key is a movement key here, not whether the caret moved: Left at the start
// of the text is still taken.
bool TextBox::moveCaret(terminal::Key key) {
  using terminal::Key;
  switch (key) {
    case Key::kLeft:
      if (caret_ > 0) caret_ -= (caret_ >= 2 && pairAt(text_, caret_ - 2)) ? 2 : 1;
      return true;
    case Key::kRight:
      if (caret_ < text_.size()) caret_ += pairAt(text_, caret_) ? 2 : 1;
      return true;
    default:
      break;
  }
  // A single line has no use for Up, Down and the page keys, so they are reported as not handled.
  if (!multiLine_) {
    if (key == Key::kHome) caret_ = 0;
    if (key == Key::kEnd) caret_ = text_.size();
    return key == Key::kHome || key == Key::kEnd;
  }
  const auto all = rows();
  const std::size_t row = rowOf(all, caret_);
  const std::size_t column = caret_ - all[row].start;
  const int page = std::max(1, textArea().height);
  auto goToRow = [&](int target) {
    const auto to =
        static_cast<std::size_t>(std::clamp(target, 0, static_cast<int>(all.size()) - 1));
    // The column comes from the caret's present place and is not remembered: going from column 12
    // through a line of 5 characters leaves it at 5.
    caret_ = all[to].start + std::min(column, lastCaretColumn(all[to]));
  };
  switch (key) {
    case Key::kUp:
      goToRow(static_cast<int>(row) - 1);
      return true;
    case Key::kDown:
      goToRow(static_cast<int>(row) + 1);
      return true;
    case Key::kPageUp:
      // Scrolling along with the caret keeps it on the same screen row while there is room: at
      // height 5, first row 0 and caret row 2 become 5 and 7.
      scrollBy(-page);
      goToRow(static_cast<int>(row) - page);
      return true;
    case Key::kPageDown:
      scrollBy(page);
      goToRow(static_cast<int>(row) + page);
      return true;
    case Key::kHome:
      caret_ = all[row].start;
      return true;
    case Key::kEnd:
      caret_ = all[row].start + lastCaretColumn(all[row]);
      return true;
    default:
      return false;
  }
}

bool TextBox::handleKey(const terminal::KeyEvent& key) {
  using terminal::Key;
  if (key.alt) return false;
  if (moveCaret(key.key)) {
    keepCaretInView();
    return true;
  }
  // In place: a paste into a long text must not copy the whole text at every key.
  switch (key.key) {
    case Key::kChar:
      if (key.ch < 32) return false;
      text_.insert(caret_, 1, static_cast<char>(key.ch));
      edited(caret_ + 1);
      return true;
    case Key::kEnter:
      if (!multiLine_) return false;
      text_.insert(caret_, "\r\n");
      edited(caret_ + 2);
      return true;
    case Key::kBackspace: {
      // Nothing to delete still counts as handled, but raises no change event.
      if (caret_ == 0) return true;
      const std::size_t width = (caret_ >= 2 && pairAt(text_, caret_ - 2)) ? 2 : 1;
      text_.erase(caret_ - width, width);
      edited(caret_ - width);
      return true;
    }
    case Key::kDelete:
      if (caret_ == text_.size()) return true;
      text_.erase(caret_, pairAt(text_, caret_) ? 2 : 1);
      edited(caret_);
      return true;
    default:
      return false;
  }
}

// The paste is filtered into a text of its own and inserted once, so it raises a single change
// event however long it is.
void TextBox::takeText(std::string_view pasted) {
  std::string text;
  text.reserve(pasted.size());
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const char c = pasted[i];
    if (c == '\r' || c == '\n') {
      if (!multiLine_) continue;
      // CR, LF and CR LF each become one CR LF; skipping the LF of a pair keeps it from counting
      // as a second break.
      if (c == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n') ++i;
      text += "\r\n";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      // The unsigned comparison lets bytes from 0x80 up through, which a signed char would hold as
      // negative values. Tabs are dropped with the other control characters.
      text += c;
    }
  }
  if (text.empty()) return;
  text_.insert(caret_, text);
  edited(caret_ + text.size());
}

void TextBox::handlePress(CellPosition cell, bool) {
  const screen::Rect area = textArea();
  const screen::Rect outer = screenRect();
  const int barColumn = borderStyle_ != 0 ? outer.left + outer.width - 1 : area.left + area.width;
  // Tested before the text area, because with a border the bar stands outside it. The end cells
  // scroll by one row; those between scroll a page, up from the upper half and down from the
  // lower, wherever the thumb is.
  if (hasVerticalBar() && cell.col == barColumn) {
    if (cell.row == area.top)
      scrollBy(-1);
    else if (cell.row == area.top + area.height - 1)
      scrollBy(1);
    else if (cell.row > area.top && cell.row < area.top + area.height)
      scrollBy(cell.row - area.top < area.height / 2 ? -area.height : area.height);
    return;
  }
  if (!area.contains(cell.row, cell.col)) return;
  const auto column = static_cast<std::size_t>(cell.col - area.left);
  if (!multiLine_) {
    caret_ = std::min(text_.size(), firstColumn_ + column);
    return;
  }
  const auto all = rows();
  const int row = firstRow_ + cell.row - area.top;
  if (row >= static_cast<int>(all.size())) {
    caret_ = text_.size();
  } else {
    caret_ = all[row].start + std::min(column, lastCaretColumn(all[row]));
  }
  // If the place found lies between CR and LF, the caret steps back before the CR.
  if (caret_ > 0 && pairAt(text_, caret_ - 1)) --caret_;
}

void TextBox::handleWheel(int delta) {
  if (multiLine_) scrollBy(delta);
}

void TextBox::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const screen::Rect outer = screenRect();
  const std::uint8_t fg = shownFore();
  buf.fill(outer, {' ', fg, backColour()});
  if (borderStyle_ != 0) draw::border(buf, outer, fg, backColour());
  const screen::Rect area = textArea();
  if (!multiLine_) {
    // substr() throws when its start is past the end of the text, hence the cap.
    const std::string_view shown = std::string_view(text_).substr(
        std::min(text_.size(), static_cast<std::size_t>(firstColumn_)));
    draw::text(buf, area.top, area.left, shown, area.width, fg, backColour());
    return;
  }
  const auto all = rows();
  for (int i = 0; i < area.height; ++i) {
    const int row = firstRow_ + i;
    if (row >= static_cast<int>(all.size())) break;
    draw::text(buf, area.top + i, area.left,
               std::string_view(text_).substr(all[row].start, all[row].length), area.width, fg,
               backColour());
  }
  if (hasVerticalBar()) {
    const int col = borderStyle_ != 0 ? outer.left + outer.width - 1 : area.left + area.width;
    draw::scrollBar(buf, area.top, col, area.height, firstRow_, area.height,
                    static_cast<int>(all.size()), fg, backColour());
  }
}

std::optional<CellPosition> TextBox::cursor() const {
  const screen::Rect area = textArea();
  if (!multiLine_)
    return CellPosition{area.top, area.left + static_cast<int>(caret_) - firstColumn_};
  const auto all = rows();
  const int row = static_cast<int>(rowOf(all, caret_)) - firstRow_;
  // The caret may have been scrolled out of view, and then there is no cell to show it in.
  if (row < 0 || row >= area.height) return std::nullopt;
  const int col = static_cast<int>(caret_ - all[rowOf(all, caret_)].start);
  // After the last character of a line that fills the area the caret has no cell of its own: at
  // width 18, column 18 is shown at 17.
  return CellPosition{area.top + row, area.left + std::min(col, area.width - 1)};
}

}  // namespace fp::forms
