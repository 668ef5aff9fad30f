#pragma once
// The main routine's one call: runs filepurge on a terminal and a disk and returns the exit
// status (0 after EXIT, 255 after a condition that reached no failure handler, 129 when the
// terminal went away, 70 after an exception that nothing handled), or ends the process by a
// signal that waited for a wipe; the terminal is given back first in every case. The process
// ends once `closer` has closed every file it was given (a wiped file's blocks being freed).

#include "files/file_services.h"
#include "platform/forms/list_source.h"
#include "platform/host/background_closer.h"
#include "platform/terminal/backend.h"

namespace fp::app {

int runFilepurge(terminal::Backend& backend, forms::ListSource& listSource,
                 FileServices& fileServices, disk::BackgroundCloser* closer = nullptr);

}  // namespace fp::app
