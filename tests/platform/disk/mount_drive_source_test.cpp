/*
 * Feeds a fixed mount table to drivesFromMountInfo and checks which mounts become drives, in what
 * order, and with what kind and label. A fake answers for the devices, so the machine's own disks
 * play no part.
 */
#include "platform/disk/mount_drive_source.h"

#include <gtest/gtest.h>

#include <map>

namespace fp::disk {
namespace {

class FakeFacts final : public DeviceFacts {
 public:
  bool removable(const std::string& source) override { return source == "/dev/sdc1"; }
  std::string label(const std::string& source) override {
    static const std::map<std::string, std::string> labels = {{"/dev/sda1", "SYSTEM"},
                                                              {"/dev/sdb1", "Backup Disk"}};
    auto it = labels.find(source);
    return it == labels.end() ? "" : it->second;
  }
};

TEST(DrivesFromMountInfo, TakesTheMountsUnderMediaMntAndRunMedia) {
  const char* mountInfo =
      "28 1 254:0 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "30 28 8:17 / /media/backup rw - ext4 /dev/sdb1 rw\n"
      "31 28 8:33 / /run/media/anna/STICK rw - vfat /dev/sdc1 rw\n"
      "32 28 0:50 / /mnt/share rw shared:5 - nfs4 server:/export rw\n"
      "33 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "34 28 0:26 / /mnt/deep/er ro - tmpfs tmpfs ro\n"
      "35 28 0:27 / /proc/sys rw - proc proc rw\n"
      "36 28 0:28 / /media/with\\040blank rw - ext4 /dev/sdd1 rw\n";
  FakeFacts facts;
  const auto drives = drivesFromMountInfo(mountInfo, facts);
  // Eight lines give six drives: /mnt/deep/er lies two levels below /mnt, and /proc/sys is outside
  // the places looked at. The loop below indexes expected by this count, so a wrong one must stop
  // the test.
  ASSERT_EQ(drives.size(), 6u);
  // Sorted by root, not in table order. The fake denies that /dev/sr0 is removable, so the CD's
  // kind comes from its mount line; the share's label is its source.
  const struct {
    const char* root;
    DriveKind kind;
    const char* label;
  } expected[] = {
      {"/", DriveKind::fixed, "SYSTEM"},
      {"/media/backup", DriveKind::fixed, "Backup Disk"},
      {"/media/cdrom", DriveKind::removable, ""},
      {"/media/with blank", DriveKind::fixed, ""},
      {"/mnt/share", DriveKind::network, "server:/export"},
      {"/run/media/anna/STICK", DriveKind::removable, ""},
  };
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].root, expected[i].root);
    EXPECT_EQ(drives[i].kind, expected[i].kind) << drives[i].root;
    EXPECT_EQ(drives[i].label, expected[i].label) << drives[i].root;
  }
}

}  // namespace
}  // namespace fp::disk
