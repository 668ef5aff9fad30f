#pragma once
// Error conditions: numbered failures of file, string and control operations.
//
// Raising a condition abandons the rest of the running procedure invocation. It is delivered to
// that invocation's failure handler (see failure_handler.h) and never to an outer invocation:
// whoever calls an event handler does so through callEventHandler(), which turns a condition
// that leaves the handler into the end of the program.

#include <cstdint>

namespace fp {

// 1 to 32767 are conditions; 0 means that none is pending.
using ConditionNumber = std::int16_t;

// What raising carries to the innermost failure handler. Deliberately not a std::exception:
// nothing but a failure handler may catch it.
struct Condition {
  ConditionNumber number;
};

// A condition that reached no failure handler: it ends the program with exit status 255.
// Failure handlers do not catch it, so it passes every outer invocation untouched.
struct FatalCondition {
  ConditionNumber number;
};

// Ends the program through the normal way out with the given exit status (EXIT, the last form
// unloaded, the terminal gone), or by a signal that had to wait (`signal`, not 0), once the
// terminal is given back. Nothing of the system runs after it.
struct ProgramEnd {
  int status;
  int signal = 0;
};

[[noreturn]] void raise(ConditionNumber number);

// Calls an event handler, a procedure invocation of its own: a condition that leaves it ends
// the program and never reaches an invocation outside this call.
template <class Handler>
void callEventHandler(Handler&& handler) {
  try {
    handler();
  } catch (const Condition& condition) {
    throw FatalCondition{condition.number};
  }
}

}  // namespace fp
