// The real program and its terminal: only what is on the screen can be answered, a terminal that
// cannot show the screen is refused, every signal that would end or stop the program gives the
// terminal back first, and the screen is repainted when asked.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/given_back.h"
#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

using disk::testing::readAll;

constexpr std::string_view kNotice = "THIS PROGRAM NEEDS A TERMINAL OF AT LEAST 80 X 24.";
const std::string kLetter(5000, 'L');

// The characters and colours of every cell and the cursor where it shows, without the mode
// history.
bool sameCells(const Screen& a, const Screen& b) {
  if (a.rows() != b.rows() || a.cols() != b.cols()) return false;
  for (int row = 0; row < a.rows(); ++row)
    for (int col = 0; col < a.cols(); ++col)
      if (!(a.at(row, col) == b.at(row, col))) return false;
  if (a.cursorVisible != b.cursorVisible) return false;
  return !a.cursorVisible || (a.cursorRow == b.cursorRow && a.cursorCol == b.cursorCol);
}

bool warningOpen(const Screen& s) {
  return s.contains("WARNING!") && s.contains("Cancel");
}

class TerminalTest : public ::testing::Test {
 protected:
  Pty start(Options options = {}) {
    options.cwd = dir_.path();
    return Pty::start(FILEPURGE_PROGRAM, std::move(options));
  }

  Pty startToForm(Options options = {}) { return startToMainForm(dir_.path(), std::move(options)); }

  // Ctrl+L repaints even the notice: once the program has written again, it has read
  // everything sent before. A Ctrl+L that arrives before the caution box opens is dropped with
  // the rest of what was typed ahead of it, so it is sent again until one is answered.
  static void expectAllRead(Pty& app) {
    const std::size_t before = app.bytesRead();
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
      app.send("\x0c");
      answered = app.waitFor([&](const Screen&) { return app.bytesRead() > before; },
                             std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(answered) << app.dump();
  }

  void expectLetterIntact() {
    EXPECT_EQ(readAll(letter_), kLetter);
    EXPECT_FALSE(fs::exists(dir_.path() / "SCRIVOLD.BFR"));
  }

  // The warning for the letter, and what answers it with OK: Enter, or a click on OK.
  struct Warning {
    Screen screen;
    std::string enter = "\r";
    std::string click;
  };

  // The whole box, as the program presented it: the screen read as soon as Cancel shows may
  // still lack the rows written after it.
  static void openWarning(Pty& app, Warning& warning) {
    app.text("letter.txt");
    app.alt('w');
    ASSERT_TRUE(app.waitFor(warningOpen)) << app.dump();
    ASSERT_TRUE(app.waitIdle()) << app.dump();
    warning.screen = app.screen();
    const auto cancel = warning.screen.find("Cancel");
    // OK on the row of Cancel, one character a cell; a mouse report counts cells from 1.
    const std::size_t okCol = warning.screen.rowCp850(cancel->first).find("OK");
    ASSERT_NE(okCol, std::string::npos) << app.dump();
    const std::string cell = std::to_string(okCol + 1) + ";" + std::to_string(cancel->first + 1);
    warning.click = "\x1b[<0;" + cell + "M\x1b[<0;" + cell + "m";
    // Read, as a person does: what answers it now is answered unless the terminal stops it.
    app.pause(kReadingTime);
  }

  // Read once the program has repainted (a window of no size left the screen here as it was):
  // the warning as it was, and it still answers once it can be seen.
  void expectTheWarningBack(Pty& app, const Warning& warning) {
    ASSERT_TRUE(app.waitIdle()) << app.dump();
    ASSERT_TRUE(sameCells(app.screen(), warning.screen)) << "the warning, as it was\n"
                                                         << app.dump();
    expectLetterIntact();
    app.key(Key::kEscape);
    ASSERT_TRUE(app.waitFor([](const Screen& s) { return !warningOpen(s) && s.contains(".COM"); }))
        << app.dump();
    expectLetterIntact();
  }

  disk::testing::TempDir dir_{"fp-e2e-terminal-"};
  const fs::path letter_ = dir_.write("letter.txt", kLetter);
};

TEST_F(TerminalTest, TheWarningCannotBeAnsweredWhileTheTerminalCannotShowIt) {
  // Too small, the terminal shows the notice; of no size (as a window folded away may report
  // itself), nothing at all, not even the notice. Either way Enter or a click on OK answers
  // nothing, and the warning comes back as it was once it can be seen.
  const struct {
    const char* name;
    int rows, cols;
    bool click;
  } cases[] = {
      {"too small, Enter", 23, 80, false},
      {"too small, a click on OK", 23, 80, true},
      {"of no size, Enter", 0, 0, false},
      {"of no size, a click on OK", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pty app = startToForm();
    Warning warning;
    ASSERT_NO_FATAL_FAILURE(openWarning(app, warning));

    app.resize(c.rows, c.cols);
    if (c.rows > 0) {
      ASSERT_TRUE(app.waitForText(kNotice)) << app.dump();
    }
    // Ctrl+L after it, which repaints the notice, or nothing in a window of no size. Once the
    // program sleeps again it has done all it does with them, the repaint read here in full.
    ASSERT_TRUE(app.sendAndWaitTaken((c.click ? warning.click : warning.enter) + "\x0c"))
        << app.dump();
    ASSERT_TRUE(app.waitIdle()) << app.dump();
    EXPECT_EQ(app.screen().contains(kNotice), c.rows > 0) << app.dump();
    expectLetterIntact();

    app.resize(25, 80);
    expectTheWarningBack(app, warning);
  }
}

TEST_F(TerminalTest, AnAnswerTypedAtASizeTheProgramNeverSawAnswersNothing) {
  // The window folded to no size, Enter or a click on OK, and the window back as it was, all
  // before the program could look (a loaded machine; here it is held still): it finds the size
  // it knew, but the answer came while nothing showed.
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "a click on OK" : "Enter");
    Pty app = startToForm();
    Warning warning;
    ASSERT_NO_FATAL_FAILURE(openWarning(app, warning));

    if (!app.holdStill()) GTEST_SKIP() << "the system does not let a program be held (ptrace)";
    app.resize(0, 0);
    app.send(click ? warning.click : warning.enter);
    app.resize(25, 80);
    app.letGo();
    expectTheWarningBack(app, warning);
  }
}

// Every mode the program turns on comes from the terminal's description, and goes off again at
// the end: mouse reports where it names a mouse (SGR reports where it says so), bracketed
// paste where it has that; none of them for a terminal that has none (vt100, vt220).
TEST_F(TerminalTest, MouseReportsAndBracketedPasteOnlyWhereTheDescriptionHasThem) {
  const struct {
    const char* term;
    bool mouse, sgr, paste;
  } cases[] = {
      {"vt100", false, false, false},
      {"vt220", false, false, false},
      {"screen", true, false, false},
      {"xterm-256color", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    Pty app = startToForm({.env = {{"TERM", c.term}}});
    exitThroughTheClosingBox(app);
    const std::string& out = app.output();
    for (const auto& [mode, on] : {std::pair{"1000", c.mouse}, std::pair{"1002", c.mouse},
                                   std::pair{"1006", c.sgr}, std::pair{"2004", c.paste}}) {
      const std::string set = std::string("\x1b[?") + mode + "h";
      const std::string reset = std::string("\x1b[?") + mode + "l";
      if (!on) {
        EXPECT_EQ(out.find(std::string("\x1b[?") + mode), std::string::npos) << "mode " << mode;
        continue;
      }
      EXPECT_NE(out.find(set), std::string::npos) << "mode " << mode;
      // Found, and after the last switch on: a reset never written is no reset after it.
      const std::size_t lastReset = out.rfind(reset);
      EXPECT_NE(lastReset, std::string::npos) << "mode " << mode << " off at the end";
      EXPECT_GT(lastReset, out.rfind(set)) << "mode " << mode << " off at the end";
    }
  }
}

// Without colours an access key's letter is underlined (colour alone sets it apart elsewhere),
// and nothing else is.
TEST_F(TerminalTest, AMonochromeTerminalUnderlinesTheAccessKeys) {
  for (const char* term : {"vt100", "xterm-256color"}) {
    SCOPED_TRACE(term);
    const bool monochrome = std::string_view(term) == "vt100";
    Pty app = startToForm({.env = {{"TERM", term}}});
    const Screen& s = app.screen();
    std::vector<char32_t> underlined;
    for (int row = 0; row < s.rows(); ++row)
      for (int col = 0; col < s.cols(); ++col)
        if (s.at(row, col).underline) underlined.push_back(s.at(row, col).ch);
    const std::u32string marked = monochrome ? U"WE" : U"";  // WIPE, EXIT
    EXPECT_EQ(underlined, std::vector<char32_t>(marked.begin(), marked.end())) << app.dump();
    // The closing box's OK too, once the cursor, placed last, stands on it.
    app.alt('e');
    ASSERT_TRUE(app.waitFor([](const Screen& shown) {
      return shown.contains("THANK YOU") && shown.cursorVisible &&
             shown.at(shown.cursorRow, shown.cursorCol).ch == U'O';
    })) << app.dump();
    const Screen& box = app.screen();
    EXPECT_EQ(box.at(box.cursorRow, box.cursorCol).underline, monochrome) << app.dump();
    EXPECT_FALSE(box.at(box.cursorRow, box.cursorCol + 1).underline) << app.dump();
    app.key(Key::kEnter);
    EXPECT_EQ(app.waitExit(), ExitStatus::code(0)) << app.dump();
  }
}

TEST_F(TerminalTest, KeysTypedWhileOnlyTheNoticeShowsReachNothing) {
  // 80 x 23 from the start: the caution box never showed, so Enter cannot close it, and the
  // path, Alt+W and Enter after it neither fill the path box nor press WIPE.
  Pty app = start({.rows = 23});
  ASSERT_TRUE(app.waitForText(kNotice)) << app.dump();
  EXPECT_TRUE(app.screen().contains("THIS ONE IS 80 X 23. PLEASE MAKE IT LARGER.")) << app.dump();
  app.key(Key::kEnter);
  app.text("letter.txt");
  app.alt('w');
  app.key(Key::kEnter);
  expectAllRead(app);

  app.resize(25, 80);
  ASSERT_TRUE(app.waitForText("CAUTION!")) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor(mainFormDrawn)) << "the path box empty\n" << app.dump();
  EXPECT_FALSE(app.screen().contains("letter.txt")) << app.dump();
  EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
  expectLetterIntact();
}

TEST_F(TerminalTest, A24RowTerminalShowsEverythingFromStartToTheClosingBox) {
  // As most terminal emulators and tmux open: the screen's last row holds only the desktop.
  Pty app = startToForm({.rows = 24});
  EXPECT_FALSE(app.screen().contains(kNotice)) << app.dump();
  app.text("letter.txt");
  app.alt('w');
  ASSERT_TRUE(app.waitFor(warningOpen)) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("LETTER.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(letter_));
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return !s.contains("HAS BEEN REMOVED") && !s.contains("LETTER.TXT") && s.contains(".COM");
  })) << app.dump();
  exitThroughTheClosingBox(app);
}

TEST_F(TerminalTest, ATerminalThatCannotAddressTheCursorIsRefused) {
  Pty app = start({.env = {{"TERM", "dumb"}}});
  app.text("letter.txt");
  app.alt('w');
  app.key(Key::kEnter);
  EXPECT_EQ(app.waitExit(), ExitStatus::code(1)) << app.dump();
  // One line; the keys typed show only as the terminal's own echo, which may come before it
  // (and push it over the edge of the screen) as well as after.
  EXPECT_NE(app.output().find(
                "filepurge: terminal \"dumb\" cannot place the cursor or clear the screen\r\n"),
            std::string::npos)
      << app.dump();
  EXPECT_TRUE(app.screen().privateModes.empty()) << "the terminal untouched\n" << app.dump();
  expectLetterIntact();
}

TEST_F(TerminalTest, CtrlLRepaintsWhatAnotherProgramWroteOver) {
  Pty app = startToForm();
  const Screen form = app.screen();
  app.writeFromOutside("\x1b[2J\x1b[HBroadcast message from root");
  ASSERT_TRUE(app.waitForText("Broadcast message")) << app.dump();
  app.send("\x0c");
  EXPECT_TRUE(app.waitFor([&](const Screen& s) { return sameCells(s, form); })) << app.dump();
}

// Every signal whose default action ends the process, sent by another program.
struct SignalCase {
  const char* name;
  int sig;
  bool ignoredAtStart = false;  // as nohup leaves SIGHUP
  bool ends = true;             // else ignored: the program goes on
};

TEST_F(TerminalTest, EverySignalThatEndsTheProgramGivesTheTerminalBackFirst) {
  const SignalCase cases[] = {
      {"HUP", SIGHUP},
      {"INT", SIGINT},
      {"QUIT", SIGQUIT},
      {"ILL", SIGILL},
      {"TRAP", SIGTRAP},
      {"ABRT", SIGABRT},
      {"BUS", SIGBUS},
      {"FPE", SIGFPE},
      {"USR1", SIGUSR1},
      {"SEGV", SIGSEGV},
      {"USR2", SIGUSR2},
      {"ALRM", SIGALRM},
      {"TERM", SIGTERM},
      {"STKFLT", SIGSTKFLT},
      {"XCPU", SIGXCPU},
      {"VTALRM", SIGVTALRM},
      {"PROF", SIGPROF},
      {"PWR", SIGPWR},
      {"SYS", SIGSYS},
      {"RTMIN", SIGRTMIN},
      {"RTMAX", SIGRTMAX},
      // A broken pipe and the file size limit come back as refusals instead.
      {"PIPE", SIGPIPE, false, false},
      {"XFSZ", SIGXFSZ, false, false},
      // The break of a lease on a file the wipe holds: the wipe asks the lease itself.
      {"IO", SIGIO, false, false},
      {"HUP under nohup", SIGHUP, true, false},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Options options{.env = {sanitizerFaultHandlersOff()}};
    if (c.ignoredAtStart) options.ignoredSignals = {c.sig};
    Pty app = start(std::move(options));
    ASSERT_TRUE(app.waitFor([](const Screen& s) {
      return s.contains("CAUTION!") && s.altScreen && s.mouseMode != 0;
    })) << app.dump();
    app.signal(c.sig);
    if (c.ends) {
      EXPECT_EQ(app.waitExit(), ExitStatus::killedBy(c.sig)) << app.dump();
      expectGivenBack(app);
    } else {
      app.key(Key::kEnter);  // it still answers
      EXPECT_TRUE(app.waitFor(mainFormDrawn)) << app.dump();
      EXPECT_TRUE(app.running());
    }
  }
}

TEST_F(TerminalTest, AStopGivesTheTerminalBackUntilTheProgramIsContinued) {
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(sig);
    Pty app = startToForm({.jobControl = true});
    app.text("abc");
    ASSERT_TRUE(app.waitForText("abc")) << app.dump();
    const Screen form = app.screen();

    app.signal(sig);
    ASSERT_TRUE(app.waitStopped()) << app.dump();
    expectGivenBack(app);
    app.send("x");  // typed at the shell, not at the form: it must not reach the path box

    app.signal(SIGCONT);
    ASSERT_TRUE(app.waitFor([&](const Screen& s) {
      return s.altScreen && s.mouseMode != 0 && s.mode(2004) && sameCells(s, form);
    })) << "the form repainted, its modes taken again\n"
        << app.dump();
    EXPECT_NE(app.modes(), app.modesAtStart());
    app.text("d");
    EXPECT_TRUE(app.waitForText("abcd")) << app.dump();
    EXPECT_FALSE(app.screen().contains("x")) << app.dump();
  }
}

TEST_F(TerminalTest, AStopThatComesWhileTheScreenIsUpdatedStillStops) {
  // Each key redraws the path box, and the signal comes while the program is at them: some of
  // the stops land in the middle of an update. Ten of them, so that a stop lost there shows.
  Pty app = startToForm({.jobControl = true});
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const std::size_t before = app.bytesRead();
    app.text(std::string(200, static_cast<char>('a' + round)));
    ASSERT_TRUE(app.waitFor([&](const Screen&) { return app.bytesRead() > before; })) << app.dump();
    app.signal(SIGTSTP);
    ASSERT_TRUE(app.waitStopped()) << app.dump();
    expectGivenBack(app);
    app.signal(SIGCONT);
    ASSERT_TRUE(app.waitFor([](const Screen& s) { return s.altScreen && s.contains(".COM"); }))
        << app.dump();
  }
}

TEST_F(TerminalTest, ASuspendThatCannotStopTakesTheTerminalAgainAtOnce) {
  // Started straight on the terminal, no shell looks after the program's process group, and the
  // kernel discards the stop: no SIGCONT will come to take the terminal again.
  Pty app = startToForm();
  const Screen form = app.screen();
  const std::size_t before = app.bytesRead();
  app.signal(SIGTSTP);
  // Given back and taken again: the whole form is written anew.
  ASSERT_TRUE(app.waitFor([&](const Screen& s) {
    return app.bytesRead() > before + 2000 && s.altScreen && s.mouseMode != 0 && sameCells(s, form);
  })) << app.dump();
  app.text("d");
  EXPECT_TRUE(app.waitForText("d")) << app.dump();
  EXPECT_TRUE(app.running());
}

TEST_F(TerminalTest, AWipePastTheFileSizeLimitIsAFullDisk) {
  // The overwrite stops at the limit: the write there is refused (SIGXFSZ, then EFBIG).
  const fs::path big = dir_.write("big.txt", std::string(20000, 'B'));
  Pty app = startToForm({.fileSizeLimit = 8000});
  app.text("big.txt");
  app.alt('w');
  ASSERT_TRUE(app.waitFor(warningOpen)) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("DISK FULL")) << app.dump();
  EXPECT_TRUE(app.running());
  EXPECT_TRUE(app.screen().altScreen);
  EXPECT_NE(app.modes(), app.modesAtStart()) << "still ours";
}

}  // namespace
}  // namespace fp::e2e
