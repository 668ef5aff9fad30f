// Times the wipe as its user waits for it: the real program on a pseudo-terminal, from the OK
// key on the warning to the removal message drawn, beside `dd bs=1M conv=notrunc,fsync`, the
// same followed by `rm`, and `shred -n 0 -z -u`, each started as a process and timed to its end
// (its start counted: a user of dd waits for it too). Every method meets a fresh file of the
// same size, made durable just before it, warm (all its pages cached) or cold (none of them,
// and nothing else evicted: bench_files.h). The order of the methods changes from round to
// round (methodAt), so that neither a passing load nor the disk's state after one method always
// falls on the same one; each figure is a method's median.
//
// The program is driven as a person would: started in the bench directory, its caution box
// closed, TARGET.BIN typed, WIPE pressed, and OK pressed only once the warning has stood for
// kWarningRead (the warning takes no answer in its first moments). The file's cache state is set
// while the warning stands, just before OK. A second figure runs to the program's end: the
// removal box and the closing box answered as soon as each is drawn; the program waits for the
// freeing of the file's blocks, which its closer thread does after the message, before it ends,
// so that figure stands beside `dd, then rm`. Each round checks that the file and its buffer
// name are gone.
//
// After each table, whether the aims hold: files up to 1 MiB at most as long as dd; 1 GiB at
// most 0.85 times dd, warm and cold; 4 GiB at most as long as dd. For where the program's time
// goes inside, wipe_overwrite_bench splits it per host call.
//
//   wipe_bench [size ...]         sizes such as 4K, 1M, 64M, 1G; 4K 1M 64M 1G 4G by default
//   FILEPURGE_BENCH_QUICK=1       4 KiB and 1 MiB, one round each

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.h"
#include "bench_mode.h"
#include "e2e/harness/pty.h"

namespace {

namespace fs = std::filesystem;
using namespace fp::bench;
using fp::e2e::Key;
using fp::e2e::Pty;
using fp::e2e::Screen;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Longer than the warning's guard against answers typed ahead of reading it.
constexpr auto kWarningRead = 250ms;
// Where the cursor stands in the empty path box.
constexpr int kPathRow = 7;
constexpr int kPathColumn = 18;
// The longest any screen of a round may take: a 4 GiB wipe on a slow, shared disk.
constexpr auto kLongest = std::chrono::milliseconds(600s);

int roundsFor(std::uint64_t bytes) {
  if (quickMode()) return 1;
  if (bytes <= kMiB) return 15;  // a few milliseconds, within a shared machine's noise
  return 5;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void require(bool holds, Pty& app, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "wipe_bench: %s\n%s", what.c_str(), app.dump().c_str());
  std::exit(1);
}

// A round's two figures: to what the user waits for, and to the method's end.
struct Figures {
  double toMessage = 0;
  double toEnd = 0;
};

// `ready` puts the file in its cache state and the programs' files in the cache, just before the
// clock starts.
using Ready = std::function<void()>;

// The program, from its start to the warning for TARGET.BIN; OK once the warning has stood for
// kWarningRead; the clock from that key to the removal message, then to the program's end.
Figures wipeThroughTerminal(const fs::path& dir, const Ready& ready) {
  Pty app = Pty::start(FILEPURGE_PROGRAM, {.cwd = dir, .timeout = 30s});
  require(app.waitForText("CAUTION!"), app, "no caution box");
  app.key(Key::kEnter);
  // The form is whole once the cursor stands in the empty path box, after the pattern buttons.
  require(app.waitFor([](const Screen& s) {
    return s.contains(".COM") && s.cursorRow == kPathRow && s.cursorCol == kPathColumn;
  }),
          app, "no main form");
  // Typed in lower case, which the list (in upper case) does not show.
  app.text("target.bin");
  require(app.waitForText("target.bin"), app, "the path not shown");
  app.alt('w');
  require(app.waitFor([](const Screen& s) {
    return s.contains("WARNING!") && s.contains("OK TO CONTINUE.") && s.contains("Cancel");
  }),
          app, "no warning");
  const Clock::time_point drawn = Clock::now();
  ready();
  std::this_thread::sleep_until(drawn + kWarningRead);

  Figures figures;
  // Its end is seen on a process descriptor, without waiting on the harness's polling.
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, app.pid(), 0));
  if (ended < 0) fail("pidfd_open");
  const Clock::time_point ok = Clock::now();
  app.key(Key::kEnter);
  require(app.waitForText("TARGET.BIN HAS BEEN REMOVED", kLongest), app, "no removal message");
  figures.toMessage = secondsSince(ok);

  app.key(Key::kEnter);
  require(app.waitFor([](const Screen& s) { return !s.contains("HAS BEEN REMOVED"); }), app,
          "the removal box stayed");
  app.alt('e');
  require(app.waitForText("THANK YOU"), app, "no closing box");
  app.key(Key::kEnter);
  pollfd end{ended, POLLIN, 0};
  while (poll(&end, 1, -1) < 0) {
  }
  figures.toEnd = secondsSince(ok);
  close(ended);
  require(app.waitExit(kLongest) == fp::e2e::ExitStatus::code(0), app, "not ended with status 0");
  return figures;
}

// A peer started as a process and timed to its end.
Figures timedProcess(const Ready& ready, const std::function<void()>& run) {
  ready();
  const double seconds = secondsOf(run);
  return {seconds, seconds};
}

struct Method {
  const char* name;
  std::function<Figures(const fs::path& file, std::uint64_t size, const Ready& ready)> run;
};

// The aims, to the message: files up to 1 MiB at most as long as dd, 1 GiB at most 0.85 times
// dd, 4 GiB at most as long as dd; other sizes have none.
void printAims(std::uint64_t size, double wipe, double dd) {
  const double most = size <= kMiB || size == 4 * kGiB ? 1.0 : size == kGiB ? 0.85 : 0.0;
  if (most == 0.0) return;
  std::printf("  aim, to the message at most %.2fx dd: %s (%.2fx)\n", most,
              wipe <= most * dd ? "met" : "missed", wipe / dd);
}

// A warm file that the machine's memory could not hold whole in some round.
void printCached(double leastCached) {
  if (leastCached < 1)
    std::printf("  warm, but only %.1f %% of the file cached in some round\n", leastCached * 100);
}

void printLoad() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) {
    std::printf("  load average %.2f %.2f %.2f on %ld cores\n", load[0], load[1], load[2],
                sysconf(_SC_NPROCESSORS_ONLN));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizes = {4 * kKiB, kMiB, 64 * kMiB, kGiB, 4 * kGiB};
  if (quickMode()) sizes = {4 * kKiB, kMiB};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i) sizes.push_back(parseSize(argv[i]));
  }
  const fs::path dir = benchDirectory(FP_BUILD_DIR, "wipe_bench");
  const fs::path file = dir / "TARGET.BIN";
  const std::vector<fs::path> programs = {onPath("dd"), onPath("shred"), onPath("rm"),
                                          FILEPURGE_PROGRAM};
  std::printf("directory %s on %s; cold rounds evict the measured file alone%s\n", dir.c_str(),
              fileSystemName(dir), quickMode() ? "; quick: one round" : "");
  const double start = median([] {
    std::vector<double> t;
    t.reserve(21);
    for (int i = 0; i < 21; ++i) t.push_back(secondsOf([] { runProgram({"true"}); }));
    return t;
  }());
  std::printf("a process's start and end (true): %.4f s, counted in each peer's figures\n", start);

  std::vector<Method> methods;
  methods.push_back({"filepurge", [&](const fs::path&, std::uint64_t, const Ready& ready) {
                       Figures f = wipeThroughTerminal(dir, ready);
                       if (fs::exists(file) || fs::exists(dir / "SCRIVOLD.BFR")) {
                         errno = 0;
                         fail("the wipe left the file or its buffer name behind");
                       }
                       return f;
                     }});
  const std::size_t ddAt = methods.size();
  methods.push_back({"dd bs=1M fsync", [](const fs::path& f, std::uint64_t size, const Ready& r) {
                       return timedProcess(r, [&] { ddZeros(f, size); });
                     }});
  methods.push_back({"dd, then rm", [](const fs::path& f, std::uint64_t size, const Ready& r) {
                       return timedProcess(r, [&] {
                         ddZeros(f, size);
                         runProgram({"rm", f.string()});
                       });
                     }});
  const std::size_t shredAt = methods.size();
  methods.push_back({"shred -n 0 -z -u", [](const fs::path& f, std::uint64_t, const Ready& r) {
                       return timedProcess(r, [&] { shredAway(f); });
                     }});

  for (const std::uint64_t size : sizes) {
    const int rounds = roundsFor(size);
    for (const bool warm : {true, false}) {
      std::printf("\n%s, %s, median of %d\n", sizeName(size).c_str(), warm ? "warm" : "cold",
                  rounds);
      double leastCached = 1;
      const Ready ready = [&] {
        leastCached = std::min(leastCached, putInCache(file, warm));
        readPrograms(programs);
      };
      std::vector<std::vector<Figures>> figures(methods.size());
      for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < methods.size(); ++k) {
          const std::size_t i = methodAt(round, k, methods.size());
          writeFile(file, size);
          figures[i].push_back(methods[i].run(file, size, ready));
          fs::remove(file);
          syncDirectory(dir);
        }
      }
      // A figure, and the spread of its rounds: on a shared machine the spread says how far
      // the median can be trusted.
      struct Summary {
        double median, least, most;
      };
      const auto summaryOf = [&](std::size_t i, double Figures::*which) {
        std::vector<double> values;
        values.reserve(figures[i].size());
        for (const Figures& f : figures[i]) values.push_back(f.*which);
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        return Summary{median(values), *least, *most};
      };
      const double dd = summaryOf(ddAt, &Figures::toEnd).median;
      const double shred = summaryOf(shredAt, &Figures::toEnd).median;
      const auto printRow = [&](const std::string& name, Summary time) {
        std::printf("  %-30s %9.4f s  %8.1f MiB/s   %5.2fx dd   %5.2fx shred   (%.4f to %.4f s)\n",
                    name.c_str(), time.median, static_cast<double>(size) / kMiB / time.median,
                    time.median / dd, time.median / shred, time.least, time.most);
      };
      const Summary wipe = summaryOf(0, &Figures::toMessage);
      printRow("filepurge, OK to the message", wipe);
      printRow("  to its end, blocks freed", summaryOf(0, &Figures::toEnd));
      for (std::size_t i = 1; i < methods.size(); ++i)
        printRow(methods[i].name, summaryOf(i, &Figures::toEnd));
      printAims(size, wipe.median, dd);
      if (warm) printCached(leastCached);
      printLoad();
    }
  }
  fs::remove_all(dir);
  return 0;
}
