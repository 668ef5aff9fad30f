// The list controls over the real disk layer: what the in-memory disk cannot show.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace fp::testing
