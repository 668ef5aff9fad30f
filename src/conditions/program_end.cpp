#include "conditions/program_end.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include "conditions/condition.h"
#include "conditions/error_texts.h"

namespace fp {
namespace {

int endWithCondition(ConditionNumber number, const std::function<void()>& giveBackTerminal,
                     std::FILE* textOut) {
  giveBackTerminal();
  std::fprintf(textOut, "%s\n", conditionText(number).c_str());
  std::fflush(textOut);
  return 255;
}

// Ends the process by `sig`, now that the terminal is given back: by the action found when the
// program started (the handler of whoever started it, or the default), then by the default.
[[noreturn]] void endBySignal(int sig) {
  std::fflush(nullptr);
  std::raise(sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  std::_Exit(128 + sig);
}

std::string messageOf(const std::exception_ptr& escaped) {
  if (!escaped) return "the program ended itself (std::terminate without an exception)";
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "an exception of unknown kind";
}

void writeInternalError(const std::string& message, std::FILE* textOut) {
  std::fprintf(textOut, "filepurge: internal error: %s\n", message.c_str());
  std::fflush(textOut);
}

// What the terminate handler needs while a program body runs. The handler can reach it only
// through a static; runProgram() puts back what it found when it returns.
struct Running {
  const std::function<void()>* giveBackTerminal;
  std::FILE* textOut;
};
Running* g_running = nullptr;

[[noreturn]] void onTerminate() {
  const std::string message = messageOf(std::current_exception());
  if (Running* running = g_running) {
    g_running = nullptr;  // a second failure on the way out goes straight to the end
    try {
      (*running->giveBackTerminal)();
    } catch (...) {
    }
    writeInternalError(message, running->textOut);
  } else {
    writeInternalError(message, stderr);
  }
  std::_Exit(kInternalErrorStatus);
}

class TerminateHandler {
 public:
  explicit TerminateHandler(Running& running)
      : previous_(std::set_terminate(&onTerminate)), outer_(g_running) {
    g_running = &running;
  }
  ~TerminateHandler() {
    g_running = outer_;
    std::set_terminate(previous_);
  }
  TerminateHandler(const TerminateHandler&) = delete;
  TerminateHandler& operator=(const TerminateHandler&) = delete;

 private:
  std::terminate_handler previous_;
  Running* outer_;
};

}  // namespace

int reportInternalError(const std::exception_ptr& escaped, std::FILE* textOut) {
  writeInternalError(messageOf(escaped), textOut);
  return kInternalErrorStatus;
}

int runProgram(const std::function<void()>& body, const std::function<void()>& giveBackTerminal,
               std::FILE* textOut) {
  Running running{&giveBackTerminal, textOut};
  TerminateHandler terminating(running);
  try {
    body();
  } catch (const ProgramEnd& end) {
    giveBackTerminal();
    if (end.signal != 0) endBySignal(end.signal);
    return end.status;
  } catch (const FatalCondition& fatal) {
    return endWithCondition(fatal.number, giveBackTerminal, textOut);
  } catch (const Condition& condition) {
    // Raised outside every event handler: the main routine and the load handler have none.
    return endWithCondition(condition.number, giveBackTerminal, textOut);
  } catch (...) {
    const std::exception_ptr escaped = std::current_exception();
    giveBackTerminal();
    return reportInternalError(escaped, textOut);
  }
  giveBackTerminal();
  return 0;
}

}  // namespace fp
