// What the disk tells about a file beyond its name: its links, its file system, and what that
// file system does with overwritten data.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

#include "platform/disk/file_system_kinds.h"
#include "platform/disk/posix_host_io.h"
#include "platform/disk/temp_dir.h"

namespace fp::disk {
namespace {

// Rows that differ only in noCow carry the rule: the flag turns btrfs from true to false, but
// leaves overlay at true and tmpfs at false, so the file system decides whether it counts.
TEST(FileSystemKinds, OnlyDisksThatMayKeepOldCopiesBreakThePromise) {
  const struct {
    const char* name;
    std::uint32_t magic;
    bool noCow;
    bool mayStay;
  } cases[] = {
      {"btrfs", 0x9123683E, false, true},        {"btrfs, No_COW", 0x9123683E, true, false},
      {"overlay", 0x794C7630, false, true},      {"overlay, No_COW", 0x794C7630, true, true},
      {"zfs", 0x2FC12FC1, false, true},          {"f2fs", 0xF2F52010, false, true},
      {"nilfs2", 0x3434, false, true},           {"nfs", 0x6969, false, true},
      {"cifs", 0xFF534D42, false, true},         {"smb3", 0xFE534D42, false, true},
      {"fuse (sshfs)", 0x65735546, false, true}, {"9p", 0x01021997, false, true},
      {"ceph", 0x00C36400, false, true},         {"ext4", 0xEF53, false, false},
      {"xfs", 0x58465342, false, false},         {"vfat", 0x4D44, false, false},
      {"tmpfs", 0x01021994, false, false},       {"tmpfs, No_COW", 0x01021994, true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(oldCopiesMayStay(c.magic, c.noCow), c.mayStay) << c.name;
  // btrfs is the one kind in the table whose answer the flag changes.
  EXPECT_TRUE(honoursNoCow(0x9123683E));
  EXPECT_FALSE(honoursNoCow(0xEF53) || honoursNoCow(0x794C7630));
}

TEST(PosixFileFacts, ReadsTheEntryWithoutFollowingALinkOrNeedingTheRightToRead) {
  PosixHostIo io;
  testing::TempDir tmp;
  const auto file = tmp.write("secret", "x");
  ::chmod(file.c_str(), 0);
  ::symlink("secret", (tmp.path() / "link").c_str());
  DirectoryFd dir(io, io.openDirectory(kNoFd, tmp.str().c_str()).value);
  // Mode 0 keeps a user other than root from opening the file, yet its facts must come back:
  // reading an entry's metadata needs only search permission on the directory.
  auto facts = io.fileFacts(dir.get(), "secret");
  ASSERT_TRUE(facts.ok()) << refusalName(facts.refusal);
  // The symbolic link to the file is no hard link, so it adds nothing to the count.
  EXPECT_EQ(facts.value.links, 1u);
  EXPECT_FALSE(facts.value.noCopyOnWrite);
  // The link's target exists, so following it would give facts; access rather than notFound tells
  // a link from a missing name.
  EXPECT_EQ(io.fileFacts(dir.get(), "link").refusal, Refusal::access);
  EXPECT_EQ(io.fileFacts(dir.get(), "gone").refusal, Refusal::notFound);
}

}  // namespace
}  // namespace fp::disk
