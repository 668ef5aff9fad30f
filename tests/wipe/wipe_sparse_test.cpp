// A sparse file is overwritten where its disk holds data, and its holes stay holes: the write
// plan of the whole file clipped to its data, asked of the disk afresh at each retry, on the
// temporary drives and, as root, on loop images and a tmpfs, where a disk image of 10 GiB that
// holds 1 MiB once filled a 400 MiB drive. Blocks that are allocated but unwritten are data too.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "raw_image.h"
#include "support/loop_devices.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::RecordedWrite;
using disk::testing::readAll;
using testing::Answer;
using testing::WipeForm;

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = kKiB * kKiB;
constexpr std::int64_t kGiB = kKiB * kMiB;

// Writes `pieces` (offset, content) into a file of `size` bytes, durably; false on failure.
bool writeSparse(const fs::path& file, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& pieces) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, size) == 0;
  for (const auto& [offset, content] : pieces) {
    ok = ok && ::pwrite(fd, content.data(), content.size(), offset) ==
                   static_cast<ssize_t>(content.size());
  }
  ok = ok && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

std::string readAt(const fs::path& file, std::int64_t offset, std::size_t length) {
  std::string bytes(length, '?');
  const int fd = ::open(file.c_str(), O_RDONLY);
  const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), length, offset);
  if (fd >= 0) ::close(fd);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

std::int64_t allocatedBytes(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_blocks) * 512 : -1;
}

// Why the temporary drives' file system cannot show a hole, or "".
std::string noHolesHere(const fs::path& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || st.st_blksize > 4096) return "blocks larger than 4 KiB";
  const fs::path probe = dir / "probe";
  if (!writeSparse(probe, kMiB, {{0, "x"}})) return "cannot write a probe";
  const int fd = ::open(probe.c_str(), O_RDONLY);
  const off_t hole = ::lseek(fd, 0, SEEK_HOLE);
  ::close(fd);
  fs::remove(probe);
  return hole >= kMiB ? "no holes on this file system" : "";
}

// A file of 3,146,345 bytes with data in three stretches, each beginning on a 4 KiB boundary:
// the start, 8 KiB at 1 MiB, and the tail from 3,137,536 on.
constexpr std::int64_t kSize = 3'146'345;
constexpr std::int64_t kTail = 3'137'536;

std::vector<std::pair<std::int64_t, std::string>> threeStretches() {
  return {{0, std::string(4096, 'a')},
          {kMiB, std::string(8192, 'b')},
          {kTail, std::string(kSize - kTail, 'c')}};
}

// C:\A.IMG of three stretches, and a witness link that keeps it after the wipe.
class SparseWipe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = noHolesHere(w.drives().root('C')); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(writeSparse(target, kSize, threeStretches()));
    fs::create_hard_link(target, witness);
  }

  WipeForm w;
  const fs::path target = w.drives().root('C') / "a.img";
  const fs::path witness = w.drives().root('C') / "witness";
};

TEST_F(SparseWipe, ThePlanIsClippedToTheDataAndTheHolesStayHoles) {
  const std::int64_t allocated = allocatedBytes(target);
  w.start();
  const std::string warning = w.warning("C:\\A.IMG");
  w.faults().clearRecord();
  w.pressWipe("C:\\A.IMG", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown(), (std::vector<std::string>{warning, "C:\\A.IMG HAS BEEN REMOVED"}));

  // The blocks of the plan where they lie in the data, cut at the edges of the holes, and the
  // single bytes of the rest behind the last block.
  std::vector<RecordedWrite> expected;
  const auto blocks = [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t at = from; at < to; at += 1000) expected.push_back({at, 1000});
  };
  blocks(0, 4000);
  expected.push_back({4000, 96});
  expected.push_back({kMiB, 424});  // the block at 1,048,000 from the hole's edge on
  blocks(1'049'000, 1'056'000);
  expected.push_back({1'056'000, 768});
  expected.push_back({kTail, 464});
  blocks(3'138'000, 3'146'000);
  for (std::int64_t at = 3'146'000; at < kSize; ++at) expected.push_back({at, 1});
  EXPECT_EQ(w.faults().writes(), expected);

  std::string after(kSize, '\0');
  for (const auto& [offset, content] : threeStretches())
    after.replace(offset, content.size(), content.size(), ' ');
  EXPECT_TRUE(readAll(witness) == after) << "the data became spaces, the holes stayed zeros";
  EXPECT_EQ(allocatedBytes(witness), allocated) << "no block was added";
}

// Nothing but a hole, large enough for the progress box to stay while the overwrite is made
// durable: no write at all, and the removal.
TEST_F(SparseWipe, AFileThatIsAllHoleIsRemovedWithoutAWrite) {
  ASSERT_TRUE(writeSparse(target, kGiB, {}));
  w.start();
  const std::string warning = w.warning("C:\\A.IMG");
  w.faults().clearRecord();
  w.pressWipe("C:\\A.IMG", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown(), (std::vector<std::string>{warning, "C:\\A.IMG HAS BEEN REMOVED"}));
  EXPECT_TRUE(w.faults().writes().empty());
  EXPECT_EQ(fs::file_size(witness), static_cast<std::uintmax_t>(kGiB));
  EXPECT_EQ(allocatedBytes(witness), 0);
}

TEST_F(SparseWipe, ARetryAsksTheDiskAgainWhereTheDataLies) {
  // The disk cannot tell at first; the retry asks it again and overwrites what it tells.
  const std::string notReady =
      "DISK NOT READY CHECK DRIVE DOOR\n\rTHE FILE NOW LIES IN C:\\SCRIVOLD.BFR\n\rTHEN PRESS OK";
  w.start();
  const std::string warning = w.warning("C:\\A.IMG");
  w.faults().clearRecord();
  w.faults().failCall(HostOperation::dataRanges, 1, disk::Refusal::notReady);
  w.pressWipe("C:\\A.IMG", {Answer::kOk, Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown(), (std::vector<std::string>{warning, notReady, "C:\\A.IMG HAS BEEN REMOVED"}));
  EXPECT_EQ(w.faults().calls(HostOperation::dataRanges), 2);
  EXPECT_EQ(readAt(witness, kMiB, 4096), std::string(4096, ' '));
  EXPECT_EQ(readAt(witness, 2 * kMiB, 4096), std::string(4096, '\0'));
}

// The drives of the tests that mount one: 400 MiB each, on a loop image or a tmpfs.
struct Drive {
  const char* name;
  const char* mkfs;  // the image's path follows it; none for a tmpfs
};
constexpr Drive kLoopImages[] = {{"ext4", "mkfs.ext4 -q -F"}, {"xfs", "mkfs.xfs -q -f"}};
constexpr Drive kTmpfs{"tmpfs", nullptr};

// Mounts the drive on D:'s root in a private mount namespace and runs `check` there, with the
// image's path (empty for a tmpfs); answers what went wrong, "skip: ..." or "".
std::string onDrive(WipeForm& w, const Drive& drive,
                    const std::function<std::string(const fs::path& image)>& check) {
  return testing::inPrivateMounts([&]() -> std::string {
    const fs::path root = w.drives().root('D');
    disk::testing::TempDir images{"fp-sparse-"};
    fs::path image;
    if (drive.mkfs == nullptr) {
      if (!testing::mountTmpfs(root.string(), "size=400m")) return "skip: no tmpfs here";
    } else {
      image = images.path() / "drive.img";
      const std::string mkfs = drive.mkfs;
      const std::string tool = mkfs.substr(0, mkfs.find(' '));
      if (!testing::haveCommand(tool)) return "skip: " + tool + " is not installed";
      if (!testing::makeImage(image, "400M", mkfs)) return "cannot make the image with " + tool;
      if (!testing::mountImage(image, root)) return "skip: no loop device can be mounted here";
    }
    w.drives().table().refresh();
    std::string out = check(image);
    // The wiped file's last descriptor is closed on the closer's thread, as the program closes
    // it, and keeps the drive busy until then.
    w.closer().waitForAll();
    if (::umount(root.c_str()) != 0) return out + "cannot unmount\n";
    return out;
  });
}

// Runs `check` on each drive that can be made here; skips the test when none can.
void onEachDrive(const std::vector<Drive>& drives,
                 const std::function<std::string(WipeForm& w, const Drive& drive,
                                                 const fs::path& image)>& check) {
  int ran = 0;
  std::string skipped;
  for (const Drive& drive : drives) {
    // A tmpfs can be mounted in a user namespace of this user's own; a loop image needs root.
    if (drive.mkfs != nullptr && ::geteuid() != 0) {
      skipped += std::string(drive.name) + ": loop images need root; ";
      continue;
    }
    WipeForm w({{disk::DriveKind::removable, ""}});
    const std::string result =
        onDrive(w, drive, [&](const fs::path& image) { return check(w, drive, image); });
    if (result.starts_with("skip:")) {
      std::printf("%s: %s\n", drive.name, result.c_str());
      skipped += std::string(drive.name) + " " + result + "; ";
      continue;
    }
    EXPECT_EQ(result, "") << drive.name;
    ++ran;
  }
  if (ran == 0) GTEST_SKIP() << skipped;
}

std::string marksOnImage(const fs::path& image, const char* mark) {
  std::string out;
  if (image.empty()) return out;
  for (const std::size_t at : testing::findOnImage(image, mark))
    out += std::string(mark) + " on the raw image at byte " + std::to_string(at) + "\n";
  return out;
}

constexpr const char* kMark = "FPSPARSE-SECRET-";

TEST(SparseWipeOnDrives, ATenGibibyteImageHoldingOneMebibyteIsWipedOnA400MebibyteDrive) {
  std::vector<Drive> drives(std::begin(kLoopImages), std::end(kLoopImages));
  drives.push_back(kTmpfs);
  onEachDrive(drives, [](WipeForm& w, const Drive&, const fs::path& image) -> std::string {
    const fs::path root = w.drives().root('D');
    const fs::path target = root / "disk.img";
    const std::vector<std::pair<std::int64_t, std::string>> pieces = {
        {0, testing::markedContent(kMark, 256 * kKiB)},
        {5 * kGiB, testing::markedContent(kMark, 512 * kKiB)},
        {10 * kGiB - 256 * kKiB, testing::markedContent(kMark, 256 * kKiB)}};
    if (!writeSparse(target, 10 * kGiB, pieces)) return "cannot write the image file";
    fs::create_hard_link(target, root / "witness");
    const std::int64_t allocated = allocatedBytes(target);
    struct statvfs before {};
    ::statvfs(root.c_str(), &before);

    w.start();
    const std::string warning = w.warning("D:\\DISK.IMG");
    w.pressWipe("D:\\DISK.IMG", {Answer::kOk, Answer::kOk});
    std::string out = w.unexpectedBoxes({warning, "D:\\DISK.IMG HAS BEEN REMOVED"});
    // The overwrite never frees a block: a file that holds no more than before never made the
    // drive fuller than it was.
    const fs::path witness = root / "witness";
    if (allocatedBytes(witness) > allocated)
      out += "the file grew from " + std::to_string(allocated) + " to " +
             std::to_string(allocatedBytes(witness)) + " bytes on the drive\n";
    struct statvfs after {};
    ::statvfs(root.c_str(), &after);
    if (after.f_bavail + std::uint64_t{1024} * 1024 / after.f_frsize < before.f_bavail)
      out += "the drive has less room than before\n";
    if (fs::file_size(witness) != static_cast<std::uintmax_t>(10 * kGiB))
      out += "the length changed\n";
    for (const auto& [offset, content] : pieces) {
      if (readAt(witness, offset, content.size()) != std::string(content.size(), ' '))
        out += "the data at " + std::to_string(offset) + " is not all spaces\n";
    }
    if (readAt(witness, 2 * kGiB, 4096) != std::string(4096, '\0')) out += "a hole was written\n";
    fs::remove(witness);
    ::sync();
    return out + marksOnImage(image, kMark);
  });
}

// Blocks that a program allocated ahead (fallocate) read as zeros but belong to the file: they
// are overwritten like data. A tmpfs keeps nothing in pages allocated ahead, and is left out.
TEST(SparseWipeOnDrives, BlocksAllocatedAheadAreOverwrittenToo) {
  onEachDrive({std::begin(kLoopImages), std::end(kLoopImages)},
              [](WipeForm& w, const Drive&, const fs::path&) -> std::string {
                const fs::path root = w.drives().root('D');
                const fs::path target = root / "prealloc.bin";
                const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT, 0644);
                if (fd < 0 || ::fallocate(fd, 0, 0, 4 * kMiB) != 0)
                  return "skip: no fallocate here";
                const bool written = ::pwrite(fd, "data", 4, 0) == 4 && ::fsync(fd) == 0;
                ::close(fd);
                if (!written) return "cannot write the file";
                fs::create_hard_link(target, root / "witness");
                w.start();
                const std::string warning = w.warning("D:\\PREALLOC.BIN");
                w.pressWipe("D:\\PREALLOC.BIN", {Answer::kOk, Answer::kOk});
                std::string out = w.unexpectedBoxes({warning, "D:\\PREALLOC.BIN HAS BEEN REMOVED"});
                if (readAll(root / "witness") != std::string(4 * kMiB, ' '))
                  out += "the blocks allocated ahead were not all overwritten\n";
                return out;
              });
}

// ext4 zeroes a range in place by marking its blocks unwritten, which keeps the old content on
// them; the search for data calls such blocks a hole. (xfs gives a zeroed range new blocks and
// frees the old ones, which no overwrite of the file can reach.)
TEST(SparseWipeOnDrives, ARangeZeroedInPlaceLeavesNothingOnTheRawImage) {
  onEachDrive({kLoopImages[0]}, [](WipeForm& w, const Drive&, const fs::path& image) {
    const fs::path root = w.drives().root('D');
    const fs::path target = root / "zeroed.bin";
    if (!testing::writeDurably(target, testing::markedContent(kMark, kMiB)))
      return std::string("cannot write the file");
    const int fd = ::open(target.c_str(), O_WRONLY);
    const bool zeroed =
        ::fallocate(fd, FALLOC_FL_ZERO_RANGE, 256 * kKiB, 512 * kKiB) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    if (!zeroed) return std::string("skip: no zeroing of a range here");
    ::sync();
    if (marksOnImage(image, kMark).empty())
      return std::string("cannot see the content on the image");
    w.start();
    const std::string warning = w.warning("D:\\ZEROED.BIN");
    w.pressWipe("D:\\ZEROED.BIN", {Answer::kOk, Answer::kOk});
    std::string out = w.unexpectedBoxes({warning, "D:\\ZEROED.BIN HAS BEEN REMOVED"});
    ::sync();
    return out + marksOnImage(image, kMark);
  });
}

}  // namespace
}  // namespace fp::wipe
