/*
 * Feeds drivesFromMountInfo twelve hand-written mount lines, with FakeFacts answering the
 * questions about devices and users, and checks which mounts come back as drives. The root, direct
 * children of /media and /mnt, and mounts in a folder named after a known user are kept; the other
 * four lines are dropped. No real device or mount table is read.
 */
#include "platform/drives/mount_drive_source.h"

#include <gtest/gtest.h>

#include <map>

namespace fp::disk {
namespace {

class FakeFacts final : public DeviceFacts {
 public:
  // The optical drive /dev/sr0 gets false here yet is expected as removable, so its kind cannot
  // rest on this answer.
  bool removable(const std::string& source) override { return source == "/dev/sdc1"; }
  std::string label(const std::string& source) override {
    static const std::map<std::string, std::string> labels = {{"/dev/sda1", "SYSTEM"},
                                                              {"/dev/sdb1", "Backup Disk"}};
    auto it = labels.find(source);
    return it == labels.end() ? "" : it->second;
  }
  // Decides the folder cases: /media/anna/Holiday is kept, while /media/nobody/STICK is dropped.
  bool isUser(const std::string& name) override { return name == "anna"; }
};

TEST(DrivesFromMountInfo, TakesTheMountsUnderMediaMntAndRunMediaAndUsersFoldersThere) {
  const char* mountInfo =
      "28 1 254:0 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "30 28 8:17 / /media/backup rw - ext4 /dev/sdb1 rw\n"
      "31 28 8:33 / /run/media/anna/STICK rw - vfat /dev/sdc1 rw\n"
      "32 28 0:50 / /mnt/share rw shared:5 - nfs4 server:/export rw\n"
      "33 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
      "34 28 0:26 / /mnt/deep/er ro - tmpfs tmpfs ro\n"
      "35 28 0:27 / /proc/sys rw - proc proc rw\n"
      "36 28 0:28 / /media/with\\040blank rw - ext4 /dev/sdd1 rw\n"
      "37 28 8:49 / /media/anna/Holiday rw - ext4 /dev/sde1 rw\n"
      "38 28 8:65 / /media/anna/x/y rw - ext4 /dev/sdf1 rw\n"
      "39 28 8:81 / /media/nobody/STICK rw - ext4 /dev/sdg1 rw\n"
      "40 28 8:97 / /mnt/anna/Work rw - ext4 /dev/sdh1 rw\n";
  FakeFacts facts;
  const auto drives = drivesFromMountInfo(mountInfo, facts);
  // Stops here on a wrong count, since the loop indexes expected by the size of drives.
  ASSERT_EQ(drives.size(), 8u);
  // In order of root path, not of the mount lines: 37 comes before 30. The root's mountId is 0
  // although its line says 28.
  const struct {
    const char* root;
    DriveKind kind;
    const char* label;
    std::uint64_t mountId;
  } expected[] = {
      {"/", DriveKind::fixed, "SYSTEM", 0},
      {"/media/anna/Holiday", DriveKind::fixed, "", 37},
      {"/media/backup", DriveKind::fixed, "Backup Disk", 30},
      {"/media/cdrom", DriveKind::removable, "", 33},
      {"/media/with blank", DriveKind::fixed, "", 36},
      {"/mnt/anna/Work", DriveKind::fixed, "", 40},
      {"/mnt/share", DriveKind::network, "server:/export", 32},
      {"/run/media/anna/STICK", DriveKind::removable, "", 31},
  };
  for (std::size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].root, expected[i].root);
    EXPECT_EQ(drives[i].kind, expected[i].kind) << drives[i].root;
    EXPECT_EQ(drives[i].label, expected[i].label) << drives[i].root;
    EXPECT_EQ(drives[i].mountId, expected[i].mountId) << drives[i].root;
  }
}

}  // namespace
}  // namespace fp::disk
