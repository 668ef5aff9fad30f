#pragma once
// Whether a screen the toolkit presented shows a text (code page 850) on one of its rows.

#include <string>
#include <string_view>

#include "platform/screen/screen_buffer.h"

namespace fp::testing {

inline bool screenShows(const screen::ScreenBuffer& s, std::string_view text) {
  for (int row = 0; row < screen::kRows; ++row) {
    std::string line;
    for (int col = 0; col < screen::kColumns; ++col) line += static_cast<char>(s.at(row, col).ch);
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace fp::testing
