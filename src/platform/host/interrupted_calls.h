#pragma once
// Host calls made again when a signal interrupted them. On FUSE and network file systems a call
// that waits for the server can come back with EINTR when a signal's handler runs meanwhile (a
// resize, a stop and continue, an ending held until the wipe is done): that is no answer of the
// file system, and the call is made again. close() is the exception: on Linux its descriptor is
// gone whatever it answers, so it is never made again (PosixHostIo::close).

#include <cerrno>

namespace fp::disk {

// Calls `call` until it answers something other than -1 with errno EINTR; answers that.
template <class Call>
auto retryInterrupted(Call&& call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace fp::disk
