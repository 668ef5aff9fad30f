#pragma once
// What a terminal shows at one moment, as the end-to-end harness decoded it: every cell's
// character (as Unicode and as code page 850) and colours (as numbers of the 16-colour PC
// palette), the cursor, and the terminal modes the program has set.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fp::e2e {

// A colour that is the terminal's own default, not one of the 16.
inline constexpr int kDefaultColour = -1;
// A colour outside the 16 (one of the 256, or true colour).
inline constexpr int kOtherColour = -2;

struct Cell {
  char32_t ch = U' ';
  // The code page 850 code whose glyph this is (the higher code where two show the same
  // glyph, as 20 and 244 do); -1 when there is none.
  int cp850 = ' ';
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen() = default;
  Screen(int rows, int cols)
      : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows) * cols) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const Cell& at(int row, int col) const { return cells_[row * cols_ + col]; }
  Cell& at(int row, int col) { return cells_[row * cols_ + col]; }

  // One row as UTF-8, or as code page 850 ('?' for a character the code page cannot show).
  std::string rowText(int row) const;
  std::string rowCp850(int row) const;
  // Where some UTF-8 text first appears within one row, as {row, col}.
  std::optional<std::pair<int, int>> find(std::string_view utf8) const;
  bool contains(std::string_view utf8) const { return find(utf8).has_value(); }

  int cursorRow = 0;
  int cursorCol = 0;
  bool cursorVisible = true;
  bool altScreen = false;
  // 0 none, 1 clicks (mode 1000), 2 drags (1002), 3 all movement (1003).
  int mouseMode = 0;
  // DEC private modes as the program last set them (1 application cursor keys, 25 cursor,
  // 1000/1002/1006 mouse, 1049 alternate screen), and the application keypad (ESC = / ESC >).
  std::map<int, bool> privateModes;
  bool keypadApplication = false;
  bool mode(int number) const {
    auto it = privateModes.find(number);
    return it != privateModes.end() && it->second;
  }

  // The screen as text, framed with row numbers, then the cursor and the modes; with
  // `colours`, two more grids of the foreground and the background colour (hex digits, '.' for
  // the default).
  std::string dump(bool colours = true) const;

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Cell> cells_;
};

// The code page 850 code whose screen glyph is `c`, -1 when none is.
int cp850OfGlyph(char32_t c);

}  // namespace fp::e2e
