#include "wipe/wipe_run.h"

#include <utility>

#include "conditions/condition_numbers.h"
#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

const std::string kBuffer(kBufferFileName);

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
  for (auto at = static_cast<int>(from); at < static_cast<int>(Step::count_); ++at) {
    reached_ = static_cast<Step>(at);
    if (run(reached_) == RunEnd::changed) return RunEnd::changed;
  }
  return RunEnd::done;
}

Step WipeRun::retryPoint() const {
  if (reached_ < Step::overwrite || reached_ == Step::syncRemoval) return reached_;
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
      if (files_.isOpen(kOverwriteFile)) known_.closeLater(kOverwriteFile);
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
  // A file another program has locked, runs or writes is refused here, before anything
  // happens to it: once renamed, its content would lie under the buffer name while that
  // program still holds it.
  return known_.confirm(kCheckFile, *pin_.target) ? RunEnd::done : RunEnd::changed;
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
  // Not a regular file of the directory's own (a link, a device, something mounted on the
  // name): never written, and the wipe cannot go on.
  if (!target.beside->writable()) raise(conditions::kPathFileAccessError);
  // A file that bore the name was left by an interrupted wipe and holds a file the user meant
  // to destroy: it is overwritten whole, durably, before it goes.
  FileInDirectory leftover = target.file.named(kBuffer, kBuffer, target.beside->identity);
  known_.open(kClearingFile, leftover);
  const std::int64_t size = overwriteAll(kClearingFile, Overwriting::leftover);
  finishOverwrite(kClearingFile, leftover, size, false);
  known_.closeLater(kClearingFile);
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
  known_.open(kOverwriteFile, *buffer_);
  size_ = overwriteAll(kOverwriteFile, Overwriting::target);
}

std::int64_t WipeRun::overwriteAll(int number, Overwriting whose) {
  const std::int64_t size = files_.length(number);
  if (watch_.begins) watch_.begins(whose);
  overwriteWithSpaces(files_, number, size, spaces_, watch_.progress);
  if (watch_.written) watch_.written(size);
  return size;
}

void WipeRun::removeBuffer() {
  finishOverwrite(kOverwriteFile, *buffer_, size_, true);
  deleted_ = true;
}

void WipeRun::finishOverwrite(int number, FileInDirectory& file, std::int64_t size, bool target) {
  known_.makeDurable(number);
  // A program that cut the file or wrote behind its end meanwhile left content that the
  // overwrite did not reach.
  if (files_.length(number) != size) stop(WipeNote::sizeChanged);
  switch (known_.deleteOpen(number, file)) {
    case KnownFiles::Deleted::proven:
      return;
    case KnownFiles::Deleted::nameGone:
      if (target) moved_ = true;
      raise(conditions::kPathFileAccessError);
    case KnownFiles::Deleted::anotherNameRemoved:
      if (target) moved_ = true;
      overwrittenLiesIn_ = known_.whereInDirectory(number, file);
      stop(WipeNote::anotherNameRemoved);
  }
}

void WipeRun::stop(WipeNote note) {
  note_ = note;
  raise(conditions::kPathFileAccessError);
}

std::optional<std::string> WipeRun::contentLiesUnder() const {
  if (!buffer_ || deleted_ || moved_) return std::nullopt;
  return buffer_->dosPath();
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
