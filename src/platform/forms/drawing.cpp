/*
 * Paints borders, captions, text, boxes and scroll bars cell by cell into the caller's buffer,
 * keeping no state of its own. Later writes replace earlier ones, so each routine lays down the
 * broad part first and its details after: textBox fills, then borders, then writes rows through
 * text, and caption recolours one letter of what text wrote.
 */
#include "platform/forms/drawing.h"

#include <algorithm>

namespace fp::forms::draw {

void border(ScreenBuffer& buf, Rect r, std::uint8_t fg, std::uint8_t bg, bool doubleLine) {
  // Opposite edges need a row and a column each; at exactly 2 by 2 both loops are skipped and just
  // the corners appear.
  if (r.height < 2 || r.width < 2) return;
  const auto cell = [&](std::uint8_t ch) { return screen::Cell{ch, fg, bg}; };
  const std::uint8_t h = doubleLine ? glyph::kDoubleHorizontal : glyph::kHorizontal;
  const std::uint8_t v = doubleLine ? glyph::kDoubleVertical : glyph::kVertical;
  const int bottom = r.top + r.height - 1;
  const int right = r.left + r.width - 1;
  for (int col = r.left + 1; col < right; ++col) {
    buf.put(r.top, col, cell(h));
    buf.put(bottom, col, cell(h));
  }
  for (int row = r.top + 1; row < bottom; ++row) {
    buf.put(row, r.left, cell(v));
    buf.put(row, right, cell(v));
  }
  buf.put(r.top, r.left, cell(doubleLine ? glyph::kDoubleTopLeft : glyph::kTopLeft));
  buf.put(r.top, right, cell(doubleLine ? glyph::kDoubleTopRight : glyph::kTopRight));
  buf.put(bottom, r.left, cell(doubleLine ? glyph::kDoubleBottomLeft : glyph::kBottomLeft));
  buf.put(bottom, right, cell(doubleLine ? glyph::kDoubleBottomRight : glyph::kBottomRight));
}

void caption(ScreenBuffer& buf, int row, int col, const Caption& text, int width, std::uint8_t fg,
             std::uint8_t bg, std::optional<std::uint8_t> keyFg) {
  draw::text(buf, row, col, text.shown, width, fg, bg);
  // A key letter cut off by the width is left out; a negative index means no key. Without keyFg
  // the letter is not marked either.
  if (keyFg && text.keyIndex >= 0 && text.keyIndex < width) {
    buf.put(row, col + text.keyIndex,
            {static_cast<std::uint8_t>(text.shown[text.keyIndex]), *keyFg, bg, true});
  }
}

void text(ScreenBuffer& buf, int row, int col, std::string_view text, int width, std::uint8_t fg,
          std::uint8_t bg) {
  for (int i = 0; i < width; ++i) {
    const auto ch = static_cast<std::size_t>(i) < text.size() ? static_cast<std::uint8_t>(text[i])
                                                              : std::uint8_t{' '};
    buf.put(row, col + i, {ch, fg, bg});
  }
}

void textBox(ScreenBuffer& buf, Rect box, const std::vector<std::string>& rows, int width,
             std::uint8_t fg, std::uint8_t bg) {
  buf.fill(box, {' ', fg, bg});
  border(buf, box, fg, bg);
  // Rows are not clipped to the box: to stay inside the border, width may be at most box.width -
  // 3.
  for (std::size_t i = 0; i < rows.size(); ++i)
    text(buf, box.top + 2 + static_cast<int>(i), box.left + 2, rows[i], width, fg, bg);
}

void scrollBar(ScreenBuffer& buf, int top, int col, int height, int first, int visible, int total,
               std::uint8_t fg, std::uint8_t bg) {
  if (height < 2) return;
  buf.put(top, col, {glyph::kArrowUp, fg, bg});
  buf.put(top + height - 1, col, {glyph::kArrowDown, fg, bg});
  const int track = height - 2;
  for (int i = 0; i < track; ++i) buf.put(top + 1 + i, col, {glyph::kTrack, fg, bg});
  // With height 2 there is no track, and the clamp below would get an upper bound of -1.
  if (track <= 0) return;
  const int hidden = std::max(0, total - visible);
  // Height 10, 30 rows, 10 visible: track 8, hidden 20, so first 10 gives 10 * 7 / 20 = 3.
  // Rounding down keeps the thumb off the last cell until first reaches hidden.
  const int thumb = hidden == 0 ? 0 : std::clamp(first * (track - 1) / hidden, 0, track - 1);
  buf.put(top + 1 + thumb, col, {glyph::kThumb, fg, bg});
}

}  // namespace fp::forms::draw
