/*
 * Turns each outcome of the stored settings into a redraw answer or a raised condition, and checks
 * a setting's number before reading it.
 */
#include "platform/forms/appearance.h"

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"

namespace fp::forms {

bool Appearance::set(Setting setting, int value) {
  switch (values_.set(setting, value)) {
    case screen::SetOutcome::kChanged:
      return true;
    case screen::SetOutcome::kUnchanged:
      return false;
    case screen::SetOutcome::kOutOfRange:
      raise(conditions::kInvalidPropertyValue);
    case screen::SetOutcome::kNoSuchSetting:
      break;
  }
  // Only a number that names no setting gets here from the switch's break.
  raise(conditions::kPropertyNotFound);
}

int Appearance::get(Setting setting) const {
  if (!screen::isScreenSetting(setting)) raise(conditions::kPropertyNotFound);
  return values_.get(setting);
}

}  // namespace fp::forms
