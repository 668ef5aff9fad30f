#pragma once
// The overwrite plan of a buffer file: which positioned writes of spaces cover a file of a given
// size. Files of 2000 bytes and more are covered by 1000-byte blocks from position 1 and then
// single bytes for the rest; smaller files byte by byte. The plan is arithmetic, never a list:
// a file of several GiB has millions of writes, and each one is computed when it is asked for.

#include <cstddef>
#include <cstdint>
#include <iterator>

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

  std::uint64_t fileSize() const { return fileSize_; }
  std::uint64_t blockCount() const { return blockCount_; }
  // The single-byte writes: the rest behind the blocks, or every byte of a small file.
  std::uint64_t singleCount() const { return singleCount_; }
  std::uint64_t writeCount() const { return blockCount_ + singleCount_; }

  // The write at `index` (0 to writeCount() - 1) in the order in which it is to be made.
  PlannedWrite operator[](std::uint64_t index) const;

  class Iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using value_type = PlannedWrite;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const WritePlan* plan, std::uint64_t index) : plan_(plan), index_(index) {}
    PlannedWrite operator*() const { return (*plan_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    std::uint64_t index() const { return index_; }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }

   private:
    const WritePlan* plan_ = nullptr;
    std::uint64_t index_ = 0;
  };

  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, writeCount()); }

 private:
  std::uint64_t fileSize_;
  std::uint64_t blockCount_;
  std::uint64_t singleCount_;
};

}  // namespace fp::wipe
