#pragma once
// The command line, as Linux users expect it: --help and --version answer without a terminal;
// anything else is a usage error. The program takes no file argument: the file is chosen on the
// screen, where the warning that names it is confirmed.

#include <span>
#include <string>
#include <string_view>

namespace fp::app {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string
      text;  // what to print: on standard output for help and version, else on standard error
};

// `args` without the program's name.
CommandLine readCommandLine(std::span<const char* const> args);

// The exit status of a usage error.
inline constexpr int kUsageErrorStatus = 2;

}  // namespace fp::app
