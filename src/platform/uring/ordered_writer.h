#pragma once
// Ordered positioned writes to one file: each write is its own positioned write with its own
// result, made in the order given, and nothing is written after the first write that fails or
// stores fewer bytes than asked. Writes reach the host at once; nothing is buffered in between.
// io_uring carries them where the host offers it, a plain pwrite loop where it does not.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/uring/stream_hints.h"

namespace fp::uring {

// `length` bytes from `data` at the 0-based byte `offset`. The buffer must stay valid until
// the write call returns; one buffer may serve any number of writes.
struct Write {
  std::uint64_t offset;
  std::size_t length;
  const void* data;
};

// The result of a write that was never made because an earlier one failed.
inline constexpr long kNotPerformed = -125;  // -ECANCELED

// The pwrite loop is the default: with one small write linked to the next, io_uring was measured
// slower than it here (about 3 us a write against 1.5 us).
enum class Mode {
  kPwrite,  // the pwrite loop
  kUring,   // io_uring: create() gives nullptr when the host does not offer it
};

struct WriterOptions {
  Mode mode = Mode::kPwrite;
  // Writes linked into one io_uring chain; one chain is in flight at a time.
  unsigned queueDepth = 128;
  HintOptions hints;
};

class OrderedWriter {
 public:
  static std::unique_ptr<OrderedWriter> create(const WriterOptions& options = {});
  virtual ~OrderedWriter() = default;

  virtual bool usesUring() const = 0;

  // Makes writes[i] in order and puts its result in results[i]: the bytes written, or -errno.
  // Stops at the first write that fails or is short; that write keeps its own result and
  // every later one gets kNotPerformed. Returns how many writes succeeded in full.
  // results must be at least as long as writes. A long plan is fed in consecutive calls: the
  // read-ahead and write-behind of the file carry on from one call to the next.
  std::size_t write(int fd, std::span<const Write> writes, std::span<long> results);

  // fdatasync, checked: 0, or -errno when the overwrite is not durable.
  static int syncData(int fd);

 protected:
  explicit OrderedWriter(const HintOptions& hints) : hints_(hints) {}

  // Makes the writes in order until one fails or is short; returns how many succeeded in
  // full and sets the result of each write it made. results start as kNotPerformed.
  virtual std::size_t writeInOrder(int fd, std::span<const Write> writes,
                                   std::span<long> results) = 0;

 private:
  StreamHints hints_;
};

}  // namespace fp::uring
