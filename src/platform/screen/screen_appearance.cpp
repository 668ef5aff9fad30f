#include "platform/screen/screen_appearance.h"

#include <algorithm>
#include <cctype>

namespace fp::screen {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

constexpr bool tableFollowsEnumOrder() {
  for (std::size_t i = 0; i < kScreenSettings.size(); ++i)
    if (static_cast<std::size_t>(kScreenSettings[i].setting) != i) return false;
  return true;
}
static_assert(tableFollowsEnumOrder(), "settingInfo() indexes the table by the setting");

long highestValue(SettingKind kind) {
  return kind == SettingKind::kColour ? 15 : 255;
}

}  // namespace

std::optional<ScreenSetting> findScreenSetting(std::string_view name) {
  for (const SettingInfo& info : kScreenSettings)
    if (sameIgnoringCase(info.name, name)) return info.setting;
  return std::nullopt;
}

const SettingInfo& settingInfo(ScreenSetting setting) {
  return kScreenSettings[static_cast<std::size_t>(setting)];
}

ScreenAppearance::ScreenAppearance() {
  for (std::size_t i = 0; i < kScreenSettings.size(); ++i)
    values_[i] = kScreenSettings[i].defaultValue;
}

SetOutcome ScreenAppearance::set(ScreenSetting setting, long value) {
  if (value < 0 || value > highestValue(settingInfo(setting).kind)) return SetOutcome::kOutOfRange;
  std::uint8_t& held = values_[static_cast<std::size_t>(setting)];
  if (held == value) return SetOutcome::kUnchanged;
  held = static_cast<std::uint8_t>(value);
  return SetOutcome::kChanged;
}

SetOutcome ScreenAppearance::set(std::string_view name, long value) {
  std::optional<ScreenSetting> setting = findScreenSetting(name);
  if (!setting) return SetOutcome::kNoSuchSetting;
  return set(*setting, value);
}

}  // namespace fp::screen
