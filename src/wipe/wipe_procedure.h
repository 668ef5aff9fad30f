#pragma once
// The wipe procedure: destroys the file that selwipe names. It trims the path and writes it back,
// runs the wipe's steps on the disk (wipe/wipe_run.h) and reports the removal. Every failure from
// the existence check on is reported with advice; the wipe then either tries again or ends, and
// an end after the rename says where the content now lies. It returns in every case.

#include "wipe/controls.h"

namespace fp::wipe {

void wipeProcedure(const Controls& c);

}  // namespace fp::wipe
