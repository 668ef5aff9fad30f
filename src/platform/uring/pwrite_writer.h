#pragma once
// The ordered writes as a plain pwrite loop: one system call per write. The path wherever
// io_uring is not available, and the one tests force to check both.

#include "platform/uring/ordered_writer.h"

namespace fp::uring {

class PwriteWriter final : public OrderedWriter {
 public:
  explicit PwriteWriter(const HintOptions& hints) : OrderedWriter(hints) {}
  bool usesUring() const override { return false; }

  // The loop itself, without hints; the io_uring path finishes with it when its ring fails.
  static std::size_t writeEach(int fd, std::span<const Write> writes, std::span<long> results);

 protected:
  std::size_t writeInOrder(int fd, std::span<const Write> writes,
                           std::span<long> results) override {
    return writeEach(fd, writes, results);
  }
};

}  // namespace fp::uring
