#include "platform/terminal/narrow_glyphs.h"

#include "platform/codepage/cp850.h"

namespace fp::terminal {
namespace {

struct Mapping {
  char32_t glyph;
  char32_t to;
};

// Always drawn with the line-drawing set: the frames (double lines as the single line of the
// same shape), the shades and blocks, and the arrows.
constexpr Mapping kFrames[] = {
    {U'─', 'q'}, {U'│', 'x'}, {U'┌', 'l'}, {U'┐', 'k'}, {U'└', 'm'}, {U'┘', 'j'},
    {U'├', 't'}, {U'┤', 'u'}, {U'┬', 'w'}, {U'┴', 'v'}, {U'┼', 'n'}, {U'═', 'q'},
    {U'║', 'x'}, {U'╔', 'l'}, {U'╗', 'k'}, {U'╚', 'm'}, {U'╝', 'j'}, {U'╠', 't'},
    {U'╣', 'u'}, {U'╦', 'w'}, {U'╩', 'v'}, {U'╬', 'n'}, {U'░', 'a'}, {U'▒', 'a'},
    {U'▓', 'a'}, {U'█', '0'}, {U'▄', '0'}, {U'▀', '0'}, {U'↑', '-'}, {U'↓', '.'},
    {U'→', '+'}, {U'←', ','}, {U'▲', '-'}, {U'▼', '.'}, {U'►', '+'}, {U'◄', ','},
};

// From the line-drawing set only where the locale lacks them.
constexpr Mapping kSymbols[] = {
    {U'■', '`'}, {U'♦', '`'}, {U'•', '~'}, {U'·', '~'}, {U'°', 'f'}, {U'±', 'g'}, {U'£', '}'},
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

template <std::size_t N>
const Mapping* find(const Mapping (&table)[N], char32_t glyph) {
  for (const Mapping& m : table)
    if (m.glyph == glyph) return &m;
  return nullptr;
}

}  // namespace

std::array<NarrowGlyph, 256> narrowGlyphs(const LocaleHas& localeHas) {
  using Kind = NarrowGlyph::Kind;
  std::array<NarrowGlyph, 256> out{};
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp850::glyph(static_cast<std::uint8_t>(code));
    NarrowGlyph& g = out[static_cast<std::size_t>(code)];
    if (const Mapping* frame = find(kFrames, glyph)) {
      g = {Kind::kLineDrawing, frame->to};
    } else if (localeHas(glyph)) {
      g = {Kind::kLocale, glyph};
    } else if (const Mapping* symbol = find(kSymbols, glyph)) {
      g = {Kind::kLineDrawing, symbol->to};
    } else if (glyph >= 0x20 && glyph < 0x7F) {
      g = {Kind::kAscii, glyph};  // a locale without ASCII: the terminal shows it as it can
    } else if (const Mapping* nearest = find(kNearest, glyph)) {
      g = {Kind::kAscii, nearest->to};
    } else {
      g = {Kind::kAscii, '?'};
    }
  }
  return out;
}

}  // namespace fp::terminal
