#pragma once
// The overwrite plan of a buffer file: which positioned writes of spaces cover a file of a given
// size. Files of 2000 bytes and more are covered by 1000-byte blocks from position 1 and then
// single bytes for the rest; smaller files byte by byte. The plan is arithmetic, never a list:
// a file of several GiB has millions of writes, and each one is computed when it is asked for.

#include <cstddef>
#include <cstdint>

namespace fp::wipe {

// Length of the space block, and the size from which a file is overwritten in blocks.
inline constexpr std::uint32_t kSpaceBlockLength = 1000;
inline constexpr std::uint64_t kBlockedFromSize = 2000;

// One write of the plan: `length` spaces (a whole block or a single unit) at the 1-based
// byte `position`.
struct PlannedWrite {
  std::uint64_t position;
  std::uint32_t length;
  friend bool operator==(const PlannedWrite&, const PlannedWrite&) = default;
};

class WritePlan {
 public:
  // Any 64-bit size: files longer than the 32-bit limit are overwritten whole as well.
  explicit WritePlan(std::uint64_t fileSize);

  std::uint64_t blockCount() const { return blockCount_; }
  // The single-byte writes: the rest behind the blocks, or every byte of a small file.
  std::uint64_t singleCount() const { return singleCount_; }
  std::uint64_t writeCount() const { return blockCount_ + singleCount_; }

  // The write at `index` (0 to writeCount() - 1) in the order in which it is to be made.
  PlannedWrite operator[](std::uint64_t index) const;
  // The index of the write that covers the 1-based `position` (1 to the size).
  std::uint64_t indexAt(std::uint64_t position) const;

 private:
  std::uint64_t blockCount_;
  std::uint64_t singleCount_;
};

}  // namespace fp::wipe
