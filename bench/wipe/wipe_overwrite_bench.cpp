// Times the wipe on the real disk, through the wipe's own steps over the file services and
// the host door (from the existence check through the rename, the overwrite by the write plan
// and the durable close to the deletion and its directory sync), beside one pwrite per planned
// write, dd and shred, on identical files in the same state. A warm file has its pages cached;
// a cold one has had them evicted. Each figure is the median of three rounds. Last, the overwrite
// of a 1999-byte file (its 1999 single-byte writes through the file services, before the sync), the
// median of many runs.
//
//   wipe_overwrite_bench [MiB ...]     sizes to time; 1, 64 and 1024 by default

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "conditions/condition.h"
#include "files/file_services.h"
#include "platform/disk/dos_disk.h"
#include "platform/disk/drive_table.h"
#include "platform/disk/posix_host_io.h"
#include "wipe/overwrite.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_run.h"
#include "wipe/write_plan.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1 << 20;
constexpr int kRounds = 3;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "wipe_overwrite_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

const char* fileSystemName(const fs::path& dir) {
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

// $TMPDIR when it lies on a disk, else the build tree.
fs::path benchDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path(FP_BUILD_DIR);
  if (std::string(fileSystemName(base)) == "tmpfs") base = FP_BUILD_DIR;
  const fs::path dir = base / "wipe_overwrite_bench";
  fs::create_directories(dir);
  return dir;
}

void evictPages(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) fail("open " + file.string());
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// A fresh file of `size` bytes, durable on the disk; warm: read once, cold: pages evicted.
void prepare(const fs::path& file, std::uint64_t size, bool warm) {
  fs::remove(file);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) fail("create " + file.string());
  const std::string chunk(kMiB, 'x');
  for (std::uint64_t done = 0; done < size; done += kMiB) {
    if (write(fd, chunk.data(), std::min<std::uint64_t>(kMiB, size - done)) < 0) fail("write");
  }
  if (fsync(fd) != 0) fail("fsync");
  close(fd);
  if (warm) {
    const int in = open(file.c_str(), O_RDONLY);
    std::vector<char> buffer(kMiB);
    while (read(in, buffer.data(), buffer.size()) > 0) {
    }
    close(in);
    return;
  }
  sync();
  evictPages(file);
  // As root the whole page cache goes as well, where the host allows it.
  if (geteuid() == 0) {
    if (FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
      std::fputs("1\n", drop);
      std::fclose(drop);
    }
  }
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

double secondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void overwriteWithPwriteLoop(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDWR);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) fail("open " + file.string());
  static const std::string block(fp::wipe::kSpaceBlockLength, ' ');
  const fp::wipe::WritePlan plan(static_cast<std::uint64_t>(st.st_size));
  for (std::uint64_t i = 0; i < plan.writeCount(); ++i) {
    const fp::wipe::PlannedWrite w = plan[i];
    if (pwrite(fd, block.data(), w.length, static_cast<off_t>(w.position - 1)) != w.length) {
      fail("pwrite");
    }
  }
  if (fdatasync(fd) != 0 || close(fd) != 0) fail("fdatasync");
}

// The drive C: over the bench directory, as its current directory too.
struct BenchDisk {
  explicit BenchDisk(const fs::path& dir)
      : source({{dir.string(), fp::disk::DriveKind::fixed, ""}}, dir.string()),
        drives(source, io),
        dos(drives, io),
        files(dos) {}
  fp::disk::PosixHostIo io;
  fp::disk::FixedDriveSource source;
  fp::disk::DriveTable drives;
  fp::disk::DosDisk dos;
  fp::FileServices files;
};

// The wipe's own steps on TARGET.BIN, all but its message boxes.
void wipeWithFileServices(const fs::path& file) {
  BenchDisk disk(file.parent_path());
  const fp::wipe::SpaceBytes spaces;
  try {
    fp::Pin pin = fp::KnownFiles(disk.files).pin("C:\\TARGET.BIN", fp::wipe::kBufferFileName);
    fp::wipe::WipeRun run(disk.files, pin, "C:\\TARGET.BIN", spaces);
    run.runFrom(fp::wipe::Step::checkExistence);
  } catch (const fp::Condition& condition) {
    errno = 0;
    fail("the wipe met condition " + std::to_string(condition.number));
  }
}

// The median time of the overwrite of a 1999-byte file, open as file number 3, before its sync.
double smallOverwriteSeconds(const fs::path& dir) {
  const fs::path file = dir / "SMALL.BIN";
  prepare(file, 1999, true);
  BenchDisk disk(dir);
  const fp::wipe::SpaceBytes spaces;
  std::vector<double> runs;
  try {
    disk.files.openForReadingAndWriting(3, "C:\\SMALL.BIN");
    for (int i = 0; i < 1001; ++i) {
      runs.push_back(secondsOf(
          [&] { fp::wipe::overwriteWithSpaces(disk.files, 3, disk.files.length(3), spaces); }));
    }
    disk.files.close(3);
  } catch (const fp::Condition& condition) {
    errno = 0;
    fail("the overwrite met condition " + std::to_string(condition.number));
  }
  fs::remove(file);
  return median(runs);
}

void runProgram(std::vector<std::string> args) {
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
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

// dd writing zeros over the file in place, durably.
void ddZeros(const fs::path& file, std::uint64_t size) {
  runProgram({"dd", "if=/dev/zero", "of=" + file.string(), "bs=1M",
              "count=" + std::to_string(size / kMiB), "conv=notrunc,fsync"});
}

struct Method {
  const char* name;
  std::function<void(const fs::path&, std::uint64_t size)> run;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizesMiB = {1, 64, 1024};
  if (argc > 1) {
    sizesMiB.clear();
    for (int i = 1; i < argc; ++i) sizesMiB.push_back(std::strtoull(argv[i], nullptr, 10));
  }
  const fs::path dir = benchDirectory();
  const fs::path file = dir / "TARGET.BIN";
  std::printf("directory %s on %s; %s\n", dir.c_str(), fileSystemName(dir),
              geteuid() == 0 ? "cold runs also drop the page cache" : "cold runs evict the file");

  std::vector<Method> methods;
  methods.push_back(
      {"filepurge wipe", [](const fs::path& f, std::uint64_t) { wipeWithFileServices(f); }});
  methods.push_back(
      {"pwrite per write", [](const fs::path& f, std::uint64_t) { overwriteWithPwriteLoop(f); }});
  // The two references every figure is compared with.
  const std::size_t ddAt = methods.size();
  methods.push_back({"dd bs=1M fsync", ddZeros});
  // dd deletes nothing, while the wipe and shred do; with the deletion the host may have work
  // of its own to do (a file system mounted with discard trims the freed blocks).
  methods.push_back({"dd, then rm", [](const fs::path& f, std::uint64_t size) {
                       ddZeros(f, size);
                       runProgram({"rm", f.string()});
                     }});
  const std::size_t shredAt = methods.size();
  methods.push_back({"shred -n 0 -z -u", [](const fs::path& f, std::uint64_t) {
                       runProgram({"shred", "-n", "0", "-z", "-u", f.string()});
                     }});

  for (const std::uint64_t mib : sizesMiB) {
    for (const bool warm : {true, false}) {
      std::printf("\n%llu MiB, %s\n", static_cast<unsigned long long>(mib), warm ? "warm" : "cold");
      // Rounds of every method in turn, so that a passing load on the machine spreads over
      // all of them; each figure is a method's median.
      std::vector<std::vector<double>> rounds(methods.size());
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < methods.size(); ++i) {
          prepare(file, mib * kMiB, warm);
          rounds[i].push_back(secondsOf([&] { methods[i].run(file, mib * kMiB); }));
        }
      }
      std::vector<double> seconds;
      for (auto& times : rounds) seconds.push_back(median(times));
      const double dd = seconds[ddAt];
      const double shred = seconds[shredAt];
      for (std::size_t i = 0; i < methods.size(); ++i) {
        std::printf("  %-18s %8.3f s  %8.1f MiB/s   %5.2fx dd   %5.2fx shred\n", methods[i].name,
                    seconds[i], static_cast<double>(mib) / seconds[i], seconds[i] / dd,
                    seconds[i] / shred);
      }
    }
  }
  std::printf("\n1999-byte file, its overwrite before the sync: %.1f us (median)\n",
              smallOverwriteSeconds(dir) * 1e6);
  fs::remove_all(dir);
  return 0;
}
