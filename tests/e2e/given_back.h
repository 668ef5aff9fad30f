#pragma once
// The terminal as the program found it: its own screen, the cursor shown, no mouse reports and
// no bracketed paste, the modes as at start.

#include <gtest/gtest.h>

#include "e2e/harness/pty.h"

namespace fp::e2e {

inline void expectGivenBack(Pty& app) {
  // What the program wrote before it stopped or ended may reach the terminal's other end after
  // that shows.
  app.waitFor([](const Screen& s) { return !s.altScreen && s.mouseMode == 0 && !s.mode(2004); });
  const Screen& s = app.screen();
  EXPECT_FALSE(s.altScreen) << app.dump();
  EXPECT_TRUE(s.cursorVisible) << app.dump();
  EXPECT_EQ(s.mouseMode, 0) << app.dump();
  EXPECT_FALSE(s.mode(2004)) << "bracketed paste\n" << app.dump();
  EXPECT_EQ(app.modes(), app.modesAtStart()) << "stty -g";
}

}  // namespace fp::e2e
