#pragma once
// Hints to the host's page cache while a file is overwritten front to back. Writes of 1000
// bytes never cover a whole page, so a page that is not cached is read before each first write
// to it, one page at a time; reading ahead of the writes turns that into large reads that run
// beside them. Starting the writeback of the pages the writes have left behind lets the disk
// work while the writes go on, so the final fdatasync has little left to do. Both are only
// hints: what lands in the file and the checked fdatasync do not depend on them.

#include <cstdint>

namespace fp::uring {

struct HintOptions {
  // How far ahead of the writes the file is kept read; 0 reads nothing ahead.
  std::uint64_t readAhead = 32 << 20;
  // How far behind the writes whole pages are handed to writeback; 0 starts none. Kept well
  // behind, so that no page the writes still touch is under writeback.
  std::uint64_t writeBehind = 16 << 20;
};

class StreamHints {
 public:
  explicit StreamHints(const HintOptions& options) : options_(options) {}

  // Before writes over the bytes [begin, end) of fd.
  void beforeWrites(int fd, std::uint64_t begin, std::uint64_t end);
  // After every write up to the byte `end` has been made.
  void afterWrites(int fd, std::uint64_t end);

 private:
  HintOptions options_;
  int fd_ = -1;
  std::uint64_t position_ = 0;    // where the writes last stood
  std::uint64_t readFront_ = 0;   // read ahead up to here
  std::uint64_t flushFront_ = 0;  // writeback started up to here
};

}  // namespace fp::uring
