#pragma once
// What a name given to the file services leads to on the host, for a caller that must tell the
// user before it acts on it: FileServices::namedFile() answers it and never raises.

#include <string>

#include "platform/disk/host_io.h"

namespace fp {

struct NamedFile {
  std::string hostPath;  // absolute, in the host's bytes
  // Every part of the name below the drive's root, as the user spelled it (a relative name
  // under the drive's current directory as the DOS view shows it), is the host's name byte for
  // byte: the name shows the file as the host names it.
  bool spelledAsOnHost = false;
  disk::FileFacts facts;
};

}  // namespace fp
