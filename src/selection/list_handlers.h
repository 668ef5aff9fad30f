#pragma once
// The handlers of the three coupled lists. Each installs a failure handler: a condition raised
// while it runs is shown upper-cased with OK alone and no title, and the handler then returns.
//
// A change of drive empties selwipe and moves Dir1 to the drive; Dir1's change handler runs
// inside that assignment, empties selwipe again and moves File1 along. A click in File1 writes
// the full path of the picked file into selwipe.

#include "selection/controls.h"

namespace fp::selection {

// After a failure, Drive1 goes back to the operating system's current drive; when that is
// another drive than the one shown, this handler runs again, nested, and moves Dir1 there. A
// condition raised while it goes back ends the program.
void drive1Change(const Controls& c);

// After a failure, Dir1 keeps its new path and File1 its old listing.
void dir1Change(const Controls& c);

// After a failure, selwipe keeps its former text.
void file1Click(const Controls& c);

}  // namespace fp::selection
