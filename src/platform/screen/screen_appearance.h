#pragma once
// The toolkit's screen-wide appearance settings: the colours and the fill character of the
// desktop (the screen area that no window covers) and the colours of the menu bar and its
// pull-down menus. Every setting is a small number: a colour of the 16-colour palette or, for
// the fill character, a code page 850 code. A change of any setting means the whole screen must
// be drawn again; setting the value it already holds changes nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/screen/screen_buffer.h"

namespace fp::screen {

enum class ScreenSetting : std::uint8_t {
  kDesktopBackColour,
  kDesktopForeColour,
  kDesktopFillChar,
  kMenuBackColour,
  kMenuTextColour,
  kMenuAccessKeyColour,      // the marked letter of a title or item while the menu is in use
  kMenuDisabledColour,       // the text of a disabled menu item
  kMenuHighlightBackColour,  // the entry under the menu cursor
  kMenuHighlightTextColour,
};

enum class SettingKind : std::uint8_t { kColour, kCharacter };

struct SettingInfo {
  ScreenSetting setting;
  std::string_view name;  // matched without regard to case
  SettingKind kind;
  std::uint8_t defaultValue;
};

// Every setting with its name and its default, in the order of ScreenSetting.
inline constexpr std::array<SettingInfo, 9> kScreenSettings = {{
    {ScreenSetting::kDesktopBackColour, "desktop background colour", SettingKind::kColour, kBlack},
    {ScreenSetting::kDesktopForeColour, "desktop foreground colour", SettingKind::kColour,
     kLightGrey},
    {ScreenSetting::kDesktopFillChar, "desktop fill character", SettingKind::kCharacter, 176},
    {ScreenSetting::kMenuBackColour, "menu background colour", SettingKind::kColour, kLightGrey},
    {ScreenSetting::kMenuTextColour, "menu text colour", SettingKind::kColour, kBlack},
    {ScreenSetting::kMenuAccessKeyColour, "menu access key colour", SettingKind::kColour, kWhite},
    {ScreenSetting::kMenuDisabledColour, "menu disabled colour", SettingKind::kColour, kDarkGrey},
    // The highlight is the menu's own colours the other way round.
    {ScreenSetting::kMenuHighlightBackColour, "menu highlight background colour",
     SettingKind::kColour, kBlack},
    {ScreenSetting::kMenuHighlightTextColour, "menu highlight text colour", SettingKind::kColour,
     kLightGrey},
}};

// The setting a name stands for (case-insensitive), if the toolkit has one of that name.
std::optional<ScreenSetting> findScreenSetting(std::string_view name);

const SettingInfo& settingInfo(ScreenSetting setting);

// What an attempt to set a value came to. Only kChanged asks for a redraw; the failures leave
// every setting as it was (the forms layer turns them into its conditions).
enum class SetOutcome : std::uint8_t { kChanged, kUnchanged, kOutOfRange, kNoSuchSetting };

class ScreenAppearance {
 public:
  ScreenAppearance();

  std::uint8_t get(ScreenSetting setting) const {
    return values_[static_cast<std::size_t>(setting)];
  }

  // Checked: a colour must lie in 0..15, the fill character in 0..255.
  SetOutcome set(ScreenSetting setting, long value);
  SetOutcome set(std::string_view name, long value);

  // The cell that fills the desktop.
  Cell desktopCell() const {
    return Cell{get(ScreenSetting::kDesktopFillChar), get(ScreenSetting::kDesktopForeColour),
                get(ScreenSetting::kDesktopBackColour)};
  }

  friend bool operator==(const ScreenAppearance&, const ScreenAppearance&) = default;

 private:
  std::array<std::uint8_t, kScreenSettings.size()> values_{};
};

}  // namespace fp::screen
