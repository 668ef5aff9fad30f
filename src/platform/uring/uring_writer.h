#pragma once
// The ordered writes through io_uring. The writes go in chains of linked requests, one chain
// in flight at a time: a link makes each write start only after the one before it has
// completed, and a write that fails or is short cancels the rest of its chain, so the host
// never writes behind a failure. Only one chain is in flight because writes of a later chain
// would not wait for, nor be cancelled by, those of an earlier one.

#include <liburing.h>

#include <memory>

#include "platform/uring/ordered_writer.h"

namespace fp::uring {

class UringWriter final : public OrderedWriter {
 public:
  // nullptr when the host offers no io_uring (not built in, forbidden, or without writes).
  static std::unique_ptr<UringWriter> open(unsigned queueDepth, const HintOptions& hints);
  ~UringWriter() override;
  UringWriter(const UringWriter&) = delete;
  UringWriter& operator=(const UringWriter&) = delete;

  // False once the ring has failed and the writer has gone over to the pwrite loop.
  bool usesUring() const override { return ringOpen_; }

 protected:
  std::size_t writeInOrder(int fd, std::span<const Write> writes, std::span<long> results) override;

 private:
  UringWriter(const HintOptions& hints, unsigned queueDepth, const io_uring& ring)
      : OrderedWriter(hints), ring_(ring), queueDepth_(queueDepth) {}

  std::size_t writeChain(int fd, std::span<const Write> writes, std::span<long> results);
  void closeRing();

  io_uring ring_;
  unsigned queueDepth_;
  bool ringOpen_ = true;
};

}  // namespace fp::uring
