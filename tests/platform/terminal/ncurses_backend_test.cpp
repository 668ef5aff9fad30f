// The ncurses back end on a real (pseudo-)terminal, through the demo program.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "e2e/harness/pty.h"
#include "platform/codepage/cp850.h"

namespace fp::e2e {
namespace {

bool rowStarts(const Screen& s, int row, std::string_view text) {
  return s.rowText(row).starts_with(text);
}

// The demo's first screen has come in full: the cursor is placed last.
bool demoShown(const Screen& s) {
  return rowStarts(s, 0, "BACKEND DEMO") && rowStarts(s, 21, "EVENTS 0") && s.cursorRow == 22 &&
         s.cursorCol == 5;
}

class BackendDemo : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo.waitFor(demoShown)) << demo.dump(); }

  // Does something and waits for the demo to echo the event it made.
  void expectEvent(const std::function<void()>& act, const std::string& echo) {
    const std::string count = "EVENTS " + std::to_string(++events);
    act();
    EXPECT_TRUE(demo.waitFor([&](const Screen& s) { return rowStarts(s, 21, count); }))
        << "waiting for " << echo << "\n"
        << demo.dump();
    EXPECT_EQ(demo.screen().rowText(20).substr(0, echo.size()), echo) << demo.dump();
  }

  Pty demo = Pty::start(BACKEND_DEMO);
  int events = 0;
};

TEST_F(BackendDemo, ShowsEveryColourAndEveryCharacter) {
  const Screen& s = demo.screen();
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg) {
      const Cell& c = s.at(2 + bg, fg);
      ASSERT_EQ((std::tuple{c.fg, c.bg, c.ch}),
                (std::tuple{fg, bg, static_cast<char32_t>("0123456789ABCDEF"[fg])}))
          << "colour " << fg << " on " << bg << "\n"
          << demo.dump();
    }
  for (int code = 0; code < 256; ++code)
    ASSERT_EQ(s.at(2 + code / 16, 20 + code % 16).ch, cp850::glyph(static_cast<std::uint8_t>(code)))
        << "code " << code << "\n"
        << demo.dump();
  EXPECT_EQ(s.rowCp850(2 + 11).substr(20, 16),
            "\xb0\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf");
  EXPECT_EQ(s.find("BACKEND DEMO"), (std::pair{0, 0}));
  EXPECT_EQ((std::tuple{s.cursorRow, s.cursorCol, s.cursorVisible}), (std::tuple{22, 5, true}));
  EXPECT_TRUE(s.altScreen);
  EXPECT_EQ(s.mouseMode, 2) << "clicks and drags";
  EXPECT_TRUE(s.mode(1006)) << "SGR mouse reports";
  EXPECT_TRUE(s.mode(2004)) << "bracketed paste";

  demo.send("v");
  ASSERT_TRUE(demo.waitFor([](const Screen& t) { return !t.cursorVisible; })) << demo.dump();
}

TEST_F(BackendDemo, RewritesOnlyTheCellThatChanged) {
  // Once the first change shows, all that came before it has been read: the terminal keeps
  // order. The second change is then measured alone.
  demo.send("+");
  ASSERT_TRUE(demo.waitFor([](const Screen& s) { return s.at(0, 79).ch == U'1'; })) << demo.dump();
  const std::size_t firstScreen = demo.bytesRead();
  demo.send("+");
  ASSERT_TRUE(demo.waitFor([](const Screen& s) { return s.at(0, 79).ch == U'2'; })) << demo.dump();
  const std::size_t oneCell = demo.bytesRead() - firstScreen;
  // Moving there, the colours, the digit, the cursor back and the colours reset: a few dozen
  // bytes, less than one row of the screen.
  EXPECT_LE(oneCell, 64u) << demo.dump();
  EXPECT_GE(firstScreen, 2000u);
  EXPECT_EQ(demo.screen().at(0, 79).fg, 14);
  EXPECT_EQ(demo.screen().at(0, 79).bg, 4);
  EXPECT_TRUE(rowStarts(demo.screen(), 21, "EVENTS 0"));
}

TEST_F(BackendDemo, DeliversEveryKey) {
  const std::pair<Key, std::string> keys[] = {
      {Key::kTab, "KEY TAB 00"},       {Key::kBackTab, "KEY BACKTAB 00"},
      {Key::kEnter, "KEY ENTER 00"},   {Key::kUp, "KEY UP 00"},
      {Key::kDown, "KEY DOWN 00"},     {Key::kLeft, "KEY LEFT 00"},
      {Key::kRight, "KEY RIGHT 00"},   {Key::kHome, "KEY HOME 00"},
      {Key::kEnd, "KEY END 00"},       {Key::kPageUp, "KEY PGUP 00"},
      {Key::kPageDown, "KEY PGDN 00"}, {Key::kBackspace, "KEY BKSP 00"},
      {Key::kDelete, "KEY DELETE 00"}, {Key::kSpace, "KEY CHAR 20"},
      {Key::kF10, "KEY F10 00"},
  };
  for (const auto& [key, echo] : keys) expectEvent([&, k = key] { demo.key(k); }, echo);

  expectEvent([&] { demo.text("a"); }, "KEY CHAR 61");
  expectEvent([&] { demo.text("\u20ac\u00e9"); }, "KEY CHAR 82");  // no euro in code page 850
  expectEvent([&] { demo.alt('w'); }, "KEY CHAR 57 ALT");
  expectEvent([&] { demo.alt('H'); }, "KEY CHAR 48 ALT");
  // Raw input: Ctrl+C is no way out, only a key that means nothing.
  expectEvent(
      [&] {
        demo.send(
            "\x03"
            "b");
      },
      "KEY CHAR 62");
  // A lone Esc is the Esc key, and a letter after it is a letter of its own.
  expectEvent([&] { demo.key(Key::kEscape); }, "KEY ESCAPE 00");
  expectEvent([&] { demo.text("w"); }, "KEY CHAR 77");
  EXPECT_TRUE(demo.running());
}

// Keys are a flood until the program has seen a pause before the next: a key that was there at
// once when the program came back from work came at a moment it cannot tell, however long the
// work took, and stays one; a key after a pause the program waited through is a person's.
TEST_F(BackendDemo, AKeyFoundWaitingAfterWorkStaysInTheFloodUntilAPauseIsSeen) {
  // Two keys in one read, each keeping the program busy until the Enter has come, a person's
  // pause after them.
  ASSERT_TRUE(demo.sendAndWaitTaken("ss")) << demo.dump();
  demo.pause(std::chrono::milliseconds(200));
  demo.send("\r");
  events += 2;
  expectEvent([] {}, "KEY ENTER 00 FLOOD");
  ASSERT_TRUE(demo.waitIdle()) << demo.dump();
  demo.pause(std::chrono::milliseconds(200));
  expectEvent([&] { demo.key(Key::kEnter); }, "KEY ENTER 00");
  EXPECT_EQ(demo.screen().rowText(20).find("FLOOD"), std::string::npos) << demo.dump();
}

// What is dropped ahead of a box goes whole: the keys read with the one that opened it, decoded
// already, as well as what the terminal still holds.
TEST_F(BackendDemo, InputDroppedAheadOfABoxGoesWithWhatWasDecodedAlready) {
  expectEvent([&] { demo.send("dx\x1b[A\x1b[<0;3;4M"); }, "KEY CHAR 64 FLOOD");
  ASSERT_TRUE(demo.waitIdle()) << demo.dump();
  expectEvent([&] { demo.key(Key::kTab); }, "KEY TAB 00");
}

TEST_F(BackendDemo, DeliversMouseReports) {
  expectEvent([&] { demo.press(5, 10); }, "MOUSE PRESS 0 AT 5,10 TIMED");
  expectEvent([&] { demo.drag(6, 11); }, "MOUSE DRAG 0 AT 6,11 TIMED");
  expectEvent([&] { demo.release(6, 11); }, "MOUSE RELEASE 0 AT 6,11 TIMED");
  expectEvent([&] { demo.press(24, 79, 2); }, "MOUSE PRESS 2 AT 24,79 TIMED");
  expectEvent([&] { demo.release(24, 79, 2); }, "MOUSE RELEASE 2 AT 24,79 TIMED");
  expectEvent([&] { demo.wheelUp(3, 4); }, "MOUSE WHEELUP 0 AT 3,4 TIMED");
  expectEvent([&] { demo.wheelDown(3, 4); }, "MOUSE WHEELDOWN 0 AT 3,4 TIMED");
}

TEST_F(BackendDemo, ShowsANoticeAndDropsInputWhileTheTerminalIsTooSmall) {
  demo.resize(20, 60);
  ASSERT_TRUE(demo.waitForText("AT LEAST 80 X 24")) << demo.dump();
  EXPECT_FALSE(demo.screen().contains("BACKEND DEMO")) << demo.dump();

  // Nothing of the screen can be seen, so nothing typed or clicked may reach it. Ctrl+L after
  // them repaints the notice: once that shows, the program has read them.
  const std::size_t before = demo.bytesRead();
  demo.key(Key::kTab);
  demo.click(1, 1);
  demo.send("\x0c");
  ASSERT_TRUE(demo.waitFor([&](const Screen&) { return demo.bytesRead() > before; }))
      << demo.dump();

  demo.resize(30, 100);
  // Only the two resizes were delivered.
  ASSERT_TRUE(demo.waitFor([](const Screen& s) {
    return rowStarts(s, 0, "BACKEND DEMO") && rowStarts(s, 21, "EVENTS 2");
  })) << demo.dump();
  const Screen& s = demo.screen();
  EXPECT_EQ(s.at(0, 79).ch, U'0');
  EXPECT_TRUE(rowStarts(s, 20, "RESIZE")) << demo.dump();
  EXPECT_FALSE(s.contains("AT LEAST")) << demo.dump();
  EXPECT_EQ((std::tuple{s.cursorRow, s.cursorCol, s.cursorVisible}), (std::tuple{22, 5, true}));
  EXPECT_EQ(s.at(2 + 1, 4).bg, 1) << demo.dump();
  EXPECT_EQ(s.at(0, 90).ch, U' ');
  EXPECT_EQ(s.at(28, 0).ch, U' ');

  // Input counts again once the screen is back.
  events = 2;
  expectEvent([&] { demo.key(Key::kTab); }, "KEY TAB 00");
}

TEST_F(BackendDemo, ScreensThatFindNoRoomOnTheTerminalAreMadeGoodWhenItReadsAgain) {
  // The terminal reads nothing: the program goes on taking input, and its screens are dropped.
  ASSERT_TRUE(demo.blockOutput("\x0c")) << demo.dump();
  ASSERT_TRUE(demo.sendAndWaitTaken("+++")) << demo.dump();
  demo.releaseOutput();
  ASSERT_TRUE(demo.waitFor([](const Screen& s) { return s.at(0, 79).ch == U'3'; })) << demo.dump();
  ASSERT_TRUE(demo.waitIdle()) << demo.dump();
  const Screen& s = demo.screen();
  EXPECT_TRUE(rowStarts(s, 0, "BACKEND DEMO")) << demo.dump();
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      ASSERT_EQ((std::pair{s.at(2 + bg, fg).fg, s.at(2 + bg, fg).bg}), (std::pair{fg, bg}))
          << "colour " << fg << " on " << bg << "\n"
          << demo.dump();
  EXPECT_EQ((std::tuple{s.cursorRow, s.cursorCol, s.cursorVisible}), (std::tuple{22, 5, true}));
}

// Screens presented while the terminal reads nothing are dropped, not kept: once it reads
// again it is sent the latest screen once, however many went by meanwhile.
TEST_F(BackendDemo, AStalledTerminalIsSentTheLatestScreenOnceNotEveryScreenItMissed) {
  const std::size_t oneScreen = demo.bytesRead();  // the first screen in full, and the modes
  ASSERT_TRUE(demo.blockOutput("\x0c")) << demo.dump();
  const std::size_t blocked = demo.bytesRead();
  // Each Ctrl+L asks for the whole screen again.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(demo.sendAndWaitTaken("\x0c")) << demo.dump();
  ASSERT_TRUE(demo.sendAndWaitTaken("+")) << demo.dump();
  demo.releaseOutput();
  ASSERT_TRUE(demo.waitFor([](const Screen& s) { return s.at(0, 79).ch == U'1'; })) << demo.dump();
  ASSERT_TRUE(demo.waitIdle()) << demo.dump();
  // What the terminal held when it stopped reading (a pseudo-terminal holds some tens of KB),
  // and the screen once: far short of the hundred screens asked for meanwhile.
  EXPECT_LT(demo.bytesRead() - blocked, 25 * oneScreen) << demo.dump();
  EXPECT_TRUE(rowStarts(demo.screen(), 0, "BACKEND DEMO")) << demo.dump();
}

TEST(NcursesBackendColours, FallsBackOnTerminalsWithFewerColours) {
  // An eight-colour terminal: bright foregrounds in bold, bright backgrounds at their base.
  Pty eight = Pty::start(BACKEND_DEMO, {.env = {{"TERM", "xterm"}}});
  ASSERT_TRUE(eight.waitFor(demoShown)) << eight.dump();
  const Cell lightBlueOnBlack = eight.screen().at(2 + 0, 9);
  EXPECT_EQ((std::tuple{lightBlueOnBlack.fg, lightBlueOnBlack.bg, lightBlueOnBlack.bold}),
            (std::tuple{1, 0, true}))
      << eight.dump();
  const Cell redOnLightRed = eight.screen().at(2 + 12, 4);
  EXPECT_EQ((std::tuple{redOnLightRed.fg, redOnLightRed.bg, redOnLightRed.bold}),
            (std::tuple{4, 4, false}))
      << eight.dump();

  // No colours at all: light backgrounds in reverse video.
  Pty none = Pty::start(BACKEND_DEMO, {.env = {{"TERM", "vt100"}}});
  ASSERT_TRUE(none.waitFor(demoShown)) << none.dump();
  EXPECT_FALSE(none.screen().at(2 + 0, 7).reverse) << none.dump();
  EXPECT_TRUE(none.screen().at(2 + 7, 0).reverse) << none.dump();
}

// How the terminal was left when the demo gave it back or ended.
void expectGivenBack(const Screen& s, const std::string& how) {
  EXPECT_FALSE(s.altScreen) << how;
  EXPECT_TRUE(s.cursorVisible) << how;
  EXPECT_EQ(s.mouseMode, 0) << how;
  EXPECT_FALSE(s.mode(1006)) << how;
  EXPECT_FALSE(s.mode(2004)) << how << ": bracketed paste";
  EXPECT_FALSE(s.mode(1)) << how << ": application cursor keys";
  EXPECT_FALSE(s.keypadApplication) << how;
}

TEST_F(BackendDemo, RestoreGivesTheTerminalBackAsItWasFound) {
  demo.send("x");
  ASSERT_TRUE(demo.waitForText("RESTORED")) << demo.dump();
  const Screen& s = demo.screen();
  expectGivenBack(s, "after restore()");
  const auto [row, col] = *s.find("RESTORED");
  EXPECT_EQ((std::pair{s.at(row, col).fg, s.at(row, col).bg}),
            (std::pair{kDefaultColour, kDefaultColour}))
      << "colours reset\n"
      << demo.dump();
  EXPECT_TRUE(demo.running());
  demo.send("\n");
  EXPECT_EQ(demo.waitExit(), ExitStatus::code(0)) << demo.dump();
}

struct Ending {
  std::string name;
  std::function<void(Pty&)> act;
  ExitStatus status;
  // Not empty: the demo has a SIGSEGV handler of its own in place before the back end's, and
  // this is the line it writes.
  std::string handlerLine = {};
};

// A fault of the program gives the terminal back first, then the handler that was in place
// before the back end's own runs (its line, written after the alternate screen is left, stays
// on the terminal's own screen), and the process ends by the signal. The kernel's fault comes
// with its own cause (SEGV_MAPERR), one sent by kill() with SI_USER.
TEST(NcursesBackendEnd, GivesTheTerminalBackHoweverTheProgramEnds) {
  const Ending endings[] = {
      {"normal exit", [](Pty& p) { p.send("q"); }, ExitStatus::code(0)},
      {"SIGTERM", [](Pty& p) { p.signal(SIGTERM); }, ExitStatus::killedBy(SIGTERM)},
      {"SIGINT", [](Pty& p) { p.signal(SIGINT); }, ExitStatus::killedBy(SIGINT)},
      {"SIGHUP", [](Pty& p) { p.signal(SIGHUP); }, ExitStatus::killedBy(SIGHUP)},
      {"crash", [](Pty& p) { p.send("c"); }, ExitStatus::killedBy(SIGSEGV)},
      {"abort", [](Pty& p) { p.signal(SIGABRT); }, ExitStatus::killedBy(SIGABRT)},
      {"a write to an unmapped page", [](Pty& p) { p.send("f"); }, ExitStatus::killedBy(SIGSEGV),
       "HANDLER 11 CODE " + std::to_string(SEGV_MAPERR)},
      {"SIGSEGV sent", [](Pty& p) { p.signal(SIGSEGV); }, ExitStatus::killedBy(SIGSEGV),
       "HANDLER 11 CODE " + std::to_string(SI_USER)},
  };
  for (const Ending& e : endings) {
    Options options{.env = {sanitizerFaultHandlersOff()}};
    if (!e.handlerLine.empty()) options.env.push_back({"DEMO_HANDLER", "1"});
    Pty demo = Pty::start(BACKEND_DEMO, options);
    ASSERT_TRUE(demo.waitFor([](const Screen& s) { return s.altScreen && s.mouseMode != 0; }))
        << e.name << "\n"
        << demo.dump();
    e.act(demo);
    EXPECT_EQ(demo.waitExit(), e.status) << e.name << "\n" << demo.dump();
    expectGivenBack(demo.screen(), e.name);
    if (!e.handlerLine.empty()) {
      EXPECT_TRUE(demo.screen().contains(e.handlerLine)) << e.name << "\n" << demo.dump();
    }
  }
}

}  // namespace
}  // namespace fp::e2e
