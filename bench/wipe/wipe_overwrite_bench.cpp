// Where the wipe's time goes: the wipe's own steps run in-process over the file services and
// the host door (from the existence check through the rename, the overwrite by the write plan
// and the durable close to the deletion and its directory sync), every host call timed per kind,
// beside `dd bs=1M conv=notrunc,fsync`, the same followed by `rm`, and `shred -n 0 -z -u`, on
// identical fresh files in the same state, in the same run. What the user waits for, the
// program on its terminal, is wipe_bench's; this one tells where that time is spent. As in the
// program, the wiped file's last descriptor is closed on the background closer: the wipe's
// figure runs to where the removal message is shown, and a row below it adds the freeing of the
// file's blocks, which the program waits for before it ends (and which `rm` does after dd). A
// warm file has its pages cached; a cold one has none of them cached, and nothing else is
// evicted (bench_files.h). Each figure is the median of its rounds, the methods' order changing
// from round to round (methodAt). Last, the overwrite of a 1999-byte file (its 1999 single-byte
// writes through the file services, before the sync).
//
//   wipe_overwrite_bench [size ...]   sizes such as 4K, 1M, 64M, 1G; 4K 1M 64M 1G 4G by default
//   FILEPURGE_BENCH_QUICK=1           4 KiB and 1 MiB, one round each

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_files.h"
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
using namespace fp::bench;

// Small files take a few milliseconds, within the noise of a shared machine: more rounds.
int roundsFor(std::uint64_t bytes, bool quick) {
  if (quick) return 1;
  if (bytes <= kMiB) return 15;
  return 5;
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
  writeFile(file, 1999);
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

struct Method {
  const char* name;
  std::function<void(const fs::path&, std::uint64_t size)> run;
};

// Where the wipe's time went, per round: each kind of host call, its calls and its seconds.
// The rest of the wipe's time is its own work between the calls (the write plan, the file
// services' checks).
void printSpent(const fp::bench::TimedHostIo& timed, int rounds, double wipeSeconds) {
  std::printf("  the wipe's time per round:");
  double inCalls = 0;
  for (const auto& [kind, spent] : timed.spent()) {
    std::printf(" %s %.4f s (%zu),", kind.c_str(), spent.seconds / rounds, spent.calls / rounds);
    inCalls += spent.seconds / rounds;
  }
  std::printf(" between the calls %.4f s\n", wipeSeconds - inCalls);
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
  const fs::path dir = benchDirectory(FP_BUILD_DIR, "wipe_overwrite_bench");
  const fs::path file = dir / "TARGET.BIN";
  const std::vector<fs::path> programs = {onPath("dd"), onPath("shred"), onPath("rm")};
  std::printf("directory %s on %s; cold rounds evict the measured file alone%s\n", dir.c_str(),
              fileSystemName(dir), quick ? "; quick: one round" : "");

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
  methods.push_back({"shred -n 0 -z -u", [](const fs::path& f, std::uint64_t) { shredAway(f); }});

  for (const std::uint64_t size : sizes) {
    const int rounds = roundsFor(size, quick);
    for (const bool warm : {true, false}) {
      std::printf("\n%s, %s, median of %d\n", sizeName(size).c_str(), warm ? "warm" : "cold",
                  rounds);
      fp::bench::TimedHostIo timedIo(io);
      timed = &timedIo;
      // Rounds of every method in turn, in another order each round, so that a passing load on
      // the machine spreads over all of them; each figure is a method's median.
      std::vector<std::vector<double>> times(methods.size());
      std::vector<double> freed;  // the wipe with the freeing of the blocks
      double leastCached = 1;
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < methods.size(); ++k) {
          const std::size_t i = methodAt(round, k, methods.size());
          writeFile(file, size);
          leastCached = std::min(leastCached, putInCache(file, warm));
          readPrograms(programs);
          const double total = secondsOf([&] { methods[i].run(file, size); });
          if (i == wipeAt) {
            times[i].push_back(total - freeing);
            freed.push_back(total);
          } else {
            times[i].push_back(total);
          }
          fs::remove(file);
          syncDirectory(dir);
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
      // The split is of every round's calls, so it sits beside the rounds' mean.
      double wipeMean = 0;
      for (const double t : times[wipeAt]) wipeMean += t / rounds;
      printSpent(timedIo, rounds, wipeMean);
      if (warm && leastCached < 1)
        std::printf("  warm, but only %.1f %% of the file cached in some round\n",
                    leastCached * 100);
    }
  }
  std::printf("\n1999-byte file, its overwrite before the sync: %.1f us (median)\n",
              smallOverwriteSeconds(dir, quick ? 101 : 1001) * 1e6);
  fs::remove_all(dir);
  return 0;
}
