#pragma once
// How text is cut into screen rows: the line ends of a message box and of a multi-line text box,
// and word wrap at a width.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fp::forms {

// A piece of a text: `length` bytes from `start`.
struct TextSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The lines of a message box text: a CR, a LF, and either pair of them (CR LF, LF CR) end one
// line. A text ending in a line end has an empty last line.
std::vector<std::string_view> messageLines(std::string_view text);

// The rows of one line at `width` columns: a row that would be wider ends after the last blank
// that fits in it; a row without such a blank is broken at the width. An empty line is one
// empty row.
std::vector<TextSpan> wrapLine(std::string_view line, int width);

// A box's text as the box shows it: the area as wide as the longest line, at least `narrowest`
// and at most `widest` columns; each line wrapped at that width, rows past `mostRows` cut.
struct BoxText {
  std::vector<std::string> rows;
  int width = 0;
};
BoxText layoutBoxText(std::string_view text, int narrowest, int widest, int mostRows);

// A row of a multi-line text box, as a span of the whole text.
struct TextRow {
  std::size_t start = 0;
  std::size_t length = 0;
  bool endsLine = false;  // the last row of its line: the caret may stand just after it
};

// The rows of a multi-line text box's text: a line ends at each CR (a CR followed by a LF counts
// once; a LF alone is an ordinary character), and each line wraps at `width`.
std::vector<TextRow> textBoxRows(std::string_view text, int width);

}  // namespace fp::forms
