// File selection on the real program: the three lists worked with the keyboard alone and with
// the mouse alone over a directory tree that is the working directory, the drive list's
// drop-down, and (as root, in a mount namespace of its own) a second drive.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "e2e/own_mounts.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// A tree under /tmp with a name that is a short name already, so that the program shows the
// working directory as C:\TMP\ and that name upper-cased:
//   A.TXT   DOCS\LETTER.TXT   DOCS\OLD\OLD.TXT
class Tree {
 public:
  Tree() {
    char pattern[] = "/tmp/fXXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    write("a.txt");
    write("docs/letter.txt");
    write("docs/old/old.txt");
    std::string name = path_.filename().string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    dos_ = "C:\\TMP\\" + name;
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  // The working directory as the program shows it: C:\TMP\FABC123.
  const std::string& dos() const { return dos_; }
  // The name it shows in Dir1.
  std::string name() const { return dos_.substr(7); }

 private:
  void write(const std::string& relative) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << "x";
  }
  fs::path path_;
  std::string dos_;
};

Pty startAt(const fs::path& cwd) {
  return startToMainForm(cwd);
}

bool shows(Pty& app, const std::string& text) {
  return app.waitForText(text);
}

// File1 shows exactly one of the tree's files: `name`.
bool file1Shows(Pty& app, const std::string& name) {
  return app.waitFor([&](const Screen& s) {
    int found = 0;
    for (const char* file : {"A.TXT", "LETTER.TXT", "OLD.TXT"}) found += s.contains(file);
    return found == 1 && s.contains(name);
  });
}

TEST(SelectionOnTheRealProgram, TheKeyboardAloneReachesAFileAndFile1FollowsEveryChange) {
  Tree tree;
  Pty app = startAt(tree.path());
  ASSERT_TRUE(file1Shows(app, "A.TXT")) << app.dump();

  // Dir1 (selwipe, Drive1, Dir1) is on the working directory; DOCS is the entry below it.
  app.key(Key::kTab);
  app.key(Key::kTab);
  app.key(Key::kDown);
  app.key(Key::kEnter);
  ASSERT_TRUE(file1Shows(app, "LETTER.TXT")) << app.dump();
  app.key(Key::kDown);  // OLD
  app.key(Key::kEnter);
  ASSERT_TRUE(file1Shows(app, "OLD.TXT")) << app.dump();
  // Up to the working directory: C:\, TMP, the tree, DOCS, OLD.
  app.key(Key::kHome);
  app.key(Key::kDown);
  app.key(Key::kDown);
  app.key(Key::kEnter);
  ASSERT_TRUE(file1Shows(app, "A.TXT")) << app.dump();
  app.key(Key::kDown);  // DOCS again
  app.key(Key::kEnter);
  ASSERT_TRUE(file1Shows(app, "LETTER.TXT")) << app.dump();

  app.key(Key::kTab);   // File1
  app.key(Key::kDown);  // picks its first file
  EXPECT_TRUE(shows(app, tree.dos() + "\\DOCS\\LETTER.TXT")) << app.dump();
}

TEST(SelectionOnTheRealProgram, TheMouseAloneReachesAFile) {
  Tree tree;
  Pty app = startAt(tree.path());
  ASSERT_TRUE(shows(app, "   DOCS")) << app.dump();
  const auto docs = app.screen().find("   DOCS");
  ASSERT_TRUE(app.doubleClick(docs->first, docs->second + 3)) << "no mouse reports asked for";
  ASSERT_TRUE(file1Shows(app, "LETTER.TXT")) << app.dump();
  const auto letter = app.screen().find("LETTER.TXT");
  ASSERT_TRUE(app.click(letter->first, letter->second));
  EXPECT_TRUE(shows(app, tree.dos() + "\\DOCS\\LETTER.TXT")) << app.dump();

  // The same drive chosen again in the drop-down changes nothing. Drive1 is the row with the
  // drop-down arrow; the open list shows its drives from two rows below it.
  const auto arrow = app.screen().find("↓");
  ASSERT_TRUE(arrow) << app.dump();
  const int row = arrow->first;
  const int col = arrow->second - 5;
  const Screen closed = app.screen();
  ASSERT_TRUE(app.click(row, col));
  ASSERT_TRUE(app.waitFor([&](const Screen& s) {
    return s.rowText(row + 2).find("C:") != std::string::npos;
  })) << app.dump();
  ASSERT_TRUE(app.click(row + 2, col));
  EXPECT_TRUE(app.waitFor([&](const Screen& s) {
    for (int r = row; r < row + 4; ++r)
      if (s.rowText(r) != closed.rowText(r)) return false;
    return true;
  })) << "closed, on C: still\n"
      << app.dump();
  EXPECT_TRUE(shows(app, tree.dos() + "\\DOCS\\LETTER.TXT")) << "selwipe kept\n" << app.dump();
  EXPECT_TRUE(file1Shows(app, "LETTER.TXT")) << app.dump();
}

// Mounts of this process and its children only: a tmpfs over /mnt, and one at /mnt/data that
// the program lists as drive D:.
class SecondDrive {
 public:
  std::string prepare() {
    if (std::string why = takeOwnMounts(); !why.empty()) return why;
    if (!testing::mountTmpfs("/mnt", "size=1m")) return "no tmpfs over /mnt";
    mnt_ = true;
    fs::create_directory("/mnt/data");
    if (!testing::mountTmpfs("/mnt/data", "size=1m")) return "no tmpfs drive";
    data_ = true;
    std::ofstream("/mnt/data/note.txt") << "x";
    return {};
  }
  void takeOut() {
    if (data_ && ::umount2("/mnt/data", MNT_DETACH) == 0) data_ = false;
  }
  ~SecondDrive() {
    takeOut();
    if (mnt_) ::umount2("/mnt", MNT_DETACH);
  }

 private:
  bool mnt_ = false;
  bool data_ = false;
};

TEST(SelectionOnTheRealProgram, ASecondDriveIsChosenInTheDropDownAndItsMediumCanGo) {
  SecondDrive drive;
  if (const std::string why = drive.prepare(); !why.empty()) GTEST_SKIP() << why;
  Tree tree;
  Pty app = startAt(tree.path());

  // Drive1 with the keys: Tab to it, Enter opens the list, Down to D:, Enter picks it.
  app.key(Key::kTab);
  app.key(Key::kEnter);
  ASSERT_TRUE(shows(app, "D:")) << app.dump();
  app.key(Key::kDown);
  app.key(Key::kEnter);
  ASSERT_TRUE(shows(app, "NOTE.TXT")) << app.dump();
  EXPECT_TRUE(app.screen().contains("D:\\")) << "Dir1 on D:\\\n" << app.dump();

  const auto note = app.screen().find("NOTE.TXT");
  ASSERT_TRUE(note) << app.dump();
  ASSERT_TRUE(app.click(note->first, note->second));
  ASSERT_TRUE(shows(app, "D:\\NOTE.TXT")) << app.dump();

  // The medium goes; a pattern button re-reads the listing: the condition is reported, and the
  // program goes on.
  drive.takeOut();
  const auto txt = app.screen().find("( ) .TXT");
  ASSERT_TRUE(txt) << app.dump();
  ASSERT_TRUE(app.click(txt->first, txt->second + 4)) << app.dump();
  ASSERT_TRUE(shows(app, "DISK NOT READY")) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("DISK NOT READY"); }))
      << app.dump();
  exitThroughTheClosingBox(app);
}

}  // namespace
}  // namespace fp::e2e
