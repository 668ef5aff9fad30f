// The harness itself, against a shell whose output and input are known exactly.
#include "e2e/harness/pty.h"

#include <gtest/gtest.h>

#include <csignal>

namespace fp::e2e {
namespace {

Pty shell(const std::string& script) {
  return Pty::start("/bin/sh", {.args = {"-c", script}});
}

TEST(Pty, DecodesCharactersAndColoursIntoThePcPalette) {
  Pty sh = shell(
      "printf "
      "'\\033[31;44mR\\033[92;103mG\\033[0mD\\033[38;5;200mX\\033[0m\\342\\226\\221\\303\\251!';"
      " read x; exit 3");
  ASSERT_TRUE(sh.waitForText("RGDX░é!")) << sh.dump();
  const Screen& s = sh.screen();
  // ANSI red on blue is PC 4 on 1; bright green on bright yellow is PC 10 on 14.
  EXPECT_EQ((std::pair{s.at(0, 0).fg, s.at(0, 0).bg}), (std::pair{4, 1}));
  EXPECT_EQ((std::pair{s.at(0, 1).fg, s.at(0, 1).bg}), (std::pair{10, 14}));
  EXPECT_EQ((std::pair{s.at(0, 2).fg, s.at(0, 2).bg}), (std::pair{kDefaultColour, kDefaultColour}));
  EXPECT_EQ(s.at(0, 3).fg, kOtherColour);
  EXPECT_EQ(s.rowCp850(0).substr(0, 7), "RGDX\xb0\x82!");
  EXPECT_EQ(s.find("░é"), (std::pair{0, 4}));

  sh.key(Key::kEnter);
  EXPECT_EQ(sh.waitExit(), ExitStatus::code(3)) << sh.dump();
}

TEST(Pty, SendsKeysAndMouseReportsAsTheProgramAskedForThem) {
  // The shell echoes in hex the bytes it receives, after choosing application cursor keys and
  // SGR mouse reports.
  Pty sh = shell(
      "stty raw -echo; printf 'A\\n'; dd bs=1 count=3 2>/dev/null | od -An -tx1;"
      " printf '\\033[?1h\\033[?1000h\\033[?1006hB\\n';"
      " dd bs=1 count=23 2>/dev/null | od -An -tx1; read x");
  ASSERT_TRUE(sh.waitForText("A")) << sh.dump();
  EXPECT_FALSE(sh.click(0, 0)) << "no mouse report before the program asks for them";
  sh.key(Key::kUp);
  ASSERT_TRUE(sh.waitForText("1b 5b 41")) << sh.dump();  // ESC [ A

  ASSERT_TRUE(sh.waitForText("B")) << sh.dump();
  sh.key(Key::kUp);             // ESC O A
  EXPECT_TRUE(sh.click(2, 3));  // ESC [ < 0 ; 4 ; 3 M, then m
  sh.alt('w');                  // ESC w
  ASSERT_TRUE(sh.waitForText("1b 4f 41 1b 5b 3c 30 3b 34 3b 33 4d 1b 5b 3c 30")) << sh.dump();
  ASSERT_TRUE(sh.waitForText("3b 34 3b 33 6d 1b 77")) << sh.dump();
}

TEST(Pty, ResizesTheTerminalAndReportsHowTheProgramEnded) {
  Pty sh = shell("printf 'ready\\n'; read x; stty size; read y");
  ASSERT_TRUE(sh.waitForText("ready")) << sh.dump();
  sh.resize(30, 100);
  sh.key(Key::kEnter);
  ASSERT_TRUE(sh.waitForText("30 100")) << sh.dump();
  EXPECT_EQ(sh.screen().cols(), 100);
  EXPECT_TRUE(sh.running());

  sh.signal(SIGTERM);
  EXPECT_EQ(sh.waitExit(), ExitStatus::killedBy(SIGTERM)) << sh.dump();
  EXPECT_FALSE(sh.waitForText("never shown", 100ms)) << "an ended program is not waited for";
}

}  // namespace
}  // namespace fp::e2e
