#pragma once
// The drives of the system. C: is the first drive the source names (the host's root "/" on a
// real machine); the others follow from D: in the order the source gives them. A drive is
// ready while its root is the directory that was there when the table was last built: a mount
// point whose medium has been taken away (or whose directory is gone) is "not ready", so that
// nothing is ever read from or written to the directory underneath by mistake.

#include <optional>
#include <string>
#include <vector>

#include "platform/disk/host_io.h"

namespace fp::disk {

enum class DriveKind { fixed, removable, network };

struct DriveSpec {
  std::string root;  // absolute host path of the drive's root directory
  DriveKind kind = DriveKind::fixed;
  std::string label;  // host bytes: the volume label of a fixed disk, the source of a network one
};

// Where the drives come from: the host's mounts, or for tests temporary directories.
class DriveSource {
 public:
  virtual ~DriveSource() = default;
  virtual std::vector<DriveSpec> drives() = 0;
  // The host path of the process's working directory at start; empty when it is unknown.
  virtual std::string workingDirectory() = 0;
};

// A source that names its drives outright.
class FixedDriveSource final : public DriveSource {
 public:
  FixedDriveSource(std::vector<DriveSpec> drives, std::string workingDirectory)
      : drives_(std::move(drives)), workingDirectory_(std::move(workingDirectory)) {}
  std::vector<DriveSpec> drives() override { return drives_; }
  std::string workingDirectory() override { return workingDirectory_; }
  std::vector<DriveSpec>& specs() { return drives_; }

 private:
  std::vector<DriveSpec> drives_;
  std::string workingDirectory_;
};

struct Drive {
  char letter;
  DriveSpec spec;
  std::optional<FileIdentity> root;  // identity of the root when the table was built
};

class DriveTable {
 public:
  DriveTable(DriveSource& source, HostIo& io);

  // Reads the source again (the drive list does so whenever it enumerates the drives).
  void refresh();

  const std::vector<Drive>& drives() const { return drives_; }
  const Drive* find(char letter) const;

  // The drive value a drive list shows: "C:", "D: [LABEL]" for a labelled fixed disk (the
  // label upper-cased, without dots), "N: [SOURCE]" for a network drive, the letter alone for a
  // removable one. Code page 850.
  static std::string driveValue(const Drive& drive);

  // Opens the drive's root: notReady when it is gone or is no longer the directory that the
  // table recorded; unknownUnit for a letter the table lacks.
  Answer<Fd> openRoot(char letter);

  // The host path of the process's working directory at start, when it lies on drive C:.
  const std::string& workingDirectory() const { return workingDirectory_; }

  HostIo& io() { return io_; }

 private:
  DriveSource& source_;
  HostIo& io_;
  std::vector<Drive> drives_;
  std::string workingDirectory_;
};

}  // namespace fp::disk
