#pragma once
// What the drive, directory and file lists read through: the drives of the system, its
// directories and their files, in the form the lists show them (drive values, full paths such
// as C:\DOCS\OLD, short names). The toolkit is given one when it is made; the application
// provides it over the real disk, tests over one of their own. Every failure is raised as the
// condition that the list controls give it (76 for a path that is empty, cannot be formed or
// does not exist; 68 for a drive the system lacks or that cannot report its current directory
// during the check; 71, 72, 57 and the other critical failures while a drive is read).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/shown_files.h"

namespace fp::forms {

// One reading of a directory: what every list that shows it shows. It stays as it was read.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // The subdirectories, in ascending order, without "." and "..".
  virtual std::vector<std::string> subdirectories() const = 0;
  // The regular files that match the (cleaned) pattern, which may hold several patterns
  // separated by semicolons, and that `shown` lists by their attributes; in ascending order of
  // name, each name once.
  virtual std::vector<std::string> files(std::string_view pattern,
                                         const ShownFiles& shown) const = 0;
};

// Told from time to time while a directory is read, with how many of its entries have been
// read so far.
using ReadingWatch = std::function<void(std::int64_t entries)>;

class ListSource {
 public:
  virtual ~ListSource() = default;

  // Every drive the system has, in ascending order of letter, each as its drive value:
  // "C:", "D: [DATA]" for a labelled fixed disk, "N: [HOST:/EXPORT]" for a network drive,
  // "E:" for a removable one or one whose file system is not mounted now.
  virtual std::vector<std::string> driveValues() = 0;

  // The operating system's current drive, an upper-case letter.
  virtual char currentDrive() = 0;

  // Whether the system has a drive of this (upper-case) letter.
  virtual bool hasDrive(char letter) = 0;

  // The current directory of a drive as a full path (C:\WORK, or C:\ at the root); raises 68
  // when the drive cannot report it.
  virtual std::string currentDirectory(char letter) = 0;

  // Forms the full directory path that a list shows for an assigned (already cleaned) value,
  // relative to `listPath` (the list's current full path) or to another drive's current
  // directory, and checks that the directory exists without changing any current directory.
  virtual std::string formListPath(std::string_view cleanedValue, std::string_view listPath) = 0;

  // A full path and a name in it joined as the system writes paths: C:\ and A.TXT give
  // C:\A.TXT, C:\DOCS and A.TXT give C:\DOCS\A.TXT; an empty name leaves the path and its
  // separator.
  virtual std::string joinPath(std::string_view path, std::string_view name) = 0;

  // Reads a directory given by a full path that formListPath formed.
  virtual std::unique_ptr<DirectoryListing> read(std::string_view path,
                                                 const ReadingWatch& watch) = 0;
};

}  // namespace fp::forms
