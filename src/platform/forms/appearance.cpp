#include "platform/forms/appearance.h"

#include "conditions/condition.h"

namespace fp::forms {
namespace {

constexpr ConditionNumber kInvalidPropertyValue = 380;
constexpr ConditionNumber kPropertyNotFound = 422;

template <class Self>
auto* slotOf(Self& self, Setting setting) {
  switch (setting) {
    case Setting::kDesktopBackColour:
      return &self.desktopBack;
    case Setting::kDesktopForeColour:
      return &self.desktopFore;
    case Setting::kDesktopFillCharacter:
      return &self.desktopFill;
    case Setting::kMenuBackColour:
      return &self.menuBack;
    case Setting::kMenuTextColour:
      return &self.menuText;
    case Setting::kMenuSelectedBackColour:
      return &self.menuSelectedBack;
    case Setting::kMenuSelectedTextColour:
      return &self.menuSelectedText;
    case Setting::kMenuAccessKeyColour:
      return &self.menuAccessKey;
    case Setting::kMenuDisabledColour:
      return &self.menuDisabled;
  }
  raise(kPropertyNotFound);
}

}  // namespace

bool Appearance::set(Setting setting, int value) {
  std::uint8_t* slot = slotOf(*this, setting);
  const int highest = setting == Setting::kDesktopFillCharacter ? 255 : 15;
  if (value < 0 || value > highest) raise(kInvalidPropertyValue);
  if (*slot == value) return false;
  *slot = static_cast<std::uint8_t>(value);
  return true;
}

int Appearance::get(Setting setting) const {
  return *slotOf(*this, setting);
}

}  // namespace fp::forms
