#pragma once
// The screen appearance settings: screen-wide colours and the desktop fill character that the
// toolkit applies to everything it draws. The system sets five of them at start-up; the others
// keep the toolkit's defaults.

#include <cstdint>

namespace fp::forms {

// A setting is named by its number; a number the toolkit does not have is "Property not found".
enum class Setting : int {
  kDesktopBackColour = 1,  // the screen area that no window covers
  kDesktopForeColour = 2,  // the fill character drawn on that area
  kDesktopFillCharacter = 3,
  kMenuBackColour = 4,          // menu bar and pull-down menus
  kMenuTextColour = 5,          // menu titles and items
  kMenuSelectedBackColour = 6,  // the highlighted menu entry
  kMenuSelectedTextColour = 7,
  kMenuAccessKeyColour = 8,  // access-key letters while the menu is in use
  kMenuDisabledColour = 9,   // disabled menu items
};

struct Appearance {
  std::uint8_t desktopBack = 0;    // black
  std::uint8_t desktopFore = 7;    // light grey
  std::uint8_t desktopFill = 176;  // light shade
  std::uint8_t menuBack = 7;       // light grey
  std::uint8_t menuText = 0;       // black
  std::uint8_t menuSelectedBack = 0;
  std::uint8_t menuSelectedText = 7;
  std::uint8_t menuAccessKey = 15;  // white
  std::uint8_t menuDisabled = 8;    // dark grey

  // Stores a setting. Raises 422 for a setting number the toolkit does not have and 380 for a
  // value out of range (a colour 0 to 15, the fill character 0 to 255). Returns whether the
  // value changed, that is whether the screen must be redrawn.
  bool set(Setting setting, int value);

  // Raises 422 for a setting number the toolkit does not have.
  int get(Setting setting) const;
};

}  // namespace fp::forms
