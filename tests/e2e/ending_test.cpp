// How the real program ends other than through EXIT: a terminal that goes away, whether or not
// its SIGHUP reaches the program; signals that come while a wipe runs, which wait for it; a
// terminal that reads nothing, which holds nothing up; and stops and ends on terminals whose
// description has no alternate screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "e2e/given_back.h"
#include "e2e/harness/pty.h"
#include "e2e/harness/sync_holder.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kHangUpStatus = 128 + SIGHUP;

// The share done that the progress box shows (its row 13, the number before the '%').
std::optional<int> progressShown(const Screen& s) {
  const std::string row = s.rowCp850(13);
  const std::size_t percent = row.find('%');
  if (percent == std::string::npos || !s.contains("BIG.DAT")) return std::nullopt;
  std::size_t from = percent;
  while (from > 0 && row[from - 1] >= '0' && row[from - 1] <= '9') --from;
  int share = -1;
  std::from_chars(row.data() + from, row.data() + percent, share);
  return share;
}

// Bytes of a file at a few places: its first, one in the middle, its last.
std::string sampled(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open";
  const auto size = static_cast<off_t>(fs::file_size(file));
  std::string out;
  for (const off_t at : {off_t{0}, size / 2, size - 1}) {
    char byte = 0;
    out += ::pread(fd, &byte, 1, at) == 1 ? byte : '?';
  }
  ::close(fd);
  return out;
}

class EndingTest : public ::testing::Test {
 protected:
  // A large file with every block allocated, and a second name that keeps its inode reachable
  // so that the overwrite can be read back after the wipe.
  fs::path bigFile(off_t size) {
    fs::path file = dir_.write("big.dat", "");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::posix_fallocate(fd, 0, size), 0) << "room for the file in " << dir_.path();
    ::close(fd);
    fs::create_hard_link(file, witness_);
    return file;
  }

  // Starts the wipe of big.dat and waits until its overwrite is under way.
  static void wipeUntilUnderWay(Pty& app) {
    app.text("big.dat");
    ASSERT_TRUE(app.waitForText("big.dat")) << app.dump();
    app.alt('w');
    ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
    app.pause(kReadingTime);
    app.key(Key::kEnter);
    ASSERT_TRUE(app.waitFor([](const Screen& s) { return progressShown(s).has_value(); }, 30s))
        << app.dump();
  }

  void expectWiped(const fs::path& target) {
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(dir_.path() / "SCRIVOLD.BFR"));
    EXPECT_EQ(sampled(witness_), "   ") << "the overwrite ran to its end";
  }

  // The program's terminal, shared with whoever started it (a shell), is never made
  // non-blocking: the shell would find it so after the program ended.
  static void expectTerminalSharedAsFound(const Pty& app) {
    for (const int fd : {0, 1, 2}) {
      const std::optional<int> flags = app.statusFlags(fd);
      ASSERT_TRUE(flags) << "descriptor " << fd;
      EXPECT_EQ(*flags & O_NONBLOCK, 0) << "descriptor " << fd;
    }
  }

  disk::testing::TempDir dir_{"fp-e2e-ending-"};
  const fs::path witness_ = dir_.path() / "witness.lnk";
};

struct HangUp {
  const char* name;
  bool ownSession;
  bool sighupIgnored;
  bool atCautionBox;
  ExitStatus status;
};

TEST_F(EndingTest, ATerminalThatGoesAwayEndsTheProgramAtOnce) {
  const HangUp cases[] = {
      {"setsid, SIGHUP ignored", true, true, false, ExitStatus::code(kHangUpStatus)},
      {"setsid, SIGHUP ignored, at the caution box", true, true, true,
       ExitStatus::code(kHangUpStatus)},
      {"setsid", true, false, false, ExitStatus::code(kHangUpStatus)},
      {"nohup", false, true, false, ExitStatus::code(kHangUpStatus)},
      {"SIGHUP reaches it", false, false, false, ExitStatus::killedBy(SIGHUP)},
  };
  for (const HangUp& c : cases) {
    SCOPED_TRACE(c.name);
    Options options{.cwd = dir_.path(), .ownSession = c.ownSession};
    if (c.sighupIgnored) options.ignoredSignals = {SIGHUP};
    Pty app = Pty::start(FILEPURGE_PROGRAM, options);
    if (c.atCautionBox)
      ASSERT_TRUE(app.waitForText("CAUTION!")) << app.dump();
    else
      closeCautionBox(app);
    app.closeTerminal();
    EXPECT_EQ(app.waitExit(1s), c.status);
  }
}

// The wipes below are held inside the sync of their overwrite, as a slow disk would hold them,
// for as long as the test needs to act while they are under way: a file of 64 MiB or more shows
// its progress box, all written, while it is made durable.
constexpr off_t kHeldWipe = off_t{64} << 20;

TEST_F(EndingTest, AWipeUnderWayFinishesBeforeTheProgramEndsWithItsTerminal) {
  const fs::path target = bigFile(kHeldWipe);
  SyncHolder held(target);
  Pty app =
      startToMainForm(dir_.path(), held.addTo({.ownSession = true, .ignoredSignals = {SIGHUP}}));
  wipeUntilUnderWay(app);
  ASSERT_TRUE(held.waitReached()) << app.dump();
  app.closeTerminal();
  held.release();
  EXPECT_EQ(app.waitExit(120s), ExitStatus::code(kHangUpStatus));
  expectWiped(target);
}

TEST_F(EndingTest, ASignalDuringTheOverwriteWaitsForTheWipeAndThenEndsTheProgram) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    const fs::path target = bigFile(kHeldWipe);
    SyncHolder held(target);
    Pty app = startToMainForm(dir_.path(), held.addTo({}));
    wipeUntilUnderWay(app);
    ASSERT_TRUE(held.waitReached()) << app.dump();
    app.signal(sig);
    // The progress box stays while the wipe goes on.
    EXPECT_TRUE(app.running());
    EXPECT_TRUE(app.screen().contains("%")) << app.dump();
    held.release();
    EXPECT_EQ(app.waitExit(120s), ExitStatus::killedBy(sig)) << app.dump();
    expectGivenBack(app);
    // The removal message never came: the line left behind says what became of the file.
    EXPECT_FALSE(app.screen().contains("lies in")) << app.dump();
    EXPECT_TRUE(app.screen().contains("filepurge: the wipe ended:") &&
                app.screen().contains("has been removed"))
        << app.dump();
    expectWiped(target);
    fs::remove(witness_);
  }
}

TEST_F(EndingTest, ASignalEndsTheProgramAtOnceWhileItsTerminalReadsNothing) {
  // A stalled connection: the program's screens fill the terminal, which takes nothing more.
  // Its reset is kept for when the terminal reads again.
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    Pty app = startToMainForm(dir_.path());
    ASSERT_TRUE(app.blockOutput("\x0c")) << app.dump();
    expectTerminalSharedAsFound(app);
    app.signal(sig);
    EXPECT_EQ(app.waitExit(1s), ExitStatus::killedBy(sig)) << app.dump();
    app.releaseOutput();
    expectGivenBack(app);
  }
}

TEST_F(EndingTest, ASignalWhileTheTerminalReadsNothingEndsTheProgramOnceTheWipeIsDone) {
  // The terminal stops reading while the warning stands; OK still starts the wipe, whose
  // progress box finds no room on the terminal and holds nothing up.
  const fs::path target = bigFile(off_t{2} << 30);
  Pty app = startToMainForm(dir_.path());
  app.text("big.dat");
  ASSERT_TRUE(app.waitForText("big.dat")) << app.dump();
  app.alt('w');
  ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
  ASSERT_TRUE(app.blockOutput("\x0c")) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
  const fs::path buffer = dir_.path() / "SCRIVOLD.BFR";
  ASSERT_TRUE(app.waitFor([&](const Screen&) { return fs::exists(buffer); }, 10s))
      << "the wipe under way\n"
      << app.dump();
  app.signal(SIGTERM);
  EXPECT_EQ(app.waitExit(120s), ExitStatus::killedBy(SIGTERM)) << app.dump();
  expectWiped(target);
  app.releaseOutput();
  expectGivenBack(app);
}

TEST_F(EndingTest, ASignalWhileARetryBoxWaitsEndsTheProgramAndSaysWhereTheFileLies) {
  // The overwrite stops at the file size limit: DISK FULL, and the box waits for a new disk.
  // Nobody may ever answer it; the signal ends the program there, and the user must learn
  // where the file is now.
  const std::string content(20000, 'B');
  dir_.write("big.dat", content);
  Pty app = startToMainForm(dir_.path(), {.fileSizeLimit = 8000});
  app.text("big.dat");
  app.alt('w');
  ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("THEN PRESS OK")) << app.dump();
  app.signal(SIGTERM);
  EXPECT_EQ(app.waitExit(), ExitStatus::killedBy(SIGTERM)) << app.dump();
  expectGivenBack(app);
  // The note names the buffer in the file's own directory; the temporary directory's name is
  // an alias in the DOS view, which names nothing once the program has ended, so the note gives
  // the Linux path. A long path wraps onto the next row.
  std::string note = app.screen().rowText(0) + app.screen().rowText(1);
  note.erase(note.find_last_not_of(' ') + 1);
  EXPECT_EQ(note, "filepurge: the wipe did not end: the file now lies in " +
                      (dir_.path() / "SCRIVOLD.BFR").string())
      << app.dump();
  EXPECT_FALSE(fs::exists(dir_.path() / "big.dat"));
  EXPECT_EQ(fs::file_size(dir_.path() / "SCRIVOLD.BFR"), content.size());
}

// Terminals whose descriptions have no alternate screen: a stop and a continue must not switch
// to one, nor an end leave one that was never entered (libvterm then restores a cursor saved
// nowhere and leaves it hidden).
TEST_F(EndingTest, AStopAndAnEndLeaveATerminalWithoutAnAlternateScreenAsTheyFoundIt) {
  for (const char* term : {"vt220", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    Options options{.env = {{"TERM", term}}, .jobControl = true};
    Pty app = startToMainForm(dir_.path(), options);
    EXPECT_FALSE(app.screen().altScreen) << app.dump();
    app.signal(SIGTSTP);
    ASSERT_TRUE(app.waitStopped()) << app.dump();
    expectGivenBack(app);
    // The form stays on a terminal without an alternate screen: the repaint shows that the
    // program has the terminal again.
    const std::size_t before = app.bytesRead();
    app.signal(SIGCONT);
    ASSERT_TRUE(app.waitFor([&](const Screen& s) {
      return app.bytesRead() > before + 1000 && mainFormDrawn(s);
    })) << app.dump();
    EXPECT_FALSE(app.screen().altScreen) << app.dump();
    exitThroughTheClosingBox(app);
    expectGivenBack(app);

    Pty ended = startToMainForm(dir_.path(), options);
    ended.signal(SIGTERM);
    EXPECT_EQ(ended.waitExit(), ExitStatus::killedBy(SIGTERM)) << ended.dump();
    expectGivenBack(ended);
  }
}

}  // namespace
}  // namespace fp::e2e
