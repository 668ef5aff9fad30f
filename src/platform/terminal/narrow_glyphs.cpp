/*
 * Builds the table that says how each of the 256 code page 850 codes is written to a terminal. For
 * each code it takes the Unicode glyph and settles on the first choice that applies: a
 * line-drawing letter, the locale's own character, the same ASCII character, the nearest ASCII
 * one, and last a question mark. The order of these tests decides the result, and every code gets
 * an entry. The locale is consulted only through the function passed in.
 */
#include "platform/terminal/narrow_glyphs.h"

#include "platform/codepage/cp850.h"

namespace fp::terminal {
namespace {

struct Mapping {
  char32_t glyph;
  char32_t to;
};

// The line-drawing set's letter of each character it has. Frames (a double line as the single
// line of the same shape), shades, blocks and arrows are always drawn with it; the symbols only
// where the locale lacks them.
struct LineDrawing {
  char32_t glyph;
  char letter;
  bool always;
};
// Different glyphs may share a letter, so the mapping cannot be reversed: '─' and '═' both give
// 'q', and the three shades all give 'a'. A glyph listed here needs no row in kNearest, because
// the fallback to its letter comes first.
constexpr LineDrawing kLineDrawing[] = {
    {U'─', 'q', true},  {U'│', 'x', true},  {U'┌', 'l', true},  {U'┐', 'k', true},
    {U'└', 'm', true},  {U'┘', 'j', true},  {U'├', 't', true},  {U'┤', 'u', true},
    {U'┬', 'w', true},  {U'┴', 'v', true},  {U'┼', 'n', true},  {U'═', 'q', true},
    {U'║', 'x', true},  {U'╔', 'l', true},  {U'╗', 'k', true},  {U'╚', 'm', true},
    {U'╝', 'j', true},  {U'╠', 't', true},  {U'╣', 'u', true},  {U'╦', 'w', true},
    {U'╩', 'v', true},  {U'╬', 'n', true},  {U'░', 'a', true},  {U'▒', 'a', true},
    {U'▓', 'a', true},  {U'█', '0', true},  {U'▄', '0', true},  {U'▀', '0', true},
    {U'↑', '-', true},  {U'↓', '.', true},  {U'→', '+', true},  {U'←', ',', true},
    {U'▲', '-', true},  {U'▼', '.', true},  {U'►', '+', true},  {U'◄', ',', true},
    {U'■', '`', false}, {U'♦', '`', false}, {U'•', '~', false}, {U'·', '~', false},
    {U'°', 'f', false}, {U'±', 'g', false}, {U'£', '}', false},
};

// The nearest ASCII character of the others that have one.
constexpr Mapping kNearest[] = {
    {U'Ç', 'C'},  {U'ü', 'u'},      {U'é', 'e'}, {U'â', 'a'},      {U'ä', 'a'}, {U'à', 'a'},
    {U'å', 'a'},  {U'ç', 'c'},      {U'ê', 'e'}, {U'ë', 'e'},      {U'è', 'e'}, {U'ï', 'i'},
    {U'î', 'i'},  {U'ì', 'i'},      {U'Ä', 'A'}, {U'Å', 'A'},      {U'É', 'E'}, {U'æ', 'a'},
    {U'Æ', 'A'},  {U'ô', 'o'},      {U'ö', 'o'}, {U'ò', 'o'},      {U'û', 'u'}, {U'ù', 'u'},
    {U'ÿ', 'y'},  {U'Ö', 'O'},      {U'Ü', 'U'}, {U'ø', 'o'},      {U'Ø', 'O'}, {U'×', 'x'},
    {U'ƒ', 'f'},  {U'á', 'a'},      {U'í', 'i'}, {U'ó', 'o'},      {U'ú', 'u'}, {U'ñ', 'n'},
    {U'Ñ', 'N'},  {U'ª', 'a'},      {U'º', 'o'}, {U'®', 'R'},      {U'¬', '-'}, {U'¡', '!'},
    {U'«', '<'},  {U'»', '>'},      {U'Á', 'A'}, {U'Â', 'A'},      {U'À', 'A'}, {U'©', 'C'},
    {U'¢', 'c'},  {U'¥', 'Y'},      {U'ã', 'a'}, {U'Ã', 'A'},      {U'ð', 'd'}, {U'Ð', 'D'},
    {U'Ê', 'E'},  {U'Ë', 'E'},      {U'È', 'E'}, {U'ı', 'i'},      {U'Í', 'I'}, {U'Î', 'I'},
    {U'Ï', 'I'},  {U'¦', '|'},      {U'Ì', 'I'}, {U'Ó', 'O'},      {U'ß', 's'}, {U'Ô', 'O'},
    {U'Ò', 'O'},  {U'õ', 'o'},      {U'Õ', 'O'}, {U'µ', 'u'},      {U'þ', 'p'}, {U'Þ', 'P'},
    {U'Ú', 'U'},  {U'Û', 'U'},      {U'Ù', 'U'}, {U'ý', 'y'},      {U'Ý', 'Y'}, {U'¯', '-'},
    {U'´', '\''}, {U'\u00AD', '-'}, {U'‗', '_'}, {U'÷', '/'},      {U'¸', ','}, {U'¨', '"'},
    {U'¹', '1'},  {U'³', '3'},      {U'²', '2'}, {U'\u00A0', ' '}, {U'‼', '!'}, {U'○', 'o'},
    {U'◘', '#'},  {U'◙', '#'},      {U'▬', '-'}, {U'↕', '|'},      {U'↨', '|'}, {U'↔', '-'},
    {U'∟', 'L'},  {U'⌂', '^'},
};

// Scans in order, so the first of two rows with the same glyph would win; null means the table has
// none. It serves both tables because each row type has a member called glyph.
template <class Row, std::size_t N>
const Row* find(const Row (&table)[N], char32_t glyph) {
  for (const Row& row : table)
    if (row.glyph == glyph) return &row;
  return nullptr;
}

}  // namespace

std::array<NarrowGlyph, 256> narrowGlyphs(const LocaleHas& localeHas) {
  using Kind = NarrowGlyph::Kind;
  std::array<NarrowGlyph, 256> out{};
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp850::glyph(static_cast<std::uint8_t>(code));
    NarrowGlyph& g = out[static_cast<std::size_t>(code)];
    const LineDrawing* drawn = find(kLineDrawing, glyph);
    // '─' becomes 'q' in any locale, while '£' becomes '}' only where the locale lacks it and
    // otherwise falls through to the next branch.
    if (drawn != nullptr && (drawn->always || !localeHas(glyph))) {
      g = {Kind::kLineDrawing, static_cast<char32_t>(drawn->letter)};
    } else if (localeHas(glyph)) {
      g = {Kind::kLocale, glyph};
    } else if (glyph >= 0x20 && glyph < 0x7F) {
      // Without this branch 'A' would end as '?', since kNearest has no rows for ASCII characters.
      g = {Kind::kAscii, glyph};  // a locale without ASCII: the terminal shows it as it can
    } else if (const Mapping* nearest = find(kNearest, glyph)) {
      // Reached only when the locale lacks the glyph: 'é' is then written as 'e'.
      g = {Kind::kAscii, nearest->to};
    } else {
      // A glyph in neither table, such as '§', still takes up its one cell.
      g = {Kind::kAscii, '?'};
    }
  }
  return out;
}

}  // namespace fp::terminal
