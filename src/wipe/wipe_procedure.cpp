#include "wipe/wipe_procedure.h"

#include <cstdint>
#include <optional>
#include <string>

#include "conditions/failure_handler.h"
#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/endings_held.h"
#include "platform/forms/progress_meter.h"
#include "wipe/overwrite.h"
#include "wipe/wipe_failures.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_run.h"

namespace fp::wipe {
namespace {

// From this size on the progress box stays, at 100%, while the overwrite is made durable: the
// spaces of a large file may still be on their way to the disk, and making them durable can take
// seconds with nothing else to show.
constexpr std::int64_t kLongToMakeDurable = std::int64_t{64} << 20;

// Frees the file numbers of the wipe after a failure. What closing answers is not reported: the
// failure being handled already decides what follows (a retry opens the file afresh, overwrites
// all of it again and checks its own close), and a drive that is still not ready must not end
// the program in the middle of the failure handling.
void closeWipeFiles(FileServices& files) {
  for (const int number : kLeftOpenByAFailure) {
    FailureHandler closing;
    (void)closing.run([&] { files.close(number); });
  }
}

// Written on standard error should the program end while the file's content lies under the
// buffer name: the user must learn where, also when nothing is left on the screen to say it.
std::optional<std::string> whereTheFileLies(const std::optional<std::string>& buffer) {
  if (!buffer) return std::nullopt;
  return "filepurge: the wipe did not end: the file now lies in " +
         cp850::toUtf8(upperCase(*buffer)) + "\n";
}

}  // namespace

void wipeProcedure(const Controls& c) {
  const SpaceBytes spaces;
  c.selwipe.setText(trimSpaces(c.selwipe.text()));

  // No signal cuts the wipe, and an end while the file lies under the buffer name says where.
  forms::EndingsHeld held(c.toolkit);
  // A long overwrite shows how far it has come; the box goes before the report, and before the
  // message of any failure.
  std::optional<forms::ProgressMeter> progress;
  OverwriteWatch watch{
      .begins =
          [&] {
            held.refreshNote();
            progress.emplace(c.toolkit, upperCase(c.selwipe.text()));
          },
      .progress = [&](std::int64_t done, std::int64_t total) { progress->update(done, total); },
      .written =
          [&](std::int64_t size) {
            if (size >= kLongToMakeDurable) progress->showAllDone();
          },
  };

  FailureHandler onFailure;
  WipeRun wipe(c.files, c.selwipe.text(), spaces, std::move(watch));
  held.noteFrom([&] { return whereTheFileLies(wipe.contentLiesUnder()); });
  int retries = 0;
  Step from = Step::checkExistence;
  while (const auto number = onFailure.run([&] {
    wipe.runFrom(from);
    held.release();  // a signal that came meanwhile ends the program now
    progress.reset();
    c.toolkit.messageBox(upperCase(c.selwipe.text()) + " HAS BEEN REMOVED");
  })) {
    progress.reset();
    held.refreshNote();
    FailureDecision decision = decideOnFailure(*number, retries < kRetryLimit);
    // A wipe that ends after the rename leaves the content under the buffer name: the user
    // must learn where.
    if (!decision.retry && wipe.renamed()) {
      decision.message += "\n\rTHE FILE NOW LIES IN " + upperCase(wipe.bufferPath());
    }
    onFailure.handle([&] {
      c.toolkit.messageBox(decision.message);
      closeWipeFiles(c.files);
    });
    onFailure.resume();
    if (!decision.retry) return;
    ++retries;
    from = wipe.retryPoint();
  }
}

}  // namespace fp::wipe
