#include "platform/screen/screen_appearance.h"

#include <gtest/gtest.h>

namespace fp::screen {
namespace {

TEST(ScreenAppearance, StartsAtTheToolkitDefaults) {
  ScreenAppearance a;
  EXPECT_EQ(a.get(ScreenSetting::kDesktopBackColour), 0);
  EXPECT_EQ(a.get(ScreenSetting::kDesktopForeColour), 7);
  EXPECT_EQ(a.get(ScreenSetting::kDesktopFillChar), 176);
  EXPECT_EQ(a.get(ScreenSetting::kMenuBackColour), 7);
  EXPECT_EQ(a.get(ScreenSetting::kMenuTextColour), 0);
  EXPECT_EQ(a.get(ScreenSetting::kMenuAccessKeyColour), 15);
  EXPECT_EQ(a.get(ScreenSetting::kMenuDisabledColour), 8);
  EXPECT_EQ(a.desktopCell(), (Cell{176, 7, 0}));
}

TEST(ScreenAppearance, FindsSettingsByNameWhateverTheCase) {
  EXPECT_EQ(findScreenSetting("desktop fill character"), ScreenSetting::kDesktopFillChar);
  EXPECT_EQ(findScreenSetting("MENU TEXT COLOUR"), ScreenSetting::kMenuTextColour);
  EXPECT_EQ(findScreenSetting("menu text"), std::nullopt);
  EXPECT_EQ(findScreenSetting(""), std::nullopt);
  for (const SettingInfo& info : kScreenSettings)
    EXPECT_EQ(findScreenSetting(info.name), info.setting) << info.name;
}

struct SetCase {
  std::string_view name;
  long value;
  SetOutcome outcome;
};

TEST(ScreenAppearance, ChecksEveryValueAndReportsWhetherItChanged) {
  const SetCase cases[] = {
      {"desktop background colour", 8, SetOutcome::kChanged},
      {"desktop background colour", 0, SetOutcome::kUnchanged},
      {"desktop background colour", 15, SetOutcome::kChanged},
      {"desktop background colour", 16, SetOutcome::kOutOfRange},
      {"desktop background colour", -1, SetOutcome::kOutOfRange},
      {"desktop fill character", 32, SetOutcome::kChanged},
      {"desktop fill character", 0, SetOutcome::kChanged},
      {"desktop fill character", 255, SetOutcome::kChanged},
      {"desktop fill character", 176, SetOutcome::kUnchanged},
      {"desktop fill character", 256, SetOutcome::kOutOfRange},
      {"menu background colour", 70000, SetOutcome::kOutOfRange},
      {"menu border colour", 1, SetOutcome::kNoSuchSetting},
  };
  for (const SetCase& c : cases) {
    ScreenAppearance a;
    const ScreenAppearance before = a;
    EXPECT_EQ(a.set(c.name, c.value), c.outcome) << c.name << " = " << c.value;
    if (c.outcome == SetOutcome::kChanged) {
      EXPECT_EQ(a.get(*findScreenSetting(c.name)), c.value) << c.name;
    } else {
      EXPECT_EQ(a, before) << c.name << " = " << c.value << " must leave every setting alone";
    }
  }
}

TEST(ScreenAppearance, TheStartUpSequenceChangesEachSettingOnce) {
  ScreenAppearance a;
  const std::pair<std::string_view, long> startUp[] = {{"desktop background colour", 8},
                                                       {"desktop foreground colour", 8},
                                                       {"desktop fill character", 32},
                                                       {"menu background colour", 1},
                                                       {"menu text colour", 11}};
  for (auto [name, value] : startUp) EXPECT_EQ(a.set(name, value), SetOutcome::kChanged) << name;
  for (auto [name, value] : startUp) EXPECT_EQ(a.set(name, value), SetOutcome::kUnchanged) << name;
  EXPECT_EQ(a.desktopCell(), (Cell{' ', 8, 8}));
  EXPECT_EQ(a.get(ScreenSetting::kMenuAccessKeyColour), 15);
}

}  // namespace
}  // namespace fp::screen
