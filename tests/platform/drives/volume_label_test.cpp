// Volume labels read from the file system itself, where udev gives none: as root, ext4 images on
// loop devices, one labelled and one not, mounted as drives in mounts of the test's own.

#include "platform/drives/volume_label.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/drives/mount_drive_source.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

TEST(VolumeLabel, AFileSystemsOwnLabelNamesItsDriveWithoutUdev) {
  FP_NEEDS_ROOT("loop devices and mounts");
  if (!fp::testing::haveCommand("losetup")) GTEST_SKIP() << "losetup is missing";
  testing::TempDir images;
  const std::string labelled = (images.path() / "labelled.img").string();
  const std::string bare = (images.path() / "bare.img").string();
  if (!fp::testing::makeImage(labelled, "8M", "mkfs.ext4 -q -F -L 'Holiday 26'") ||
      !fp::testing::makeImage(bare, "8M", "mkfs.ext4 -q -F"))
    GTEST_SKIP() << "cannot make an ext4 image";
  fp::testing::LoopDevices loops;
  const std::string withLabel = loops.attach(labelled);
  const std::string without = loops.attach(bare);
  if (withLabel.empty() || without.empty()) GTEST_SKIP() << "no loop devices can be attached here";

  EXPECT_EQ(probedVolumeLabel(withLabel), "Holiday 26");
  EXPECT_EQ(probedVolumeLabel(without), "");
  // Only block devices are probed: the image file itself holds the same superblock.
  EXPECT_EQ(probedVolumeLabel(labelled), "");
  EXPECT_EQ(probedVolumeLabel((images.path() / "none").string()), "");

  fp::testing::runWithMounts([&]() -> std::string {
    // A tmpfs over /media holds the mount points, so nothing of the machine's is touched.
    if (!fp::testing::mountTmpfs("/media", "size=1m")) return "skip: no tmpfs over /media";
    std::filesystem::create_directory("/media/photos");
    std::filesystem::create_directory("/media/scratch");
    if (::mount(withLabel.c_str(), "/media/photos", "ext4", MS_RDONLY, nullptr) != 0 ||
        ::mount(without.c_str(), "/media/scratch", "ext4", MS_RDONLY, nullptr) != 0)
      return "skip: the kernel refuses to mount the loop devices";
    SysfsDeviceFacts facts;
    MountDriveSource source(facts);
    std::string found;
    for (const DriveSpec& drive : source.drives()) {
      if (drive.root.starts_with("/media/"))
        found += drive.root + (drive.kind == DriveKind::fixed ? " fixed" : " not fixed") + " [" +
                 drive.label + "]\n";
    }
    return found == "/media/photos fixed [Holiday 26]\n/media/scratch fixed []\n"
               ? ""
               : "the drives under /media are:\n" + found;
  });
}

}  // namespace
}  // namespace fp::disk
