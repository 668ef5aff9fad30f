#pragma once
// A drive source that names its drives outright: directories of the host as drives, with the
// kinds and labels a test or a bench chooses.
//
//   FixedDriveSource source({{dir, DriveKind::fixed, ""}}, dir);   // C: is dir, and starts there

#include <string>
#include <utility>
#include <vector>

#include "platform/drives/drive_table.h"
#include "platform/drives/medium.h"

namespace fp::disk {

class FixedDriveSource final : public DriveSource {
 public:
  FixedDriveSource(std::vector<DriveSpec> drives, std::string workingDirectory)
      : drives_(std::move(drives)), workingDirectory_(std::move(workingDirectory)) {}
  std::vector<DriveSpec> drives() override { return drives_; }
  std::string workingDirectory() override { return workingDirectory_; }
  std::vector<DriveSpec>& specs() { return drives_; }
  // Its drives are directories of the host, whose media the host can tell as for any mount.
  MediumId medium(Fd root, const FileIdentity& identity) override {
    return HostMedia().medium(root, identity.device);
  }

 private:
  std::vector<DriveSpec> drives_;
  std::string workingDirectory_;
};

}  // namespace fp::disk
