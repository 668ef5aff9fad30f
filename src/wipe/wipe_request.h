#pragma once
// The WIPE button: refuses an empty path box, asks for confirmation in a warning that names the
// file, and on OK runs the wipe procedure and refreshes File1 so that the removed file leaves
// the list.

#include <cstddef>
#include <string>
#include <string_view>

#include "wipe/controls.h"
#include "wipe/warning_notes.h"

namespace fp::wipe {

// The spaces in front of the path in the warning: (41 - length) / 2, at least 0, a value that
// ends in one half going to the even neighbour. 41 is the length of the warning's third line.
int warningIndent(std::size_t pathLength);

// The lines of the warning, each ended by a carriage return but the last: the five of the
// message, the path cut to fit the box, and the notes' lines where they have something to say
// (the host path after the path, the old copies in place of the promise of the third line, the
// other names and the leftover buffer file after it). No line is wider than the box, so nothing
// wraps.
std::string warningText(std::string_view path, const WarningNotes& notes = {});

// The click handler of wipebuttn.
void wipebuttnClick(const Controls& c);

// Refreshes File1 after a wipe; a condition on the way is reported and the program goes on.
void refreshAfterWipe(const Controls& c);

}  // namespace fp::wipe
