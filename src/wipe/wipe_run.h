#pragma once
// The steps of one wipe on the disk, from the existence check to the durable deletion of the
// buffer file: what the wipe procedure runs, and resumes after a failure, around its messages.
//
// Every step works on the file that WIPE pinned, in the directory it was found in (held open),
// and never parses the typed name again. The existence check finds the file still under its
// name and in no other program's hands; a leftover under the exact name SCRIVOLD.BFR beside it
// is overwritten and deleted; the file is renamed to SCRIVOLD.BFR, the directory synced, every
// byte overwritten with a space and made durable, the buffer file deleted and the directory
// synced again. The rename and the deletions are proven on descriptors held across them. A
// file that is no longer what the warning described (another under its name, none, another
// medium, another leftover) is left alone: the run ends as changed, for a new warning.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_services.h"
#include "files/known_files.h"
#include "wipe/overwrite.h"

namespace fp::wipe {

// The file numbers the steps open: the existence check's, the clearing of the buffer name's and
// the overwrite's. A condition may stop the steps with the last two open.
inline constexpr int kCheckFile = 2;
inline constexpr int kClearingFile = 1;
inline constexpr int kOverwriteFile = 3;
inline constexpr int kLeftOpenByAFailure[] = {kClearingFile, kOverwriteFile};

// The steps, in the order in which they run; the run walks them from this enumeration alone.
enum class Step {
  checkExistence,
  clearBufferName,
  renameToBuffer,
  syncRename,
  overwrite,
  removeBuffer,
  syncRemoval,
  count_
};

enum class Overwriting { leftover, target };

// What the caller is told of an overwrite, so that it can show how far it has come: when its
// writes begin (and whose they are), after each batch of them, and when all are made (the size
// overwritten), before they are made durable. And the moment the target's content has left its
// name, proven, so that an end from then on can say where it lies.
struct OverwriteWatch {
  std::function<void()> renamed;
  std::function<void(Overwriting)> begins;
  OverwriteProgress progress;
  std::function<void(std::int64_t size)> written;
  // Runs a step that shows nothing of itself (all but the overwrites) and may keep the user
  // waiting on the disk: the check's close, a rename, a sync; none: the step just runs.
  std::function<void(const std::function<void()>& step)> waits;
};

// Why a run stopped, where another program or the disk made it stop, for its message.
enum class WipeNote {
  none,
  renamedBack,         // another file took the name just before the rename; it was named back
  otherUnderBuffer,    // the same, and it now lies under the buffer name
  anotherNameRemoved,  // the buffer name was given to another file just before the delete
  openElsewhere,       // another program has the file open: nothing was done to it
  openedForWriting,    // the host let a program in to write the file during the wipe
  changedByAnother,    // another program changed the file's size or data during the wipe
  blocksMoved,         // the disk put the file on other blocks during the wipe
  notKept,             // the disk gave back other bytes than the spaces written
};

// How a run of the steps ended without a condition.
enum class RunEnd { done, changed };

class WipeRun {
 public:
  // `pin`: what WIPE found for `typed` (the trimmed path); a pin that found no file is pinned
  // again at the existence check, which then raises its condition or ends as changed.
  WipeRun(FileServices& files, Pin& pin, std::string typed, const SpaceBytes& spaces,
          OverwriteWatch watch = {});

  // Runs the steps from `from` to the end; a condition stops them at the step that raised it.
  // changed: the file is no longer what the warning described, and the run stopped before
  // touching it.
  RunEnd runFrom(Step from);

  // Where a retry goes on. Once the target's content lies under the buffer name, at the
  // overwrite, from position 1 of the buffer file opened afresh; so also after a failed sync of
  // the rename, which the delete's own sync, after a fresh change to the directory, makes
  // durable. Before the rename the buffer file does not hold the target, so overwriting and
  // deleting it would destroy nothing and still report the target removed: the retry goes on
  // at the step that failed instead.
  Step retryPoint() const;
  // Whether a retry can mend what failed. A sync of the directory that failed after the delete
  // cannot be: the delete cannot be made again, and a second sync may answer success for what
  // the first one lost.
  bool mayRetry() const { return reached_ != Step::syncRemoval; }

  // Where the buffer lies while the target's content lies under the buffer name: from the
  // proven rename until the proven delete, unless the name was found to lead elsewhere since.
  // Read from the held directory at the moment, so that a directory moved meanwhile is
  // followed.
  std::optional<KnownFiles::Whereabouts> contentLiesUnder();
  // Looks whether the buffer name still leads to the renamed file; where it is known not to,
  // the content no longer lies there (another program moved it).
  void lookAtBuffer();
  // The rename was proven, and since then the buffer name was found to lead elsewhere.
  bool movedFromBuffer() const { return buffer_ && moved_; }
  // Where the buffer lies now, once the target was renamed to it.
  KnownFiles::Whereabouts bufferPlace();
  // The DOS path of the buffer name in the target's directory, for a leftover's overwrite.
  std::string leftoverPath() const;

  WipeNote note() const { return note_; }
  // The line of a box that says what stopped the run; "" for none.
  static std::string_view noteLine(WipeNote note);
  // Where the overwritten file lies after another file's name was removed in its place.
  const std::optional<std::string>& overwrittenLiesIn() const { return overwrittenLiesIn_; }

 private:
  RunEnd run(Step step);
  RunEnd checkExistence();
  RunEnd clearBufferName();
  RunEnd renameToBuffer();
  void overwrite();
  // Opens the known file as `number` through its held descriptor: stops where another program
  // has it open.
  void open(int number, FileInDirectory& file);
  // Overwrites the whole file open under `number`, as long as when it was held, telling the
  // watch; stops where another program changed its size.
  void overwriteAll(int number, const FileInDirectory& file, Overwriting whose);
  void removeBuffer();
  // Makes the overwrite under `number` durable and proves that it lies where the content lay;
  // deletes its name then, proven; the number stays open.
  void finishOverwrite(int number, FileInDirectory& file, bool target);
  [[noreturn]] void stop(WipeNote note);

  FileServices& files_;
  KnownFiles known_;
  Pin& pin_;
  const std::string typed_;
  const SpaceBytes& spaces_;
  const OverwriteWatch watch_;
  std::optional<FileInDirectory>
      buffer_;  // the target under the buffer name, since the proven rename
  bool deleted_ = false;
  bool moved_ = false;
  WipeNote note_ = WipeNote::none;
  std::optional<std::string> overwrittenLiesIn_;
  Step reached_ = Step::checkExistence;
};

}  // namespace fp::wipe
