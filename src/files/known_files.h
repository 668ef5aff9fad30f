#pragma once
// The known-file protocol: files looked up once by name and from then on worked on by what they
// are, relative to the directory they were found in. Each step looks at the name again in that
// directory and acts only while it still leads to the file known; the rename and the delete are
// proven on descriptors held across them, since the host has no rename or unlink "only while
// the name leads to this file". Numbered files are opened through the file services, so the
// conditions, the file numbers and the checks of an open are theirs.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "files/pinned_target.h"
#include "files/refusal_conditions.h"

namespace fp {

class KnownFiles {
 public:
  explicit KnownFiles(FileServices& files) : files_(files) {}

  // Resolves a name for opening once, as opening would find it, into the file it leads to, and
  // looks at what bears `besideName` (the exact host name) in the same directory. Raises
  // nothing: a name that leads to no regular file answers the condition that opening it for
  // reading would raise.
  Pin pin(std::string_view name, std::string_view besideName);

  // The existence check of a pinned file: whether it is still what its name leads to in its
  // directory, on the same medium. Opens it as `number` for reading, refused (70) while another
  // program holds a lock on it, runs it or has it open for writing, and closes it again; the
  // descriptor's identity (its generation) is learnt. False, with nothing open, when another
  // file or none is now under the name or another medium is in the drive.
  bool confirm(int number, PinnedTarget& target);

  enum class Neighbourhood { nothing, asPinned, changed };
  // What bears `name` in the known file's directory now, against what bore it when pinned.
  Neighbourhood neighbourNow(FileInDirectory& file, const std::string& name,
                             const std::optional<Neighbour>& pinned);

  // Opens the known file for reading and writing under its name, never creating one: 53 when
  // the name has gone, 75 when it leads to another file (which is never opened). On a drive
  // whose medium came back at another device, a file that is not there as known means another
  // copy of the medium: 71.
  void open(int number, FileInDirectory& file);

  enum class Renamed {
    proven,            // the known file now lies under the new name
    nameChanged,       // before the rename, the name led to another file or none: nothing done
    renamedBack,       // another file took the name meanwhile and was renamed; it is back
    otherUnderNewName  // the same, and it could not be named back
  };
  // Renames the known file within its directory without replacing anything, and proves it on
  // a descriptor held on the file across the rename. `renamed` is then the file under its new
  // name.
  Renamed rename(FileInDirectory& file, const std::string& newName, FileInDirectory& renamed);

  enum class Deleted {
    proven,              // the name of the file open under the number has gone
    nameGone,            // the name led to another file or none: nothing deleted
    anotherNameRemoved,  // the name was given to another file just before the delete
  };
  // Deletes the name of the file open under `number` (the known file), which stays open: its
  // count of names must fall by one.
  Deleted deleteOpen(int number, FileInDirectory& file);

  // Makes the last rename or deletion in the known file's directory durable, through the
  // descriptor it was made through.
  void syncDirectory(FileInDirectory& file);
  // Makes what was written under `number` durable; the number stays open.
  void makeDurable(int number);
  // Frees `number`, whose file has no name left and whose data is durable, and closes it away
  // from the caller: the last close frees the file's blocks, which may take long.
  void closeLater(int number);

  // Whether the known file's name still leads to it; nothing when that cannot be told now (a
  // drive that is not ready).
  std::optional<bool> stillUnderName(FileInDirectory& file);

  // The DOS path under which the file open as `number` lies in the known file's directory;
  // nothing when it lies under none there.
  std::optional<std::string> whereInDirectory(int number, FileInDirectory& file);

 private:
  enum class MediumNow { same, cameBack };
  // The drive holds the known file's medium: the same mount, or the same file system come back
  // at another device (the held directory is then walked again). Another medium: 71.
  MediumNow confirmMedium(FileInDirectory& file, std::span<const RefusalCondition> table,
                          ConditionNumber otherwise);
  // The same, with the medium in the drive now read already.
  MediumNow followMedium(FileInDirectory& file, const disk::MediumId& now,
                         std::span<const RefusalCondition> table, ConditionNumber otherwise);
  // Runs a host operation on the known file's directory; where the descriptor went stale,
  // walks the same DOS path again and runs it once more there.
  template <class Operation>
  auto inDirectory(FileInDirectory& file, Operation operation);
  // Whether the file open as `number` is the known file: its identity, and its generation once
  // that is known (learnt here at the first open).
  bool opensAsKnown(int number, FileInDirectory& file);
  // What the known file's name leads to now in its directory (walked again where stale).
  disk::Answer<disk::EntryStat> underName(FileInDirectory& file);

  FileServices& files_;
};

}  // namespace fp
