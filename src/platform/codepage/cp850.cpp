/*
 * Converts between code page 850 and Unicode, and reads and writes UTF-8. One table indexed by
 * code serves the way to Unicode; the way back searches a sorted copy of it. toUtf8 joins the
 * table to appendUtf8, while fromUtf8 and fromUtf8Replacing both walk their input with
 * nextCharacter and differ only in what they do with a character that has no code. Screen glyphs
 * are kept apart: glyph serves them, and no conversion goes through it.
 */
#include "platform/codepage/cp850.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fp::cp850 {
namespace {

// clang-format off: eight codes a row, as code page tables are read.
constexpr std::array<char32_t, 256> kToUnicode = {
    0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x0006, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B,
    0x000C, 0x000D, 0x000E, 0x000F, 0x0010, 0x0011, 0x0012, 0x0013, 0x0014, 0x0015, 0x0016, 0x0017,
    0x0018, 0x0019, 0x001A, 0x001B, 0x001C, 0x001D, 0x001E, 0x001F, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x007F, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8,
    0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2,
    0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9,
    0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// What the screen shows for codes 0 to 31 (code 0 as a blank).
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Unicode to code, sorted by Unicode, built once from the table above.
const std::array<std::pair<char32_t, std::uint8_t>, 256>& reverseTable() {
  // A function-local static is filled on the first call, and the language makes concurrent first
  // calls wait until it is complete.
  static const auto table = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 256> r{};
    for (int i = 0; i < 256; ++i) r[i] = {kToUnicode[i], static_cast<std::uint8_t>(i)};
    // Pairs compare by their first member first, so this orders them by Unicode character, as the
    // binary search in fromUnicode requires.
    std::sort(r.begin(), r.end());
    return r;
  }();
  return table;
}

}  // namespace

char32_t toUnicode(std::uint8_t code) {
  return kToUnicode[code];
}

char32_t glyph(std::uint8_t code) {
  if (code < 32) return kLowGlyphs[code];
  // The house; kToUnicode holds the control character 0x7F at this place.
  if (code == 127) return 0x2302;
  return kToUnicode[code];
}

std::optional<std::uint8_t> fromUnicode(char32_t c) {
  const auto& table = reverseTable();
  // Paired with 0, the lowest code, the key never sorts after the entry sought: for U+00E9 the
  // search for {0xE9, 0} stops at {0xE9, 0x82}.
  auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{c, 0});
  // For a character the page lacks, the search stops at the next larger one or at the end, so both
  // must be ruled out.
  if (it == table.end() || it->first != c) return std::nullopt;
  return it->second;
}

void appendUtf8(std::string& out, char32_t c) {
  // The size of the value decides the number of bytes, and each byte after the first carries six
  // bits. U+00E9 becomes C3 A9, and U+2502 becomes E2 94 82.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string toUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The unsigned loop variable matters: where char is signed, codes from 128 up would be negative
  // and index outside the table.
  for (unsigned char ch : text) appendUtf8(out, kToUnicode[ch]);
  return out;
}

Utf8Sequence readUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    // A continuation byte (80 to BF) or F8 to FF cannot lead a sequence; the defaults report one
    // byte, neither well formed nor truncated.
    return {};
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    // For E2 94 alone, k reaches 2 with no byte left: length 2, truncated, so a reader of a stream
    // can wait for the third byte.
    if (k >= bytes.size()) return {std::nullopt, k, false, true};
    const auto cont = static_cast<unsigned char>(bytes[k]);
    // The offending byte is left out of the length, since it may begin a character itself: in E2
    // 41 the length is 1 and 41 is still to be read.
    if ((cont & 0xC0) != 0x80) return {std::nullopt, k, false, false};
    // Makes room for six more bits: for C3 A9 the lead leaves 3, which shifts to C0 and with 29
    // gives E9.
    c = (c << 6) | (cont & 0x3F);
  }
  Utf8Sequence sequence{std::nullopt, extra + 1, true, false};
  // Overlong forms and surrogates are not valid UTF-8.
  static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
  // The minimum is chosen by the number of continuation bytes. C1 81 decodes to 0x41, below 0x80,
  // so character stays empty although the length is 2 and the sequence is well formed.
  if (c >= kMinimum[extra] && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF) sequence.character = c;
  return sequence;
}

namespace {

// The character that begins at `at`, which moves past it; nothing when no valid UTF-8 character
// begins there (`at` then moves past its first byte).
std::optional<char32_t> nextCharacter(std::string_view utf8, std::size_t& at) {
  const Utf8Sequence sequence = readUtf8(utf8.substr(at));
  // Moves on by at least one byte even on failure, so the loops that call this end. After an
  // invalid sequence the next byte is tried as a new beginning.
  at += sequence.character ? sequence.length : 1;
  return sequence.character;
}

}  // namespace

std::optional<std::string> fromUtf8(std::string_view utf8) {
  std::string out;
  // Enough for the whole result: every character takes at least one byte of UTF-8 and gives
  // exactly one code.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = nextCharacter(utf8, i);
    const auto code = c ? fromUnicode(*c) : std::nullopt;
    // A single failure discards what was converted so far; empty input skips the loop and gives an
    // empty string, not nullopt.
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

std::string fromUtf8Replacing(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = nextCharacter(utf8, i);
    const auto code = c ? fromUnicode(*c) : std::nullopt;
    // Each pass adds one byte. The euro sign, E2 82 AC, is valid but not in the page and gives one
    // replacement; the overlong C0 80 gives two, one for each byte.
    out += code ? static_cast<char>(*code) : replacement;
  }
  return out;
}

}  // namespace fp::cp850
