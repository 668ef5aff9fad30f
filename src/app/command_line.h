#pragma once
// The command line, as Linux users expect it: -h/--help and -V/--version answer without a
// terminal; "--" ends the options; anything else is a usage error. The program takes no file
// argument: the file is chosen on the screen, where the warning that names it is confirmed.

#include <cstdio>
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
// The exit status when the program cannot do what it was asked: the terminal cannot be used,
// or the answer to --help or --version cannot be written.
inline constexpr int kFailureStatus = 1;

// Writes the answer to a command line that does not run the program (help, version, usage
// error) and returns the exit status; an answer that cannot be written is a failure, told on
// `err`.
int answerCommandLine(const CommandLine& line, std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace fp::app
