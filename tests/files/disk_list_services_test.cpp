/*
 * Checks what the drive, directory and file lists are given to show, using temporary host
 * directories that stand in for DOS drives. Each test fills its drives first, then builds one
 * DiskListServices over that disk and queries it. Failures arrive as condition numbers, which
 * conditionOf captures for comparison.
 */
#include "files/disk_list_services.h"

#include <gtest/gtest.h>

#include "conditions/condition_of.h"
#include "support/temp_drives.h"

namespace fp {
namespace {

using disk::DriveKind;
using disk::HostOperation;
using disk::Refusal;
using disk::testing::TempDrives;
using testing::conditionOf;
using Names = std::vector<std::string>;

TEST(DiskListServices, AnswersTheListControlsFromTheDisk) {
  TempDrives drives({{DriveKind::fixed, "DATA"}, {DriveKind::removable, ""}}, "work");
  drives.write('C', "work/b.txt");
  drives.write('C', "work/a.doc");
  drives.write('C', "work/.hidden");
  drives.mkdir('C', "work/Sub dir");
  drives.mkdir('C', "work/old");
  DiskListServices lists(drives.disk());
  EXPECT_EQ(lists.driveValues(), (Names{"C:", "D: [DATA]", "E:"}));
  EXPECT_EQ(lists.currentDrive(), 'C');
  EXPECT_TRUE(lists.hasDrive('E'));
  EXPECT_FALSE(lists.hasDrive('F'));
  EXPECT_EQ(lists.currentDirectory('C'), "C:\\WORK");
  EXPECT_EQ(lists.currentDirectory('D'), "D:\\");
  // An absent drive raises here, while hasDrive just answers false.
  EXPECT_EQ(conditionOf([&] { lists.currentDirectory('F'); }), 68);
  EXPECT_EQ(lists.read("C:\\WORK").files("*.*"), (Names{"A.DOC", "B.TXT"}));
  EXPECT_EQ(lists.read("C:\\WORK").files("*.TXT"), (Names{"B.TXT"}));
  // "Sub dir" has only seven characters, but its space still earns it an alias.
  EXPECT_EQ(lists.read("C:\\WORK").subdirectories(), (Names{"OLD", "SUBDIR~1"}));
  // Five counts b.txt, a.doc, both directories and .hidden, which files() leaves out.
  std::size_t told = 0;
  (void)lists.read("C:\\WORK", [&](std::size_t entries) { told = entries; });
  EXPECT_EQ(told, 5u) << "the entries read, for a progress box";
  EXPECT_EQ(lists.formListPath("C:", "D:\\"), "C:\\WORK");
}

TEST(DiskListServices, ReadingAGoneOrFailingDriveRaisesItsCondition) {
  TempDrives drives({{DriveKind::removable, ""}});
  drives.mkdir('C', "gone");
  DiskListServices lists(drives.disk());
  ASSERT_EQ(lists.formListPath("C:\\GONE", "C:\\"), "C:\\GONE");
  // Removed only after formListPath accepted it, so the 76 comes from read itself.
  std::filesystem::remove(drives.root('C') / "gone");
  EXPECT_EQ(conditionOf([&] { lists.read("C:\\GONE"); }), 76);
  drives.takeOutMedium('D');
  EXPECT_EQ(conditionOf([&] { lists.read("D:\\"); }), 71);
  drives.faults().failCall(HostOperation::readDirectory, 1, Refusal::unknownMedium);
  EXPECT_EQ(conditionOf([&] { lists.read("C:\\"); }), 72);
  drives.faults().failCall(HostOperation::readDirectory, 1, Refusal::deviceError);
  EXPECT_EQ(conditionOf([&] { lists.read("C:\\"); }), 57);
}

}  // namespace
}  // namespace fp
