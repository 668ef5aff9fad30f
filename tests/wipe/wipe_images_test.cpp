// What a forensic examiner finds on the raw device after a wipe: on small ext4 (with and
// without a journal) and xfs images mounted through a loop device, as root in a private mount
// namespace, not one line of the file's content, nor of a buffer file an earlier wipe left;
// nor after a removal that another program raced, writing the file as the wipe ran.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raw_image.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/other_process.h"
#include "support/private_mounts.h"
#include "support/temp_dir.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::findOnImage;
using testing::markedContent;
using testing::WipeForm;
using testing::writeDurably;

constexpr const char* kTargetMark = "FPSECRET-TARGET-";
constexpr const char* kLeftoverMark = "FPSECRET-LEFTOVER-";

struct FileSystem {
  const char* name;
  const char* tool;
  const char* mkfs;  // the image path follows it
  const char* imageSize;
};
constexpr FileSystem kFileSystems[] = {
    {"ext4", "mkfs.ext4", "mkfs.ext4 -q -F", "16M"},
    {"ext4 without journal", "mkfs.ext4", "mkfs.ext4 -q -F -O ^has_journal", "16M"},
    {"xfs", "mkfs.xfs", "mkfs.xfs -q -f", "320M"},  // its smallest size
};

// One wipe on a fresh image; "" when nothing of the content is left on it.
std::string wipeOnImage(const FileSystem& fileSystem, bool leftover) {
  WipeForm w({{disk::DriveKind::removable, ""}});
  disk::testing::TempDir images;
  const fs::path image = images.path() / "disk.img";
  const fs::path root = w.drives().root('D');
  if (!testing::makeImage(image, fileSystem.imageSize, fileSystem.mkfs)) {
    return "cannot make the image with " + std::string(fileSystem.tool);
  }
  if (!testing::mountImage(image, root)) return "skip: no loop device can be mounted here";
  std::string out;
  if (!writeDurably(root / "a.txt", markedContent(kTargetMark, 300'123)) ||
      (leftover && !writeDurably(root / "SCRIVOLD.BFR", markedContent(kLeftoverMark, 54'321)))) {
    out += "cannot write the content\n";
  }
  ::sync();
  w.drives().table().refresh();
  w.start();
  w.pressWipe("D:\\A.TXT", {Answer::kOk, Answer::kOk});
  if (w.shown().back() != "D:\\A.TXT HAS BEEN REMOVED") out += "[" + w.shown().back() + "]\n";
  w.closer().waitForAll();  // the wiped file's last descriptor, closed away from the form
  if (::umount(root.c_str()) != 0) return out + "cannot unmount";
  for (const char* mark : {kTargetMark, kLeftoverMark}) {
    for (const std::size_t at : findOnImage(image, mark)) {
      out += std::string(mark) + " at byte " + std::to_string(at) + "\n";
    }
  }
  return out;
}

TEST(WipeOnImages, NothingOfTheContentIsLeftOnTheRawDevice) {
  FP_NEEDS_ROOT("loop devices and mounts");
  if (!testing::haveCommand("mount")) GTEST_SKIP() << "no mount(8)";
  int ran = 0;
  for (const FileSystem& fileSystem : kFileSystems) {
    if (!testing::haveCommand(fileSystem.tool)) {
      std::printf("%s: skipped, %s is missing\n", fileSystem.name, fileSystem.tool);
      continue;
    }
    for (const bool leftover : {false, true}) {
      const std::string result =
          testing::inPrivateMounts([&] { return wipeOnImage(fileSystem, leftover); });
      if (result.starts_with("skip:")) GTEST_SKIP() << result;
      EXPECT_EQ(result, "") << fileSystem.name << (leftover ? ", with a leftover buffer" : "");
      ++ran;
    }
  }
  if (ran == 0) GTEST_SKIP() << "no mkfs tool here";
}

// How another program writes the file it opened during the wipe: cuts it to nothing, cuts it
// and gives it its old size back, or writes its own lines over it in place.
enum class Writing { cut, cutAndSizeBack, rewrite };

// A program that opens `file` for writing when told to, and writes it as `how` says when told
// to next: the writer that opened the file after the check and wrote it after the rename. Its
// open waits while the wipe holds the file's lease.
class Writer {
 public:
  Writer(const fs::path& file, Writing how) {
    int go[2];
    int done[2];
    if (::pipe(go) != 0 || ::pipe(done) != 0) return;
    go_ = go[1];
    done_ = done[0];
    if (!child_.fork()) {
      ::close(go[0]);
      ::close(done[1]);
      return;
    }
    ::close(go[1]);
    ::close(done[0]);
    char told = 0;
    if (::read(go[0], &told, 1) != 1) ::_exit(1);
    const int fd = ::open(file.c_str(), O_RDWR);  // waits while the wipe holds the file
    if (fd < 0) ::_exit(1);
    (void)!::write(done[1], "o", 1);
    if (::read(go[0], &told, 1) != 1) ::_exit(1);
    struct stat st {};
    ::fstat(fd, &st);
    switch (how) {
      case Writing::cut:
        (void)!::ftruncate(fd, 0);
        break;
      case Writing::cutAndSizeBack:
        (void)!::ftruncate(fd, 0);
        (void)!::ftruncate(fd, st.st_size);
        break;
      case Writing::rewrite: {
        const std::string own =
            markedContent("FPWRITER-OWN-", static_cast<std::size_t>(st.st_size));
        (void)!::pwrite(fd, own.data(), own.size(), 0);
        break;
      }
    }
    ::fsync(fd);
    (void)!::write(done[1], "w", 1);
    ::_exit(0);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    child_.stop();
    ::close(go_);
    ::close(done_);
  }
  // Tells it to open the file, and waits until it has, or until its open waits on the wipe's
  // lease.
  bool open(bool leased) { return tell(leased ? 0 : 'o'); }
  // Tells it to write the file once it has it open, and waits until it has, unless its open
  // waits on the wipe's lease.
  bool write(bool leased) { return tell(leased ? -1 : 'w'); }

 private:
  // Sends the next word; waits for the answer `awaited`, for the program to wait on a lease (0),
  // or for nothing (-1).
  bool tell(int awaited) {
    if (::write(go_, "g", 1) != 1) return false;
    if (awaited < 0) return true;
    if (awaited == 0) return disk::testing::waitsOnALease(child_.pid());
    char answer = 0;
    return ::read(done_, &answer, 1) == 1 && answer == awaited;
  }

  disk::testing::ChildProcess child_;
  int go_ = -1;
  int done_ = -1;
};

struct WriterRow {
  const char* name;
  Writing how;
  bool asAnotherUser;  // the file is root's, the wipe nobody's: no lease can be had
};

// One wipe of a file on a fresh ext4 image raced by a writer: "removed" when the wipe said so,
// "left" too when the file's content is still on the image; "skip: ..." or what went wrong.
std::string racedWipe(const WriterRow& row) {
  WipeForm w({{disk::DriveKind::removable, ""}});
  disk::testing::TempDir images;
  const fs::path image = images.path() / "disk.img";
  const fs::path root = w.drives().root('D');
  if (!testing::makeImage(image, "48M", "mkfs.ext4 -q -F")) return "skip: no mkfs.ext4";
  if (!testing::mountImage(image, root)) return "skip: no loop device can be mounted here";
  const fs::path file = root / "a.txt";
  if (!writeDurably(file, markedContent(kTargetMark, 16 << 20))) return "cannot write";
  ::sync();
  if (row.asAnotherUser) {
    // Root's file, open to all, in a directory open to all: the wipe runs as nobody.
    ::chmod(file.c_str(), 0666);
    ::chmod(root.c_str(), 0777);
    ::chmod(root.parent_path().c_str(), 0755);
    ::chmod(w.drives().root('C').c_str(), 0755);
  }
  w.drives().table().refresh();
  Writer writer(file, row.how);
  // It opens the file just after the check, and writes it just before the overwrite.
  bool opened = false;
  bool written = false;
  const bool leased = !row.asAnotherUser;
  w.faults().beforeCall(disk::HostOperation::duplicate, 1, [&] { opened = writer.open(leased); });
  w.faults().beforeCall(disk::HostOperation::write, 1, [&] { written = writer.write(leased); });
  w.start();
  if (row.asAnotherUser && ::seteuid(65534) != 0) return "skip: cannot become nobody";
  w.pressWipe("D:\\A.TXT", std::vector<Answer>(12, Answer::kOk));
  if (row.asAnotherUser && ::seteuid(0) != 0) return "cannot become root again";
  if (!opened || !written) return "the writer did not get to the file, nor wait for the lease";
  const bool removed = w.shown().back() == "D:\\A.TXT HAS BEEN REMOVED";
  w.closer().waitForAll();
  ::umount2(root.c_str(), MNT_DETACH);
  const bool left = !findOnImage(image, kTargetMark).empty();
  return std::string(removed ? "removed" : "refused") + (left ? ", left" : "");
}

// A program that opens the file after the check and writes it after the rename: where the
// wipe holds its lease, the program waits until the file has gone; where none can be had (the
// file is another user's), it gets in, and the size and the blocks tell what it did. Never is
// content left on the disk behind "HAS BEEN REMOVED".
TEST(WipeOnImages, AWriterThatRacesTheWipeNeverLeavesContentBehindARemoval) {
  FP_NEEDS_ROOT("loop devices and mounts");
  if (!testing::haveCommand("mkfs.ext4")) GTEST_SKIP() << "no mkfs.ext4";
  constexpr WriterRow kRows[] = {
      {"cut", Writing::cut, false},
      {"cut, its size given back", Writing::cutAndSizeBack, false},
      {"rewritten in place", Writing::rewrite, false},
      {"another user's, cut", Writing::cut, true},
      {"another user's, cut, its size given back", Writing::cutAndSizeBack, true},
  };
  constexpr int kRuns = 10;
  for (const WriterRow& row : kRows) {
    const std::string result = testing::inPrivateMounts([&]() -> std::string {
      int removals = 0;
      int leftBehindRemovals = 0;
      for (int run = 0; run < kRuns; ++run) {
        std::string one = racedWipe(row);
        if (one.starts_with("skip:")) return one;
        if (!one.starts_with("removed") && !one.starts_with("refused")) return one;
        removals += one.starts_with("removed") ? 1 : 0;
        leftBehindRemovals += one == "removed, left" ? 1 : 0;
      }
      std::printf("%s: %d of %d removed\n", row.name, removals, kRuns);
      std::fflush(stdout);
      return leftBehindRemovals == 0
                 ? ""
                 : std::to_string(leftBehindRemovals) + " of " + std::to_string(kRuns) +
                       " removals left content on the image";
    });
    if (result.starts_with("skip:")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "") << row.name;
  }
}

}  // namespace
}  // namespace fp::wipe
