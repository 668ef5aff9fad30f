// The file the warning describes is the file that is destroyed: WIPE pins it, and what others
// do to the names while the warning is open, or during the wipe, never turns the wipe onto
// another file, nor makes it report a removal that did not happen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage/upper_case.h"
#include "support/immutable_file.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"
#include "test_content.h"
#include "warning_lines.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::Refusal;
using disk::testing::readAll;
using testing::Answer;
using testing::isThere;
using testing::secret;
using testing::WipeForm;

const std::string kRemoved = "C:\\D\\A.TXT HAS BEEN REMOVED";

// The witnessed C:\D\A.TXT, and what another user does while the warning is open.
struct Scene : testing::WitnessedTarget {
  // While the warning is open, once.
  void whileWarned(std::function<void()> act) {
    w.form().whenBoxShows(
        [act = std::move(act), done = false](const forms::MessageBoxShown& box) mutable {
          if (box.title != "WARNING!" || done) return;
          done = true;
          act();
        });
  }
};

// Another user makes the exact name while the warning for its twin of another case is open:
// the newcomer is never touched, the warned file is.
TEST(WipePinning, ANewcomerTwinMadeWhileTheWarningIsOpenIsLeftWhole) {
  for (const char* typed : {"C:\\D\\report.txt", "C:\\d\\report.txt", "C:\\D\\My report.txt"}) {
    WipeForm w;
    const std::string warned =
        std::string_view(typed).ends_with("My report.txt") ? "My Report.txt" : "Report.txt";
    const auto file = w.drives().write('C', "d/" + warned, secret(3000));
    fs::create_hard_link(file, w.drives().root('C') / "witness");
    const std::string twin = std::string(fs::path(typed).filename().string());
    const std::string newcomer = typed[3] == 'd' ? "report.txt" : twin;
    w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (box.title == "WARNING!") w.drives().write('C', "d/" + newcomer, "the newcomer's own");
    });
    w.start();
    w.pressWipe(typed, {Answer::kOk, Answer::kOk});
    EXPECT_EQ(w.shown().back(), upperCase(typed) + " HAS BEEN REMOVED") << typed;
    EXPECT_EQ(readAll(w.drives().root('C') / "d" / newcomer), "the newcomer's own") << typed;
    EXPECT_EQ(readAll(w.drives().root('C') / "witness"), std::string(3000, ' ')) << typed;
    EXPECT_FALSE(isThere(file)) << typed;
  }
}

// Another file moved over the name while the warning is open (a sync tool, an editor's save):
// the warning is shown again for it, with its other names, saying first that it is another
// file; Enter there, which the user may press taking the box for the one just answered,
// cancels, and leaves it whole.
TEST(WipePinning, AFileMovedOverTheNameIsWarnedOfAgainAndNeverWipedUnwarned) {
  Scene s;
  const auto other = s.w.drives().write('C', "d/b.txt", "the other file");
  fs::create_hard_link(other, s.w.drives().root('C') / "b.link");
  // A sync tool that watches it takes a file closed after an open for writing for changed.
  const int watch = ::inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, other.c_str(), IN_CLOSE_WRITE | IN_MODIFY), 0);
  s.whileWarned([&] { fs::rename(other, s.target); });
  s.w.start();
  const std::string first = s.w.warning("C:\\D\\A.TXT");
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  const auto shown = s.w.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], first);
  const auto again = testing::warningLines(shown[1]);
  EXPECT_EQ(again[0], "THIS IS ANOTHER FILE THAN");
  EXPECT_EQ(again[1], "THE ONE YOU WERE WARNED OF.");
  EXPECT_EQ(again[5], "ITS OTHER NAMES (1)");
  EXPECT_EQ(again[6], "LOSE THEIR CONTENT TOO.");
  EXPECT_EQ(readAll(s.target), "the other file");
  EXPECT_EQ(readAll(s.w.drives().root('C') / "b.link"), "the other file");
  EXPECT_EQ(readAll(s.witness()), secret(5000)) << "the warned file lost its name, not content";
  alignas(inotify_event) char events[1024];
  EXPECT_LE(::read(watch, events, sizeof events), 0) << "the other file was opened for writing";
  ::close(watch);

  // OK, chosen on purpose, wipes the file warned of now.
  Scene t;
  const auto moved = t.w.drives().write('C', "d/b.txt", "the other file");
  t.whileWarned([&] { fs::rename(moved, t.target); });
  t.w.start();
  t.w.form().user().answer(Answer::kOk);
  t.w.form().user().answerWith({terminal::KeyEvent{terminal::Key::kBackTab, 0, false},
                                terminal::KeyEvent{terminal::Key::kEnter, 0, false}});
  t.w.form().user().answer(Answer::kOk);
  t.w.pressWipe("C:\\D\\A.TXT", {});
  EXPECT_EQ(t.w.shown().back(), kRemoved);
  EXPECT_FALSE(isThere(t.target));
  EXPECT_EQ(readAll(t.witness()), secret(5000)) << "the file first warned of is another";
}

// The name gone while the warning is open: the wipe ends with its condition, nothing touched.
TEST(WipePinning, ANameGoneWhileTheWarningIsOpenEndsWithItsCondition) {
  Scene s;
  s.whileWarned([&] { fs::remove(s.target); });
  s.w.start();
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.w.shown().back(), "FILE NOT FOUND OPERATION TERMINATED");
  EXPECT_EQ(s.w.shown().size(), 2u);
  EXPECT_EQ(readAll(s.witness()), secret(5000));
}

// A directory renamed or replaced while the warning is open: the held directory is where the
// file is, and the new one under the old name is left alone.
TEST(WipePinning, ADirectoryReplacedWhileTheWarningIsOpenChangesNothing) {
  Scene s;
  s.whileWarned([&] {
    fs::rename(s.dir(), s.w.drives().root('C') / "d.old");
    s.w.drives().write('C', "d/a.txt", "a new file in a new directory");
  });
  s.w.start();
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.w.shown().back(), kRemoved);
  EXPECT_EQ(readAll(s.witness()), std::string(5000, ' '));
  EXPECT_TRUE(fs::is_empty(s.w.drives().root('C') / "d.old"));
  EXPECT_EQ(readAll(s.dir() / "a.txt"), "a new file in a new directory");
}

TEST(WipePinning, ATmpfsMountedOverTheDirectoryWhileTheWarningIsOpenChangesNothing) {
  FP_NEEDS_ROOT("mounting over a directory");
  Scene s;
  testing::runWithMounts([&]() -> std::string {
    const auto covering = s.dir() / "a.txt";
    bool mounted = false;
    s.whileWarned([&] {
      mounted = testing::mountTmpfs(s.dir().string(), "size=1m");
      if (mounted) s.w.drives().write('C', "d/a.txt", "on the mount");
    });
    s.w.start();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    if (!mounted) return "skip: tmpfs cannot be mounted";
    std::string out = s.w.unexpectedBoxes({s.w.shown().front(), kRemoved});
    if (readAll(covering) != "on the mount") out += "the file on the mount was touched\n";
    if (readAll(s.witness()) != std::string(5000, ' ')) out += "the warned file was not wiped\n";
    s.w.closer().waitForAll();
    ::umount(s.dir().c_str());
    if (isThere(s.target)) out += "the warned file's name stayed\n";
    return out;
  });
}

// A name with no directory part on another drive: the buffer lies in that drive's current
// directory, never in C:'s.
TEST(WipePinning, ADriveRelativeNameKeepsTheBufferOnItsOwnDrive) {
  WipeForm w({{disk::DriveKind::fixed, "DATA"}}, "work");
  const auto cBuffer = w.drives().write('C', "work/SCRIVOLD.BFR", "not this wipe's buffer");
  const auto target = w.drives().write('D', "a.txt", secret(3000));
  fs::create_hard_link(target, w.drives().root('D') / "witness");
  w.start();
  w.pressWipe("D:A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(w.shown().back(), "D:A.TXT HAS BEEN REMOVED");
  EXPECT_EQ(readAll(cBuffer), "not this wipe's buffer");
  EXPECT_EQ(readAll(w.drives().root('D') / "witness"), std::string(3000, ' '));
  EXPECT_FALSE(isThere(target));
  EXPECT_FALSE(isThere(w.drives().root('D') / "SCRIVOLD.BFR"));
}

// The buffer is the exact host name: names that only show as SCRIVOLD.BFR in the DOS view
// (case, and the folds of code page 850) are other files, and no empty buffer file is made.
TEST(WipePinning, LookAlikeBufferNamesAreOtherFilesAndLeftWhole) {
  for (const char* lookAlike :
       {"scrivold.bfr", "Scrivold.Bfr", "scr\xc4\xb1vold.bfr", "scriv\xc2\xbald.bfr"}) {
    WipeForm w;
    const auto target = w.drives().write('C', "d/a.txt", "secret");
    const auto neighbour = w.drives().write('C', std::string("d/") + lookAlike, "a user's file");
    fs::create_hard_link(neighbour, w.drives().root('C') / "neighbour.link");
    w.start();
    w.faults().clearRecord();
    const std::string warning = w.warning("C:\\D\\A.TXT");
    EXPECT_EQ(testing::warningLines(warning).size(), 5u) << lookAlike << ": " << warning;
    w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    EXPECT_EQ(w.shown().back(), kRemoved) << lookAlike;
    EXPECT_EQ(readAll(neighbour), "a user's file") << lookAlike;
    EXPECT_EQ(readAll(w.drives().root('C') / "neighbour.link"), "a user's file") << lookAlike;
    EXPECT_FALSE(isThere(target)) << lookAlike;
    EXPECT_EQ(w.faults().calls(HostOperation::createFile), 0) << lookAlike;
  }
}

// A leftover under the exact name is named in the warning, and its overwrite shows the progress
// box as the target's does.
TEST(WipePinning, ALeftoverIsNamedInTheWarningAndItsOverwriteShowsItsProgress) {
  Scene s;
  // Nine megabytes on purpose: an overwrite long enough to show its progress.
  s.w.drives().write('C', "d/SCRIVOLD.BFR",
                     std::string(9'000'000, 'L'));  // NOLINT(bugprone-string-constructor)
  s.w.start();
  auto& f = s.w.form();
  terminal::Clock::time_point now{};
  f.backend().setClock([&] { return now += std::chrono::milliseconds(300); });
  f.recordScreens();
  std::int64_t leftoverWritten = 0;
  s.w.faults().clearRecord();
  s.w.faults().beforeCall(HostOperation::rename, 1, [&] {
    for (const auto& write : s.w.faults().writes())
      leftoverWritten += static_cast<std::int64_t>(write.length);
  });
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  const auto shown = s.w.shown();
  ASSERT_EQ(shown.size(), 2u);
  const auto lines = testing::warningLines(shown[0]);
  ASSERT_EQ(lines.size(), 8u) << shown[0];
  EXPECT_EQ(lines[3], "ITS OTHER NAMES (1)");  // the witness
  EXPECT_EQ(lines[4], "LOSE THEIR CONTENT TOO.");
  EXPECT_EQ(lines[5], "SCRIVOLD.BFR, LEFT HERE BEFORE, GOES TOO.");
  EXPECT_EQ(shown[1], kRemoved);
  EXPECT_EQ(leftoverWritten, 9'000'000) << "the leftover was not overwritten whole first";
  EXPECT_TRUE(s.wiped());
  bool leftoverBox = false;
  for (const auto& screen : f.screensPresented()) {
    std::string row;
    for (int col = 0; col < screen::kColumns; ++col)
      row += static_cast<char>(screen.at(11, col).ch);
    if (row.find("C:\\D\\SCRIVOLD.BFR") != std::string::npos) leftoverBox = true;
  }
  EXPECT_TRUE(leftoverBox) << "no progress box for the leftover";
}

// A leftover that is someone else's file is never written, and the warning says that it stops
// the wipe: one with other names (a hard link another user made of a file of theirs in a shared
// directory), another user's, or one the program may not write.
TEST(WipePinning, ALeftoverThatIsSomeoneElsesFileStopsTheWipeAndIsNeverWritten) {
  using Mark = std::optional<testing::ImmutableFile>;
  const struct {
    const char* name;
    std::function<bool(const fs::path& leftover, Mark& mark)> make;
  } cases[] = {{"other names",
                [](const fs::path& leftover, Mark&) {
                  fs::create_hard_link(leftover, leftover.parent_path().parent_path() / "theirs");
                  return true;
                }},
               {"another user's",
                [](const fs::path& leftover, Mark&) {
                  return ::geteuid() == 0 && ::chown(leftover.c_str(), 65534, 65534) == 0;
                }},
               {"not writable", [](const fs::path& leftover, Mark& mark) {
                  // As root no permission bit stops a write: the immutable mark does.
                  if (::geteuid() != 0) return ::chmod(leftover.c_str(), 0444) == 0;
                  return mark.emplace(leftover).ok();
                }}};
  for (const auto& c : cases) {
    Scene s;
    const auto leftover = s.w.drives().write('C', "d/SCRIVOLD.BFR", "their own content");
    Mark mark;
    if (!c.make(leftover, mark)) {
      std::printf("%s: skipped, cannot be made here\n", c.name);
      continue;
    }
    s.w.start();
    s.w.faults().clearRecord();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    const auto shown = s.w.shown();
    ASSERT_EQ(shown.size(), 2u) << c.name;
    EXPECT_EQ(testing::warningLines(shown[0]).at(5), "SCRIVOLD.BFR HERE CANNOT") << c.name;
    EXPECT_EQ(testing::warningLines(shown[0]).at(6), "GO: IT STOPS THE WIPE.") << c.name;
    EXPECT_EQ(shown[1], "PATH/FILE ACCESS ERROR OPERATION TERMINATED") << c.name;
    EXPECT_TRUE(s.w.faults().writes().empty()) << c.name;
    EXPECT_EQ(readAll(leftover), "their own content") << c.name;
    EXPECT_EQ(readAll(s.target), secret(5000)) << c.name;
  }
}

// A leftover that becomes someone else's file while the warning is open (another user gives it
// a name in a directory of theirs, or takes it over) is another leftover than the one warned
// of: the warning is shown again, says that it stops the wipe, and it is never written.
TEST(WipePinning, ALeftoverThatBecomesSomeoneElsesWhileTheWarningIsOpenIsWarnedOfAgain) {
  const struct {
    const char* name;
    std::function<bool(const fs::path& leftover)> make;
  } cases[] = {
      {"another name",
       [](const fs::path& leftover) {
         fs::create_hard_link(leftover, leftover.parent_path().parent_path() / "theirs");
         return true;
       }},
      {"another owner",
       [](const fs::path& leftover) {
         return ::geteuid() == 0 && ::chown(leftover.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    const auto leftover = s.w.drives().write('C', "d/SCRIVOLD.BFR", "left over");
    bool made = false;
    s.whileWarned([&] { made = c.make(leftover); });
    s.w.start();
    s.w.faults().clearRecord();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    if (!made) {
      std::printf("%s: skipped, cannot be made here\n", c.name);
      continue;
    }
    const auto shown = s.w.shown();
    ASSERT_EQ(shown.size(), 2u);
    std::string again = shown[1];
    std::replace(again.begin(), again.end(), '\r', ' ');
    EXPECT_TRUE(again.starts_with("SCRIVOLD.BFR HERE IS ANOTHER FILE THAN YOU WERE WARNED OF."))
        << again;
    EXPECT_NE(again.find("SCRIVOLD.BFR HERE CANNOT GO: IT STOPS THE WIPE."), std::string::npos)
        << again;
    EXPECT_TRUE(s.w.faults().writes().empty());
    EXPECT_EQ(readAll(leftover), "left over");
    EXPECT_EQ(readAll(s.target), secret(5000));
  }
}

// Something under the buffer name that is never written (a link, a directory) stops the wipe,
// and the warning says so first.
TEST(WipePinning, ALeftoverThatIsNoFileStopsTheWipeAndTheWarningSaysSo) {
  for (const bool directory : {false, true}) {
    Scene s;
    const auto outside = s.w.drives().write('C', "outside.txt", "not mine");
    if (directory) {
      s.w.drives().mkdir('C', "d/SCRIVOLD.BFR");
    } else {
      fs::create_symlink(outside, s.buffer());
    }
    s.w.start();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    const auto shown = s.w.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(testing::warningLines(shown[0]).at(5), "SCRIVOLD.BFR HERE CANNOT");
    EXPECT_EQ(testing::warningLines(shown[0]).at(6), "GO: IT STOPS THE WIPE.");
    EXPECT_EQ(shown[1], "PATH/FILE ACCESS ERROR OPERATION TERMINATED");
    EXPECT_EQ(readAll(outside), "not mine");
    EXPECT_EQ(readAll(s.target), secret(5000));
  }
}

// A file bind-mounted over the buffer name shows another directory's file there: never written.
TEST(WipePinning, AFileBindMountedOverTheBufferNameIsNeverWritten) {
  FP_NEEDS_ROOT("bind mounts");
  Scene s;
  const auto elsewhere = s.w.drives().write('C', "else/kept.txt", "another directory's file");
  s.w.drives().write('C', "d/SCRIVOLD.BFR", "");
  testing::runWithMounts([&]() -> std::string {
    if (::mount(elsewhere.c_str(), s.buffer().c_str(), nullptr, MS_BIND, nullptr) != 0)
      return "skip: no bind mount here";
    s.w.start();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    std::string out;
    const auto lines = testing::warningLines(s.w.shown().front());
    if (lines.size() < 7 || lines[5] != "SCRIVOLD.BFR HERE CANNOT" ||
        lines[6] != "GO: IT STOPS THE WIPE.")
      out += "the warning did not say the leftover stops the wipe\n";
    out +=
        s.w.unexpectedBoxes({s.w.shown().front(), "PATH/FILE ACCESS ERROR OPERATION TERMINATED"});
    ::umount(s.buffer().c_str());
    if (readAll(elsewhere) != "another directory's file") out += "the mounted file was written\n";
    if (readAll(s.target) != secret(5000)) out += "the target was touched\n";
    return out;
  });
}

// No leftover: nothing is made under the buffer name, so a disk without free inodes still
// wipes, and an append-only directory (where nothing can be renamed) is left as it was.
TEST(WipePinning, NoEmptyBufferFileIsMadeSoAFullInodeTableOrAnAppendOnlyDirectoryBreaksNothing) {
  FP_NEEDS_ROOT("mounts and the append-only mark");
  WipeForm w({{disk::DriveKind::removable, ""}});
  testing::runWithMounts([&]() -> std::string {
    const auto root = w.drives().root('D');
    if (!testing::mountTmpfs(root.string(), "size=1m,nr_inodes=8"))
      return "skip: tmpfs cannot be mounted";
    const auto target = w.drives().write('D', "a.txt", "secret");
    fs::create_hard_link(target, root / "witness");
    for (int i = 0;
         ::open((root / ("fill" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644) >= 0;
         ++i) {
    }
    w.drives().table().refresh();
    w.start();
    w.pressWipe("D:\\A.TXT", {Answer::kOk, Answer::kOk});
    std::string out = w.unexpectedBoxes({w.shown().front(), "D:\\A.TXT HAS BEEN REMOVED"});
    if (readAll(root / "witness") != "      ") out += "not overwritten\n";

    const auto kept = w.drives().write('C', "ao/b.txt", "kept");
    testing::AppendOnlyDirectory appendOnly(kept.parent_path());
    if (!appendOnly.ok()) return out + "skip: no append-only mark here";
    w.pressWipe("C:\\AO\\B.TXT", {Answer::kOk, Answer::kOk});
    out += w.unexpectedBoxes({w.shown().front(), "PATH/FILE ACCESS ERROR OPERATION TERMINATED"});
    if (isThere(kept.parent_path() / "SCRIVOLD.BFR")) out += "a buffer file was made\n";
    if (readAll(kept) != "kept") out += "the file was touched\n";
    w.closer().waitForAll();
    ::umount(root.c_str());
    return out;
  });
}

// A file another program has open for writing is refused like a locked one, before anything
// is renamed; once it is closed, OK wipes it.
TEST(WipePinning, AFileOpenForWritingIsRefusedAtTheCheckAndOkAfterItClosedRemovesIt) {
  Scene s;
  disk::testing::LockHolder writer(s.target.string(), disk::testing::LockKind::openForWriting);
  ASSERT_TRUE(writer.locked());
  bool renamedWhileOpen = true;
  s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (!box.text.starts_with("PERMISSION DENIED")) return;
    renamedWhileOpen = !isThere(s.target) || isThere(s.buffer());
    writer.release();
  });
  s.w.start();
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  auto shown = s.w.shown();
  shown.erase(shown.begin());
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "PERMISSION DENIED\n\rANOTHER PROGRAM HAS THE FILE OPEN.\n\rTHEN PRESS OK",
                       kRemoved}));
  EXPECT_FALSE(renamedWhileOpen);
  EXPECT_TRUE(s.wiped());
}

// Where no lease can be had (another owner's file, a file system without leases), another
// program that cuts the buffer file, or writes behind its end, during the wipe is caught by
// the size: the overwrite did not reach everything, and the wipe says so and where the file
// lies. A retry goes on only with the file as it was held: the grown file cut back to its size
// is wiped; content cut away lies where no retry reaches, and no retry reports it removed.
TEST(WipePinning, ABufferCutOrGrownDuringTheWipeIsNeverReportedRemoved) {
  const std::string changed =
      "PERMISSION DENIED\n\rANOTHER PROGRAM CHANGED THE FILE DURING THE WIPE.\n\rTHE FILE NOW "
      "LIES IN C:\\D\\SCRIVOLD.BFR\n\rTHEN PRESS OK";
  for (const bool cut : {true, false}) {
    Scene s;
    s.w.start();
    s.w.faults().answerTakeLease(1, disk::Lease::none);
    s.w.faults().beforeCall(HostOperation::sync, 1, [&] {
      if (cut) {
        fs::resize_file(s.buffer(), 0);
      } else {
        std::ofstream(s.buffer(), std::ios::app) << "appended meanwhile";
      }
    });
    s.w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      if (!cut && box.text == changed) fs::resize_file(s.buffer(), 5000);
    });
    s.w.pressWipe("C:\\D\\A.TXT", std::vector<Answer>(cut ? 12 : 3, Answer::kOk));
    auto shown = s.w.shown();
    ASSERT_GE(shown.size(), 3u) << cut;
    EXPECT_EQ(shown[1], changed) << cut;
    if (cut) {
      EXPECT_EQ(shown.back(),
                "PERMISSION DENIED OPERATION TERMINATED\n\rANOTHER PROGRAM CHANGED THE FILE "
                "DURING THE WIPE.\n\rTHE FILE NOW LIES IN C:\\D\\SCRIVOLD.BFR");
      EXPECT_TRUE(isThere(s.buffer()));
    } else {
      EXPECT_EQ(shown.back(), kRemoved);
      EXPECT_TRUE(s.wiped());
    }
    EXPECT_FALSE(s.w.files().isOpen(3)) << cut;
  }
}

// The name swapped for another file's just before the rename: that file is named back, and
// the wipe says so; nothing is overwritten.
TEST(WipePinning, AFileSwappedInJustBeforeTheRenameIsNamedBack) {
  Scene s;
  const auto bait = s.w.drives().write('C', "d/bait.txt", "the bait");
  s.w.start();
  s.w.faults().beforeCall(HostOperation::rename, 1, [&] {
    ::renameat2(AT_FDCWD, s.target.c_str(), AT_FDCWD, bait.c_str(), RENAME_EXCHANGE);
  });
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.w.shown().back(),
            "PATH/FILE ACCESS ERROR OPERATION TERMINATED\n\rANOTHER PROGRAM PUT ANOTHER FILE "
            "UNDER THE NAME; IT WAS NAMED BACK");
  EXPECT_EQ(readAll(s.target), "the bait");
  EXPECT_EQ(readAll(bait), secret(5000));
  EXPECT_FALSE(isThere(s.buffer()));
}

// The buffer name given to another file just before the delete: the unlink takes that file's
// name, which the count of the overwritten file's names tells; the wipe says so and where the
// overwritten file lies, and never that it was removed.
TEST(WipePinning, ANameSwappedJustBeforeTheDeleteIsToldAndNeverReportedRemoved) {
  Scene s;
  const auto bait = s.w.drives().write('C', "d/bait.txt", "the bait");
  fs::create_hard_link(bait, s.w.drives().root('C') / "bait.link");
  // Listed before it: the box names the overwritten file by what it is, not the first one found.
  const auto listedFirst = s.w.drives().write('C', "d/aaa.txt", "listed first");
  s.w.start();
  s.w.faults().beforeCall(HostOperation::removeFile, 1, [&] {
    ::renameat2(AT_FDCWD, s.buffer().c_str(), AT_FDCWD, bait.c_str(), RENAME_EXCHANGE);
  });
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.w.shown().back(),
            "PATH/FILE ACCESS ERROR OPERATION TERMINATED\n\rANOTHER PROGRAM SWAPPED THE NAMES: "
            "ANOTHER FILE'S NAME WAS REMOVED\n\rTHE OVERWRITTEN FILE NOW LIES IN C:\\D\\BAIT.TXT");
  EXPECT_EQ(readAll(bait), std::string(5000, ' '));
  EXPECT_EQ(readAll(s.w.drives().root('C') / "bait.link"), "the bait");
  EXPECT_EQ(readAll(listedFirst), "listed first");
}

// Another program that swaps the names just before the delete and, once the unlink has taken its
// own file's name, puts the overwritten file back under the buffer name and removes two other
// names of it: the overwritten file has fewer names than before the unlink, yet the one the
// unlink removed was not its own, and no removal is reported.
TEST(WipePinning, TheOverwrittenFileBackUnderTheNameAfterTheUnlinkIsNoRemoval) {
  Scene s;
  const auto second = s.dir() / "second";
  fs::create_hard_link(s.target, second);
  const auto bait = s.w.drives().write('C', "d/bait.txt", "the bait");
  fs::create_hard_link(bait, s.w.drives().root('C') / "bait.link");
  s.w.start();
  s.w.faults().beforeCall(HostOperation::removeFile, 1, [&] {
    ::renameat2(AT_FDCWD, s.buffer().c_str(), AT_FDCWD, bait.c_str(), RENAME_EXCHANGE);
    s.w.faults().beforeCall(HostOperation::linkCount, 1, [&] {
      fs::rename(bait, s.buffer());
      fs::remove(second);
      fs::remove(s.witness());
    });
  });
  s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
  EXPECT_EQ(s.w.shown().back(),
            "PATH/FILE ACCESS ERROR OPERATION TERMINATED\n\rANOTHER PROGRAM SWAPPED THE NAMES: "
            "ANOTHER FILE'S NAME WAS REMOVED\n\rTHE OVERWRITTEN FILE NOW LIES IN "
            "C:\\D\\SCRIVOLD.BFR");
  EXPECT_EQ(readAll(s.buffer()), std::string(5000, ' '));
  EXPECT_EQ(readAll(s.w.drives().root('C') / "bait.link"), "the bait");
}

// An inotify-driven other program that exchanges the buffer name with its own file as soon as
// the overwrite has written (or closed) it, at a spread of delays: never is its file's name
// removed while the removal is reported.
TEST(WipePinning, AnExchangeRaceAtTheDeleteIsNeverReportedAsARemoval) {
  int falseRemovals = 0;
  int exchanges = 0;
  for (int run = 0; run < 20; ++run) {
    Scene s;
    const auto bait = s.w.drives().write('C', "d/bait.txt", "the bait");
    fs::create_hard_link(bait, s.w.drives().root('C') / "bait.link");
    disk::testing::NameExchanger other(s.dir(), "SCRIVOLD.BFR",
                                       run % 2 == 0 ? IN_CLOSE_WRITE : IN_MODIFY, "SCRIVOLD.BFR",
                                       "bait.txt", (run / 2) * 20L);
    ASSERT_TRUE(other.watching());
    s.w.start();
    s.w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk});
    s.w.closer().waitForAll();
    exchanges += other.stop() ? 1 : 0;
    // The other program's file lost a name only if the wipe's unlink took it.
    const bool baitNameRemoved = fs::hard_link_count(s.w.drives().root('C') / "bait.link") < 2;
    const std::string last = s.w.shown().back();
    if (last == kRemoved && (baitNameRemoved || !s.wiped())) ++falseRemovals;
    if (last != kRemoved && baitNameRemoved &&
        last.find("ANOTHER FILE'S NAME WAS REMOVED") == std::string::npos)
      ++falseRemovals;  // a name removed in silence
  }
  EXPECT_EQ(falseRemovals, 0) << "of 20, with " << exchanges << " exchanges";
  std::printf("%d of 20 runs exchanged the names\n", exchanges);
}

// After a wipe the file list is read again; a directory that went while the removal message was
// open is reported, and the program goes on.
TEST(WipePinning, AListThatCannotBeReadAfterTheWipeIsReportedAndTheProgramGoesOn) {
  WipeForm w({}, "d");
  const auto target = w.drives().write('C', "d/a.txt", "secret");
  w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (box.text.ends_with("HAS BEEN REMOVED")) fs::remove_all(w.drives().root('C') / "d");
  });
  w.start();
  w.pressWipe("C:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});
  const auto shown = w.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1], "C:\\D\\A.TXT HAS BEEN REMOVED");
  EXPECT_EQ(shown[2], "PATH NOT FOUND");
  EXPECT_EQ(w.form().user().exitStatus(), std::nullopt);
}

}  // namespace
}  // namespace fp::wipe
