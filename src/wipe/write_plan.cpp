/*
 * Works out an overwrite from two counts and keeps no list; indexAt undoes operator[].
 */
#include "wipe/write_plan.h"

#include <cassert>

namespace fp::wipe {

// 1999 bytes give 1999 single writes; 2345 bytes give 2 blocks and 345 singles.
WritePlan::WritePlan(std::uint64_t fileSize)
    : blockCount_(fileSize < kBlockedFromSize ? 0 : fileSize / kSpaceBlockLength),
      singleCount_(fileSize < kBlockedFromSize ? fileSize : fileSize % kSpaceBlockLength) {}

PlannedWrite WritePlan::operator[](std::uint64_t index) const {
  assert(index < writeCount());
  if (index < blockCount_) return {1 + kSpaceBlockLength * index, kSpaceBlockLength};
  // The single bytes follow the last block: position 1000 * blocks + j for j = 1 .. rest.
  return {kSpaceBlockLength * blockCount_ + (index - blockCount_) + 1, 1};
}

std::uint64_t WritePlan::indexAt(std::uint64_t position) const {
  assert(position >= 1);
  const std::uint64_t blocked = kSpaceBlockLength * blockCount_;
  if (position <= blocked) return (position - 1) / kSpaceBlockLength;
  // For 2345 bytes, position 2001 gives 2 + (2001 - 2000 - 1) = 2, the first single byte.
  return blockCount_ + (position - blocked - 1);
}

}  // namespace fp::wipe
