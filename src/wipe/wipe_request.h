#pragma once
// The WIPE button: refuses an empty path box, asks for confirmation in a warning that names the
// file, and on OK runs the wipe procedure and refreshes File1 so that the removed file leaves
// the list.

#include <cstddef>
#include <string>
#include <string_view>

#include "wipe/controls.h"

namespace fp::wipe {

// The spaces in front of the path in the warning: (41 - length) / 2, at least 0, a value that
// ends in one half going to the even neighbour. 41 is the length of the warning's third line.
int warningIndent(std::size_t pathLength);

// The five lines of the warning, each ended by a carriage return but the last.
std::string warningText(std::string_view path);

// The click handler of wipebuttn.
void wipebuttnClick(const Controls& c);

}  // namespace fp::wipe
