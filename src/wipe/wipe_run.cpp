#include "wipe/wipe_run.h"

#include <utility>

#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

constexpr Step kSteps[] = {Step::checkExistence, Step::clearBufferName, Step::renameToBuffer,
                           Step::syncRename,     Step::overwrite,       Step::removeBuffer,
                           Step::syncRemoval};

}  // namespace

WipeRun::WipeRun(FileServices& files, std::string target, const SpaceBytes& spaces,
                 OverwriteWatch watch)
    : files_(files),
      spaces_(spaces),
      watch_(std::move(watch)),
      target_(std::move(target)),
      bufferPath_(bufferPathFor(target_)) {}

void WipeRun::runFrom(Step from) {
  for (const Step step : kSteps) {
    if (step < from) continue;
    reached_ = step;
    run(step);
  }
}

Step WipeRun::retryPoint() const {
  if (reached_ < Step::overwrite || reached_ == Step::syncRemoval) return reached_;
  return Step::overwrite;
}

void WipeRun::run(Step step) {
  switch (step) {
    case Step::checkExistence:
      // A file another program has locked or runs is refused here, before anything happens
      // to it: once renamed, its content would lie under the buffer name while that program
      // still holds it.
      files_.openForReadingExclusively(kCheckFile, target_);
      files_.close(kCheckFile);
      return;
    case Step::clearBufferName: {
      // Opening creates the buffer file when there is none, so that the deletion always finds
      // one. A file that bore the name before was left by an interrupted wipe and holds a file
      // the user meant to destroy: it is overwritten whole, durably, before it goes.
      files_.openForReadingAndWriting(kClearingFile, bufferPath_);
      KnownFile leftover = files_.known(kClearingFile);
      overwriteWithSpaces(files_, kClearingFile, files_.length(kClearingFile), spaces_);
      files_.close(kClearingFile);
      files_.deleteKnown(leftover);
      return;
    }
    case Step::renameToBuffer:
      buffer_ = files_.renameKnown(target_, bufferPath_);
      return;
    case Step::syncRename:
      files_.syncDirectory(*buffer_);
      return;
    case Step::overwrite: {
      files_.openKnown(kOverwriteFile, *buffer_);
      const std::int64_t size = files_.length(kOverwriteFile);
      if (watch_.begins) watch_.begins();
      overwriteWithSpaces(files_, kOverwriteFile, size, spaces_, watch_.progress);
      if (watch_.written) watch_.written(size);
      return;
    }
    case Step::removeBuffer:
      files_.close(kOverwriteFile);  // makes the overwrite durable before the name goes
      files_.deleteKnown(*buffer_);
      return;
    case Step::syncRemoval:
      files_.syncDirectory(*buffer_);
      return;
  }
}

}  // namespace fp::wipe
