/*
 * Clicks the six pattern buttons of a loaded Form1 and checks which names File1 then lists, when
 * the disk is read again, and what stays untouched. The fixture puts seven files in the root of C:
 * and starts the form, so each test begins with the first button's pattern, *.*, in force. The
 * disk's count of readings shows whether a click caused a new listing.
 */
#include "selection/pattern_buttons.h"

#include <gtest/gtest.h>

#include "selection_play.h"

namespace fp::testing {
namespace {

using selection::kPatternButtons;

// The order has to match kPatternButtons, since the same index is used for both; it must be below
// 6.
const forms::OptionButton& button(const app::Form1& ui, std::size_t index) {
  const forms::OptionButton* buttons[] = {&ui.Option1, &ui.Option2, &ui.Option3,
                                          &ui.Option4, &ui.Option5, &ui.Option6};
  return *buttons[index];
}

class PatternButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each pattern has at least one match. README, without an extension, is listed only under the
    // first.
    for (const char* name : {"A.TXT", "B.DOC", "C.WRI", "D.EXE", "E.COM", "F.TXT", "README"})
      f.disk().addFile(std::string("C:\\") + name);
    f.start();
  }
  Form1Fixture f;
};

TEST_F(PatternButtons, EachButtonShowsOnlyTheNamesOfItsPattern) {
  using Names = std::vector<std::string>;
  // Indexed like kPatternButtons: row i is what File1 must list after a click on button i.
  const Names shown[] = {
      {"A.TXT", "B.DOC", "C.WRI", "D.EXE", "E.COM", "F.TXT", "README"},
      {"A.TXT", "F.TXT"},
      {"B.DOC"},
      {"C.WRI"},
      {"D.EXE"},
      {"E.COM"},
  };
  // From the last to the first, so that every click changes the pattern.
  for (std::size_t i = kPatternButtons.size(); i-- > 0;) {
    const auto& option = button(f.ui(), i);
    EXPECT_EQ(option.name(), kPatternButtons[i].control);
    EXPECT_EQ(option.caption(), kPatternButtons[i].caption);
    f.clickOn(option, 0, 1);
    EXPECT_TRUE(option.value()) << option.name();
    EXPECT_EQ(f.ui().File1.pattern(), kPatternButtons[i].pattern);
    EXPECT_EQ(shownFiles(f.ui().File1), shown[i]) << option.name();
  }
}

TEST_F(PatternButtons, ThePatternInForceDoesNotReReadTheList) {
  // Taken after the start, so only readings caused by the clicks count.
  const int listings = f.disk().directoryReads();
  f.clickOn(f.ui().Option1, 0, 1);
  EXPECT_EQ(f.disk().directoryReads(), listings);
  f.clickOn(f.ui().Option2, 0, 1);
  EXPECT_EQ(f.disk().directoryReads(), listings + 1);
  f.clickOn(f.ui().Option2, 0, 1);
  EXPECT_EQ(f.disk().directoryReads(), listings + 1);
}

TEST_F(PatternButtons, LeaveTheSelectedOrTypedPathAlone) {
  pickFileAt(f, 0);
  ASSERT_EQ(f.ui().selwipe.text(), "C:\\A.TXT");
  // A.TXT does not match this pattern and leaves the list, yet the path already picked stays.
  f.clickOn(f.ui().Option3, 0, 1);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\A.TXT");

  f.clickOn(f.ui().selwipe);
  // Puts the typed X after the existing text, giving C:\A.TXTX.
  f.user().press(ScriptedUser::Key::kEnd);
  f.user().type("X");
  f.clickOn(f.ui().Option4, 0, 1);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\A.TXTX");
}

// A directory that went (its medium taken out) while it was listed: the condition is reported
// and the program goes on, the listing and the pattern as they were.
TEST_F(PatternButtons, AListingThatFailsIsReportedAndTheProgramGoesOn) {
  f.disk().failDrive('C', 71);
  f.user().answer(Answer::kOk);
  f.clickOn(f.ui().Option2, 0, 1);
  ASSERT_FALSE(f.user().boxes().empty());
  EXPECT_EQ(f.user().boxes().back().text, "DISK NOT READY");
  EXPECT_EQ(f.user().exitStatus(), std::nullopt);
  // The new pattern was not kept, so the second click on Option2 is again a change and reads the
  // list, now that 0 has cleared the drive's failure.
  EXPECT_EQ(f.ui().File1.pattern(), "*.*");
  f.disk().failDrive('C', 0);
  f.clickOn(f.ui().Option2, 0, 1);
  EXPECT_EQ(shownFiles(f.ui().File1), (std::vector<std::string>{"A.TXT", "F.TXT"}));
}

}  // namespace
}  // namespace fp::testing
