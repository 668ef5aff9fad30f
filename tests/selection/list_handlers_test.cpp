/*
 * Drives a loaded Form1 by scripted mouse clicks and keys, and checks how Drive1, Dir1, File1 and
 * selwipe follow one another, both when a change succeeds and when the disk raises a condition
 * half way. The disk is either in memory, with subclasses that fail or take time on demand, or
 * temporary directories where a drive can lose its medium. A test fills the disk before start(),
 * since the first listing is read there, and queues an answer for each expected report before the
 * click that causes it. Box 0 is the caution box shown at the start, so reports count from 1.
 */
#include "selection/list_handlers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "selection_play.h"

namespace fp::testing {
namespace {

using disk::DriveKind;
using Names = std::vector<std::string>;

// A failure report: the upper-cased text, OK alone, no title.
void expectReport(const forms::MessageBoxShown& box, const std::string& text) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(box.buttons, forms::Buttons::kOk);
}

// The in-memory disk, with a path that a list forms or the current directory made to fail on
// demand.
class FailingDisk : public FakeListServices {
 public:
  // The condition that the path formed after `pathsBeforeFailure` more raises.
  ConditionNumber failPath = 0;
  // Counts down only while failPath is set, so paths formed while loading the form do not use it
  // up.
  int pathsBeforeFailure = 0;
  ConditionNumber failCurrentDirectory = 0;

  std::string formListPath(std::string_view cleaned, std::string_view listPath) override {
    // With failPath 57 and a count of 1, the first path finds 1, leaves 0 and is formed as usual;
    // the second finds 0 and raises 57. The exchange clears failPath before raising, so the
    // failure comes once and later paths are formed normally.
    if (failPath != 0 && pathsBeforeFailure-- == 0) raise(std::exchange(failPath, 0));
    return FakeListServices::formListPath(cleaned, listPath);
  }
  std::string currentDirectory(char letter) override {
    // Unlike failPath this stays set, so each later request for a current directory raises it too,
    // whatever the letter.
    if (failCurrentDirectory) raise(failCurrentDirectory);
    return FakeListServices::currentDirectory(letter);
  }
};

// The in-memory disk, each reading of which takes 400 ms by the toolkit's clock, telling how
// many entries it has read every 100 ms.
class SlowDisk : public FakeListServices {
 public:
  // Moves only inside read(), so the times in a test are exact and nothing really waits.
  terminal::Clock::time_point now{};
  std::unique_ptr<forms::DirectoryListing> read(std::string_view path,
                                                const forms::ReadingWatch& watch) override {
    // Reports 25000, 50000, 75000 and 100000 entries at 100, 200, 300 and 400 ms. The test below
    // expects the box to appear first with 75000, that is at the 300 ms report.
    for (std::int64_t step = 1; step <= 4; ++step) {
      now += std::chrono::milliseconds(100);
      watch(step * 25'000);
    }
    return FakeListServices::read(path, watch);
  }
};

// Looks at one row at a time, so a text that wraps onto the next row is not found.
bool showsText(const screen::ScreenBuffer& screen, std::string_view text) {
  for (int row = 0; row < screen::kRows; ++row) {
    std::string line;
    for (int col = 0; col < screen::kColumns; ++col)
      line += static_cast<char>(screen.at(row, col).ch);
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ListReading, ALongReadingShowsABoxThatGoesBeforeTheListsShowWhatWasRead) {
  SlowDisk disk;
  disk.addDrive("C:", "C:\\");
  disk.addFile("C:\\DOCS\\LETTER.TXT");
  Form1Fixture f(disk);
  // The clock and the recording must be in place before start(), because the first slow reading
  // happens during it.
  f.backend().setClock([&] { return disk.now; });
  f.recordScreens();
  f.start();
  const auto& screens = f.screensPresented();
  // Gives the index of the first recorded screen at or after `from` that shows the text, or
  // screens.size() when there is none. Indexes compare as points in time, which is how the order
  // of box, form and lists is checked.
  const auto firstWith = [&](std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < screens.size(); ++i)
      if (showsText(screens[i], text)) return i;
    return screens.size();
  };
  // At the start: after the caution box, before the form.
  const std::size_t startBox = firstWith("READING C:\\");
  ASSERT_LT(startBox, screens.size()) << "no box while the working directory was read";
  EXPECT_GT(startBox, firstWith("CAUTION!"));
  EXPECT_TRUE(showsText(screens[startBox], "75000 ENTRIES")) << "the count when it was due";
  EXPECT_LT(startBox, firstWith("WIPE"));
  EXPECT_FALSE(showsText(screens.back(), "READING"));

  // Opening a directory: the box, then the lists without it.
  const std::size_t before = screens.size();
  // Entry 0 of Dir1 is the root, so entry 1 is DOCS. Searching from `before` leaves out the
  // screens of the start, which had a reading box of their own.
  openDirectoryAt(f, 1);
  const std::size_t box = firstWith("READING C:\\DOCS", before);
  ASSERT_LT(box, screens.size());
  EXPECT_LT(box, firstWith("LETTER.TXT", before));
  EXPECT_FALSE(showsText(screens.back(), "READING"));
  EXPECT_TRUE(showsText(screens.back(), "LETTER.TXT"));
  EXPECT_EQ(disk.directoryReads(), 2) << "one reading each time, for Dir1 and File1";
}

// Both files have the same name, so only the directory part of selwipe can show which one was
// picked.
TEST(FileClick, PutsTheFullPathOfThePickedFileIntoSelwipe) {
  Form1Fixture f;
  f.disk().addFile("C:\\README.TXT");
  f.disk().addFile("C:\\DOCS\\README.TXT");
  f.start();
  pickFileAt(f, 0);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\README.TXT");
  openDirectoryAt(f, 1);  // DOCS
  ASSERT_EQ(f.ui().Dir1.path(), "C:\\DOCS");
  pickFileAt(f, 0);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\DOCS\\README.TXT");
  EXPECT_EQ(f.user().boxes().size(), 1u) << "the caution box alone";
}

TEST(FileClick, WithoutACurrentItemGivesTheDirectoryAndABackslash) {
  Form1Fixture f;
  f.disk().addFile("C:\\DOCS\\README.TXT");
  f.start();
  const auto clickWithoutItem = [&] {
    // A mouse click on an entry would make it current, so the event is fired directly while no
    // item is.
    ASSERT_EQ(f.ui().File1.listIndex(), -1);
    f.user().run([&] { f.ui().File1.fire(forms::Event::kClick); });
  };
  clickWithoutItem();
  // The root already ends in a backslash and gets no second one, while C:\DOCS below has one
  // added.
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\");
  openDirectoryAt(f, 1);
  clickWithoutItem();
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\DOCS\\");
}

TEST(DirectoryChange, EmptiesSelwipeAlsoOfTypedTextAndFile1Follows) {
  Form1Fixture f;
  f.disk().addFile("C:\\ROOT.TXT");
  f.disk().addFile("C:\\DOCS\\LETTER.TXT");
  f.start();
  // Typed keys go to the control with the focus, so without this the text could land elsewhere and
  // the test would prove nothing.
  ASSERT_TRUE(f.ui().selwipe.hasFocus());
  f.user().type("A:\\TYPED.TXT");
  ASSERT_EQ(f.ui().selwipe.text(), "A:\\TYPED.TXT");
  openDirectoryAt(f, 1);
  EXPECT_EQ(f.ui().selwipe.text(), "");
  EXPECT_EQ(f.ui().File1.path(), "C:\\DOCS");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"LETTER.TXT"});

  pickFileAt(f, 0);
  ASSERT_EQ(f.ui().selwipe.text(), "C:\\DOCS\\LETTER.TXT");
  openDirectoryAt(f, 0);  // back to the root
  EXPECT_EQ(f.ui().selwipe.text(), "");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"ROOT.TXT"});
}

TEST(DirectoryChange, AFailureIsReportedAndFile1KeepsItsListingAndItsFilesPaths) {
  FailingDisk disk;
  disk.addDrive("C:", "C:\\");
  disk.addFile("C:\\README.TXT");
  disk.addFile("C:\\DOCS\\README.TXT");
  Form1Fixture f(disk);
  f.start();
  // Dir1 forms its path; File1, told to take it, fails.
  disk.failPath = 57;
  // One path is let through for Dir1 and the next, File1's, raises 57. That leaves the two lists
  // on different directories, Dir1 on C:\DOCS and File1 on C:\.
  disk.pathsBeforeFailure = 1;
  f.user().answer(Answer::kOk);
  openDirectoryAt(f, 1);
  ASSERT_EQ(f.user().boxes().size(), 2u);
  expectReport(f.user().boxes()[1], "DEVICE I/O ERROR");
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\DOCS");
  EXPECT_EQ(f.ui().File1.path(), "C:\\");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"README.TXT"});

  // The name is joined to the directory it was listed from, never to one it is not in.
  pickFileAt(f, 0);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\README.TXT");
}

TEST(DriveChange, ADriveWithoutAMediumIsReportedAndEverythingStaysAsItWas) {
  RealDiskForm r({{DriveKind::removable, ""}});
  r.drives.write('C', "docs/readme.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  openDirectoryAt(f, 1);
  pickFileAt(f, 0);
  ASSERT_EQ(f.ui().selwipe.text(), "C:\\DOCS\\README.TXT");

  r.drives.takeOutMedium('D');
  f.user().answer(Answer::kOk);
  chooseDrive(f, 1);
  ASSERT_EQ(f.user().boxes().size(), 2u);
  expectReport(f.user().boxes()[1], "DISK NOT READY");
  EXPECT_EQ(f.ui().Drive1.drive(), "C:");
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\DOCS");
  EXPECT_EQ(f.ui().File1.path(), "C:\\DOCS");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"README.TXT"});
  // The path box is the exception to what stays: it held C:\DOCS\README.TXT and is empty after the
  // failed change.
  EXPECT_EQ(f.ui().selwipe.text(), "");

  // With the medium back, the drive can be chosen.
  r.drives.putBackMedium('D');
  // No answer is queued here, as the change must succeed without a further box; the count of 2
  // below confirms it.
  chooseDrive(f, 1);
  EXPECT_EQ(f.ui().Drive1.drive(), "D:");
  EXPECT_EQ(f.ui().Dir1.path(), "D:\\");
  EXPECT_EQ(f.user().boxes().size(), 2u);
}

TEST(DriveChange, ComingBackToCShowsItsCurrentDirectoryNotTheOneLeft) {
  RealDiskForm r({{DriveKind::fixed, "DATA"}}, "home");
  r.drives.mkdir('C', "home/work");
  r.drives.write('C', "home/start.txt");
  r.drives.write('D', "data.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  ASSERT_EQ(f.ui().Dir1.path(), "C:\\HOME");
  openDirectoryAt(f, 2);  // C:\, HOME, WORK
  ASSERT_EQ(f.ui().Dir1.path(), "C:\\HOME\\WORK");

  chooseDrive(f, 1);
  EXPECT_EQ(f.ui().Drive1.drive(), "D: [DATA]");
  EXPECT_EQ(f.ui().Dir1.path(), "D:\\");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"DATA.TXT"});

  // Opening WORK in Dir1 did not change the current directory of C:, which is still HOME, so
  // coming back shows HOME.
  chooseDrive(f, 0);
  EXPECT_EQ(f.ui().Drive1.drive(), "C:");
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\HOME");
  EXPECT_EQ(f.ui().File1.path(), "C:\\HOME");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"START.TXT"});
  EXPECT_EQ(f.user().boxes().size(), 1u);
}

// From D:, a drive without a medium: the failure handler sets Drive1 back to C, whose change
// handler runs again nested and moves Dir1 to C's current directory; when that directory has
// gone, the nested run reports it under its own failure handler and Dir1 stays on D:.
TEST(DriveChange, AfterAFailureTheHandlerRunsAgainNestedForTheCurrentDrive) {
  // `reports` holds the texts in the order the boxes appear, and its length also sets how many
  // answers are queued and how many boxes are expected.
  struct Case {
    bool currentDirectoryGone;
    Names reports;
    const char* dir1;
  };
  const Case cases[] = {
      {false, {"DISK NOT READY"}, "C:\\HOME"},
      {true, {"DISK NOT READY", "PATH NOT FOUND"}, "D:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currentDirectoryGone ? "current directory gone" : "current directory there");
    RealDiskForm r({{DriveKind::fixed, "DATA"}, {DriveKind::removable, ""}}, "home");
    r.form.start();
    Form1Fixture& f = r.form;
    chooseDrive(f, 1);
    ASSERT_EQ(f.ui().Dir1.path(), "D:\\");
    r.drives.takeOutMedium('E');
    // Done while Dir1 stands on D:, so only the return to C: meets the missing directory. The
    // remove works because home is empty; it would fail on a directory with entries.
    if (c.currentDirectoryGone) std::filesystem::remove(r.drives.root('C') / "home");
    // All the boxes come up within the single chooseDrive below, so their answers have to be
    // queued beforehand.
    for (std::size_t i = 0; i < c.reports.size(); ++i) f.user().answer(Answer::kOk);
    chooseDrive(f, 2);
    ASSERT_EQ(f.user().boxes().size(), 1 + c.reports.size());
    for (std::size_t i = 0; i < c.reports.size(); ++i)
      expectReport(f.user().boxes()[1 + i], c.reports[i]);
    EXPECT_EQ(f.ui().Drive1.drive(), "C:");
    EXPECT_EQ(f.ui().Dir1.path(), c.dir1);
    EXPECT_EQ(f.ui().File1.path(), c.dir1);
    EXPECT_EQ(f.ui().selwipe.text(), "");
    EXPECT_FALSE(f.user().exitStatus());
  }
}

TEST(DriveChange, AConditionWhileGoingBackToTheCurrentDriveEndsTheProgram) {
  FailingDisk disk;
  disk.addDrive("C:", "C:\\");
  disk.addDrive("E:", "E:\\");
  disk.failDrive('E', 71);
  Form1Fixture f(disk);
  f.start();
  // Set only after the form has loaded. Choosing E: raises 71, which is reported; going back to C:
  // then raises 68, which gets no box of its own but ends the program with status 255.
  disk.failCurrentDirectory = 68;
  f.user().answer(Answer::kOk);
  chooseDrive(f, 1);
  ASSERT_EQ(f.user().boxes().size(), 2u);
  expectReport(f.user().boxes()[1], "DISK NOT READY");
  EXPECT_EQ(f.user().exitStatus(), 255);
  EXPECT_EQ(f.user().fatalCondition(), 68);
}

TEST(PatternButton, AConditionWhileFile1ReReadsIsReportedAndTheProgramGoesOn) {
  RealDiskForm r({{DriveKind::removable, ""}});
  r.drives.write('D', "a.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  chooseDrive(f, 1);
  ASSERT_EQ(shownFiles(f.ui().File1), Names{"A.TXT"});
  // The medium goes after D: has been listed, so the reading that the pattern click causes is the
  // one that fails.
  r.drives.takeOutMedium('D');
  f.user().answer(Answer::kOk);
  f.clickOn(f.ui().Option2, 0, 1);
  EXPECT_EQ(f.user().exitStatus(), std::nullopt);
  ASSERT_EQ(f.user().boxes().size(), 2u);
  EXPECT_EQ(f.user().boxes().back().text, "DISK NOT READY");
  r.drives.putBackMedium('D');
  f.clickOn(f.ui().Option1, 0, 1);
  f.clickOn(f.ui().Option2, 0, 1);
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"A.TXT"});
}

}  // namespace
}  // namespace fp::testing
