// Times the wipe on the real disk, through the wipe's own steps over the file services and the
// host door (from the existence check through the rename, the overwrite by the write plan and
// the durable close to the deletion and its directory sync), beside `dd bs=1M
// conv=notrunc,fsync`, the same followed by `rm`, and `shred -n 0 -z -u`, on identical files in
// the same state, in the same run. As in the program, the wiped file's last descriptor is closed
// on the background closer: the wipe's figure runs to where the removal message is shown, and a
// row below it adds the freeing of the file's blocks, which the program waits for before it
// ends (and which `rm` does after dd). A warm file has its pages cached; a cold one is read from
// the disk after the page cache was dropped, which takes root (cold runs are skipped without
// it). Each figure is the median of its rounds, the rounds of the methods taken in turn. After
// each table: whether the aims hold (files up to 1 MiB at most as long as dd; 1 GiB within
// 1.3 times dd and under half of shred) and where the wipe's time went, per kind of host call.
// Last, the overwrite of a 1999-byte file (its 1999 single-byte writes through the file
// services, before the sync).
//
//   wipe_overwrite_bench [size ...]   sizes such as 4K, 1M, 64M, 1G; 4K 1M 64M 1G 4G by default
//   FILEPURGE_BENCH_QUICK=1           4 KiB and 1 MiB, one round each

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
#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/host/background_closer.h"
#include "platform/host/posix_host_io.h"
#include "support/fixed_drive_source.h"
#include "timed_host_io.h"
#include "wipe/overwrite.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_run.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * kKiB;
constexpr std::uint64_t kGiB = kKiB * kMiB;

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
  fs::path dir = base / "wipe_overwrite_bench";
  fs::create_directories(dir);
  return dir;
}

std::string sizeName(std::uint64_t bytes) {
  if (bytes >= kGiB && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// "4K", "64M", "1G" or a number of bytes.
std::uint64_t parseSize(const char* text) {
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

// Small files take a few milliseconds, within the noise of a shared machine: more rounds.
int roundsFor(std::uint64_t bytes, bool quick) {
  if (quick) return 1;
  if (bytes <= kMiB) return 15;
  if (bytes <= 64 * kMiB) return 5;
  return 3;
}

bool dropPageCache() {
  FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (drop == nullptr) return false;
  const bool written = std::fputs("1\n", drop) >= 0;
  return std::fclose(drop) == 0 && written;
}

// A fresh file of `size` bytes, durable on the disk; warm: read once, cold: the page cache
// dropped.
void prepare(const fs::path& file, std::uint64_t size, bool warm) {
  fs::remove(file);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) fail("create " + file.string());
  static const std::string chunk(kMiB, 'x');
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
  if (!dropPageCache()) fail("drop the page cache");
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return values[values.size() / 2];
}

double secondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The drive C: over the bench directory, as its current directory too.
struct BenchDisk {
  BenchDisk(const fs::path& dir, fp::disk::HostIo& io, fp::disk::BackgroundCloser* closer = nullptr)
      : source({{dir.string(), fp::disk::DriveKind::fixed, ""}}, dir.string()),
        drives(source, io),
        dos(drives, io),
        files(dos, closer) {}
  fp::disk::FixedDriveSource source;
  fp::disk::DriveTable drives;
  fp::disk::DosDisk dos;
  fp::FileServices files;
};

// The wipe's own steps on TARGET.BIN, all but its message boxes, up to where the removal
// message is shown; then the seconds of the freeing left to `closer`.
double wipeWithFileServices(const fs::path& file, fp::disk::HostIo& io,
                            fp::disk::BackgroundCloser& closer) {
  BenchDisk disk(file.parent_path(), io, &closer);
  const fp::wipe::SpaceBytes spaces;
  try {
    fp::Pin pin = fp::KnownFiles(disk.files).pin("C:\\TARGET.BIN", fp::wipe::kBufferFileName);
    fp::wipe::WipeRun run(disk.files, pin, "C:\\TARGET.BIN", spaces);
    run.runFrom(fp::wipe::Step::checkExistence);
  } catch (const fp::Condition& condition) {
    errno = 0;
    fail("the wipe met condition " + std::to_string(condition.number));
  }
  return secondsOf([&] { closer.waitForAll(); });
}

// The median time of the overwrite of a 1999-byte file, open as file number 3, before its sync.
double smallOverwriteSeconds(const fs::path& dir, int runs) {
  const fs::path file = dir / "SMALL.BIN";
  prepare(file, 1999, true);
  fp::disk::PosixHostIo io;
  BenchDisk disk(dir, io);
  const fp::wipe::SpaceBytes spaces;
  std::vector<double> times;
  try {
    disk.files.openForReadingAndWriting(3, "C:\\SMALL.BIN");
    for (int i = 0; i < runs; ++i) {
      times.push_back(secondsOf(
          [&] { fp::wipe::overwriteWithSpaces(disk.files, 3, disk.files.length(3), spaces); }));
    }
    disk.files.close(3);
  } catch (const fp::Condition& condition) {
    errno = 0;
    fail("the overwrite met condition " + std::to_string(condition.number));
  }
  fs::remove(file);
  return median(times);
}

void runProgram(std::vector<std::string> args) {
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
void ddZeros(const fs::path& file, std::uint64_t size) {
  runProgram({"dd", "if=/dev/zero", "of=" + file.string(), "bs=1M", "count=" + std::to_string(size),
              "iflag=count_bytes", "conv=notrunc,fsync"});
}

struct Method {
  const char* name;
  std::function<void(const fs::path&, std::uint64_t size)> run;
};

// Whether the aims hold for a size: files up to 1 MiB at most as long as dd, 1 GiB within 1.3
// times dd and under half of shred.
void printAims(std::uint64_t size, double wipe, double dd, double shred) {
  if (size <= kMiB) {
    std::printf("  aim, at most 1.00x dd: %s\n", wipe <= dd ? "met" : "missed");
  } else if (size == kGiB) {
    std::printf("  aim, within 1.30x dd and under 0.50x shred: %s\n",
                wipe <= 1.3 * dd && wipe < 0.5 * shred ? "met" : "missed");
  }
}

// Where the wipe's time went, per round: each kind of host call, its calls and its seconds.
void printSpent(const fp::bench::TimedHostIo& timed, int rounds) {
  std::printf("  the wipe's time per round:");
  for (const auto& [kind, spent] : timed.spent()) {
    std::printf(" %s %.4f s (%zu),", kind.c_str(), spent.seconds / rounds, spent.calls / rounds);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* quickSetting = std::getenv("FILEPURGE_BENCH_QUICK");
  const bool quick = quickSetting != nullptr && std::string(quickSetting) == "1";
  std::vector<std::uint64_t> sizes = {4 * kKiB, kMiB, 64 * kMiB, kGiB, 4 * kGiB};
  if (quick) sizes = {4 * kKiB, kMiB};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(parseSize(argv[i]));
  }
  const fs::path dir = benchDirectory();
  const fs::path file = dir / "TARGET.BIN";
  const bool cold = geteuid() == 0 && dropPageCache();
  std::printf("directory %s on %s; %s%s\n", dir.c_str(), fileSystemName(dir),
              cold ? "cold runs drop the page cache (/proc/sys/vm/drop_caches) first"
                   : "cold runs skipped: dropping the page cache takes root",
              quick ? "; quick: one round" : "");

  fp::disk::PosixHostIo io;
  // The closer closes on its own thread, through the untimed door: the timed one counts on
  // the caller's thread only.
  fp::disk::BackgroundCloser closer(io);
  std::vector<Method> methods;
  const std::size_t wipeAt = methods.size();
  fp::bench::TimedHostIo* timed = nullptr;
  double freeing = 0;  // of the last round of the wipe
  methods.push_back({"filepurge wipe", [&](const fs::path& f, std::uint64_t) {
                       freeing = wipeWithFileServices(f, *timed, closer);
                     }});
  // The two references every figure is compared with.
  const std::size_t ddAt = methods.size();
  methods.push_back({"dd bs=1M fsync", ddZeros});
  // dd deletes nothing, while the wipe and shred do; with the deletion the host may have work
  // of its own to do (dropping the file's cached pages; a file system mounted with discard
  // trims the freed blocks).
  methods.push_back({"dd, then rm", [](const fs::path& f, std::uint64_t size) {
                       ddZeros(f, size);
                       runProgram({"rm", f.string()});
                     }});
  const std::size_t shredAt = methods.size();
  methods.push_back({"shred -n 0 -z -u", [](const fs::path& f, std::uint64_t) {
                       runProgram({"shred", "-n", "0", "-z", "-u", f.string()});
                     }});

  for (const std::uint64_t size : sizes) {
    const int rounds = roundsFor(size, quick);
    for (const bool warm : {true, false}) {
      if (!warm && !cold) continue;
      std::printf("\n%s, %s, median of %d\n", sizeName(size).c_str(), warm ? "warm" : "cold",
                  rounds);
      fp::bench::TimedHostIo timedIo(io);
      timed = &timedIo;
      // Rounds of every method in turn, so that a passing load on the machine spreads over
      // all of them; each figure is a method's median.
      std::vector<std::vector<double>> times(methods.size());
      std::vector<double> freed;  // the wipe with the freeing of the blocks
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < methods.size(); ++i) {
          prepare(file, size, warm);
          const double total = secondsOf([&] { methods[i].run(file, size); });
          if (i == wipeAt) {
            times[i].push_back(total - freeing);
            freed.push_back(total);
          } else {
            times[i].push_back(total);
          }
        }
      }
      std::vector<double> seconds;
      seconds.reserve(times.size());
      for (auto& t : times) seconds.push_back(median(t));
      const double dd = seconds[ddAt];
      const double shred = seconds[shredAt];
      const auto printRow = [&](const char* name, double time) {
        std::printf("  %-22s %9.4f s  %8.1f MiB/s   %5.2fx dd   %5.2fx shred\n", name, time,
                    static_cast<double>(size) / kMiB / time, time / dd, time / shred);
      };
      for (std::size_t i = 0; i < methods.size(); ++i) {
        printRow(methods[i].name, seconds[i]);
        if (i == wipeAt) printRow("  with blocks freed", median(freed));
      }
      printAims(size, seconds[wipeAt], dd, shred);
      printSpent(timedIo, rounds);
    }
  }
  std::printf("\n1999-byte file, its overwrite before the sync: %.1f us (median)\n",
              smallOverwriteSeconds(dir, quick ? 101 : 1001) * 1e6);
  fs::remove_all(dir);
  return 0;
}
