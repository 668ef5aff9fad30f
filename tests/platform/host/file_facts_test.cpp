// What the disk tells about a file beyond its name: its links, its file system, and what that
// file system does with overwritten data.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

#include "platform/host/file_system_kinds.h"
#include "platform/host/posix_host_io.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

// Each row fills a FileFacts by hand, so the verdict is checked without any such disk. In these
// rows No_COW clears btrfs only while its extents are unshared and its data is not inline, and on
// overlay it changes nothing. For ext4 and xfs a single fact is enough to turn the answer:
// journalled data, shared extents or inline data.
TEST(FileSystemKinds, OnlyDisksThatMayKeepOldCopiesBreakThePromise) {
  constexpr std::uint32_t kBtrfs = 0x9123683E, kExt4 = 0xEF53, kXfs = 0x58465342;
  const struct {
    const char* name;
    std::uint32_t magic;
    bool noCow, journalsData, sharesExtents, inlineData;
    bool mayStay;
  } cases[] = {
      {"btrfs", kBtrfs, false, false, false, false, true},
      {"btrfs, No_COW", kBtrfs, true, false, false, false, false},
      {"btrfs, No_COW, shared with a snapshot", kBtrfs, true, false, true, false, true},
      {"overlay", 0x794C7630, false, false, false, false, true},
      {"overlay, No_COW", 0x794C7630, true, false, false, false, true},
      {"zfs", 0x2FC12FC1, false, false, false, false, true},
      {"f2fs", 0xF2F52010, false, false, false, false, true},
      {"nilfs2", 0x3434, false, false, false, false, true},
      {"nfs", 0x6969, false, false, false, false, true},
      {"cifs", 0xFF534D42, false, false, false, false, true},
      {"smb3", 0xFE534D42, false, false, false, false, true},
      {"fuse (sshfs)", 0x65735546, false, false, false, false, true},
      {"9p", 0x01021997, false, false, false, false, true},
      {"ceph", 0x00C36400, false, false, false, false, true},
      {"ext4", kExt4, false, false, false, false, false},
      {"ext4, data journalled", kExt4, false, true, false, false, true},
      {"xfs", kXfs, false, false, false, false, false},
      {"xfs, a reflink copy", kXfs, false, false, true, false, true},
      {"ext4, data inline", kExt4, false, false, false, true, true},
      {"btrfs, No_COW, data inline", kBtrfs, true, false, false, true, true},
      {"vfat", 0x4D44, false, false, false, false, false},
      {"tmpfs", 0x01021994, false, false, false, false, false},
      {"tmpfs, No_COW", 0x01021994, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    // A new object for each row: what a row does not set keeps its default, and nothing carries
    // over from the row before.
    FileFacts facts;
    facts.fileSystem = c.magic;
    facts.noCopyOnWrite = c.noCow;
    facts.journalsData = c.journalsData;
    facts.sharesExtents = c.sharesExtents;
    facts.inlineData = c.inlineData;
    EXPECT_EQ(oldCopiesMayStay(facts), c.mayStay) << c.name;
  }
}

// The entry is looked up by name from the directory's descriptor. Mode 0 denies an ordinary user
// the reading of the file, so its facts must come without it; the link beside it must not be
// answered with its target's facts.
TEST(PosixFileFacts, ReadsTheEntryWithoutFollowingALinkOrNeedingTheRightToRead) {
  PosixHostIo io;
  testing::TempDir tmp;
  const auto file = tmp.write("secret", "x");
  ::chmod(file.c_str(), 0);
  ::symlink("secret", (tmp.path() / "link").c_str());
  DirectoryFd dir(io, io.openDirectory(kNoFd, tmp.str().c_str()).value);
  auto facts = io.fileFacts(dir.get(), "secret");
  ASSERT_TRUE(facts.ok()) << refusalName(facts.refusal);
  // The symbolic link is an entry of its own and adds nothing to the count of its target.
  EXPECT_EQ(facts.value.links, 1u);
  EXPECT_FALSE(facts.value.noCopyOnWrite);
  EXPECT_EQ(io.fileFacts(dir.get(), "link").refusal, Refusal::access);
  EXPECT_EQ(io.fileFacts(dir.get(), "gone").refusal, Refusal::notFound);
}

// ext4 journals the data of a file system whose superblock asks for it (tune2fs -o
// journal_data) though it is mounted without data=journal and the mount table does not say so;
// and of one mounted with data=journal, which the mount table says also where the kernel's name
// of the device cannot be read (no /sys/dev/block, as in some containers).
TEST(PosixFileFacts, DataJournalledByTheFileSystemsOwnDefaultOrByTheMountIsKnown) {
  FP_NEEDS_ROOT("loop images");
  if (!fp::testing::haveCommand("tune2fs")) GTEST_SKIP() << "no tune2fs";
  const struct {
    const char* name;
    const char* tune;   // tune2fs's options, or nullptr
    const char* mount;  // mount(8)'s options
    bool deviceNamed;   // /sys/dev/block names the device
    bool journalsData;
  } cases[] = {
      {"ordered data, ext4's default", nullptr, "", true, false},
      {"journalled data, the superblock's default", "-o journal_data", "", true, true},
      {"journalled data, the mount's option", nullptr, "data=journal", false, true},
  };
  // A new image for each row, since tune2fs changes the superblock itself and the second row's
  // default would otherwise reach the third.
  for (const auto& c : cases) {
    testing::TempDir tmp;
    const std::string image = tmp.str() + "/ext4.img";
    // tune2fs works on the image before it is mounted, and only the second row calls it. A failure
    // here skips the whole test, the rows not yet run included.
    if (!fp::testing::makeImage(image, "16M", "mkfs.ext4 -q -F") ||
        (c.tune != nullptr &&
         !fp::testing::runQuietly(std::string("tune2fs ") + c.tune + " " + image)))
      GTEST_SKIP() << "cannot make the ext4 image";
    // The answer is a string because gtest's skip and fatal macros cannot return from a function
    // that has a result: empty for success, "skip:" and a reason where the host refuses, anything
    // else for a failure.
    const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
      const std::string point = tmp.mkdir("mounted").string();
      if (!fp::testing::mountImage(image, point, c.mount))
        return "skip: the kernel refuses a loop mount";
      // An empty tmpfs over the directory hides the kernel's names of devices, so the third row's
      // journalling has to be known without them.
      if (!c.deviceNamed && !fp::testing::mountTmpfs("/sys/dev/block", "size=1m"))
        return "skip: /sys/dev/block cannot be covered";
      // Written after the mount, so that the file lies on the ext4 image and not in the directory
      // beneath.
      tmp.write("mounted/file", "content");
      PosixHostIo io;
      std::string out;
      {
        // The block ends the directory's use before the umount below, which answers busy while a
        // directory of that file system is open.
        const DirectoryFd dir(io, io.openDirectory(kNoFd, point.c_str()).value);
        const auto facts = io.fileFacts(dir.get(), "file");
        if (!facts.ok()) {
          out = "refused: " + std::string(refusalName(facts.refusal));
        } else if (facts.value.journalsData != c.journalsData) {
          out = facts.value.journalsData ? "journalled" : "not journalled";
        }
      }
      ::umount(point.c_str());
      return out;
    });
    if (result.starts_with("skip:")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "") << c.name;
  }
}

}  // namespace
}  // namespace fp::disk
