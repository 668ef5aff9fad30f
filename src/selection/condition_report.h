#pragma once
// How the list handlers tell the user of a condition: its text upper-cased, in a message box
// with the OK button alone and no title.

#include "conditions/condition.h"
#include "platform/forms/toolkit.h"

namespace fp::selection {

void reportCondition(forms::Toolkit& toolkit, ConditionNumber number);

}  // namespace fp::selection
