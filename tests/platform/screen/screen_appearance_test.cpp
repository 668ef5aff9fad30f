/*
 * Pins the defaults of ScreenAppearance and the outcome set() reports for new, equal, out-of-range
 * and unknown input. Each test builds its own object, so the defaults checked first are also the
 * baseline that separates kChanged from kUnchanged later on.
 */
#include "platform/screen/screen_appearance.h"

#include <gtest/gtest.h>

namespace fp::screen {
namespace {

using S = ScreenSetting;

TEST(ScreenAppearance, StartsAtTheToolkitDefaults) {
  ScreenAppearance a;
  EXPECT_EQ(a.get(S::kDesktopBackColour), 0);
  EXPECT_EQ(a.get(S::kDesktopForeColour), 7);
  EXPECT_EQ(a.get(S::kDesktopFillCharacter), 176);
  EXPECT_EQ(a.get(S::kMenuBackColour), 7);
  EXPECT_EQ(a.get(S::kMenuTextColour), 0);
  EXPECT_EQ(a.get(S::kMenuAccessKeyColour), 15);
  EXPECT_EQ(a.get(S::kMenuDisabledColour), 8);
  EXPECT_EQ(a.desktopCell(), (Cell{176, 7, 0}));
}

struct SetCase {
  ScreenSetting setting;
  long value;
  SetOutcome outcome;
};

TEST(ScreenAppearance, ChecksEveryValueAndReportsWhetherItChanged) {
  // Each row is judged against the defaults, not against the row before: 0 is unchanged for the
  // desktop background because it starts at 0, and 176 likewise for the fill character. The limits
  // are tried from both sides, 15 and 16 for a colour, 255 and 256 for a character.
  const SetCase cases[] = {
      {S::kDesktopBackColour, 8, SetOutcome::kChanged},
      {S::kDesktopBackColour, 0, SetOutcome::kUnchanged},
      {S::kDesktopBackColour, 15, SetOutcome::kChanged},
      {S::kDesktopBackColour, 16, SetOutcome::kOutOfRange},
      {S::kDesktopBackColour, -1, SetOutcome::kOutOfRange},
      {S::kDesktopFillCharacter, 32, SetOutcome::kChanged},
      {S::kDesktopFillCharacter, 0, SetOutcome::kChanged},
      {S::kDesktopFillCharacter, 255, SetOutcome::kChanged},
      {S::kDesktopFillCharacter, 176, SetOutcome::kUnchanged},
      {S::kDesktopFillCharacter, 256, SetOutcome::kOutOfRange},
      {S::kMenuBackColour, 70000, SetOutcome::kOutOfRange},
      {static_cast<ScreenSetting>(0), 1, SetOutcome::kNoSuchSetting},
      {static_cast<ScreenSetting>(10), 1, SetOutcome::kNoSuchSetting},
  };
  for (const SetCase& c : cases) {
    ScreenAppearance a;
    const ScreenAppearance before = a;
    const int number = static_cast<int>(c.setting);
    EXPECT_EQ(a.set(c.setting, c.value), c.outcome) << number << " = " << c.value;
    if (c.outcome == SetOutcome::kChanged) {
      EXPECT_EQ(a.get(c.setting), c.value) << number;
    } else {
      // Comparing the whole object, not just the one setting, also catches a refused value that
      // spills into another setting.
      EXPECT_EQ(a, before) << number << " = " << c.value << " must leave every setting alone";
    }
  }
}

TEST(ScreenAppearance, TheStartUpSequenceChangesEachSettingOnce) {
  ScreenAppearance a;
  const std::pair<ScreenSetting, long> startUp[] = {{S::kDesktopBackColour, 8},
                                                    {S::kDesktopForeColour, 8},
                                                    {S::kDesktopFillCharacter, 32},
                                                    {S::kMenuBackColour, 1},
                                                    {S::kMenuTextColour, 11}};
  for (auto [setting, value] : startUp) EXPECT_EQ(a.set(setting, value), SetOutcome::kChanged);
  // The same object again: the values now equal what the first pass stored.
  for (auto [setting, value] : startUp) EXPECT_EQ(a.set(setting, value), SetOutcome::kUnchanged);
  EXPECT_EQ(a.desktopCell(), (Cell{' ', 8, 8}));
  // The sequence leaves this setting out, so it must still hold its default.
  EXPECT_EQ(a.get(S::kMenuAccessKeyColour), 15);
}

}  // namespace
}  // namespace fp::screen
