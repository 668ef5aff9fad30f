#include "platform/uring/pwrite_writer.h"

#include <unistd.h>

#include <cerrno>

namespace fp::uring {

std::size_t PwriteWriter::writeEach(int fd, std::span<const Write> writes,
                                    std::span<long> results) {
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const Write& w = writes[i];
    ssize_t n;
    // An interrupted call that wrote nothing is made again; a short one is a result.
    do {
      n = pwrite(fd, w.data, w.length, static_cast<off_t>(w.offset));
    } while (n < 0 && errno == EINTR);
    results[i] = n < 0 ? -errno : n;
    if (n < 0 || static_cast<std::size_t>(n) != w.length) return i;
  }
  return writes.size();
}

}  // namespace fp::uring
