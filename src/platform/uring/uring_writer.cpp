#include "platform/uring/uring_writer.h"

#include <algorithm>
#include <cerrno>

#include "platform/uring/pwrite_writer.h"

namespace fp::uring {
namespace {

constexpr unsigned kMaxQueueDepth = 4096;

bool supportsWrites(io_uring& ring) {
  io_uring_probe* probe = io_uring_get_probe_ring(&ring);
  if (probe == nullptr) return false;
  const bool supported = io_uring_opcode_supported(probe, IORING_OP_WRITE) != 0;
  io_uring_free_probe(probe);
  return supported;
}

// The leading writes of [0, end) that stored every byte.
std::size_t leadingSuccesses(std::span<const Write> writes, std::span<const long> results,
                             std::size_t end) {
  std::size_t i = 0;
  while (i < end && results[i] >= 0 && static_cast<std::size_t>(results[i]) == writes[i].length) {
    ++i;
  }
  return i;
}

}  // namespace

std::unique_ptr<UringWriter> UringWriter::open(unsigned queueDepth, const HintOptions& hints) {
  queueDepth = std::clamp(queueDepth, 1u, kMaxQueueDepth);
  io_uring ring{};
  // Cooperative task running spares an interrupt of this thread for each link of a chain;
  // older hosts refuse the flag and do without.
  int rc = io_uring_queue_init(queueDepth, &ring, IORING_SETUP_COOP_TASKRUN);
  if (rc == -EINVAL) rc = io_uring_queue_init(queueDepth, &ring, 0);
  if (rc < 0) return nullptr;
  if (!supportsWrites(ring)) {
    io_uring_queue_exit(&ring);
    return nullptr;
  }
  return std::unique_ptr<UringWriter>(new UringWriter(hints, queueDepth, ring));
}

UringWriter::~UringWriter() {
  closeRing();
}

void UringWriter::closeRing() {
  if (!ringOpen_) return;
  // Queued requests that were never submitted are dropped with the ring.
  io_uring_queue_exit(&ring_);
  ringOpen_ = false;
}

std::size_t UringWriter::writeInOrder(int fd, std::span<const Write> writes,
                                      std::span<long> results) {
  std::size_t done = 0;
  while (done < writes.size() && ringOpen_) {
    const std::size_t length = std::min<std::size_t>(queueDepth_, writes.size() - done);
    const std::size_t made =
        writeChain(fd, writes.subspan(done, length), results.subspan(done, length));
    done += made;
    if (made < length) return done;
  }
  if (done < writes.size()) {
    done += PwriteWriter::writeEach(fd, writes.subspan(done), results.subspan(done));
  }
  return done;
}

// One chain: returns how many of its writes succeeded in full. When the ring itself fails
// before it has taken the writes, they are made by the pwrite loop and the ring is closed.
std::size_t UringWriter::writeChain(int fd, std::span<const Write> writes,
                                    std::span<long> results) {
  const std::size_t count = writes.size();
  for (std::size_t i = 0; i < count; ++i) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);  // never null: the ring is empty here
    io_uring_prep_write(sqe, fd, writes[i].data, static_cast<unsigned>(writes[i].length),
                        writes[i].offset);
    io_uring_sqe_set_data64(sqe, i);
    if (i + 1 < count) sqe->flags |= IOSQE_IO_LINK;
  }
  std::size_t reaped = 0;
  while (reaped < count) {
    const int taken = io_uring_submit(&ring_);
    if (taken == -EINTR) continue;
    if (taken <= 0) {
      closeRing();
      return reaped + PwriteWriter::writeEach(fd, writes.subspan(reaped), results.subspan(reaped));
    }
    // The host ends a chain where a submission ends: the requests it took form a chain of
    // their own, and any rest is submitted only once they have all succeeded.
    const std::size_t upTo = reaped + static_cast<std::size_t>(taken);
    for (; reaped < upTo; ++reaped) {
      io_uring_cqe* cqe = nullptr;
      int rc;
      while ((rc = io_uring_wait_cqe(&ring_, &cqe)) == -EINTR || rc == -EAGAIN) {
      }
      if (rc < 0) {
        // The ring cannot say what became of the writes still in flight; closing it lets the
        // host finish or cancel them, and the error stands for the first unreported write.
        const std::size_t made = leadingSuccesses(writes, results, reaped);
        if (made == reaped) results[reaped] = rc;
        closeRing();
        return made;
      }
      results[io_uring_cqe_get_data64(cqe)] = cqe->res;
      io_uring_cqe_seen(&ring_, cqe);
    }
    const std::size_t made = leadingSuccesses(writes, results, upTo);
    if (made < upTo) {
      if (upTo < count) closeRing();  // the rest of the chain must never be submitted
      return made;
    }
  }
  return count;
}

}  // namespace fp::uring
