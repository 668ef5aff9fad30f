// The real program destroys the file its warning described and nothing else: a twin made while
// the warning is open stays whole, a file moved over the name gets a warning of its own, a
// name relative to another drive keeps the buffer on that drive, a leftover buffer file is
// named in the warning, a file open for writing elsewhere is refused until it is closed, a
// program that keeps opening the file ends nothing, and a read-only file keeps its name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "e2e/media_drives.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;

class PinnedWipe : public ::testing::Test {
 protected:
  std::string dosDirectory() const { return dosPathOnC(tmp_.path()); }

  disk::testing::TempDir tmp_{"fp-e2e-pin-"};
};

TEST_F(PinnedWipe, ATwinMadeWhileTheWarningIsOpenIsLeftWholeAndTheWarnedFileWiped) {
  const auto warned = tmp_.write("Report.txt", std::string(3000, 'R'));
  fs::create_hard_link(warned, tmp_.path() / "witness");
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, dosDirectory() + "\\report.txt");
  tmp_.write("report.txt", "another user's own");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("REPORT.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_EQ(readAll(tmp_.path() / "report.txt"), "another user's own");
  EXPECT_EQ(readAll(tmp_.path() / "witness"), std::string(3000, ' '));
  EXPECT_FALSE(fs::exists(warned));
}

TEST_F(PinnedWipe, AFileMovedOverTheNameWhileTheWarningIsOpenIsWarnedOfAgain) {
  tmp_.write("a.txt", "the warned file");
  const auto other = tmp_.write("b.txt", "the other file");
  fs::create_hard_link(other, tmp_.path() / "b.link");
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, dosDirectory() + "\\a.txt");
  ASSERT_FALSE(app.screen().contains("ITS OTHER NAMES")) << app.dump();
  fs::rename(other, tmp_.path() / "a.txt");  // as a sync tool or an editor's save does
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.contains("WARNING!") && s.contains("ITS OTHER NAMES (1)") &&
           s.contains("LOSE THEIR CONTENT TOO.") && s.contains("THIS IS ANOTHER FILE");
  })) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);  // as if the first box had not taken the first Enter: Cancel
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("WARNING!"); })) << app.dump();
  EXPECT_EQ(readAll(tmp_.path() / "a.txt"), "the other file");
  EXPECT_EQ(readAll(tmp_.path() / "b.link"), "the other file");
}

TEST_F(PinnedWipe, ALeftoverBufferFileIsNamedInTheWarningAndGoesToo) {
  tmp_.write("a.txt", "secret");
  tmp_.write("SCRIVOLD.BFR", std::string(2500, 'L'));
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, dosDirectory() + "\\a.txt");
  EXPECT_TRUE(app.screen().contains("SCRIVOLD.BFR, LEFT HERE BEFORE, GOES TOO.")) << app.dump();
  // The box stays as wide as the lines centred in it.
  EXPECT_TRUE(app.screen().contains("│   PRESSING O.K. WILL PERMANENTLY REMOVE   │")) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("A.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(tmp_.path() / "SCRIVOLD.BFR"));
}

TEST_F(PinnedWipe, AFileOpenForWritingElsewhereIsRefusedUntilItIsClosed) {
  const auto target = tmp_.write("a.txt", "being written");
  fs::create_hard_link(target, tmp_.path() / "witness");
  disk::testing::LockHolder writer(target.string(), disk::testing::LockKind::openForWriting);
  ASSERT_TRUE(writer.locked());
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, dosDirectory() + "\\a.txt");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("ANOTHER PROGRAM HAS THE FILE OPEN.")) << app.dump();
  EXPECT_FALSE(app.screen().contains("WRITE PROTECTION")) << app.dump();
  EXPECT_EQ(readAll(target), "being written") << "touched while another program writes it";
  writer.release();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("A.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_EQ(readAll(tmp_.path() / "witness"), std::string(13, ' '));
}

// D:A.TXT names D:'s current directory (its root): the buffer lies there, and a file under the
// buffer name in C:'s current directory is never touched.
TEST_F(PinnedWipe, ANameRelativeToAnotherDriveKeepsTheBufferOnThatDrive) {
  MediaDrives drives;
  if (const std::string why = drives.prepare({"d"}); !why.empty()) GTEST_SKIP() << why;
  const auto cBuffer = tmp_.write("SCRIVOLD.BFR", "not this wipe's buffer");
  { std::ofstream("/media/d/A.TXT") << std::string(3000, 'D'); }
  fs::create_hard_link("/media/d/A.TXT", "/media/d/witness");
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, "D:A.TXT");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("D:A.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_EQ(readAll(cBuffer), "not this wipe's buffer");
  EXPECT_EQ(readAll("/media/d/witness"), std::string(3000, ' '));
  EXPECT_FALSE(fs::exists("/media/d/A.TXT") || fs::exists("/media/d/SCRIVOLD.BFR"));
}

// A program that keeps opening the file for writing and closing it again (an editor's autosave,
// a sync tool): each of its opens while the wipe holds the file breaks the lease and waits, and
// the host's signal for it ends nothing. The wipe is refused while the file is open, or goes
// through; once the program stops, it completes.
TEST_F(PinnedWipe, AProgramThatKeepsOpeningTheFileEndsNothingAndTheWipeCompletesOnceItStops) {
  const auto target = tmp_.write("a.txt", std::string(300'000, 'K'));
  // Stopped at the latest when the test ends, however it ends.
  struct Opener {
    pid_t pid;
    void stop() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = 0;
    }
    ~Opener() { stop(); }
  } opener{::fork()};
  if (opener.pid == 0) {
    for (;;) {
      const int fd = ::open(target.c_str(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    }
  }
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, dosDirectory() + "\\a.txt");
  app.key(Key::kEnter);
  // Either the check finds the file open elsewhere and offers a retry, or the wipe took its
  // lease first and the other program waits in the kernel until the file has gone.
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.contains("HAS BEEN REMOVED") || s.contains("THEN PRESS OK");
  })) << app.dump();
  ASSERT_TRUE(app.running()) << app.dump();
  const bool refused = app.screen().contains("THEN PRESS OK");
  if (refused) {
    EXPECT_TRUE(app.screen().contains("ANOTHER PROGRAM HAS THE FILE OPEN.")) << app.dump();
    EXPECT_FALSE(app.screen().contains("WRITE PROTECTION")) << app.dump();
  }
  opener.stop();
  // Once it has stopped, the retry goes through. (Only one OK: a second one, sent on a box still
  // on the screen, would answer the removal message.)
  if (refused) app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("A.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_TRUE(app.running()) << app.dump();
  EXPECT_FALSE(fs::exists(target));
}

// A user's own read-only file (a download, a copy from read-only media) is refused before
// anything is done to it, under its own name and whole: it never becomes a leftover that stops
// the next wipe in its directory, which then goes through. As an ordinary user: root writes
// whatever the permission bits say.
TEST_F(PinnedWipe, AReadOnlyFileOfTheUsersOwnKeepsItsNameAndANeighbourIsWipedAfterIt) {
  FP_NEEDS_ROOT("becoming another user");
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv(1)";
  const uid_t nobody = 65534;
  const auto readOnly = tmp_.write("ro.txt", "a download");
  const auto neighbour = tmp_.write("b.txt", "the next one");
  ASSERT_EQ(::chown(tmp_.path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown(readOnly.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chown(neighbour.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const auto start = [&] {
    Options options{
        .cwd = tmp_.path(),
        .args = {"--reuid=65534", "--regid=65534", "--clear-groups", FILEPURGE_PROGRAM}};
    Pty app = Pty::start("/usr/bin/setpriv", std::move(options));
    closeCautionBox(app);
    return app;
  };
  {
    Pty app = start();
    showWarning(app, dosDirectory() + "\\ro.txt");
    app.key(Key::kEnter);
    ASSERT_TRUE(app.waitForText("PATH/FILE ACCESS ERROR OPERATION TERMINATED")) << app.dump();
    EXPECT_FALSE(app.screen().contains("LIES IN")) << app.dump();
    EXPECT_EQ(readAll(readOnly), "a download");
    EXPECT_FALSE(fs::exists(tmp_.path() / "SCRIVOLD.BFR"));
  }
  Pty app = start();
  showWarning(app, dosDirectory() + "\\b.txt");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("B.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(neighbour));
  EXPECT_EQ(readAll(readOnly), "a download");
}

}  // namespace
}  // namespace fp::e2e
