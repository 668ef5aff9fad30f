/*
 * Holds the lookup and checked change of the appearance values; the default table and the stored
 * values are both indexed by setting number minus one, so the table's order is verified at compile
 * time.
 */
#include "platform/screen/screen_appearance.h"

namespace fp::screen {
namespace {

constexpr bool tableFollowsTheNumbers() {
  for (std::size_t i = 0; i < kScreenSettings.size(); ++i)
    if (static_cast<std::size_t>(kScreenSettings[i].setting) != i + 1) return false;
  return true;
}
static_assert(tableFollowsTheNumbers(), "settingInfo() indexes the table by the setting");

long highestValue(SettingKind kind) {
  return kind == SettingKind::kColour ? 15 : 255;
}

}  // namespace

const SettingInfo& settingInfo(ScreenSetting setting) {
  return kScreenSettings[static_cast<std::size_t>(setting) - 1];
}

ScreenAppearance::ScreenAppearance() {
  for (std::size_t i = 0; i < kScreenSettings.size(); ++i)
    values_[i] = kScreenSettings[i].defaultValue;
}

SetOutcome ScreenAppearance::set(ScreenSetting setting, long value) {
  if (!isScreenSetting(setting)) return SetOutcome::kNoSuchSetting;
  // The setting had to be checked first, as settingInfo() would otherwise index outside the table.
  // The range is tested on the long because narrowing 256 to a byte would store 0.
  if (value < 0 || value > highestValue(settingInfo(setting).kind)) return SetOutcome::kOutOfRange;
  std::uint8_t& held = values_[indexOf(setting)];
  if (held == value) return SetOutcome::kUnchanged;
  held = static_cast<std::uint8_t>(value);
  return SetOutcome::kChanged;
}

}  // namespace fp::screen
