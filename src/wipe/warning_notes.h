#pragma once
// What the warning adds to its five lines where the DOS view would hide the truth about the
// file: its name on the host, its other names, a disk that may keep old copies of it, and a
// leftover buffer file that goes with it (or stops the wipe). And how a line too long for the
// box is cut so that what matters in it stays in view, and a note wider than the warning's own
// lines wrapped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/pinned_target.h"
#include "platform/codepage/name_charset.h"
#include "platform/forms/message_box.h"

namespace fp::wipe {

// The widest text line a message box shows without wrapping it.
inline constexpr std::size_t kWarningWidth = forms::kWidestTextArea;

enum class LeftoverNote {
  none,
  goesToo,       // the user's own file under the buffer name, overwritten and deleted first
  stopsTheWipe,  // something there that is never written (no file, someone else's): the wipe ends
};

// Why the warning is shown again: what is under the name is no longer what it described.
enum class WarnedAgain { no, anotherFile, anotherDisk, anotherLeftover };

struct WarningNotes {
  std::string hostPath;          // code page 850; empty when the DOS view shows which file it is
  std::uint64_t otherNames = 0;  // the file's other hard links
  bool oldCopiesMayStay = false;
  LeftoverNote leftover = LeftoverNote::none;
  WarnedAgain again = WarnedAgain::no;
};

// The notes for the file that WIPE pinned; none for a path that leads to no file. Host names
// read in `names`, the locale's charset.
WarningNotes warningNotes(const Pin& pin, const cp850::NameCharset& names);

// A host path as the screen can show it: each name in it read in `names`, each character that
// code page 850 lacks, each byte of no character and each control character as "?".
std::string shownHostPath(std::string_view hostPath, const cp850::NameCharset& names);

// The path line of the warning: the path as it stands when it fits, else without the spaces
// around it and, when still too long, cut in its middle with "..." so that its drive and its
// file name stay in view (the end of a file name too long even for that).
std::string fittedPath(std::string_view typed, std::size_t width = kWarningWidth);

// The host path in parentheses, cut at its front with "..." when it does not fit.
std::string hostPathLine(std::string_view shownPath, std::size_t width = kWarningWidth);

// The line that tells of the leftover buffer file; empty for none.
std::string leftoverLine(LeftoverNote note);

// The line that opens a warning shown again; empty for the first.
std::string warnedAgainLine(WarnedAgain again);

// The width of the widest of the lines of a message box's text (ended by CR).
std::size_t widestLine(std::string_view text);

// A note as lines of at most `width` (CR between them), broken at blanks into as few lines as
// it needs, as even as they can be: a note wider than the warning's own lines would widen the
// box and leave the lines centred in it off centre.
std::string wrappedNote(std::string_view note, std::size_t width);

}  // namespace fp::wipe
