// Faults of the disk in every stage of a wipe: the message, the decision, file 3 closed, and
// where a retry goes on. Before the rename a retry repeats the step that failed; after it the
// overwrite starts again from position 1 of a freshly opened buffer file. The removal is
// reported only once the target's content has been overwritten and its name has gone.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/latin1_names.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::RecordedWrite;
using disk::Refusal;
using disk::testing::readAll;
using testing::Answer;
using testing::latin1Names;
using testing::WipeForm;

constexpr std::size_t kSize = 5000;  // five blocks
const std::string kRemoved = "C:\\A.TXT HAS BEEN REMOVED";

std::string original() {
  std::string text(kSize, 'x');
  for (std::size_t i = 0; i < kSize; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

std::vector<RecordedWrite> wholePlan() {
  std::vector<RecordedWrite> writes;
  for (std::int64_t k = 0; k < 5; ++k) writes.push_back({1000 * k, 1000});
  return writes;
}

// A target beside a witness link, and what the disk and the form showed when the removal was
// reported.
class FaultedWipe {
 public:
  FaultedWipe() {
    target_ = w_.drives().write('C', "a.txt", original());
    fs::create_hard_link(target_, witness());
    w_.form().whenBoxShows([this](const forms::MessageBoxShown& box) {
      if (box.text != kRemoved) return;
      targetAtReport_ = fs::exists(target_);
      witnessAtReport_ = readAll(witness());
    });
    w_.start();
    warning_ = w_.warning("C:\\A.TXT");
    w_.faults().clearRecord();
  }
  // Presses WIPE and answers OK to the warning and to `boxes` boxes after it.
  void press(int boxes) {
    w_.pressWipe("C:\\A.TXT",
                 std::vector<Answer>(static_cast<std::size_t>(boxes) + 1, Answer::kOk));
  }
  // The boxes after the warning.
  std::vector<std::string> shown() {
    auto texts = w_.shown();
    EXPECT_EQ(texts.at(0), warning_);
    texts.erase(texts.begin());
    return texts;
  }
  fs::path witness() { return w_.drives().root('C') / "witness"; }
  fs::path buffer() { return w_.drives().root('C') / "SCRIVOLD.BFR"; }

  WipeForm w_;
  std::string warning_;
  fs::path target_;
  bool targetAtReport_ = true;
  std::string witnessAtReport_;
};

struct Place {
  const char* name;
  HostOperation operation;
  int nth;
  bool afterRename;
};
// The host calls of a wipe, in order: the check opens the target (open 1), once, and opens
// file 2 as a second descriptor of it (duplicate 1); the clearing looks at the buffer name and
// finds nothing to clear (no file is made there); the rename; the reopen as file 3 (duplicate
// 2); five writes; the sync; the deletion (delete 1).
constexpr Place kPlaces[] = {
    {"the existence check", HostOperation::openFile, 1, false},
    {"the rename", HostOperation::rename, 1, false},
    {"the reopen", HostOperation::duplicate, 2, true},
    {"the middle of the overwrite", HostOperation::write, 3, true},
    {"the delete", HostOperation::removeFile, 1, true},
};

struct Fault {
  Refusal refusal;
  const char* message;
  bool retry;
};
constexpr Fault kFaults[] = {
    {Refusal::writeProtected, "PERMISSION DENIED CHECK DISK FOR WRITE PROTECTION\n\rTHEN PRESS OK",
     true},
    {Refusal::notReady, "DISK NOT READY CHECK DRIVE DOOR\n\rTHEN PRESS OK", true},
    {Refusal::unknownMedium, "DISK-MEDIA ERROR INSERT NEW DISK\n\rTHEN PRESS OK", true},
    {Refusal::diskFull, "DISK FULL INSERT FORMATTED DISK\n\rTHEN PRESS OK", true},  // writes only
    {Refusal::deviceError, "DEVICE I/O ERROR OPERATION TERMINATED", false},
};

// A retry box after the rename says where the file lies, before its instruction.
std::string withBufferLine(const std::string& retryMessage) {
  const std::string press = "\n\rTHEN PRESS OK";
  return retryMessage.substr(0, retryMessage.size() - press.size()) +
         "\n\rTHE FILE NOW LIES IN C:\\SCRIVOLD.BFR" + press;
}

TEST(WipeFaults, ARetryConditionIsRetriedAndTheWipeCompletesForReal) {
  for (const Place& place : kPlaces) {
    for (const Fault& fault : kFaults) {
      if (!fault.retry) continue;
      if (fault.refusal == Refusal::diskFull && place.operation != HostOperation::write) continue;
      const std::string where = std::string(place.name) + ", " + fault.message;
      FaultedWipe f;
      f.w_.faults().failCall(place.operation, place.nth, fault.refusal);
      f.press(2);
      const std::string message =
          place.afterRename ? withBufferLine(fault.message) : std::string(fault.message);
      ASSERT_EQ(f.shown(), (std::vector<std::string>{message, kRemoved})) << where;
      EXPECT_FALSE(f.targetAtReport_) << where;
      EXPECT_EQ(f.witnessAtReport_, std::string(kSize, ' ')) << where;
      EXPECT_FALSE(fs::exists(f.buffer())) << where;
      EXPECT_FALSE(f.w_.files().isOpen(3)) << where;
      const auto& writes = f.w_.faults().writes();
      ASSERT_GE(writes.size(), 5u) << where;
      // The last overwrite ran whole from the first byte of the buffer file.
      EXPECT_EQ(std::vector<RecordedWrite>(writes.end() - 5, writes.end()), wholePlan()) << where;
      if (place.afterRename) {
        EXPECT_EQ(f.w_.faults().calls(HostOperation::rename), 1) << where;
        EXPECT_EQ(f.w_.faults().calls(HostOperation::openFile), 1) << where << ": opened once";
        EXPECT_EQ(f.w_.faults().calls(HostOperation::duplicate), 3) << where << ": a fresh file 3";
      } else {
        EXPECT_EQ(writes.size(), 5u) << where << ": nothing overwritten before the rename";
        EXPECT_EQ(f.w_.faults().calls(HostOperation::rename),
                  place.operation == HostOperation::rename ? 2 : 1)
            << where;
      }
    }
  }
}

TEST(WipeFaults, AMidOverwriteRetryStartsAgainAtPositionOne) {
  FaultedWipe f;
  f.w_.faults().failCall(HostOperation::write, 3, Refusal::notReady);
  f.press(2);
  std::vector<RecordedWrite> expected = {{0, 1000}, {1000, 1000}};
  for (const auto& w : wholePlan()) expected.push_back(w);
  EXPECT_EQ(f.w_.faults().writes(), expected);
}

TEST(WipeFaults, AnEndingConditionLeavesWhatItsStageLeftAndFile3Closed) {
  const std::string firstTwoBlocks = std::string(2000, ' ') + original().substr(2000);
  const struct {
    const Place& place;
    const char* underOwnName;  // nullptr: the name has gone
    const char* underBuffer;
  } expected[] = {
      {kPlaces[0], "original", nullptr}, {kPlaces[1], "original", nullptr},
      {kPlaces[2], nullptr, "original"}, {kPlaces[3], nullptr, "first two blocks"},
      {kPlaces[4], nullptr, "spaces"},
  };
  const auto contentOf = [&](const std::string& what) {
    return what == "original" ? original()
           : what == "spaces" ? std::string(kSize, ' ')
                              : firstTwoBlocks;
  };
  for (const auto& e : expected) {
    for (const Fault& fault : kFaults) {
      if (fault.retry) continue;
      const std::string where = std::string(e.place.name) + ", " + fault.message;
      FaultedWipe f;
      f.w_.faults().failCall(e.place.operation, e.place.nth, fault.refusal);
      f.press(1);
      const std::string lies =
          e.underOwnName == nullptr ? "\n\rTHE FILE NOW LIES IN C:\\SCRIVOLD.BFR" : "";
      EXPECT_EQ(f.shown(), std::vector<std::string>{fault.message + lies}) << where;
      EXPECT_FALSE(f.w_.files().isOpen(3)) << where;
      if (e.underOwnName != nullptr) {
        EXPECT_EQ(readAll(f.target_), contentOf(e.underOwnName)) << where;
        EXPECT_FALSE(fs::exists(f.buffer())) << where;
      } else {
        EXPECT_FALSE(fs::exists(f.target_)) << where;
        EXPECT_EQ(readAll(f.buffer()), contentOf(e.underBuffer)) << where;
      }
    }
  }
}

TEST(WipeFaults, WhileAFailureBoxWaitsEndingsAreHeldAndTheNoteSaysWhereTheFileLies) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.name);
    FaultedWipe f;
    terminal::HeadlessBackend& backend = f.w_.form().backend();
    std::string noteAtBox = "no box";
    bool heldAtBox = false;
    f.w_.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (box.text.find("THEN PRESS OK") == std::string::npos) return;
      noteAtBox = backend.note();
      heldAtBox = backend.held();
    });
    f.w_.faults().failCall(place.operation, place.nth, Refusal::notReady);
    f.press(2);  // the retry box, then the report
    EXPECT_TRUE(heldAtBox);
    EXPECT_EQ(noteAtBox, place.afterRename
                             ? "filepurge: the wipe did not end: the file now lies in "
                               "C:\\SCRIVOLD.BFR\n"
                             : "");
    EXPECT_EQ(backend.holds(), (std::vector<bool>{true, false}));
    EXPECT_EQ(backend.note(), "") << "the file is gone";
  }
}

// Until the screen shows `text` on one row and WAITING FOR THE DISK on the next, or 5 s; from
// the thread of a host call that the disk takes long over.
bool waitBoxShows(FaultedWipe& f, const std::string& text) {
  return f.w_.form().backend().waitForPresented(
      [&](const screen::ScreenBuffer& s) {
        return testing::screenShows(s, text) && testing::screenShows(s, "WAITING FOR THE DISK");
      },
      std::chrono::seconds(5));
}

TEST(WipeFaults, AStepThatKeepsTheUserWaitingOnTheDiskSaysWhatItWaitsFor) {
  // Steps that show nothing of themselves, before the overwrite and after it.
  const struct {
    const char* name;
    HostOperation operation;
    int nth;
  } slow[] = {
      {"the existence check's open", HostOperation::openFile, 1},
      {"the sync of the directory after the delete", HostOperation::syncDirectory, 2},
  };
  for (const auto& s : slow) {
    SCOPED_TRACE(s.name);
    FaultedWipe f;
    bool boxWhileWaiting = false;
    f.w_.faults().beforeCall(s.operation, s.nth,
                             [&] { boxWhileWaiting = waitBoxShows(f, "WIPING C:\\A.TXT"); });
    f.press(1);
    EXPECT_TRUE(boxWhileWaiting);
    EXPECT_EQ(f.shown(), std::vector<std::string>{kRemoved});
    EXPECT_FALSE(testing::screenShows(f.w_.form().backend().screen(), "WAITING FOR"));
  }
}

TEST(WipeFaults, AClosingThatKeepsTheUserWaitingAfterAFailureSaysWhatItWaitsFor) {
  // The overwrite stops (the drive not ready); after OK the buffer file is made durable and
  // closed before the retry, which a disk in trouble may take long over.
  FaultedWipe f;
  f.w_.faults().failCall(HostOperation::write, 3, Refusal::notReady);
  bool boxWhileClosing = false;
  f.w_.faults().beforeCall(HostOperation::sync, 1,
                           [&] { boxWhileClosing = waitBoxShows(f, "CLOSING C:\\SCRIVOLD.BFR"); });
  f.press(2);
  EXPECT_TRUE(boxWhileClosing);
  EXPECT_EQ(f.shown(),
            (std::vector<std::string>{
                withBufferLine("DISK NOT READY CHECK DRIVE DOOR\n\rTHEN PRESS OK"), kRemoved}));
  EXPECT_FALSE(testing::screenShows(f.w_.form().backend().screen(), "WAITING FOR"));
}

// The note reaches the terminal in its locale's charset: in a Latin-1 locale a directory of
// Latin-1 bytes is written in Latin-1 (RÉSUMÉS).
TEST(WipeFaults, TheNoteIsWrittenInTheLocalesCharset) {
  WipeForm w({}, "", latin1Names());
  w.drives().write('C', "r\xE9sum\xE9s/a.txt", "secret");
  std::string noteAtBox = "no box";
  w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text.find("THEN PRESS OK") != std::string::npos) noteAtBox = w.form().backend().note();
  });
  w.start();
  w.faults().failCall(HostOperation::write, 1, Refusal::notReady);
  w.pressWipe("C:\\R\x90SUM\x90S\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  EXPECT_EQ(
      noteAtBox,
      "filepurge: the wipe did not end: the file now lies in C:\\R\xC9SUM\xC9S\\SCRIVOLD.BFR\n");
}

TEST(WipeFaults, AFaultThatNeverClearsEndsTheWipeAfterTenRetries) {
  FaultedWipe f;
  f.w_.faults().failFrom(HostOperation::rename, 1, Refusal::notReady);
  f.press(11);  // ten retries and the end
  std::vector<std::string> expected(10, "DISK NOT READY CHECK DRIVE DOOR\n\rTHEN PRESS OK");
  expected.push_back("DISK NOT READY OPERATION TERMINATED");
  EXPECT_EQ(f.shown(), expected);
  EXPECT_EQ(f.w_.faults().calls(HostOperation::rename), 11);
  EXPECT_EQ(readAll(f.target_), original());
  EXPECT_EQ(f.w_.form().user().answersLeft(), 0);
}

// Where the content lies is told as it is when it is told: a directory moved while a retry box
// waits is followed to its new place; the note for the end of the program gives the Linux path
// where the DOS path holds an alias of this run, which names nothing once the program has ended.
TEST(WipeFaults, WhereTheFileLiesIsToldAsItIsNowAndInANoteThatOutlivesTheProgram) {
  const struct {
    const char* movedTo;
    const char* shown;
    bool aliased;
  } cases[] = {{"e", "C:\\E\\SCRIVOLD.BFR", false},
               {"a long name", "C:\\ALONGN~1\\SCRIVOLD.BFR", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.movedTo);
    WipeForm w;
    w.drives().write('C', "d/a.txt", std::string(5000, 'x'));
    terminal::HeadlessBackend& backend = w.form().backend();
    std::vector<std::string> notes;
    w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (box.text.find("THEN PRESS OK") == std::string::npos) return;
      notes.push_back(backend.note());
      if (notes.size() == 1)
        fs::rename(w.drives().root('C') / "d", w.drives().root('C') / c.movedTo);
    });
    w.start();
    w.faults().failCall(HostOperation::write, 3, Refusal::notReady);
    w.faults().failCall(HostOperation::write, 8, Refusal::notReady);  // the retry's third
    w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk, Answer::kOk});
    const auto shown = w.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], "DISK NOT READY CHECK DRIVE DOOR\n\rTHE FILE NOW LIES IN " +
                            std::string(c.shown) + "\n\rTHEN PRESS OK");
    EXPECT_EQ(shown[3], "C:\\D\\A.TXT HAS BEEN REMOVED");
    ASSERT_EQ(notes.size(), 2u);
    const std::string hostPath = (w.drives().root('C') / c.movedTo / "SCRIVOLD.BFR").string();
    EXPECT_EQ(notes[1], "filepurge: the wipe did not end: the file now lies in " +
                            (c.aliased ? hostPath : std::string(c.shown)) + "\n");
  }
}

// A signal that comes during the wipe ends the program before the removal message: the note
// says then that the file was removed.
TEST(WipeFaults, OnceTheFileIsGoneTheNoteSaysItWasRemoved) {
  FaultedWipe f;
  std::string noteAtReport = "no report";
  f.w_.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text == kRemoved) noteAtReport = f.w_.form().backend().note();
  });
  f.press(1);
  EXPECT_EQ(noteAtReport, "filepurge: the wipe ended: C:\\A.TXT has been removed\n");
  EXPECT_EQ(f.w_.form().backend().note(), "");
}

}  // namespace
}  // namespace fp::wipe
