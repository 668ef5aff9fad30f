#pragma once
// The real program brought to its main form: started in a directory (C:'s current directory,
// which the lists show), its caution box closed with OK, and the form drawn in full.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "e2e/harness/pty.h"

namespace fp::e2e {

// The main form on the screen: its menu bar on row 4, its client area from row 5, columns 16
// to 65.
inline constexpr int kMenuRow = 4;
inline constexpr int kClientTop = 5;
inline constexpr int kFormLeft = 16;

// The cursor is placed after everything else is drawn: once it stands in the empty path box
// (client row 2, column 2) with the pattern frame's last button shown, the form is complete.
inline bool mainFormDrawn(const Screen& s) {
  return s.contains(".COM") && s.cursorRow == kClientTop + 2 && s.cursorCol == kFormLeft + 2;
}

// OK on the caution box, once it shows, and the main form drawn after it.
inline void closeCautionBox(Pty& app) {
  if (!app.waitForText("CAUTION!")) ADD_FAILURE() << app.dump();
  app.key(Key::kEnter);
  if (!app.waitFor(mainFormDrawn)) ADD_FAILURE() << app.dump();
}

inline Pty startToMainForm(const std::filesystem::path& cwd, Options options = {}) {
  options.cwd = cwd;
  Pty app = Pty::start(FILEPURGE_PROGRAM, std::move(options));
  closeCautionBox(app);
  return app;
}

// A host directory as a DOS path on C:, which is the host's root.
inline std::string dosPathOnC(const std::filesystem::path& directory) {
  std::string path = "C:" + directory.string();
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
  return path;
}

// How long a person reads the warning before answering it: longer than the first moments in
// which it takes no answer.
inline constexpr std::chrono::milliseconds kReadingTime{300};

// Types the path into the path box, presses WIPE, waits for the whole warning and reads it:
// the next key answers it.
inline void showWarning(Pty& app, const std::string& path) {
  app.text(path);
  ASSERT_TRUE(app.waitForText(path.substr(path.size() - std::min<std::size_t>(path.size(), 12)),
                              std::chrono::seconds(20)))
      << app.dump();
  app.alt('w');
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.contains("WARNING!") && s.contains("OK TO CONTINUE.") && s.contains("Cancel");
  })) << app.dump();
  app.pause(kReadingTime);
}

// EXIT by its access key and OK on the closing box: the program ends with status 0.
inline void exitThroughTheClosingBox(Pty& app) {
  app.alt('e');
  ASSERT_TRUE(app.waitForText("THANK YOU")) << app.dump();
  app.key(Key::kEnter);
  EXPECT_EQ(app.waitExit(), ExitStatus::code(0)) << app.dump();
}

}  // namespace fp::e2e
