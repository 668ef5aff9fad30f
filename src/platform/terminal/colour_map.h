#pragma once
// The palette of the screen (PC order: blue is 1, red is 4) in the terminal's ANSI order (red
// is 1, blue is 4). Colours 8 to 15 are the bright forms of 0 to 7 in both orders.

#include <array>
#include <cstdint>

namespace fp::terminal {

inline constexpr std::array<std::uint8_t, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int ansiColour(std::uint8_t pc) {
  return kAnsiOfPc[pc & 7] + (pc & 8);
}

}  // namespace fp::terminal
