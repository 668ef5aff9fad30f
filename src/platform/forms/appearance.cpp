#include "platform/forms/appearance.h"

#include <optional>

#include "conditions/condition.h"

namespace fp::forms {
namespace {

constexpr ConditionNumber kInvalidPropertyValue = 380;
constexpr ConditionNumber kPropertyNotFound = 422;

std::optional<screen::ScreenSetting> screenSetting(Setting setting) {
  using S = screen::ScreenSetting;
  switch (setting) {
    case Setting::kDesktopBackColour:
      return S::kDesktopBackColour;
    case Setting::kDesktopForeColour:
      return S::kDesktopForeColour;
    case Setting::kDesktopFillCharacter:
      return S::kDesktopFillChar;
    case Setting::kMenuBackColour:
      return S::kMenuBackColour;
    case Setting::kMenuTextColour:
      return S::kMenuTextColour;
    case Setting::kMenuSelectedBackColour:
      return S::kMenuHighlightBackColour;
    case Setting::kMenuSelectedTextColour:
      return S::kMenuHighlightTextColour;
    case Setting::kMenuAccessKeyColour:
      return S::kMenuAccessKeyColour;
    case Setting::kMenuDisabledColour:
      return S::kMenuDisabledColour;
  }
  return std::nullopt;
}

screen::ScreenSetting known(Setting setting) {
  const auto s = screenSetting(setting);
  if (!s) raise(kPropertyNotFound);
  return *s;
}

}  // namespace

bool Appearance::set(Setting setting, int value) {
  switch (values_.set(known(setting), value)) {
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
  return values_.get(known(setting));
}

}  // namespace fp::forms
