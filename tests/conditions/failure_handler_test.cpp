/*
 * Checks how a raised condition stops a step and arrives at the FailureHandler whose run surrounds
 * it, and how the whole program ends when nothing handles it. callEventHandler is the border
 * between invocations: a condition that leaves it becomes a FatalCondition, which passes through
 * the run calls outside. The ending cases run in a forked child, since their result is an exit
 * status or a signal together with the order of the output.
 */
#include "conditions/failure_handler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conditions/program_end.h"

namespace {

using fp::callEventHandler;
using fp::FailureHandler;
using fp::raise;

TEST(FailureHandler, ConditionStopsTheStepsAndArrivesAsCurrent) {
  std::vector<std::string> trace;
  FailureHandler onFailure;
  EXPECT_EQ(onFailure.current(), 0);
  auto number = onFailure.run([&] {
    trace.push_back("step 1");
    raise(53);
    trace.push_back("step 2");
  });
  ASSERT_EQ(number, 53);
  EXPECT_EQ(onFailure.current(), 53);
  // The number outlives run, so that a handler can still ask for it; resume is what sets it back
  // to 0.
  onFailure.resume();
  EXPECT_EQ(onFailure.current(), 0);
  EXPECT_EQ(trace, std::vector<std::string>{"step 1"});
  // The same handler serves again after resume, and a run without a condition gives nullopt, not
  // 0.
  EXPECT_EQ(onFailure.run([] {}), std::nullopt);
}

// The drive list's change handler assigns the directory list's path; the directory list's
// change handler runs inside that assignment and meets a condition.
TEST(FailureHandler, NestedHandlerReceivesItsOwnConditionAndOuterContinues) {
  std::vector<std::string> trace;
  auto innerChangeHandler = [&] {
    FailureHandler onFailure;
    if (auto n = onFailure.run([&] {
          trace.push_back("inner step");
          raise(76);
        })) {
      // The handler's code goes through handle, not straight into the if block: a further
      // condition raised there must be fatal.
      onFailure.handle([&] { trace.push_back("inner handler " + std::to_string(*n)); });
      onFailure.resume();
    }
  };
  auto assignmentRaisingChange = [&] { callEventHandler(innerChangeHandler); };

  FailureHandler outer;
  auto n = outer.run([&] {
    assignmentRaisingChange();
    trace.push_back("outer after assignment");
  });
  // The inner invocation dealt with 76 itself, so the outer run sees an assignment that simply
  // succeeded and goes on to its next step.
  EXPECT_EQ(n, std::nullopt);
  EXPECT_EQ(trace,
            (std::vector<std::string>{"inner step", "inner handler 76", "outer after assignment"}));
}

TEST(FailureHandler, ConditionNeverTravelsToAnOuterInvocation) {
  bool outerHandled = false;
  FailureHandler outer;
  // FatalCondition leaves run as an exception, so the assignment to outerHandled is not reached
  // and the flag stays false.
  EXPECT_THROW(
      {
        auto n = outer.run([&] { callEventHandler([] { raise(71); }); });
        outerHandled = n.has_value();
      },
      fp::FatalCondition);
  EXPECT_FALSE(outerHandled);

  EXPECT_THROW(outer.handle([] { raise(5); }), fp::FatalCondition);
}

// Runs `body` as a whole program in a child process; returns its exit status and what it
// wrote, with "<terminal>" where the terminal was given back.
std::pair<int, std::string> runAsChildProgram(const std::function<void()>& body) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    FILE* out = fdopen(fds[1], "w");
    // The terminal callback and the closing message share one stream, which keeps their order
    // visible. The marker is flushed at once because an end by a signal discards whatever stdio
    // still buffers.
    int status = fp::runProgram(
        body, [&] { std::fputs("<terminal>", out), std::fflush(out); }, out);
    // _exit skips the flushing that exit would do, so the message must be pushed out here. In
    // return, test state copied by the fork is not run down a second time in the child.
    std::fflush(out);
    _exit(status);
  }
  // While the parent holds a write end of its own, read would never report the end of the output.
  close(fds[1]);
  std::string output;
  char buf[256];
  // Reading comes before waitpid: a child with more output than the pipe holds would otherwise
  // block while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) output.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) output += "<killed by " + std::to_string(WTERMSIG(status)) + ">";
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ProgramEnd, ConditionWithoutFailureHandlerEndsWith255AndItsText) {
  auto [status, output] = runAsChildProgram([] { callEventHandler([] { raise(71); }); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(output, "<terminal>Disk not ready\n");
}

// The text is that of 68, raised inside the handler, not that of 71, which the handler was dealing
// with.
TEST(ProgramEnd, ConditionInsideRunningFailureHandlerEndsWith255) {
  auto [status, output] = runAsChildProgram([] {
    callEventHandler([] {
      FailureHandler onFailure;
      if (onFailure.run([] { raise(71); })) onFailure.handle([] { raise(68); });
    });
  });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(output, "<terminal>Device unavailable\n");
}

TEST(ProgramEnd, NormalEndsGiveTheirStatus) {
  EXPECT_EQ(runAsChildProgram([] {}), (std::pair<int, std::string>{0, "<terminal>"}));
  EXPECT_EQ(runAsChildProgram([] { throw fp::ProgramEnd{0}; }),
            (std::pair<int, std::string>{0, "<terminal>"}));
}

void throwLogicError() {
  throw std::logic_error("thrown through noexcept");
}
void callWithoutExceptions(void (*f)()) noexcept {
  f();
}

// Whatever escapes the program, and however: the terminal first, then what ended it.
TEST(ProgramEnd, AnExceptionThatEscapesGivesTheTerminalBackThenItsMessage) {
  EXPECT_EQ(runAsChildProgram([] { throw std::runtime_error("the disk table is broken"); }),
            (std::pair<int, std::string>{
                fp::kInternalErrorStatus,
                "<terminal>filepurge: internal error: the disk table is broken\n"}));
  // An int carries no message, so this takes the path for exceptions not derived from
  // std::exception.
  EXPECT_EQ(runAsChildProgram([] { throw 42; }),
            (std::pair<int, std::string>{
                fp::kInternalErrorStatus,
                "<terminal>filepurge: internal error: an exception of unknown kind\n"}));
  // Where nothing can catch it (a destructor, a noexcept function), std::terminate ends it.
  EXPECT_EQ(runAsChildProgram([] { callWithoutExceptions(&throwLogicError); }),
            (std::pair<int, std::string>{
                fp::kInternalErrorStatus,
                "<terminal>filepurge: internal error: thrown through noexcept\n"}));
}

TEST(ProgramEnd, AnEndByASignalThatWaitedComesAfterTheTerminal) {
  EXPECT_EQ(
      runAsChildProgram([] {
        // The status part, 143 for SIGTERM, does not show: the process dies by the signal itself,
        // so runAsChildProgram reports -1 and the signal's number.
        throw fp::ProgramEnd{128 + SIGTERM, SIGTERM};
      }),
      (std::pair<int, std::string>{-1, "<terminal><killed by " + std::to_string(SIGTERM) + ">"}));
}

}  // namespace
