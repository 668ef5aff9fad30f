#include "platform/uring/ordered_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/disk/temp_dir.h"

namespace fp::uring {
namespace {

namespace fs = std::filesystem;

}  // namespace

void PrintTo(Mode mode, std::ostream* out) {
  *out << (mode == Mode::kUring ? "io_uring" : "pwrite");
}

namespace {

const std::string kBlock(1000, ' ');
const char kUnit = ' ';

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// 1000-byte blocks and then single bytes over [0, size), the way a buffer file is overwritten.
std::vector<Write> spacesOver(std::uint64_t size) {
  std::vector<Write> writes;
  std::uint64_t offset = 0;
  for (; offset + 1000 <= size; offset += 1000) writes.push_back({offset, 1000, kBlock.data()});
  for (; offset < size; ++offset) writes.push_back({offset, 1, &kUnit});
  return writes;
}

class FileDescriptor {
 public:
  FileDescriptor(const fs::path& path, int flags) : fd_(::open(path.c_str(), flags, 0600)) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Each test runs once through io_uring and once through the pwrite loop. The queue is kept
// short so that every test crosses the boundaries between chains.
class OrderedWriterTest : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    writer_ = OrderedWriter::create({.mode = GetParam(), .queueDepth = 8, .hints = {}});
    if (!writer_) GTEST_SKIP() << "io_uring is not available on this host";
    ASSERT_EQ(writer_->usesUring(), GetParam() == Mode::kUring);
  }

  std::unique_ptr<OrderedWriter> writer_;
  fp::disk::testing::TempDir tmp_{"ordered_writer_"};
  const fs::path& dir_ = tmp_.path();
  const fs::path file_ = dir_ / "SCRIVOLD.BFR";
};

TEST_P(OrderedWriterTest, OverwritesEveryByteInPlaceWhenFedInChunks) {
  const std::uint64_t size = 2'345'678;
  writeFile(file_, std::string(size, 'x'));
  const std::vector<Write> writes = spacesOver(size);
  std::vector<long> results(writes.size());
  FileDescriptor fd(file_, O_RDWR);

  const std::size_t chunk = 700;
  for (std::size_t first = 0; first < writes.size(); first += chunk) {
    const std::size_t n = std::min(chunk, writes.size() - first);
    ASSERT_EQ(writer_->write(fd.get(), std::span(writes).subspan(first, n),
                             std::span(results).subspan(first, n)),
              n);
  }
  EXPECT_EQ(OrderedWriter::syncData(fd.get()), 0);

  for (std::size_t i = 0; i < writes.size(); ++i) {
    ASSERT_EQ(results[i], static_cast<long>(writes[i].length)) << "write " << i;
  }
  EXPECT_EQ(readFile(file_), std::string(size, ' '));
}

// Each write overlaps the second half of the one before it with its own letter: the file
// shows every write's letter only where the writes were made in the order given.
TEST_P(OrderedWriterTest, MakesTheWritesInTheOrderGiven) {
  const std::size_t count = 100;
  writeFile(file_, std::string(500 * (count + 1), '.'));
  std::vector<std::string> letters;
  for (std::size_t i = 0; i < count; ++i)
    letters.emplace_back(1000, static_cast<char>('A' + i % 26));
  std::vector<Write> writes;
  for (std::size_t i = 0; i < count; ++i) writes.push_back({500 * i, 1000, letters[i].data()});
  std::vector<long> results(count);
  FileDescriptor fd(file_, O_RDWR);

  ASSERT_EQ(writer_->write(fd.get(), writes, results), count);

  std::string expected;
  for (std::size_t i = 0; i < count; ++i) expected += letters[i].substr(0, 500);
  expected += letters[count - 1].substr(500);
  EXPECT_EQ(readFile(file_), expected);
}

TEST_P(OrderedWriterTest, AFileThatTakesNoWritesGetsNone) {
  writeFile(file_, std::string(5000, 'x'));
  const std::vector<Write> writes = spacesOver(5000);
  std::vector<long> results(writes.size());
  FileDescriptor fd(file_, O_RDONLY);

  EXPECT_EQ(writer_->write(fd.get(), writes, results), 0u);

  EXPECT_EQ(results[0], -EBADF);
  for (std::size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], kNotPerformed) << i;
  EXPECT_EQ(readFile(file_), std::string(5000, 'x'));
}

// A position the host cannot take must be refused before it reaches the host: io_uring would
// take the offset -1 as the file's current position and write there.
TEST_P(OrderedWriterTest, RefusesAPositionBeyondTheHostsRange) {
  writeFile(file_, std::string(3000, 'x'));
  const std::vector<Write> writes = {{1000, 1000, kBlock.data()},
                                     {std::numeric_limits<std::uint64_t>::max(), 1, "Z"},
                                     {2000, 1000, kBlock.data()}};
  std::vector<long> results(writes.size());
  FileDescriptor fd(file_, O_RDWR);

  EXPECT_EQ(writer_->write(fd.get(), writes, results), 1u);

  EXPECT_EQ(results, (std::vector<long>{1000, -EINVAL, kNotPerformed}));
  EXPECT_EQ(readFile(file_), std::string(1000, 'x') + kBlock + std::string(1000, 'x'));
}

// The host refuses bytes at and beyond a file-size limit, so the write that reaches the limit
// is short, or refused when it starts there; nothing after it may be written.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit lowered{limit, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousSignal_)(int);
};

TEST_P(OrderedWriterTest, StopsAtTheFirstShortOrRefusedWrite) {
  struct Case {
    rlim_t limit;
    std::size_t failing;
    long result;
  };
  for (const Case c : {Case{37'500, 37, 500}, Case{40'000, 40, -EFBIG}}) {
    SCOPED_TRACE(c.limit);
    writeFile(file_, std::string(100'000, 'x'));
    const std::vector<Write> writes = spacesOver(100'000);
    std::vector<long> results(writes.size());
    FileDescriptor fd(file_, O_RDWR);
    {
      FileSizeLimit limit(c.limit);
      EXPECT_EQ(writer_->write(fd.get(), writes, results), c.failing);
    }
    EXPECT_EQ(results[c.failing - 1], 1000);
    EXPECT_EQ(results[c.failing], c.result);
    for (std::size_t i = c.failing + 1; i < results.size(); ++i) {
      ASSERT_EQ(results[i], kNotPerformed) << "write " << i;
    }
    EXPECT_EQ(readFile(file_), std::string(c.limit, ' ') + std::string(100'000 - c.limit, 'x'));
  }
}

// A sparse file on a small full file system: the overwrite needs new space for the holes and
// runs out of it part way. Runs in a child with its own mount namespace, as root only.
TEST_P(OrderedWriterTest, StopsWhereTheFileSystemIsFull) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      std::_Exit(2);
    }
    const std::uint64_t size = 1 << 20;
    const fs::path sparse = dir_ / "SCRIVOLD.BFR";
    std::size_t made = 0;
    std::vector<long> results;
    {
      FileDescriptor fd(sparse, O_RDWR | O_CREAT);
      EXPECT_EQ(ftruncate(fd.get(), size), 0);
      const std::vector<Write> writes = spacesOver(size);
      results.resize(writes.size());
      made = writer_->write(fd.get(), writes, results);
    }
    EXPECT_GT(made, 0u);
    EXPECT_LT(made, results.size());
    if (made > 0 && made < results.size()) {
      EXPECT_TRUE(results[made] == -ENOSPC || (results[made] >= 0 && results[made] < 1000))
          << results[made];
      for (std::size_t i = made + 1; i < results.size(); ++i) EXPECT_EQ(results[i], kNotPerformed);
      const std::string content = readFile(sparse);
      EXPECT_EQ(content.size(), size);
      EXPECT_EQ(content.substr(0, 1000 * made), std::string(1000 * made, ' '));
      EXPECT_EQ(content.substr(1000 * (made + 1)), std::string(size - 1000 * (made + 1), '\0'));
    }
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not mount a small tmpfs in a mount namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

INSTANTIATE_TEST_SUITE_P(Paths, OrderedWriterTest, testing::Values(Mode::kUring, Mode::kPwrite),
                         [](const testing::TestParamInfo<Mode>& param) {
                           return param.param == Mode::kUring ? "Uring" : "Pwrite";
                         });

}  // namespace
}  // namespace fp::uring
