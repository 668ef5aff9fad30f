// The list controls over the real disk layer: what the in-memory disk cannot show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "selection_play.h"

namespace fp::testing {
namespace {

using disk::DriveKind;
using Names = std::vector<std::string>;

std::vector<std::string> shownDirectories(const forms::DirectoryList& list) {
  std::vector<std::string> entries;
  for (int i = 0; i < list.listCount(); ++i) entries.push_back(list.item(i));
  return entries;
}

TEST(ListsOnTheDisk, StartAtTheWorkingDirectoryWithAllFiles) {
  RealDiskForm r({{DriveKind::fixed, "DATA"}}, "home/work");
  r.drives.write('C', "home/work/b.txt");
  r.drives.write('C', "home/work/a.doc");
  r.drives.write('C', "home/work/Long name.txt");
  r.drives.write('C', "home/work/.hidden");
  r.drives.mkdir('C', "home/work/sub");
  r.form.start();
  const auto& ui = r.form.ui();
  EXPECT_EQ(ui.Drive1.drive(), "C:");
  EXPECT_EQ(ui.Drive1.listCount(), 2);
  EXPECT_EQ(ui.Drive1.item(1), "D: [DATA]");
  EXPECT_EQ(ui.Dir1.path(), "C:\\HOME\\WORK");
  EXPECT_EQ(shownDirectories(ui.Dir1), (Names{"C:\\", " HOME", "  WORK", "   SUB"}));
  EXPECT_EQ(ui.File1.path(), "C:\\HOME\\WORK");
  EXPECT_EQ(ui.File1.pattern(), "*.*");
  // No directory, no hidden file, in order of the short names.
  EXPECT_EQ(shownFiles(ui.File1), (Names{"A.DOC", "B.TXT", "LONGNA~1.TXT"}));
  EXPECT_TRUE(ui.Option1.value());
  EXPECT_EQ(ui.selwipe.text(), "");
}

TEST(ListsOnTheDisk, AnAliasIsPickedAndOpenedByItsShortName) {
  RealDiskForm r;
  r.drives.write('C', "Project files/Quarterly report.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  ASSERT_EQ(shownDirectories(f.ui().Dir1), (Names{"C:\\", " PROJEC~1"}));
  openDirectoryAt(f, 1);
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\PROJEC~1");
  pickFileAt(f, 0);
  EXPECT_EQ(f.ui().selwipe.text(), "C:\\PROJEC~1\\QUARTE~1.TXT");
}

// Letters stay with their mount points: a drive unmounted while the list is open keeps its
// letter, and picking it is a drive not ready, after which Drive1 is back on the current drive;
// a drive mounted since takes the next letter and can be chosen.
TEST(ListsOnTheDisk, ADriveThatLeftKeepsItsLetterAndIsNotReadyANewOneTakesTheNext) {
  RealDiskForm r({{DriveKind::fixed, "OLD"}});
  r.drives.write('D', "old.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  const auto rect = f.ui().Drive1.screenRect();
  f.user().click(rect.top, rect.left + 1);
  ASSERT_TRUE(f.ui().Drive1.isOpen());
  EXPECT_EQ(f.user().row(rect.top + 3, rect.left + 1, 9), "D: [OLD] ");

  auto& specs = r.drives.source().specs();
  specs.pop_back();  // D: unmounted while the list is open
  const auto mounted = r.drives.root('C').parent_path() / "mounted";
  std::filesystem::create_directory(mounted);
  std::ofstream(mounted / "new.txt") << "x";
  specs.push_back({mounted.string(), DriveKind::fixed, "NEW"});
  f.user().answer(Answer::kOk);
  f.user().click(rect.top + 3, rect.left + 1);
  ASSERT_EQ(f.user().boxes().size(), 2u);
  EXPECT_EQ(f.user().boxes().back().text, "DISK NOT READY");
  EXPECT_EQ(f.ui().Drive1.drive(), "C:");
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\");
  EXPECT_FALSE(f.user().exitStatus());

  f.user().click(rect.top, rect.left + 1);
  EXPECT_EQ(f.user().row(rect.top + 2, rect.left + 1, 9), "C:       ");
  EXPECT_EQ(f.user().row(rect.top + 3, rect.left + 1, 9), "D:       ");
  EXPECT_EQ(f.user().row(rect.top + 4, rect.left + 1, 9), "E: [NEW] ");
  f.user().click(rect.top + 4, rect.left + 1);
  EXPECT_EQ(f.ui().Drive1.drive(), "E: [NEW]");
  EXPECT_EQ(f.ui().Dir1.path(), "E:\\");
  EXPECT_EQ(shownFiles(f.ui().File1), Names{"NEW.TXT"});
  EXPECT_FALSE(f.user().exitStatus());
}

}  // namespace
}  // namespace fp::testing
