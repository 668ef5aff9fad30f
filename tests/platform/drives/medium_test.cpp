// A medium known by its file system's UUID: what the readings compare and where the UUID is
// read from; as root, an ext4 image that comes back on another loop device.

#include "platform/drives/medium.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/drives/drive_table.h"
#include "platform/drives/mount_drive_source.h"
#include "platform/drives/udev_links.h"
#include "platform/host/posix_host_io.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

TEST(SameMedium, TheUuidDecidesWhereBothHaveOneThenTheFsidThenTheDevice) {
  const dev_t one = makedev(8, 17);
  const dev_t two = makedev(8, 33);
  const struct {
    MediumId a, b;
    bool same;
    const char* why;
  } cases[] = {
      {{"1234-ABCD", 0, one}, {"1234-ABCD", 0, two}, true, "plugged in again"},
      {{"1234-ABCD", 0, one}, {"5678-EF01", 0, one}, false, "reformatted in the same slot"},
      {{"", 42, one}, {"", 42, two}, true, "fsid from the UUID"},
      {{"1234-ABCD", 42, one}, {"", 42, two}, true, "udev not there yet: the fsid"},
      {{"", 42, one}, {"", 43, one}, false, "another ext4"},
      {{"", 0, one}, {"", 0, one}, true, "nothing but the device"},
      {{"", 0, one}, {"", 0, two}, false, "no UUID, another device"},
      {{"1234-ABCD", 0, one}, {"", 0, one}, true, "one reading without UUID: the device"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameMedium(c.a, c.b), c.same) << c.why;
    EXPECT_EQ(sameMedium(c.b, c.a), c.same) << c.why << " (the other way)";
  }
}

TEST(HostMedia, ReadsTheUuidFromUdevsDatabaseOrItsLinks) {
  testing::TempDir udev;
  udev.write("data/b8:17", "S:disk/by-uuid/1234-ABCD\nE:ID_FS_TYPE=vfat\nE:ID_FS_UUID=1234-ABCD\n");
  udev.mkdir("by-uuid");
  const int root = ::open(udev.str().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0);
  const HostMedia media((udev.path() / "data").string(), (udev.path() / "by-uuid").string());
  EXPECT_EQ(media.medium(root, makedev(8, 17)).uuid, "1234-ABCD");
  EXPECT_EQ(media.medium(root, makedev(8, 33)).uuid, "") << "a device udev does not know";
  EXPECT_EQ(media.medium(root, makedev(0, 40)).device, makedev(0, 40));

  // Without the database, the link that leads to the block device names it.
  struct stat loop {};
  if (::stat("/dev/loop0", &loop) == 0 && S_ISBLK(loop.st_mode)) {
    std::filesystem::create_symlink("/dev/loop0", udev.path() / "by-uuid" / "My\\x20Disk");
    EXPECT_EQ(media.medium(root, loop.st_rdev).uuid, "My Disk");
    EXPECT_EQ(udevLinkName((udev.path() / "by-uuid").string(), makedev(8, 99)), "");
  }
  ::close(root);
}

TEST(DriveMedium, TheSameFileSystemAtANewDeviceIsTheSameMediumAnotherIsNot) {
  FP_NEEDS_ROOT("loop devices and mounts");
  if (!fp::testing::haveCommand("losetup")) GTEST_SKIP() << "losetup is missing";
  testing::TempDir images;
  const std::string first = (images.path() / "first.img").string();
  const std::string other = (images.path() / "other.img").string();
  for (const auto& image : {first, other}) {
    if (!fp::testing::makeImage(image, "8M", "mkfs.ext4 -q -F"))
      GTEST_SKIP() << "cannot make an ext4 image";
  }
  // The stick on one device, the same stick plugged in again on another, another stick.
  fp::testing::LoopDevices loops;
  const std::string loopA = loops.attach(first);
  const std::string loopB = loops.attach(first);
  const std::string loopC = loops.attach(other);
  if (loopA.empty() || loopB.empty() || loopC.empty())
    GTEST_SKIP() << "three loop devices cannot be attached here";

  fp::testing::runWithMounts([&]() -> std::string {
    // A tmpfs over /media holds the mount point, so nothing of the machine's is touched.
    if (!fp::testing::mountTmpfs("/media", "size=1m")) return "skip: no tmpfs over /media";
    std::filesystem::create_directory("/media/stick");
    if (::mount(loopA.c_str(), "/media/stick", "ext4", 0, nullptr) != 0)
      return "skip: the kernel refuses to mount the loop device";
    SysfsDeviceFacts facts;
    MountDriveSource source(facts);
    PosixHostIo io;
    DriveTable table(source, io);
    char letter = 0;
    for (const Drive& drive : table.drives())
      if (drive.spec.root == "/media/stick") letter = drive.letter;
    if (letter == 0) return "/media/stick is not a drive";
    const auto recorded = table.medium(letter);
    if (!recorded.ok()) return "the stick is not ready";

    std::string failures;
    ::umount("/media/stick");
    if (table.medium(letter).refusal != Refusal::notReady) failures += "gone: ready; ";
    // Plugged in again: the same file system, another device number, and no drive list looked.
    if (::mount(loopB.c_str(), "/media/stick", "ext4", 0, nullptr) != 0) return "mount again";
    const auto again = table.medium(letter);
    if (!again.ok()) return failures + "back: not ready";
    if (again.value.device == recorded.value.device) failures += "the same device number; ";
    if (!sameMedium(again.value, recorded.value)) failures += "back: not the medium; ";
    ::umount("/media/stick");
    // Another file system at that mount point is that drive, but not that medium.
    if (::mount(loopC.c_str(), "/media/stick", "ext4", 0, nullptr) != 0) return "mount other";
    const auto third = table.medium(letter);
    if (!third.ok()) failures += "other: the drive is not ready; ";
    if (third.ok() && sameMedium(third.value, recorded.value)) failures += "other: the medium; ";
    ::umount("/media/stick");
    return failures;
  });
}

}  // namespace
}  // namespace fp::disk
