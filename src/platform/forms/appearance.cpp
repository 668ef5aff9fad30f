#include "platform/forms/appearance.h"

#include "conditions/condition.h"

namespace fp::forms {
namespace {

constexpr ConditionNumber kInvalidPropertyValue = 380;
constexpr ConditionNumber kPropertyNotFound = 422;

}  // namespace

bool Appearance::set(Setting setting, int value) {
  switch (values_.set(setting, value)) {
    case screen::SetOutcome::kChanged:
      return true;
    case screen::SetOutcome::kUnchanged:
      return false;
    case screen::SetOutcome::kOutOfRange:
      raise(kInvalidPropertyValue);
    case screen::SetOutcome::kNoSuchSetting:
      break;
  }
  raise(kPropertyNotFound);
}

int Appearance::get(Setting setting) const {
  if (!screen::isScreenSetting(setting)) raise(kPropertyNotFound);
  return values_.get(setting);
}

}  // namespace fp::forms
