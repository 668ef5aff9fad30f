// The wipe procedure on a real disk: what it leaves there, what it writes, and what it says.
// A second hard link to the target keeps its content reachable after the name has gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage/upper_case.h"
#include "support/temp_dir.h"
#include "test_content.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::RecordedWrite;
using disk::testing::readAll;
using testing::Answer;
using testing::isThere;
using testing::secret;
using testing::WipeForm;

// A wipe long enough to show its progress (each look at the clock 0.3 s after the one before),
// with Enter pressed twice while it runs: the progress box shows the path and the share done,
// the warning is gone from the first screen of it, and the removal message waits for an answer
// of its own.
TEST(WipeProcedure, ALongWipeShowsItsProgressAndDropsTheKeysPressedMeanwhile) {
  WipeForm w;
  constexpr std::size_t kSize = 9'000'000;  // three chunks of writes
  const auto target = w.drives().write('C', "big.dat", secret(kSize));
  const auto witness = w.drives().root('C') / "witness";
  fs::create_hard_link(target, witness);
  w.start();
  auto& f = w.form();
  terminal::Clock::time_point now{};
  int looks = 0;
  f.backend().setClock([&] {
    if (++looks == 3) {  // the user, impatient, presses Enter twice
      f.backend().push(terminal::KeyEvent{terminal::Key::kEnter, 0, false});
      f.backend().push(terminal::KeyEvent{terminal::Key::kEnter, 0, false});
    }
    return now += std::chrono::milliseconds(300);
  });
  f.recordScreens();
  const std::string warning = w.warning("c:\\big.dat");
  w.pressWipe("c:\\big.dat", {Answer::kOk, Answer::kOk});

  EXPECT_EQ(w.shown(), (std::vector<std::string>{warning, "C:\\BIG.DAT HAS BEEN REMOVED"}));
  EXPECT_EQ(f.user().answersLeft(), 0);
  EXPECT_TRUE(f.backend().inputEmpty());
  EXPECT_EQ(readAll(witness), std::string(kSize, ' '));

  // What the user saw between the warning and the removal message.
  const auto has = [](const screen::ScreenBuffer& s, std::string_view text) {
    for (int row = 0; row < screen::kRows; ++row) {
      std::string line;
      for (int col = 0; col < screen::kColumns; ++col) line += static_cast<char>(s.at(row, col).ch);
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  const auto& screens = f.screensPresented();
  auto at = std::find_if(screens.begin(), screens.end(),
                         [&](const auto& s) { return has(s, "WARNING!"); });
  ASSERT_NE(at, screens.end());
  at = std::find_if(at, screens.end(), [&](const auto& s) { return !has(s, "WARNING!"); });
  std::vector<std::string> percents;
  for (; at != screens.end() && !has(*at, "HAS BEEN REMOVED"); ++at) {
    EXPECT_FALSE(has(*at, "WARNING!")) << "the answered warning came back";
    if (!has(*at, "C:\\BIG.DAT")) continue;
    // Three chunks of 4,096,000 bytes at most: 45%, 91%, then all of it.
    for (const char* p : {"45%", "91%", "100%"})
      if (has(*at, p)) percents.push_back(p);
  }
  EXPECT_EQ(percents, (std::vector<std::string>{"45%", "91%", "100%"}));
}

// However quickly a large file's spaces are written, making them durable may take seconds: the
// box shows the overwrite done while that runs. A small file's wipe that is quick shows none.
TEST(WipeProcedure, AQuickOverwriteShowsItsBoxOnlyWhenALargeFileIsStillToBeMadeDurable) {
  struct Case {
    std::size_t size;
    bool boxShown;
  };
  for (const Case c : {Case{std::size_t{1} << 20, false}, Case{std::size_t{64} << 20, true}}) {
    WipeForm w;
    w.drives().write('C', "big.dat", std::string(c.size, 'x'));
    w.start();
    auto& f = w.form();
    f.backend().setClock([] { return terminal::Clock::time_point{}; });  // no time passes
    f.recordScreens();
    w.pressWipe("C:\\BIG.DAT", {Answer::kOk, Answer::kOk});
    ASSERT_EQ(w.shown().back(), "C:\\BIG.DAT HAS BEEN REMOVED") << c.size;
    int withTheBox = 0;
    for (const auto& s : f.screensPresented()) {
      std::string row;
      for (int col = 0; col < screen::kColumns; ++col) row += static_cast<char>(s.at(13, col).ch);
      if (row.find("100%") != std::string::npos) ++withTheBox;
    }
    EXPECT_EQ(withTheBox > 0, c.boxShown) << c.size;
  }
}

TEST(WipeProcedure, DestroysTheTargetWholeAndChangesNothingElse) {
  WipeForm w({}, "docs");  // C:'s current directory is C:\DOCS, which File1 shows
  const auto target = w.drives().write('C', "docs/letter.txt", secret(12'345));
  w.drives().write('C', "docs/other.txt", "other");
  w.drives().write('C', "docs/Long name.doc", "long");
  w.drives().write('C', "docs/sub/inner.txt", "inner");
  w.drives().write('C', "top.txt", "top");
  const auto witness = w.drives().root('C') / "witness";
  fs::create_hard_link(target, witness);
  auto others = testing::contentHashes(w.drives().root('C'));
  others.erase("docs/letter.txt");
  others.erase("witness");

  w.start();
  ASSERT_EQ(w.listed(), (std::vector<std::string>{"LETTER.TXT", "LONGNA~1.DOC", "OTHER.TXT"}));
  const std::string warning = w.warning("  c:\\docs\\letter.txt ");
  w.pressWipe("  c:\\docs\\letter.txt ", {Answer::kOk, Answer::kOk});
  ASSERT_EQ(w.shown(),
            (std::vector<std::string>{warning, "C:\\DOCS\\LETTER.TXT HAS BEEN REMOVED"}));
  EXPECT_EQ(w.box(1).title, "");
  EXPECT_EQ(w.box(1).buttons, forms::Buttons::kOk);
  EXPECT_EQ(w.ui().selwipe.text(), "c:\\docs\\letter.txt") << "the trimmed path is written back";

  EXPECT_EQ(readAll(witness), std::string(12'345, ' '));
  EXPECT_FALSE(isThere(target));
  EXPECT_FALSE(isThere(w.drives().root('C') / "docs/SCRIVOLD.BFR"));
  auto after = testing::contentHashes(w.drives().root('C'));
  after.erase("witness");
  EXPECT_EQ(after, others);
  EXPECT_EQ(w.listed(), (std::vector<std::string>{"LONGNA~1.DOC", "OTHER.TXT"}));
  EXPECT_FALSE(w.files().isOpen(1) || w.files().isOpen(2) || w.files().isOpen(3));

  // The box still holds the path: a second wipe finds nothing to remove.
  w.form().user().answer(Answer::kOk);
  w.form().user().answer(Answer::kOk);
  const std::size_t writes = w.faults().writes().size();
  w.form().user().alt('W');
  EXPECT_EQ(w.form().user().boxes().back().text, "FILE NOT FOUND OPERATION TERMINATED");
  EXPECT_EQ(w.faults().writes().size(), writes);
  EXPECT_EQ(w.form().user().answersLeft(), 0);
}

// The writes that reach the host, as (0-based offset, length): blocks of 1000 from the start
// for 2000 bytes and more, then single bytes; single bytes only below 2000.
TEST(WipeProcedure, WritesSpacesByThePlanAndNothingBehindTheEnd) {
  const struct {
    std::size_t size;
    std::size_t blocks;
    std::size_t singles;
  } cases[] = {{0, 0, 0},    {1, 0, 1},    {1999, 0, 1999},
               {2000, 2, 0}, {2001, 2, 1}, {12'345, 12, 345}};
  for (const auto& c : cases) {
    WipeForm w;
    const auto target = w.drives().write('C', "a.txt", secret(c.size));
    const auto witness = w.drives().root('C') / "witness";
    fs::create_hard_link(target, witness);
    w.start();
    w.faults().clearRecord();
    w.pressWipe("C:\\A.TXT", {Answer::kOk, Answer::kOk});
    ASSERT_EQ(w.shown().back(), "C:\\A.TXT HAS BEEN REMOVED") << c.size;

    std::vector<RecordedWrite> expected;
    for (std::size_t k = 0; k < c.blocks; ++k) expected.push_back({std::int64_t(1000 * k), 1000});
    for (std::size_t j = 0; j < c.singles; ++j) {
      expected.push_back({std::int64_t(1000 * c.blocks + j), 1});
    }
    EXPECT_EQ(w.faults().writes(), expected) << c.size;
    EXPECT_EQ(readAll(witness), std::string(c.size, ' ')) << c.size;
    EXPECT_EQ(w.faults().calls(disk::HostOperation::sync), c.size == 0 ? 0 : 1) << c.size;
  }
}

// The leftover has no other name to read it back through: what reached the host before the
// rename tells that it was overwritten whole, and its sync that this was made durable.
TEST(WipeProcedure, ALeftoverBufferFileIsOverwrittenWholeBeforeItGoes) {
  WipeForm w;
  const auto target = w.drives().write('C', "d/a.txt", "secret");
  w.drives().write('C', "d/SCRIVOLD.BFR", secret(2345));
  fs::create_hard_link(target, w.drives().root('C') / "target.link");
  std::vector<RecordedWrite> beforeRename;
  int syncsBeforeRename = -1;
  w.start();
  w.faults().clearRecord();
  w.faults().beforeCall(disk::HostOperation::rename, 1, [&] {
    beforeRename = w.faults().writes();
    syncsBeforeRename = w.faults().calls(disk::HostOperation::sync);
  });
  w.faults().failCall(disk::HostOperation::rename, 1, disk::Refusal::notReady);
  w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "C:\\D\\A.TXT HAS BEEN REMOVED");
  std::vector<RecordedWrite> leftover = {{0, 1000}, {1000, 1000}};
  for (std::int64_t at = 2000; at < 2345; ++at) leftover.push_back({at, 1});
  EXPECT_EQ(beforeRename, leftover) << "the leftover was not overwritten first";
  EXPECT_EQ(syncsBeforeRename, 1) << "the leftover's overwrite was not made durable";
  EXPECT_EQ(readAll(w.drives().root('C') / "target.link"), "      ");
  EXPECT_TRUE(fs::is_empty(w.drives().root('C') / "d"));
  EXPECT_EQ(w.faults().calls(disk::HostOperation::sync), 2);
}

TEST(WipeProcedure, APathTypedWithSlashesKeepsTheBufferInTheTargetsOwnDirectory) {
  WipeForm w({}, "work");  // the working directory, where a backslash-only split would put it
  const auto target = w.drives().write('C', "docs/sec/x.txt", "secret");
  const auto other = w.drives().write('C', "work/SCRIVOLD.BFR", "not a buffer of this wipe");
  fs::create_hard_link(target, w.drives().root('C') / "target.link");
  w.start();
  w.pressWipe("C:/DOCS/SEC/X.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "C:/DOCS/SEC/X.TXT HAS BEEN REMOVED");
  EXPECT_EQ(readAll(w.drives().root('C') / "target.link"), "      ");
  EXPECT_TRUE(fs::is_empty(w.drives().root('C') / "docs/sec"));
  EXPECT_EQ(readAll(other), "not a buffer of this wipe");
  EXPECT_EQ(fs::directory_iterator(w.drives().root('C') / "work")->path().filename(),
            "SCRIVOLD.BFR");
}

// The path box keeps the path after a wipe: pressing WIPE again must find nothing, never a
// name that the first wipe's file shared with another but for case, nor the 8.3 cut of it.
TEST(WipeProcedure, ASecondWipeOfTheSameTypedNameFindsNothing) {
  const struct {
    const char* typed;
    const char* wiped;
    std::vector<const char*> kept;
  } cases[] = {
      {"C:\\report.docx", "report.docx", {"report.doc"}},
      {"C:\\notes_2024.txt", "notes_2024.txt", {"notes_20.txt"}},
      {"C:\\a.TXT", "A.TXT", {"a.txt"}},
      {"C:\\a.txt", "a.txt", {"A.TXT"}},
      {"C:\\ONLY ONE.TXT", "Only one.txt", {"only one.txt.bak"}},
  };
  for (const auto& c : cases) {
    WipeForm w;
    const auto target = w.drives().write('C', c.wiped, "secret");
    for (const char* kept : c.kept) w.drives().write('C', kept, kept);
    w.start();
    w.pressWipe(c.typed, {Answer::kOk, Answer::kOk});
    EXPECT_EQ(w.shown().back(), fp::upperCase(c.typed) + " HAS BEEN REMOVED");
    EXPECT_FALSE(isThere(target)) << c.typed;
    w.pressWipe(c.typed, {Answer::kOk, Answer::kOk});
    EXPECT_EQ(w.shown().back(), "FILE NOT FOUND OPERATION TERMINATED") << c.typed;
    for (const char* kept : c.kept)
      EXPECT_EQ(readAll(w.drives().root('C') / kept), kept) << c.typed;
  }
}

TEST(WipeProcedure, ALeftoverBufferNameThatIsNoRegularFileIsNeverWritten) {
  WipeForm w;
  w.drives().write('C', "a.txt", "secret");
  w.drives().write('C', "outside.txt", "not mine");
  const auto buffer = w.drives().root('C') / "SCRIVOLD.BFR";
  fs::create_symlink(w.drives().root('C') / "outside.txt", buffer);
  w.start();
  w.pressWipe("C:\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "PATH/FILE ACCESS ERROR OPERATION TERMINATED");
  EXPECT_EQ(readAll(w.drives().root('C') / "outside.txt"), "not mine");
  EXPECT_EQ(readAll(w.drives().root('C') / "a.txt"), "secret");
  EXPECT_TRUE(fs::is_symlink(buffer));
}

TEST(WipeProcedure, ATargetNamedLikeTheBufferIsOverwrittenAndDeletedAndTheRenameFindsNothing) {
  WipeForm w;
  const auto target = w.drives().write('C', "SCRIVOLD.BFR", "secret");
  fs::create_hard_link(target, w.drives().root('C') / "target.link");
  w.start();
  w.faults().clearRecord();
  w.pressWipe("C:\\SCRIVOLD.BFR", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "FILE NOT FOUND OPERATION TERMINATED");
  EXPECT_FALSE(isThere(target));
  EXPECT_EQ(readAll(w.drives().root('C') / "target.link"), "      ");
  EXPECT_EQ(w.faults().calls(disk::HostOperation::removeFile), 1);
  EXPECT_EQ(w.faults().calls(disk::HostOperation::rename), 0) << "nothing left to rename";
}

// A file that cannot be opened for writing is refused at the check, before anything is done to
// it: renamed first, it would lie under the buffer name, whole, and stop every later wipe in
// its directory as a leftover that cannot be written.
TEST(WipeProcedure, AReadOnlyTargetIsRefusedAtTheCheckAndKeepsItsName) {
  WipeForm w;
  const auto target = w.drives().write('C', "ro.txt", "keep all of this");
  w.start();
  // As root permission bits stop no write, so the host refuses the check's read-and-write and
  // write-only access as it does for a read-only file.
  w.faults().clearRecord();
  w.faults().failCall(disk::HostOperation::openFile, 1, disk::Refusal::access);
  w.faults().failCall(disk::HostOperation::openFile, 2, disk::Refusal::access);
  w.pressWipe("C:\\RO.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "PATH/FILE ACCESS ERROR OPERATION TERMINATED");
  EXPECT_EQ(w.faults().calls(disk::HostOperation::rename), 0);
  EXPECT_EQ(readAll(target), "keep all of this");
  EXPECT_FALSE(isThere(w.drives().root('C') / "SCRIVOLD.BFR"));
}

TEST(WipeProcedure, ConditionsOfThePathEndTheWipeAndLeaveTheDiskAsItWas) {
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"C:\\NONE.TXT", "FILE NOT FOUND OPERATION TERMINATED"},
      {"C:\\NODIR\\A.TXT", "Path not found OPERATION TERMINATED"},
      {"C:\\*.TXT", "BAD FILE NAME OPERATION TERMINATED"},
      {"Q:\\A.TXT", "DEVICE UNAVAILABLE OPERATION TERMINATED"},
  };
  for (const auto& c : cases) {
    WipeForm w({{disk::DriveKind::fixed, "DATA"}});
    w.drives().write('C', "a.txt", "c");
    w.drives().write('D', "a.txt", "d");
    const auto before = testing::contentHashes(w.drives().root('C').parent_path());
    w.start();
    w.pressWipe(c.path, {Answer::kOk, Answer::kOk});
    ASSERT_EQ(w.shown().size(), 2u) << c.path;
    EXPECT_EQ(w.shown().back(), c.message) << c.path;
    EXPECT_EQ(testing::contentHashes(w.drives().root('C').parent_path()), before) << c.path;
    EXPECT_FALSE(w.files().isOpen(3)) << c.path;
  }
}

}  // namespace
}  // namespace fp::wipe
