// The real program's warning names the real file behind an alias, and stays whole on the
// screen for a path of thousands of characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

class WarningTest : public ::testing::Test {
 protected:
  // The three names first differ after their sixth letter, so their 8.3 aliases differ only in the
  // number: REPORT~2.DOC has to lead to v2 and to neither neighbour.
  WarningTest() {
    for (const char* name :
         {"report-final-v1.docx", "report-final-v2.docx", "report-final-v3.docx"})
      tmp_.write(name, name);
  }

  std::string dosDirectory() const { return dosPathOnC(tmp_.path()); }

  disk::testing::TempDir tmp_{"fp-e2e-warn-"};
};

TEST_F(WarningTest, AnAliasIsFollowedByTheHostNameOfTheFileItStandsFor) {
  const std::string alias = dosDirectory() + "\\REPORT~2.DOC";
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, alias);
  const Screen& s = app.screen();
  EXPECT_TRUE(s.contains(alias)) << app.dump();
  EXPECT_TRUE(s.contains("(" + (tmp_.path() / "report-final-v2.docx").string() + ")"))
      << app.dump();
  EXPECT_FALSE(s.contains("report-final-v1.docx") || s.contains("report-final-v3.docx"))
      << app.dump();
  // Escape must leave the file alone, so the check on the disk waits until the box has gone.
  app.key(Key::kEscape);
  ASSERT_TRUE(app.waitFor([](const Screen& screen) { return !screen.contains("WARNING!"); }))
      << app.dump();
  EXPECT_TRUE(fs::exists(tmp_.path() / "report-final-v2.docx"));
}

// Only a person who has read it answers the warning: an Enter that comes as it is drawn (on its
// way before it, or pressed too soon to have read it) does nothing, and an Enter 300 ms after it
// is drawn wipes at once.
TEST_F(WarningTest, AnEnterAsItIsDrawnAnswersNothingAndAPersonsEnterAfterReadingItWipes) {
  const fs::path letter = tmp_.write("letter.txt", "secret");
  Pty app = startToMainForm(tmp_.path());
  app.text("letter.txt");
  app.alt('w');
  // The whole box: its bottom border is two rows below its buttons' captions.
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    const auto cancel = s.find("│ Cancel │");
    return s.contains("OK TO CONTINUE.") && cancel && cancel->first + 2 < s.rows() &&
           s.rowText(cancel->first + 2).find("┘") != std::string::npos;
  })) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitIdle()) << app.dump();
  EXPECT_TRUE(app.screen().contains("WARNING!")) << app.dump();
  EXPECT_EQ(disk::testing::readAll(letter), "secret");

  app.pause(kReadingTime);
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("LETTER.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(letter));
}

TEST_F(WarningTest, APathThatIsTheHostNameItselfAddsNoLine) {
  const std::string host = dosDirectory() + "\\report-final-v2.docx";
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, host);
  const Screen& s = app.screen();
  EXPECT_TRUE(s.contains(host)) << app.dump();
  // A host path begins with a slash, so "(/" would betray the extra line even if its text were
  // wrapped.
  EXPECT_FALSE(s.contains("(/")) << app.dump();
}

TEST_F(WarningTest, AThreeThousandCharacterPathShowsItsDriveItsFileNameEveryLineAndBothButtons) {
  // Each "\..\name" step climbs out of the directory and enters it again, so the path grows past
  // 3000 characters and still names the same file.
  const std::string last = tmp_.path().filename().string();
  std::string path = dosDirectory();
  while (path.size() < 3000) path += "\\..\\" + last;
  path += "\\REPORT~2.DOC";
  Pty app = startToMainForm(tmp_.path());
  showWarning(app, path);
  const Screen& s = app.screen();
  // The middle of the path may be left out, but its end, the host name's end, each sentence and
  // both buttons must still fit on the screen.
  for (const char* shown :
       {"  PRESSING O.K. WILL PERMANENTLY REMOVE", "...\\REPORT~2.DOC", "report-final-v2.docx)",
        "FROM YOUR DISK.", "    PRESS CANCEL TO ABORT PROCEDURE.", "OK TO CONTINUE.", "║   OK   ║",
        "│ Cancel │"}) {
    EXPECT_TRUE(s.contains(shown)) << shown << "\n" << app.dump();
  }
  // The first 20 characters hold "C:" and the start of the directory.
  EXPECT_TRUE(s.contains(path.substr(0, 20))) << "the drive and what follows it\n" << app.dump();
}

}  // namespace
}  // namespace fp::e2e
