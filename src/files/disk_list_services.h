#pragma once
// What the drive, directory and file lists ask of the disk, answered from the drive table and
// the short names of the host's directories. Every failure is raised as the condition that the
// list controls give it (76 for a path that is empty, cannot be formed or does not exist; 68
// for a drive the system lacks or that cannot report its current directory during the check;
// 71, 72, 57 and the other critical failures while a drive is read).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_disk.h"

namespace fp {

// One reading of a directory, in ascending order of short name. It holds the directory open,
// where the files' read-only attribute is asked when a list needs it.
class DirectoryContents {
 public:
  DirectoryContents(disk::DosDirectory directory, disk::DirectoryEntries entries)
      : directory_(std::move(directory)), entries_(std::move(entries)) {}
  // The subdirectories, without "." and "..".
  std::vector<std::string> subdirectories() const { return entries_.subdirectories(); }
  // The regular files that match the (cleaned) pattern, which may hold several patterns
  // separated by semicolons; hidden files left out; each name once.
  std::vector<std::string> files(std::string_view pattern) const;
  // The same, with the files that `filter` lists by their attributes.
  std::vector<std::string> files(std::string_view pattern,
                                 const disk::AttributeFilter& filter) const;

 private:
  disk::DosDirectory directory_;
  disk::DirectoryEntries entries_;
};

class DiskListServices {
 public:
  explicit DiskListServices(disk::DosDisk& disk) : disk_(disk) {}

  // Every drive, in ascending order of letter, each as its drive value ("C:", "D: [DATA]").
  std::vector<std::string> driveValues();
  char currentDrive() const { return disk::kCurrentDrive; }
  bool hasDrive(char letter) { return disk_.drives().find(letter) != nullptr; }
  // The current directory of a drive as a full path; 68 for a drive the system lacks.
  std::string currentDirectory(char letter);
  // The directory path a list forms for an assigned, cleaned value (file_names.h).
  std::string formListPath(std::string_view cleanedValue, std::string_view listPath);
  // C:\ and A.TXT give C:\A.TXT; C:\DOCS and A.TXT give C:\DOCS\A.TXT.
  static std::string joinPath(std::string_view path, std::string_view name);
  // Reads a directory of a path that formListPath formed; `progress` is told from time to time
  // how many entries have been read.
  DirectoryContents read(std::string_view path,
                         const std::function<void(std::size_t entries)>& progress = {});

 private:
  disk::DosDirectory openListed(std::string_view path);

  disk::DosDisk& disk_;
};

}  // namespace fp
