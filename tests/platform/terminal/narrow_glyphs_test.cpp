/*
 * Checks the table narrowGlyphs() builds for the 256 codes of code page 850, given a predicate
 * that says which characters the locale has. Three predicates, each accepting all that the one
 * before it accepts, play the locale. The first test checks rules that hold for every code; the
 * second compares exact results for chosen characters.
 */
#include "platform/terminal/narrow_glyphs.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/codepage/cp850.h"

namespace fp::terminal {
namespace {

using Kind = NarrowGlyph::Kind;

bool ascii(char32_t c) {
  return c >= 0x20 && c < 0x7F;
}
// Leaves out 0x80 to 0x9F, which are control characters in Latin-1.
bool latin1(char32_t c) {
  return ascii(c) || (c >= 0xA0 && c <= 0xFF);
}
bool everything(char32_t) {
  return true;
}

// Lets a case name a character instead of its code: É is found at code 0x90, so the result is
// glyphs[0x90]. A character outside the code page records a failure and yields a default entry,
// and the test runs on.
NarrowGlyph of(const std::array<NarrowGlyph, 256>& glyphs, char32_t glyph) {
  for (int code = 0; code < 256; ++code)
    if (cp850::glyph(static_cast<std::uint8_t>(code)) == glyph)
      return glyphs[static_cast<std::size_t>(code)];
  ADD_FAILURE() << "no code shows U+" << std::hex << static_cast<unsigned>(glyph);
  return {};
}

TEST(NarrowGlyphs, NothingButTheLocalesSetOrTheLineDrawingSet) {
  // The letters of the line-drawing set that terminfo's acsc can name.
  constexpr std::string_view kLineDrawing = "+,-.0`afghijklmnopqrstuvwxyz{|}~";
  for (const LocaleHas& has : {LocaleHas(&ascii), LocaleHas(&latin1), LocaleHas(&everything)}) {
    const auto glyphs = narrowGlyphs(has);
    for (int code = 0; code < 256; ++code) {
      const NarrowGlyph g = glyphs[static_cast<std::size_t>(code)];
      SCOPED_TRACE(code);
      switch (g.kind) {
        case Kind::kLocale:
          EXPECT_TRUE(has(g.ch));
          EXPECT_EQ(g.ch, cp850::glyph(static_cast<std::uint8_t>(code)));
          break;
        // Here ch is the letter that selects a line-drawing character, not the character seen: 'q'
        // selects the horizontal line.
        case Kind::kLineDrawing:
          EXPECT_NE(kLineDrawing.find(static_cast<char>(g.ch)), std::string_view::npos);
          break;
        case Kind::kAscii:
          EXPECT_TRUE(ascii(g.ch));
          break;
      }
    }
  }
}

TEST(NarrowGlyphs, FramesFromTheLineDrawingSetTheRestAsNearAsTheLocaleAllows) {
  const auto inAscii = narrowGlyphs(&ascii);
  const auto inLatin1 = narrowGlyphs(&latin1);
  const auto inAll = narrowGlyphs(&everything);
  // The last three members are the results expected under each predicate. For example ı is U+0131,
  // past 0xFF, so Latin-1 lacks it as ASCII does and both fall back to 'i'; ° is U+00B0, so only
  // ASCII needs the line-drawing 'f'.
  const struct {
    char32_t glyph;
    NarrowGlyph ascii, latin1, all;
  } cases[] = {
      // Frames, also where the locale would have them: a double line as the single one.
      {U'┌', {Kind::kLineDrawing, 'l'}, {Kind::kLineDrawing, 'l'}, {Kind::kLineDrawing, 'l'}},
      {U'╝', {Kind::kLineDrawing, 'j'}, {Kind::kLineDrawing, 'j'}, {Kind::kLineDrawing, 'j'}},
      {U'═', {Kind::kLineDrawing, 'q'}, {Kind::kLineDrawing, 'q'}, {Kind::kLineDrawing, 'q'}},
      {U'░', {Kind::kLineDrawing, 'a'}, {Kind::kLineDrawing, 'a'}, {Kind::kLineDrawing, 'a'}},
      {U'↓', {Kind::kLineDrawing, '.'}, {Kind::kLineDrawing, '.'}, {Kind::kLineDrawing, '.'}},
      // Symbols from the line-drawing set only where the locale lacks them.
      {U'°', {Kind::kLineDrawing, 'f'}, {Kind::kLocale, U'°'}, {Kind::kLocale, U'°'}},
      {U'■', {Kind::kLineDrawing, '`'}, {Kind::kLineDrawing, '`'}, {Kind::kLocale, U'■'}},
      {U'•', {Kind::kLineDrawing, '~'}, {Kind::kLineDrawing, '~'}, {Kind::kLocale, U'•'}},
      // Letters: themselves, else the nearest ASCII, else '?'.
      {U'É', {Kind::kAscii, 'E'}, {Kind::kLocale, U'É'}, {Kind::kLocale, U'É'}},
      {U'ı', {Kind::kAscii, 'i'}, {Kind::kAscii, 'i'}, {Kind::kLocale, U'ı'}},
      {U'½', {Kind::kAscii, '?'}, {Kind::kLocale, U'½'}, {Kind::kLocale, U'½'}},
      {U'☺', {Kind::kAscii, '?'}, {Kind::kAscii, '?'}, {Kind::kLocale, U'☺'}},
      {U'a', {Kind::kLocale, 'a'}, {Kind::kLocale, 'a'}, {Kind::kLocale, 'a'}},
  };
  for (const auto& c : cases) {
    // The trace shows the code point in decimal, so a failure for É reads 201.
    SCOPED_TRACE(static_cast<unsigned>(c.glyph));
    EXPECT_EQ(of(inAscii, c.glyph), c.ascii);
    EXPECT_EQ(of(inLatin1, c.glyph), c.latin1);
    EXPECT_EQ(of(inAll, c.glyph), c.all);
  }
}

}  // namespace
}  // namespace fp::terminal
