/*
 * Tables of host names, alias parts and patterns are run through the pure string functions behind
 * the DOS view of a directory, with no disk involved. A host name that fits 8.3 once upper-cased
 * is shown directly. One that does not is reduced to a base and extension, and a numeric tail then
 * makes the alias. Patterns are matched against the resulting DOS names, so those rows use
 * upper-case code page 850 text.
 */
#include "platform/dos/short_name.h"

#include <gtest/gtest.h>

#include "platform/dos/name_pattern.h"

namespace fp::disk {

// gtest finds this by argument-dependent lookup, which does not search the unnamed namespace
// below, so it must stay outside. The dot is printed even when the extension is empty.
void PrintTo(const AliasBasis& basis, std::ostream* out) {
  *out << basis.base << "." << basis.extension;
}

namespace {

// nullopt means the name needs an alias. A device name is refused even with an extension, but COM0
// is not a device.
TEST(NaturalShortName, OnlyNamesThatAreShortOnceUpperCasedShowAsThemselves) {
  const struct {
    const char* host;
    std::optional<std::string> shown;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"readme.txt", "README.TXT"},
      {"a", "A"},
      {"FOO~1.TXT", "FOO~1.TXT"},
      {"caf\xC3\xA9.txt", "CAF\x90.TXT"},  // e acute has its capital in code page 850
      {"ABCDEFGH.ABC", "ABCDEFGH.ABC"},
      {"ABCDEFGHI", std::nullopt},
      {"notes.text", std::nullopt},
      {"a.b.c", std::nullopt},
      {".bashrc", std::nullopt},
      {"FOO.", std::nullopt},
      {"a b.txt", std::nullopt},
      {"a+b.txt", std::nullopt},
      {"x[1].txt", std::nullopt},
      {"semi;colon", std::nullopt},
      {"what?", std::nullopt},
      {"con.txt", std::nullopt},
      {"LPT1", std::nullopt},
      {"com0", "COM0"},
      {"\xE6\x97\xA5.txt", std::nullopt},  // outside code page 850
      {"\xFF.txt", std::nullopt},          // not UTF-8
      {"tab\t", std::nullopt},
      // Eleven characters of three bytes each and the dot: the longest short name in UTF-8.
      {"\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93\xE2"
       "\x96\x93."
       "\xE2\x96\x93\xE2\x96\x93\xE2\x96\x93",
       "\xB2\xB2\xB2\xB2\xB2\xB2\xB2\xB2.\xB2\xB2\xB2"},
  };
  for (const auto& c : cases) EXPECT_EQ(naturalShortName(c.host), c.shown) << c.host;
}

// The last dot splits off the extension and other dots vanish: archive.tar.gz gives ARCHIVETAR,
// cut to ARCHIVET, and GZ. Spaces are dropped, while unusable characters each become an
// underscore.
TEST(AliasBasis, FollowsTheVfatRules) {
  const struct {
    const char* host;
    AliasBasis basis;
  } cases[] = {
      {"Long file name.txt", {"LONGFILE", "TXT"}},
      {"a b.txt", {"AB", "TXT"}},
      {"a+b,c;d=e[f]g.txt", {"A_B_C_D_", "TXT"}},
      {"archive.tar.gz", {"ARCHIVET", "GZ"}},
      {"notes.text", {"NOTES", "TEX"}},
      {".bashrc", {"BASHRC", ""}},
      {"...", {"_", ""}},
      {"FOO.", {"FOO", ""}},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", {"__", "TXT"}},
      {"\xFF\xFE.txt", {"__", "TXT"}},
      {"con.txt", {"CON", "TXT"}},
      {"x.  a b", {"X", "AB"}},
  };
  for (const auto& c : cases) EXPECT_EQ(aliasBasis(c.host), c.basis) << c.host;
}

// Tail and base share eight characters: ~10 takes three, leaving LONGF, and ~1234567 leaves no
// base at all.
TEST(AliasName, CutsTheBaseSoThatTheTailFits) {
  EXPECT_EQ(aliasName({"LONGFILE", "TXT"}, 1), "LONGFI~1.TXT");
  EXPECT_EQ(aliasName({"LONGFILE", "TXT"}, 10), "LONGF~10.TXT");
  EXPECT_EQ(aliasName({"AB", ""}, 3), "AB~3");
  EXPECT_EQ(aliasName({"LONGFILE", ""}, 1234567), "~1234567");
}

TEST(NamePattern, MatchesLikeDos) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "README", true},
      {"*.TXT", "A.TXT", true},
      {"*.TXT", "A.TX", false},
      {"*.TXT", "A", false},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"A??.*", "A.C", true},
      {"A*B.TXT", "AXYZ.TXT", true},  // text after * is ignored
      {"*.DOC;*.TXT", "B.TXT", true},
      {"*.DOC;*.TXT", "B.WRI", false},
      {"", "A", false},
      {"README.TXT", "README.TXT", true},
      {"*.T?T", "A.TXT", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches) << c.pattern << " " << c.name;
  }
}

}  // namespace
}  // namespace fp::disk
