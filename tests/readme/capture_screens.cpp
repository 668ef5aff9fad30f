// Captures the program's screens for the README from the real program on a pseudo-terminal:
// the caution box, the main form, the help panel, the warning, the warning for an alias, the
// removal message and the closing box, as text in Markdown, and the main form, the help panel
// and both warnings also as colour pictures.
//
//   capture_screens PROGRAM PICTURES     prints the screens section; writes PICTURES/*.svg
//
// The program works in /tmp/FPDEMO, so that what the lists and the paths show is the same on
// every machine. Where the kernel lets this process have mounts of its own (as root, or in a
// user namespace of its own), /tmp is a fresh, empty tmpfs seen by this capture alone, and
// nothing is left on the machine; elsewhere it is the machine's /tmp, one capture at a time.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/pty.h"
#include "help/topic_texts.h"
#include "platform/forms/text_layout.h"
#include "readme/screen_picture.h"
#include "support/private_mounts.h"

namespace {

namespace fs = std::filesystem;
using fp::e2e::Key;
using fp::e2e::Pty;
using fp::e2e::Screen;

const fs::path kDemo = "/tmp/FPDEMO";
constexpr const char* kTarget = "C:\\TMP\\FPDEMO\\LETTER.TXT";
// A long name in the subdirectory, which the main form's lists do not show open.
constexpr const char* kAliasHostName = "Quarterly report.doc";
constexpr const char* kAliasTarget = "C:\\TMP\\FPDEMO\\OLD\\QUARTE~1.DOC";
// A person reads the warning before answering it: it takes no answer in its first moments.
constexpr std::chrono::milliseconds kReadingTime{300};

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

struct Shot {
  std::string title;
  Screen screen;
  std::string picture;  // the picture's file name in the README's folder of pictures; empty: none
};

// The help panel's text area, and the rows of a topic's text as the panel shows them in full.
constexpr int kPanelTextTop = 7;
constexpr int kPanelTextLeft = 17;
constexpr int kPanelTextWidth = 33;
constexpr int kPanelTextRows = 13;

std::vector<std::string> panelRows(fp::help::Topic topic) {
  const std::string text = fp::help::topicText(topic);
  std::vector<std::string> rows;
  for (const auto& row : fp::forms::textBoxRows(text, kPanelTextWidth)) {
    if (static_cast<int>(rows.size()) == kPanelTextRows) break;
    rows.push_back(text.substr(row.start, row.length));
    rows.back().resize(kPanelTextWidth, ' ');
  }
  return rows;
}

void toMainForm(Pty& app) {
  waitForBox(app, "   FROM YOUR SYSTEM. USE IT WITH CARE.", "no caution box");
  app.key(Key::kEnter);
  expect(app.waitFor([](const Screen& s) { return s.contains(".COM") && s.contains("NOTES.TXT"); }),
         app, "no main form");
}

void closeWithExit(Pty& app) {
  app.alt('e');
  waitForBox(app, "THANK YOU FOR USING A VESKARIN PRODUCT.", "no closing box");
}

void endProgram(Pty& app) {
  app.key(Key::kEnter);
  expect(app.waitExit().has_value(), app, "the program did not end");
}

// A run of its own: the help panel with its second topic, then EXIT.
Shot captureHelp(const std::string& program) {
  Pty app = Pty::start(program, {.cwd = kDemo});
  toMainForm(app);
  app.alt('h');
  expect(app.waitForText("CLOSE HELP"), app, "no HELP menu");
  app.key(Key::kDown);
  app.key(Key::kEnter);
  // The topic's text is composed in steps: the picture is of the last.
  const std::vector<std::string> rows = panelRows(fp::help::Topic::kInterface);
  expect(app.waitFor([&](const Screen& s) {
    if (s.contains("CLOSE HELP")) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (s.rowCp850(kPanelTextTop + static_cast<int>(i)).substr(kPanelTextLeft, kPanelTextWidth) !=
          rows[i]) {
        return false;
      }
    }
    return true;
  }),
         app, "no help panel");
  Shot help{"HELP: the panel, USING THE INTERFACE", app.screen(), "help-panel.svg"};
  closeWithExit(app);
  endProgram(app);
  return help;
}

// A run of its own: the warning for a file typed by its alias, which names the file behind it,
// then Cancel and EXIT.
Shot captureAliasWarning(const std::string& program) {
  Pty app = Pty::start(program, {.cwd = kDemo});
  toMainForm(app);
  app.text(kAliasTarget);
  expect(app.waitForText(kAliasTarget), app, "the alias was not typed");
  app.alt('w');
  waitForBox(app, "OK TO CONTINUE.", "no warning for the alias");
  Shot warning{"WIPE on an alias: the warning names the file behind it", app.screen(),
               "warning-alias.svg"};
  app.pause(kReadingTime);
  app.key(Key::kEscape);
  expect(app.waitFor([](const Screen& s) { return !s.contains("WARNING!"); }), app,
         "the warning stayed");
  closeWithExit(app);
  endProgram(app);
  return warning;
}

std::vector<Shot> captureWipe(const std::string& program) {
  Pty app = Pty::start(program, {.cwd = kDemo});
  std::vector<Shot> shots;

  waitForBox(app, "   FROM YOUR SYSTEM. USE IT WITH CARE.", "no caution box");
  shots.push_back({"At start: the caution box", app.screen(), ""});

  toMainForm(app);
  app.text(kTarget);
  // The caret, placed last, stands behind the typed path.
  expect(app.waitFor([](const Screen& s) {
    return s.contains(kTarget) && s.cursorRow == 7 && s.cursorCol == 18 + 24;
  }),
         app, "the path was not typed");
  shots.push_back({"The main form, a path typed in", app.screen(), "main-form.svg"});

  app.alt('w');
  waitForBox(app, "OK TO CONTINUE.", "no warning");
  shots.push_back({"WIPE: the warning", app.screen(), "warning.svg"});

  app.pause(kReadingTime);
  app.key(Key::kEnter);
  waitForBox(app, "HAS BEEN REMOVED", "no removal message");
  shots.push_back({"OK: the removal message", app.screen(), ""});

  app.key(Key::kEnter);
  // The refreshed file list starts with the next name (its first row is screen row 10).
  expect(app.waitFor([](const Screen& s) {
    auto next = s.find("NOTES.TXT");
    return next && next->first == 10;
  }),
         app, "the file list still shows the file");
  closeWithExit(app);
  shots.push_back({"EXIT: the closing box", app.screen(), ""});
  endProgram(app);
  return shots;
}

// The README's section: each screen as text, under its picture where it has one.
std::string section(const Shot& shot, const std::string& pictures) {
  std::string out = "**" + shot.title + "**\n\n";
  if (!shot.picture.empty())
    out += "![" + shot.title + "](" + pictures + "/" + shot.picture + ")\n\n";
  return out + "```text\n" + text(shot.screen) + "```\n\n";
}

// Mounts of this process alone, and /tmp a tmpfs among them; false where the kernel refuses.
bool privateTmp() {
  // The user stays itself in its namespace: the program runs with the same ids.
  if (!fp::testing::unshareMounts().empty()) return false;
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("fp-capture", "/tmp", "tmpfs", 0, "mode=1777") == 0;
}

// Where /tmp is the machine's: one capture at a time, on a lock that leaves nothing behind: the
// lock of /tmp itself, which every user may open for reading.
int lockSharedTmp() {
  const char* path = "/tmp";
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
    std::perror(path);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: capture_screens PROGRAM PICTURES\n");
    return 2;
  }
  // Both are held open: the tmpfs over /tmp may hide the places they were named by.
  const int programFd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int picturesFd = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (programFd < 0 || picturesFd < 0) {
    std::perror("capture_screens: the program or the folder of pictures");
    return 1;
  }
  const auto held = [](int fd) { return fs::path("/proc/self/fd") / std::to_string(fd); };
  std::string program = fs::absolute(argv[1]).string();
  const bool ownTmp = privateTmp();
  if (ownTmp) {
    program = "/tmp/filepurge";
    std::error_code failed;
    fs::copy_file(held(programFd), program, failed);
    if (!failed) fs::permissions(program, fs::perms::owner_all, fs::perm_options::add, failed);
    if (failed) {
      std::fprintf(stderr, "capture_screens: cannot copy the program: %s\n",
                   failed.message().c_str());
      return 1;
    }
  } else if (lockSharedTmp() < 0) {
    return 1;
  }
  // On the machine's /tmp the directory is removed only when an earlier capture made it: its
  // mark says so.
  const fs::path mark = kDemo / ".made-by-capture-screens";
  if (!ownTmp && fs::exists(kDemo) && !fs::exists(mark)) {
    std::fprintf(stderr, "capture_screens: %s exists and is not ours; not touching it\n",
                 kDemo.c_str());
    return 1;
  }
  fs::remove_all(kDemo);
  fs::create_directories(kDemo / "OLD");
  if (!ownTmp) std::ofstream{mark};
  writeFile(kDemo / "LETTER.TXT", 2345);
  writeFile(kDemo / "NOTES.TXT", 120);
  writeFile(kDemo / "REPORT.DOC", 5000);
  writeFile(kDemo / "OLD" / kAliasHostName, 800);
  int status = 0;
  try {
    Shot help = captureHelp(program);
    Shot alias = captureAliasWarning(program);
    std::vector<Shot> shots = captureWipe(program);
    shots.insert(shots.begin() + 2, std::move(help));
    shots.insert(shots.begin() + 4, std::move(alias));  // after the warning
    std::string out;
    for (const Shot& shot : shots) {
      out += section(shot, "doc/screens");
      if (shot.picture.empty()) continue;
      std::ofstream picture(held(picturesFd) / shot.picture);
      picture << fp::readme::screenPicture(shot.screen, shot.title);
      if (!picture.flush())
        throw Failed{"cannot write " + std::string(argv[2]) + "/" + shot.picture};
    }
    std::fputs(out.c_str(), stdout);
  } catch (const Failed& failed) {
    std::fprintf(stderr, "capture_screens: %s\n", failed.what.c_str());
    status = 1;
  }
  fs::remove_all(kDemo);
  return status;
}
