#pragma once
// The toolkit's drawing primitives on the screen buffer: borders, captions with their access
// key, and scroll bars, in code page 850 line-drawing characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/caption.h"
#include "platform/screen/screen_buffer.h"

namespace fp::forms::draw {

namespace glyph {
constexpr std::uint8_t kHorizontal = 0xC4, kVertical = 0xB3;
constexpr std::uint8_t kTopLeft = 0xDA, kTopRight = 0xBF, kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr std::uint8_t kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB;
constexpr std::uint8_t kDoubleBottomLeft = 0xC8, kDoubleBottomRight = 0xBC;
constexpr std::uint8_t kTeeRight = 0xC3, kTeeLeft = 0xB4;  // separator ends: ├ ┤
constexpr std::uint8_t kArrowUp = 24, kArrowDown = 25;
constexpr std::uint8_t kTrack = 0xB0, kThumb = 0xDB;
constexpr std::uint8_t kBullet = 7;
constexpr std::uint8_t kSquare = 0xFE;
}  // namespace glyph

using screen::Rect;
using screen::ScreenBuffer;

// A one-cell border around `r` (which includes the border), single or double lined.
void border(ScreenBuffer& buf, Rect r, std::uint8_t fg, std::uint8_t bg, bool doubleLine = false);

// A caption padded or cut to `width` cells; the access-key letter in `keyFg` when given, and
// marked (screen::Cell::marked) for a terminal that has no colours to show it.
void caption(ScreenBuffer& buf, int row, int col, const Caption& text, int width, std::uint8_t fg,
             std::uint8_t bg, std::optional<std::uint8_t> keyFg);

// Plain text padded or cut to `width` cells.
void text(ScreenBuffer& buf, int row, int col, std::string_view text, int width, std::uint8_t fg,
          std::uint8_t bg);

// A box's face: `box` filled and bordered, and the rows of its text, `width` cells each, from
// its third row and column (a blank row and column inside the border).
void textBox(ScreenBuffer& buf, Rect box, const std::vector<std::string>& rows, int width,
             std::uint8_t fg, std::uint8_t bg);

// A vertical scroll bar of `height` cells (arrows at both ends) for `total` rows of which
// `visible` are shown from `first`.
void scrollBar(ScreenBuffer& buf, int top, int col, int height, int first, int visible, int total,
               std::uint8_t fg, std::uint8_t bg);

}  // namespace fp::forms::draw
