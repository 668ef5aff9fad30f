/*
 * Turns a decoded screen into text that tests can compare, search or print, and maps characters
 * back to code page 850 codes. Every reader walks the cells through at(), so a column is a cell
 * index and not a byte offset. The reverse glyph table is built once, on first use, and then
 * shared by all lookups.
 */
#include "e2e/harness/screen_snapshot.h"

#include <array>
#include <unordered_map>

#include "platform/codepage/cp850.h"

namespace fp::e2e {
namespace {

const std::unordered_map<char32_t, int>& glyphCodes() {
  static const std::unordered_map<char32_t, int> codes = [] {
    std::unordered_map<char32_t, int> m;
    // Upwards, so that the blank is 32 rather than 0, which shows as a blank too.
    for (int code = 0; code < 256; ++code) m[cp850::glyph(static_cast<std::uint8_t>(code))] = code;
    return m;
  }();
  return codes;
}

// The default is tested first because it is negative too. Colour 10 gives 'A'.
char colourDigit(int colour) {
  if (colour == kDefaultColour) return '.';
  if (colour < 0) return '*';
  return "0123456789ABCDEF"[colour & 15];
}

}  // namespace

int cp850OfGlyph(char32_t c) {
  auto it = glyphCodes().find(c);
  return it == glyphCodes().end() ? -1 : it->second;
}

std::string Screen::rowText(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) cp850::appendUtf8(out, at(row, col).ch);
  return out;
}

std::string Screen::rowCp850(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) {
    // The sign is checked before the cast, since -1 cast to char would pass for code 255.
    const int code = at(row, col).cp850;
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

std::optional<std::pair<int, int>> Screen::find(std::string_view utf8) const {
  std::u32string wanted;
  for (std::size_t i = 0; i < utf8.size();) {
    // The harness only ever looks for valid text; anything else matches no cell.
    const cp850::Utf8Sequence sequence = cp850::readUtf8(utf8.substr(i));
    wanted += sequence.character.value_or(U'\uFFFD');
    i += sequence.length;
  }
  // Each row is searched alone, so text that wraps onto the next row is not found. With one
  // char32_t per cell the match index is the column: in "RGDX░é!", é is found at 5, though its
  // UTF-8 starts at byte 7. Empty text matches at {0, 0} if there is a row.
  for (int row = 0; row < rows_; ++row) {
    std::u32string line;
    for (int col = 0; col < cols_; ++col) line += at(row, col).ch;
    const std::size_t col = line.find(wanted);
    if (col != std::u32string::npos) return std::pair{row, static_cast<int>(col)};
  }
  return std::nullopt;
}

std::string Screen::dump(bool colours) const {
  std::string out;
  auto grid = [&](const char* title, auto cellText) {
    out += title;
    out += "\n";
    for (int row = 0; row < rows_; ++row) {
      const std::string number = std::to_string(row);
      // Pads to two places, 7 as " 7"; the size test keeps the unsigned subtraction from wrapping
      // at row 100.
      out += std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') + number + "|";
      for (int col = 0; col < cols_; ++col) cellText(out, at(row, col));
      out += "|\n";
    }
  };
  grid("screen:", [](std::string& o, const Cell& c) { cp850::appendUtf8(o, c.ch); });
  out += "cursor " + std::to_string(cursorRow) + "," + std::to_string(cursorCol) +
         (cursorVisible ? " visible" : " hidden") + "; alternate screen " +
         (altScreen ? "on" : "off") + "; mouse " + std::to_string(mouseMode) + "; modes";
  for (auto [number, on] : privateModes) out += " " + std::to_string(number) + (on ? "h" : "l");
  out += keypadApplication ? "; keypad application\n" : "; keypad normal\n";
  if (colours) {
    grid("foreground:", [](std::string& o, const Cell& c) { o += colourDigit(c.fg); });
    grid("background:", [](std::string& o, const Cell& c) { o += colourDigit(c.bg); });
  }
  return out;
}

}  // namespace fp::e2e
