#pragma once
// The toolkit's screen-wide appearance settings: the colours and the fill character of the
// desktop (the screen area that no window covers) and the colours of the menu bar and its
// pull-down menus. Every setting is a small number: a colour of the 16-colour palette or, for
// the fill character, a code page 850 code. A change of any setting means the whole screen must
// be drawn again; setting the value it already holds changes nothing.

#include <array>
#include <cstdint>

#include "platform/screen/screen_buffer.h"

namespace fp::screen {

// Numbered as the toolkit's users name them; a number outside 1 to 9 names no setting.
enum class ScreenSetting : std::uint8_t {
  kDesktopBackColour = 1,  // the screen area that no window covers
  kDesktopForeColour,      // the fill character drawn on that area
  kDesktopFillCharacter,
  kMenuBackColour,          // menu bar and pull-down menus
  kMenuTextColour,          // menu titles and items
  kMenuSelectedBackColour,  // the entry under the menu cursor
  kMenuSelectedTextColour,
  kMenuAccessKeyColour,  // the marked letter of a title or item while the menu is in use
  kMenuDisabledColour,   // the text of a disabled menu item
};

enum class SettingKind : std::uint8_t { kColour, kCharacter };

struct SettingInfo {
  ScreenSetting setting;
  SettingKind kind;
  std::uint8_t defaultValue;
};

// Every setting with its default, in the order of their numbers.
inline constexpr std::array<SettingInfo, 9> kScreenSettings = {{
    {ScreenSetting::kDesktopBackColour, SettingKind::kColour, kBlack},
    {ScreenSetting::kDesktopForeColour, SettingKind::kColour, kLightGrey},
    {ScreenSetting::kDesktopFillCharacter, SettingKind::kCharacter, 176},
    {ScreenSetting::kMenuBackColour, SettingKind::kColour, kLightGrey},
    {ScreenSetting::kMenuTextColour, SettingKind::kColour, kBlack},
    // The highlight is the menu's own colours the other way round.
    {ScreenSetting::kMenuSelectedBackColour, SettingKind::kColour, kBlack},
    {ScreenSetting::kMenuSelectedTextColour, SettingKind::kColour, kLightGrey},
    {ScreenSetting::kMenuAccessKeyColour, SettingKind::kColour, kWhite},
    {ScreenSetting::kMenuDisabledColour, SettingKind::kColour, kDarkGrey},
}};

// Whether a number names one of the settings.
constexpr bool isScreenSetting(ScreenSetting setting) {
  return static_cast<std::size_t>(setting) >= 1 &&
         static_cast<std::size_t>(setting) <= kScreenSettings.size();
}

// The entry of a setting; it must be one (isScreenSetting).
const SettingInfo& settingInfo(ScreenSetting setting);

// What an attempt to set a value came to. Only kChanged asks for a redraw; the failures leave
// every setting as it was (the forms layer turns them into its conditions).
enum class SetOutcome : std::uint8_t { kChanged, kUnchanged, kOutOfRange, kNoSuchSetting };

class ScreenAppearance {
 public:
  ScreenAppearance();

  // The value of a setting; it must be one (isScreenSetting).
  std::uint8_t get(ScreenSetting setting) const { return values_[indexOf(setting)]; }

  // Checked: the setting must be one, a colour must lie in 0..15, the fill character in 0..255.
  SetOutcome set(ScreenSetting setting, long value);

  // The cell that fills the desktop.
  Cell desktopCell() const {
    return Cell{get(ScreenSetting::kDesktopFillCharacter), get(ScreenSetting::kDesktopForeColour),
                get(ScreenSetting::kDesktopBackColour)};
  }

  friend bool operator==(const ScreenAppearance&, const ScreenAppearance&) = default;

 private:
  static std::size_t indexOf(ScreenSetting setting) {
    return static_cast<std::size_t>(setting) - 1;
  }

  std::array<std::uint8_t, kScreenSettings.size()> values_{};
};

}  // namespace fp::screen
