#include "wipe/wipe_failures.h"

#include "conditions/error_texts.h"
#include "platform/codepage/upper_case.h"

namespace fp::wipe {
namespace {

constexpr std::string_view kTerminated = " OPERATION TERMINATED";

// For the conditions that try again the advice ends with a line feed, a carriage return and
// "THEN PRESS OK", in that order.
constexpr FailureAdvice kWipeFailures[] = {
    {51, TextCase::upper, kTerminated, false},
    {52, TextCase::upper, kTerminated, false},
    {53, TextCase::upper, kTerminated, false},
    {54, TextCase::upper, kTerminated, false},
    {55, TextCase::upper, kTerminated, false},
    {56, TextCase::unchanged, kTerminated, false},
    {57, TextCase::upper, kTerminated, false},
    {61, TextCase::upper, " INSERT FORMATTED DISK\n\rTHEN PRESS OK", true},
    {64, TextCase::upper, kTerminated, false},
    {67, TextCase::upper, kTerminated, false},
    {68, TextCase::upper, kTerminated, false},
    {70, TextCase::upper, " CHECK DISK FOR WRITE PROTECTION\n\rTHEN PRESS OK", true},
    {71, TextCase::upper, " CHECK DRIVE DOOR\n\rTHEN PRESS OK", true},
    {72, TextCase::upper, " INSERT NEW DISK\n\rTHEN PRESS OK", true},
    {75, TextCase::upper, kTerminated, false},
    {76, TextCase::unchanged, kTerminated, false},
};

// Every condition the table does not name: its text upper-cased alone, and the wipe ends.
constexpr FailureAdvice kAnyOther = {0, TextCase::upper, "", false};

const FailureAdvice& adviceFor(ConditionNumber number) {
  for (const FailureAdvice& row : kWipeFailures) {
    if (row.number == number) return row;
  }
  return kAnyOther;
}

}  // namespace

std::span<const FailureAdvice> wipeFailureTable() {
  return kWipeFailures;
}

FailureDecision decideOnFailure(ConditionNumber number, bool retryLeft) {
  const FailureAdvice& advice = adviceFor(number);
  const std::string text = conditionText(number);
  std::string shown = advice.textCase == TextCase::upper ? upperCase(text) : text;
  if (advice.retry && !retryLeft) return {shown += kTerminated, false};
  return {shown += advice.suffix, advice.retry};
}

}  // namespace fp::wipe
