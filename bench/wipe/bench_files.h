#pragma once
// What the wipe benches share: the files they wipe, made fresh and durable for every round, and
// put in the cache state a round measures; the peers (dd, shred, rm) started as processes; and
// the figures' sizes and medians.
//
// A cold round has the measured file alone out of the page cache: it is synced and its pages
// are dropped with posix_fadvise(POSIX_FADV_DONTNEED), and mincore(2) must then find none of
// them resident. Nothing else on the machine is evicted (no drop_caches), so the programs that
// start (dd, shred, rm) and everything the machine's other work has cached stay as they were;
// their program files are read once more before every timed start, so that a start never
// reads them from the disk. A warm round has every page of the file resident.

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fp::bench {

namespace fs = std::filesystem;

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = kKiB * kKiB;
inline constexpr std::uint64_t kGiB = kKiB * kMiB;

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), errno != 0 ? std::strerror(errno) : "failed");
  std::exit(1);
}

inline const char* fileSystemName(const fs::path& dir) {
  struct statfs st {};
  if (statfs(dir.c_str(), &st) != 0) fail("statfs " + dir.string());
  switch (static_cast<unsigned long>(st.f_type)) {
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case XFS_SUPER_MAGIC:
      return "xfs";
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case TMPFS_MAGIC:
      return "tmpfs";
    case OVERLAYFS_SUPER_MAGIC:
      return "overlayfs";
    default:
      return "other";
  }
}

// A directory of `name` under $TMPDIR when that lies on a disk, else under `buildDir`: a wipe
// on tmpfs writes no disk, and its figures would say nothing of one.
inline fs::path benchDirectory(const fs::path& buildDir, const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : buildDir;
  if (std::string(fileSystemName(base)) == "tmpfs") base = buildDir;
  fs::path dir = base / name;
  fs::create_directories(dir);
  return dir;
}

inline std::string sizeName(std::uint64_t bytes) {
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// "4K", "64M", "1G" or a number of bytes.
inline std::uint64_t parseSize(const char* text) {
  char* end = nullptr;
  const std::uint64_t n = std::strtoull(text, &end, 10);
  switch (*end) {
    case 'K':
      return n * kKiB;
    case 'M':
      return n * kMiB;
    case 'G':
      return n * kGiB;
    default:
      return n;
  }
}

inline double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The method that runs `k`th in `round` of `count`: the rows of a balanced Latin square
// (0, 1, n-1, 2, n-2, ... turned by one each round), so that over `count` rounds every method
// runs once in each place and follows each other method once. A method's figure then carries no
// fixed predecessor's leftovers (a deleted file's blocks still being trimmed, a cache filled).
inline std::size_t methodAt(int round, std::size_t k, std::size_t count) {
  const std::size_t half = (k + 1) / 2;
  const std::size_t first = k == 0 ? 0 : k % 2 == 1 ? half : count - half;
  return (first + static_cast<std::size_t>(round)) % count;
}

inline double secondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh file of `size` bytes of content, durable on the disk, so that every method meets
// blocks the file system has just allocated and written, and no dirty page of its making.
inline void writeFile(const fs::path& file, std::uint64_t size) {
  fs::remove(file);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail("create " + file.string());
  static const std::string chunk(kMiB, 'x');
  for (std::uint64_t done = 0; done < size;) {
    const ssize_t n = write(fd, chunk.data(), std::min<std::uint64_t>(kMiB, size - done));
    if (n <= 0) fail("write " + file.string());
    done += static_cast<std::uint64_t>(n);
  }
  if (fsync(fd) != 0) fail("fsync " + file.string());
  close(fd);
}

// The share of the file's pages in the page cache, from 0 to 1.
inline double residentShare(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  struct stat st {};
  if (fstat(fd, &st) != 0) fail("fstat " + file.string());
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size == 0) {
    close(fd);
    return 1;
  }
  // Mapping a file reads none of it; mincore only looks at what the cache holds.
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) fail("mmap " + file.string());
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((size + page - 1) / page);
  if (mincore(map, size, resident.data()) != 0) fail("mincore " + file.string());
  munmap(map, size);
  const auto in =
      std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
  return static_cast<double>(in) / static_cast<double>(resident.size());
}

// Every byte of the file read once, through the page cache.
inline void readThrough(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  static std::vector<char> buffer(kMiB);
  ssize_t n = 0;
  while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
  }
  if (n < 0) fail("read " + file.string());
  close(fd);
}

// The file in the state a round measures: warm, all its pages cached; cold, none of them, and
// nothing else evicted. Answers the share cached, from mincore: a cold file still cached ends
// the bench, as its figure would be no cold one; a warm file that the machine's memory cannot
// hold whole (others' work needs it too) is read again, and what it keeps is told.
inline double putInCache(const fs::path& file, bool warm) {
  if (warm) {
    double share = 0;
    for (int tries = 0; tries < 3 && share < 1.0; ++tries) {
      readThrough(file);
      share = residentShare(file);
    }
    return share;
  }
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open " + file.string());
  // Only clean pages can be dropped: the sync first.
  if (fdatasync(fd) != 0) fail("fdatasync " + file.string());
  errno = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  if (errno != 0) fail("posix_fadvise " + file.string());
  close(fd);
  const double share = residentShare(file);
  if (share != 0.0) {
    errno = 0;
    fail(file.string() + ": " + std::to_string(share * 100) + " % of its pages still cached");
  }
  return share;
}

// A program's file on the PATH, as execvp finds it.
inline fs::path onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    fs::path candidate = fs::path(dirs.substr(from, to - from)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  errno = 0;
  fail(name + " is not on the PATH");
}

// The program files that a round starts, read once more, so that no start waits for the disk.
inline void readPrograms(const std::vector<fs::path>& programs) {
  for (const fs::path& program : programs) readThrough(program);
}

// Runs a program to its end with its output thrown away; any ending but status 0 ends the bench.
inline void runProgram(std::vector<std::string> args) {
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errno = 0;
    fail(args[0] + " failed");
  }
}

// dd writing zeros over the file in place, durably: 1 MiB blocks, the last one as long as the
// rest of the file.
inline void ddZeros(const fs::path& file, std::uint64_t size) {
  runProgram({"dd", "if=/dev/zero", "of=" + file.string(), "bs=1M", "count=" + std::to_string(size),
              "iflag=count_bytes", "conv=notrunc,fsync"});
}

inline void shredAway(const fs::path& file) {
  runProgram({"shred", "-n", "0", "-z", "-u", file.string()});
}

// The directory's entries made durable: what one round deleted is on the disk before the next
// round's file is made (on a disk mounted with discard, the freed blocks are trimmed then too).
inline void syncDirectory(const fs::path& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || fsync(fd) != 0) fail("fsync " + dir.string());
  close(fd);
}

}  // namespace fp::bench
