#include "platform/codepage/upper_case.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>

#include "platform/codepage/cp850.h"

namespace {

// The rule, worked out from Unicode's own case mapping rather than from our table.
std::uint8_t expectedUpper(std::uint8_t code) {
  const char32_t c = fp::cp850::toUnicode(code);
  if (code < 128) return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
  if (c == U'\u00F0') return code;  // the small eth stays
  if (c == U'\u00FF') return 'Y';
  if (c == U'\u00AA') return 'A';
  if (c == U'\u00BA') return 'O';
  const auto upper = static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
  if (upper == c || !std::iswlower(static_cast<wint_t>(c))) return code;
  return fp::cp850::fromUnicode(upper).value_or(code);
}

TEST(UpperCase, AllCodesFollowUnicodeCaseWithTheCodePagesExceptions) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(fp::upperCase(c), expectedUpper(c)) << "code " << code;
  }
}

TEST(UpperCase, Text) {
  EXPECT_EQ(fp::upperCase("c:\\docs\\a.txt"), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(fp::upperCase("Path/File access error"), "PATH/FILE ACCESS ERROR");
  EXPECT_EQ(fp::upperCase("\x82\xD0\x98\xA6\xA7\xE1"), "\x90\xD0YAO\xE1");  // é ð ÿ ª º ß
}

}  // namespace
