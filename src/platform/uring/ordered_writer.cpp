#include "platform/uring/ordered_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <limits>

#include "platform/uring/pwrite_writer.h"
#ifdef FP_HAVE_URING
#include "platform/uring/uring_writer.h"
#endif

namespace fp::uring {
namespace {

// Writes handed on at a time between two rounds of page-cache hints.
constexpr std::size_t kSliceLength = 1024;

// A host position is a signed 64-bit offset, and io_uring reads the offset -1 as "the file's
// current position": such a write must never reach the host. Nor may one longer than the
// host's largest single write, which io_uring could not even express.
bool fitsHost(const Write& w) {
  constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  constexpr std::size_t kMaxLength = 0x7ffff000;
  return w.length <= kMaxLength && w.offset <= kMaxOffset - w.length;
}

}  // namespace

std::unique_ptr<OrderedWriter> OrderedWriter::create(const WriterOptions& options) {
  if (options.mode == Mode::kPwrite) return std::make_unique<PwriteWriter>(options.hints);
#ifdef FP_HAVE_URING
  return UringWriter::open(options.queueDepth, options.hints);
#else
  return nullptr;
#endif
}

std::size_t OrderedWriter::write(int fd, std::span<const Write> writes, std::span<long> results) {
  assert(results.size() >= writes.size());
  std::fill_n(results.begin(), writes.size(), kNotPerformed);
  std::size_t done = 0;
  while (done < writes.size()) {
    const std::size_t length = std::min(kSliceLength, writes.size() - done);
    const std::span<const Write> slice = writes.subspan(done, length);
    const std::size_t valid = static_cast<std::size_t>(
        std::find_if_not(slice.begin(), slice.end(), fitsHost) - slice.begin());
    if (valid > 0) {
      std::uint64_t end = 0;
      for (const Write& w : slice.first(valid)) end = std::max(end, w.offset + w.length);
      hints_.beforeWrites(fd, slice.front().offset, end);
      const std::size_t made = writeInOrder(fd, slice.first(valid), results.subspan(done, valid));
      done += made;
      if (made < valid) return done;
      hints_.afterWrites(fd, end);
    }
    if (valid < length) {
      results[done] = -EINVAL;
      return done;
    }
  }
  return done;
}

int OrderedWriter::syncData(int fd) {
  while (fdatasync(fd) != 0) {
    if (errno != EINTR) return -errno;
  }
  return 0;
}

}  // namespace fp::uring
