// The warning on the real Form1 over a real disk tells what the DOS view hides: the host's name
// of the file, its other names, and a disk that may keep old copies of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/known_files.h"
#include "support/loop_devices.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"
#include "warning_lines.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;
using testing::Answer;
using testing::warningLines;
using testing::WipeForm;

// The warning's lines for a path, answered with Cancel.
std::vector<std::string> warningFor(WipeForm& w, const std::string& path) {
  w.pressWipe(path, {Answer::kCancel});
  EXPECT_EQ(w.shown().size(), 1u) << path;
  return w.shown().empty() ? std::vector<std::string>{} : warningLines(w.shown()[0]);
}

// Only where the DOS view hides which file it is: the README's own warning, a path typed as the
// lists show it, has no such line.
TEST(WarningNotes, TheHostPathFollowsOnlyAPathWhoseDosViewHidesTheFile) {
  WipeForm w({}, "DOCS");  // C:'s current directory is C:\DOCS, spelled so on the host too
  for (const char* name : {"report-final-v1.docx", "report-final-v2.docx", "report-final-v3.docx",
                           "Notes.txt", "notes.TXT", "Twins/a.txt", "twins/b.txt"})
    w.drives().write('C', std::string("DOCS/") + name, name);
  w.drives().write('C', "DOCS/Letter.txt", "letter");
  w.start();
  const struct {
    const char* typed;
    const char* host;  // below C:\; nullptr: no line
  } cases[] = {
      {"C:\\DOCS\\REPORT~2.DOC", "DOCS/report-final-v2.docx"},  // an alias
      {"C:\\DOCS\\REPORT-FINAL-V2.DOCX", nullptr},              // the name but for case
      {"C:\\docs\\report-final-v2.docx", nullptr},              // a directory but for case
      {"C:\\DOCS\\report-final-v2.docx", nullptr},              // the host's own spelling
      {"  C:/DOCS/./report-final-v2.docx ", nullptr},  // slashes, "." and spaces change nothing
      {"C:\\DOCS\\..\\DOCS\\report-final-v2.docx", nullptr},
      {"C:\\DOCS\\LETTER.TXT", nullptr},                      // as the file list shows it
      {"C:\\DOCS\\Notes.txt", "DOCS/Notes.txt"},              // a twin of another case beside it
      {"C:\\DOCS\\Twins\\a.txt", "DOCS/Twins/a.txt"},         // a directory with a twin
      {"report-final-v2.docx", "DOCS/report-final-v2.docx"},  // under the current directory
      {"REPORT~2.DOC", "DOCS/report-final-v2.docx"},
  };
  for (const auto& c : cases) {
    const auto lines = warningFor(w, c.typed);
    ASSERT_EQ(lines.size(), c.host != nullptr ? 6u : 5u) << c.typed;
    EXPECT_EQ(lines[1],
              std::string(static_cast<std::size_t>(warningIndent(std::string_view(c.typed).size())),
                          ' ') +
                  c.typed);
    if (c.host != nullptr) {
      const std::string line = "(" + (w.drives().root('C') / c.host).string() + ")";
      EXPECT_EQ(lines[2],
                std::string(static_cast<std::size_t>(warningIndent(line.size())), ' ') + line)
          << c.typed;
    }
    EXPECT_EQ(lines.back(), "             OK TO CONTINUE.");
  }
  // A path that leads to no file, or to no regular one, adds nothing.
  w.drives().mkdir('C', "DOCS/folder");
  ::symlink("report-final-v1.docx", (w.drives().root('C') / "DOCS/link.docx").c_str());
  for (const char* typed : {"C:\\DOCS\\NOFILE.TXT", "C:\\NODIR\\A.TXT", "C:\\DOCS\\FOLDER",
                            "C:\\DOCS\\LINK.DOC", "C:\\DOCS\\*.*", "C:\\DOCS\\A|B"}) {
    w.pressWipe(typed, {Answer::kCancel});
    EXPECT_EQ(w.shown(), std::vector<std::string>{warningText(typed)}) << typed;
  }
}

// A letter other than C: is this run's name for a mount, which it does not tell: the warning
// for a file there names its host path, also where the 8.3 view shows the host's own name.
TEST(WarningNotes, AFileOnADriveOtherThanCGetsItsHostPath) {
  WipeForm w({{disk::DriveKind::fixed, ""}, {disk::DriveKind::removable, ""}});
  for (const char drive : {'C', 'D', 'E'}) w.drives().write(drive, "B.TXT", "b");
  w.start();
  for (const char drive : {'D', 'E'}) {
    const std::string typed = std::string{drive} + ":\\B.TXT";
    const auto lines = warningFor(w, typed);
    ASSERT_EQ(lines.size(), 6u) << typed;
    const std::string line = "(" + (w.drives().root(drive) / "B.TXT").string() + ")";
    EXPECT_EQ(lines[2],
              std::string(static_cast<std::size_t>(warningIndent(line.size())), ' ') + line);
  }
  EXPECT_EQ(warningFor(w, "C:\\B.TXT").size(), 5u);
}

TEST(WarningNotes, AFileWithOtherNamesSaysSoAndTheWipeBlanksThemAll) {
  WipeForm w;
  const auto target = w.drives().write('C', "A.TXT", "shared secret");
  const fs::path others[] = {w.drives().root('C') / "B.TXT",
                             w.drives().mkdir('C', "SUB") / "C.TXT"};
  for (const auto& other : others) fs::create_hard_link(target, other);
  w.start();
  w.pressWipe("C:\\A.TXT", {Answer::kOk, Answer::kOk});
  const auto shown = w.shown();
  ASSERT_EQ(shown.size(), 2u);
  const auto lines = warningLines(shown[0]);
  ASSERT_EQ(lines.size(), 7u) << shown[0];
  EXPECT_EQ(lines[2], "FROM YOUR DISK. IT WILL BE UNRECOVERABLE.");
  EXPECT_EQ(lines[3], "ITS OTHER NAMES (2)");
  EXPECT_EQ(lines[4], "LOSE THEIR CONTENT TOO.");
  EXPECT_EQ(shown[1], "C:\\A.TXT HAS BEEN REMOVED");
  EXPECT_FALSE(fs::exists(target));
  for (const auto& other : others) EXPECT_EQ(readAll(other), std::string(13, ' ')) << other;
}

TEST(WarningNotes, AThousandsOfCharactersLongPathKeepsItsDriveItsFileNameAndEveryLine) {
  WipeForm w({}, "DOCS");
  w.drives().write('C', "DOCS/report-final-v1.docx", "one");
  w.drives().write('C', "DOCS/report-final-v2.docx", "two");
  w.start();
  std::string typed = "C:\\DOCS";
  while (typed.size() < 3000) typed += "\\..\\DOCS";
  typed += "\\REPORT~2.DOC";
  const auto lines = warningFor(w, typed);
  ASSERT_EQ(lines.size(), 6u);
  for (const auto& line : lines) EXPECT_LE(line.size(), kWarningWidth) << line;
  EXPECT_TRUE(lines[1].starts_with("C:\\DOCS\\..\\")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("...\\REPORT~2.DOC")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with("DOCS/report-final-v2.docx)")) << lines[2];
  EXPECT_EQ(lines[3], "FROM YOUR DISK. IT WILL BE UNRECOVERABLE.");
}

TEST(WarningNotes, ADiskThatCannotTellAddsNothingAndTheWipeGoesOnAsBefore) {
  // The host refuses the facts of the file: the five lines, and the wipe still runs.
  {
    WipeForm w;
    const auto target = w.drives().write('C', "A.TXT", "secret");
    w.start();
    w.faults().failCall(disk::HostOperation::fileFacts, 1, disk::Refusal::deviceError);
    w.pressWipe("C:\\A.TXT", {Answer::kOk, Answer::kOk});
    EXPECT_EQ(w.shown(),
              (std::vector<std::string>{warningText("C:\\A.TXT"), "C:\\A.TXT HAS BEEN REMOVED"}));
    EXPECT_FALSE(fs::exists(target));
  }
  // The drive is not ready: the query raises nothing, so the handler lives on to ask.
  {
    WipeForm w({{disk::DriveKind::removable, ""}});
    w.drives().write('D', "A.TXT", "secret");
    w.start();
    w.drives().takeOutMedium('D');
    w.pressWipe("D:\\A.TXT", {Answer::kCancel});
    EXPECT_EQ(w.shown(), std::vector<std::string>{warningText("D:\\A.TXT")});
  }
}

// Disks of each kind, made as root on loop images and mounts in a private mount namespace.
class WarningOnDisks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "loop images and mounts need root";
  }

  using OnDisk = std::function<std::string(const std::string& root)>;

  // More than btrfs keeps inline in its metadata.
  static constexpr std::size_t kNotInline = 8192;

  // D:\A.TXT as it is written: of `size` bytes, its No_COW attribute set first when asked, and
  // `afterWrite` run on the disk once it is written.
  struct FileOnDisk {
    bool noCow = false;
    std::size_t size = kNotInline;
    OnDisk afterWrite;
  };

  // Mounts a disk on D:'s root with `mountDisk`, writes D:\A.TXT on it and answers the
  // warning's third line, or "skip: ..." / what failed.
  std::string thirdLineOn(const OnDisk& mountDisk, bool noCow = false) {
    const std::string found = factsAndThirdLineOn(mountDisk, FileOnDisk{noCow, kNotInline, {}});
    return found.starts_with("[") ? found.substr(found.find('\n') + 1) : found;
  }

  // The same, with the facts of the file that tell of old copies before the line:
  // "[journalsData sharesExtents inlineData]\n<line>".
  std::string factsAndThirdLineOn(const OnDisk& mountDisk, const FileOnDisk& onDisk) {
    return testing::inPrivateMounts([&]() -> std::string {
      const std::string root = w_.drives().root('D').string();
      if (auto failed = mountDisk(root); !failed.empty()) return failed;
      const std::string file = root + "/A.TXT";
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return "cannot create the file";
      if (onDisk.noCow) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return "cannot read the attributes";
        flags |= FS_NOCOW_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) return "cannot set No_COW";
      }
      std::string content;
      while (content.size() < onDisk.size) content += "old content ";
      content.resize(onDisk.size);
      (void)!::write(fd, content.data(), content.size());
      ::close(fd);
      if (onDisk.afterWrite) {
        if (auto failed = onDisk.afterWrite(root); !failed.empty()) return failed;
      }
      w_.drives().table().refresh();
      w_.start();
      const Pin pin = KnownFiles(w_.files()).pin("D:\\A.TXT", kBufferFileName);
      if (!pin.target) return "the file cannot be found";
      const PinnedTarget* named = &*pin.target;
      std::string facts = "[";
      if (named->facts.journalsData) facts += "journalsData ";
      if (named->facts.sharesExtents) facts += "sharesExtents ";
      if (named->facts.inlineData) facts += "inlineData ";
      if (facts.size() > 1) facts.pop_back();
      // Below the path and, since D: hides which mount it is, the host path.
      const auto lines = warningFor(w_, "D:\\A.TXT");
      return facts + "]\n" +
             (lines.size() == 6 ? lines[3] : "lines: " + std::to_string(lines.size()));
    });
  }

  std::string loopImage(const std::string& mkfs, const std::string& size, const std::string& root,
                        const std::string& options = "") {
    const std::string tool = mkfs.substr(0, mkfs.find(' '));
    if (!testing::haveCommand(tool)) return "skip: " + tool + " is not installed";
    if (!testing::makeImage(image(), size, mkfs)) return "cannot make the image with " + tool;
    if (!testing::mountImage(image(), root, options))
      return "skip: no loop device or file system support here for " + tool;
    return "";
  }
  std::string image() const { return (images_.path() / "disk.img").string(); }

  void expectThirdLine(const std::string& result, const std::string& line) {
    if (result.starts_with("skip:")) GTEST_SKIP() << result;
    EXPECT_EQ(result, line);
  }

  static constexpr const char* kPromise = "FROM YOUR DISK. IT WILL BE UNRECOVERABLE.";
  static constexpr const char* kOldCopies = "FROM YOUR DISK. OLD COPIES MAY STAY ON IT.";
  WipeForm w_{{{disk::DriveKind::removable, ""}}};
  disk::testing::TempDir images_{"fp-images-"};
};

TEST_F(WarningOnDisks, BtrfsMayKeepOldCopies) {
  expectThirdLine(thirdLineOn([&](const std::string& root) {
                    return loopImage("mkfs.btrfs -q -f", "128M", root);
                  }),
                  kOldCopies);
}

TEST_F(WarningOnDisks, ABtrfsFileWithNoCowKeepsThePromise) {
  expectThirdLine(
      thirdLineOn(
          [&](const std::string& root) { return loopImage("mkfs.btrfs -q -f", "128M", root); },
          true),
      kPromise);
}

TEST_F(WarningOnDisks, Ext4KeepsThePromise) {
  expectThirdLine(thirdLineOn([&](const std::string& root) {
                    return loopImage("mkfs.ext4 -q -F", "16M", root);
                  }),
                  kPromise);
}

TEST_F(WarningOnDisks, AnOverlayKeepsTheLowerLayersCopy) {
  expectThirdLine(thirdLineOn([&](const std::string& root) -> std::string {
                    const std::string layers = (images_.path() / "layers").string();
                    fs::create_directories(layers);
                    if (!testing::mountTmpfs(layers, "size=4m")) return "skip: no tmpfs here";
                    for (const char* dir : {"lower", "upper", "work"})
                      fs::create_directories(layers + "/" + dir);
                    const std::string options = "lowerdir=" + layers + "/lower,upperdir=" + layers +
                                                "/upper,workdir=" + layers + "/work";
                    if (::mount("overlay", root.c_str(), "overlay", 0, options.c_str()) != 0)
                      return "skip: no overlay file system here";
                    return "";
                  }),
                  kOldCopies);
}

// ext3/ext4 with its data journalled keeps every line written in the journal, whether the
// mount journals all data or the file's own attribute asks for it.
TEST_F(WarningOnDisks, Ext4MountedDataJournalMayKeepOldCopies) {
  expectThirdLine(factsAndThirdLineOn(
                      [&](const std::string& root) {
                        return loopImage("mkfs.ext4 -q -F", "16M", root, "data=journal");
                      },
                      FileOnDisk{}),
                  "[journalsData]\n" + std::string(kOldCopies));
}

TEST_F(WarningOnDisks, AnExt4FileWithTheJournalDataAttributeMayKeepOldCopies) {
  if (!testing::haveCommand("debugfs")) GTEST_SKIP() << "debugfs is not installed";
  expectThirdLine(
      factsAndThirdLineOn(
          [&](const std::string& root) { return loopImage("mkfs.ext4 -q -F", "16M", root); },
          FileOnDisk{false, kNotInline,
                     [&](const std::string& root) -> std::string {
                       // Setting the attribute on a mounted disk takes CAP_SYS_RESOURCE, which a
                       // container may lack: the image's own tool sets it on the unmounted disk.
                       if (::umount(root.c_str()) != 0) return "cannot unmount";
                       if (!testing::runQuietly(
                               "debugfs -w -R 'set_inode_field /A.TXT flags 0x84000' " + image()))
                         return "debugfs cannot set the attribute";
                       if (!testing::mountImage(image(), root))
                         return "cannot mount the image again";
                       return "";
                     }}),
      "[journalsData]\n" + std::string(kOldCopies));
}

// Blocks that a reflink copy shares stay with the copy when the file is overwritten.
TEST_F(WarningOnDisks, AnXfsFileKeepsThePromiseAndAReflinkCopyOfItBreaksIt) {
  const OnDisk xfs = [&](const std::string& root) {
    return loopImage("mkfs.xfs -q -f -m reflink=1", "320M", root);
  };
  const std::string alone = factsAndThirdLineOn(xfs, FileOnDisk{});
  if (alone.starts_with("skip:")) GTEST_SKIP() << alone;
  EXPECT_EQ(alone, "[]\n" + std::string(kPromise));
  const OnDisk reflinkCopy = [](const std::string& root) -> std::string {
    if (!testing::runQuietly("cp --reflink=always " + root + "/A.TXT " + root + "/B.TXT"))
      return "skip: no reflink copy here";
    return "";
  };
  expectThirdLine(factsAndThirdLineOn(xfs, FileOnDisk{false, kNotInline, reflinkCopy}),
                  "[sharesExtents]\n" + std::string(kOldCopies));
}

// btrfs copies its metadata on write: a snapshot keeps the blocks of a No_COW file, and a file
// small enough to lie inline in the metadata is never overwritten in place.
TEST_F(WarningOnDisks, ABtrfsNoCowFileWithASnapshotOrInlineMayKeepOldCopies) {
  const OnDisk btrfs = [&](const std::string& root) {
    return loopImage("mkfs.btrfs -q -f", "128M", root);
  };
  const OnDisk snapshot = [](const std::string& root) -> std::string {
    ::sync();
    if (!testing::runQuietly("btrfs subvolume snapshot " + root + " " + root + "/snapshot"))
      return "skip: no btrfs snapshot here";
    return "";
  };
  expectThirdLine(factsAndThirdLineOn(btrfs, FileOnDisk{true, kNotInline, snapshot}),
                  "[sharesExtents]\n" + std::string(kOldCopies));
  const OnDisk synced = [](const std::string&) -> std::string {
    ::sync();
    return "";
  };
  expectThirdLine(factsAndThirdLineOn(btrfs, FileOnDisk{true, 11, synced}),
                  "[inlineData]\n" + std::string(kOldCopies));
}

}  // namespace
}  // namespace fp::wipe
