#pragma once
// What the drive, directory and file lists ask of the disk. Every failure is raised as the
// condition that the list controls give it (76 for a path that is empty, cannot be formed or
// does not exist; 68 for a drive the system lacks or that cannot report its current directory
// during the check; 71, 72, 57 and the other critical failures while a drive is read).

#include <string>
#include <string_view>
#include <vector>

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "platform/codepage/upper_case.h"
#include "platform/disk/dos_path.h"

namespace fp {

class ListServices {
 public:
  virtual ~ListServices() = default;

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

  // The subdirectories of a directory path, in ascending order, without "." and "..".
  virtual std::vector<std::string> subdirectories(std::string_view path) = 0;

  // The regular files of a directory path that match the (cleaned) pattern, which may hold
  // several patterns separated by semicolons; hidden and system files left out; in ascending
  // order of name, each name once.
  virtual std::vector<std::string> files(std::string_view path, std::string_view pattern) = 0;
};

// A value given to a list control as a path or a pattern, cleaned: letters upper-cased, blanks
// and tabs dropped, everything from "[" to the next "]" dropped; nothing cut.
inline std::string cleanedListText(std::string_view value) {
  std::string out;
  bool inBrackets = false;
  for (char ch : value) {
    if (inBrackets) {
      inBrackets = ch != ']';
    } else if (ch == '[') {
      inBrackets = true;
    } else if (ch != ' ' && ch != '\t') {
      out += ch;
    }
  }
  return upperCase(out);
}

inline constexpr std::size_t kListValueLimit = disk::kDosPathLimit;

// Cleans a pattern: cleanedListText, at most 128 characters kept.
inline std::string cleanListValue(std::string_view value) {
  std::string out = cleanedListText(value);
  if (out.size() > kListValueLimit) out.resize(kListValueLimit);
  return out;
}

// Cleans a path given to a list: 76 when nothing is left, and 76 when more than 128 characters
// are, because cutting a path names another directory (the cut of a deep ABCDEFGH.IJK is its
// sibling ABCDEFGH).
inline std::string cleanListPath(std::string_view value) {
  std::string out = cleanedListText(value);
  if (out.empty() || out.size() > kListValueLimit) raise(conditions::kPathNotFound);
  return out;
}

}  // namespace fp
