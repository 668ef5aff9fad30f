#pragma once
// A text box, single-line or multi-line, with caret editing.
//
// Setting a text that differs from the current one replaces the whole text, leaves nothing
// selected, puts the caret at the start and raises the change event before the assignment
// returns (also from inside that change handler); the identical text does nothing. Typing,
// Backspace, Delete and (multi-line) Enter alter the text and raise the change event the same
// way; keys and the mouse wheel that only move the caret or scroll raise none.
//
// A single-line box scrolls sideways to keep the caret in view. A multi-line box ends a line at
// each CR (CR LF counts once; a LF alone is an ordinary character), wraps each line after the
// last blank that fits its inner width (breaking a line without one), and scrolls vertically;
// Enter inserts CR LF.
//
// Pasted text goes in at the caret as one edit (one change event). Its control characters are
// no text: a single-line box drops them all (a pasted Tab or line end is no part of a path); a
// multi-line box makes each line end (CR LF, CR or LF) a line break and drops the rest.

#include <string>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/text_layout.h"

namespace fp::forms {

class TextBox : public Control {
 public:
  TextBox(Form& form, const ControlDescription& description, Control* container);

  const std::string& text() const { return text_; }
  void setText(std::string_view text);

  // The caret as a byte position in the text; nothing is ever selected.
  std::size_t caret() const { return caret_; }
  // The first row (multi-line) or column (single-line) shown.
  int firstRow() const { return firstRow_; }
  int firstColumn() const { return firstColumn_; }
  bool multiLine() const { return multiLine_; }
  int borderStyle() const { return borderStyle_; }
  ScrollBars scrollBars() const { return scrollBars_; }
  // The text's rows as the box lays them out (multi-line).
  std::vector<TextRow> rows() const;

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  std::optional<CellPosition> cursor() const override;
  bool handleKey(const terminal::KeyEvent& key) override;
  bool takesText() const override { return true; }
  void takeText(std::string_view pasted) override;
  void handlePress(CellPosition cell, bool doubleClick) override;
  void handleWheel(int rows) override;

 private:
  screen::Rect textArea() const;
  bool hasVerticalBar() const;
  // After the text was changed by typing: the caret moves, and the change event is raised.
  void edited(std::size_t caret);
  bool moveCaret(terminal::Key key);
  std::size_t rowOf(const std::vector<TextRow>& rows, std::size_t position) const;
  void keepCaretInView();
  void scrollBy(int rows);

  std::string text_;
  std::size_t caret_ = 0;
  int firstRow_ = 0;
  int firstColumn_ = 0;
  bool multiLine_;
  int borderStyle_;
  ScrollBars scrollBars_;
};

}  // namespace fp::forms
