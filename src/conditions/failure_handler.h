#pragma once
// The failure handler of one procedure invocation.
//
// Constructing it installs it (the current condition number starts at 0); it stays installed
// until the invocation returns. run() runs steps of the procedure: a condition raised in them
// abandons the rest of those steps and arrives as the result. handle() runs the failure
// handler's own body, inside which a condition ends the program. A procedure reads like this:
//
//   FailureHandler onFailure;
//   if (auto number = onFailure.run([&] { step2(); step3(); })) {
//     onFailure.handle([&] { report(*number); });
//     onFailure.resume();              // to the last step
//   }
//   return;                            // the last step

#include <optional>
#include <utility>

#include "conditions/condition.h"

namespace fp {

class FailureHandler {
 public:
  FailureHandler() = default;
  FailureHandler(const FailureHandler&) = delete;
  FailureHandler& operator=(const FailureHandler&) = delete;

  // Runs steps of the invocation; returns the number of the condition that stopped them,
  // which is now the current condition number, or nothing when they ran to their end.
  template <class Steps>
  std::optional<ConditionNumber> run(Steps&& steps) {
    try {
      std::forward<Steps>(steps)();
      return std::nullopt;
    } catch (const Condition& condition) {
      current_ = condition.number;
      return condition.number;
    }
  }

  // Runs the failure handler's body. A condition raised here finds the handler already
  // running: it reaches no failure handler and ends the program.
  template <class Body>
  decltype(auto) handle(Body&& body) {
    try {
      return std::forward<Body>(body)();
    } catch (const Condition& condition) {
      throw FatalCondition{condition.number};
    }
  }

  // The number of the condition being handled; 0 before the first and after a resume.
  ConditionNumber current() const { return current_; }

  // Ends the running failure handler; the caller continues at its resume point.
  void resume() { current_ = 0; }

 private:
  ConditionNumber current_ = 0;
};

}  // namespace fp
