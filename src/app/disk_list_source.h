#pragma once
// The toolkit's list source over the real disk: what the lists ask, answered by the file
// layer's list services. The one place where the toolkit and the file layer meet.

#include "files/disk_list_services.h"
#include "platform/dos/dos_disk.h"
#include "platform/forms/list_source.h"

namespace fp::app {

class DiskListSource final : public forms::ListSource {
 public:
  explicit DiskListSource(disk::DosDisk& disk) : services_(disk) {}

  std::vector<std::string> driveValues() override { return services_.driveValues(); }
  char currentDrive() override { return services_.currentDrive(); }
  bool hasDrive(char letter) override { return services_.hasDrive(letter); }
  std::string currentDirectory(char letter) override { return services_.currentDirectory(letter); }
  std::string formListPath(std::string_view cleanedValue, std::string_view listPath) override {
    return services_.formListPath(cleanedValue, listPath);
  }
  std::string joinPath(std::string_view path, std::string_view name) override {
    return DiskListServices::joinPath(path, name);
  }
  std::unique_ptr<forms::DirectoryListing> read(std::string_view path,
                                                const forms::ReadingWatch& watch) override;

 private:
  DiskListServices services_;
};

}  // namespace fp::app
