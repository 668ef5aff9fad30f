// The WIPE button on the real Form1 over a real disk: the refusal, the warning and what each
// answer to it leads to.

#include "wipe/wipe_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/temp_dir.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

using disk::testing::readAll;
using testing::Answer;
using testing::WipeForm;

// Presses WIPE through a WipeForm with a scripted list of answers, then checks the boxes shown,
// the files on C: and the names in File1. The tests of File1 write late.txt after start(), so its
// presence in listed() tells whether the press refreshed the list. Content hashes are taken after
// that write and before the press, so the late file belongs to the baseline.
bool lists(const std::vector<std::string>& items, const std::string& name) {
  return std::find(items.begin(), items.end(), name) != items.end();
}

TEST(WipeButton, AnEmptyPathBoxIsRefusedAndNothingElseHappens) {
  WipeForm w;
  w.drives().write('C', "a.txt", "keep");
  w.start();
  w.drives().write('C', "late.txt");  // only a refresh of File1 would show it
  const auto before = testing::contentHashes(w.drives().root('C'));
  w.pressWipe("", {Answer::kOk});
  // Fatal on a mismatch, because box(0) below needs a box to have been shown.
  ASSERT_EQ(w.shown(), std::vector<std::string>{"FILE MUST BE SELECTED TO CONTINUE PROCESSING"});
  EXPECT_EQ(w.box(0).title, "");
  EXPECT_EQ(w.box(0).buttons, forms::Buttons::kOk);
  EXPECT_EQ(testing::contentHashes(w.drives().root('C')), before);
  // The comparison is case-sensitive: late.txt is listed as LATE.TXT, and the lower-case name
  // would pass here even after a refresh.
  EXPECT_FALSE(lists(w.listed(), "LATE.TXT")) << "File1 was refreshed";
}

TEST(WipeButton, TheWarningNamesThePathIndentedUnderItsThirdLine) {
  const struct {
    std::string path;
    std::size_t indent;
  } cases[] = {
      {"C:\\ABC.TXT", 16},
      {"C:\\ABCDE.TXT", 14},
      {"C:\\ONE\\TWO\\THREE\\FOUR\\FIVE\\SIX\\SEVEN.TXT", 0},
  };
  WipeForm w;
  w.start();
  for (const auto& c : cases) {
    // Ties each row's indent to its path length. The rows fit 26 minus the length, floored at
    // zero: 26 - 10 = 16, 26 - 12 = 14, and 40 characters leave no indent.
    ASSERT_EQ(c.path.size(), c.indent == 16 ? 10u : c.indent == 14 ? 12u : 40u);
    w.pressWipe(c.path, {Answer::kCancel});
    ASSERT_EQ(w.shown().size(), 1u) << c.path;
    EXPECT_EQ(w.box(0).title, "WARNING!");
    EXPECT_EQ(w.box(0).buttons, forms::Buttons::kOkCancel);
    EXPECT_EQ(w.box(0).text, warningText(c.path));
    // The carriage returns on both sides make the match exact: one space too many or too few
    // fails.
    const std::string second = "\r" + std::string(c.indent, ' ') + c.path + "\r";
    EXPECT_NE(w.box(0).text.find(second), std::string::npos) << c.path;
  }
}

TEST(WipeButton, CancelEscapeAndTheCloseMarkTouchNothing) {
  for (Answer answer : {Answer::kCancel, Answer::kEscape, Answer::kCloseMark}) {
    WipeForm w;
    const auto target = w.drives().write('C', "a.txt", "keep");
    w.start();
    w.drives().write('C', "late.txt");
    const auto before = testing::contentHashes(w.drives().root('C'));
    const std::string warning = w.warning("C:\\A.TXT");
    w.pressWipe("C:\\A.TXT", {answer});
    EXPECT_EQ(w.shown(), std::vector<std::string>{warning});
    EXPECT_EQ(testing::contentHashes(w.drives().root('C')), before);
    EXPECT_EQ(readAll(target), "keep");
    EXPECT_FALSE(lists(w.listed(), "LATE.TXT")) << "File1 was refreshed";
    // Catches a write that puts back the same bytes, which the hashes would miss.
    EXPECT_EQ(w.faults().writes().size(), 0u);
  }
}

TEST(WipeButton, OnlySpacesAreNotEmptyTheWipeReportsAnEmptyNameAndFile1IsRefreshed) {
  WipeForm w;
  w.drives().write('C', "a.txt", "keep");
  w.start();
  w.drives().write('C', "late.txt");
  // The first OK accepts the warning, the second closes the error box.
  w.pressWipe("   ", {Answer::kOk, Answer::kOk});
  ASSERT_EQ(w.shown(), (std::vector<std::string>{warningText("   "),
                                                 "BAD FILE NAME OR NUMBER OPERATION TERMINATED"}));
  EXPECT_EQ(w.box(1).title, "");
  EXPECT_EQ(w.box(1).buttons, forms::Buttons::kOk);
  EXPECT_EQ(w.ui().selwipe.text(), "") << "the trimmed path is written back";
  EXPECT_TRUE(lists(w.listed(), "LATE.TXT")) << "File1 was not refreshed";
  EXPECT_EQ(readAll(w.drives().root('C') / "a.txt"), "keep");
}

}  // namespace
}  // namespace fp::wipe
