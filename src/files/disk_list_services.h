#pragma once
// What the drive, directory and file lists ask of the disk, answered from the drive table and
// the short names of the host's directories.

#include "files/list_services.h"
#include "platform/disk/dos_disk.h"

namespace fp {

class DiskListServices final : public ListServices {
 public:
  explicit DiskListServices(disk::DosDisk& disk) : disk_(disk) {}

  std::vector<std::string> driveValues() override;
  char currentDrive() override { return 'C'; }
  bool hasDrive(char letter) override { return disk_.drives().find(letter) != nullptr; }
  std::string currentDirectory(char letter) override;
  std::string formListPath(std::string_view cleanedValue, std::string_view listPath) override;
  std::vector<std::string> subdirectories(std::string_view path) override;
  std::vector<std::string> files(std::string_view path, std::string_view pattern) override;

 private:
  disk::DosDirectory openListed(std::string_view path);

  disk::DosDisk& disk_;
};

}  // namespace fp
