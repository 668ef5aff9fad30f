/*
 * Turns a condition number into its text, upper-cases that and shows it through the caller's
 * toolkit.
 */
#include "selection/condition_report.h"

#include "conditions/error_texts.h"
#include "platform/codepage/upper_case.h"

namespace fp::selection {

void reportCondition(forms::Toolkit& toolkit, ConditionNumber number) {
  toolkit.messageBox(upperCase(conditionText(number)), forms::Buttons::kOk);
}

}  // namespace fp::selection
