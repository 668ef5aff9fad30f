/*
 * Turns a condition number into the message the user sees and the choice between another try and
 * the end of the wipe. A search of a constant table picks the advice, which is joined to the
 * condition's text. Nothing is remembered between calls: the caller counts the tries and says
 * whether one is left.
 */
#include "wipe/wipe_failures.h"

#include "conditions/condition_numbers.h"
#include "conditions/error_texts.h"
#include "platform/codepage/upper_case.h"

namespace fp::wipe {
namespace {

constexpr std::string_view kTerminated = " OPERATION TERMINATED";
// Must match the tail of every row that tries again, and the constant of the same name in
// wipe_procedure.cpp, which puts its own lines in front of this tail.
constexpr std::string_view kThenPressOk = "\n\rTHEN PRESS OK";

// For the conditions that try again the advice ends with a line feed, a carriage return and
// "THEN PRESS OK", in that order.
constexpr FailureAdvice kWipeFailures[] = {
    {conditions::kInternalError, TextCase::upper, kTerminated, false},
    {conditions::kBadFileNameOrNumber, TextCase::upper, kTerminated, false},
    {conditions::kFileNotFound, TextCase::upper, kTerminated, false},
    {conditions::kBadFileMode, TextCase::upper, kTerminated, false},
    {conditions::kFileAlreadyOpen, TextCase::upper, kTerminated, false},
    {conditions::kFieldStatementActive, TextCase::unchanged, kTerminated, false},
    {conditions::kDeviceIoError, TextCase::upper, kTerminated, false},
    {conditions::kDiskFull, TextCase::upper, " INSERT FORMATTED DISK\n\rTHEN PRESS OK", true},
    {conditions::kBadFileName, TextCase::upper, kTerminated, false},
    {conditions::kTooManyFiles, TextCase::upper, kTerminated, false},
    {conditions::kDeviceUnavailable, TextCase::upper, kTerminated, false},
    {conditions::kPermissionDenied, TextCase::upper,
     " CHECK DISK FOR WRITE PROTECTION\n\rTHEN PRESS OK", true},
    {conditions::kDiskNotReady, TextCase::upper, " CHECK DRIVE DOOR\n\rTHEN PRESS OK", true},
    {conditions::kDiskMediaError, TextCase::upper, " INSERT NEW DISK\n\rTHEN PRESS OK", true},
    {conditions::kPathFileAccessError, TextCase::upper, kTerminated, false},
    {conditions::kPathNotFound, TextCase::unchanged, kTerminated, false},
};

// Every condition the table does not name: its text upper-cased alone, and the wipe ends.
constexpr FailureAdvice kAnyOther = {0, TextCase::upper, "", false};

// The first matching row wins; the reference stays valid because the rows and the fallback are
// constants of static lifetime.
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

FailureDecision decideOnFailure(ConditionNumber number, bool retryLeft, bool causeKnown) {
  const FailureAdvice& advice = adviceFor(number);
  const std::string text = conditionText(number);
  std::string shown = advice.textCase == TextCase::upper ? upperCase(text) : text;
  // Comes before the suffix is used, which would ask for an OK to a try that does not follow.
  if (advice.retry && !retryLeft) return {shown += kTerminated, false};
  std::string_view suffix = advice.suffix;
  // Drops the advice but keeps the instruction: " CHECK DRIVE DOOR\n\rTHEN PRESS OK" loses its
  // first 17 characters. A retry row without that tail would make find return npos, which
  // remove_prefix must not get.
  if (causeKnown && advice.retry) suffix.remove_prefix(suffix.find(kThenPressOk));
  return {shown += suffix, advice.retry};
}

}  // namespace fp::wipe
