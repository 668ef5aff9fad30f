/*
 * Checks the message box on its own, without a toolkit: layoutMessageBox turns text, buttons and
 * title into geometry, and MessageBox is put through input, drawing and cursor placement. Its
 * handle method returns a code once an input makes a choice, 1 for OK and 2 for Cancel, and an
 * empty optional until then. The mouse, drawing and cursor tests take their coordinates from the
 * box's own layout, so they hold wherever the box is placed.
 */
#include "platform/forms/message_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using fp::forms::Buttons;
using fp::forms::layoutMessageBox;
using fp::forms::MessageBox;
using fp::terminal::Key;
using fp::terminal::KeyEvent;
using fp::terminal::MouseEvent;

// The text area is as wide as the largest of the button row, the longest line and the title plus
// 2, up to 76. Two buttons need 10 + 2 + 10 = 22, so the 23-character title asks for 25 and wins.
TEST(MessageBoxLayout, AreaAndBoxGeometry) {
  const std::string wide(80, 'X');
  std::string tall;
  for (int i = 0; i < 20; ++i) tall += "LINE\r";
  const struct {
    const char* name;
    std::string text;
    Buttons buttons;
    std::string title;
    int width;  // of the text area
    int height;
  } cases[] = {
      {"OK alone: at least the button", "HI", Buttons::kOk, "", 10, 1},
      {"OK and Cancel: at least both buttons", "HI", Buttons::kOkCancel, "", 22, 1},
      {"longest line", "SHORT\rA MUCH LONGER LINE OF TEXT", Buttons::kOk, "", 26, 2},
      {"title plus 2", "HI", Buttons::kOk, "A LONG TITLE OF TEXT", 22, 1},
      {"title wins over OK and Cancel", "HI", Buttons::kOkCancel, "TWENTY-THREE CHARACTERS", 25, 1},
      {"at most 76, wider line wraps", wide, Buttons::kOk, "", 76, 2},
      {"at most 17 rows: the box never reaches the last row", tall, Buttons::kOk, "", 10, 17},
      {"CR LF and LF CR end one line each", "A\r\nB\n\rC\nD", Buttons::kOk, "", 10, 4},
  };
  for (const auto& c : cases) {
    const auto layout = layoutMessageBox(c.text, c.buttons, c.title);
    EXPECT_EQ(layout.areaWidth, c.width) << c.name;
    EXPECT_EQ(layout.areaHeight, c.height) << c.name;
    // Two columns on each side of the text. At the limit, 76 + 4 fills all 80 columns.
    EXPECT_EQ(layout.box.width, c.width + 4) << c.name;
    // Two borders, a blank row above and below the text and three button rows make 7. The limit of
    // 17 text rows gives 24, so the box covers rows 0 to 23 of 25.
    EXPECT_EQ(layout.box.height, c.height + 7) << c.name;
    EXPECT_EQ(layout.box.left, (80 - layout.box.width) / 2) << c.name;
    EXPECT_EQ(layout.box.top, (25 - layout.box.height) / 2) << c.name;
    EXPECT_EQ(layout.caption, c.title) << c.name;
  }
}

TEST(MessageBoxLayout, WideLineWrapsAfterTheLastBlankThatFits) {
  const std::string first(70, 'A');
  // 70 letters, a blank and 10 more make 81, over the limit of 76. The break comes after the
  // blank, which stays at the end of the first line.
  const auto layout = layoutMessageBox(first + " BBBBBBBBBB", Buttons::kOk, "");
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0], first + " ");
  EXPECT_EQ(layout.lines[1], "BBBBBBBBBB");
}

TEST(MessageBoxLayout, ButtonsTwoApartCentredUnderTheText) {
  const auto layout = layoutMessageBox(std::string(40, 'X'), Buttons::kOkCancel, "");
  ASSERT_EQ(layout.buttons.size(), 2u);
  const auto& ok = layout.buttons[0];
  const auto& cancel = layout.buttons[1];
  EXPECT_EQ(ok.width, 10);
  EXPECT_EQ(ok.height, 3);
  EXPECT_EQ(cancel.left, ok.left + 12);
  const int textLeft = layout.box.left + 2;
  // The gaps on both sides must match: the button row takes 22 of the 40 columns, leaving 9 to the
  // left and 9 to the right.
  EXPECT_EQ(ok.left - textLeft, textLeft + 40 - (cancel.left + 10));  // centred
  EXPECT_EQ(ok.top, layout.box.top + 1 + 1 + 1 + 1);  // border, blank, one text row, blank
  EXPECT_EQ(ok.top + 3, layout.box.top + layout.box.height - 1);
}

TEST(MessageBoxKeys, WhatEachInputChooses) {
  const auto key = [](Key k, std::uint8_t ch = 0, bool alt = false) {
    return KeyEvent{k, ch, alt};
  };
  const auto flood = [](KeyEvent k) {
    k.flood = true;
    return k;
  };
  // A closing Enter reveals where the focus is: after the flood, code 1 shows that its Tab did not
  // move to Cancel. Alt+O comes after a Tab, so the access key and not the focus must decide.
  const struct {
    const char* name;
    Buttons buttons;
    std::vector<fp::terminal::InputEvent> inputs;
    int code;
  } cases[] = {
      {"Enter on OK", Buttons::kOkCancel, {key(Key::kEnter)}, 1},
      {"Space on OK", Buttons::kOk, {key(Key::kChar, ' ')}, 1},
      {"Tab then Enter", Buttons::kOkCancel, {key(Key::kTab), key(Key::kEnter)}, 2},
      {"Right then Left then Enter",
       Buttons::kOkCancel,
       {key(Key::kRight), key(Key::kLeft), key(Key::kEnter)},
       1},
      {"Tab wraps round",
       Buttons::kOkCancel,
       {key(Key::kTab), key(Key::kTab), key(Key::kEnter)},
       1},
      {"Esc is Cancel with Cancel", Buttons::kOkCancel, {key(Key::kEscape)}, 2},
      {"Esc is OK alone", Buttons::kOk, {key(Key::kEscape)}, 1},
      {"Alt+C", Buttons::kOkCancel, {key(Key::kChar, 'C', true)}, 2},
      {"Alt+O", Buttons::kOkCancel, {key(Key::kTab), key(Key::kChar, 'O', true)}, 1},
      {"Alt+C without Cancel chooses nothing, then Enter",
       Buttons::kOk,
       {key(Key::kChar, 'C', true), key(Key::kEnter)},
       1},
      // Not a person's: a paste, and keys of a flood, choose nothing and move nothing.
      {"a flood's Tab, Enter, Space, Esc and Alt+C, then Enter",
       Buttons::kOkCancel,
       {flood(key(Key::kTab)), flood(key(Key::kEnter)), flood(key(Key::kChar, ' ')),
        flood(key(Key::kEscape)), flood(key(Key::kChar, 'C', true)), key(Key::kEnter)},
       1},
      {"a paste, then Esc",
       Buttons::kOkCancel,
       {fp::terminal::PasteEvent{"\t\r \x1b"}, key(Key::kEscape)},
       2},
  };
  for (const auto& c : cases) {
    MessageBox box("TEXT", c.buttons, "");
    std::optional<int> code;
    for (const auto& input : c.inputs) {
      // Each input but the last must choose nothing; without this check an early choice would be
      // overwritten by the next result.
      ASSERT_FALSE(code) << c.name << ": chose before its last input";
      code = box.handle(input);
    }
    EXPECT_EQ(code, c.code) << c.name;
  }
}

TEST(MessageBoxMouse, APressAndItsReleaseOnTheSameButtonOrCloseMarkChoose) {
  using Kind = MouseEvent::Kind;
  struct Cell {
    int row;
    int col;
  };
  for (const Buttons set : {Buttons::kOk, Buttons::kOkCancel}) {
    // Only lends its layout; the boxes made below from the same arguments have the same geometry.
    const MessageBox probe("TEXT", set, "T");
    const auto& l = probe.layout();
    const Cell text{l.box.top + 2, l.box.left + 2};
    const Cell mark{l.closeMark.top, l.closeMark.left};
    const Cell ok{l.buttons.front().top + 1, l.buttons.front().left + 1};
    // Left + 9 is the last column of a ten-column button, so the edge counts as part of it. With
    // OK alone, this is the OK button.
    const Cell last{l.buttons.back().top + 1, l.buttons.back().left + 9};
    // The close mark gives what Esc gives: OK's code when there is no Cancel. The last button has
    // the same code in both sets.
    const int escape = set == Buttons::kOk ? 1 : 2;
    struct Case {
      const char* name;
      std::vector<std::pair<Kind, Cell>> inputs;
      std::optional<int> code;
    };
    const Case cases[] = {
        {"click on the text", {{Kind::kPress, text}, {Kind::kRelease, text}}, std::nullopt},
        {"click on the close mark", {{Kind::kPress, mark}, {Kind::kRelease, mark}}, escape},
        {"click on the last button", {{Kind::kPress, last}, {Kind::kRelease, last}}, escape},
        {"press on OK dragged off",
         {{Kind::kPress, ok}, {Kind::kDrag, text}, {Kind::kRelease, text}},
         std::nullopt},
        {"a release alone", {{Kind::kRelease, ok}}, std::nullopt},
        {"press on the text released on OK",
         {{Kind::kPress, text}, {Kind::kRelease, ok}},
         std::nullopt},
    };
    for (const Case& c : cases) {
      MessageBox box("TEXT", set, "T");
      std::optional<int> code;
      for (const auto& [kind, cell] : c.inputs) {
        // The press itself must not choose yet; the code may only come with the release.
        ASSERT_FALSE(code) << c.name << ": chose before its last input";
        code = box.handle(MouseEvent{kind, 0, cell.row, cell.col, {}});
      }
      EXPECT_EQ(code, c.code) << c.name << ", " << l.buttons.size() << " buttons";
    }
  }
}

TEST(MessageBoxDrawing, CaptionOnTopBorderTextLeftAlignedButtonsShown) {
  MessageBox box("FIRST\rSECOND LINE", fp::forms::Buttons::kOkCancel, "CAUTION!");
  fp::screen::ScreenBuffer buf;
  box.draw(buf);
  const auto& l = box.layout();
  const auto rowText = [&](int row, int col, int width) {
    std::string s;
    for (int c = col; c < col + width; ++c) s += static_cast<char>(buf.at(row, c).ch);
    return s;
  };
  // The caption is centred in the whole box: 22 text columns plus 4 make 26, so 8 characters start
  // 9 columns in.
  EXPECT_EQ(rowText(l.box.top, l.box.left + (l.box.width - 8) / 2, 8), "CAUTION!");
  // The row is blank up to the area's 22 columns, a width set by the two buttons and not by the
  // longest line of 11.
  EXPECT_EQ(rowText(l.box.top + 2, l.box.left + 2, l.areaWidth), "FIRST" + std::string(17, ' '));
  EXPECT_EQ(rowText(l.box.top + 3, l.box.left + 2, 11), "SECOND LINE");
  EXPECT_EQ(rowText(l.buttons[0].top + 1, l.buttons[0].left + 4, 2), "OK");
  EXPECT_EQ(rowText(l.buttons[1].top + 1, l.buttons[1].left + 2, 6), "Cancel");
}

// The focused button's caption holds the cursor, a cue that every terminal shows, and Tab
// moves it: the double frame alone is drawn single where only the line-drawing set is had.
TEST(MessageBoxDrawing, TheCursorStandsOnTheFocusedButtonsAccessKey) {
  MessageBox box("SURE?", fp::forms::Buttons::kOkCancel, "");
  const auto& l = box.layout();
  EXPECT_EQ((std::pair{box.cursor().row, box.cursor().col}),
            (std::pair{l.buttons[0].top + 1, l.buttons[0].left + 4}));  // O of OK
  box.handle(KeyEvent{Key::kTab, 0, false});
  EXPECT_EQ((std::pair{box.cursor().row, box.cursor().col}),
            (std::pair{l.buttons[1].top + 1, l.buttons[1].left + 2}));  // C of Cancel
}

}  // namespace
