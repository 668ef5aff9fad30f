#pragma once
// Code page 850, the display code page: the one place that knows which Unicode character each
// of its 256 codes stands for. The screen draws with it and the disk names host files with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fp::cp850 {

// The Unicode character of a code as text: codes 0 to 31 and 127 are the control characters.
char32_t toUnicode(std::uint8_t code);

// The character a code shows on the screen: codes 1 to 31 and 127 show their glyphs (smileys,
// arrows, the house), code 0 shows a blank.
char32_t glyph(std::uint8_t code);

// The code of a Unicode character, if code page 850 has it (text mapping, not glyphs).
std::optional<std::uint8_t> fromUnicode(char32_t c);

// UTF-8 to code page 850; nullopt when the text is not valid UTF-8 or holds a character that
// code page 850 lacks.
std::optional<std::string> fromUtf8(std::string_view utf8);

// UTF-8 to code page 850, each character that code page 850 lacks and each byte that begins no
// valid UTF-8 character becoming `replacement`.
std::string fromUtf8Replacing(std::string_view utf8, char replacement);

// Code page 850 text to UTF-8 (text mapping).
std::string toUtf8(std::string_view text);

// One UTF-8 sequence at the start of some bytes, as the text readers of the system (the disk's
// host names, the keyboard, the code page conversions) all read it: a lead byte announces one
// to three continuation bytes (C0-DF one, E0-EF two, F0-F7 three).
struct Utf8Sequence {
  // The character, when the sequence is well formed and valid: no overlong form, no
  // surrogate, nothing above U+10FFFF.
  std::optional<char32_t> character;
  // The bytes it spans: all that its lead byte announces when they are in order (valid or
  // not); else the bytes before the first continuation byte out of order, or that one byte
  // when it begins with no lead byte.
  std::size_t length = 1;
  // The lead byte and its continuation bytes are in order and all there.
  bool wellFormed = false;
  // The bytes end inside the sequence, all in order so far: more may complete it.
  bool truncated = false;
};

// Reads the sequence that begins `bytes` (which must not be empty).
Utf8Sequence readUtf8(std::string_view bytes);

// Appends one Unicode character to a UTF-8 string.
void appendUtf8(std::string& out, char32_t c);

}  // namespace fp::cp850
