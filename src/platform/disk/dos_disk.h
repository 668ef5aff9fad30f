#pragma once
// The host's disks as the system sees them: drive letters, backslash paths and short names.
// A DOS path is resolved one directory at a time, through each directory's alias table and by
// descriptor, so that a name always leads to the host name it was shown for, or to nothing.
//
// A path part is found, in this order, as a short name the directory's table has given (also
// one whose file has gone: it then leads to nothing, never to another file); as a host name
// that it matches in full, ignoring case (a long name typed out); as the short name that the
// 8.3 rules cut it to. A name the table lacks is looked for again after one fresh listing.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/disk/alias_table.h"
#include "platform/disk/drive_table.h"
#include "platform/disk/host_io.h"
#include "platform/disk/name_pattern.h"

namespace fp::disk {

// One part of a DOS path as the name rules formed it (code page 850, upper case).
struct NamePart {
  std::string typed;  // before the 8.3 cutting
  std::string cut;    // the short name the 8.3 rules make of it
};

// A directory reached through a DOS path; open while the object lives.
struct DosDirectory {
  DirectoryFd fd;
  char drive = 'C';
  std::string hostPath;  // absolute host path, the key of its alias table
  std::string dosPath;   // C:\ or C:\DOCS\OLD, made of short names
};

// A name in a directory: the one it was given, or (when the directory has no such entry) the
// host name under which it would be created.
struct DosName {
  std::string shortName;
  std::string hostName;
  bool known = false;    // the alias table has it, whether its file is there or gone
  bool present = false;  // seen in the last listing
  EntryKind kind = EntryKind::file;
};

class DosDisk {
 public:
  DosDisk(DriveTable& drives, HostIo& io) : drives_(drives), io_(io) {}
  DosDisk(const DosDisk&) = delete;
  DosDisk& operator=(const DosDisk&) = delete;

  DriveTable& drives() { return drives_; }
  HostIo& io() { return io_; }

  // The root of a drive: notReady when its medium is gone, unknownUnit for a letter the
  // system lacks.
  Answer<DosDirectory> openRoot(char drive);
  // Walks the parts from the root: pathNotFound when one of them is missing or no directory.
  Answer<DosDirectory> openDirectory(char drive, std::span<const NamePart> parts);

  Answer<DosName> find(DosDirectory& directory, const NamePart& part);

  // Records a host name the program just created or renamed to. Answers its short name.
  std::string claim(DosDirectory& directory, std::string_view shortName, std::string_view hostName);
  void markGone(DosDirectory& directory, std::string_view hostName);

  // The regular files whose short names match, hidden ones (host names beginning with a dot)
  // only when asked, in ascending order of short name.
  Answer<std::vector<DosName>> matchingFiles(DosDirectory& directory, const NamePattern& pattern,
                                             bool withHidden);
  // The same, short names only: what a file list shows.
  Answer<std::vector<std::string>> fileNames(DosDirectory& directory, const NamePattern& pattern);
  // Every subdirectory, hidden ones too, in ascending order of short name.
  Answer<std::vector<std::string>> subdirectories(DosDirectory& directory);

  // The current directory of a drive as a DOS path: for C: the working directory at start
  // (its root when that cannot be written as a DOS path of at most 128 characters), for the
  // others their roots.
  std::string currentDirectory(char drive);

 private:
  AliasTable& tableOf(const std::string& hostPath) { return tables_[hostPath]; }
  Refusal rescan(DosDirectory& directory);
  std::string workingDirectoryAsDosPath();

  DriveTable& drives_;
  HostIo& io_;
  std::unordered_map<std::string, AliasTable> tables_;
  std::string cDirectory_;
};

}  // namespace fp::disk
