#include "wipe/wipe_request.h"

#include "conditions/failure_handler.h"
#include "files/known_files.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_procedure.h"

namespace fp::wipe {
namespace {

constexpr std::size_t kThirdLineLength = 41;

// What the warning shown again says first.
WarnedAgain againFor(PinChange change) {
  switch (change) {
    case PinChange::anotherDisk:
      return WarnedAgain::anotherDisk;
    case PinChange::anotherFile:
      return WarnedAgain::anotherFile;
    case PinChange::sameFile:
      return WarnedAgain::anotherLeftover;
  }
  return WarnedAgain::anotherFile;
}

}  // namespace

int warningIndent(std::size_t pathLength) {
  if (pathLength >= kThirdLineLength) return 0;
  const auto twice = static_cast<int>(kThirdLineLength - pathLength);  // twice the exact indent
  const int whole = twice / 2;
  if (twice % 2 == 0) return whole;
  return whole % 2 == 0 ? whole : whole + 1;  // one half: to the even neighbour
}

std::string warningText(std::string_view path, const WarningNotes& notes) {
  std::string text = "  PRESSING O.K. WILL PERMANENTLY REMOVE\r";
  // Only a path wider than the box is cut, and its indent is 0 then.
  text.append(static_cast<std::size_t>(warningIndent(path.size())), ' ');
  text += fittedPath(path);
  text += "\r";
  if (!notes.hostPath.empty()) {
    const std::string line = hostPathLine(notes.hostPath);
    text.append(static_cast<std::size_t>(warningIndent(line.size())), ' ');
    text += line;
    text += "\r";
  }
  text += notes.oldCopiesMayStay ? "FROM YOUR DISK. OLD COPIES MAY STAY ON IT.\r"
                                 : "FROM YOUR DISK. IT WILL BE UNRECOVERABLE.\r";
  // The notes keep to the width of the lines above, which the box is centred for.
  const std::size_t width = widestLine(text);
  if (const std::string again = warnedAgainLine(notes.again); !again.empty())
    text.insert(0, wrappedNote(again, width) + "\r");
  if (notes.otherNames > 0) {
    text += wrappedNote(
        "ITS OTHER NAMES (" + std::to_string(notes.otherNames) + ") LOSE THEIR CONTENT TOO.",
        width);
    text += "\r";
  }
  if (const std::string leftover = leftoverLine(notes.leftover); !leftover.empty()) {
    text += wrappedNote(leftover, width) + "\r";
  }
  text += "    PRESS CANCEL TO ABORT PROCEDURE.\r";
  text += "             OK TO CONTINUE.";
  return text;
}

void wipebuttnClick(const Controls& c) {
  // The path as the box holds it: the wipe procedure trims it, not this handler.
  const std::string path = c.selwipe.text();
  if (path.empty()) {
    c.toolkit.messageBox("FILE MUST BE SELECTED TO CONTINUE PROCESSING");
    return;
  }
  // The file is pinned once: the warning tells of it, and the wipe works on it and nothing else.
  KnownFiles known(c.files);
  const std::string name = trimSpaces(path);
  Pin pin = known.pin(name, kBufferFileName);
  const auto confirmed = [&](WarnedAgain again) {
    WarningNotes notes = warningNotes(pin, c.files.nameCharset());
    notes.again = again;
    // Shown again, the warning looks like the one just answered: Enter must not take it for the
    // OK that was meant for the other file.
    return c.toolkit.messageBox(
               warningText(c.selwipe.text(), notes), forms::Buttons::kOkCancel, "WARNING!",
               again == WarnedAgain::no ? forms::kOk : forms::kCancel) == forms::kOk;
  };
  if (!confirmed(WarnedAgain::no)) return;
  std::optional<PinnedTarget> warned = pin.target;
  while (wipeProcedure(c, pin) == WipeEnd::changed) {
    // The path no longer leads to the file the warning described, and nothing was done to it:
    // the user decides again, for what is there now. A path that leads to nothing now ends the
    // wipe with its condition, through the procedure.
    pin = known.pin(name, kBufferFileName);
    if (!pin.target) continue;
    if (!confirmed(againFor(changeSince(warned, *pin.target)))) break;
    warned = pin.target;
  }
  refreshAfterWipe(c);
}

void refreshAfterWipe(const Controls& c) {
  // The disk may have changed under the list while the wipe's messages were open (the medium
  // taken out, the directory removed): that is reported, and the program goes on.
  FailureHandler onFailure;
  if (const auto number = onFailure.run([&] { c.File1.refresh(); })) {
    onFailure.handle([&] { c.toolkit.reportCondition(*number); });
    onFailure.resume();
  }
}

}  // namespace fp::wipe
