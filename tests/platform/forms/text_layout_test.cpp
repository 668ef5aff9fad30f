/*
 * Checks, without a toolkit or a screen, how text is cut into lines and rows for message boxes and
 * text boxes. The two differ on line ends: a message box line ends at CR, LF or a pair of them, a
 * text box line only at CR or CR LF.
 */
#include "platform/forms/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fp::forms::messageLines;
using fp::forms::textBoxRows;
using fp::forms::wrapLine;

struct LinesCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(MessageLines, EachLineEndAndEachPairEndsOneLine) {
  const LinesCase cases[] = {
      {"no line end", "ABC", {"ABC"}},
      {"CR", "A\rB", {"A", "B"}},
      {"LF", "A\nB", {"A", "B"}},
      {"CR LF once", "A\r\nB", {"A", "B"}},
      {"LF CR once", "A\n\rB", {"A", "B"}},
      {"CR CR twice", "A\r\rB", {"A", "", "B"}},
      {"LF LF twice", "A\n\nB", {"A", "", "B"}},
      {"CR LF CR LF twice", "A\r\n\r\nB", {"A", "", "B"}},
      {"trailing end", "A\r", {"A", ""}},
      {"empty", "", {""}},
  };
  for (const auto& c : cases) {
    const auto got = messageLines(c.text);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.name;
  }
}

// Turns the start and length of each span back into text, so that the cases can list rows as
// strings.
std::vector<std::string> wrapped(const std::string& line, int width) {
  std::vector<std::string> rows;
  for (const auto& span : wrapLine(line, width))
    rows.push_back(line.substr(span.start, span.length));
  return rows;
}

// In "ONE TWO THREE" at width 9 the last blank that fits is at index 7, so the first row takes 8
// characters and keeps that blank at its end.
TEST(WrapLine, AfterTheLastBlankThatFitsElseAtTheWidth) {
  const struct {
    const char* name;
    std::string line;
    int width;
    std::vector<std::string> rows;
  } cases[] = {
      {"fits", "ONE TWO", 7, {"ONE TWO"}},
      {"after last fitting blank", "ONE TWO THREE", 9, {"ONE TWO ", "THREE"}},
      {"blank just past the width does not fit", "ABCDE FG", 5, {"ABCDE", " FG"}},
      {"no blank breaks at the width", "ABCDEFGHIJ", 4, {"ABCD", "EFGH", "IJ"}},
      {"leading blanks kept", "   FROM YOUR", 8, {"   FROM ", "YOUR"}},
      {"empty line is one row", "", 5, {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapped(c.line, c.width), c.rows) << c.name;
}

// The CR at the very end opens one more row, which is empty and still counts as ending its line.
TEST(TextBoxRows, CrEndsALineCrLfCountsOnceLfIsOrdinary) {
  const std::string text = "AB\rCD\r\nEF\nGH\r";
  const auto rows = textBoxRows(text, 10);
  std::vector<std::string> shown;
  for (const auto& row : rows) shown.push_back(text.substr(row.start, row.length));
  EXPECT_EQ(shown, (std::vector<std::string>{"AB", "CD", "EF\nGH", ""}));
  for (const auto& row : rows) EXPECT_TRUE(row.endsLine);
}

TEST(TextBoxRows, WrappedRowsOfOneLineEndIt) {
  const auto rows = textBoxRows("ONE TWO THREE\rX", 8);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].endsLine);  // "ONE TWO "
  EXPECT_TRUE(rows[1].endsLine);   // "THREE"
  // "ONE TWO THREE" takes offsets 0 to 12 and the CR 13, so the next line starts at 14.
  EXPECT_EQ(rows[2].start, 14u);   // "X"
}

}  // namespace
