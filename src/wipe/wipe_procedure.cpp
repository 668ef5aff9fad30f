#include "wipe/wipe_procedure.h"

#include <cstdint>
#include <optional>
#include <string>

#include "conditions/failure_handler.h"
#include "platform/codepage/name_charset.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/endings_held.h"
#include "platform/forms/long_wait.h"
#include "platform/forms/progress_meter.h"
#include "wipe/overwrite.h"
#include "wipe/warning_notes.h"
#include "wipe/wipe_failures.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_run.h"

namespace fp::wipe {
namespace {

// From this size on the progress box stays, at 100%, while the overwrite is made durable: the
// spaces of a large file may still be on their way to the disk, and making them durable can take
// seconds with nothing else to show.
constexpr std::int64_t kLongToMakeDurable = std::int64_t{64} << 20;

constexpr std::string_view kThenPressOk = "\n\rTHEN PRESS OK";

// The box of a wait on the disk that nothing else shows: what is being done, and that the disk
// is what the wipe waits for.
std::string waitingText(const std::string& doing) {
  return doing + "\rWAITING FOR THE DISK";
}

// A place as a box shows it: its DOS path, or its host path where the directory left the
// drive.
std::string shownPlace(const KnownFiles::Whereabouts& place, const cp850::NameCharset& names) {
  return place.dosPath.empty() ? shownHostPath(place.hostPath, names) : upperCase(place.dosPath);
}

// The lines that follow a failure's text: what another program did, and where the file lies
// now, as far as the wipe knows it.
std::string whereaboutsLines(WipeRun& wipe, const cp850::NameCharset& names) {
  std::string lines;
  const auto add = [&](const std::string& line) { lines += "\n\r" + line; };
  if (wipe.note() != WipeNote::none) {
    std::string line(WipeRun::noteLine(wipe.note()));
    if (wipe.note() == WipeNote::otherUnderBuffer) line += " " + upperCase(wipe.leftoverPath());
    add(line);
  }
  if (wipe.note() == WipeNote::anotherNameRemoved) {
    const auto& where = wipe.overwrittenLiesIn();
    add(where ? "THE OVERWRITTEN FILE NOW LIES IN " + upperCase(*where)
              : std::string("THE OVERWRITTEN FILE WAS MOVED OUT OF ITS DIRECTORY"));
  }
  wipe.lookAtBuffer();
  if (const auto under = wipe.contentLiesUnder()) {
    add("THE FILE NOW LIES IN " + shownPlace(*under, names));
  } else if (wipe.movedFromBuffer() && wipe.note() != WipeNote::anotherNameRemoved) {
    add("ANOTHER PROGRAM MOVED OR DELETED THE FILE FROM " + shownPlace(wipe.bufferPlace(), names));
  }
  return lines;
}

// Frees the file numbers of the wipe after a failure. What closing answers is not reported: the
// failure being handled already decides what follows (a retry opens the file afresh, overwrites
// all of it again and checks its own close), and a drive that is still not ready must not end
// the program in the middle of the failure handling. Closing makes the buffer's writes durable
// first, which a disk in trouble may take long over: the wait says so. Both numbers hold the
// buffer name in the target's directory.
void closeWipeFiles(const Controls& c, const std::string& buffer) {
  for (const int number : kLeftOpenByAFailure) {
    if (!c.files.isOpen(number)) continue;
    FailureHandler closing;
    (void)closing.run([&] {
      forms::callWithWaitBox(c.toolkit, waitingText("CLOSING " + buffer),
                             [&] { c.files.close(number); });
    });
  }
}

// Written on standard error should the program end while the file's content lies under the
// buffer name: the user must learn where, also when nothing is left on the screen to say it,
// in a form that still names it once the program has ended (an alias does not), and in the
// locale's charset, as the terminal shows it (a host path is the host's own bytes, which the
// locale reads as it reads every name).
std::optional<std::string> whereTheFileLies(const std::optional<KnownFiles::Whereabouts>& buffer,
                                            const cp850::NameCharset& names) {
  if (!buffer) return std::nullopt;
  return "filepurge: the wipe did not end: the file now lies in " +
         (buffer->aliased ? buffer->hostPath : names.spelling(upperCase(buffer->dosPath))) + "\n";
}

}  // namespace

WipeEnd wipeProcedure(const Controls& c, Pin& pin) {
  const SpaceBytes spaces;
  c.selwipe.setText(trimSpaces(c.selwipe.text()));

  // No signal cuts the wipe, and an end while the file lies under the buffer name says where.
  forms::EndingsHeld held(c.toolkit);
  // A long overwrite shows how far it has come, the leftover's too; the box goes before the
  // report, and before the message of any failure.
  std::optional<forms::ProgressMeter> progress;
  std::optional<WipeRun> wipe;
  OverwriteWatch watch{
      .renamed = [&] { held.refreshNote(); },
      .begins =
          [&](Overwriting what) {
            held.refreshNote();
            progress.emplace(
                c.toolkit,
                upperCase(what == Overwriting::leftover ? wipe->leftoverPath() : c.selwipe.text()));
          },
      .progress = [&](std::int64_t done, std::int64_t total) { progress->update(done, total); },
      .written =
          [&](std::int64_t size) {
            if (size >= kLongToMakeDurable) progress->showAllDone();
          },
      .waits =
          [&](const std::function<void()>& step) {
            forms::callWithWaitBox(c.toolkit, waitingText("WIPING " + upperCase(c.selwipe.text())),
                                   step);
          },
  };

  FailureHandler onFailure;
  wipe.emplace(c.files, pin, c.selwipe.text(), spaces, std::move(watch));
  // A signal that came during the wipe ends the program once the file is gone, before the
  // removal message could say so: the note then says it.
  bool removed = false;
  held.noteFrom([&]() -> std::optional<std::string> {
    if (removed)
      return "filepurge: the wipe ended: " +
             c.files.nameCharset().spelling(upperCase(c.selwipe.text())) + " has been removed\n";
    return whereTheFileLies(wipe->contentLiesUnder(), c.files.nameCharset());
  });
  int retries = 0;
  Step from = Step::checkExistence;
  RunEnd end = RunEnd::done;
  while (const auto number = onFailure.run([&] {
    end = wipe->runFrom(from);
    removed = end == RunEnd::done;
    held.release();  // a signal that came meanwhile ends the program now
    progress.reset();
    if (end == RunEnd::done)
      c.toolkit.messageBox(upperCase(c.selwipe.text()) + " HAS BEEN REMOVED");
  })) {
    progress.reset();
    held.refreshNote();
    // A note says what went wrong, where the advice of a condition that tries again would name
    // a write-protected disk or a drive door.
    FailureDecision decision = decideOnFailure(*number, retries < kRetryLimit && wipe->mayRetry(),
                                               wipe->note() != WipeNote::none);
    // The user must learn where the content lies once it has left its name, in the retry boxes
    // too (their instruction stays last), and never where it does not lie.
    const std::string lines = whereaboutsLines(*wipe, c.files.nameCharset());
    if (decision.retry && decision.message.ends_with(kThenPressOk)) {
      decision.message.insert(decision.message.size() - kThenPressOk.size(), lines);
    } else {
      decision.message += lines;
    }
    onFailure.handle([&] {
      c.toolkit.messageBox(decision.message);
      closeWipeFiles(c, upperCase(wipe->leftoverPath()));
    });
    onFailure.resume();
    if (!decision.retry) return WipeEnd::done;
    ++retries;
    from = wipe->retryPoint();
  }
  return end == RunEnd::changed ? WipeEnd::changed : WipeEnd::done;
}

}  // namespace fp::wipe
