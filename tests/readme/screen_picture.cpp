#include "readme/screen_picture.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/codepage/cp850.h"

namespace fp::readme {
namespace {

using e2e::Cell;
using e2e::Screen;

// The PC's 16 text colours as a VGA shows them.
constexpr std::array<std::string_view, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
// What a colour the terminal's own default or one outside the 16 is drawn as: the PC's light
// grey on black.
constexpr int kDefaultFore = 7;
constexpr int kDefaultBack = 0;

// One cell is 9 by 16 pixels, as in the PC's text mode; the characters are drawn 15 pixels
// high on a baseline 12 pixels down the cell.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kBaseline = 12;
constexpr int kFontSize = 15;

std::string_view colour(int number, int fallback) {
  return kPalette[number >= 0 && number < 16 ? number : fallback];
}

std::pair<std::string_view, std::string_view> colours(const Cell& cell) {
  std::string_view fore = colour(cell.fg, kDefaultFore);
  std::string_view back = colour(cell.bg, kDefaultBack);
  if (cell.reverse) std::swap(fore, back);
  return {fore, back};
}

void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&':
      out += "&amp;";
      break;
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    default:
      cp850::appendUtf8(out, c);
  }
}

}  // namespace

std::string screenPicture(const Screen& screen, const std::string& title) {
  const int width = screen.cols() * kCellWidth;
  const int height = screen.rows() * kCellHeight;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(width) + " " + std::to_string(height) + "\">\n";
  out += "<title>" + title + "</title>\n";
  // Backgrounds: one rectangle for each run of cells of one colour in a row.
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.cols();) {
      const std::string_view back = colours(screen.at(row, col)).second;
      int end = col + 1;
      while (end < screen.cols() && colours(screen.at(row, end)).second == back) ++end;
      out += "<rect x=\"" + std::to_string(col * kCellWidth) + "\" y=\"" +
             std::to_string(row * kCellHeight) + "\" width=\"" +
             std::to_string((end - col) * kCellWidth) + "\" height=\"" +
             std::to_string(kCellHeight) + "\" fill=\"" + std::string(back) + "\"/>\n";
      col = end;
    }
  }
  out += "</g>\n";
  // Characters: one text for each run of non-blank cells of one colour, every character placed
  // at its own cell so that the grid holds whatever the font.
  out += "<g font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" font-size=\"" +
         std::to_string(kFontSize) + "px\" xml:space=\"preserve\">\n";
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.cols();) {
      const Cell& first = screen.at(row, col);
      if (first.ch == U' ') {
        ++col;
        continue;
      }
      const std::string_view fore = colours(first).first;
      std::string xs;
      std::string chars;
      int end = col;
      for (; end < screen.cols(); ++end) {
        const Cell& cell = screen.at(row, end);
        if (cell.ch == U' ' || colours(cell).first != fore) break;
        if (!xs.empty()) xs += ' ';
        xs += std::to_string(end * kCellWidth);
        appendEscaped(chars, cell.ch);
      }
      out += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * kCellHeight + kBaseline);
      out += "\" fill=\"" + std::string(fore) + "\">" + chars + "</text>\n";
      col = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace fp::readme
