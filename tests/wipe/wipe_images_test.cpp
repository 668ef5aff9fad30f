// What a forensic examiner finds on the raw device after a wipe: on small ext4 (with and
// without a journal) and xfs images mounted through a loop device, as root in a private mount
// namespace, not one line of the file's content, nor of a buffer file an earlier wipe left.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "raw_image.h"
#include "support/loop_devices.h"
#include "support/needs_root.h"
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

}  // namespace
}  // namespace fp::wipe
