// Times the real program on a directory of many files, on a pseudo-terminal: from its start
// until the file list is drawn (the caution box dismissed as soon as it shows), the step to the
// last entry with End, and the peak memory; beside `ls -l` of the same directory.
//
//   file_list_bench [files] [runs]     100000 files and 5 runs by default
//
// Aims: the list drawn within twice the time of ls -l, End under 5 ms, memory under 64 MiB.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/harness/pty.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using fp::e2e::Key;
using fp::e2e::Pty;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

[[noreturn]] void fail(const std::string& what, Pty* app = nullptr) {
  std::fprintf(stderr, "file_list_bench: %s\n%s", what.c_str(), app ? app->dump().c_str() : "");
  std::exit(1);
}

// Names that are short names already, so that the list shows them as they are: F0000000.TXT.
std::string nameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%07d.txt", i);
  return name;
}
std::string shownName(int i) {
  std::string name = nameOf(i);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

fs::path makeDirectory(int files) {
  const fs::path base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  std::string pattern = (base / "fplistXXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
  for (int i = 0; i < files; ++i) {
    const int fd = ::open((fs::path(pattern) / nameOf(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) fail("cannot create the files");
    ::close(fd);
  }
  return pattern;
}

// ls -l of the directory, its output thrown away, in milliseconds.
double timeLs(const fs::path& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string path = dir.string();
  char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-l"), const_cast<char*>(path.c_str()),
                  nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0) fail("cannot run ls");
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double ms = msSince(start);
  posix_spawn_file_actions_destroy(&actions);
  return ms;
}

long peakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Run {
  double toCaution, toList, end;
  long peak;
};

Run timeProgram(const fs::path& dir, int files) {
  Run run{};
  const auto start = Clock::now();
  Pty app = Pty::start(FILEPURGE_PROGRAM, {.cwd = dir, .timeout = std::chrono::seconds(60)});
  if (!app.waitForText("CAUTION!")) fail("no caution box", &app);
  run.toCaution = msSince(start);
  app.key(Key::kEnter);
  if (!app.waitForText(shownName(0))) fail("no file list", &app);
  run.toList = msSince(start);

  // File1 is the third tab stop after selwipe.
  app.key(Key::kTab);
  app.key(Key::kTab);
  app.key(Key::kTab);
  if (!app.waitFor([](const fp::e2e::Screen& s) { return !s.cursorVisible; }))
    fail("File1 did not take the focus", &app);
  const auto pressed = Clock::now();
  app.key(Key::kEnd);
  // The last name, in File1 and, picked, at the end of the path in selwipe.
  const std::string last = shownName(files - 1);
  if (!app.waitFor([&](const fp::e2e::Screen& s) {
        const auto at = s.find(last);
        return at && s.find("\\" + last);
      }))
    fail("End did not reach the last file", &app);
  run.end = msSince(pressed);
  run.peak = peakKib(app.pid());
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path dir = makeDirectory(files);
  timeLs(dir);  // the directory's inodes in the cache for both

  std::vector<double> ls, caution, list, end;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    ls.push_back(timeLs(dir));
    const Run run = timeProgram(dir, files);
    caution.push_back(run.toCaution);
    list.push_back(run.toList);
    end.push_back(run.end);
    peak = std::max(peak, run.peak);
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);

  const double mib = peak / 1024.0;
  std::printf("file list of %d files, median of %d runs (warm cache)\n", files, runs);
  std::printf("  ls -l                          %9.1f ms\n", median(ls));
  std::printf("  start to caution box           %9.1f ms\n", median(caution));
  std::printf("  start to file list drawn       %9.1f ms  (%.2fx ls -l; aim 2x)\n", median(list),
              median(list) / median(ls));
  std::printf("  End to the last entry shown    %9.2f ms  (aim 5 ms)\n", median(end));
  std::printf("  peak memory (VmHWM)            %9.1f MiB (aim 64 MiB)\n", mib);
  return 0;
}
