// Work that must not be cut half-way: the toolkit keeps the endings that come meanwhile and acts
// on them when the work is done, or as soon as a box waits for the user; the note of where a
// file lies is there exactly while the work says so, and stays when an exception ends it.
#include "platform/forms/endings_held.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "conditions/condition.h"
#include "platform/forms/toolkit_harness.h"

namespace {

using fp::ProgramEnd;
using fp::forms::EndingsHeld;
using fp::terminal::Ending;
using fp::testing::Answer;
using fp::testing::ToolkitHarness;

const Ending kTerm{SIGTERM, 128 + SIGTERM};
const Ending kInputEnded{0, fp::terminal::kInputEndedStatus};

TEST(EndingsHeld, HoldsWhileItLivesAndNests) {
  ToolkitHarness h;
  {
    EndingsHeld outer(h.toolkit);
    EXPECT_TRUE(h.backend.held());
    { EndingsHeld inner(h.toolkit); }
    EXPECT_TRUE(h.backend.held()) << "the outer work still runs";
  }
  EXPECT_FALSE(h.backend.held());
  EXPECT_EQ(h.backend.holds(), (std::vector<bool>{true, false}));
}

TEST(EndingsHeld, AnEndingThatCameMeanwhileEndsTheProgramWhenTheWorkIsDone) {
  for (const Ending& ending : {kTerm, kInputEnded}) {
    SCOPED_TRACE(ending.status);
    ToolkitHarness h;
    EndingsHeld held(h.toolkit);
    h.backend.endBy(ending);
    std::optional<ProgramEnd> end;
    try {
      held.release();
    } catch (const ProgramEnd& e) {
      end = e;
    }
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, ending.signal);
    EXPECT_EQ(end->status, ending.status);
    EXPECT_FALSE(h.backend.held());
  }
}

TEST(EndingsHeld, ABoxThatWaitsMeanwhileEndsTheProgramAndKeepsTheNote) {
  for (const Ending& ending : {kTerm, kInputEnded}) {
    SCOPED_TRACE(ending.status);
    ToolkitHarness h;
    h.user.answer(Answer::kOk);
    std::optional<ProgramEnd> end;
    try {
      EndingsHeld held(h.toolkit);
      held.noteFrom([] { return std::optional<std::string>("the file lies in C:\\SCRIVOLD.BFR"); });
      h.backend.endBy(ending);
      h.toolkit.messageBox("DISK FULL INSERT FORMATTED DISK");
    } catch (const ProgramEnd& e) {
      end = e;
    }
    ASSERT_TRUE(end) << "the box is never answered";
    EXPECT_EQ(end->signal, ending.signal);
    EXPECT_EQ(h.user.answersLeft(), 1);
    EXPECT_EQ(h.backend.note(), "the file lies in C:\\SCRIVOLD.BFR") << "written as it ends";
  }
}

TEST(EndingsHeld, TheNoteFollowsItsSourceAndGoesWithTheWork) {
  ToolkitHarness h;
  std::optional<std::string> where;
  {
    EndingsHeld held(h.toolkit);
    held.noteFrom([&] { return where; });
    EXPECT_EQ(h.backend.note(), "");
    where = "renamed";
    held.refreshNote();
    EXPECT_EQ(h.backend.note(), "renamed");
    where.reset();
    held.release();
    EXPECT_EQ(h.backend.note(), "") << "deleted: nothing left to tell";
    where = "again";
  }
  EXPECT_EQ(h.backend.note(), "");
}

TEST(EndingsHeld, AnEndingLetGoWithoutReleaseEndsTheProgramAtTheNextWait) {
  ToolkitHarness h;
  { EndingsHeld held(h.toolkit); }  // a wipe that ended by a failure
  h.backend.endBy(kTerm);
  h.user.answer(Answer::kOk);
  EXPECT_THROW(h.toolkit.messageBox("A:\\LETTER.TXT HAS BEEN REMOVED"), ProgramEnd);
}

}  // namespace
