// The read-back of what the device holds of a file, past the page cache.

#include "platform/host/posix_host_io.h"

namespace fp::disk {

// Not read back yet: every file counts as one whose device cannot be read past its cache.
Answer<ReadBack> PosixHostIo::readBack(Fd /*file*/, std::int64_t /*size*/) {
  return Answer<ReadBack>{Refusal::none, ReadBack::notReadable};
}

}  // namespace fp::disk
