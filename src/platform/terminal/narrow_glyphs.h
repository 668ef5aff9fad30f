#pragma once
// How each character of the screen reaches a terminal whose locale is not UTF-8, so that
// nothing but the locale's own character set is ever written to it: lines, frames, blocks and
// arrows always come from the terminal's line-drawing set (a double line as the single one of
// its shape); any other character as itself where the locale has it, else as a symbol of the
// line-drawing set where there is one, else as its nearest ASCII character, else as '?'.
//
// The line-drawing set is named by the letters of the VT100's (as terminfo's acsc names it);
// the terminal library turns them into what the terminal has, or into ASCII where it has none.

#include <array>
#include <cstdint>
#include <functional>

namespace fp::terminal {

struct NarrowGlyph {
  enum class Kind : std::uint8_t {
    kLocale,       // `ch` is the character itself, which the locale has
    kLineDrawing,  // `ch` is its letter in the line-drawing set
    kAscii,        // `ch` is the nearest ASCII character, or '?'
  };
  Kind kind = Kind::kAscii;
  char32_t ch = '?';
  friend bool operator==(const NarrowGlyph&, const NarrowGlyph&) = default;
};

// Whether the locale's character set has a character, one cell wide.
using LocaleHas = std::function<bool(char32_t)>;

// The way of each code page 850 code's screen glyph.
std::array<NarrowGlyph, 256> narrowGlyphs(const LocaleHas& localeHas);

}  // namespace fp::terminal
