#pragma once
// What the wipe tells the user about a failure and what it does next: the condition's text, the
// advice that follows it, and whether the wipe tries again or ends.

#include <span>
#include <string>
#include <string_view>

#include "conditions/condition.h"

namespace fp::wipe {

// How many times one run of the wipe tries again. A fault that never clears (a disk that stays
// write-protected) would otherwise bring its message back after every OK, and the message
// offers no way out.
inline constexpr int kRetryLimit = 10;

enum class TextCase { upper, unchanged };

struct FailureAdvice {
  ConditionNumber number;
  TextCase textCase;
  std::string_view suffix;
  bool retry;
};

// The conditions the wipe names, in the order in which they are tested.
std::span<const FailureAdvice> wipeFailureTable();

struct FailureDecision {
  std::string message;
  bool retry;
};

// The message and the decision for a condition. Once no retry is left, a condition that would
// try again ends the wipe instead, with its text upper-cased and " OPERATION TERMINATED".
// `causeKnown`: the wipe tells what went wrong in lines of its own, which take the place of the
// advice of a condition that tries again; "THEN PRESS OK" stays.
FailureDecision decideOnFailure(ConditionNumber number, bool retryLeft = true,
                                bool causeKnown = false);

}  // namespace fp::wipe
