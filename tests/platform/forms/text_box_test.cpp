/*
 * Drives a single-line and a multi-line text box through scripted keys, wheel turns and pastes on
 * a headless screen, then checks text, caret, scroll position and the number of change events. The
 * fixture shows the form and binds one shared counter to both boxes. Assigning text raises a
 * change too, so tests that count set the counter to zero after their preparation.
 */
#include "platform/forms/text_box.h"

#include <gtest/gtest.h>

#include "platform/forms/toolkit_harness.h"

namespace {

using namespace fp::forms;
using fp::testing::ToolkitHarness;
using Key = fp::terminal::Key;

// A single-line box with 6 columns inside its border, a multi-line one with 10 columns and 3
// rows inside its border and a vertical scroll bar on it.
constexpr ControlDescription kControls[] = {
    {.name = "line",
     .kind = ControlKind::kTextBox,
     .container = "T",
     .top = 0,
     .left = 0,
     .height = 3,
     .width = 8,
     .tabIndex = 0,
     .borderStyle = 1,
     .scrollBars = ScrollBars::kHorizontal},
    {.name = "panel",
     .kind = ControlKind::kTextBox,
     .container = "T",
     .top = 3,
     .left = 0,
     .height = 5,
     .width = 12,
     .tabIndex = 1,
     .multiLine = true,
     .borderStyle = 1,
     .scrollBars = ScrollBars::kVertical},
};
constexpr FormDescription kForm{.name = "T", .borderStyle = 0, .controls = kControls};

// The box "line" has the lowest tab index and so gets the focus when the form is shown; tests that
// type without setFocus rely on that. The tests of "panel" have to focus it first.
struct TextBoxTest : ::testing::Test {
  void SetUp() override {
    form = &h.show(kForm);
    line().on(Event::kChange, [this] { ++changes; });
    panel().on(Event::kChange, [this] { ++changes; });
  }
  TextBox& line() { return form->get<TextBox>("line"); }
  TextBox& panel() { return form->get<TextBox>("panel"); }
  ToolkitHarness h;
  Form* form = nullptr;
  int changes = 0;
};

TEST_F(TextBoxTest, SingleLineEditingAndWhichKeysRaiseChange) {
  const struct {
    const char* name;
    std::vector<Key> keys;
    const char* text;
    std::size_t caret;
    int changes;
  } cases[] = {
      {"Backspace before the caret", {Key::kBackspace}, "ABCDEFG", 7, 1},
      {"Home then Delete", {Key::kHome, Key::kDelete}, "BCDEFGH", 0, 1},
      {"Delete at the end does nothing", {Key::kDelete}, "ABCDEFGH", 8, 0},
      {"Backspace at the start does nothing", {Key::kHome, Key::kBackspace}, "ABCDEFGH", 0, 0},
      {"arrows move only", {Key::kLeft, Key::kLeft, Key::kRight}, "ABCDEFGH", 7, 0},
      {"Left stops at the start", {Key::kHome, Key::kLeft}, "ABCDEFGH", 0, 0},
      {"Home, End", {Key::kHome, Key::kEnd}, "ABCDEFGH", 8, 0},
  };
  for (const auto& c : cases) {
    // From the second case on this clears the previous case's text. The caret goes back to 0, so
    // typing eight letters leaves it at 8.
    line().setText("");
    h.user.type("ABCDEFGH");
    changes = 0;
    for (Key key : c.keys) h.user.press(key);
    EXPECT_EQ(line().text(), c.text) << c.name;
    EXPECT_EQ(line().caret(), c.caret) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
  }
}

TEST_F(TextBoxTest, SingleLineScrollsSidewaysToKeepTheCaretInView) {
  h.user.type("ABCDEFGH");
  // The caret after the last letter needs a column of its own: 8 - 6 + 1 = 3, so D to H are shown
  // with a blank for the caret, at screen offset 8 - 3 = 5.
  EXPECT_EQ(line().firstColumn(), 3);
  const auto r = line().screenRect();
  EXPECT_EQ(h.user.row(r.top + 1, r.left + 1, 6), "DEFGH ");
  EXPECT_EQ(h.user.screen().cursorCol, r.left + 1 + 5);
  h.user.press(Key::kHome);
  EXPECT_EQ(h.user.row(r.top + 1, r.left + 1, 6), "ABCDEF");
  EXPECT_EQ(h.user.screen().cursorCol, r.left + 1);
  // Typing in the middle.
  h.user.press(Key::kRight);
  h.user.type("x");
  EXPECT_EQ(line().text(), "AxBCDEFGH");
}

TEST_F(TextBoxTest, MultiLineWrapsAndMovesWithoutChangingTheText) {
  // CR and CR LF end a row, a lone LF does not. A row's start and length index the unchanged text
  // and leave out the line end, while the space at a wrap stays on the upper row.
  const std::string text = "ONE TWO THREE FOUR\rX\r\nY\nZ\rLAST";
  panel().setText(text);
  const auto rows = panel().rows();
  std::vector<std::string> shown;
  for (const auto& row : rows) shown.push_back(text.substr(row.start, row.length));
  EXPECT_EQ(shown, (std::vector<std::string>{"ONE TWO ", "THREE FOUR", "X", "Y\nZ", "LAST"}));

  panel().setFocus();
  h.user.play();
  changes = 0;
  const auto r = panel().screenRect();
  EXPECT_EQ(h.user.row(r.top + 1, r.left + 1, 10), "ONE TWO   ");
  EXPECT_EQ(h.user.row(r.top + 2, r.left + 1, 10), "THREE FOUR");
  EXPECT_EQ(h.user.screen().at(r.top + 1, r.left + 11).ch, 24) << "scroll bar on the border";

  // Three steps lead from row 0 to row 3; with three rows visible, the first one becomes 3 - 3 + 1
  // = 1.
  h.user.press(Key::kDown, 3);  // to "Y\nZ": the view scrolls one row
  EXPECT_EQ(panel().caret(), text.find('Y'));
  EXPECT_EQ(panel().firstRow(), 1);
  h.user.press(Key::kEnd);
  EXPECT_EQ(panel().caret(), text.find("\rLAST"));
  h.user.press(Key::kRight);  // over the CR
  EXPECT_EQ(panel().caret(), text.find("LAST"));
  h.user.press(Key::kPageUp);
  EXPECT_EQ(panel().firstRow(), 0);
  h.user.wheel(r.top + 2, r.left + 2, true);
  // Five rows less the three visible give 2 as the furthest scroll position.
  EXPECT_EQ(panel().firstRow(), 2) << "the wheel scrolls as far as the last row";
  EXPECT_EQ(panel().text(), text);
  EXPECT_EQ(changes, 0);
}

TEST_F(TextBoxTest, MultiLineEnterInsertsCrLfAndBackspaceTakesItAsOne) {
  panel().setFocus();
  h.user.type("AB");
  h.user.press(Key::kLeft);
  h.user.press(Key::kEnter);
  EXPECT_EQ(panel().text(), "A\r\nB");
  EXPECT_EQ(panel().caret(), 3u);
  h.user.press(Key::kBackspace);
  EXPECT_EQ(panel().text(), "AB");
  h.user.press(Key::kLeft);
  h.user.press(Key::kEnter);
  // From 2, behind the CR LF, the caret steps over both characters to 0. Stopping between them
  // would let Delete take the LF alone and leave the CR.
  h.user.press(Key::kLeft);
  h.user.press(Key::kDelete);
  EXPECT_EQ(panel().text(), "AB");
  EXPECT_EQ(changes, 6);  // A, B, Enter, Backspace, Enter, Delete
}

// Pasted text goes in at the caret as one edit; its control characters are no text, but a
// multi-line box keeps its line ends as line breaks.
TEST_F(TextBoxTest, PastedTextGoesInAtTheCaretAsOneEditWithoutItsControlCharacters) {
  const struct {
    bool multiLine;
    const char* pasted;
    const char* text;
  } cases[] = {
      {false, "LETTER.TXT\t2 KB\rNOTES.TXT\r\n\x1b[A\x7f\x01", "<LETTER.TXT2 KBNOTES.TXT[A>"},
      {true, "a\r\nb\rc\nd\te\x1b", "<a\r\nb\r\nc\r\nde>"},
      {false, "\t\r\n", "<>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    TextBox& box = c.multiLine ? panel() : line();
    box.setText("<>");
    box.setFocus();
    h.user.press(Key::kHome);
    h.user.press(Key::kRight);
    changes = 0;
    box.takeText(c.pasted);
    EXPECT_EQ(box.text(), c.text);
    // The caret ends behind the pasted text, just before the closing ">".
    EXPECT_EQ(box.caret(), std::string_view(c.text).size() - 1);
    EXPECT_EQ(changes, std::string_view(c.text) == "<>" ? 0 : 1);
  }
}

TEST_F(TextBoxTest, SettingTheTextResetsCaretAndScroll) {
  panel().setText("1\r2\r3\r4\r5\r6");
  panel().setFocus();
  h.user.press(Key::kDown, 5);
  // The caret is on row 5 of six, so the view starts at 5 - 3 + 1 = 3.
  EXPECT_EQ(panel().firstRow(), 3);
  changes = 0;
  panel().setText("OTHER");
  EXPECT_EQ(panel().caret(), 0u);
  EXPECT_EQ(panel().firstRow(), 0);
  EXPECT_EQ(changes, 1);
}

}  // namespace
