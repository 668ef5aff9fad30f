// Where a file's data lies, as the host door answers it: the stretches joined into one ascending
// list within the file, holes left out, and blocks that are only allocated kept in.

#include "platform/host/data_ranges.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/host/posix_host_io.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"
#include "support/test_fuse_fs.h"

namespace fp::disk {
namespace {

TEST(JoinedWithin, OverlappingAndTouchingStretchesBecomeOneAndNothingLiesOutsideTheFile) {
  const struct {
    const char* name;
    std::vector<DataRange> ranges;
    std::int64_t size;
    std::vector<DataRange> joined;
  } cases[] = {
      {"nothing", {}, 100, {}},
      {"apart, out of order", {{50, 10}, {0, 10}}, 100, {{0, 10}, {50, 10}}},
      {"touching", {{0, 10}, {10, 5}}, 100, {{0, 15}}},
      {"overlapping", {{0, 10}, {5, 20}, {8, 2}}, 100, {{0, 25}}},
      {"one within another", {{0, 50}, {10, 5}}, 100, {{0, 50}}},
      {"past the end", {{90, 4096}}, 100, {{90, 10}}},
      {"behind the end", {{100, 10}, {200, 10}}, 100, {}},
      {"empty", {{5, 0}}, 100, {}},
      {"the largest length", {{10, INT64_MAX}}, 100, {{10, 90}}},
  };
  for (const auto& c : cases) EXPECT_EQ(joinedWithin(c.ranges, c.size), c.joined) << c.name;
}

class PosixDataRanges : public ::testing::Test {
 protected:
  void SetUp() override {
    fd_ = ::open((tmp_.path() / "sparse").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd_, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd_, &st), 0);
    if (st.st_blksize > 4096) GTEST_SKIP() << "blocks larger than 4 KiB here";
    // Data at the start and at 1 MiB, in a file of 3 MiB: holes between and behind.
    const std::string data(8192, 'd');
    ASSERT_EQ(::pwrite(fd_, data.data(), 4096, 0), 4096);
    ASSERT_EQ(::pwrite(fd_, data.data(), 8192, kMiB), 8192);
    ASSERT_EQ(::ftruncate(fd_, 3 * kMiB), 0);
    ASSERT_EQ(::fsync(fd_), 0);
    if (::lseek(fd_, 0, SEEK_HOLE) >= 3 * kMiB) GTEST_SKIP() << "no holes on this file system";
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // Whether the file system keeps a map of the file's blocks (FIEMAP).
  bool mapsBlocks() {
    fiemap map{};
    map.fm_length = FIEMAP_MAX_OFFSET;
    return ::ioctl(fd_, FS_IOC_FIEMAP, &map) == 0;
  }

  static constexpr std::int64_t kMiB = 1 << 20;
  testing::TempDir tmp_;
  PosixHostIo io_;
  int fd_ = -1;
};

TEST_F(PosixDataRanges, HolesAreLeftOutAndTheEndOfTheMeasureIsKept) {
  EXPECT_EQ(io_.dataRanges(fd_, 3 * kMiB).value, (std::vector<DataRange>{{0, 4096}, {kMiB, 8192}}));
  // Measured shorter than the file: nothing behind the measure.
  EXPECT_EQ(io_.dataRanges(fd_, kMiB + 100).value,
            (std::vector<DataRange>{{0, 4096}, {kMiB, 100}}));
  EXPECT_TRUE(io_.dataRanges(fd_, 0).value.empty());
}

// Blocks allocated but never written read as zeros, and may still hold what the file held
// before (a range zeroed in place keeps its blocks): they are data to overwrite.
TEST_F(PosixDataRanges, AllocatedBlocksCountAsDataWhereTheFileSystemMapsThem) {
  if (!mapsBlocks()) GTEST_SKIP() << "this file system keeps no map of a file's blocks";
  constexpr std::int64_t kAllocated = std::int64_t{64} * 1024;
  if (::fallocate(fd_, 0, 2 * kMiB, kAllocated) != 0) GTEST_SKIP() << "no fallocate here";
  EXPECT_EQ(io_.dataRanges(fd_, 3 * kMiB).value,
            (std::vector<DataRange>{{0, 4096}, {kMiB, 8192}, {2 * kMiB, kAllocated}}));
}

// A file system that can neither map a file's blocks nor search its data (the tests' FUSE one,
// refusing both as some user-space ones do): the whole file is data, else nothing would be
// overwritten and the wipe would report success.
TEST(PosixDataRangesUnknown, WhereNoOneCanTellTheWholeFileIsData) {
  FP_NEEDS_ROOT("mounting the tests' FUSE file system");
  testing::TempDir tmp;
  const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
    const fp::testing::TestFuseFs fs(tmp.str() + "/fuse", {"--refuse-data-search"});
    if (!fs.why().empty()) return fs.why();
    const int fd = ::open((fs.point() + "/file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::pwrite(fd, "data", 4, 9996) != 4) return "cannot write the file";
    PosixHostIo io;
    const auto ranges = io.dataRanges(fd, 10000);
    ::close(fd);
    if (!ranges.ok()) return "refused: " + std::string(refusalName(ranges.refusal));
    return ranges.value == std::vector<DataRange>{{0, 10000}} ? "" : "not the whole file";
  });
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace fp::disk
