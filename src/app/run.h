#pragma once
// The main routine's one call: runs filepurge on a terminal and a disk and returns the exit
// status (0 after EXIT, 255 after a condition that reached no failure handler); the terminal
// is given back first in every case.

#include "files/file_services.h"
#include "platform/forms/list_source.h"
#include "platform/terminal/backend.h"

namespace fp::app {

int runFilepurge(terminal::Backend& backend, forms::ListSource& listSource,
                 FileServices& fileServices);

}  // namespace fp::app
