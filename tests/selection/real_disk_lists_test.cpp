// The list controls over the real disk layer: what the in-memory disk cannot show.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "conditions/condition_of.h"
#include "platform/forms/scripted_user.h"
#include "selection_play.h"
#include "support/headless_backend.h"
#include "support/immutable_file.h"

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

// Each reading is one listing of the host directory: none before the caution box, and one for
// Dir1 and File1 together at the start and when a directory is opened.
TEST(ListsOnTheDisk, NothingIsReadBeforeTheCautionBoxAndADirectoryOnceForDir1AndFile1) {
  RealDiskForm r;
  r.drives.write('C', "a.txt");
  r.drives.write('C', "docs/letter.txt");
  const auto reads = [&] { return r.drives.faults().calls(disk::HostOperation::readDirectory); };
  int readsAtTheBox = -1;
  r.form.whenBoxShows([&](const forms::MessageBoxShown&) {
    if (readsAtTheBox < 0) readsAtTheBox = reads();
  });
  r.form.start();
  EXPECT_EQ(readsAtTheBox, 0) << "the caution box comes before anything is listed";
  EXPECT_EQ(reads(), 1) << "the working directory";
  EXPECT_EQ(shownDirectories(r.form.ui().Dir1), (Names{"C:\\", " DOCS"}));
  EXPECT_EQ(shownFiles(r.form.ui().File1), Names{"A.TXT"});

  openDirectoryAt(r.form, 1);
  EXPECT_EQ(shownFiles(r.form.ui().File1), Names{"LETTER.TXT"});
  EXPECT_EQ(reads(), 2) << "DOCS";
  // A pattern, and a refresh, read the directory afresh.
  r.form.clickOn(r.form.ui().Option2, 0, 1);
  EXPECT_EQ(reads(), 3);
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

// What a failed opening in Dir1 must leave: the lists and the path box as they were, the
// program running.
struct ListsState {
  std::string dir1;
  Names dir1Entries;
  std::string file1;
  Names files;
  std::string selwipe;
  bool operator==(const ListsState&) const = default;
};

ListsState stateOf(const Form1Fixture& f) {
  return {f.ui().Dir1.path(), shownDirectories(f.ui().Dir1), f.ui().File1.path(),
          shownFiles(f.ui().File1), f.ui().selwipe.text()};
}

TEST(ListsOnTheDisk, AnEntryOfDir1ThatCannotBeOpenedIsReportedAndChangesNothing) {
  RealDiskForm r({{DriveKind::removable, ""}});
  r.drives.write('C', "a.txt");
  r.drives.mkdir('C', "gone");
  r.drives.mkdir('C', "kept");
  r.drives.mkdir('D', "sub");
  r.form.start();
  Form1Fixture& f = r.form;
  f.ui().selwipe.setText("C:\\TYPED.TXT");
  ASSERT_EQ(shownDirectories(f.ui().Dir1), (Names{"C:\\", " GONE", " KEPT"}));
  const ListsState before = stateOf(f);

  // Removed since the listing: by the mouse, then by the keyboard.
  std::filesystem::remove(r.drives.root('C') / "gone");
  f.user().answer(Answer::kOk);
  openDirectoryAt(f, 1);
  f.user().answer(Answer::kOk);
  f.user().press(terminal::Key::kEnter);   // Dir1 holds the focus and GONE the highlight
  ASSERT_EQ(f.user().boxes().size(), 3u);  // the caution box, then the two reports
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(f.user().boxes()[i].text, "PATH NOT FOUND");
    EXPECT_EQ(f.user().boxes()[i].buttons, forms::Buttons::kOk);
    EXPECT_EQ(f.user().boxes()[i].title, "");
  }
  EXPECT_EQ(stateOf(f), before);
  EXPECT_FALSE(f.user().exitStatus());

  // The medium of the drive shown has gone.
  chooseDrive(f, 1);
  ASSERT_EQ(f.ui().Dir1.path(), "D:\\");
  f.ui().selwipe.setText("D:\\TYPED.TXT");
  const ListsState onD = stateOf(f);
  r.drives.takeOutMedium('D');
  f.user().answer(Answer::kOk);
  openDirectoryAt(f, 1);
  EXPECT_EQ(f.user().boxes().back().text, "DISK NOT READY");
  EXPECT_EQ(stateOf(f), onD);
  EXPECT_FALSE(f.user().exitStatus());

  // And the lists still work.
  chooseDrive(f, 0);
  ASSERT_EQ(shownDirectories(f.ui().Dir1), (Names{"C:\\", " KEPT"}));
  openDirectoryAt(f, 1);
  EXPECT_EQ(f.ui().Dir1.path(), "C:\\KEPT");
}

// Thirteen levels of ABCDEFGH: C:\ABCDEFGH\...\ABCDEFGH is 119 characters, so that the
// subdirectory ABCDEFGH.IJK below it makes a path of 132, whose first 128 are the path of its
// sibling ABCDEFGH.
constexpr int kDeepLevels = 13;
std::string deepHostPath() {
  std::string path;
  for (int i = 0; i < kDeepLevels; ++i) path += (i ? "/" : "") + std::string("abcdefgh");
  return path;
}

TEST(ListsOnTheDisk, APathLongerThanAListHoldsIsNotFoundAndNeverCutToAnother) {
  RealDiskForm r({}, deepHostPath());
  r.drives.mkdir('C', deepHostPath() + "/abcdefgh");
  r.drives.mkdir('C', deepHostPath() + "/abcdefgh.ijk");
  r.drives.write('C', deepHostPath() + "/abcdefgh/sibling.txt");
  r.form.start();
  Form1Fixture& f = r.form;
  ASSERT_EQ(f.ui().Dir1.path().size(), 119u);
  ASSERT_EQ(f.ui().Dir1.listCount(), kDeepLevels + 3);
  const ListsState before = stateOf(f);
  f.user().press(terminal::Key::kTab, 2);  // selwipe, Drive1, Dir1
  f.user().press(terminal::Key::kEnd);     // ABCDEFGH.IJK
  f.user().answer(Answer::kOk);
  f.user().press(terminal::Key::kEnter);
  EXPECT_EQ(f.user().boxes().back().text, "PATH NOT FOUND");
  EXPECT_EQ(stateOf(f), before);
  EXPECT_EQ(conditionOf([&] { f.ui().File1.setPath(f.ui().Dir1.itemPath(kDeepLevels + 2)); }), 76);
  EXPECT_EQ(f.ui().File1.path(), before.file1);
}

TEST(ListsOnTheDisk, DeepLevelsOfDir1ShiftLeftSoThatTheHighlightedNameShows) {
  RealDiskForm r({}, deepHostPath());
  r.drives.mkdir('C', deepHostPath() + "/abcdefgh.ijk");
  r.form.start();
  Form1Fixture& f = r.form;
  const auto box = f.ui().Dir1.screenRect();
  auto shown = [&](int row) { return f.user().row(box.top + 1 + row, box.left + 1, 14); };
  // The current level (indented 13) is highlighted: every row moves 7 columns left.
  ASSERT_EQ(f.ui().Dir1.listIndex(), kDeepLevels);
  EXPECT_EQ(shown(9), "      ABCDEFGH") << "the highlighted level, the list's last row shown";
  EXPECT_EQ(shown(8), "     ABCDEFGH ");
  f.user().press(terminal::Key::kTab, 2);
  f.user().press(terminal::Key::kEnd);  // ABCDEFGH.IJK, indented 14
  EXPECT_EQ(shown(9), "  ABCDEFGH.IJK");
  f.user().press(terminal::Key::kHome);  // the root needs no shift
  EXPECT_EQ(shown(0), "C:\\           ");
  EXPECT_EQ(shown(1), " ABCDEFGH     ");
}

// A file list's attribute settings over the real disk: a host name that begins with a dot is
// hidden, a file the program may not write is read-only (for root, whom no right stops, one
// marked immutable).
TEST(ListsOnTheDisk, AFileListShowsHiddenAndReadOnlyFilesAsItsSettingsChoose) {
  disk::testing::TempDrives drives;
  drives.write('C', "plain.txt");
  drives.write('C', ".profile");
  const auto locked = drives.write('C', "locked.txt");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  std::optional<ImmutableFile> immutable;
  if (::geteuid() == 0) {
    immutable.emplace(locked);
    if (!immutable->ok()) GTEST_SKIP() << "this file system cannot mark a file immutable";
  }
  app::DiskListSource lists(drives.disk());
  struct Case {
    const char* what;
    forms::ShownFiles shown;
    Names listed;
  };
  const Case cases[] = {
      {"as a description leaves them", {}, {"LOCKED.TXT", "PLAIN.TXT"}},
      {"hidden files on", {.hidden = true}, {"LOCKED.TXT", "PLAIN.TXT", "PROFIL~1"}},
      {"normal files off", {.normal = false}, {"LOCKED.TXT"}},
      {"normal and read-only files off, hidden on",
       {.normal = false, .readOnly = false, .hidden = true},
       {"PROFIL~1"}},
  };
  for (const Case& c : cases) {
    const forms::ControlDescription rows[] = {{.name = "files",
                                               .kind = forms::ControlKind::kFileList,
                                               .container = "F",
                                               .height = 10,
                                               .width = 16,
                                               .normalFiles = c.shown.normal,
                                               .readOnlyFiles = c.shown.readOnly,
                                               .hiddenFiles = c.shown.hidden}};
    const forms::FormDescription description{.name = "F", .controls = rows};
    terminal::HeadlessBackend backend;
    forms::Toolkit toolkit(backend, lists);
    ScriptedUser user(backend, toolkit);
    forms::Form* form = nullptr;
    user.run([&] { form = &toolkit.show(description); });
    EXPECT_EQ(shownFiles(form->get<forms::FileList>("files")), c.listed) << c.what;
  }
}

}  // namespace
}  // namespace fp::testing
