// The drive table over changing mounts: letters that stay with their mount points, drives that
// go and come back, and a root taken only where the source vouches for it.

#include "platform/drives/drive_table.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/drives/medium.h"
#include "platform/drives/mount_drive_source.h"
#include "platform/host/posix_host_io.h"
#include "support/fixed_drive_source.h"
#include "support/latin1_names.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

using Names = std::vector<std::string>;

class SampleFacts final : public DeviceFacts {
 public:
  bool removable(const std::string& source) override { return source == "/dev/sdz1"; }
  std::string label(const std::string& source) override {
    return source.starts_with("/dev/sd") ? "L" + source.substr(5) : "";
  }
  bool isUser(const std::string& name) override { return name == "anna"; }
};

// The drives of a mount table that the test rewrites between readings.
class SampleMounts final : public DriveSource {
 public:
  std::string mountInfo;
  std::vector<DriveSpec> drives() override { return drivesFromMountInfo(mountInfo, facts_); }
  std::string workingDirectory() override { return "/"; }

 private:
  SampleFacts facts_;
};

Names valuesOf(const DriveTable& table) {
  Names values;
  for (const Drive& drive : table.drives()) values.push_back(table.driveValue(drive));
  return values;
}

// The letter alone would not tell which mount a fixed disk without a label is: the last part of
// its mount point stands where the label would, read in the locale's charset as labels are.
TEST(DriveTable, AFixedDiskWithoutALabelShowsTheLastPartOfItsMountPoint) {
  FixedDriveSource source({{"/", DriveKind::fixed, ""},
                           {"/mnt/backup", DriveKind::fixed, ""},
                           {"/media/ana/STICK", DriveKind::removable, ""},
                           {"/mnt/old.disk[2]", DriveKind::fixed, ""},
                           {"/mnt/r\xE9serve", DriveKind::fixed, ""},
                           {"/mnt/x", DriveKind::fixed, "Caf\xC3\xA9"},
                           {"/mnt/server", DriveKind::network, "srv:/export"}},
                          "/");
  PosixHostIo io;
  EXPECT_EQ(valuesOf(DriveTable(source, io)),
            (Names{"C:", "D: [BACKUP]", "E:", "F: [OLDDISK_2_]", "G: [R_SERVE]", "H: [CAF\x90]",
                   "I: [SRV:/EXPORT]"}));
  EXPECT_EQ(valuesOf(DriveTable(source, io, fp::testing::latin1Names())).at(4), "G: [R\x90SERVE]");
}

TEST(DriveTable, LettersStayWithTheirMountPointsForTheWholeRun) {
  const std::string root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  const std::string a = "30 1 8:17 / /media/a rw - ext4 /dev/sdb1 rw\n";
  const std::string b = "31 1 8:33 / /media/b rw - ext4 /dev/sdc1 rw\n";
  const std::string c = "32 1 8:49 / /media/c rw - ext4 /dev/sdd1 rw\n";
  const struct {
    const char* what;
    std::string mountInfo;
    Names values;
  } steps[] = {
      {"at start, in order of mount point",
       root + c + a + b,
       {"C: [LSDA1]", "D: [LSDB1]", "E: [LSDC1]", "F: [LSDD1]"}},
      {"the first mount leaves: its letter stays, the letter alone",
       root + b + c,
       {"C: [LSDA1]", "D:", "E: [LSDC1]", "F: [LSDD1]"}},
      {"a new mount point sorting first takes the next letter",
       root + b + c + "40 1 8:65 / /media/0 rw - ext4 /dev/sde1 rw\n",
       {"C: [LSDA1]", "D:", "E: [LSDC1]", "F: [LSDD1]", "G: [LSDE1]"}},
      {"the first comes back (another disk, same mount point): D: again",
       root + b + c + "40 1 8:65 / /media/0 rw - ext4 /dev/sde1 rw\n" +
           "41 1 8:81 / /media/a rw - ext4 /dev/sdf1 rw\n",
       {"C: [LSDA1]", "D: [LSDF1]", "E: [LSDC1]", "F: [LSDD1]", "G: [LSDE1]"}},
      {"a desktop's /media/<user>/<label>; brackets in labels and network names",
       root + "50 1 8:97 / /media/anna/a]b rw - vfat /dev/sdz1 rw\n"
              "51 1 0:60 / /mnt/v6 rw - nfs4 [fe80::1]:/export rw\n"
              "52 1 0:61 / /mnt/odd rw - ext4 /dev/sd[x] rw\n",
       {"C: [LSDA1]", "D:", "E:", "F:", "G:", "H:", "I: [LSD_X_]", "J: [_FE80::1_:/EXPORT]"}},
  };
  SampleMounts mounts;
  mounts.mountInfo = steps[0].mountInfo;
  PosixHostIo io;
  DriveTable table(mounts, io);
  for (const auto& step : steps) {
    mounts.mountInfo = step.mountInfo;
    table.refresh();
    EXPECT_EQ(valuesOf(table), step.values) << step.what;
  }
  EXPECT_EQ(table.find('D')->spec.root, "/media/a");
  EXPECT_EQ(table.find('H')->spec.root, "/media/anna/a]b");
  // A drive that is not mounted is not ready, without a look at the directory underneath.
  EXPECT_EQ(table.openRoot('D').refusal, Refusal::notReady);
  EXPECT_EQ(table.openRoot('Q').refusal, Refusal::unknownUnit);
}

TEST(DriveTable, PastZNewMountPointsGetNoDrive) {
  SampleMounts mounts;
  mounts.mountInfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  PosixHostIo io;
  DriveTable table(mounts, io);
  for (int i = 0; i < 30; ++i) {
    mounts.mountInfo += std::to_string(100 + i) + " 1 0:9 / /mnt/m" + std::to_string(100 + i) +
                        " rw - tmpfs tmpfs rw\n";
    table.refresh();
  }
  ASSERT_EQ(table.drives().size(), 24u);
  EXPECT_EQ(table.drives().back().letter, 'Z');
  EXPECT_EQ(table.find('Z')->spec.root, "/mnt/m122");
}

// Temporary directories as mounts, with the mount a root lies on told by the test.
class ScriptedMounts final : public DriveSource {
 public:
  std::vector<DriveSpec> specs;
  std::optional<std::uint64_t> mountOfRoot;
  std::vector<DriveSpec> drives() override { return specs; }
  std::string workingDirectory() override { return ""; }
  std::optional<std::uint64_t> mountOf(Fd) override { return mountOfRoot; }
  MediumId medium(Fd, const FileIdentity& root) override {
    return {"uuid-" + std::to_string(mountOfRoot.value_or(0)), 0, root.device};
  }
};

TEST(DriveTable, ARootIsTakenOnlyWhileTheSourceVouchesForItsMount) {
  testing::TempDir base;
  const std::string point = base.mkdir("d").string();
  ScriptedMounts mounts;
  mounts.specs = {{base.mkdir("c").string(), DriveKind::fixed, ""},
                  {point, DriveKind::removable, "", 7}};
  mounts.mountOfRoot = 7;
  PosixHostIo io;
  DriveTable table(mounts, io);
  auto fd = table.openRoot('D');
  ASSERT_TRUE(fd.ok());
  (void)io.close(fd.value);
  const auto first = table.medium('D');
  ASSERT_TRUE(first.ok());

  // The mount goes (its directory stays, another one): without the drive list looking again,
  // the changed root makes the table read the source, which no longer lists it.
  std::filesystem::rename(point, base.path() / "first");
  std::filesystem::create_directory(point);
  mounts.specs.pop_back();
  mounts.mountOfRoot = 1;
  EXPECT_EQ(table.openRoot('D').refusal, Refusal::notReady) << "the directory underneath";
  EXPECT_EQ(table.medium('D').refusal, Refusal::notReady);

  // Listed as mount 8, but the directory at the mount point lies on another mount.
  mounts.specs.push_back({point, DriveKind::removable, "", 8});
  EXPECT_EQ(table.openRoot('D').refusal, Refusal::notReady) << "not the listed mount";

  // Mounted again: the drive is ready again, with the medium now there.
  mounts.mountOfRoot = 8;
  fd = table.openRoot('D');
  ASSERT_TRUE(fd.ok());
  (void)io.close(fd.value);
  const auto now = table.medium('D');
  ASSERT_TRUE(now.ok());
  EXPECT_FALSE(sameMedium(now.value, first.value)) << "another medium";
  EXPECT_EQ(now.value.uuid, "uuid-8");
}

TEST(DriveTable, WhereTheSourceCannotTellAMountAChangedRootIsNotReadyUntilItLooksAgain) {
  testing::TempDir base;
  const std::string point = base.mkdir("d").string();
  FixedDriveSource source(
      {{base.mkdir("c").string(), DriveKind::fixed, ""}, {point, DriveKind::removable, ""}}, "");
  PosixHostIo io;
  DriveTable table(source, io);
  const auto first = table.medium('D');
  ASSERT_TRUE(first.ok());
  std::filesystem::rename(point, base.path() / "first");
  std::filesystem::create_directory(point);
  EXPECT_EQ(table.openRoot('D').refusal, Refusal::notReady);
  table.refresh();
  const auto now = table.medium('D');
  ASSERT_TRUE(now.ok());
  EXPECT_TRUE(sameMedium(now.value, first.value)) << "the same device";
}

}  // namespace
}  // namespace fp::disk
