#include <cstdio>
#include <exception>
#include <span>
#include <string>

#include "app/command_line.h"
#include "app/host_disk.h"
#include "app/locale_names.h"
#include "app/run.h"
#include "conditions/program_end.h"
#include "platform/terminal/ncurses_backend.h"

int main(int argc, char** argv) try {
  // The command line is answered before the terminal is touched.
  const fp::app::CommandLine line = fp::app::readCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  if (line.action != fp::app::CommandLine::Action::kRun) return fp::app::answerCommandLine(line);

  std::string why;
  auto terminal = fp::terminal::NcursesBackend::open(why);
  if (!terminal) {
    std::fprintf(stderr, "filepurge: %s\n", why.c_str());
    return fp::app::kFailureStatus;
  }
  // The terminal has taken the locale: the names on the disk are read in its charset.
  fp::app::HostDisk disk(fp::app::localeNames());
  // A wiped file's blocks may still be being freed: the program ends once they are.
  return fp::app::runFilepurge(*terminal, disk.lists, disk.files, &disk.closer);
} catch (...) {
  // Outside the program's run (the disk's set-up), where runFilepurge cannot catch it; the
  // terminal was given back as the exception left it.
  return fp::reportInternalError(std::current_exception());
}
