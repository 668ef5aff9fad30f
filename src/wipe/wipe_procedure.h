#pragma once
// The wipe procedure: destroys the file that selwipe names. It trims the path and writes it back,
// checks that the file exists, clears the name SCRIVOLD.BFR in the file's directory, renames the
// file to it, overwrites every byte with a space, makes that durable, deletes the buffer file
// and reports the removal. Every failure from the existence check on is reported with advice;
// the wipe then either tries again or ends. It returns in every case.

#include "wipe/controls.h"

namespace fp::wipe {

void wipeProcedure(const Controls& c);

}  // namespace fp::wipe
