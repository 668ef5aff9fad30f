// Captures the program's screens for the README from the real program on a pseudo-terminal:
// the caution box, the main form, the warning and the removal message, as text in Markdown.
//
//   capture_screens PROGRAM            prints the screens section
//
// It works in a directory of its own at a fixed place, /tmp/FPDEMO, so that what the lists
// show is the same on every machine; the directory is made afresh and removed afterwards.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/harness/pty.h"
#include "platform/codepage/cp850.h"

namespace {

namespace fs = std::filesystem;
using fp::e2e::Key;
using fp::e2e::Pty;
using fp::e2e::Screen;

const fs::path kDemo = "/tmp/FPDEMO";
constexpr const char* kTarget = "C:\\TMP\\FPDEMO\\LETTER.TXT";

void writeFile(const fs::path& path, std::size_t bytes) {
  std::ofstream(path) << std::string(bytes, 'x');
}

// The screen as UTF-8 text, trailing blanks dropped from every row.
std::string text(const Screen& s) {
  std::string out;
  for (int row = 0; row < s.rows(); ++row) {
    std::string line = s.rowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

struct Failed {
  std::string what;
};

void expect(bool ok, Pty& app, const std::string& what) {
  if (!ok) throw Failed{what + "\n" + app.dump()};
}

// A message box is drawn in full once the border row below its focused OK button is there.
bool boxDrawn(const Screen& s) {
  auto ok = s.find("║   OK   ║");
  return ok && ok->first + 2 < s.rows() && s.rowText(ok->first + 2).find("┘") != std::string::npos;
}

void waitForBox(Pty& app, const std::string& text, const std::string& what) {
  expect(app.waitFor([&](const Screen& s) { return s.contains(text) && boxDrawn(s); }), app, what);
}

std::string section(const std::string& title, const Screen& s) {
  return "**" + title + "**\n\n```text\n" + text(s) + "```\n\n";
}

std::string capture(const std::string& program) {
  Pty app = Pty::start(program, {.cwd = kDemo});
  std::string out;

  waitForBox(app, "   FROM YOUR SYSTEM. USE IT WITH CARE.", "no caution box");
  out += section("At start: the caution box", app.screen());

  app.key(Key::kEnter);
  expect(app.waitFor([](const Screen& s) { return s.contains(".COM") && s.contains("NOTES.TXT"); }),
         app, "no main form");
  app.text(kTarget);
  // The caret, placed last, stands behind the typed path.
  expect(app.waitFor([](const Screen& s) {
    return s.contains(kTarget) && s.cursorRow == 7 && s.cursorCol == 18 + 24;
  }),
         app, "the path was not typed");
  out += section("The main form, a path typed in", app.screen());

  app.alt('w');
  waitForBox(app, "OK TO CONTINUE.", "no warning");
  out += section("WIPE: the warning", app.screen());

  app.key(Key::kEnter);
  waitForBox(app, "HAS BEEN REMOVED", "no removal message");
  out += section("OK: the removal message", app.screen());

  app.key(Key::kEnter);
  // The refreshed file list starts with the next name (its first row is screen row 10).
  expect(app.waitFor([](const Screen& s) {
    auto next = s.find("NOTES.TXT");
    return next && next->first == 10;
  }),
         app, "the file list still shows the file");
  app.alt('e');
  waitForBox(app, "THANK YOU FOR USING A VESKARIN PRODUCT.", "no closing box");
  out += section("EXIT: the closing box", app.screen());
  app.key(Key::kEnter);
  expect(app.waitExit().has_value(), app, "the program did not end");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: capture_screens PROGRAM\n");
    return 2;
  }
  // One capture at a time on this machine: they share the fixed directory.
  const int lock = ::open("/tmp/FPDEMO.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    std::perror("capture_screens: /tmp/FPDEMO.lock");
    return 1;
  }
  // The directory is removed only when an earlier capture made it: its mark says so.
  const fs::path mark = kDemo / ".made-by-capture-screens";
  if (fs::exists(kDemo) && !fs::exists(mark)) {
    std::fprintf(stderr, "capture_screens: %s exists and is not ours; not touching it\n",
                 kDemo.c_str());
    return 1;
  }
  fs::remove_all(kDemo);
  fs::create_directories(kDemo / "OLD");
  std::ofstream{mark};
  writeFile(kDemo / "LETTER.TXT", 2345);
  writeFile(kDemo / "NOTES.TXT", 120);
  writeFile(kDemo / "REPORT.DOC", 5000);
  int status = 0;
  try {
    std::fputs(capture(fs::absolute(argv[1]).string()).c_str(), stdout);
  } catch (const Failed& failed) {
    std::fprintf(stderr, "capture_screens: %s\n", failed.what.c_str());
    status = 1;
  }
  fs::remove_all(kDemo);
  return status;
}
