#include "wipe/wipe_procedure.h"

#include <cstdint>
#include <optional>
#include <string>

#include "conditions/failure_handler.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/progress_meter.h"
#include "wipe/overwrite.h"
#include "wipe/wipe_failures.h"
#include "wipe/wipe_names.h"

namespace fp::wipe {
namespace {

constexpr int kCheckFile = 2;
constexpr int kClearingFile = 1;
constexpr int kOverwriteFile = 3;
// From this size on the progress box stays, at 100%, while the overwrite is made durable.
constexpr std::int64_t kLongToMakeDurable = std::int64_t{64} << 20;

// The steps of a wipe from the existence check on, in the order in which they run.
enum class Step {
  checkExistence,
  clearBufferName,
  renameToBuffer,
  overwrite,
  removeBuffer,
  report
};
constexpr Step kSteps[] = {Step::checkExistence, Step::clearBufferName, Step::renameToBuffer,
                           Step::overwrite,      Step::removeBuffer,    Step::report};

// One run of the wipe: its names and its spaces, and the step it has reached, which a retry
// needs to know where to go on.
class WipeRun {
 public:
  WipeRun(const Controls& c, const SpaceBytes& spaces)
      : c_(c), spaces_(spaces), target_(c.selwipe.text()), buffer_(bufferPathFor(target_)) {}

  // Runs the steps from `from` to the end; a condition stops them at the step that raised it.
  void runFrom(Step from) {
    // A long overwrite shows how far it has come until its spaces are durable; the box goes
    // before the report, and before any failure's message (with the meter, as the condition
    // leaves here).
    std::optional<forms::ProgressMeter> progress;
    for (const Step step : kSteps) {
      if (step < from) continue;
      reached_ = step;
      if (step == Step::overwrite) progress.emplace(c_.toolkit, upperCase(c_.selwipe.text()));
      // The spaces of a large file may still be on their way to the disk: making them durable
      // can take seconds, with nothing to report meanwhile.
      if (step == Step::removeBuffer && progress && size_ >= kLongToMakeDurable)
        progress->showAllDone();
      if (step == Step::report) progress.reset();
      run(step, progress);
    }
  }

  // Where a retry goes on. Once the target's content lies under the buffer name, at the
  // overwrite, from position 1 of a freshly opened buffer file. Before the rename the buffer
  // file does not hold the target, so overwriting and deleting it would destroy nothing and
  // still report the target removed: the retry goes on at the step that failed instead.
  Step retryPoint() const { return reached_ < Step::overwrite ? reached_ : Step::overwrite; }

 private:
  void run(Step step, std::optional<forms::ProgressMeter>& progress) {
    FileServices& files = c_.files;
    switch (step) {
      case Step::checkExistence:
        files.openForReading(kCheckFile, target_);
        files.close(kCheckFile);
        return;
      case Step::clearBufferName:
        // Opening creates the buffer file when there is none, so that the deletion always finds
        // one; a file that bore the name before is deleted without being overwritten.
        files.openForReadingAndWriting(kClearingFile, buffer_);
        files.close(kClearingFile);
        files.deleteFiles(buffer_);
        return;
      case Step::renameToBuffer:
        files.rename(target_, buffer_);
        return;
      case Step::overwrite:
        files.openForReadingAndWriting(kOverwriteFile, buffer_);
        size_ = files.length(kOverwriteFile);
        overwriteWithSpaces(
            files, kOverwriteFile, size_, spaces_,
            [&](std::int64_t done, std::int64_t total) { progress->update(done, total); });
        return;
      case Step::removeBuffer:
        files.close(kOverwriteFile);  // makes the overwrite durable before the name goes
        files.deleteFiles(buffer_);
        return;
      case Step::report:
        c_.toolkit.messageBox(upperCase(c_.selwipe.text()) + " HAS BEEN REMOVED");
        return;
    }
  }

  const Controls& c_;
  const SpaceBytes& spaces_;
  const std::string target_;
  const std::string buffer_;
  Step reached_ = Step::checkExistence;
  std::int64_t size_ = 0;  // of the buffer file, as the overwrite found it
};

// Frees file number 3 after a failure. What closing answers is not reported: the failure being
// handled already decides what follows (a retry opens the buffer file afresh, overwrites all of
// it again and checks its own close), and a drive that is still not ready must not end the
// program in the middle of the failure handling.
void closeOverwriteFile(FileServices& files) {
  FailureHandler closing;
  (void)closing.run([&] { files.close(kOverwriteFile); });
}

}  // namespace

void wipeProcedure(const Controls& c) {
  const SpaceBytes spaces;
  c.selwipe.setText(trimSpaces(c.selwipe.text()));

  FailureHandler onFailure;
  WipeRun wipe(c, spaces);
  int retries = 0;
  Step from = Step::checkExistence;
  while (const auto number = onFailure.run([&] { wipe.runFrom(from); })) {
    const FailureDecision decision = decideOnFailure(*number, retries < kRetryLimit);
    onFailure.handle([&] {
      c.toolkit.messageBox(decision.message);
      closeOverwriteFile(c.files);
    });
    onFailure.resume();
    if (!decision.retry) return;
    ++retries;
    from = wipe.retryPoint();  // the retry point
  }
}

}  // namespace fp::wipe
