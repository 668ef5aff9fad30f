#include "platform/uring/stream_hints.h"

#include <fcntl.h>

#include <algorithm>

namespace fp::uring {
namespace {

// The host reads at most its read-ahead size per request and silently drops the rest, so the
// read-ahead goes in steps well below the usual sizes.
constexpr std::uint64_t kReadStep = 512 << 10;
// Writeback is started in steps of this size, so that its calls stay few.
constexpr std::uint64_t kFlushStep = 8 << 20;
constexpr std::uint64_t kPage = 4096;

}  // namespace

void StreamHints::beforeWrites(int fd, std::uint64_t begin, std::uint64_t end) {
  // Another file, or an overwrite that starts again from the front: the fronts start anew.
  if (fd != fd_ || begin < position_) {
    fd_ = fd;
    readFront_ = begin;
    flushFront_ = begin / kPage * kPage;
  }
  position_ = begin;
  if (options_.readAhead == 0) return;
  readFront_ = std::max(readFront_, begin);
  const std::uint64_t target = end + options_.readAhead;
  while (readFront_ < target) {
    posix_fadvise(fd, static_cast<off_t>(readFront_), static_cast<off_t>(kReadStep),
                  POSIX_FADV_WILLNEED);
    readFront_ += kReadStep;
  }
}

void StreamHints::afterWrites(int fd, std::uint64_t end) {
  position_ = std::max(position_, end);
  if (options_.writeBehind == 0 || fd != fd_ || end < options_.writeBehind) return;
  const std::uint64_t upTo = (end - options_.writeBehind) / kPage * kPage;
  if (upTo < flushFront_ + kFlushStep) return;
  // Failures here surface again at the checked fdatasync that ends every overwrite.
  sync_file_range(fd, static_cast<off_t>(flushFront_), static_cast<off_t>(upTo - flushFront_),
                  SYNC_FILE_RANGE_WRITE);
  flushFront_ = upTo;
}

}  // namespace fp::uring
