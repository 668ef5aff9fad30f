// The real program on a pseudo-terminal: what the user sees from start to EXIT, and that the
// terminal is given back however the program ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

class FormTest : public ::testing::Test {
 protected:
  Pty start() { return Pty::start(FILEPURGE_PROGRAM, {.cwd = dir_.path()}); }

  Pty startToForm() { return startToMainForm(dir_.path()); }

  static void expectTerminalGivenBack(Pty& app) {
    const Screen& s = app.screen();
    EXPECT_FALSE(s.altScreen) << app.dump();
    EXPECT_TRUE(s.cursorVisible) << app.dump();
    EXPECT_EQ(s.mouseMode, 0) << app.dump();
    EXPECT_FALSE(s.keypadApplication) << app.dump();
  }

  disk::testing::TempDir dir_{"fp-e2e-form-"};
};

bool isBoxCell(int row, int col, std::pair<int, int> topLeft, int height, int width) {
  return row >= topLeft.first && row < topLeft.first + height && col >= topLeft.second &&
         col < topLeft.second + width;
}

TEST_F(FormTest, CautionBoxStandsAloneOnPlainDarkGrey) {
  Pty app = start();
  ASSERT_TRUE(app.waitForText("   FROM YOUR SYSTEM. USE IT WITH CARE.")) << app.dump();
  // Text area 42 x 2, the box 46 x 9, centred: everything outside it is blank dark grey. The
  // first screen is one update, but the terminal may get it in several pieces: wait for all.
  const std::pair<int, int> topLeft{(25 - 9) / 2, (80 - 46) / 2};
  const auto desktopDrawn = [&](const Screen& s) {
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        if (!isBoxCell(row, col, topLeft, 9, 46) && s.at(row, col).bg != 8) return false;
    return true;
  };
  ASSERT_TRUE(app.waitFor(desktopDrawn)) << app.dump();
  const Screen& s = app.screen();
  auto line1 = s.find("THIS PROGRAM WILL PERMANENTLY DELETE FILES");
  auto line2 = s.find("   FROM YOUR SYSTEM. USE IT WITH CARE.");
  ASSERT_TRUE(line1 && line2) << app.dump();
  EXPECT_EQ(line2->first, line1->first + 1);
  EXPECT_EQ(line2->second, line1->second);  // the second line's indent is its own three blanks
  EXPECT_TRUE(s.contains("CAUTION!"));
  EXPECT_TRUE(s.contains("OK"));
  EXPECT_FALSE(s.contains("Cancel"));
  EXPECT_FALSE(s.contains("HELP (ALT-H)")) << "the form must wait for the box";

  EXPECT_EQ(line1->first, topLeft.first + 2);
  EXPECT_EQ(line1->second, topLeft.second + 2);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      if (isBoxCell(row, col, topLeft, 9, 46)) continue;
      const Cell& cell = s.at(row, col);
      ASSERT_EQ(cell.cp850, ' ') << row << "," << col << "\n" << app.dump();
      ASSERT_EQ(cell.bg, 8) << row << "," << col << "\n" << app.dump();
    }
  }
}

TEST_F(FormTest, FormAppearsOnlyAfterTheCautionBoxIsClosedEachWay) {
  enum class Close { kOk, kEscape, kCloseMark };
  for (Close how : {Close::kOk, Close::kEscape, Close::kCloseMark}) {
    SCOPED_TRACE(static_cast<int>(how));
    Pty app = start();
    ASSERT_TRUE(app.waitForText("CAUTION!")) << app.dump();
    switch (how) {
      case Close::kOk:
        app.key(Key::kEnter);
        break;
      case Close::kEscape:
        app.key(Key::kEscape);
        break;
      case Close::kCloseMark: {
        auto mark = app.screen().find("■");
        ASSERT_TRUE(mark) << app.dump();
        ASSERT_TRUE(app.click(mark->first, mark->second)) << app.dump();
        break;
      }
    }
    // The menu title can be drawn while the box is still being erased: wait for the whole form.
    ASSERT_TRUE(app.waitFor(mainFormDrawn)) << app.dump();
    EXPECT_FALSE(app.screen().contains("CAUTION!")) << app.dump();
  }
}

TEST_F(FormTest, MainFormPlacementColoursAndFocus) {
  Pty app = startToForm();
  ASSERT_TRUE(app.waitForText("WIPE")) << app.dump();
  const Screen& s = app.screen();

  // The menu bar row is blue across the form's width, its title light cyan.
  for (int col = kFormLeft; col <= 65; ++col) EXPECT_EQ(s.at(kMenuRow, col).bg, 1) << col;
  auto title = s.find("HELP (ALT-H)");
  ASSERT_TRUE(title) << app.dump();
  EXPECT_EQ(title->first, kMenuRow);
  EXPECT_EQ(s.at(kMenuRow, title->second).fg, 11);
  // Outside the form: plain dark grey.
  for (int col : {0, 15, 66, 79}) EXPECT_EQ(s.at(12, col).bg, 8) << col;
  for (int row : {3, 21}) EXPECT_EQ(s.at(row, 40).bg, 8) << row;
  EXPECT_EQ(s.at(kClientTop + 10, kFormLeft).bg, 3);  // the form's own cyan

  // The title line fills Label1: row 0 of the client area, columns 3 to 46.
  const std::string row5 = s.rowCp850(kClientTop);
  EXPECT_NE(row5.substr(kFormLeft + 3, 44).find("VESKARIN"), std::string::npos) << app.dump();

  // The cursor waits in the empty path box (client rows 1 to 3, columns 1 to 33).
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.cursorRow, kClientTop + 2);
  EXPECT_EQ(s.cursorCol, kFormLeft + 2);
  EXPECT_EQ(s.rowCp850(kClientTop + 2).substr(kFormLeft + 2, 31), std::string(31, ' '));
  // The help panel, white where it would cover the lists, is not shown.
  for (int row = kClientTop + 1; row <= kClientTop + 15; ++row) {
    EXPECT_NE(s.at(row, kFormLeft + 10).bg, 15) << row << "\n" << app.dump();
  }
}

TEST_F(FormTest, TabGoesRoundSevenStopsEitherWay) {
  Pty app = startToForm();
  const Screen atStart = app.screen();
  for (Key k : {Key::kTab, Key::kBackTab}) {
    for (int i = 1; i <= 7; ++i) {
      const Screen before = app.screen();
      app.key(k);
      ASSERT_TRUE(app.waitForChange(before)) << "stop " << i << "\n" << app.dump();
      if (i < 7) {
        EXPECT_NE(app.screen(), atStart) << "stop " << i;
      }
    }
    EXPECT_TRUE(app.waitFor([&](const Screen& s) { return s == atStart; })) << app.dump();
  }
}

TEST_F(FormTest, AltHOpensTheMenuWithAWhiteAccessKeyAndEscLeavesIt) {
  Pty app = startToForm();
  const Screen before = app.screen();
  auto title = before.find("HELP (ALT-H)");
  ASSERT_TRUE(title);
  EXPECT_EQ(before.at(kMenuRow, title->second).fg, 11) << "H is highlighted only in use";

  app.alt('h');
  ASSERT_TRUE(app.waitForText("CLOSE HELP")) << app.dump();
  for (const char* item :
       {"ABOUT VESKARIN", "USING THE INTERFACE", "PURGING FILES", "OTHER PRODUCTS"}) {
    EXPECT_TRUE(app.screen().contains(item)) << item;
  }
  EXPECT_EQ(app.screen().at(kMenuRow, title->second).fg, 15) << app.dump();

  app.key(Key::kEscape);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("CLOSE HELP"); })) << app.dump();
  EXPECT_TRUE(app.waitFor([&](const Screen& s) { return s == before; })) << app.dump();
}

TEST_F(FormTest, ExitShowsTheClosingBoxAndEndsWithStatusZero) {
  enum class Press { kAltE, kMouse };
  for (Press how : {Press::kAltE, Press::kMouse}) {
    SCOPED_TRACE(static_cast<int>(how));
    Pty app = startToForm();
    if (how == Press::kAltE) {
      app.alt('e');
    } else {
      auto exitCaption = app.screen().find("EXIT");
      ASSERT_TRUE(exitCaption) << app.dump();
      ASSERT_TRUE(app.click(exitCaption->first, exitCaption->second)) << app.dump();
    }
    ASSERT_TRUE(app.waitForText("THANK YOU FOR USING A VESKARIN PRODUCT.")) << app.dump();
    const Screen& s = app.screen();
    auto text = s.find("THANK YOU FOR USING A VESKARIN PRODUCT.");
    // The caption row (two above the text) holds no title: only the border and its mark.
    const std::string caption = s.rowCp850(text->first - 2);
    EXPECT_EQ(caption.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << caption;
    EXPECT_FALSE(s.contains("Cancel"));

    app.key(Key::kEnter);
    EXPECT_EQ(app.waitExit(), ExitStatus::code(0)) << app.dump();
    expectTerminalGivenBack(app);
  }
}

TEST_F(FormTest, APressOnExitDraggedOffItPressesNothing) {
  Pty app = startToForm();
  auto exitCaption = app.screen().find("EXIT");
  ASSERT_TRUE(exitCaption) << app.dump();
  const auto [row, col] = *exitCaption;
  ASSERT_TRUE(app.press(row, col)) << app.dump();
  ASSERT_TRUE(app.drag(row + 6, col)) << app.dump();
  ASSERT_TRUE(app.release(row + 6, col)) << app.dump();
  // The press gave EXIT the focus (its border doubles) and nothing more: Tab moves it on.
  ASSERT_TRUE(app.waitFor([&](const Screen& s) { return s.contains("╔═"); })) << app.dump();
  const Screen before = app.screen();
  app.key(Key::kTab);
  ASSERT_TRUE(app.waitForChange(before)) << app.dump();
  EXPECT_FALSE(app.screen().contains("THANK YOU")) << app.dump();
  EXPECT_TRUE(app.running());
}

TEST_F(FormTest, TerminalGivenBackAfterEndingAndCrashSignals) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(sig);
    Pty app = startToMainForm(dir_.path(), {.env = {sanitizerFaultHandlersOff()}});
    app.signal(sig);
    EXPECT_EQ(app.waitExit(), ExitStatus::killedBy(sig)) << app.dump();
    expectTerminalGivenBack(app);
  }
}

}  // namespace
}  // namespace fp::e2e
