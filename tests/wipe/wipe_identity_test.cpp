// The wipe reaches exactly its file: another program that moves names about in the directory,
// holds the file locked or runs it never gets another file overwritten or deleted, nor a
// removal reported that did not happen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/immutable_file.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"
#include "test_content.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::Refusal;
using disk::testing::LockHolder;
using disk::testing::LockKind;
using disk::testing::readAll;
using testing::Answer;
using testing::secret;
using testing::WipeForm;

const std::string kRemoved = "C:\\D\\A.TXT HAS BEEN REMOVED";
const std::string kLiesInBuffer = "\n\rTHE FILE NOW LIES IN C:\\D\\SCRIVOLD.BFR";
const std::string kMovedFromBuffer =
    "\n\rANOTHER PROGRAM MOVED OR DELETED THE FILE FROM C:\\D\\SCRIVOLD.BFR";
const std::string kNotReady = "DISK NOT READY CHECK DRIVE DOOR\n\rTHEN PRESS OK";
// The same after the rename: the box says where the file lies, before its instruction.
const std::string kNotReadyRenamed =
    "DISK NOT READY CHECK DRIVE DOOR" + kLiesInBuffer + "\n\rTHEN PRESS OK";

// The witnessed C:\D\A.TXT, and a file outside its directory.
struct Scene : testing::WitnessedTarget {
  Scene() { outside = w.drives().write('C', "else/out.txt", "the outside file"); }
  // Another program puts a hard link to the outside file under the buffer name.
  void swapInOutside() {
    const auto link = w.drives().root('C') / "d" / "link.tmp";
    fs::create_hard_link(outside, link);
    fs::rename(link, buffer());
  }
  std::vector<std::string> afterWarning() {
    auto texts = w.shown();
    texts.erase(texts.begin());
    return texts;
  }

  fs::path outside;
};

// The file that another program puts under the buffer name is not even opened: an open for
// writing alone wakes the programs that watch it (a sync tool takes it for changed).
TEST(WipeIdentity, AnotherFileSwappedInWhileARetryMessageIsOpenIsNeverTouched) {
  Scene s;
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text != kNotReadyRenamed) return;
    s.swapInOutside();
    ::inotify_add_watch(watch, s.outside.c_str(), IN_OPEN | IN_MODIFY);
  });
  s.w.start();
  s.w.faults().failCall(HostOperation::write, 3, Refusal::notReady);
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.afterWarning(), (std::vector<std::string>{
                                  kNotReadyRenamed, "PATH/FILE ACCESS ERROR OPERATION TERMINATED" +
                                                        kMovedFromBuffer}));
  char events[1024];
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "the outside file was opened";
  ::close(watch);
  EXPECT_EQ(readAll(s.outside), "the outside file");
  EXPECT_EQ(readAll(s.buffer()), "the outside file") << "the name another program gave stays";
  EXPECT_FALSE(s.w.files().isOpen(3));
}

TEST(WipeIdentity, ABufferFileMovedAwayAtARetryIsNotFoundAndNoneIsMade) {
  Scene s;
  const auto moved = s.w.drives().root('C') / "else" / "moved";
  s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text == kNotReadyRenamed) fs::rename(s.buffer(), moved);
  });
  s.w.start();
  s.w.faults().failCall(HostOperation::write, 3, Refusal::notReady);
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  // The box no longer says the file lies under the buffer name: it does not.
  EXPECT_EQ(s.afterWarning(),
            (std::vector<std::string>{kNotReadyRenamed,
                                      "FILE NOT FOUND OPERATION TERMINATED" + kMovedFromBuffer}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(s.buffer()))) << "the retry made a buffer file";
  EXPECT_EQ(readAll(moved).substr(0, 2000), std::string(2000, ' '));
  EXPECT_EQ(readAll(moved).substr(2000), secret(5000).substr(2000));
}

TEST(WipeIdentity, AFileRenamedToTheBufferNameDuringTheOverwriteIsLeftInPlace) {
  Scene s;
  s.w.start();
  s.w.faults().beforeCall(HostOperation::write, 3, [&] { s.swapInOutside(); });
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(
      s.afterWarning(),
      std::vector<std::string>{"PATH/FILE ACCESS ERROR OPERATION TERMINATED" + kMovedFromBuffer});
  EXPECT_EQ(readAll(s.buffer()), "the outside file");
  EXPECT_EQ(readAll(s.outside), "the outside file");
  EXPECT_EQ(readAll(s.w.drives().root('C') / "witness"), std::string(5000, ' '))
      << "the renamed file was overwritten through its own descriptor";
}

TEST(WipeIdentity, AStaleDirectoryDescriptorIsWalkedAgainByItsDosPath) {
  Scene s;
  s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    // The next look into the directory is the reopen's: its descriptor answers as one whose
    // medium went and came back.
    if (box.text == kNotReadyRenamed)
      s.w.faults().failCall(HostOperation::lookup, 1, Refusal::notReady);
  });
  s.w.start();
  s.w.faults().failCall(HostOperation::write, 3, Refusal::notReady);
  const int walksBefore = s.w.faults().calls(HostOperation::openDirectory);
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.afterWarning(), (std::vector<std::string>{kNotReadyRenamed, kRemoved}));
  EXPECT_EQ(readAll(s.w.drives().root('C') / "witness"), std::string(5000, ' '));
  EXPECT_GT(s.w.faults().calls(HostOperation::openDirectory), walksBefore);
}

TEST(WipeIdentity, TheDirectoryIsSyncedAfterTheRenameAndTheDeleteAndAFailedSyncIsAFailure) {
  const struct {
    int nth;  // the failing sync; 0: none fails
    Refusal refusal;
    std::vector<std::string> boxes;
    int syncs;
    std::size_t writes;
  } cases[] = {
      {0, Refusal::none, {kRemoved}, 2, 5},
      {1, Refusal::deviceError, {"DEVICE I/O ERROR OPERATION TERMINATED" + kLiesInBuffer}, 1, 0},
      // After the delete the content lies nowhere.
      {2, Refusal::deviceError, {"DEVICE I/O ERROR OPERATION TERMINATED"}, 2, 5},
      // A second sync may answer success for what the first lost: after the rename the retry
      // goes on at the overwrite, whose delete makes the directory durable afresh; after the
      // delete nothing is left to make again, and the wipe ends.
      {1, Refusal::notReady, {kNotReadyRenamed, kRemoved}, 2, 5},
      {2, Refusal::notReady, {"DISK NOT READY OPERATION TERMINATED"}, 2, 5},
  };
  for (const auto& c : cases) {
    Scene s;
    s.w.start();
    s.w.faults().clearRecord();
    if (c.nth > 0) s.w.faults().failCall(HostOperation::syncDirectory, c.nth, c.refusal);
    s.w.pressWipe("C:\\D\\A.TXT", std::vector<Answer>(c.boxes.size() + 1, Answer::kOk));
    const std::string where = std::to_string(c.nth) + " " + std::string(refusalName(c.refusal));
    EXPECT_EQ(s.afterWarning(), c.boxes) << where;
    EXPECT_EQ(s.w.faults().calls(HostOperation::syncDirectory), c.syncs) << where;
    EXPECT_EQ(s.w.faults().writes().size(), c.writes) << where;
  }
}

// A file another program holds is refused before anything happens to it, and OK after the
// lock has gone destroys it.
TEST(WipeIdentity, ALockedFileIsRefusedAtTheCheckAndOkAfterTheLockWentRemovesIt) {
  for (const LockKind kind :
       {LockKind::flockShared, LockKind::flockExclusive, LockKind::posixRead, LockKind::ofdWrite}) {
    Scene s;
    LockHolder holder(s.target.string(), kind);
    ASSERT_TRUE(holder.locked());
    bool bufferWhileOpen = true;
    bool targetWhileOpen = false;
    s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (!box.text.starts_with("PERMISSION DENIED")) return;
      bufferWhileOpen = fs::exists(s.buffer());
      targetWhileOpen = readAll(s.target) == secret(5000);
      holder.release();
    });
    s.w.start();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
    const int k = static_cast<int>(kind);
    EXPECT_EQ(
        s.afterWarning(),
        (std::vector<std::string>{
            "PERMISSION DENIED\n\rANOTHER PROGRAM HAS THE FILE OPEN.\n\rTHEN PRESS OK", kRemoved}))
        << k;
    EXPECT_FALSE(bufferWhileOpen) << k;
    EXPECT_TRUE(targetWhileOpen) << k;
    EXPECT_EQ(readAll(s.w.drives().root('C') / "witness"), std::string(5000, ' ')) << k;
  }
}

TEST(WipeIdentity, ARunningProgramIsRefusedAtTheCheck) {
  WipeForm w;
  const auto file = w.drives().root('C') / "prog";
  disk::testing::RunningProgram program(file);
  if (!program.running()) GTEST_SKIP() << "no program can run from the temporary directory";
  w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text.starts_with("PERMISSION DENIED")) program.stop();
  });
  w.start();
  w.pressWipe("C:\\PROG", {Answer::kOk, Answer::kOk, Answer::kOk});
  auto shown = w.shown();
  shown.erase(shown.begin());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "PERMISSION DENIED\n\rANOTHER PROGRAM HAS THE FILE OPEN.\n\rTHEN PRESS OK",
                       "C:\\PROG HAS BEEN REMOVED"}));
  EXPECT_FALSE(fs::exists(file));
}

TEST(WipeIdentity, AnImmutableFileIsAnAccessErrorAndStaysUntouchedUnderItsOwnName) {
  FP_NEEDS_ROOT("marking a file immutable");
  Scene s;
  testing::ImmutableFile immutable(s.target);
  if (!immutable.ok()) GTEST_SKIP() << "the file system here keeps no immutable mark";
  s.w.start();
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.afterWarning(),
            std::vector<std::string>{"PATH/FILE ACCESS ERROR OPERATION TERMINATED"});
  EXPECT_EQ(readAll(s.target), secret(5000));
  EXPECT_FALSE(fs::exists(s.buffer()));
}

// On a full disk (the host's answer: an overwrite in place of what the disk holds needs no new
// room on a tmpfs), the DISK FULL message stays open while another program swaps the name.
TEST(WipeIdentity, OnAFullDiskAHardLinkSwappedInAtTheRetryIsNeverOverwritten) {
  FP_NEEDS_ROOT("mounting file systems");
  WipeForm w({{disk::DriveKind::removable, ""}});
  testing::runWithMounts([&]() -> std::string {
    const auto root = w.drives().root('D');
    if (!testing::mountTmpfs(root.string(), "size=256k")) return "skip: tmpfs cannot be mounted";
    fs::create_directory(root / "d");
    fs::create_directory(root / "else");
    const auto outside = w.drives().write('D', "else/out.txt", "the outside file");
    w.drives().write('D', "d/a.txt", std::string(64 << 10, 's'));
    w.faults().failCall(disk::HostOperation::write, 1, disk::Refusal::diskFull);
    w.drives().table().refresh();
    w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (!box.text.starts_with("DISK FULL")) return;
      fs::remove(root / "d" / "SCRIVOLD.BFR");
      fs::create_hard_link(outside, root / "d" / "SCRIVOLD.BFR");
    });
    w.start();
    const std::string warning = w.warning("D:\\D\\A.TXT");
    w.pressWipe("D:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
    std::string out = w.unexpectedBoxes(
        {warning,
         "DISK FULL INSERT FORMATTED DISK\n\rTHE FILE NOW LIES IN "
         "D:\\D\\SCRIVOLD.BFR\n\rTHEN PRESS OK",
         "PATH/FILE ACCESS ERROR OPERATION TERMINATED\n\rANOTHER PROGRAM MOVED OR DELETED "
         "THE FILE FROM D:\\D\\SCRIVOLD.BFR"});
    if (readAll(outside) != "the outside file") out += "the outside file was written\n";
    if (!fs::exists(root / "d" / "SCRIVOLD.BFR")) out += "the outside file's link was deleted\n";
    ::umount(root.c_str());
    return out;
  });
}

}  // namespace
}  // namespace fp::wipe
