#pragma once
// The screen appearance settings as the toolkit's users set them: by number, checked, raising
// conditions. The settings, their numbers, defaults and ranges are the screen's
// (platform/screen/screen_appearance.h); this adds the conditions.

#include <cstdint>

#include "platform/screen/screen_appearance.h"

namespace fp::forms {

// A setting is named by its number; a number the toolkit does not have is "Property not found".
using Setting = screen::ScreenSetting;

class Appearance {
 public:
  // Stores a setting. Raises 422 for a setting number the toolkit does not have and 380 for a
  // value out of range (a colour 0 to 15, the fill character 0 to 255). Returns whether the
  // value changed, that is whether the screen must be redrawn.
  bool set(Setting setting, int value);

  // Raises 422 for a setting number the toolkit does not have.
  int get(Setting setting) const;

  std::uint8_t menuBack() const { return at(screen::ScreenSetting::kMenuBackColour); }
  std::uint8_t menuText() const { return at(screen::ScreenSetting::kMenuTextColour); }
  std::uint8_t menuSelectedBack() const {
    return at(screen::ScreenSetting::kMenuSelectedBackColour);
  }
  std::uint8_t menuSelectedText() const {
    return at(screen::ScreenSetting::kMenuSelectedTextColour);
  }
  std::uint8_t menuAccessKey() const { return at(screen::ScreenSetting::kMenuAccessKeyColour); }
  std::uint8_t menuDisabled() const { return at(screen::ScreenSetting::kMenuDisabledColour); }
  screen::Cell desktopCell() const { return values_.desktopCell(); }

 private:
  std::uint8_t at(screen::ScreenSetting s) const { return values_.get(s); }

  screen::ScreenAppearance values_;
};

}  // namespace fp::forms
