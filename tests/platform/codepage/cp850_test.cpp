#include "platform/codepage/cp850.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// The C library's own code page 850 converter: an independent account of the table.
char32_t iconvToUnicode(unsigned char code) {
  iconv_t cd = iconv_open("UTF-32LE", "CP850");
  // iconv_open's failure is (iconv_t)-1, as its interface defines it.
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr)
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  EXPECT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1));
  iconv_close(cd);
  return static_cast<char32_t>(static_cast<unsigned char>(out[0]) |
                               static_cast<unsigned char>(out[1]) << 8 |
                               static_cast<unsigned char>(out[2]) << 16);
}

TEST(Cp850, EveryCodeMatchesTheCLibraryAndRoundTrips) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    EXPECT_EQ(fp::cp850::toUnicode(c), iconvToUnicode(c)) << "code " << code;
    EXPECT_EQ(fp::cp850::fromUnicode(fp::cp850::toUnicode(c)), c) << "code " << code;
  }
}

TEST(Cp850, GlyphsOfControlCodesAreDrawable) {
  EXPECT_EQ(fp::cp850::glyph(0), U' ');
  EXPECT_EQ(fp::cp850::glyph(1), U'\u263A');
  EXPECT_EQ(fp::cp850::glyph(127), U'\u2302');
  EXPECT_EQ(fp::cp850::glyph(0xB0), U'\u2591');
}

TEST(Cp850, Utf8ConversionRejectsWhatTheCodePageCannotHold) {
  struct Case {
    std::string utf8;
    std::optional<std::string> cp850;
  };
  const Case cases[] = {
      {"README.TXT", "README.TXT"},
      {"caf\xC3\xA9", std::string("caf\x82")},
      {"\xE2\x96\x91", std::string("\xB0")},
      {"\xE2\x82\xAC", std::nullopt},      // the euro sign is not in code page 850
      {"\xC3", std::nullopt},              // truncated sequence
      {"\xC0\xAF", std::nullopt},          // overlong slash
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xFF", std::nullopt},              // never valid
      {"\xF0\x9F\x98\x80", std::nullopt},  // outside the code page
  };
  for (const auto& c : cases) EXPECT_EQ(fp::cp850::fromUtf8(c.utf8), c.cp850) << c.utf8;
  EXPECT_EQ(fp::cp850::toUtf8("caf\x82"), "caf\xC3\xA9");
}

// How far one sequence reaches decides what the keyboard waits for, what it drops and how many
// "_" an alias gets for a broken host name.
TEST(Cp850, ReadUtf8TellsHowFarASequenceReaches) {
  struct Case {
    std::string bytes;
    std::optional<char32_t> character;
    std::size_t length;
    bool wellFormed;
    bool truncated;
  };
  const Case cases[] = {
      {"A", U'A', 1, true, false},
      {"\xC3\xA9x", U'\u00E9', 2, true, false},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true, false},
      {"\xE2\x96", std::nullopt, 2, false, true},       // more may follow
      {"\xE2\x41\x41", std::nullopt, 1, false, false},  // broken after its lead byte
      {"\xE2\x96\x41", std::nullopt, 2, false, false},  // broken after two bytes
      {"\x80", std::nullopt, 1, false, false},          // no lead byte
      {"\xFF", std::nullopt, 1, false, false},
      {"\xC0\xAF", std::nullopt, 2, true, false},          // overlong: whole, but no character
      {"\xED\xA0\x80", std::nullopt, 3, true, false},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 4, true, false},  // above U+10FFFF
  };
  for (const auto& c : cases) {
    const auto read = fp::cp850::readUtf8(c.bytes);
    EXPECT_EQ(read.character, c.character) << c.bytes;
    EXPECT_EQ(read.length, c.length) << c.bytes;
    EXPECT_EQ(read.wellFormed, c.wellFormed) << c.bytes;
    EXPECT_EQ(read.truncated, c.truncated) << c.bytes;
  }
}

}  // namespace
