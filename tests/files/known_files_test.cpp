// Pinning a name to the file it leads to: the host's name and facts of the file, whether the
// DOS view shows which file it is, what bears the neighbour's exact name, and the condition of
// a name that leads to no regular file.

#include "files/known_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_drives.h"

namespace fp {
namespace {

namespace fs = std::filesystem;
using disk::testing::TempDrives;

class KnownFilesTest : public ::testing::Test {
 protected:
  Pin pin(const std::string& name) { return known_.pin(name, "SCRIVOLD.BFR"); }
  TempDrives drives_;
  FileServices files_{drives_.disk()};
  KnownFiles known_{files_};
};

TEST_F(KnownFilesTest, AnAliasIsPinnedToItsHostFileWithItsLinksAndFileSystem) {
  drives_.write('C', "My Docs/report-final-v1.docx", "one");
  const auto target = drives_.write('C', "My Docs/report-final-v2.docx", "two");
  drives_.write('C', "My Docs/report-final-v3.docx", "three");
  fs::create_hard_link(target, drives_.root('C') / "other name");
  fs::create_hard_link(target, drives_.root('C') / "My Docs/third name");

  const Pin pinned = pin("C:\\MYDOCS~1\\REPORT~2.DOC");
  ASSERT_TRUE(pinned.target) << pinned.condition;
  const PinnedTarget& t = *pinned.target;
  EXPECT_EQ(t.hostPath, target.string());
  EXPECT_EQ(t.file.hostName, "report-final-v2.docx");
  EXPECT_EQ(t.file.besidePath(t.file.shownName()), "C:\\MYDOCS~1\\REPORT~2.DOC");
  EXPECT_TRUE(t.hiddenByDosView);
  EXPECT_EQ(t.facts.links, 3u);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(t.file.identity.device, st.st_dev);
  EXPECT_EQ(t.file.identity.inode, st.st_ino);
  struct statfs host {};
  ASSERT_EQ(::statfs(target.c_str(), &host), 0);
  EXPECT_EQ(t.facts.fileSystem, static_cast<std::uint32_t>(host.f_type));
  EXPECT_FALSE(t.beside);
}

TEST_F(KnownFilesTest, WhatBearsTheNeighboursExactNameIsPinnedToo) {
  drives_.write('C', "d/a.txt", "target");
  const auto leftover = drives_.write('C', "d/SCRIVOLD.BFR", "left over");
  const auto pinned = [&] { return pin("C:\\D\\A.TXT").target->beside; };
  ASSERT_TRUE(pinned());
  EXPECT_TRUE(pinned()->writable());
  EXPECT_EQ(pinned()->links, 1u);
  EXPECT_FALSE(pinned()->isTarget);
  EXPECT_FALSE(pin("C:\\D\\A.TXT").target->hiddenByDosView);

  // Someone else's file: one with a name elsewhere too (a hard link another user made in a
  // shared directory), or another user's.
  fs::create_hard_link(leftover, drives_.root('C') / "leftover.link");
  EXPECT_EQ(pinned()->links, 2u);
  EXPECT_FALSE(pinned()->writable());
  fs::remove(drives_.root('C') / "leftover.link");
  if (::geteuid() == 0 && ::chown(leftover.c_str(), 65534, 65534) == 0) {
    EXPECT_TRUE(pinned()->ownedByAnother);
    EXPECT_FALSE(pinned()->writable());
  }

  // The target itself under the neighbour's name.
  const Pin itself = pin("C:\\D\\SCRIVOLD.BFR");
  ASSERT_TRUE(itself.target && itself.target->beside);
  EXPECT_TRUE(itself.target->beside->isTarget);
}

TEST_F(KnownFilesTest, ANameThatLeadsToNoRegularFileAnswersTheConditionOfOpeningIt) {
  drives_.write('C', "real.txt", "real");
  drives_.mkdir('C', "dir.txt");
  ::symlink("real.txt", (drives_.root('C') / "link.txt").c_str());
  ::mkfifo((drives_.root('C') / "fifo.txt").c_str(), 0600);
  const struct {
    const char* name;
    ConditionNumber condition;
  } cases[] = {
      {"", 52},
      {"C:\\MISSING.TXT", 53},
      {"C:\\DIR.TXT", 75},
      {"C:\\LINK.TXT", 75},
      {"C:\\FIFO.TXT", 75},
      {"C:\\NODIR\\A.TXT", 76},
      {"Q:\\A.TXT", 68},
      {"C:\\*.TXT", 64},
  };
  for (const auto& c : cases) {
    const Pin pinned = pin(c.name);
    EXPECT_FALSE(pinned.target) << c.name;
    EXPECT_EQ(pinned.condition, c.condition) << c.name;
  }
  // A file that went after it was listed leads to nothing, never to another file.
  ASSERT_TRUE(pin("C:\\REAL.TXT").target);
  fs::remove(drives_.root('C') / "real.txt");
  EXPECT_EQ(pin("C:\\REAL.TXT").condition, 53);
}

}  // namespace
}  // namespace fp
