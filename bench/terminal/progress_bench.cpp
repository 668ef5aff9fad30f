// What the wipe's progress box costs: a wipe of a large file (1 GiB unless told) through the
// file services, with the progress box on a real terminal (the ncurses back end on a
// pseudo-terminal whose output is read as fast as it comes) and with the updates turned off.
// Reports each run's time, the time spent in the progress updates and their share of the wipe.
//
//   progress_bench [MiB] [runs]     1024 and 3 by default

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/disk_list_source.h"
#include "bench_mode.h"
#include "conditions/condition.h"
#include "files/file_services.h"
#include "platform/codepage/upper_case.h"
#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/forms/progress_meter.h"
#include "platform/forms/toolkit.h"
#include "platform/host/posix_host_io.h"
#include "platform/terminal/ncurses_backend.h"
#include "support/fixed_drive_source.h"
#include "wipe/overwrite.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "progress_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void makeFile(const fs::path& file, std::uint64_t size) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("create " + file.string());
  const std::string block(1 << 20, 'x');
  for (std::uint64_t done = 0; done < size; done += block.size())
    if (write(fd, block.data(), std::min<std::uint64_t>(block.size(), size - done)) < 0)
      fail("write");
  if (fsync(fd) != 0 || close(fd) != 0) fail("fsync");
}

struct Result {
  double wipeMs = 0;
  double updatesMs = 0;
  int shown = 0;
};

// In the child, on the pseudo-terminal: the wipe's own steps on C:\TARGET.BIN, the overwrite
// with or without its progress box.
Result wipe(const fs::path& dir, bool progress) {
  fp::disk::PosixHostIo io;
  fp::disk::FixedDriveSource source({{dir.string(), fp::disk::DriveKind::fixed, ""}}, dir.string());
  fp::disk::DriveTable drives(source, io);
  fp::disk::DosDisk dos(drives, io);
  fp::FileServices files(dos);
  fp::app::DiskListSource lists(dos);
  std::string why;
  auto terminal = fp::terminal::NcursesBackend::open(why);
  if (!terminal) {
    errno = 0;
    fail(why);
  }
  fp::forms::Toolkit toolkit(*terminal, lists);
  toolkit.present();
  const fp::wipe::SpaceBytes spaces;
  Result result;
  const Clock::time_point start = Clock::now();
  try {
    std::optional<fp::forms::ProgressMeter> meter;
    Clock::duration inUpdates{};
    fp::wipe::OverwriteWatch watch;
    if (progress) {
      watch.begins = [&](fp::wipe::Overwriting) {
        meter.emplace(toolkit, fp::upperCase("C:\\TARGET.BIN"));
      };
      watch.progress = [&](std::int64_t done, std::int64_t total) {
        const Clock::time_point t0 = Clock::now();
        meter->update(done, total);
        inUpdates += Clock::now() - t0;
        result.shown += meter->shown() ? 1 : 0;
      };
    }
    fp::Pin pin = fp::KnownFiles(files).pin("C:\\TARGET.BIN", fp::wipe::kBufferFileName);
    fp::wipe::WipeRun run(files, pin, "C:\\TARGET.BIN", spaces, std::move(watch));
    run.runFrom(fp::wipe::Step::checkExistence);
    result.updatesMs = ms(inUpdates);
  } catch (const fp::Condition& condition) {
    errno = 0;
    fail("the wipe met condition " + std::to_string(condition.number));
  }
  result.wipeMs = ms(Clock::now() - start);
  terminal->restore();
  return result;
}

// Runs one wipe in a child whose terminal is a pseudo-terminal read here as fast as it writes.
Result runOnPty(const fs::path& dir, bool progress) {
  int results[2];
  if (pipe2(results, O_CLOEXEC) != 0) fail("pipe");
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) fail("forkpty");
  if (child == 0) {
    close(results[0]);
    setenv("TERM", "xterm-256color", 1);
    const Result r = wipe(dir, progress);
    if (write(results[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) std::_Exit(1);
    std::_Exit(0);
  }
  close(results[1]);
  Result r;
  bool got = false;
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {results[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) fail("poll");
    char buffer[65536];
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      if (read(master, buffer, sizeof buffer) <= 0 && !(fds[0].revents & POLLIN)) {
        // The terminal hung up as the child ended: its result, written first, is in the pipe
        // (or the pipe is closed empty when it failed), whichever poll reported first.
        got = read(results[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        break;
      }
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      got = read(results[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  close(results[0]);
  if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errno = 0;
    fail("the wipe on the pseudo-terminal failed");
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // progress_bench [MIB [RUNS]]: 1024 MiB three times, or 8 MiB once in the quick mode.
  const std::uint64_t mib =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : fp::bench::sized<std::uint64_t>(1024, 8);
  const int runs = argc > 2 ? static_cast<int>(std::max(1L, std::strtol(argv[2], nullptr, 10)))
                            : fp::bench::sized(3, 1);
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path(FP_BUILD_DIR);
  const fs::path dir = base / ("progress-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::printf("wipe of %llu MiB in %s, with the progress box on a pseudo-terminal and without\n",
              static_cast<unsigned long long>(mib), dir.c_str());
  double on = 0, off = 0, updates = 0;
  for (int run = 0; run < runs; ++run) {
    for (const bool progress : {false, true}) {
      makeFile(dir / "TARGET.BIN", mib << 20);
      const Result r = runOnPty(dir, progress);
      (progress ? on : off) += r.wipeMs;
      if (progress) updates += r.updatesMs;
      std::printf("  run %d, updates %s: %.1f ms", run + 1, progress ? "on " : "off", r.wipeMs);
      if (progress)
        std::printf(", %.3f ms in the updates (%.4f%%)", r.updatesMs,
                    100.0 * r.updatesMs / r.wipeMs);
      std::printf("\n");
    }
  }
  std::printf(
      "  mean: updates off %.1f ms, on %.1f ms; in the updates %.3f ms, %.4f%% of the "
      "wipe (limit 1%%)\n",
      off / runs, on / runs, updates / runs, 100.0 * updates / on);
  fs::remove_all(dir);
  return 0;
}
