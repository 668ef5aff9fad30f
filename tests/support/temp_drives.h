#pragma once
// Drives made of temporary directories, for tests of everything that works on the disk.
//
//   TempDrives drives({{DriveKind::fixed, "DATA"}, {DriveKind::removable, ""}});
//   drives.write('C', "docs/letter.txt", "hello");      // C:\DOCS\LETTER.TXT
//   drives.faults().failCall(HostOperation::write, 1, Refusal::notReady);
//   drives.takeOutMedium('E');                           // E: is now not ready
//
// C: is always the first directory; D:, E:, ... follow in the order given. The working
// directory at start is a directory of C: (created when missing), its root by default. All
// host calls go through a FaultyHostIo, so any of them can be made to fail. The host's names are
// read as UTF-8 unless another charset is given.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/host/posix_host_io.h"
#include "support/faulty_host_io.h"
#include "support/fixed_drive_source.h"
#include "support/temp_dir.h"

namespace fp::disk::testing {

class TempDrives {
 public:
  struct Extra {
    DriveKind kind = DriveKind::fixed;
    std::string label;
  };

  explicit TempDrives(const std::vector<Extra>& extras = {},
                      const std::string& workingDirectory = "", cp850::NameCharset names = {})
      : faulty_(posix_) {
    std::vector<DriveSpec> specs;
    specs.push_back({base_.mkdir("C").string(), DriveKind::fixed, ""});
    char letter = 'D';
    for (const Extra& extra : extras) {
      specs.push_back({base_.mkdir(std::string(1, letter++)).string(), extra.kind, extra.label});
    }
    const auto cwd =
        workingDirectory.empty() ? base_.path() / "C" : base_.mkdir("C/" + workingDirectory);
    source_ = std::make_unique<FixedDriveSource>(std::move(specs), cwd.string());
    table_ = std::make_unique<DriveTable>(*source_, faulty_, names);
    disk_ = std::make_unique<DosDisk>(*table_, faulty_);
  }

  std::filesystem::path root(char letter) const { return base_.path() / std::string(1, letter); }
  std::filesystem::path write(char letter, const std::string& relative,
                              const std::string& content = "") const {
    return base_.write(std::string(1, letter) + "/" + relative, content);
  }
  std::filesystem::path mkdir(char letter, const std::string& relative) const {
    return base_.mkdir(std::string(1, letter) + "/" + relative);
  }

  // The medium leaves the drive: its root directory goes away.
  void takeOutMedium(char letter) const {
    std::filesystem::rename(root(letter), base_.path() / (std::string(1, letter) + ".out"));
  }
  void putBackMedium(char letter) const {
    std::filesystem::rename(base_.path() / (std::string(1, letter) + ".out"), root(letter));
  }

  FaultyHostIo& faults() { return faulty_; }
  HostIo& io() { return faulty_; }
  // The host's own door behind the fault-injecting one.
  HostIo& realIo() { return posix_; }
  FixedDriveSource& source() { return *source_; }
  DriveTable& table() { return *table_; }
  DosDisk& disk() { return *disk_; }

 private:
  TempDir base_;
  PosixHostIo posix_;
  FaultyHostIo faulty_;
  std::unique_ptr<FixedDriveSource> source_;
  std::unique_ptr<DriveTable> table_;
  std::unique_ptr<DosDisk> disk_;
};

}  // namespace fp::disk::testing
