// The help panel on the real program in a terminal: the HELP menu worked with the keyboard and
// with the mouse, every topic laid out in the panel over the lists, the longest one scrolled to
// its end, the focus taken out of it, CLOSE HELP, and EXIT while it is shown.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "help/topic_texts.h"
#include "platform/forms/text_layout.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

using help::Topic;

// The panel on the screen: the form stands at row 4, column 16, its client area starts on the
// row below the menu bar, and the panel covers client rows 1 to 15, columns 0 to 34.
constexpr int kTop = 6, kLeft = 16, kHeight = 15, kWidth = 35;
// Inside its border, with the scroll bar on the right border.
constexpr int kTextTop = kTop + 1, kTextLeft = kLeft + 1, kTextRows = kHeight - 2;
constexpr int kTextWidth = kWidth - 2;
constexpr int kPanelBack = 15;

// The HELP menu's entries: Down presses from the first, and the screen row each stands on.
struct Command {
  int downs;
  int row;
};
constexpr Command kAbout{0, 6}, kInterface{1, 7}, kPurging{2, 8}, kOther{3, 9}, kCloseHelp{4, 11};
constexpr int kMenuColumn = 20;
constexpr int kTitleRow = 4, kTitleColumn = 20;

struct TopicCase {
  const char* name;
  Topic topic;
  Command command;
};
constexpr TopicCase kTopics[] = {
    {"ABOUT VESKARIN", Topic::kAbout, kAbout},
    {"USING THE INTERFACE", Topic::kInterface, kInterface},
    {"PURGING FILES", Topic::kPurging, kPurging},
    {"OTHER PRODUCTS", Topic::kOtherProducts, kOther},
};

// `width` cells of a row from `col`, characters outside ASCII as '?'.
std::string cells(const Screen& s, int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c) {
    const char32_t ch = s.at(row, c).ch;
    text += ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return text;
}

// The rows of a topic as the panel lays them out, each padded to the panel's inner width.
std::vector<std::string> topicRows(Topic topic) {
  const std::string text = help::topicText(topic);
  std::vector<std::string> rows;
  for (const auto& row : forms::textBoxRows(text, kTextWidth)) {
    std::string shown = text.substr(row.start, row.length);
    shown.resize(kTextWidth, ' ');
    rows.push_back(shown);
  }
  return rows;
}

// The panel shows the topic's rows from `first` on, as many as fit.
bool showsRows(const Screen& s, const std::vector<std::string>& rows, std::size_t first) {
  for (int i = 0; i < kTextRows; ++i) {
    const std::size_t at = first + static_cast<std::size_t>(i);
    const std::string want = at < rows.size() ? rows[at] : std::string(kTextWidth, ' ');
    if (cells(s, kTextTop + i, kTextLeft, kTextWidth) != want) return false;
  }
  return true;
}

bool panelShown(const Screen& s) {
  return s.at(kTextTop, kTextLeft).bg == kPanelBack;
}

// The I of WIPE (its W is the access key, drawn white), the drive list's drive letter and
// the mark of the first pattern button.
struct At {
  int row, col;
};
constexpr At kWipeCaption{7, 57}, kDriveLetter{12, 51}, kOption1Mark{14, 54};
constexpr At kExitCaption{10, 56};

// WIPE, the drive list and the pattern buttons drawn in dark grey, or all in black.
bool commandsLocked(const Screen& s, bool locked) {
  const int fore = locked ? 8 : 0;
  for (const At at : {kWipeCaption, kDriveLetter, kOption1Mark})
    if (s.at(at.row, at.col).fg != fore) return false;
  return true;
}

class HelpPanelE2e : public ::testing::Test {
 protected:
  void SetUp() override { pty_ = startToMainForm(dir_.path()); }

  bool menuOpen() {
    return app().waitFor([](const Screen& s) {
      return s.rowText(kCloseHelp.row).find("CLOSE HELP") != std::string::npos;
    });
  }

  void chooseWithKeys(Command command) {
    app().alt('h');
    ASSERT_TRUE(menuOpen()) << app().dump();
    for (int i = 0; i < command.downs; ++i) app().key(Key::kDown);
    app().key(Key::kEnter);
  }

  void chooseWithMouse(Command command) {
    ASSERT_TRUE(app().click(kTitleRow, kTitleColumn)) << app().dump();
    ASSERT_TRUE(menuOpen()) << app().dump();
    ASSERT_TRUE(app().click(command.row, kMenuColumn)) << app().dump();
  }

  bool waitForRows(const std::vector<std::string>& rows, std::size_t first) {
    return app().waitFor([&](const Screen& s) { return showsRows(s, rows, first); });
  }

  void expectExitThroughTheClosingBox() {
    ASSERT_TRUE(app().waitForText("THANK YOU FOR USING")) << app().dump();
    app().key(Key::kEnter);
    EXPECT_EQ(app().waitExit(), ExitStatus::code(0)) << app().dump();
  }

  Pty& app() { return *pty_; }

  disk::testing::TempDir dir_{"fp-help-"};
  std::optional<Pty> pty_;
};

TEST_F(HelpPanelE2e, TopicsFromTheKeyboardCoverTheListsAndLeaveTheRestInView) {
  for (const TopicCase& c : kTopics) {
    SCOPED_TRACE(c.name);
    chooseWithKeys(c.command);
    ASSERT_TRUE(waitForRows(topicRows(c.topic), 0)) << app().dump();
    ASSERT_TRUE(app().waitFor([](const Screen& s) { return commandsLocked(s, true); }))
        << app().dump();
    // The program writes a screen in several pieces, and the text's rows and the lock can show
    // before the rest of it has come (the topic's blank last rows match the lists' beneath):
    // the cells, colours and caret below are those of the whole screen, once it waits for keys.
    ASSERT_TRUE(app().waitIdle()) << app().dump();

    const Screen& s = app().screen();
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const bool inPanel =
            row >= kTop && row < kTop + kHeight && col >= kLeft && col < kLeft + kWidth;
        ASSERT_EQ(s.at(row, col).bg == kPanelBack, inPanel) << row << "," << col << app().dump();
      }
    // The caret at the start of the text.
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ((std::pair{s.cursorRow, s.cursorCol}), (std::pair{kTextTop, kTextLeft}));
    // The title line, both buttons, the drive list and the PATTERN frame stay in view.
    EXPECT_TRUE(s.rowText(5).find("VESKARIN") != std::string::npos) << app().dump();
    for (const char* shown : {"WIPE", "EXIT", "C:", "PATTERN", "*.*", ".TXT", ".COM"})
      EXPECT_TRUE(s.contains(shown)) << shown << app().dump();
  }
}

TEST_F(HelpPanelE2e, TheLongestTopicScrollsToItsEndAndTabLeavesThePanel) {
  const auto rows = topicRows(Topic::kPurging);
  ASSERT_GT(rows.size(), static_cast<std::size_t>(kTextRows));
  const std::size_t lastPage = rows.size() - kTextRows;
  chooseWithKeys(kPurging);
  ASSERT_TRUE(waitForRows(rows, 0)) << app().dump();

  for (int i = 0; i < 4; ++i) app().key(Key::kPageDown);
  ASSERT_TRUE(waitForRows(rows, lastPage)) << app().dump();
  for (int i = 0; i < 4; ++i) app().key(Key::kPageUp);
  ASSERT_TRUE(waitForRows(rows, 0)) << app().dump();

  // A key that would edit changes nothing.
  app().text("x");
  app().key(Key::kEnter);
  app().key(Key::kDelete);
  app().key(Key::kTab);
  ASSERT_TRUE(app().waitFor([](const Screen& s) { return commandsLocked(s, false); }))
      << app().dump();
  EXPECT_TRUE(showsRows(app().screen(), rows, 0)) << app().dump();

  chooseWithKeys(kCloseHelp);
  ASSERT_TRUE(app().waitFor([](const Screen& s) { return !panelShown(s); })) << app().dump();
  EXPECT_TRUE(commandsLocked(app().screen(), false)) << app().dump();
}

TEST_F(HelpPanelE2e, TopicsWithTheMouseScrollWithTheWheelAndCloseHelpHidesThePanel) {
  for (const TopicCase& c : kTopics) {
    SCOPED_TRACE(c.name);
    chooseWithMouse(c.command);
    ASSERT_TRUE(waitForRows(topicRows(c.topic), 0)) << app().dump();
  }
  // The last one shown, OTHER PRODUCTS, ends with a CR: its last row is empty.
  const auto rows = topicRows(Topic::kOtherProducts);
  ASSERT_EQ(rows.back(), std::string(kTextWidth, ' '));
  const std::size_t lastPage = rows.size() - kTextRows;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app().wheelDown(kTextTop + 3, kTextLeft + 3));
  ASSERT_TRUE(waitForRows(rows, lastPage)) << app().dump();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app().wheelUp(kTextTop + 3, kTextLeft + 3));
  ASSERT_TRUE(waitForRows(rows, 0)) << app().dump();

  chooseWithMouse(kCloseHelp);
  ASSERT_TRUE(app().waitFor([](const Screen& s) { return !panelShown(s); })) << app().dump();
  ASSERT_TRUE(app().waitFor([](const Screen& s) { return commandsLocked(s, false); }))
      << app().dump();
  // The path box, the directory list and the file list are there again.
  EXPECT_EQ(app().screen().at(kTop, kLeft + 1).ch, U'┌') << app().dump();
}

TEST_F(HelpPanelE2e, ExitWorksWhileThePanelHoldsTheFocus) {
  chooseWithKeys(kAbout);
  ASSERT_TRUE(waitForRows(topicRows(Topic::kAbout), 0)) << app().dump();
  app().alt('e');
  expectExitThroughTheClosingBox();
}

TEST_F(HelpPanelE2e, ExitWorksWithTheMouseWhileThePanelIsShown) {
  chooseWithMouse(kInterface);
  ASSERT_TRUE(waitForRows(topicRows(Topic::kInterface), 0)) << app().dump();
  ASSERT_EQ(cells(app().screen(), kExitCaption.row, kExitCaption.col, 4), "EXIT") << app().dump();
  ASSERT_TRUE(app().click(kExitCaption.row, kExitCaption.col));
  expectExitThroughTheClosingBox();
}

}  // namespace
}  // namespace fp::e2e
