#pragma once
// The wipe procedure: destroys the file that WIPE pinned for the path in selwipe. It trims the
// path and writes it back, runs the wipe's steps on the disk (wipe/wipe_run.h) and reports the
// removal. Every failure from the existence check on is reported with advice; the wipe then
// either tries again or ends, and a message after the rename says where the content now lies,
// only while that is true. It returns in every case.

#include "files/pinned_target.h"
#include "wipe/controls.h"

namespace fp::wipe {

enum class WipeEnd {
  done,     // removed, or ended by a condition
  changed,  // the path no longer leads to the file the warning described: nothing done to it
};

WipeEnd wipeProcedure(const Controls& c, Pin& pin);

}  // namespace fp::wipe
