// Real faults, met as root in a private mount namespace: a read-only mount, a full small file
// system, a medium that goes away.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "conditions/condition_of.h"
#include "files/disk_list_services.h"
#include "files/file_services.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_drives.h"

namespace fp {
namespace {

using disk::DriveKind;
using disk::testing::TempDrives;
using testing::conditionOf;
using testing::mountTmpfs;
using testing::runWithMounts;

// Collects what differs from what was expected, for the report of a child process.
class Expect {
 public:
  // Takes long so that condition numbers, bools and sizes share one signature. A mismatch adds a
  // line and does not stop, so the checks after it still run.
  void equal(long actual, long expected, const char* what) {
    if (actual != expected) out_ << what << ": " << actual << " instead of " << expected << "\n";
  }
  std::string report() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

TEST(RealFaults, AReadOnlyMountRefusesWritingAsWriteProtected) {
  TempDrives drives({{DriveKind::fixed, "RO"}});
  runWithMounts([&] {
    const std::string root = drives.root('D').string();
    if (!mountTmpfs(root, "size=1m")) return std::string("skip: tmpfs cannot be mounted");
    // Written before the remount, since afterwards the file could no longer be created.
    drives.write('D', "a.txt", "keep");
    // A remount changes only the flags of the existing mount, so source and type may be null and
    // a.txt stays.
    if (::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("cannot remount read-only");
    }
    drives.table().refresh();
    FileServices files(drives.disk());
    Expect expect;
    expect.equal(conditionOf([&] { files.openForReadingAndWriting(1, "D:\\A.TXT"); }), 70, "open");
    // NEW.TXT does not exist, so this open has to create it, and the refusal must be the same as
    // for an existing file.
    expect.equal(conditionOf([&] { files.openForReadingAndWriting(1, "D:\\NEW.TXT"); }), 70,
                 "create");
    expect.equal(conditionOf([&] { files.deleteFiles("D:\\A.TXT"); }), 70, "delete");
    expect.equal(conditionOf([&] { files.rename("D:\\A.TXT", "D:\\B.TXT"); }), 70, "rename");
    // 0 means that no condition was raised. Number 2 is used here so that number 1, tried by both
    // refused opens, can be checked below.
    expect.equal(conditionOf([&] { files.openForReading(2, "D:\\A.TXT"); }), 0, "reading");
    expect.equal(files.isOpen(1), false, "no number held");
    return expect.report();
  });
}

TEST(RealFaults, AWriteOnAFullFileSystemGivesDiskFullAndFreesTheNumber) {
  TempDrives drives({{DriveKind::fixed, "SMALL"}});
  runWithMounts([&] {
    if (!mountTmpfs(drives.root('D').string(), "size=64k")) {
      return std::string("skip: tmpfs cannot be mounted");
    }
    drives.table().refresh();
    FileServices files(drives.disk());
    Expect expect;
    expect.equal(conditionOf([&] { files.openForReadingAndWriting(1, "D:\\BIG.BIN"); }), 0, "open");
    const std::string block(1000, ' ');
    ConditionNumber condition = 0;
    // Positions count from 1: k = 0 writes at 1, k = 1 at 1001. The 64k mount has 65536 bytes, so
    // the block at k = 65, which would end at 66000, cannot fit. If no write failed, condition
    // would stay 0 and the check for 61 would report it.
    for (int k = 0; k < 1000 && condition == 0; ++k) {
      condition = conditionOf([&] { files.write(1, 1 + 1000 * k, block); });
    }
    expect.equal(condition, 61, "the write that found the disk full");
    expect.equal(files.isOpen(1), false, "the number is free");
    // The failed write has already freed the number, and closing a free number must raise nothing.
    expect.equal(conditionOf([&] { files.close(1); }), 0, "closing it again");
    return expect.report();
  });
}

TEST(RealFaults, ARemovableDriveWhoseMediumIsUnmountedIsNotReady) {
  TempDrives drives({{DriveKind::removable, ""}});
  runWithMounts([&] {
    const std::string root = drives.root('D').string();
    if (!mountTmpfs(root, "size=1m")) return std::string("skip: tmpfs cannot be mounted");
    drives.write('D', "a.txt", "on the medium");
    drives.table().refresh();
    DiskListServices lists(drives.disk());
    FileServices files(drives.disk());
    Expect expect;
    // Shows that the medium was readable before, so the 71s below come from the unmount.
    expect.equal(static_cast<long>(lists.read("D:\\").files("*.*").size()), 1,
                 "files on the medium");
    // Unmounting fails while something on the mount is still open, so the listing above must have
    // closed its directory.
    if (::umount(root.c_str()) != 0) return std::string("cannot unmount");
    // The mount point stays as an empty directory of the file system underneath.
    expect.equal(conditionOf([&] { lists.read("D:\\"); }), 71, "listing");
    expect.equal(conditionOf([&] { files.openForReading(1, "D:\\A.TXT"); }), 71, "reading");
    // This kind of open creates a missing file, as BIG.BIN above shows, so without the refusal a
    // new file would land in the directory underneath.
    expect.equal(conditionOf([&] { files.openForReadingAndWriting(1, "D:\\A.TXT"); }), 71,
                 "writing");
    expect.equal(std::filesystem::exists(drives.root('D') / "A.TXT"), false,
                 "nothing is created under the mount point");
    return expect.report();
  });
}

}  // namespace
}  // namespace fp
