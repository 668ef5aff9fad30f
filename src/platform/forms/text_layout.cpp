/*
 * Cuts text into rows in two steps: split at line ends, then wrap each line by bytes. Message
 * boxes and text boxes split by different rules but share the wrapping, whose offsets are relative
 * to the line, so each caller maps them back to its own text.
 */
#include "platform/forms/text_layout.h"

#include <algorithm>

namespace fp::forms {

// The views point into `text`, which must outlive them.
std::vector<std::string_view> messageLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t lineStart = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch != '\r' && ch != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(lineStart, i - lineStart));
    // Only the opposite character pairs up, so CR CR is two line ends, while LF CR LF is a pair
    // and then a single.
    const char partner = ch == '\r' ? '\n' : '\r';
    i += (i + 1 < text.size() && text[i + 1] == partner) ? 2 : 1;
    lineStart = i;
  }
  lines.push_back(text.substr(lineStart));
  return lines;
}

std::vector<TextSpan> wrapLine(std::string_view line, int width) {
  // At least one column, or the loop below would never advance.
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 1;
  std::vector<TextSpan> rows;
  std::size_t pos = 0;
  while (line.size() - pos > w) {
    std::size_t end = pos + w;
    const std::size_t blank = line.substr(pos, w).rfind(' ');
    // The blank stays on the row it ends, so the rows cover the line without gaps: "ab cd" at 3
    // gives {0,3} and {3,2}.
    if (blank != std::string_view::npos) end = pos + blank + 1;
    rows.push_back({pos, end - pos});
    pos = end;
  }
  rows.push_back({pos, line.size() - pos});
  return rows;
}

BoxText layoutBoxText(std::string_view text, int narrowest, int widest, int mostRows) {
  BoxText out;
  const auto lines = messageLines(text);
  int longest = 0;
  for (std::string_view line : lines) longest = std::max(longest, static_cast<int>(line.size()));
  // `widest` wins if the limits conflict.
  out.width = std::min(widest, std::max(longest, narrowest));
  for (std::string_view line : lines) {
    for (const TextSpan& row : wrapLine(line, out.width)) {
      if (static_cast<int>(out.rows.size()) == mostRows) return out;
      out.rows.emplace_back(line.substr(row.start, row.length));
    }
  }
  return out;
}

std::vector<TextRow> textBoxRows(std::string_view text, int width) {
  std::vector<TextRow> rows;
  std::size_t lineStart = 0;
  for (;;) {
    std::size_t lineEnd = text.find('\r', lineStart);
    const bool last = lineEnd == std::string_view::npos;
    if (last) lineEnd = text.size();
    const auto pieces = wrapLine(text.substr(lineStart, lineEnd - lineStart), width);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      rows.push_back({lineStart + pieces[i].start, pieces[i].length, i + 1 == pieces.size()});
    if (last) break;
    lineStart = lineEnd + 1;
    // After a final CR the next pass finds an empty line, giving the caret a row there.
    if (lineStart < text.size() && text[lineStart] == '\n') ++lineStart;
  }
  return rows;
}

}  // namespace fp::forms
