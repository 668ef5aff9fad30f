#pragma once
// The host's disks as the system sees them: drive letters, backslash paths and short names.
// A DOS path is resolved one directory at a time, through each directory's alias table and by
// descriptor, so that a name always leads to the host name it was shown for, or to nothing.
//
// A typed path part resolves to one entry or to none, in this order: a short name the
// directory's table has given (also one whose file has gone: it then leads to nothing, never to
// another file); a host name equal to it byte for byte (likewise); the one host name equal to
// it ignoring case (code page 850 upper-casing on both sides; where twins match so, counting
// those that have gone, none of them); and, for a part within 8.3, the short name the rules
// make of it. A part longer than 8.3 is never cut: the cut may be another file's name. A name
// the table lacks is looked for again after one fresh listing.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/alias_table.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/name_pattern.h"
#include "platform/drives/drive_table.h"
#include "platform/host/host_io.h"

namespace fp::disk {

// One part of a DOS path as the name rules formed it (code page 850).
struct NamePart {
  std::string typed;  // as given, in its own case
  std::string cut;    // upper-cased (a to z) and cut to 8.3; empty when no 8.3 form exists
  bool fits = true;   // within 8.3: the cut only upper-cases it
};

// A directory reached through a DOS path; open while the object lives.
struct DosDirectory {
  DirectoryFd fd;
  char drive = kCurrentDrive;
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

// The attributes a file carries in the DOS view: hidden when its host name begins with a dot,
// read-only when the program may not write it. The host keeps no system or archive attribute.
struct FileAttributes {
  bool hidden = false;
  bool readOnly = false;
};

// Which files a listing gives by their attributes. Read-only costs the host a check per file,
// so it is asked only with `askReadOnly`; otherwise every file counts as writable.
struct AttributeFilter {
  bool askReadOnly = false;
  std::function<bool(const FileAttributes&)> lists;
};

// What a reading of a directory found: its regular files and its subdirectories, in ascending
// byte order of short name, read from the directory's alias table (which the disk keeps for the
// whole run).
class DirectoryEntries {
 public:
  // Every subdirectory, hidden ones too.
  std::vector<std::string> subdirectories() const;
  // The regular files whose short names match, hidden ones (host names beginning with a dot)
  // left out, and those the program has deleted since.
  std::vector<std::string> files(const NamePattern& pattern) const;
  // The same, with the files that `filter` lists by their attributes. Read-only is asked of the
  // directory that was read, which must still be open; a file whose right cannot be told then
  // (it has gone since) counts as writable.
  std::vector<std::string> files(const NamePattern& pattern, const AttributeFilter& filter) const;

 private:
  friend class DosDisk;
  const AliasTable* table_ = nullptr;
  std::vector<std::uint32_t> order_;
  HostIo* io_ = nullptr;
  Fd directory_ = kNoFd;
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

  // The entry a part names (see above). A link, FIFO, socket or device named in full is
  // refused as access.
  Answer<DosName> find(DosDirectory& directory, const NamePart& part);

  // Records a host name the program just created or renamed to. Answers its short name.
  std::string claim(DosDirectory& directory, std::string_view shortName, std::string_view hostName);
  void markGone(DosDirectory& directory, std::string_view hostName);

  // The regular files whose short names match, hidden ones (host names beginning with a dot)
  // only when asked, in ascending order of short name.
  Answer<std::vector<DosName>> matchingFiles(DosDirectory& directory, const NamePattern& pattern,
                                             bool withHidden);
  // Reads a directory afresh, once for all that its lists show; `progress` is told from time to
  // time how many entries have been read.
  Answer<DirectoryEntries> list(DosDirectory& directory,
                                const std::function<void(std::size_t entries)>& progress = {});
  // A fresh reading's files (as DirectoryEntries::files) and subdirectories.
  Answer<std::vector<std::string>> fileNames(DosDirectory& directory, const NamePattern& pattern);
  Answer<std::vector<std::string>> subdirectories(DosDirectory& directory);

  // The directory at an absolute host path on a drive, walked from its root by the host's
  // names: pathNotFound where the path lies outside the drive or a part of it is no directory.
  Answer<DosDirectory> directoryAt(char drive, std::string_view hostPath);

  // Whether another entry beside `hostName`, in the directory at `directoryHostPath` as it was
  // read last, has the same name but for case: a name the DOS view cannot tell from it.
  bool hasCaseTwin(const std::string& directoryHostPath, std::string_view hostName) const;

  // The current directory of a drive as a DOS path: for C: the working directory at start
  // (its root when that cannot be written as a DOS path of at most 128 characters), for the
  // others their roots.
  std::string currentDirectory(char drive);

 private:
  AliasTable& tableOf(const std::string& hostPath) {
    return tables_.try_emplace(hostPath, drives_.names()).first->second;
  }
  // As find, with links and the like answered as entries of kind other.
  Answer<DosName> resolve(DosDirectory& directory, const NamePart& part);
  Refusal rescan(DosDirectory& directory, std::function<void(std::size_t)> progress = {});
  std::string workingDirectoryAsDosPath();

  DriveTable& drives_;
  HostIo& io_;
  std::unordered_map<std::string, AliasTable> tables_;
  std::string cDirectory_;
};

}  // namespace fp::disk
