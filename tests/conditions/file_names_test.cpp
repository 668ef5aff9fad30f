/*
 * Checks how typed names become DOS paths. formParts checks a rooted path and cuts its parts to
 * eight and three characters; formFileName adds the drive and current directory and does not ask
 * whether the file exists; formListPath resolves a directory, which must exist. Failures of the
 * last two arrive as condition numbers, while formParts returns an empty result. TempDrives
 * supplies C: with "work" as its current directory, and the listed drives follow from D: on.
 */
#include "conditions/file_names.h"

#include <gtest/gtest.h>

#include "conditions/condition_of.h"
#include "platform/disk/temp_drives.h"

namespace fp {
namespace {

using disk::DriveKind;
using disk::testing::TempDrives;
using testing::conditionOf;

// The bar comes before each part, so a bare root gives "". It can't be mistaken for part of a
// name, because formParts refuses that character.
std::string cuts(const std::vector<disk::NamePart>& parts) {
  std::string out;
  for (const auto& part : parts) out += "|" + part.cut;
  return out;
}

TEST(FormParts, ChecksAndCutsEachPart) {
  const struct {
    const char* path;
    bool trailing;
    const char* expected;  // nullptr: breaks the rules
  } cases[] = {
      {"\\DOCS\\A.TXT", false, "|DOCS|A.TXT"},
      {"\\ABCDEFGHIJK", false, "|ABCDEFGH.IJK"},
      {"\\ABCDEFGHIJKLMN", false, "|ABCDEFGH.IJK"},
      {"\\ABCDEFGHIJ.TEXT", false, "|ABCDEFGH.TEX"},
      {"\\FOO.", false, "|FOO"},
      {"\\A\\.\\B", false, "|A|B"},
      {"\\A\\..\\B", false, "|B"},
      {"\\A B.TXT", false, "|A B.TXT"},
      {"\\", false, ""},
      {"\\..", false, nullptr},
      {"\\A\\..\\..", false, nullptr},
      {"\\A.B.C", false, nullptr},
      {"\\.FOO", false, nullptr},
      {"\\ A", false, nullptr},
      {"\\A\\\\B", false, nullptr},
      {"\\DOCS\\", false, nullptr},
      {"\\DOCS\\", true, "|DOCS"},
      {"\\*\\A", false, nullptr},
      {"NOROOT", false, nullptr},
  };
  for (const auto& c : cases) {
    bool wildcard = false;
    auto parts = formParts(c.path, c.trailing, wildcard);
    if (c.expected == nullptr) {
      EXPECT_FALSE(parts) << c.path;
    } else {
      ASSERT_TRUE(parts) << c.path;
      EXPECT_EQ(cuts(*parts), c.expected) << c.path;
    }
  }
  // Eleven punctuation marks and the control characters 1 and 31, each set between A and B so that
  // nothing else in the name can be at fault.
  for (char bad : std::string_view("\"+,:;<=>[]|\x01\x1f", 13)) {
    bool wildcard = false;
    EXPECT_FALSE(formParts(std::string("\\A") + bad + "B", false, wildcard)) << int(bad);
  }
  bool wildcard = false;
  // Wildcards are accepted in the last part only; "\\*\\A" above fails because its directory part
  // has one.
  ASSERT_TRUE(formParts("\\DOCS\\*.T?T", false, wildcard));
  EXPECT_TRUE(wildcard);
}

TEST(FormFileName, AppliesTheDriveAndCurrentDirectory) {
  TempDrives drives({{DriveKind::removable, ""}}, "work");
  const struct {
    const char* name;
    const char* fullPath;
  } cases[] = {
      {"letter.txt", "C:\\WORK\\LETTER.TXT"},
      {"c:letter.txt   ", "C:\\WORK\\LETTER.TXT"},
      {"/docs/a.txt", "C:\\DOCS\\A.TXT"},
      {"..\\a.txt", "C:\\A.TXT"},
      {"d:a.txt", "D:\\A.TXT"},
      {"C:\\DOCS\\VERYLONGNAME.TEXT", "C:\\DOCS\\VERYLONG.TEX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formFileName(drives.disk(), c.name, false).fullPath, c.fullPath) << c.name;
  }
  // Fourteen parts of nine characters after "C:" make 2 + 126 = 128, which is accepted; the three
  // characters added below make 131 and raise 64.
  std::string path = "C:";
  while (path.size() + 9 <= 129) path += "\\ABCDEFGH";
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path, false); }), 0) << path.size();
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path + "\\AB", false); }), 64);

  const struct {
    const char* name;
    ConditionNumber condition;
  } failures[] = {
      {"Q:\\A.TXT", 68},   {"C:\\*.TXT", 64},     {"C:\\A?.TXT", 64},
      {"C:\\A+B.TXT", 64}, {"C:\\..\\..\\A", 64}, {"C:\\DOCS\\", 64},
  };
  for (const auto& c : failures) {
    EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), c.name, false); }), c.condition)
        << c.name;
  }
  // The same name raised 64 above: the last argument decides whether a wildcard is allowed.
  EXPECT_TRUE(formFileName(drives.disk(), "C:\\*.TXT", true).wildcard);
  drives.takeOutMedium('D');
  // Forming a name already needs the medium, even with a full path and before any file is opened.
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), "D:\\A.TXT", false); }), 71);
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), "D:\\A+B", false); }), 71)
      << "the drive is checked before the name";
}

TEST(FormListPath, FormsCheckedDirectoryPaths) {
  TempDrives drives({{DriveKind::fixed, "DATA"}, {DriveKind::removable, ""}}, "work");
  drives.mkdir('C', "work/sub");
  drives.mkdir('C', "Program Files");
  drives.mkdir('D', "docs");
  // A closing backslash is dropped except at the root, and a relative value starts from the
  // current directory of its drive.
  const struct {
    const char* value;
    const char* listPath;
    const char* expected;
  } cases[] = {
      {"C:", "C:\\WORK", "C:\\WORK"},  // the list's own drive: it stays where it is
      {"D:", "C:\\WORK", "D:\\"},      // another drive: its current directory
      {"SUB", "C:\\WORK", "C:\\WORK\\SUB"}, {"C:SUB", "C:\\WORK", "C:\\WORK\\SUB"},
      {"\\", "C:\\WORK", "C:\\"},           {"C:\\WORK\\", "C:\\", "C:\\WORK"},
      {"..", "C:\\WORK\\SUB", "C:\\WORK"},  {".", "C:\\WORK", "C:\\WORK"},
      {"D:DOCS", "C:\\", "D:\\DOCS"},       {"C:\\PROGRA~1", "C:\\", "C:\\PROGRA~1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formListPath(drives.disk(), c.value, c.listPath), c.expected)
        << c.value << " from " << c.listPath;
  }
  // Names that break the rules give 76 here, where formFileName gives 64. The missing drive Q:
  // gives 68 for its root but 76 when a directory is named on it.
  const struct {
    const char* value;
    const char* listPath;
    ConditionNumber condition;
  } failures[] = {
      {"", "C:\\", 76},      {"C:\\NOSUCH", "C:\\", 76}, {"C:\\..", "C:\\", 76},
      {"Q:\\", "C:\\", 68},  {"Q:DIR", "C:\\", 76},      {"C:\\A+B", "C:\\", 76},
      {"C:\\*", "C:\\", 76},
  };
  for (const auto& c : failures) {
    EXPECT_EQ(conditionOf([&] { formListPath(drives.disk(), c.value, c.listPath); }), c.condition)
        << c.value;
  }
  std::string tooLong = "C:";
  while (tooLong.size() <= 128) tooLong += "\\SUB";
  EXPECT_EQ(conditionOf([&] { formListPath(drives.disk(), tooLong, "C:\\"); }), 76);
  drives.takeOutMedium('E');
  EXPECT_EQ(conditionOf([&] { formListPath(drives.disk(), "E:", "C:\\"); }), 71);
}

}  // namespace
}  // namespace fp
