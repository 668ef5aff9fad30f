/*
 * Turns a refusal of the host into a condition number and raises it. raiseFor asks conditionFor
 * for the number, conditionFor tries the hardware table and then the caller's, and both searches
 * run through lookUp. Throughout, 0 stands for no condition, so each step can test the number it
 * gets directly.
 */
#include "files/refusal_conditions.h"

namespace fp {
namespace {

using disk::Refusal;

// Hardware failures, whatever operation met them.
constexpr RefusalCondition kCritical[] = {
    {Refusal::writeProtected, conditions::kPermissionDenied},
    {Refusal::unknownUnit, conditions::kDeviceUnavailable},
    {Refusal::notReady, conditions::kDiskNotReady},
    {Refusal::unknownMedium, conditions::kDiskMediaError},
    {Refusal::deviceError, conditions::kDeviceIoError},
};

ConditionNumber lookUp(Refusal refusal, std::span<const RefusalCondition> table) {
  for (const auto& row : table) {
    if (row.refusal == refusal) return row.condition;
  }
  return 0;
}

}  // namespace

ConditionNumber criticalCondition(Refusal refusal) {
  return lookUp(refusal, kCritical);
}

ConditionNumber conditionFor(Refusal refusal, std::span<const RefusalCondition> table,
                             ConditionNumber otherwise) {
  if (refusal == Refusal::none) return 0;
  // A hardware failure is settled here even when the caller's table lists it too: unknownUnit in
  // kDriveReadRefusals takes its number from kCritical.
  if (auto critical = criticalCondition(refusal)) return critical;
  if (auto own = lookUp(refusal, table)) return own;
  return otherwise;
}

void raiseFor(Refusal refusal, std::span<const RefusalCondition> table, ConditionNumber otherwise) {
  if (auto number = conditionFor(refusal, table, otherwise)) raise(number);
}

}  // namespace fp
