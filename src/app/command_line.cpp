/*
 * Turns the arguments into an action with its text, then prints that text and yields an exit
 * status. Reading touches no stream: it stops at the first argument it cannot accept, and the
 * finished message travels in the returned value. Answering picks the stream from the action.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace fp::app {
namespace {

using Action = CommandLine::Action;

constexpr std::string_view kUsage = "Usage: filepurge [-h | --help | -V | --version]\n";

// Follows the usage line; no line is wider than 79 columns.
constexpr std::string_view kHelp =
    "Destroys one file for good. Pick the file on the screen with the drive,\n"
    "directory and file lists, or type its path, and press WIPE: once you confirm\n"
    "the warning that names it, filepurge renames the file to SCRIVOLD.BFR in its\n"
    "own directory, overwrites every byte of it with spaces and deletes it.\n"
    "\n"
    "It takes no file argument and no other arguments than these:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "It needs a terminal of at least 80 x 24. To leave, press Alt+E (the EXIT\n"
    "button), then Enter.\n"
    "\n"
    "See man filepurge for the rest.\n";

struct Option {
  std::string_view name;
  Action action;
};

constexpr Option kOptions[] = {
    {"-h", Action::kHelp},
    {"--help", Action::kHelp},
    {"-V", Action::kVersion},
    {"--version", Action::kVersion},
};

// Matches whole words, case included, so "-v", "--he" and "-hV" give nullopt, which the caller
// reports as an unknown option.
std::optional<Action> optionNamed(std::string_view name) {
  for (const Option& option : kOptions)
    if (option.name == name) return option.action;
  return std::nullopt;
}

CommandLine usageError(const std::string& why) {
  return {Action::kUsageError, "filepurge: " + why + "\n" + std::string(kUsage) +
                                   "Try \"filepurge --help\" for more.\n"};
}

}  // namespace

CommandLine readCommandLine(std::span<const char* const> args) {
  std::optional<Action> asked;
  std::string_view askedBy;
  bool optionsEnded = false;
  for (const char* const arg : args) {
    const std::string_view word = arg;
    // Tested before the check for an earlier option, so "--help --" still shows the help. Only the
    // first "--" is skipped; a second one ends as an unexpected argument.
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    if (asked) return usageError("\"" + std::string(askedBy) + "\" takes nothing after it");
    // A lone "-" or an empty string is no option, nor is anything after "--": "-- --help" ends as
    // an unexpected argument.
    if (!optionsEnded && word.size() > 1 && word.starts_with("-")) {
      asked = optionNamed(word);
      if (!asked) return usageError("unknown option \"" + std::string(word) + "\"");
      askedBy = word;
      continue;
    }
    return usageError("unexpected argument \"" + std::string(word) +
                      "\": the file is chosen on the screen");
  }
  // Every error has already returned, so `asked` holds help, version or nothing; no arguments, or
  // just "--", give kRun with empty text.
  switch (asked.value_or(Action::kRun)) {
    case Action::kHelp:
      return {Action::kHelp, std::string(kUsage) + std::string(kHelp)};
    case Action::kVersion:
      return {Action::kVersion, "filepurge " FILEPURGE_VERSION "\n"};
    case Action::kRun:
    case Action::kUsageError:
      break;
  }
  return {Action::kRun, {}};
}

int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  if (line.action == Action::kUsageError) {
    std::fputs(line.text.c_str(), err);
    std::fflush(err);
    return kUsageErrorStatus;
  }
  errno = 0;
  std::fputs(line.text.c_str(), out);
  // Output is buffered, so a full disk may show only at the flush; ferror also catches an earlier
  // fputs error that the flush no longer reports.
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  // Saved before fprintf can change it; as errno was cleared above, 0 means no cause was given.
  const int why = errno;
  std::fprintf(err, "filepurge: cannot write the %s: %s\n",
               line.action == Action::kHelp ? "help" : "version",
               why != 0 ? std::strerror(why) : "write error");
  std::fflush(err);
  return kFailureStatus;
}

}  // namespace fp::app
