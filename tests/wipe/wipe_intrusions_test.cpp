// Another program at every point of the wipe: one that puts its own file under the name the
// wipe works on, or one that cuts the file (where no lease keeps it out). Its file is never
// written, and no removal is reported that did not destroy the content.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "test_content.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::testing::readAll;
using testing::Answer;
using testing::secret;
using testing::WipeForm;

constexpr const char* kRemoved = "C:\\D\\A.TXT HAS BEEN REMOVED";

enum class Act {
  swap,  // the other program's file takes the name (an exchange of the two names)
  cut,   // the file under the name is cut to nothing and given its size back
};

// Where in the wipe the other program acts, and on which name: a hook on the host call the
// wipe makes next.
struct Point {
  const char* name;
  HostOperation before;  // count_ for while the warning is open
  int nth;
  const char* onName;  // the name in C:\D it acts on
  bool withLeftover;
  // What the boxes after a swap say, in part; the removal message where the content was
  // destroyed, proven, before the other program acted.
  const char* afterASwap;
  // Nothing is written once the other program acted: the wipe stopped at it.
  bool nothingWrittenAfterASwap;
  bool removedAfterACut;
};
constexpr Point kPoints[] = {
    {"before the check", HostOperation::count_, 0, "a.txt", false,
     "THIS IS ANOTHER FILE THAN THE ONE YOU WERE WARNED OF.", true, false},
    {"before the check, on the leftover", HostOperation::count_, 0, "SCRIVOLD.BFR", true,
     "SCRIVOLD.BFR HERE IS ANOTHER FILE THAN YOU WERE WARNED OF.", true, false},
    {"after the check", HostOperation::duplicate, 1, "a.txt", false,
     "THIS IS ANOTHER FILE THAN THE ONE YOU WERE WARNED OF.", true, false},
    {"at the clearing's open", HostOperation::openFile, 2, "SCRIVOLD.BFR", true,
     "PATH/FILE ACCESS ERROR OPERATION TERMINATED", true, false},
    {"at the clearing", HostOperation::takeLease, 2, "SCRIVOLD.BFR", true,
     "PATH/FILE ACCESS ERROR OPERATION TERMINATED", false, false},
    {"at the rename", HostOperation::rename, 1, "a.txt", false, "IT WAS NAMED BACK", true, false},
    {"before the reopen", HostOperation::syncDirectory, 1, "SCRIVOLD.BFR", false,
     "ANOTHER PROGRAM MOVED OR DELETED THE FILE FROM C:\\D\\SCRIVOLD.BFR", true, false},
    {"during the overwrite", HostOperation::write, 3, "SCRIVOLD.BFR", false,
     "ANOTHER PROGRAM MOVED OR DELETED THE FILE FROM C:\\D\\SCRIVOLD.BFR", false, false},
    {"before the delete", HostOperation::removeFile, 1, "SCRIVOLD.BFR", false,
     "ANOTHER PROGRAM SWAPPED THE NAMES", true, true},
    {"after the delete", HostOperation::linkCount, 2, "SCRIVOLD.BFR", false, kRemoved, true, true},
};

TEST(WipeIntrusions, AnotherProgramAtAnyPointNeverGetsItsFileWrittenNorAFalseRemoval) {
  const std::string theirs = "their own file";
  for (const Act act : {Act::swap, Act::cut}) {
    for (const Point& point : kPoints) {
      // A cut of a file the wipe holds waits in the host until the file has gone: only where
      // no lease can be had does it come in the middle. Before the check the file is what the
      // other program made it: it is the file the wipe then holds.
      if (act == Act::cut && (point.withLeftover || point.before == HostOperation::count_))
        continue;
      const std::string where = std::string(act == Act::swap ? "swap " : "cut ") + point.name;
      SCOPED_TRACE(where);
      WipeForm w;
      const fs::path dir = w.drives().root('C') / "d";
      const auto target = w.drives().write('C', "d/a.txt", secret(5000));
      fs::create_hard_link(target, w.drives().root('C') / "witness");
      if (point.withLeftover) w.drives().write('C', "d/SCRIVOLD.BFR", secret(3000));
      const auto other = w.drives().write('C', "d/theirs.txt", theirs);
      // A second name elsewhere, to find it by should the wipe's delete take the one it put
      // under the buffer name; not beside a leftover, whose links the wipe compares.
      if (!point.withLeftover) fs::create_hard_link(other, w.drives().root('C') / "theirs.link");
      bool acted = false;
      std::size_t writesBefore = 0;
      const auto actNow = [&] {
        acted = true;
        writesBefore = w.faults().writes().size();
        const fs::path name = dir / point.onName;
        if (act == Act::cut) {
          if (fs::exists(name)) {
            fs::resize_file(name, 0);
            fs::resize_file(name, 5000);
          }
          return;
        }
        if (::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) != 0)
          fs::rename(other, name);  // after the delete: the name is free
      };
      if (point.before == HostOperation::count_) {
        w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
          if (box.title == "WARNING!" && !acted) actNow();
        });
      }
      w.start();
      if (act == Act::cut) w.faults().answerTakeLease(1, disk::Lease::none);
      if (point.before != HostOperation::count_)
        w.faults().beforeCall(point.before, point.nth, actNow);
      w.pressWipe("C:\\D\\A.TXT", std::vector<Answer>(13, Answer::kOk));
      w.closer().waitForAll();
      ASSERT_TRUE(acted);
      const auto shown = w.shown();
      const bool removed = shown.back() == kRemoved;
      if (act == Act::swap) {
        const auto hashes = testing::contentHashes(w.drives().root('C'));
        EXPECT_TRUE(std::any_of(hashes.begin(), hashes.end(), [&](const auto& file) {
          return file.second == std::hash<std::string>{}(theirs);
        })) << "their file was written";
        std::string all;
        for (std::size_t i = 1; i < shown.size(); ++i) all += shown[i] + "|";
        // A long note is wrapped within the box: its lines read as one.
        std::replace(all.begin(), all.end(), '\r', ' ');
        EXPECT_NE(all.find(point.afterASwap), std::string::npos) << all;
        EXPECT_EQ(removed, std::string_view(point.afterASwap) == kRemoved) << all;
        if (point.nothingWrittenAfterASwap) {
          EXPECT_EQ(w.faults().writes().size(), writesBefore) << "written after it";
        }
        if (removed) {
          EXPECT_EQ(readAll(w.drives().root('C') / "witness"), std::string(5000, ' '));
        }
      } else {
        EXPECT_EQ(removed, point.removedAfterACut) << shown.back();
      }
    }
  }
}

}  // namespace
}  // namespace fp::wipe
