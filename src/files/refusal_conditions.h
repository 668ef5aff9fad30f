#pragma once
// Which condition a refusal of the host becomes. A critical failure (a hardware failure of the
// drive or medium) becomes the same condition whatever the operation; every other refusal
// becomes what the operation's own table says, or the operation's condition for any other
// refusal.

#include <span>

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "platform/host/refusal.h"

namespace fp {

struct RefusalCondition {
  disk::Refusal refusal;
  ConditionNumber condition;
};

// Reading a drive's directories for a name or a list: a drive the system lacks, or no handle
// left to read it with.
inline constexpr RefusalCondition kDriveReadRefusals[] = {
    {disk::Refusal::unknownUnit, conditions::kDeviceUnavailable},
    {disk::Refusal::noHandles, conditions::kTooManyFiles},
};

// The condition of a critical failure, 0 when the refusal is none.
ConditionNumber criticalCondition(disk::Refusal refusal);

// The critical condition, else the table's, else `otherwise`.
ConditionNumber conditionFor(disk::Refusal refusal, std::span<const RefusalCondition> table,
                             ConditionNumber otherwise);

// Raises conditionFor(...) unless the refusal is none.
void raiseFor(disk::Refusal refusal, std::span<const RefusalCondition> table,
              ConditionNumber otherwise);

}  // namespace fp
