#pragma once
// The 80 x 25 text screen: a cell of a code page 850 character with a foreground and a
// background colour of the 16-colour palette, and the text cursor.

#include <array>
#include <cstdint>
#include <string_view>

namespace fp::screen {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// The rows that anything but the desktop may be drawn on: the last row holds only the desktop,
// so a terminal of 24 rows shows all there is to see.
constexpr int kRowsInUse = kRows - 1;

// The 16-colour text palette, in its own order (not the terminal's).
enum Colour : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = kLightGrey;
  std::uint8_t bg = kBlack;
  // Set apart from its neighbours by its colour alone (an access key's letter): a terminal
  // without colours shows it by an attribute of its own.
  bool marked = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Rect {
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;

  bool contains(int row, int col) const {
    return row >= top && row < top + height && col >= left && col < left + width;
  }
};

class ScreenBuffer {
 public:
  const Cell& at(int row, int col) const { return cells_[row * kColumns + col]; }

  // Writes outside the screen are clipped.
  void put(int row, int col, Cell cell) {
    if (row >= 0 && row < kRows && col >= 0 && col < kColumns) cells_[row * kColumns + col] = cell;
  }
  void text(int row, int col, std::string_view cp850, std::uint8_t fg, std::uint8_t bg) {
    for (std::size_t i = 0; i < cp850.size(); ++i)
      put(row, col + static_cast<int>(i), Cell{static_cast<std::uint8_t>(cp850[i]), fg, bg});
  }
  void fill(Rect r, Cell cell) {
    for (int row = r.top; row < r.top + r.height; ++row)
      for (int col = r.left; col < r.left + r.width; ++col) put(row, col, cell);
  }

  // Where the text cursor stands, and whether it is shown at all.
  int cursorRow = 0;
  int cursorCol = 0;
  bool cursorVisible = false;

  friend bool operator==(const ScreenBuffer&, const ScreenBuffer&) = default;

 private:
  std::array<Cell, std::size_t{kRows} * kColumns> cells_{};
};

}  // namespace fp::screen
