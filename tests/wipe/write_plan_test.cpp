/*
 * Checks how a file size is turned into an indexed sequence of writes, each a position counted
 * from 1 and a length. From 2000 bytes up, 1000-byte blocks come first and single bytes cover the
 * remainder, and the lookup from position back to index depends on that order. Small plans are
 * built in full and compared as lists; huge ones are checked by counts and chosen entries, or
 * walked without being stored.
 */
#include "wipe/write_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fp::wipe {
namespace {

std::vector<PlannedWrite> allWrites(std::uint64_t size) {
  const WritePlan plan(size);
  std::vector<PlannedWrite> out;
  for (std::uint64_t i = 0; i < plan.writeCount(); ++i) out.push_back(plan[i]);
  return out;
}

std::vector<PlannedWrite> singles(std::uint64_t from, std::uint64_t to) {
  std::vector<PlannedWrite> out;
  for (std::uint64_t p = from; p <= to; ++p) out.push_back({p, 1});
  return out;
}

TEST(WritePlan, SmallFilesAreWrittenOneByteAtATime) {
  EXPECT_TRUE(allWrites(0).empty());
  EXPECT_EQ(allWrites(1), singles(1, 1));
  // 1999 bytes would hold a full block, yet the plan stays at single bytes.
  EXPECT_EQ(allWrites(1999), singles(1, 1999));
}

TEST(WritePlan, LargeFilesAreWrittenInBlocksThenTheRestByteByByte) {
  EXPECT_EQ(allWrites(2000), (std::vector<PlannedWrite>{{1, 1000}, {1001, 1000}}));
  EXPECT_EQ(allWrites(2001), (std::vector<PlannedWrite>{{1, 1000}, {1001, 1000}, {2001, 1}}));

  std::vector<PlannedWrite> expected;
  for (std::uint64_t k = 0; k < 12; ++k) expected.push_back({1 + 1000 * k, 1000});
  for (const PlannedWrite& w : singles(12001, 12345)) expected.push_back(w);
  EXPECT_EQ(allWrites(12345), expected);
}

TEST(WritePlan, TheLargestThirtyTwoBitSizeByItsArithmetic) {
  const WritePlan plan(2'147'483'647);
  EXPECT_EQ(plan.blockCount(), 2'147'483u);
  EXPECT_EQ(plan.singleCount(), 647u);
  EXPECT_EQ(plan[0], (PlannedWrite{1, 1000}));
  // Block k starts at 1 + 1000 * k, so this last one ends at 2,147,483,000 and the single bytes
  // follow.
  EXPECT_EQ(plan[2'147'482], (PlannedWrite{2'147'482'001, 1000}));
  EXPECT_EQ(plan[2'147'483], (PlannedWrite{2'147'483'001, 1}));
  EXPECT_EQ(plan[plan.writeCount() - 1], (PlannedWrite{2'147'483'647, 1}));
}

// Where an overwrite of only part of the file begins: the write that covers a position.
TEST(WritePlan, EachPositionLiesInTheWriteThatCoversIt) {
  const WritePlan small(1999);
  EXPECT_EQ(small.indexAt(1), 0u);
  EXPECT_EQ(small.indexAt(1999), 1998u);
  const WritePlan large(12'345);
  // Within the 12 blocks the index is (position - 1) / 1000, so 4097 gives 4; after them it is 12
  // + (position - 12,001), so 12,345 gives 356.
  const struct {
    std::uint64_t position, index;
  } cases[] = {{1, 0}, {1000, 0}, {1001, 1}, {4097, 4}, {12'000, 11}, {12'001, 12}, {12'345, 356}};
  for (const auto& c : cases) {
    EXPECT_EQ(large.indexAt(c.position), c.index) << c.position;
    const PlannedWrite w = large[c.index];
    EXPECT_TRUE(w.position <= c.position && c.position < w.position + w.length) << c.position;
  }
}

// Walks the whole plan of a file beyond 2^31 bytes: every write follows the previous one
// without gap or overlap, and the last ends at the file's last byte.
TEST(WritePlan, AFileBeyondThirtyTwoBitsIsCoveredExactlyOnce) {
  // Cut to 32 bits this size would be 4321, and the walk would end far too early.
  const std::uint64_t size = (std::uint64_t{1} << 32) + 4321;
  const WritePlan plan(size);
  std::uint64_t next = 1;
  std::uint64_t count = 0;
  for (std::uint64_t i = 0; i < plan.writeCount(); ++i) {
    const PlannedWrite w = plan[i];
    // FAIL leaves the test at the first mismatch, which keeps one gap from being reported for
    // millions of later writes.
    if (w.position != next) FAIL() << "write " << count << " at " << w.position << ", not " << next;
    next += w.length;
    ++count;
  }
  EXPECT_EQ(next, size + 1);
  EXPECT_EQ(count, plan.writeCount());
  EXPECT_EQ(plan.singleCount(), size % 1000);
}

}  // namespace
}  // namespace fp::wipe
