#include "platform/codepage/name_charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

#include "support/latin1_names.h"

namespace fp::cp850 {
namespace {

using fp::testing::latin1Names;

// A set of one byte a character as the C library converts it: an account of its table that is
// not the program's.
NameCharset singleByteSetOf(const char* name) {
  std::array<char32_t, 128> high{};
  iconv_t cd = iconv_open("UTF-32LE", name);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;  // NOLINT(performance-no-int-to-ptr)
  for (int b = 0xA0; b <= 0xFF; ++b) {
    char in[1] = {static_cast<char>(b)};
    unsigned char out[4] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1))
      high[b - 0x80] = out[0] | out[1] << 8 | out[2] << 16;
  }
  iconv_close(cd);
  return NameCharset::withSingleByteSet(high);
}

const NameCharset kUtf8{};
const NameCharset kAsciiOnly = NameCharset::withSingleByteSet({});  // the C locale
const NameCharset kLatin1 = latin1Names();
const NameCharset kLatin9 = singleByteSetOf("ISO-8859-15");
// A set whose high bytes stand for control characters (0x81 BEL, 0x82 DEL) and one letter.
const NameCharset kControlsHigh = [] {
  std::array<char32_t, 128> high{};
  high[1] = U'\a';
  high[2] = U'\x7f';
  high[3] = U'A';
  return NameCharset::withSingleByteSet(high);
}();

TEST(NameCharset, ANameReadsAsUtf8WhereItIsElseInTheLocalesSet) {
  const struct {
    const char* what;
    const NameCharset& names;
    std::string host;
    std::optional<std::string> text;  // code page 850
  } cases[] = {
      {"ASCII is its own text", kUtf8, "Letter 1.txt", "Letter 1.txt"},
      {"UTF-8", kUtf8, "caf\xC3\xA9.txt", "caf\x82.txt"},
      {"UTF-8 outside the code page", kUtf8, "\xE6\x97\xA5.txt", std::nullopt},
      {"Latin-1 in a UTF-8 locale", kUtf8, "r\xE9sum\xE9.txt", std::nullopt},
      {"Latin-1 in a Latin-1 locale", kLatin1, "r\xE9sum\xE9.txt", "r\x82sum\x82.txt"},
      {"UTF-8 in a Latin-1 locale", kLatin1, "caf\xC3\xA9.txt", "caf\x82.txt"},
      {"a C1 control is none", kLatin1, "a\x85.txt", std::nullopt},
      {"the C locale's set has nothing past ASCII", kAsciiOnly, "r\xE9sum\xE9.txt", std::nullopt},
      {"the C locale still reads UTF-8", kAsciiOnly, "caf\xC3\xA9.txt", "caf\x82.txt"},
      {"Latin-9 reads like Latin-1 elsewhere", kLatin9, "t\xE9.txt", "t\x82.txt"},
      {"Latin-9's own letters are not in the code page", kLatin9, "\xA6t\xE9.txt", std::nullopt},
      {"nor is its euro sign", kLatin9, "\xA4.txt", std::nullopt},
      {"Latin-9's letter where Latin-1 has another", kLatin9, "\xBD", std::nullopt},  // œ
      {"Latin-1's letter there", kLatin1, "\xBD", "\xAB"},                            // ½
      {"a byte the set gives a control character is none", kControlsHigh, "a\x81", std::nullopt},
      {"nor is DEL", kControlsHigh, "a\x82", std::nullopt},
      {"a letter of that set is itself", kControlsHigh, "a\x83", "aA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.names.read(c.host), c.text) << c.what;
    if (c.text) {
      EXPECT_EQ(c.names.readReplacing(c.host, '?'), *c.text) << c.what;
    }
  }
  EXPECT_EQ(kLatin1.readReplacing("a\x85\xE9", '?'), "a?\x82");
  EXPECT_EQ(kUtf8.readReplacing("a\xE6\x97\xA5\xFF", '?'), "a??");
}

TEST(NameCharset, TextIsSpeltInTheLocalesSetWhereItCanBeAndFoundInEitherSpelling) {
  // Every letter Latin-1 has, behind an ASCII one: spelt in Latin-1, read back as itself, and
  // the UTF-8 spelling beside it reads the same.
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string text = {'a', static_cast<char>(code)};
    const std::string spelt = kLatin1.spelling(text);
    EXPECT_EQ(kLatin1.read(spelt), text) << "code " << code;
    if (const auto other = kLatin1.otherSpelling(text)) {
      EXPECT_EQ(spelt.size(), 2u) << "code " << code;
      EXPECT_EQ(*other, toUtf8(text)) << "code " << code;
      EXPECT_EQ(kLatin1.read(*other), text) << "code " << code;
    } else {
      EXPECT_EQ(spelt, toUtf8(text)) << "code " << code << ": a character Latin-1 lacks";
    }
  }
  EXPECT_EQ(kLatin1.spelling("r\x82sum\x82"), "r\xE9sum\xE9");
  EXPECT_EQ(kUtf8.spelling("r\x82sum\x82"), "r\xC3\xA9sum\xC3\xA9");
  EXPECT_EQ(kUtf8.otherSpelling("r\x82sum\x82"), std::nullopt);
  EXPECT_EQ(kLatin1.otherSpelling("ascii.txt"), std::nullopt);
  // Ã© in Latin-1 is the UTF-8 of é: those bytes would read as é, so the text is spelt in UTF-8.
  EXPECT_EQ(kLatin1.spelling("\xC7\xB8"), "\xC3\x83\xC2\xA9");
  EXPECT_EQ(kLatin1.otherSpelling("\xC7\xB8"), std::nullopt);
}

}  // namespace
}  // namespace fp::cp850
