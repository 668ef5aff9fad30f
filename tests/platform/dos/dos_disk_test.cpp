#include "platform/dos/dos_disk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/fixed_drive_source.h"
#include "support/latin1_names.h"
#include "support/temp_drives.h"

namespace fp::disk {
namespace {

using testing::TempDrives;
using Names = std::vector<std::string>;

// A part within 8.3, or (with its cut) a longer one.
NamePart part(const std::string& typed, const std::string& cut = "") {
  return {typed, cut.empty() ? typed : cut, cut.empty()};
}

Names filesIn(DosDisk& disk, char drive, std::vector<NamePart> dirs, const char* pattern = "*.*") {
  auto dir = disk.openDirectory(drive, dirs);
  EXPECT_TRUE(dir.ok()) << refusalName(dir.refusal);
  if (!dir.ok()) return {};
  return disk.fileNames(dir.value, NamePattern(pattern)).value;
}

TEST(DosDisk, ListsRegularFilesOnlyInOrderWithoutHiddenOnes) {
  TempDrives drives;
  drives.write('C', "b.txt");
  drives.write('C', "A.DOC");
  drives.write('C', "Long report.txt");
  drives.write('C', ".profile");
  drives.mkdir('C', "sub");
  drives.mkdir('C', ".config");
  ASSERT_EQ(::symlink("b.txt", (drives.root('C') / "link.txt").c_str()), 0);
  ::mkfifo((drives.root('C') / "fifo.txt").c_str(), 0600);
  EXPECT_EQ(filesIn(drives.disk(), 'C', {}), (Names{"A.DOC", "B.TXT", "LONGRE~1.TXT"}));
  EXPECT_EQ(filesIn(drives.disk(), 'C', {}, "*.TXT"), (Names{"B.TXT", "LONGRE~1.TXT"}));
  EXPECT_EQ(filesIn(drives.disk(), 'C', {}, "*.DOC;*.TXT;*.DOC"),
            (Names{"A.DOC", "B.TXT", "LONGRE~1.TXT"}));
  auto root = drives.disk().openRoot('C');
  EXPECT_EQ(drives.disk().subdirectories(root.value).value, (Names{"CONFIG~1", "SUB"}));
}

TEST(DosDisk, ResolvesShortNamesAliasesAndLongNamesTypedInFull) {
  TempDrives drives;
  drives.write('C', "My Documents/Letter to Bob.txt", "bob");
  drives.write('C', "My Documents/verylongname.txt", "long");
  auto root = drives.disk().openRoot('C');
  ASSERT_TRUE(root.ok());

  const struct {
    NamePart dir;
    NamePart file;
    const char* host;
  } cases[] = {
      {part("MYDOCU~1"), part("LETTER~1.TXT"), "Letter to Bob.txt"},
      {part("MY DOCUMENTS", "MY DOCUM.ENT"), part("LETTER TO BOB.TXT", "LETTER T.TXT"),
       "Letter to Bob.txt"},
      {part("MYDOCU~1"), part("VERYLONGNAME.TXT", "VERYLONG.TXT"), "verylongname.txt"},
  };
  for (const auto& c : cases) {
    auto dir = drives.disk().openDirectory('C', std::vector<NamePart>{c.dir});
    ASSERT_TRUE(dir.ok()) << c.dir.typed;
    EXPECT_EQ(dir.value.dosPath, "C:\\MYDOCU~1");
    auto name = drives.disk().find(dir.value, c.file);
    ASSERT_TRUE(name.ok());
    EXPECT_TRUE(name.value.present) << c.file.typed;
    EXPECT_EQ(name.value.hostName, c.host) << c.file.typed;
  }
  auto dir = drives.disk().openDirectory('C', std::vector<NamePart>{part("NOSUCH")});
  EXPECT_EQ(dir.refusal, Refusal::pathNotFound);
  auto file = drives.disk().openDirectory(
      'C', std::vector<NamePart>{part("MYDOCU~1"), part("VERYLO~1.TXT")});
  EXPECT_EQ(file.refusal, Refusal::pathNotFound) << "a file is no directory";
}

// Names read in the locale's charset: in a Latin-1 locale a name of Latin-1 bytes shows as
// itself where it is an 8.3 name and is found by what is typed; a UTF-8 name still reads as
// UTF-8; a byte that the set has no character for is as a character no name may hold. In a
// UTF-8 locale the Latin-1 names have aliases.
TEST(DosDisk, NamesAreReadInTheLocalesCharset) {
  const auto write = [](TempDrives& drives) {
    drives.write('C', "r\xE9sum\xE9.txt", "latin-1");
    drives.write('C', "caf\xC3\xA9.txt", "utf-8");
    drives.write('C', "na\xEFve long name.txt", "long");
    drives.write('C', "x\x85.txt", "a C1 control in Latin-1");
  };
  const struct {
    const char* what;
    cp850::NameCharset names;
    Names listed;
    const char* typedLatin1;  // as the user types the Latin-1 name
  } cases[] = {
      {"Latin-1",
       fp::testing::latin1Names(),
       {"CAF\x90.TXT", "NA\xD8VEL~1.TXT", "R\x90SUM\x90.TXT", "X_~1.TXT"},
       "r\x82sum\x82.txt"},
      {"UTF-8", {}, {"CAF\x90.TXT", "NA_VEL~1.TXT", "R_SUM_~1.TXT", "X_~1.TXT"}, "R_SUM_~1.TXT"},
  };
  for (const auto& c : cases) {
    TempDrives drives({}, "", c.names);
    write(drives);
    EXPECT_EQ(filesIn(drives.disk(), 'C', {}), c.listed) << c.what;
    auto root = drives.disk().openRoot('C');
    for (const char* typed : {c.typedLatin1, c.listed[2].c_str()}) {
      auto name = drives.disk().find(root.value, part(typed));
      ASSERT_TRUE(name.ok()) << c.what << ": " << typed;
      EXPECT_EQ(name.value.hostName, "r\xE9sum\xE9.txt") << c.what << ": " << typed;
    }
    EXPECT_EQ(drives.disk().find(root.value, part("caf\x82.txt")).value.hostName, "caf\xC3\xA9.txt")
        << c.what;
  }
}

// Where a Latin-1 name and a UTF-8 name spell the same text they are twins to the DOS view:
// the first in byte order shows as the 8.3 name, and the text typed leads to it alone.
TEST(DosDisk, ALatin1NameAndItsUtf8SpellingAreTwins) {
  TempDrives drives({}, "", fp::testing::latin1Names());
  drives.write('C', "r\xE9sum\xE9.txt", "latin-1");
  drives.write('C', "r\xC3\xA9sum\xC3\xA9.txt", "utf-8");
  EXPECT_EQ(filesIn(drives.disk(), 'C', {}), (Names{"R\x90SUM\x90.TXT", "R\x90SUM\x90~1.TXT"}));
  auto root = drives.disk().openRoot('C');
  for (const char* typed : {"r\x82sum\x82.txt", "R\x90SUM\x90.TXT"})
    EXPECT_EQ(drives.disk().find(root.value, part(typed)).value.hostName,
              "r\xC3\xA9sum\xC3\xA9.txt")
        << typed;
  EXPECT_EQ(drives.disk().find(root.value, part("R\x90SUM\x90~1.TXT")).value.hostName,
            "r\xE9sum\xE9.txt");
}

TEST(DosDisk, AnAliasWhoseFileWentLeadsToNothing) {
  TempDrives drives;
  drives.write('C', "Long name one.txt", "one");
  ASSERT_EQ(filesIn(drives.disk(), 'C', {}), (Names{"LONGNA~1.TXT"}));
  std::filesystem::remove(drives.root('C') / "Long name one.txt");
  drives.write('C', "Long name two.txt", "two");
  // The new file would want ~1; it gets a fresh number, and ~1 stays with the gone file.
  EXPECT_EQ(filesIn(drives.disk(), 'C', {}), (Names{"LONGNA~2.TXT"}));
  auto root = drives.disk().openRoot('C');
  auto gone = drives.disk().find(root.value, part("LONGNA~1.TXT"));
  ASSERT_TRUE(gone.ok());
  EXPECT_TRUE(gone.value.known);
  EXPECT_FALSE(gone.value.present);
  EXPECT_EQ(gone.value.hostName, "Long name one.txt");
  EXPECT_EQ(
      drives.io().openFile(root.value.fd.get(), gone.value.hostName.c_str(), Access::read).refusal,
      Refusal::notFound);
}

TEST(DosDisk, AFileThatAppearsAfterAListingIsFound) {
  TempDrives drives;
  ASSERT_EQ(filesIn(drives.disk(), 'C', {}), Names{});
  drives.write('C', "late.txt");
  auto root = drives.disk().openRoot('C');
  auto name = drives.disk().find(root.value, part("LATE.TXT"));
  EXPECT_TRUE(name.value.present);
  EXPECT_EQ(name.value.hostName, "late.txt");
  auto missing = drives.disk().find(root.value, part("NEW.TXT"));
  EXPECT_FALSE(missing.value.known);
  EXPECT_EQ(missing.value.hostName, "NEW.TXT") << "a missing name is created as typed";
}

// The table was read when only one twin was there; the exact name made since wins over the
// known twin of another case, which would otherwise be the one name equal but for case (a
// short name the table has shown keeps its meaning, so the rows type names that are none).
// Each row on a disk of its own, so that no row finds a table another row read afresh.
TEST(DosDisk, AnExactNameMadeSinceTheListingWinsOverItsKnownCaseTwin) {
  const struct {
    const char* known;
    const char* made;
    NamePart typed;
  } cases[] = {
      {"Report.txt", "report.txt", part("report.txt")},
      {"My Report.txt", "my report.txt", part("my report.txt", "MY REPOR.TXT")},
  };
  for (const auto& c : cases) {
    TempDrives drives;
    drives.write('C', c.known, "known");
    ASSERT_EQ(filesIn(drives.disk(), 'C', {}).size(), 1u);
    drives.write('C', c.made, "made since");
    auto root = drives.disk().openRoot('C');
    auto name = drives.disk().find(root.value, c.typed);
    ASSERT_TRUE(name.ok()) << c.made;
    EXPECT_EQ(name.value.hostName, c.made);
  }
}

TEST(DosDisk, ADriveWhoseMediumIsGoneIsNotReady) {
  TempDrives drives({{DriveKind::removable, ""}});
  drives.write('D', "a.txt");
  EXPECT_TRUE(drives.disk().openRoot('D').ok());
  drives.takeOutMedium('D');
  EXPECT_EQ(drives.disk().openRoot('D').refusal, Refusal::notReady);
  // An empty directory where the medium was is not the medium.
  std::filesystem::create_directory(drives.root('D'));
  EXPECT_EQ(drives.disk().openRoot('D').refusal, Refusal::notReady);
  std::filesystem::remove(drives.root('D'));
  drives.putBackMedium('D');
  EXPECT_EQ(filesIn(drives.disk(), 'D', {}), (Names{"A.TXT"}));
  EXPECT_EQ(drives.disk().openRoot('Q').refusal, Refusal::unknownUnit);
}

TEST(DosDisk, TheCurrentDirectoryOfCIsTheWorkingDirectoryAsADosPath) {
  TempDrives drives({}, "Projects/my project");
  EXPECT_EQ(drives.disk().currentDirectory('C'), "C:\\PROJECTS\\MYPROJ~1");
  EXPECT_EQ(drives.disk().currentDirectory('D'), "D:\\");

  disk::testing::TempDir elsewhere;
  FixedDriveSource source({{(elsewhere.path() / "c").string(), DriveKind::fixed, ""}}, "/");
  std::filesystem::create_directory(elsewhere.path() / "c");
  DriveTable table(source, drives.io());
  DosDisk disk(table, drives.io());
  EXPECT_EQ(disk.currentDirectory('C'), "C:\\") << "a working directory outside C: is its root";
}

TEST(DriveTable, DriveValuesShowLabelsAndNetworkNames) {
  TempDrives drives({{DriveKind::fixed, "Data.Disk"},
                     {DriveKind::removable, "USB"},
                     {DriveKind::network, "server:/export/home"},
                     {DriveKind::fixed, ""}});
  Names values;
  for (const Drive& drive : drives.table().drives())
    values.push_back(drives.table().driveValue(drive));
  // G:, a fixed disk without a label, by the last part of its mount point (here its letter).
  EXPECT_EQ(values, (Names{"C:", "D: [DATADISK]", "E:", "F: [SERVER:/EXPORT/HOME]", "G: [G]"}));
}

}  // namespace
}  // namespace fp::disk
