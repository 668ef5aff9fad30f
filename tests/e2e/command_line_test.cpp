// The command line of the real program, without a terminal: -h/--help and -V/--version answer
// on standard output, "--" ends the options, any other argument is a usage error, before the
// screen is touched, and an answer that cannot be written is a failure that says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fp::e2e {
namespace {

// The status stays -1 also when the pipes or the program could not be made, or when a signal ended
// it, so no such run passes for a real exit status.
struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out;
  std::string err;
};

// Takes over `fd` and closes it. The end comes only when no process holds the write end any more,
// so the caller must have closed its own copy.
std::string readToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is made again; any other error ends the text as the end of
    // the pipe does.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

// The program with `args`, standard input from /dev/null, its output in pipes (or its standard
// output into `outputFile`), and no TERM.
Outcome runWithoutTerminal(const std::vector<std::string>& args, const char* outputFile = nullptr) {
  int out[2];
  int err[2];
  // Close-on-exec keeps the pipe ends themselves out of the program; the copies that dup2 makes on
  // 1 and 2 do not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // With an output file nothing is written to the first pipe, and `out` comes back empty.
  if (outputFile != nullptr)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile, O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<std::string> argv = {FILEPURGE_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  // Pointers are taken only once argv is complete: adding a string later could move the others and
  // leave these dangling.
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  // The "=" is part of the comparison, so TERMINFO and the like are passed on.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).substr(0, 5) != "TERM=") envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  Outcome run;
  // Read before waitpid(), or a program blocked on a full pipe would never exit. Standard output
  // is drained first, so what goes to standard error meanwhile must fit in its pipe.
  run.out = readToEnd(out[0]);
  run.err = readToEnd(err[0]);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
  // The last case shows that "--" with nothing behind it changes nothing.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--help", "--"}}) {
    SCOPED_TRACE(args[0] + " " + args.back());
    const Outcome help = runWithoutTerminal(args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (std::string_view part :
         {"Usage: filepurge", "no file argument", "Alt+E", "man filepurge", "--version", "-V"})
      EXPECT_TRUE(has(help.out, part)) << part << "\n" << help.out;
    std::size_t start = 0;
    while (start < help.out.size()) {
      const std::size_t end = help.out.find('\n', start);
      // The newline is not counted, so a line of exactly 80 characters passes.
      EXPECT_LE(end - start, 80u) << "fits 80 columns: " << help.out.substr(start, end - start);
      start = end + 1;
    }
  }

  for (const char* option : {"--version", "-V"}) {
    const Outcome version = runWithoutTerminal({option});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out, "filepurge " FILEPURGE_VERSION "\n");
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAFailureThatSaysSo) {
  for (const char* option : {"--version", "--help"}) {
    SCOPED_TRACE(option);
    // Linux fails every write to /dev/full with ENOSPC, whose text is looked for below. Standard
    // error still goes to its pipe.
    const Outcome full = runWithoutTerminal({option}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(has(full.err, "filepurge: cannot write the ")) << full.err;
    EXPECT_TRUE(has(full.err, "No space left on device")) << full.err;
  }
}

TEST(CommandLine, AnyOtherArgumentIsAUsageError) {
  disk::testing::TempDir dir{"fp-e2e-args-"};
  // A file that exists, given by its full path in the first case: if the program took an argument
  // as a file to wipe, the last check would find it changed.
  const auto secret = dir.write("secret.txt", "secret");
  // Short options cannot be joined, one option cannot follow another, and only the first "--" ends
  // the options: a second one, or "-h" behind it, is an ordinary argument.
  const std::vector<std::string> cases[] = {{secret.string()},
                                            {"--wipe"},
                                            {"-hV"},
                                            {"--help", "secret.txt"},
                                            {""},
                                            {"--", "secret.txt"},
                                            {"-"},
                                            {"--help", "--version"},
                                            {"--", "--"},
                                            {"--", "-h"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const Outcome run = runWithoutTerminal(args);
    EXPECT_EQ(run.status, 2);
    // Not even "--help" with one argument too many prints the help; the usage goes to standard
    // error alone.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(has(run.err, "filepurge: ")) << run.err;
    EXPECT_TRUE(has(run.err, "Usage: filepurge")) << run.err;
  }
  EXPECT_EQ(disk::testing::readAll(secret), "secret");
}

}  // namespace
}  // namespace fp::e2e
