#include "wipe/wipe_run.h"

#include <utility>

#include "conditions/condition_numbers.h"
#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

const std::string kBuffer(kBufferFileName);

// What another program or the disk did where it made a run stop: the condition the run stops
// with and the line of its box that says so.
struct StopCause {
  WipeNote note;
  ConditionNumber condition;
  std::string_view line;
};
constexpr StopCause kStopCauses[] = {
    {WipeNote::renamedBack, conditions::kPathFileAccessError,
     "ANOTHER PROGRAM PUT ANOTHER FILE UNDER THE NAME; IT WAS NAMED BACK"},
    {WipeNote::otherUnderBuffer, conditions::kPathFileAccessError,
     "ANOTHER PROGRAM PUT ANOTHER FILE UNDER THE NAME; IT NOW LIES IN"},
    {WipeNote::anotherNameRemoved, conditions::kPathFileAccessError,
     "ANOTHER PROGRAM SWAPPED THE NAMES: ANOTHER FILE'S NAME WAS REMOVED"},
    // Another program in the file: once it has let go, a retry may find the file its own.
    {WipeNote::openElsewhere, conditions::kPermissionDenied, "ANOTHER PROGRAM HAS THE FILE OPEN."},
    {WipeNote::openedForWriting, conditions::kPermissionDenied,
     "ANOTHER PROGRAM OPENED THE FILE FOR WRITING DURING THE WIPE."},
    {WipeNote::changedByAnother, conditions::kPermissionDenied,
     "ANOTHER PROGRAM CHANGED THE FILE DURING THE WIPE."},
    // The medium did not keep the spaces where they were written: another try, or another disk.
    {WipeNote::blocksMoved, conditions::kDiskMediaError,
     "THE DISK MOVED THE FILE'S BLOCKS DURING THE WIPE."},
    {WipeNote::notKept, conditions::kDiskMediaError, "THE DISK DID NOT KEEP WHAT WAS WRITTEN."},
};

const StopCause& causeOf(WipeNote note) {
  for (const StopCause& row : kStopCauses) {
    if (row.note == note) return row;
  }
  static constexpr StopCause kNone{WipeNote::none, conditions::kPathFileAccessError, ""};
  return kNone;
}

}  // namespace

WipeRun::WipeRun(FileServices& files, Pin& pin, std::string typed, const SpaceBytes& spaces,
                 OverwriteWatch watch)
    : files_(files),
      known_(files),
      pin_(pin),
      typed_(std::move(typed)),
      spaces_(spaces),
      watch_(std::move(watch)) {}

RunEnd WipeRun::runFrom(Step from) {
  note_ = WipeNote::none;  // what stopped an earlier try is not this one's
  for (auto at = static_cast<int>(from); at < static_cast<int>(Step::count_); ++at) {
    reached_ = static_cast<Step>(at);
    RunEnd end = RunEnd::done;
    const std::function<void()> step = [&] { end = run(reached_); };
    const bool showsItself = reached_ == Step::clearBufferName || reached_ == Step::overwrite;
    if (watch_.waits && !showsItself)
      watch_.waits(step);
    else
      step();
    if (end == RunEnd::changed) return RunEnd::changed;
  }
  return RunEnd::done;
}

Step WipeRun::retryPoint() const {
  if (reached_ < Step::syncRename) return reached_;
  return Step::overwrite;
}

// Every step has its case, and the compiler holds the switch to the enumeration: a step added
// there and not here does not build.
RunEnd WipeRun::run(Step step) {
  switch (step) {
    case Step::checkExistence:
      return checkExistence();
    case Step::clearBufferName:
      return clearBufferName();
    case Step::renameToBuffer:
      return renameToBuffer();
    case Step::syncRename:
      known_.syncDirectory(*buffer_);
      return RunEnd::done;
    case Step::overwrite:
      overwrite();
      return RunEnd::done;
    case Step::removeBuffer:
      removeBuffer();
      return RunEnd::done;
    case Step::syncRemoval:
      known_.syncDirectory(*buffer_);
      // Closing the last descriptor of a file without names frees its blocks, which may take
      // long (a disk mounted with discard): away from the removal message.
      if (files_.isOpen(kOverwriteFile)) known_.closeLater(kOverwriteFile, *buffer_);
      return RunEnd::done;
    case Step::count_:
      break;
  }
  return RunEnd::done;
}

RunEnd WipeRun::checkExistence() {
  if (!pin_.target) {
    // The name led to no file when WIPE was pressed: what it leads to now gets a warning of
    // its own, or its condition.
    pin_ = known_.pin(typed_, kBufferFileName);
    if (!pin_.target) raise(pin_.condition);
    return RunEnd::changed;
  }
  // A file another program has open, locked or runs is refused here, before anything happens
  // to it: once renamed, its content would lie under the buffer name while that program still
  // holds it. From here on it is held, and no other program gets into it.
  switch (known_.check(kCheckFile, *pin_.target)) {
    case KnownFiles::Held::asKnown:
      return RunEnd::done;
    case KnownFiles::Held::changed:
      return RunEnd::changed;
    case KnownFiles::Held::openElsewhere:
      stop(WipeNote::openElsewhere);
  }
  return RunEnd::done;
}

RunEnd WipeRun::clearBufferName() {
  PinnedTarget& target = *pin_.target;
  switch (known_.neighbourNow(target.file, kBuffer, target.beside)) {
    case KnownFiles::Neighbourhood::nothing:
      return RunEnd::done;  // no empty file is made to be deleted
    case KnownFiles::Neighbourhood::changed:
      return RunEnd::changed;
    case KnownFiles::Neighbourhood::asPinned:
      break;
  }
  // Not the user's own regular file of the directory's own with no other name (a link, a
  // device, something mounted on the name, another user's file, or a name of a file that lies
  // elsewhere too): never written, and the wipe cannot go on. The target itself under the name
  // is what the warning described.
  if (!target.beside->isTarget && !target.beside->writable())
    raise(conditions::kPathFileAccessError);
  // A file that bore the name was left by an interrupted wipe and holds a file the user meant
  // to destroy: it is overwritten whole, durably, before it goes.
  FileInDirectory leftover = target.file.named(kBuffer, kBuffer, target.beside->identity);
  open(kClearingFile, leftover);
  overwriteAll(kClearingFile, leftover, Overwriting::leftover);
  finishOverwrite(kClearingFile, leftover, false);
  known_.closeLater(kClearingFile, leftover);
  return RunEnd::done;
}

RunEnd WipeRun::renameToBuffer() {
  PinnedTarget& target = *pin_.target;
  FileInDirectory renamed;
  switch (known_.rename(target.file, kBuffer, renamed)) {
    case KnownFiles::Renamed::proven:
      buffer_ = std::move(renamed);
      if (watch_.renamed) watch_.renamed();
      return RunEnd::done;
    case KnownFiles::Renamed::nameChanged:
      // The target bore the buffer name itself: the clearing destroyed it and nothing is left
      // to rename.
      if (target.beside && target.beside->isTarget) raise(conditions::kFileNotFound);
      return RunEnd::changed;
    case KnownFiles::Renamed::renamedBack:
      stop(WipeNote::renamedBack);
    case KnownFiles::Renamed::otherUnderNewName:
      stop(WipeNote::otherUnderBuffer);
  }
  return RunEnd::done;
}

void WipeRun::overwrite() {
  open(kOverwriteFile, *buffer_);
  overwriteAll(kOverwriteFile, *buffer_, Overwriting::target);
}

void WipeRun::open(int number, FileInDirectory& file) {
  if (known_.open(number, file) == KnownFiles::Held::openElsewhere) stop(WipeNote::openElsewhere);
}

void WipeRun::overwriteAll(int number, const FileInDirectory& file, Overwriting whose) {
  const std::int64_t size = files_.length(number);
  // A program that cut the file or wrote behind its end before it was held again left content
  // where no overwrite of this length reaches.
  if (size != known_.heldSize(file)) stop(WipeNote::changedByAnother);
  if (watch_.begins) watch_.begins(whose);
  if (overwriteWithSpaces(files_, number, size, spaces_, watch_.progress) == Overwritten::cut)
    stop(WipeNote::changedByAnother);
  if (watch_.written) watch_.written(size);
}

void WipeRun::removeBuffer() {
  finishOverwrite(kOverwriteFile, *buffer_, true);
  deleted_ = true;
}

void WipeRun::finishOverwrite(int number, FileInDirectory& file, bool target) {
  switch (known_.makeDurable(number, file)) {
    case KnownFiles::Kept::yes:
      break;
    case KnownFiles::Kept::changedByAnother:
      stop(WipeNote::changedByAnother);
    case KnownFiles::Kept::blocksMoved:
      stop(WipeNote::blocksMoved);
    case KnownFiles::Kept::notKept:
      stop(WipeNote::notKept);
    case KnownFiles::Kept::writerLetIn:
      stop(WipeNote::openedForWriting);
  }
  switch (known_.deleteOpen(number, file)) {
    case KnownFiles::Deleted::proven:
      return;
    case KnownFiles::Deleted::nameGone:
      if (target) moved_ = true;
      raise(conditions::kPathFileAccessError);
    case KnownFiles::Deleted::anotherNameRemoved:
      if (target) moved_ = true;
      overwrittenLiesIn_ = known_.whereInDirectory(file);
      stop(WipeNote::anotherNameRemoved);
  }
}

std::string_view WipeRun::noteLine(WipeNote note) {
  return causeOf(note).line;
}

void WipeRun::stop(WipeNote note) {
  note_ = note;
  raise(causeOf(note).condition);
}

std::optional<KnownFiles::Whereabouts> WipeRun::contentLiesUnder() {
  if (!buffer_ || deleted_ || moved_) return std::nullopt;
  return known_.whereNow(*buffer_);
}

KnownFiles::Whereabouts WipeRun::bufferPlace() {
  if (!buffer_) return {};
  return known_.whereNow(*buffer_);
}

void WipeRun::lookAtBuffer() {
  if (!buffer_ || deleted_ || moved_) return;
  const std::optional<bool> still = known_.stillUnderName(*buffer_);
  if (still && !*still) moved_ = true;
}

std::string WipeRun::leftoverPath() const {
  if (!pin_.target) return {};
  return pin_.target->file.besidePath(kBuffer);
}

}  // namespace fp::wipe
