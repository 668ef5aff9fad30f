#pragma once
// The file-name rules: how a name the system is given becomes a full path on a drive, and what
// a name may not be. The slash is a separator like the backslash, trailing blanks are dropped;
// a name without a drive takes the current drive, one not beginning with a backslash goes under
// the drive's current directory; "." is dropped and ".." removes the part before it (never above
// the root); a part may not hold the double quote, "+,:;<=>[]|" or control characters and may
// not begin with a blank. A part within 8.3 is upper-cased (a to z); a longer one, or one with a
// leading or second dot, keeps its spelling and is found only as a host name typed in full: its
// cut to 8.3 may be another file's name. Each part keeps the case it was typed in, so that the
// disk can prefer the host name it equals exactly. The full path holds at most 129 characters,
// a long part counted in full.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_disk.h"

namespace fp {

struct FormedName {
  char drive = disk::kCurrentDrive;
  std::vector<disk::NamePart> directories;
  disk::NamePart file;
  bool wildcard = false;  // the file part holds * or ?
  bool relative = false;  // under the drive's current directory, not from its root
  std::string fullPath;   // C:\DOCS\LETTER.TXT
};

// The parts of an absolute path (what follows the drive, beginning with a backslash), checked
// and, within 8.3, cut; nothing when the path breaks the rules. A trailing backslash is dropped
// when `trailingSeparator` allows it, else it leaves an empty part, which breaks them. Wildcards
// are allowed (and reported) in the last part only.
std::optional<std::vector<disk::NamePart>> formParts(std::string_view absolute,
                                                     bool trailingSeparator, bool& wildcard);

// A DOS path made of a drive and parts: C:\ or C:\DOCS\OLD.
std::string joinDosPath(char drive, const std::vector<disk::NamePart>& parts);

// The name rules for opening, deleting and renaming. Raises 68 for a drive the system lacks,
// the drive's critical condition when it cannot be read (71 without a disk), 64 for a name that
// breaks the rules or holds a wildcard where `wildcards` does not allow one.
FormedName formFileName(disk::DosDisk& disk, std::string_view name, bool wildcards);

// The directory path that a list control forms from an assigned, cleaned value, relative to the
// list's current path or to another drive's current directory, checked to exist (no current
// directory is changed): 76 for a path that is empty, cannot be formed, is longer than 128
// characters, breaks the name rules or does not exist; 68 for an absolute path on a drive the
// system lacks; the critical conditions while the drive is read.
std::string formListPath(disk::DosDisk& disk, std::string_view cleanedValue,
                         std::string_view listPath);

}  // namespace fp
