// What the wipe reports is what the disk holds: no other program gets into the file while it
// runs (its lease), the spaces are where the content lay (its size and its blocks) and the
// device gives them back (the read-back); where any of it fails, the wipe says so, where the
// file lies, and tries again, never "HAS BEEN REMOVED".

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/other_process.h"
#include "support/temp_dir.h"
#include "test_content.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::Lease;
using disk::PhysicalExtent;
using disk::Refusal;
using testing::Answer;
using testing::isThere;
using testing::WipeForm;

const std::string kRemoved = "C:\\D\\A.TXT HAS BEEN REMOVED";
const std::string kLiesInBuffer = "\n\rTHE FILE NOW LIES IN C:\\D\\SCRIVOLD.BFR";
const std::string kThenPressOk = "\n\rTHEN PRESS OK";

// A failure's box after the rename: its first lines, where the file lies, and the instruction.
std::string afterRename(std::string_view head) {
  return std::string(head) + kLiesInBuffer + kThenPressOk;
}

struct Scene : testing::WitnessedTarget {
  using WitnessedTarget::WitnessedTarget;
  // Presses WIPE, answers OK to the warning and to `boxes` boxes after it; the boxes after the
  // warning.
  std::vector<std::string> wipe(int boxes) {
    w.pressWipe("C:\\D\\A.TXT",
                std::vector<Answer>(static_cast<std::size_t>(boxes) + 1, Answer::kOk));
    auto shown = w.shown();
    shown.erase(shown.begin());
    return shown;
  }
};

// A program that opens the file while the wipe runs (a viewer, an editor's autosave, a sync
// tool woken by the wipe's own open) waits in the host until the delete is made; it gets in to
// a file that has no name and holds only spaces, and a writer that then cuts it cuts nothing of
// the content.
TEST(WipeLease, AProgramThatOpensTheFileDuringTheWipeWaitsAndFindsOnlySpacesWithoutAName) {
  for (const bool writes : {false, true}) {
    SCOPED_TRACE(writes ? "a writer" : "a reader");
    Scene s(false);
    std::optional<disk::testing::LateOpener> opener;
    s.w.start();
    s.w.faults().beforeCall(HostOperation::write, 1, [&] {
      opener.emplace(s.buffer(), writes);
      ASSERT_TRUE(opener->waitsForTheLease()) << "its open did not wait";
    });
    EXPECT_EQ(s.wipe(1), std::vector<std::string>{kRemoved});
    ASSERT_TRUE(opener);
    const auto found = opener->found();
    EXPECT_TRUE(found.opened);
    EXPECT_EQ(found.links, 0u);
    EXPECT_EQ(found.content, std::string(5000, ' '));
  }
}

// Another program that has the file open, for reading or for writing, is refused before
// anything is done to it, with what is wrong in the place of the write-protection advice; once
// it closed the file, OK wipes it.
TEST(WipeLease, AFileOpenElsewhereForReadingOrWritingIsRefusedAtTheCheck) {
  using disk::testing::LockKind;
  for (const LockKind kind : {LockKind::openForReading, LockKind::openForWriting}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Scene s;
    disk::testing::LockHolder holder(s.target.string(), kind);
    ASSERT_TRUE(holder.locked());
    bool untouched = false;
    s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (!box.text.starts_with("PERMISSION DENIED")) return;
      untouched = isThere(s.target) && !isThere(s.buffer());
      holder.release();
    });
    s.w.start();
    EXPECT_EQ(
        s.wipe(2),
        (std::vector<std::string>{
            "PERMISSION DENIED\n\rANOTHER PROGRAM HAS THE FILE OPEN." + kThenPressOk, kRemoved}));
    EXPECT_TRUE(untouched);
    EXPECT_TRUE(s.wiped());
  }
}

// Should the host take the lease back before the delete (its break time ran out on a long
// wipe): for a program that writes, the wipe fails and tries again, with the lease taken
// afresh; for one that only reads, it goes on, since what the disk holds is all the same. A
// writer still in the file when the retry takes the lease afresh has the file open.
TEST(WipeLease, ALeaseTakenBackForAWriterIsAFailureAndForAReaderIsNot) {
  const std::string writerLetIn =
      "PERMISSION DENIED\n\rANOTHER PROGRAM OPENED THE FILE FOR WRITING DURING THE WIPE." +
      kLiesInBuffer + kThenPressOk;
  // The lease is looked at when the buffer is opened (1) and before the delete (2).
  {
    Scene s;
    s.w.start();
    s.w.faults().clearRecord();
    s.w.faults().answerLeaseNow(2, Lease::lost);
    s.w.faults().answerLeaseNow(3, Lease::lost);  // still, at the retry's open
    EXPECT_EQ(s.wipe(2), (std::vector<std::string>{writerLetIn, kRemoved}));
    EXPECT_EQ(s.w.faults().calls(HostOperation::takeLease), 2) << "not taken again";
    EXPECT_TRUE(s.wiped());
  }
  {
    Scene s;
    s.w.start();
    s.w.faults().answerLeaseNow(2, Lease::lost);
    s.w.faults().answerLeaseNow(3, Lease::lost);
    s.w.faults().failCall(HostOperation::takeLease, 2, Refusal::sharing);
    EXPECT_EQ(s.wipe(3),
              (std::vector<std::string>{writerLetIn,
                                        "PERMISSION DENIED\n\rANOTHER PROGRAM HAS THE FILE OPEN." +
                                            kLiesInBuffer + kThenPressOk,
                                        kRemoved}));
    EXPECT_TRUE(s.wiped());
  }
  {
    Scene s;
    s.w.start();
    s.w.faults().answerLeaseNow(2, Lease::reader);
    EXPECT_EQ(s.wipe(1), std::vector<std::string>{kRemoved});
    EXPECT_TRUE(s.wiped());
  }
}

// The spaces must lie where the content lay: on a file system that keeps a file's blocks in
// place (ext4 here), a map of the file that changed during the wipe is a failure, and the retry,
// finding the blocks where they were, wipes. The same stretches on other blocks: the disk moved
// them; other stretches: another program changed the file.
TEST(WipeLease, SpacesThatDoNotLieWhereTheContentLayAreAFailure) {
  using Map = std::optional<std::vector<PhysicalExtent>>;
  const struct {
    const char* name;
    std::function<void(Map&)> change;
    std::string message;
  } cases[] = {
      {"other blocks", [](Map& map) { map->front().physical += 1 << 20; },
       "DISK-MEDIA ERROR\n\rTHE DISK MOVED THE FILE'S BLOCKS DURING THE WIPE."},
      {"no place told", [](Map& map) { map.reset(); },
       "DISK-MEDIA ERROR\n\rTHE DISK MOVED THE FILE'S BLOCKS DURING THE WIPE."},
      {"a stretch less", [](Map& map) { map->front().length -= 1; },
       "PERMISSION DENIED\n\rANOTHER PROGRAM CHANGED THE FILE DURING THE WIPE."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.w.start();
    s.w.faults().clearRecord();
    s.w.faults().changePhysicalMap(2, c.change);  // after the sync; the first is the check's
    const auto shown = s.wipe(2);
    ASSERT_EQ(shown, (std::vector<std::string>{afterRename(c.message), kRemoved}));
    EXPECT_TRUE(s.wiped());
  }
}

// A device that reports its writes done and keeps none of them: the spaces read back past the
// page cache are not there, and the wipe says so; a device that gives them back on the retry
// is wiped.
TEST(WipeLease, ADiskThatDidNotKeepTheSpacesIsNeverReportedWiped) {
  Scene s;
  s.w.start();
  s.w.faults().clearRecord();
  s.w.faults().answerReadBack(1, disk::ReadBack::notSpaces);
  EXPECT_EQ(s.wipe(2), (std::vector<std::string>{"DISK-MEDIA ERROR\n\rTHE DISK DID NOT KEEP WHAT "
                                                 "WAS WRITTEN." +
                                                     kLiesInBuffer + kThenPressOk,
                                                 kRemoved}));
  EXPECT_EQ(s.w.faults().calls(HostOperation::readBack), 2);
  EXPECT_TRUE(s.wiped());

  // A read-back the device fails proves nothing either: the wipe ends there, the file left
  // under the buffer name.
  Scene t;
  t.w.start();
  t.w.faults().failCall(HostOperation::readBack, 1, Refusal::deviceError);
  EXPECT_EQ(t.wipe(1),
            std::vector<std::string>{"DEVICE I/O ERROR OPERATION TERMINATED" + kLiesInBuffer});
  EXPECT_TRUE(isThere(t.buffer()));
}

// Where no lease can be had (another owner's file, a file system without leases), another
// program gets into the file: one that cuts it to nothing and gives it its size back makes the
// overwrite land on new blocks, or on none (a hole), and leaves the content on the old ones;
// one that cuts it during the overwrite stops it. None is reported removed. A file of another
// length than the one held when the overwrite begins is not written at all: what lies past the
// length held is that program's, and what it cut away lies where no overwrite reaches.
TEST(WipeLease, WithoutALeaseTheSizeAndTheBlocksCatchAProgramThatCutsTheFile) {
  const struct {
    const char* name;
    HostOperation before;
    int nth;
    std::uintmax_t length;  // what the program gives the file
    bool sizeBack;          // and then its size of 5000 again
  } cases[] = {
      {"cut before the overwrite", HostOperation::duplicate, 2, 0, false},
      {"cut short before the overwrite", HostOperation::duplicate, 2, 3000, false},
      {"grown before the overwrite", HostOperation::duplicate, 2, 6000, false},
      {"cut and grown back before the overwrite", HostOperation::duplicate, 2, 0, true},
      {"cut and grown back during the overwrite", HostOperation::write, 3, 0, true},
      {"cut during the overwrite", HostOperation::write, 3, 0, false},
      {"cut before the sync", HostOperation::sync, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.w.start();
    s.w.faults().answerTakeLease(1, Lease::none);
    s.w.faults().beforeCall(c.before, c.nth, [&] {
      fs::resize_file(s.buffer(), c.length);
      if (c.sizeBack) fs::resize_file(s.buffer(), 5000);
    });
    std::optional<std::size_t> writtenByTheFailure;
    s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (!writtenByTheFailure && box.text.starts_with("PERMISSION DENIED"))
        writtenByTheFailure = s.w.faults().writes().size();
    });
    const auto shown = s.wipe(11);  // every retry, and the end
    if (c.before == HostOperation::duplicate && !c.sizeBack) {
      EXPECT_EQ(writtenByTheFailure, std::optional<std::size_t>{0});
    }
    ASSERT_EQ(shown.size(), 11u);
    EXPECT_EQ(
        shown.front(),
        afterRename("PERMISSION DENIED\n\rANOTHER PROGRAM CHANGED THE FILE DURING THE WIPE."));
    EXPECT_EQ(shown.back(),
              "PERMISSION DENIED OPERATION TERMINATED\n\rANOTHER PROGRAM CHANGED "
              "THE FILE DURING THE WIPE." +
                  kLiesInBuffer);
    EXPECT_TRUE(isThere(s.buffer()));
  }
}

// Where neither a lease nor a map of the blocks can be had (a network or user-space file system
// without either), only the size catches a program that cuts the file during a long overwrite:
// the overwrite stops at the cut, and never writes the file back to its size, which would leave
// the size nothing to tell and the content on the blocks the cut let go.
TEST(WipeLease, WithoutALeaseOrAMapAnOverwriteStopsAtACutAndNeverGivesTheFileItsSizeBack) {
  constexpr std::uintmax_t kSize = 5'000'000;  // more writes than one hand-over takes
  WipeForm w;
  w.drives().write('C', "d/a.txt", std::string(kSize, 'x'));
  const auto buffer = w.drives().root('C') / "d" / "SCRIVOLD.BFR";
  w.start();
  w.faults().answerTakeLease(1, Lease::none);
  w.faults().changePhysicalMap(
      1, [](std::optional<std::vector<PhysicalExtent>>& map) { map.reset(); });
  w.faults().beforeCall(HostOperation::write, 1, [&] { fs::resize_file(buffer, 0); });
  w.pressWipe("C:\\D\\A.TXT", std::vector<Answer>(12, Answer::kOk));
  const auto shown = w.shown();
  ASSERT_EQ(shown.size(), 12u) << shown.back();
  EXPECT_EQ(shown[1],
            afterRename("PERMISSION DENIED\n\rANOTHER PROGRAM CHANGED THE FILE DURING THE WIPE."));
  EXPECT_EQ(shown.back(),
            "PERMISSION DENIED OPERATION TERMINATED\n\rANOTHER PROGRAM CHANGED THE FILE DURING THE "
            "WIPE." +
                kLiesInBuffer);
  EXPECT_LT(fs::file_size(buffer), kSize);
}

// Another program that adds a second name of the buffer during the delete and removes it again
// (a backup by hard links) takes nothing from the wipe: its file lost its own name and has none
// left, and nothing else was touched.
TEST(WipeLease, ASecondNameAddedAndRemovedDuringTheDeleteIsNoSwap) {
  Scene s;
  const auto second = s.w.drives().root('C') / "d" / "second";
  s.w.start();
  s.w.faults().beforeCall(HostOperation::removeFile, 1, [&] {
    fs::create_hard_link(s.buffer(), second);
    // Gone again once the count after the unlink was read: the count alone cannot tell.
    s.w.faults().beforeCall(HostOperation::linkCount, 2, [&] { fs::remove(second); });
  });
  EXPECT_EQ(s.wipe(1), std::vector<std::string>{kRemoved});
  EXPECT_TRUE(s.wiped());
}

// A sync tool that copies a file each time it is closed after writing would copy the content
// just before it is destroyed: the one descriptor closes only once the file has gone, and the
// second descriptors of the file numbers close nothing the host tells of.
TEST(WipeLease, NothingClosesTheFileAfterWritingWhileItStillHasAName) {
  Scene s;
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, s.target.parent_path().c_str(), IN_CLOSE_WRITE), 0);
  bool closedBeforeTheDelete = true;
  s.w.start();
  s.w.faults().beforeCall(HostOperation::removeFile, 1, [&] {
    alignas(inotify_event) char events[4096];
    closedBeforeTheDelete = ::read(watch, events, sizeof events) > 0;
  });
  EXPECT_EQ(s.wipe(1), std::vector<std::string>{kRemoved});
  EXPECT_FALSE(closedBeforeTheDelete);
  ::close(watch);
}

}  // namespace
}  // namespace fp::wipe
