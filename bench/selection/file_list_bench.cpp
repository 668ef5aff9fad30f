// Times the real program on directories of many files with long names, on a pseudo-terminal,
// beside `ls` of the same directories in the same run (warm cache), the Enter once for each
// shape of names (long_names.h):
//   - start to the caution box, with the working directory empty and holding N files (the
//     caution box must not wait for the listing);
//   - start to the main form drawn in those directories (the lists read after the box);
//   - Enter on a directory of N files in Dir1 until File1 shows it, beside `ls -f` (reading
//     alone), `LC_ALL=C ls` (reading and sorting by bytes, what the file list does: the fair
//     reference) and `ls` in the program's UTF-8 locale (sorting by collation, slower);
//   - memory per entry: the program's peak resident size after that Enter less its peak
//     before it, divided by N;
//   - End in File1 until the last file is picked.
//
//   file_list_bench [--program PATH] [--sizes N,N,...] [--runs N]
//
// 100,000 and 1,000,000 files and 5 runs by default; FILEPURGE_BENCH_QUICK=1 in the
// environment makes it 1,000 and 10,000 files and one run. Aims: the caution box in the same
// 10 ms whatever the directory holds; File1 drawn within 0.8x `LC_ALL=C ls`, whatever the names'
// shape; under 200 bytes per entry; End under 5 ms.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "e2e/harness/pty.h"
#include "long_names.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using fp::e2e::Key;
using fp::e2e::Pty;
using fp::e2e::Screen;

// Where the main form's controls stand on the screen (the form at row 4, column 16, its client
// area from row 5): the path box's caret, and the first rows inside Dir1's and File1's frames.
constexpr int kClientTop = 5;
constexpr int kFormLeft = 16;
constexpr int kPathRow = kClientTop + 2;
constexpr int kPathCol = kFormLeft + 2;
constexpr int kListTop = kClientTop + 4 + 1;
constexpr int kDir1Left = kFormLeft + 1 + 1;
constexpr int kFile1Left = kFormLeft + 18 + 1;
constexpr int kListWidth = 14;
constexpr int kListRows = 10;

struct Settings {
  std::string program = FILEPURGE_PROGRAM;
  std::vector<int> sizes = {100'000, 1'000'000};
  int runs = 5;
};

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

[[noreturn]] void fail(const std::string& what, Pty* app = nullptr) {
  std::fprintf(stderr, "file_list_bench: %s\n%s", what.c_str(), app ? app->dump().c_str() : "");
  std::exit(1);
}

// The directory of the k-th size (from 0) for the names of shape `shape`: LISTk, NUMBk (from 1),
// names that show as themselves in Dir1.
std::string directoryName(std::size_t shape, std::size_t k) {
  return (shape == 0 ? "LIST" : "NUMB") + std::to_string(k + 1);
}

// base/EMPTY, and for each shape and size its directory with sizes[k] files; base itself holds
// no file.
fs::path makeDirectories(const std::vector<int>& sizes) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "fplistsXXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  fs::path base = pattern;
  fs::create_directory(base / "EMPTY");
  for (std::size_t shape = 0; shape < std::size(fp::bench::kNameShapes); ++shape)
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const fs::path dir = base / directoryName(shape, k);
      fs::create_directory(dir);
      for (int i = 0; i < sizes[k]; ++i) {
        const std::string name = fp::bench::kNameShapes[shape].nameOf(i);
        const int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) fail("cannot create the files");
        ::close(fd);
      }
    }
  return base;
}

// A run's time on the clock and on the processor (user and system), in milliseconds: on a busy
// machine the second says more, since the clock also counts the waits for a processor.
struct Took {
  double wall = 0;
  double cpu = 0;
};

// `ls` with these arguments and environment settings, its output thrown away.
Took timeLs(std::vector<std::string> args, std::vector<std::string> env) {
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("LC_ALL=") && !entry.starts_with("LANG=")) env.push_back(entry);
  }
  std::vector<char*> argv, envp;
  args.insert(args.begin(), "ls");
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ls", &actions, nullptr, argv.data(), envp.data()) != 0)
    fail("cannot run ls");
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  Took took{msSince(start), 0};
  posix_spawn_file_actions_destroy(&actions);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  };
  took.cpu = ms(usage.ru_utime) + ms(usage.ru_stime);
  return took;
}

// The processor time a process has had so far, in milliseconds.
double cpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1e6;
}

long peakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string cells(const Screen& s, int row, int col, int width) {
  return trimmed(s.rowCp850(row).substr(col, width));
}

// The form is complete once the caret stands in the empty path box and the pattern frame's
// last button is drawn.
bool mainFormDrawn(const Screen& s) {
  return s.contains(".COM") && s.cursorRow == kPathRow && s.cursorCol == kPathCol;
}

// File1 shows a listing and no box stands over the form.
bool file1Drawn(const Screen& s) {
  return !cells(s, kListTop, kFile1Left, kListWidth).empty() && !s.contains("READING") &&
         s.contains(".COM");
}

Pty startIn(const Settings& settings, const fs::path& cwd) {
  return Pty::start(settings.program, {.cwd = cwd, .timeout = std::chrono::seconds(120)});
}

struct StartRun {
  double toCaution = 0;
  double toForm = 0;
};

StartRun timeStart(const Settings& settings, const fs::path& cwd) {
  StartRun run;
  const auto start = Clock::now();
  Pty app = startIn(settings, cwd);
  if (!app.waitForText("CAUTION!")) fail("no caution box", &app);
  run.toCaution = msSince(start);
  app.key(Key::kEnter);
  if (!app.waitFor(mainFormDrawn)) fail("no main form", &app);
  run.toForm = msSince(start);
  return run;
}

struct OpenRun {
  Took toFile1;
  double bytesPerEntry = 0;
  double end = 0;
};

// Started in the base directory, whose subdirectories Dir1 lists: a click on `name` highlights
// it, Enter opens it.
OpenRun timeOpen(const Settings& settings, const fs::path& base, const std::string& name,
                 int files) {
  OpenRun run;
  Pty app = startIn(settings, base);
  if (!app.waitForText("CAUTION!")) fail("no caution box", &app);
  app.key(Key::kEnter);
  int row = -1;
  if (!app.waitFor([&](const Screen& s) {
        if (!mainFormDrawn(s)) return false;
        for (int r = kListTop; r < kListTop + kListRows; ++r)
          if (cells(s, r, kDir1Left, kListWidth) == name) row = r;
        return row >= 0;
      }))
    fail("Dir1 does not show " + name, &app);
  if (!app.click(row, kDir1Left + 4)) fail("no mouse", &app);
  // Highlighted: in other colours than the frame beside it.
  if (!app.waitFor([&](const Screen& s) {
        return s.at(row, kDir1Left + 4).bg != s.at(row, kDir1Left - 1).bg;
      }))
    fail(name + " not highlighted", &app);
  const long before = peakKib(app.pid());
  const double cpuBefore = cpuMs(app.pid());
  const auto pressed = Clock::now();
  app.key(Key::kEnter);
  if (!app.waitFor(file1Drawn)) fail("File1 was not drawn", &app);
  run.toFile1 = {msSince(pressed), cpuMs(app.pid()) - cpuBefore};
  run.bytesPerEntry = static_cast<double>(peakKib(app.pid()) - before) * 1024.0 / files;

  // Tab from Dir1 to File1, which shows that it holds the focus with the caret on its first row.
  app.key(Key::kTab);
  if (!app.waitFor([](const Screen& s) {
        return s.cursorVisible && s.cursorRow == kListTop && s.cursorCol == kFile1Left;
      }))
    fail("File1 did not take the focus", &app);
  const auto endPressed = Clock::now();
  app.key(Key::kEnd);
  // The last file picked: its path in the path box.
  if (!app.waitFor([](const Screen& s) { return !cells(s, kPathRow, kPathCol, 30).empty(); }))
    fail("End did not pick the last file", &app);
  run.end = msSince(endPressed);
  return run;
}

bool parse(int argc, char** argv, Settings& s) {
  if (const char* quick = std::getenv("FILEPURGE_BENCH_QUICK");
      quick && std::string(quick) == "1") {
    s.sizes = {1'000, 10'000};
    s.runs = 1;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--program") {
      s.program = value;
    } else if (option == "--runs") {
      s.runs = fp::bench::wholeNumber<int>(option, value, 1);
    } else if (option == "--sizes") {
      s.sizes.clear();
      for (std::size_t at = 0; at < value.size();) {
        std::size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        s.sizes.push_back(fp::bench::wholeNumber<int>(option, value.substr(at, comma - at), 1));
        at = comma + 1;
      }
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !s.sizes.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::fprintf(stderr, "usage: file_list_bench [--program PATH] [--sizes N,N,...] [--runs N]\n");
    return 2;
  }
  const fs::path base = makeDirectories(settings.sizes);
  const auto listDir = [&](std::size_t k, std::size_t shape = 0) {
    return base / directoryName(shape, k);
  };
  for (std::size_t shape = 0; shape < std::size(fp::bench::kNameShapes); ++shape)
    for (std::size_t k = 0; k < settings.sizes.size(); ++k) timeLs({"-f", listDir(k, shape)}, {});

  std::printf("program %s, median of %d runs (warm cache)\n", settings.program.c_str(),
              settings.runs);
  std::printf("%-44s %10s %10s\n", "", "caution", "main form");
  std::vector<double> caution, form;
  for (int i = 0; i < settings.runs; ++i) {
    const StartRun run = timeStart(settings, base / "EMPTY");
    caution.push_back(run.toCaution);
    form.push_back(run.toForm);
  }
  std::printf("%-44s %7.1f ms %7.1f ms\n", "start in an empty directory", median(caution),
              median(form));
  for (std::size_t k = 0; k < settings.sizes.size(); ++k) {
    caution.clear();
    form.clear();
    for (int i = 0; i < settings.runs; ++i) {
      const StartRun run = timeStart(settings, listDir(k));
      caution.push_back(run.toCaution);
      form.push_back(run.toForm);
    }
    const std::string what = "start in a directory of " + std::to_string(settings.sizes[k]);
    std::printf("%-44s %7.1f ms %7.1f ms\n", what.c_str(), median(caution), median(form));
  }
  std::printf("aim: the caution box in the same 10 ms in all\n\n");

  for (std::size_t shape = 0; shape < std::size(fp::bench::kNameShapes); ++shape)
    for (std::size_t k = 0; k < settings.sizes.size(); ++k) {
      const int files = settings.sizes[k];
      const std::string name = directoryName(shape, k);
      const std::string dir = listDir(k, shape).string();
      std::vector<Took> lsF, lsC, lsUtf8, open;
      std::vector<double> bytes, end;
      for (int i = 0; i < settings.runs; ++i) {
        lsF.push_back(timeLs({"-f", dir}, {}));
        lsC.push_back(timeLs({dir}, {"LC_ALL=C"}));
        lsUtf8.push_back(timeLs({dir}, {"LC_ALL=C.UTF-8"}));
        const OpenRun run = timeOpen(settings, base, name, files);
        open.push_back(run.toFile1);
        bytes.push_back(run.bytesPerEntry);
        end.push_back(run.end);
      }
      const auto wall = [](const std::vector<Took>& v) {
        std::vector<double> out;
        out.reserve(v.size());
        for (const Took& t : v) out.push_back(t.wall);
        return median(out);
      };
      const auto cpu = [](const std::vector<Took>& v) {
        std::vector<double> out;
        out.reserve(v.size());
        for (const Took& t : v) out.push_back(t.cpu);
        return median(out);
      };
      std::printf("Enter on a directory of %d %s until File1 shows it   (clock, processor)\n",
                  files, fp::bench::kNameShapes[shape].what);
      std::printf("  ls -f (reading alone)                   %9.1f ms %9.1f ms\n", wall(lsF),
                  cpu(lsF));
      std::printf("  LC_ALL=C ls (reading, sorting by bytes) %9.1f ms %9.1f ms  <- the reference\n",
                  wall(lsC), cpu(lsC));
      std::printf("  ls in C.UTF-8 (sorting by collation)    %9.1f ms %9.1f ms\n", wall(lsUtf8),
                  cpu(lsUtf8));
      std::printf("  filepurge                               %9.1f ms %9.1f ms\n", wall(open),
                  cpu(open));
      std::printf("  filepurge / LC_ALL=C ls                 %9.2fx   %9.2fx     (aim 0.8x)\n",
                  wall(open) / wall(lsC), cpu(open) / cpu(lsC));
      std::printf("  peak memory per entry                   %9.1f bytes (aim under 200)\n",
                  median(bytes));
      std::printf("  End in File1 to the last file picked    %9.2f ms (aim 5 ms)\n\n", median(end));
    }

  std::error_code ignored;
  fs::remove_all(base, ignored);
  return 0;
}
