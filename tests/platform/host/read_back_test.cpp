// The read-back of a file's bytes from its device, past the page cache: spaces where the
// device kept the overwrite, not where it dropped it (though the cache holds spaces), nothing
// on a file system without a device; holes are not read, and the descriptor's flags are given
// back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/posix_host_io.h"
#include "support/dropping_device.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"

namespace fp::disk {
namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;

const char* nameOf(ReadBack found) {
  switch (found) {
    case ReadBack::spaces:
      return "spaces";
    case ReadBack::notSpaces:
      return "notSpaces";
    case ReadBack::notReadable:
      return "notReadable";
  }
  return "?";
}

bool fill(int fd, const std::vector<DataRange>& stretches, char byte) {
  const std::string block(kMiB, byte);
  for (const DataRange& stretch : stretches) {
    for (std::int64_t at = 0; at < stretch.length;) {
      const auto length = static_cast<std::size_t>(std::min(kMiB, stretch.length - at));
      if (::pwrite(fd, block.data(), length, stretch.offset + at) != static_cast<ssize_t>(length))
        return false;
      at += static_cast<std::int64_t>(length);
    }
  }
  return true;
}

// The bytes a case leaves unwritten, chosen from the data the host door names.
using Left = std::vector<DataRange> (*)(const std::vector<DataRange>& held);

// A file of `size` bytes whose `data` holds content (holes elsewhere), made durable; then what
// the host door names as its data (blocks allocated ahead too) overwritten with spaces but for
// the bytes `left` chooses, and synced, as a wipe does. Answers the descriptor (for reading and
// writing), or -1.
int overwritten(HostIo& io, const std::string& path, std::int64_t size,
                const std::vector<DataRange>& data, Left left = nullptr) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!fill(fd, data, 'C') || ::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
    ::close(fd);
    return -1;
  }
  const auto held = io.dataRanges(fd, size);
  if (!held.ok() || held.value.empty() || !fill(fd, held.value, ' ') ||
      (left != nullptr && !fill(fd, left(held.value), 'C')) || ::fdatasync(fd) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

struct Case {
  const char* name;
  std::int64_t size;
  std::vector<DataRange> data;
  Left left;  // not overwritten
  ReadBack expected;
  // Cut to this length after the overwrite, its blocks allocated again up to `size` beyond
  // the new end: the bytes asked for that no longer come back are no spaces.
  std::int64_t cutTo = 0;
};

std::vector<DataRange> lastByte(const std::vector<DataRange>& held) {
  return {{held.back().offset + held.back().length - 1, 1}};
}

std::vector<DataRange> firstByteOfTheSecond(const std::vector<DataRange>& held) {
  return {{held.at(1).offset, 1}};
}

const Case kCases[] = {
    {"small, its last block partial",
     100 * kKiB + 123,
     {{0, 100 * kKiB + 123}},
     nullptr,
     ReadBack::spaces},
    {"small, its last byte left",
     100 * kKiB + 123,
     {{0, 100 * kKiB + 123}},
     lastByte,
     ReadBack::notSpaces},
    // Holes read as zeros: were they read, no sparse file would read back as spaces.
    {"large and sparse",
     10 * kMiB,
     {{0, 2 * kMiB}, {6 * kMiB, 2 * kMiB}},
     nullptr,
     ReadBack::spaces},
    {"large, the end of its data left", 10 * kMiB, {{0, 4 * kMiB}}, lastByte, ReadBack::notSpaces},
    {"large, the start of its later extent left",
     10 * kMiB,
     {{0, 2 * kMiB}, {6 * kMiB, 2 * kMiB}},
     firstByteOfTheSecond,
     ReadBack::notSpaces},
    {"large, cut short since", 4 * kMiB, {{0, 4 * kMiB}}, nullptr, ReadBack::notSpaces, 2 * kMiB},
};

// Each case on the file system mounted on `point`; what went wrong, or nothing.
std::string readBackCases(const std::string& point) {
  std::string out;
  PosixHostIo io;
  for (const Case& c : kCases) {
    const int fd = overwritten(io, point + "/file", c.size, c.data, c.left);
    if (fd < 0) return out + c.name + ": cannot make the file\n";
    if (c.cutTo > 0 && (::ftruncate(fd, c.cutTo) != 0 ||
                        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, c.cutTo, c.size - c.cutTo) != 0)) {
      ::close(fd);
      return out + c.name + ": cannot cut the file\n";
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const auto found = io.readBack(fd, c.size);
    if (!found.ok()) {
      out += std::string(c.name) + ": refused (" + std::string(refusalName(found.refusal)) + ")\n";
    } else if (found.value != c.expected) {
      out += std::string(c.name) + ": " + nameOf(found.value) + "\n";
    }
    if (::fcntl(fd, F_GETFL) != flags) out += std::string(c.name) + ": the flags were changed\n";
    ::close(fd);
  }
  // A descriptor open only for writing cannot read the file back.
  const int writing = ::open((point + "/file").c_str(), O_WRONLY | O_CLOEXEC);
  const auto found = io.readBack(writing, kKiB);
  if (!found.ok() || found.value != ReadBack::notReadable) out += "write-only: not notReadable\n";
  ::close(writing);
  return out;
}

TEST(PosixReadBack, WhatTheDeviceKeptIsReadBackPastThePageCacheAndHolesAreNotRead) {
  FP_NEEDS_ROOT("loop images");
  const struct {
    const char* name;
    const char* mkfs;
    const char* size;
  } fileSystems[] = {
      {"ext4", "mkfs.ext4 -q -F", "64M"},
      {"xfs", "mkfs.xfs -q -f", "320M"},
  };
  for (const auto& fs : fileSystems) {
    testing::TempDir tmp;
    const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
      const std::string image = tmp.str() + "/image";
      const std::string point = tmp.mkdir("mounted").string();
      if (!fp::testing::makeImage(image, fs.size, fs.mkfs))
        return std::string("skip: cannot make an image with ") + fs.mkfs;
      if (!fp::testing::mountImage(image, point)) return "skip: the kernel refuses a loop mount";
      std::string out = readBackCases(point);
      ::umount(point.c_str());
      return out;
    });
    if (result.starts_with("skip:")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "") << fs.name;
  }
}

TEST(PosixReadBack, ADeviceThatDroppedTheSpacesReadsBackWhatItKept) {
  FP_NEEDS_ROOT("loop devices over the tests' FUSE file system");
  testing::TempDir tmp;
  const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
    const fp::testing::DroppingDevice device(tmp.str());
    if (!device.why().empty()) return device.why();
    PosixHostIo io;
    std::string out;
    const std::string kept = device.point() + "/kept";
    const int keptFd = overwritten(io, kept, 100 * kKiB, {{0, 100 * kKiB}});
    // Written, synced, then dropped: the small file read whole, the large one sampled.
    std::vector<std::pair<int, std::int64_t>> dropped;
    for (const std::int64_t size : {100 * kKiB, 8 * kMiB}) {
      const std::string path = device.point() + "/dropped-" + std::to_string(size);
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0 || !fill(fd, {{0, size}}, 'C') || ::fsync(fd) != 0) return "cannot make " + path;
      dropped.emplace_back(fd, size);
    }
    if (keptFd < 0 || !device.arm()) return "cannot make the files or arm the device";
    for (const auto& [fd, size] : dropped) {
      if (!fill(fd, {{0, size}}, ' ') || ::fdatasync(fd) != 0) return "the overwrite failed";
      const auto found = io.readBack(fd, size);
      if (!found.ok() || found.value != ReadBack::notSpaces)
        out += std::to_string(size) + " bytes dropped: " + nameOf(found.value) + "\n";
      char first = 0;
      if (::pread(fd, &first, 1, 0) != 1 || first != ' ')
        out += "the page cache does not hold the spaces\n";
      ::close(fd);
    }
    const auto found = io.readBack(keptFd, 100 * kKiB);
    if (!found.ok() || found.value != ReadBack::spaces)
      out += std::string("kept before the device was armed: ") + nameOf(found.value) + "\n";
    ::close(keptFd);
    return out;
  });
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

TEST(PosixReadBack, AFileSystemInMemoryHasNothingToReadBack) {
  testing::TempDir tmp;
  const std::string result = fp::testing::inPrivateMounts([&]() -> std::string {
    const std::string point = tmp.mkdir("memory").string();
    if (!fp::testing::mountTmpfs(point, "size=4m")) return "skip: no tmpfs can be mounted here";
    PosixHostIo io;
    const int fd = overwritten(io, point + "/file", 100 * kKiB, {{0, 100 * kKiB}});
    if (fd < 0) return "cannot make the file";
    const auto found = io.readBack(fd, 100 * kKiB);
    ::close(fd);
    ::umount(point.c_str());
    return found.ok() && found.value == ReadBack::notReadable ? "" : nameOf(found.value);
  });
  if (result.starts_with("skip:")) GTEST_SKIP() << result;
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace fp::disk
