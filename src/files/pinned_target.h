#pragma once
// What WIPE pinned: the file a typed name led to, known from then on by what it is and where it
// lies, what bore the buffer's name beside it, and what the warning is to tell of them
// (files/known_files.h does the work on them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/condition.h"
#include "platform/dos/dos_disk.h"
#include "platform/drives/medium.h"
#include "platform/host/file_system_kinds.h"

namespace fp {

// A file known by what it is: the directory it lies in (held open, so that a directory renamed,
// replaced or mounted over meanwhile changes nothing), its host name there, its identity and
// the medium of its drive. A step on it works in that directory and on that file, or not at all.
struct FileInDirectory {
  std::shared_ptr<disk::DosDirectory> directory;
  char drive = disk::kCurrentDrive;
  // The walk to the directory, for a drive whose medium went and came back: the descriptor
  // held belongs to the mount that went.
  std::vector<disk::NamePart> directories;
  std::string hostName;
  std::string shortName;  // as the DOS view shows it; empty where it gives none
  disk::FileIdentity identity;
  // The generation of its inode, which only an open descriptor tells: not known yet while the
  // file has only been looked at by its name.
  std::optional<std::uint64_t> generation;
  // A drive whose medium went and came back holds the file again only when it is the same
  // file system.
  disk::MediumId medium;

  // Another file, or the same under another name, in the same directory.
  FileInDirectory named(std::string host, std::string shown, const disk::FileIdentity& as) const {
    FileInDirectory other = *this;
    other.hostName = std::move(host);
    other.shortName = std::move(shown);
    if (!(as == identity)) other.generation.reset();
    other.identity = as;
    return other;
  }
  // Its name in a DOS path: its short name, its host name where it has none.
  const std::string& shownName() const { return shortName.empty() ? hostName : shortName; }
  // The DOS path of a name in its directory.
  std::string besidePath(std::string_view name) const {
    return disk::joinDosPath(directory->dosPath, name);
  }
};

// What bore a name beside the pinned file (the wipe's buffer name) when it was pinned.
struct Neighbour {
  disk::EntryKind kind = disk::EntryKind::other;
  disk::FileIdentity identity;
  std::uint64_t links = 1;
  bool mountPoint = false;
  bool ownedByAnother = false;  // another user's file
  bool mayWrite = false;        // the program may write it
  bool isTarget = false;        // the pinned file itself bears the name
  // Only the user's own regular file of the directory's own, with no other name and that the
  // program may write, is ever written: another user's, or one whose other names lie elsewhere
  // (a hard link another user made in a shared directory), is someone else's file.
  bool writable() const {
    return kind == disk::EntryKind::file && !mountPoint && links == 1 && !ownedByAnother &&
           mayWrite;
  }
};

// The file a typed name led to when it was pinned, and what the user is to be told of it.
struct PinnedTarget {
  FileInDirectory file;
  disk::FileFacts facts;  // its links and file system then; defaults where the host could not say
  std::string hostPath;   // absolute, in the host's bytes
  // The DOS view does not show which file this is: a part is an alias or otherwise not the
  // host's name but for case, a part has a twin of another case beside it, or the name was
  // relative to a current directory.
  bool hiddenByDosView = false;
  std::optional<Neighbour> beside;  // what bears the neighbour's name; nothing when none does

  // Old copies of its content may stay on its disk after it is overwritten in place.
  bool oldCopiesMayStay() const { return disk::oldCopiesMayStay(facts); }
};

// What a name leads to now, against the file it led to when the user was warned: the warning
// shown again says which.
enum class PinChange {
  anotherDisk,  // another medium is in the drive
  anotherFile,  // another file, or a file where there was none, is under the name
  sameFile,     // the same file; what bears the buffer's name beside it changed
};
inline PinChange changeSince(const std::optional<PinnedTarget>& warned, const PinnedTarget& now) {
  if (!warned) return PinChange::anotherFile;
  if (!disk::sameMedium(warned->file.medium, now.file.medium)) return PinChange::anotherDisk;
  if (!(warned->file.identity == now.file.identity)) return PinChange::anotherFile;
  return PinChange::sameFile;
}

// What a pin found: the target, or the condition that the name leads to instead of a file.
struct Pin {
  std::optional<PinnedTarget> target;
  ConditionNumber condition = 0;
};

}  // namespace fp
