#include <cstdio>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/host_disk.h"
#include "app/run.h"
#include "platform/terminal/ncurses_backend.h"

int main(int argc, char** argv) {
  // The command line is answered before the terminal is touched.
  const fp::app::CommandLine line = fp::app::readCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  switch (line.action) {
    case fp::app::CommandLine::Action::kHelp:
    case fp::app::CommandLine::Action::kVersion:
      std::fputs(line.text.c_str(), stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case fp::app::CommandLine::Action::kUsageError:
      std::fputs(line.text.c_str(), stderr);
      return fp::app::kUsageErrorStatus;
    case fp::app::CommandLine::Action::kRun:
      break;
  }

  std::string why;
  auto terminal = fp::terminal::NcursesBackend::open(why);
  if (!terminal) {
    std::fprintf(stderr, "filepurge: %s\n", why.c_str());
    return 1;
  }
  fp::app::HostDisk disk;
  const int status = fp::app::runFilepurge(*terminal, disk.lists, disk.files);
  // A wiped file's blocks may still be being freed: the program ends once they are.
  disk.closer.waitForAll();
  return status;
}
