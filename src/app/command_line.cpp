#include "app/command_line.h"

namespace fp::app {
namespace {

constexpr std::string_view kUsage = "Usage: filepurge [--help | --version]\n";

// Follows the usage line.
constexpr std::string_view kHelp =
    "Destroys one file for good. Pick the file on the screen with the drive, directory and\n"
    "file lists, or type its path, and press WIPE: once you confirm the warning that names\n"
    "it, filepurge renames the file to SCRIVOLD.BFR in its own directory, overwrites every\n"
    "byte of it with spaces and deletes it.\n"
    "\n"
    "It takes no file argument and no other arguments than these:\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "It needs a terminal of at least 80 x 24. To leave, press Alt+E (the EXIT button),\n"
    "then Enter.\n"
    "\n"
    "See man filepurge for the rest.\n";

}  // namespace

CommandLine readCommandLine(std::span<const char* const> args) {
  using Action = CommandLine::Action;
  if (args.empty()) return {Action::kRun, {}};
  const std::string_view first = args[0];
  if (args.size() == 1 && first == "--help")
    return {Action::kHelp, std::string(kUsage) + std::string(kHelp)};
  if (args.size() == 1 && first == "--version")
    return {Action::kVersion, "filepurge " FILEPURGE_VERSION "\n"};

  std::string why;
  if (args.size() > 1 && (first == "--help" || first == "--version"))
    why = "\"" + std::string(first) + "\" takes nothing after it";
  else if (first.starts_with("-"))
    why = "unknown option \"" + std::string(first) + "\"";
  else
    why = "unexpected argument \"" + std::string(first) + "\": the file is chosen on the screen";
  return {Action::kUsageError, "filepurge: " + why + "\n" + std::string(kUsage) +
                                   "Try \"filepurge --help\" for more.\n"};
}

}  // namespace fp::app
