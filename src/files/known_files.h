#pragma once
// The known-file protocol, the wipe's one door to the files it works on: files looked up once
// by name and from then on worked on by what they are, relative to the directory they were
// found in. Each step looks at the name again in that directory and acts only while it still
// leads to the file known. A file to destroy is opened once, for writing, and that descriptor
// (files/held_file.h) holds the file's lease, does its overwrite, proves the rename and the
// delete, since the host has no rename or unlink "only while the name leads to this file", and
// is the last to close; it is never opened again, for any open of it, the program's own too,
// would break the lease. The file numbers it is opened under are the file services', so the
// conditions and the checks of an open are theirs.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_services.h"
#include "files/held_file.h"
#include "files/pinned_target.h"
#include "files/refusal_conditions.h"

namespace fp {

class KnownFiles {
 public:
  explicit KnownFiles(FileServices& files) : files_(files) {}
  // What is still held is closed, unsynced and without a word: a failure ended the work, and
  // that decides what the user is told.
  ~KnownFiles();
  KnownFiles(const KnownFiles&) = delete;
  KnownFiles& operator=(const KnownFiles&) = delete;

  // Resolves a name for opening once, as opening would find it, into the file it leads to, and
  // looks at what bears `besideName` (the exact host name) in the same directory. Raises
  // nothing: a name that leads to no regular file answers the condition that opening it for
  // reading would raise.
  Pin pin(std::string_view name, std::string_view besideName);

  enum class Held {
    asKnown,        // held, under its lease where one can be had
    changed,        // another file or none is under the name, or another medium in the drive
    openElsewhere,  // another program has it open (or locked, or runs it): nothing is held
  };
  // The existence check of a pinned file: whether it is still what its name leads to in its
  // directory, on the same medium, and the file is held from now on: opened for writing once
  // (a file that cannot be, 75), under its lease, its size and its place on the disk taken.
  // Opened as `number` too, and that closed again.
  Held check(int number, PinnedTarget& target);

  enum class Neighbourhood { nothing, asPinned, changed };
  // What bears `name` in the known file's directory now, against what bore it when pinned.
  Neighbourhood neighbourNow(FileInDirectory& file, const std::string& name,
                             const std::optional<Neighbour>& pinned);

  // Opens the known file as `number` for reading and writing, through the descriptor held of
  // it (held first where it is not yet), never creating one: 53 when the name has gone, 75 when
  // it leads to another file (which is never opened). A lease the host took back is taken
  // again. On a drive whose medium came back at another device, the file is held afresh there,
  // and a file that is not there as known means another copy of the medium: 71.
  Held open(int number, FileInDirectory& file);

  // The size the known file had when it was held: what its overwrite is to cover.
  std::int64_t heldSize(const FileInDirectory& file) const;

  enum class Renamed {
    proven,            // the known file now lies under the new name
    nameChanged,       // before the rename, the name led to another file or none: nothing done
    renamedBack,       // another file took the name meanwhile and was renamed; it is back
    otherUnderNewName  // the same, and it could not be named back
  };
  // Renames the known file within its directory without replacing anything, and proves it by
  // what the new name leads to. `renamed` is then the file under its new name.
  Renamed rename(FileInDirectory& file, const std::string& newName, FileInDirectory& renamed);

  enum class Kept {
    yes,               // the spaces lie where the content lay, as the device tells
    changedByAnother,  // its size or the stretches that hold its data are not as when held
    blocksMoved,       // the same stretches lie on other blocks, with no other program let in
    notKept,           // the device gives back other bytes than the spaces
    writerLetIn,       // the host took the lease back for a program that writes the file
  };
  // Makes the overwrite under `number` (of the known file) durable, then tells whether it lies
  // where the content lay: the size as when the file was held, on a file system that keeps
  // blocks in place the same blocks, the spaces read back from the device where it can be read
  // past its cache, and no writer let in. The number stays open.
  Kept makeDurable(int number, FileInDirectory& file);

  enum class Deleted {
    proven,              // the name of the file open under the number has gone
    nameGone,            // the name led to another file or none: nothing deleted
    anotherNameRemoved,  // the name was given to another file just before the delete
  };
  // Deletes the name of the file open under `number` (the known file), which stays open; its
  // lease goes once the delete is proven, so that a program that waits for the file gets in
  // now, to a file with no name that holds only spaces.
  Deleted deleteOpen(int number, FileInDirectory& file);

  // Makes the last rename or deletion in the known file's directory durable, through the
  // descriptor it was made through.
  void syncDirectory(FileInDirectory& file);
  // Frees `number`, whose file (the known one) has no name left and whose data is durable, and
  // closes it and the descriptor held of it away from the caller: the last close frees the
  // file's blocks, which may take long.
  void closeLater(int number, FileInDirectory& file);

  // Whether the known file's name still leads to it; nothing when that cannot be told now (a
  // drive that is not ready).
  std::optional<bool> stillUnderName(FileInDirectory& file);

  // The DOS path under which the known file lies in its directory now; nothing when it lies
  // under none there.
  std::optional<std::string> whereInDirectory(FileInDirectory& file);

  // Where the known file's name lies now: its directory as it is now (one that was moved since
  // is followed), as a DOS path (empty where the directory left its drive) and as a host path.
  // `aliased`: the DOS path holds an alias of this run's, which names nothing once the program
  // has ended.
  struct Whereabouts {
    std::string dosPath;
    std::string hostPath;
    bool aliased = false;
  };
  Whereabouts whereNow(const FileInDirectory& file);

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
  // What the known file's name leads to now in its directory (walked again where stale).
  disk::Answer<disk::EntryStat> underName(FileInDirectory& file);

  // The descriptor held of the known file; nullptr where none is.
  HeldFile* heldOf(const FileInDirectory& file);
  // Opens the known file under its name for writing, once, and takes its lease, its size and
  // its map: changed where the descriptor is not of the known file (its generation is learnt
  // at the first), openElsewhere where the lease or the open is refused for another program's
  // sake. `like`: a file held before, on a medium that went, whose size and map stay the ones
  // the overwrite must reach.
  Held hold(FileInDirectory& file, bool blocksStayInPlace, const HeldFile* like = nullptr);
  // Where the host took the lease back, it is taken again: openElsewhere while another
  // program still has the file open.
  Held keepLease(HeldFile& held);
  // The known file held, under its lease: afresh where it is not yet, again where its
  // descriptor belongs to a mount that went (with what its overwrite must reach kept), and as
  // it is where its lease holds.
  Held ensureHeld(FileInDirectory& file);
  // Opens a second descriptor of the held file as `number`.
  void openAs(int number, const HeldFile& held);
  // Closes a held descriptor, unsynced, and forgets it.
  void letGo(disk::Fd fd);

  FileServices& files_;
  std::vector<HeldFile> held_;
  // Whether the target's file system keeps blocks in place, for the leftover beside it.
  bool blocksStayInPlace_ = false;
};

}  // namespace fp
