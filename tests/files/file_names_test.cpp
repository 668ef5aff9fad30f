#include "files/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conditions/condition_of.h"
#include "files/file_services.h"
#include "platform/host/host_path.h"
#include "support/temp_drives.h"

namespace fp {
namespace {

using disk::DriveKind;
using disk::testing::TempDrives;
using testing::conditionOf;

// Each part as its 8.3 form, or <as typed> when it has none within 8.3 (a long name, which is
// looked up in full and never cut).
std::string cuts(const std::vector<disk::NamePart>& parts) {
  std::string out;
  for (const auto& part : parts) out += "|" + (part.fits ? part.cut : "<" + part.typed + ">");
  return out;
}

TEST(FormParts, ChecksAndCutsEachPart) {
  const struct {
    const char* path;
    bool trailing;
    const char* expected;  // nullptr: breaks the rules
  } cases[] = {
      {"\\DOCS\\A.TXT", false, "|DOCS|A.TXT"},
      {"\\docs\\Letter.txt", false, "|DOCS|LETTER.TXT"},
      {"\\ABCDEFGHIJK", false, "|<ABCDEFGHIJK>"},
      {"\\report.docx", false, "|<report.docx>"},
      {"\\ABCDEFGHIJ.TEXT", false, "|<ABCDEFGHIJ.TEXT>"},
      {"\\.hidden", false, "|<.hidden>"},
      {"\\A.B.C", false, "|<A.B.C>"},
      {"\\*.HTML", false, "|*.HTM"},
      {"\\.*", false, nullptr},
      {"\\FOO.", false, "|FOO"},
      {"\\A\\.\\B", false, "|A|B"},
      {"\\A\\..\\B", false, "|B"},
      {"\\A B.TXT", false, "|A B.TXT"},
      {"\\", false, ""},
      {"\\..", false, nullptr},
      {"\\A\\..\\..", false, nullptr},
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
  for (char bad : std::string_view("\"+,:;<=>[]|\x01\x1f\x7f", 14)) {
    bool wildcard = false;
    EXPECT_FALSE(formParts(std::string("\\A") + bad + "B", false, wildcard)) << int(bad);
  }
  bool wildcard = false;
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
      {"C:\\DOCS\\VERYLONGNAME.TEXT", "C:\\DOCS\\VERYLONGNAME.TEXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formFileName(drives.disk(), c.name, false).fullPath, c.fullPath) << c.name;
  }
  std::string path = "C:";
  while (path.size() + 9 <= 129) path += "\\ABCDEFGH";
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path, false); }), 0) << path.size();
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path + "\\AB", false); }), 64);
  // A long name counts in full, never as its cut.
  path.resize(path.size() - 9);
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path + "\\ABCDEFGHI", false); }), 0);
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), path + "\\ABCDEFGHIJ", false); }), 64);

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
  EXPECT_TRUE(formFileName(drives.disk(), "C:\\*.TXT", true).wildcard);
  drives.takeOutMedium('D');
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), "D:\\A.TXT", false); }), 71);
  EXPECT_EQ(conditionOf([&] { formFileName(drives.disk(), "D:\\A+B", false); }), 71)
      << "the drive is checked before the name";
}

TEST(FormListPath, FormsCheckedDirectoryPaths) {
  TempDrives drives({{DriveKind::fixed, "DATA"}, {DriveKind::removable, ""}}, "work");
  drives.mkdir('C', "work/sub");
  drives.mkdir('C', "Program Files");
  drives.mkdir('D', "docs");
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

// What a typed name leads to: the host name (below C:) that opening it for reading opens, or
// #N for the condition that opening it raises.
std::string leadsTo(TempDrives& drives, std::string_view typed) {
  FileServices files(drives.disk());
  if (auto number = conditionOf([&] { files.openForReading(1, typed); }))
    return "#" + std::to_string(number);
  const FormedName formed = formFileName(drives.disk(), typed, false);
  auto directory = drives.disk().openDirectory(formed.drive, formed.directories);
  auto name = drives.disk().find(directory.value, formed.file);
  const std::string host = disk::joinHostPath(directory.value.hostPath, name.value.hostName);
  return host.substr(drives.root('C').string().size() + 1);
}

TEST(TypedNames, ResolveToOneFileOrToNone) {
  TempDrives drives;
  for (const char* name :
       {"report.doc", "notes_20.txt", "a.txt", "A.TXT", "one/café.txt", "two/CAFÉ.TXT", ".hidden",
        "Long name.txt", "longdire.cto/x.txt", "Long twin.txt", "long twin.txt", "Only one.txt"})
    drives.write('C', name, name);
  ::symlink("report.doc", (drives.root('C') / "link").c_str());
  ::mkfifo((drives.root('C') / "fifo").c_str(), 0600);
  // Listed once, so that the tables know the names, and then changed behind them: a twin made
  // since, and a real file spelt like the alias the table has shown.
  leadsTo(drives, "C:\\REPORT.DOC");
  drives.write('C', "B.TXT");
  leadsTo(drives, "C:\\B.TXT");
  drives.write('C', "b.txt");
  drives.write('C', "LONGNA~1.TXT");

  const struct {
    const char* typed;  // code page 850
    const char* leadsTo;
  } cases[] = {
      // A long name is found in full or not at all, never cut to another file.
      {"C:\\report.docx", "#53"},
      {"C:\\REPORT.DOCX", "#53"},
      {"C:\\notes_2024.txt", "#53"},
      {"C:\\LONGDIRECTORY\\X.TXT", "#76"},
      {"C:\\report.doc", "report.doc"},
      {"C:\\Report.Doc", "report.doc"},
      // Twins: the exact name wins; otherwise, within 8.3, the one shown as the name, and for
      // a longer name none of them.
      {"C:\\a.txt", "a.txt"},
      {"C:\\A.TXT", "A.TXT"},
      {"C:\\a.TXT", "A.TXT"},
      {"C:\\b.txt", "b.txt"},
      {"C:\\B.TXT", "B.TXT"},
      {"C:\\long twin.txt", "long twin.txt"},
      {"C:\\LONG TWIN.TXT", "#53"},
      {"C:\\ONLY ONE.TXT", "Only one.txt"},
      // Code page 850 letters fold both ways (\x82 is é, \x90 É).
      {"C:\\ONE\\caf\x82.txt", "one/café.txt"},
      {"C:\\ONE\\CAF\x90.TXT", "one/café.txt"},
      {"C:\\TWO\\caf\x82.txt", "two/CAFÉ.TXT"},
      {"C:\\.hidden", ".hidden"},
      {"C:\\.HIDDEN", ".hidden"},
      {"C:\\.other", "#53"},
      // A name the table has shown keeps its meaning against a host name spelt like it.
      {"C:\\LONGNA~1.TXT", "Long name.txt"},
      {"C:\\LONGNA~2.TXT", "LONGNA~1.TXT"},
      {"C:\\Long name.txt", "Long name.txt"},
      // Links and FIFOs named in full, in any case, are refused, never not found.
      {"C:\\link", "#75"},
      {"C:\\LINK", "#75"},
      {"C:\\Fifo", "#75"},
  };
  for (const auto& c : cases) EXPECT_EQ(leadsTo(drives, c.typed), c.leadsTo) << c.typed;
}

}  // namespace
}  // namespace fp
