/*
 * Plays a user at the main form on a headless screen of 25 rows by 80 columns and checks the
 * boxes, focus, cell colours and exit status that follow. The fixture's start() answers the
 * caution box itself, so that box is boxes()[0], and a list of one box means that nothing else
 * opened. Keys and clicks run until the input is used up, so an answer must be scripted before the
 * key that opens its box. The RunFilepurge tests leave the fixture out and call runFilepurge()
 * with a back end that feeds itself the keys.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/form1_description.h"
#include "app/lifecycle_handlers.h"
#include "app/run.h"
#include "form1_fixture.h"
#include "platform/forms/form_settings.h"
#include "platform/forms/progress_box.h"
#include "support/faulty_host_io.h"
#include "support/screen_text.h"

namespace {

using fp::testing::Answer;
using fp::testing::Form1Fixture;
using Key = fp::terminal::Key;

// A user who answers the caution box, presses EXIT and answers the closing box, each key typed
// once the program waits for one, as a user who reads each box would: keys typed ahead of a box
// are dropped when it opens.
struct ThroughExit : fp::terminal::HeadlessBackend {
  // A key is pushed only when the program asks for input and none is left, one for each such call.
  // Once the deque is empty, the base class alone decides how the wait ends.
  std::optional<fp::terminal::InputEvent> next(std::chrono::milliseconds wait) override {
    if (inputEmpty() && !keys.empty()) {
      push(keys.front());
      keys.pop_front();
    }
    return HeadlessBackend::next(wait);
  }
  std::deque<fp::terminal::InputEvent> keys{
      fp::terminal::KeyEvent{Key::kEnter, 0, false},  // the caution box
      fp::terminal::KeyEvent{Key::kChar, 'E', true},  // EXIT
      fp::terminal::KeyEvent{Key::kEnter, 0, false},  // the closing box
  };
};

// Foreground and background must both be 8 and the character a space, so a shaded desktop in other
// colours or with a pattern character does not pass.
bool isDesktop(const fp::screen::Cell& cell) {
  return cell.ch == ' ' && cell.fg == 8 && cell.bg == 8;
}

TEST(Form1Description, ControlsInOrderAndTheTitleLine) {
  const auto& form = fp::app::form1Description();
  const char* names[] = {"Drive1",       "Dir1",        "File1",        "selwipe",  "wipebuttn",
                         "exitbuttn",    "Label1",      "helptext",     "Frame1",   "Option1",
                         "Option2",      "Option3",     "Option4",      "Option5",  "Option6",
                         "MNUHELPTITLE", "aboutvkmnu",  "interfacemnu", "purgemnu", "othermnu",
                         "mnusepbar",    "mnuclosehelp"};
  // ASSERT, not EXPECT: with a shorter list of controls the loop below would index past its end.
  ASSERT_EQ(form.controls.size(), std::size(names));
  for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(form.controls[i].name, names[i]);

  const std::string_view title = fp::app::kTitleLine;
  EXPECT_EQ(title.size(), 44u);
  EXPECT_NE(title.find("VESKARIN"), std::string_view::npos);
  // Of the 44 characters, substr(40) leaves the four at indexes 40 to 43. The cast matters because
  // isdigit() is undefined for a negative char.
  for (char ch : title.substr(40)) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(ch)));
}

// Form1 sets nothing that the toolkit would refuse: every setting it makes is acted on.
TEST(Form1Description, EverySettingIsOneTheToolkitActsOn) {
  // Compared with an empty list instead of asking empty(), so that a failure prints which settings
  // were refused.
  EXPECT_EQ(fp::forms::refusedSettings(fp::app::form1Description()), std::vector<std::string>{});
}

// Form1 has no default and no cancel button: Enter and Esc in the path box press nothing.
TEST(Form1Description, EnterAndEscInThePathBoxPressNoButton) {
  Form1Fixture f;
  f.start();
  f.user().type("C:\\A.TXT");
  f.user().press(Key::kEnter);
  f.user().press(Key::kEscape);
  EXPECT_EQ(f.user().boxes().size(), 1u) << "the caution box alone: no warning, no closing box";
  EXPECT_FALSE(f.user().exitStatus().has_value());
  // The typed path is still whole, so Esc did not clear the box either.
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\A.TXT");
}

TEST(Form1Description, EveryBoundNameExistsAndAWrongOneIsFoundAtLoad) {
  Form1Fixture f;
  f.start();
  EXPECT_TRUE(fp::app::unknownBindings(f.ui().form, fp::app::form1Bindings()).empty());

  // The control is called "exitbuttn"; the extra "o" makes this name unknown. The handler can be
  // empty because the table is to be refused before any event runs it.
  static constexpr fp::app::EventBinding wrong[] = {
      {"exitbutton", fp::forms::Event::kClick, [](fp::app::Form1Context&) {}}};
  EXPECT_EQ(fp::app::unknownBindings(f.ui().form, wrong), std::vector<std::string>{"exitbutton"});
  Form1Fixture g;
  // A second fixture, because f is already started. The error has to come out of start(), so that
  // a misspelt name stops the program at load and not at the first click that does nothing.
  EXPECT_THROW(g.start(Answer::kOk, wrong), std::logic_error);
}

TEST(StartUp, TheCautionBoxComesFirstAloneOnADarkGreyScreen) {
  // However the user closes the box, the form must come up afterwards; there is no answer that
  // declines.
  for (const Answer answer : {Answer::kOk, Answer::kEscape, Answer::kCloseMark}) {
    Form1Fixture f;
    f.start(answer);
    const auto& boxes = f.user().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "CAUTION!");
    EXPECT_EQ(boxes[0].text, fp::app::kCautionText);
    EXPECT_EQ(boxes[0].buttons, fp::forms::Buttons::kOk);

    // Two lines of 42 and 38: a text area of 42 by 2, a box of 46 by 9 in the middle.
    const auto& screen = f.user().screenAtBox(0);
    // Top, left, height, width: (25 - 9) / 2 = 8 and (80 - 46) / 2 = 17.
    const fp::screen::Rect box{8, 17, 9, 46};
    for (int row = 0; row < 25; ++row) {
      for (int col = 0; col < 80; ++col) {
        if (!box.contains(row, col)) {
          // ASSERT ends the test at the first wrong cell; with EXPECT a wrong desktop colour would
          // report all 1586 cells outside the box (2000 less 9 times 46).
          ASSERT_TRUE(isDesktop(screen.at(row, col))) << row << "," << col;
        }
      }
    }
    const auto text = [&](int row, int col, int width) {
      std::string s;
      for (int c = col; c < col + width; ++c) s += static_cast<char>(screen.at(row, c).ch);
      return s;
    };
    // Centred in the box's 46 columns from 17: the title of 8 starts at 17 + 19 = 36, the button
    // of 6 at 17 + 20 = 37. The text starts two columns inside the box, at 19.
    EXPECT_EQ(text(8, 36, 8), "CAUTION!");
    EXPECT_EQ(text(10, 19, 42), "THIS PROGRAM WILL PERMANENTLY DELETE FILES");
    EXPECT_EQ(text(11, 19, 42), "   FROM YOUR SYSTEM. USE IT WITH CARE.    ");
    EXPECT_EQ(text(14, 37, 6), "  OK  ") << "one button, centred";

    EXPECT_TRUE(f.ui().form.visible());
    EXPECT_TRUE(f.ui().selwipe.hasFocus());
  }
}

TEST(StartUp, TheFirstScreenPresentedIsTheCautionBoxOnItsFinalDesktop) {
  Form1Fixture f;
  int presentsAtTheBox = -1;
  f.whenBoxShows([&](const fp::forms::MessageBoxShown&) {
    // The fixture's back end counts a screen before it calls this, so the number includes the
    // screen that shows the box. The test on -1 keeps the count of the first box should another
    // open.
    if (presentsAtTheBox < 0) presentsAtTheBox = f.backend().presentCount();
  });
  f.start();
  // The five settings and the box reach the terminal as one screen: the default shaded desktop
  // never shows.
  EXPECT_EQ(presentsAtTheBox, 1);
  EXPECT_TRUE(isDesktop(f.user().screenAtBox(0).at(0, 0)));
}

TEST(StartUp, TheMainFormAfterTheCautionBox) {
  Form1Fixture f;
  f.start();
  // No key is queued: this only lets the application's loop run before the screen is read.
  f.user().play();
  const auto& s = f.user().screen();
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const bool inForm = row >= 4 && row <= 20 && col >= 16 && col <= 65;
      // Comparing the two truths checks both ways: a form cell that looks like desktop fails just
      // as a desktop cell that was drawn over does. The form takes 17 rows and 50 columns.
      EXPECT_EQ(isDesktop(s.at(row, col)), !inForm) << row << "," << col;
    }
  }
  for (int col = 16; col <= 65; ++col) EXPECT_EQ(s.at(4, col).bg, 1) << "menu bar " << col;
  EXPECT_EQ(f.user().row(4, 18, 12), "HELP (ALT-H)");
  // All 12 characters of the title share one colour while the menu is closed, the access key H
  // included; it turns white (15) only once the menu opens.
  for (int col = 18; col < 30; ++col) EXPECT_EQ(s.at(4, col).fg, 11) << col;
  EXPECT_EQ(f.user().row(5, 19, 44), fp::app::kTitleLine);
  // The cursor in the empty path text box, the help panel hidden.
  EXPECT_TRUE(s.cursorVisible);
  EXPECT_EQ(s.cursorRow, 7);
  EXPECT_EQ(s.cursorCol, 18);
  EXPECT_TRUE(f.ui().selwipe.text().empty());
  EXPECT_FALSE(f.ui().helptext.visible());
  EXPECT_TRUE(f.ui().helptext.text().empty());
  // The state of the lists at start.
  EXPECT_EQ(f.ui().Drive1.drive(), "C:");
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\");
  EXPECT_EQ(f.ui().File1.pattern(), "*.*");
  EXPECT_TRUE(f.ui().Option1.value());
  EXPECT_EQ(f.toolkit().loadedFormCount(), 1);
}

TEST(Form1Keys, TabOrderFromThePathTextBox) {
  Form1Fixture f;
  f.start();
  const auto focused = [&] { return f.toolkit().focused()->name(); };
  std::vector<std::string> forward, backward;
  for (int i = 0; i < 7; ++i) {
    f.user().press(Key::kTab);
    forward.push_back(focused());
  }
  for (int i = 0; i < 7; ++i) {
    f.user().press(Key::kBackTab);
    backward.push_back(focused());
  }
  // Six other stops, then the seventh press is back at the start, so both lists end in selwipe. Of
  // the option buttons only Option1, the one chosen at start, is a stop, and the hidden help panel
  // is passed over.
  EXPECT_EQ(forward, (std::vector<std::string>{"Drive1", "Dir1", "File1", "wipebuttn", "exitbuttn",
                                               "Option1", "selwipe"}));
  EXPECT_EQ(backward, (std::vector<std::string>{"Option1", "exitbuttn", "wipebuttn", "File1",
                                                "Dir1", "Drive1", "selwipe"}));
}

TEST(Form1Keys, AltHOpensTheHelpMenuTheSeparatorAndEscRunNothing) {
  Form1Fixture f;
  f.start();
  f.user().alt('H');
  const auto& menu = f.ui().form.menuBar();
  EXPECT_EQ(menu.state(), fp::forms::MenuBar::State::kOpen);
  EXPECT_EQ(f.user().screen().at(4, 18).fg, 15) << "the H shows white";
  EXPECT_EQ(f.user().row(6, 19, 14), "ABOUT VESKARIN");
  EXPECT_EQ(f.user().row(11, 19, 10), "CLOSE HELP");
  // The items stand from row 6 in the order of the description, so the fifth, mnusepbar, is on row
  // 10. A click there neither runs anything nor closes the menu.
  f.user().click(10, 22);  // the separator
  EXPECT_TRUE(menu.inUse());
  f.user().press(Key::kEscape);
  EXPECT_FALSE(menu.inUse());
  EXPECT_EQ(f.user().screen().at(4, 18).fg, 11);
  EXPECT_EQ(f.user().boxes().size(), 1u);
}

// A table that counts the presses of WIPE beside the real EXIT.
int wipePresses = 0;
// form1Load has to stay in the table, since the caution box that start() answers comes from it.
// The lambda captures nothing and so counts in a variable outside, which the test must reset.
constexpr fp::app::EventBinding kCountingWipe[] = {
    {"Form1", fp::forms::Event::kLoad, &fp::app::form1Load},
    {"exitbuttn", fp::forms::Event::kClick, &fp::app::exitbuttnClick},
    {"wipebuttn", fp::forms::Event::kClick, [](fp::app::Form1Context&) { ++wipePresses; }},
};

TEST(Form1Keys, AltWAndAltEPressTheButtons) {
  Form1Fixture f;
  f.start(Answer::kOk, kCountingWipe);
  wipePresses = 0;
  f.user().alt('W');
  EXPECT_EQ(wipePresses, 1);
  EXPECT_TRUE(f.ui().wipebuttn.hasFocus());
  // Scripted first, because the closing box opens while alt('E') is still being played.
  f.user().answer(Answer::kOk);
  f.user().alt('E');
  EXPECT_EQ(f.user().exitStatus(), 0);
}

TEST(Form1Keys, AccessKeysCloseTheDroppedDownDriveListAndAct) {
  {
    Form1Fixture f;
    f.start();
    f.user().press(Key::kTab);  // Drive1
    f.user().press(Key::kEnter);
    ASSERT_TRUE(f.ui().Drive1.isOpen());
    f.user().alt('H');
    // One key does both: it closes the list and still opens the menu, instead of being used up by
    // the list.
    EXPECT_FALSE(f.ui().Drive1.isOpen());
    EXPECT_EQ(f.ui().form.menuBar().state(), fp::forms::MenuBar::State::kOpen);
  }
  Form1Fixture f;
  f.start();
  f.user().press(Key::kTab);
  f.user().press(Key::kEnter);
  f.user().answer(Answer::kOk);
  f.user().alt('E');
  ASSERT_EQ(f.user().boxes().size(), 2u);
  EXPECT_EQ(f.user().boxes()[1].text, "THANK YOU FOR USING A VESKARIN PRODUCT.");
  // The cursor on the box's OK, not on the drive list beneath it.
  const fp::screen::ScreenBuffer& shown = f.user().screenAtBox(1);
  // The button reads "  OK  ", so a cursor on its "O" is a cursor on the button. The visibility is
  // tested first, as the position of a hidden cursor proves nothing.
  EXPECT_TRUE(shown.cursorVisible && shown.at(shown.cursorRow, shown.cursorCol).ch == 'O');
  EXPECT_EQ(f.user().exitStatus(), 0);
}

TEST(Form1Keys, TheFileListShowsItHoldsTheFocusWithNoFilePicked) {
  Form1Fixture f;
  f.disk().addFile("C:\\LETTER.TXT");
  f.start();
  // Three stops from the path box: Drive1, Dir1, File1.
  f.user().press(Key::kTab, 3);
  ASSERT_TRUE(f.ui().File1.hasFocus());
  ASSERT_EQ(f.ui().File1.listIndex(), -1);
  const auto list = f.ui().File1.screenRect();
  const auto& s = f.user().screen();
  EXPECT_TRUE(s.cursorVisible);
  // One row and one column in from the corner, past the border: the first cell of the first row.
  EXPECT_EQ(s.cursorRow, list.top + 1);
  EXPECT_EQ(s.cursorCol, list.left + 1);
  // With a file picked, its reversed colours show it, and the caret goes.
  f.user().press(Key::kDown);
  ASSERT_EQ(f.ui().File1.listIndex(), 0);
  EXPECT_FALSE(f.user().screen().cursorVisible);
}

TEST(Screen, NothingButTheDesktopIsEverDrawnOnTheLastRow) {
  // So that a terminal of 24 rows shows everything: the tallest things the toolkit can draw
  // all end above the last row.
  Form1Fixture f;
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    f.disk().addDrive(std::string(1, letter) + ": [A LONG LABEL]", std::string(1, letter) + ":\\");
  f.start();
  // The screens are kept as copies, since the toolkit goes on drawing; they are judged together at
  // the end.
  std::vector<std::pair<std::string, fp::screen::ScreenBuffer>> seen;
  const auto look = [&](std::string what) {
    // Draws the present state first, so that the copy is not of an earlier screen.
    f.toolkit().present();
    seen.emplace_back(std::move(what), f.user().screen());
  };
  look("the main form");

  f.user().press(Key::kTab);  // Drive1, dropped down with all 26 drives
  f.user().press(Key::kEnter);
  ASSERT_TRUE(f.ui().Drive1.isOpen());
  f.user().press(Key::kEnd);
  look("the drive list dropped down");
  f.user().press(Key::kEscape);

  f.user().alt('H');
  look("the HELP menu");
  f.user().press(Key::kEnter);  // ABOUT VESKARIN
  ASSERT_TRUE(f.ui().helptext.visible());
  look("the help panel");

  std::string tallest;
  // Forty lines on a screen of 25 rows: the box has to be cut to the greatest height the toolkit
  // allows.
  for (int i = 0; i < 40; ++i) tallest += "A LINE OF THE TALLEST BOX THAT THERE CAN BE\r";
  for (const fp::testing::Answer answer : {Answer::kOk, Answer::kCancel}) {
    f.user().answer(answer);
    // The box is opened straight from the toolkit, with no handler of the form involved; run()
    // lets the scripted user answer it.
    f.user().run([&] {
      f.toolkit().messageBox(
          tallest, answer == Answer::kOk ? fp::forms::Buttons::kOk : fp::forms::Buttons::kOkCancel);
    });
    seen.emplace_back("the tallest message box", f.user().screenAtBox(f.user().boxes().size() - 1));
  }
  const fp::forms::ProgressBox progress(tallest);
  f.toolkit().showProgress(progress);
  look("the tallest progress box");
  f.toolkit().closeProgress(progress);

  for (const auto& [what, screen] : seen)
    for (int col = 0; col < 80; ++col)
      ASSERT_TRUE(isDesktop(screen.at(24, col))) << what << ", column " << col;
  // And the tallest box does reach the row above it.
  const fp::screen::ScreenBuffer& box = f.user().screenAtBox(f.user().boxes().size() - 1);
  // Guards the loop above, which a box that stayed small would pass as well: row 23 is the last
  // one a box may use.
  EXPECT_FALSE(isDesktop(box.at(23, 40)));
}

TEST(Exit, TheClosingBoxThenExitStatus0WhicheverWayItCloses) {
  const struct {
    const char* name;
    Answer answer;
    bool byMouse;
    bool helpShown;
  } cases[] = {
      {"Alt+E, OK", Answer::kOk, false, false},
      {"click, Esc", Answer::kEscape, true, false},
      {"Alt+E, close mark", Answer::kCloseMark, false, false},
      {"while the help panel holds the focus", Answer::kOk, true, true},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, because EXIT ends the program and the form cannot be used
    // again.
    Form1Fixture f;
    f.start();
    if (c.helpShown) {
      f.ui().helptext.setVisible(true);
      // The panel is not a tab stop at start, so it is shown and given the focus directly; Alt+E
      // must reach EXIT from there too.
      f.ui().helptext.setFocus();
      f.user().play();
    }
    f.user().answer(c.answer);
    if (c.byMouse) {
      f.clickOn(f.ui().exitbuttn);
    } else {
      f.user().alt('E');
    }
    ASSERT_EQ(f.user().boxes().size(), 2u) << c.name;
    const auto& closing = f.user().boxes()[1];
    EXPECT_EQ(closing.title, "") << c.name;
    EXPECT_EQ(closing.text, "THANK YOU FOR USING A VESKARIN PRODUCT.") << c.name;
    EXPECT_EQ(closing.buttons, fp::forms::Buttons::kOk) << c.name;
    EXPECT_EQ(f.user().exitStatus(), 0) << c.name;
    // EXIT unloads the form; with no form loaded the application's loop ends.
    EXPECT_EQ(f.toolkit().loadedFormCount(), 0) << c.name;
  }
}

TEST(RunFilepurge, ExitWaitsForTheLastClosesOfTheWipedFilesAndSaysSo) {
  fp::testing::FakeListServices disk;
  disk.addDrive("C:", "C:\\");
  ThroughExit backend;
  // A wiped file's last close, which the disk takes long over: it ends once the box shows.
  fp::disk::PosixHostIo real;
  fp::disk::FaultyHostIo slow(real);
  bool boxWhileClosing = false;
  // Both flags start at the value that fails, so the test also fails if the close below never
  // happens.
  bool givenBackWhileClosing = true;
  // Holds up the first close until the box has been presented, so the close cannot finish too
  // early for the box to be needed. The limit of five seconds turns a missing box into a failure
  // instead of a hang.
  slow.beforeCall(fp::disk::HostOperation::close, 1, [&] {
    boxWhileClosing = backend.waitForPresented(
        [](const fp::screen::ScreenBuffer& s) {
          return fp::testing::screenShows(s, "CLOSING THE WIPED FILES") &&
                 fp::testing::screenShows(s, "WAITING FOR THE DISK");
        },
        std::chrono::seconds(5));
    // Read while the close is still held up: the terminal must not be given back before it ends.
    givenBackWhileClosing = backend.restored();
  });
  // Declared after the host, the back end and the flags, so it is destroyed before what its close
  // uses.
  fp::disk::BackgroundCloser closer(slow);
  // Handed over before the program starts, so the close is still pending when EXIT has been
  // answered.
  closer.close(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  fp::testing::DrivelessFiles files;
  EXPECT_EQ(fp::app::runFilepurge(backend, disk, files.files, &closer), 0);
  EXPECT_TRUE(boxWhileClosing);
  EXPECT_FALSE(givenBackWhileClosing);
  EXPECT_TRUE(backend.restored());
  EXPECT_FALSE(fp::testing::screenShows(backend.screen(), "WAITING FOR THE DISK"));
}

TEST(RunFilepurge, EndsWithStatus0AfterExitAndGivesTheTerminalBack) {
  fp::testing::FakeListServices disk;
  disk.addDrive("C:", "C:\\");
  ThroughExit backend;
  fp::testing::DrivelessFiles files;
  EXPECT_EQ(fp::app::runFilepurge(backend, disk, files.files), 0);
  EXPECT_TRUE(backend.restored());
  // All three keys were asked for, so the program did not end before the closing box was answered.
  EXPECT_TRUE(backend.keys.empty());
}

}  // namespace
