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
#include <string>
#include <vector>

#include "files/known_files.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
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

// A disk of one kind on D:'s root: a loop image made by `mkfs` (the image's path follows it) of
// `size`, its superblock set by `tune` where given (the image's path follows it too), mounted
// with `options`; or, without mkfs, an overlay whose layers lie on a tmpfs.
struct Disk {
  const char* mkfs;
  const char* size;
  const char* options;
  const char* tune = nullptr;
};
constexpr Disk kBtrfs{"mkfs.btrfs -q -f", "128M", ""};
constexpr Disk kExt4{"mkfs.ext4 -q -F", "16M", ""};
constexpr Disk kExt4DataJournal{"mkfs.ext4 -q -F", "16M", "data=journal"};
// Journalled data as the superblock's default: the mount table does not show it.
constexpr Disk kExt4DataJournalByDefault{"mkfs.ext4 -q -F", "16M", "", "tune2fs -o journal_data"};
constexpr Disk kXfsWithReflinks{"mkfs.xfs -q -f -m reflink=1", "320M", ""};
constexpr Disk kOverlay{nullptr, nullptr, nullptr};

// What is done once D:\A.TXT is written, before WIPE is pressed.
enum class AfterWrite {
  nothing,
  sync,                  // out of the page cache into the disk's own blocks
  journalDataAttribute,  // the file's attribute asks ext4 to journal its data
  reflinkCopy,           // B.TXT shares the file's blocks
  snapshot,              // a btrfs snapshot of the disk keeps the file's blocks
};

// More than btrfs keeps inline in its metadata.
constexpr std::size_t kNotInline = 8192;

struct DiskCase {
  const char* name;
  Disk disk;
  bool noCow;        // the file's No_COW attribute set before it is written
  std::size_t size;  // of the file
  AfterWrite after;
  const char* facts;  // the facts of the file that tell of old copies
  bool oldCopies;     // the warning's third line says old copies may stay, not the promise
};

// ext3/ext4 with its data journalled keeps every line written in the journal, whether the
// mount journals all data or the file's own attribute asks for it. Blocks that a reflink copy
// shares stay with the copy when the file is overwritten. btrfs copies its metadata on write:
// a snapshot keeps the blocks of a No_COW file, and a file small enough to lie inline in the
// metadata is never overwritten in place.
const DiskCase kDiskCases[] = {
    {"BtrfsMayKeepOldCopies", kBtrfs, false, kNotInline, AfterWrite::nothing, "[]", true},
    {"ABtrfsFileWithNoCowKeepsThePromise", kBtrfs, true, kNotInline, AfterWrite::nothing, "[]",
     false},
    {"Ext4KeepsThePromise", kExt4, false, kNotInline, AfterWrite::nothing, "[]", false},
    {"AnOverlayKeepsTheLowerLayersCopy", kOverlay, false, kNotInline, AfterWrite::nothing, "[]",
     true},
    {"Ext4MountedDataJournalMayKeepOldCopies", kExt4DataJournal, false, kNotInline,
     AfterWrite::nothing, "[journalsData]", true},
    {"Ext4JournallingDataByItsSuperblocksDefaultMayKeepOldCopies", kExt4DataJournalByDefault, false,
     kNotInline, AfterWrite::nothing, "[journalsData]", true},
    {"AnExt4FileWithTheJournalDataAttributeMayKeepOldCopies", kExt4, false, kNotInline,
     AfterWrite::journalDataAttribute, "[journalsData]", true},
    {"AnXfsFileKeepsThePromise", kXfsWithReflinks, false, kNotInline, AfterWrite::nothing, "[]",
     false},
    {"AReflinkCopyOfAnXfsFileMayKeepOldCopies", kXfsWithReflinks, false, kNotInline,
     AfterWrite::reflinkCopy, "[sharesExtents]", true},
    {"ABtrfsNoCowFileWithASnapshotMayKeepOldCopies", kBtrfs, true, kNotInline, AfterWrite::snapshot,
     "[sharesExtents]", true},
    {"ABtrfsFileInlineInTheMetadataMayKeepOldCopies", kBtrfs, true, 11, AfterWrite::sync,
     "[inlineData]", true},
};

// Each disk made as root on a loop image or mounts in a private mount namespace.
class WarningOnDisks : public ::testing::TestWithParam<DiskCase> {
 protected:
  void SetUp() override { FP_NEEDS_ROOT("loop images and mounts"); }

  // Makes the case's disk, writes D:\A.TXT on it and answers the facts of the file that tell of
  // old copies and the warning's third line, "[journalsData sharesExtents inlineData]\n<line>";
  // or "skip: ..." / what failed.
  std::string factsAndThirdLine(const DiskCase& c) {
    return testing::inPrivateMounts([&]() -> std::string {
      const std::string root = w_.drives().root('D').string();
      if (auto failed = mountDisk(c.disk, root); !failed.empty()) return failed;
      const std::string file = root + "/A.TXT";
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return "cannot create the file";
      if (c.noCow) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return "cannot read the attributes";
        flags |= FS_NOCOW_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) return "cannot set No_COW";
      }
      std::string content;
      while (content.size() < c.size) content += "old content ";
      content.resize(c.size);
      (void)!::write(fd, content.data(), content.size());
      ::close(fd);
      if (auto failed = afterWrite(c.after, root); !failed.empty()) return failed;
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

  std::string mountDisk(const Disk& disk, const std::string& root) {
    if (disk.mkfs == nullptr) return overlay(root);
    const std::string mkfs = disk.mkfs;
    const std::string tool = mkfs.substr(0, mkfs.find(' '));
    if (!testing::haveCommand(tool)) return "skip: " + tool + " is not installed";
    if (!testing::makeImage(image(), disk.size, mkfs)) return "cannot make the image with " + tool;
    if (disk.tune != nullptr && !testing::runQuietly(std::string(disk.tune) + " " + image()))
      return std::string("cannot set the superblock with ") + disk.tune;
    if (!testing::mountImage(image(), root, disk.options))
      return "skip: no loop device or file system support here for " + tool;
    return "";
  }

  std::string overlay(const std::string& root) {
    const std::string layers = (images_.path() / "layers").string();
    fs::create_directories(layers);
    if (!testing::mountTmpfs(layers, "size=4m")) return "skip: no tmpfs here";
    for (const char* dir : {"lower", "upper", "work"}) fs::create_directories(layers + "/" + dir);
    const std::string options =
        "lowerdir=" + layers + "/lower,upperdir=" + layers + "/upper,workdir=" + layers + "/work";
    if (::mount("overlay", root.c_str(), "overlay", 0, options.c_str()) != 0)
      return "skip: no overlay file system here";
    return "";
  }

  std::string afterWrite(AfterWrite after, const std::string& root) {
    switch (after) {
      case AfterWrite::nothing:
        return "";
      case AfterWrite::sync:
        ::sync();
        return "";
      case AfterWrite::journalDataAttribute:
        // Setting the attribute on a mounted disk takes CAP_SYS_RESOURCE, which a container may
        // lack: the image's own tool sets it on the unmounted disk.
        if (!testing::haveCommand("debugfs")) return "skip: debugfs is not installed";
        if (::umount(root.c_str()) != 0) return "cannot unmount";
        if (!testing::runQuietly("debugfs -w -R 'set_inode_field /A.TXT flags 0x84000' " + image()))
          return "debugfs cannot set the attribute";
        if (!testing::mountImage(image(), root)) return "cannot mount the image again";
        return "";
      case AfterWrite::reflinkCopy:
        if (!testing::runQuietly("cp --reflink=always " + root + "/A.TXT " + root + "/B.TXT"))
          return "skip: no reflink copy here";
        return "";
      case AfterWrite::snapshot:
        ::sync();
        if (!testing::runQuietly("btrfs subvolume snapshot " + root + " " + root + "/snapshot"))
          return "skip: no btrfs snapshot here";
        return "";
    }
    return "";
  }

  std::string image() const { return (images_.path() / "disk.img").string(); }

  WipeForm w_{{{disk::DriveKind::removable, ""}}};
  disk::testing::TempDir images_{"fp-images-"};
};

TEST_P(WarningOnDisks, SaysWhetherOldCopiesMayStay) {
  const DiskCase& c = GetParam();
  testing::expectOrSkip(factsAndThirdLine(c),
                        std::string(c.facts) + "\n" +
                            (c.oldCopies ? "FROM YOUR DISK. OLD COPIES MAY STAY ON IT."
                                         : "FROM YOUR DISK. IT WILL BE UNRECOVERABLE."));
}

INSTANTIATE_TEST_SUITE_P(Disks, WarningOnDisks, ::testing::ValuesIn(kDiskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace fp::wipe
