// Sticks swapped under a wipe, as root on ext4 images through loop devices in a private mount
// namespace: another stick put in while the warning is open is warned of afresh; while DISK NOT
// READY waits, neither another stick nor a copy of the stick (the same file system UUID, the
// same inode numbers) is the stick the wipe began on, which, put back, is wiped.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/loop_devices.h"
#include "support/needs_root.h"
#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::HostOperation;
using disk::Refusal;
using disk::testing::readAll;
using testing::Answer;
using testing::WipeForm;

constexpr const char* kUuid = "6b1c3f0e-5a1d-4c2e-9f7a-2d8e4b6c1a90";

// Two stick images and the loop devices they are attached to, for one test.
class Sticks {
 public:
  // Skips (answers false, with `why`) where images, loop devices or mounts cannot be had.
  bool make(std::string& why) {
    if (!testing::runsAsRoot("loop devices and mounts"))
      return why = "needs root: loop devices and mounts", false;
    if (!testing::haveCommand("losetup")) return why = "losetup is missing", false;
    return true;
  }
  std::string image(const std::string& name) { return (images_.path() / name).string(); }
  std::string attach(const std::string& image) { return loops_.attach(image); }

 private:
  disk::testing::TempDir images_{"fp-sticks-"};
  testing::LoopDevices loops_;
};

bool mountStick(const std::string& device, const std::string& root) {
  return ::mount(device.c_str(), root.c_str(), "ext4", 0, nullptr) == 0;
}

// The wipe of D:\D\A.TXT from the stick on `first`, whose first write finds the drive not
// ready: while the first DISK NOT READY is open the stick goes and `replacement` comes, while
// the second the stick comes back at another device (`again`). What went wrong, with the
// stick unmounted at the end; "" when its file was wiped there and nowhere else.
std::string wipeAcrossASwap(WipeForm& w, const std::string& first, const std::string& replacement,
                            const std::string& again) {
  const std::string root = w.drives().root('D').string();
  if (!mountStick(first, root)) return "skip: the kernel refuses to mount the loop device";
  w.drives().table().refresh();
  w.faults().failCall(HostOperation::write, 1, Refusal::notReady);
  int notReadyShown = 0;
  w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
    if (!box.text.starts_with("DISK NOT READY")) return;
    ::umount2(root.c_str(), MNT_DETACH);  // as the desktop does when a stick is pulled out
    (void)mountStick(++notReadyShown == 1 ? replacement : again, root);
    w.drives().table().refresh();  // what the drive list does when it looks at the drives
  });
  w.start();
  const std::string warning = w.warning("D:\\D\\A.TXT");
  w.pressWipe("D:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk, Answer::kOk});
  const std::string notReady =
      "DISK NOT READY CHECK DRIVE DOOR\n\rTHE FILE NOW LIES IN D:\\D\\SCRIVOLD.BFR\n\rTHEN PRESS "
      "OK";
  std::string out =
      w.unexpectedBoxes({warning, notReady, notReady, "D:\\D\\A.TXT HAS BEEN REMOVED"});
  if (readAll(root + "/d/a.link") != std::string(5000, ' '))
    out += "the stick's file kept its content\n";
  w.closer().waitForAll();
  ::umount(root.c_str());
  return out;
}

// A stick taken out while DISK NOT READY waits, and plugged in again at a new device number,
// holds the file the wipe began on: the wipe goes on there. Another stick in its place is not
// ready for that wipe, whatever it holds under the same names.
TEST(WipeSticks, AWaitingWipeGoesOnOnlyOnTheFileSystemItBeganOn) {
  Sticks sticks;
  std::string why;
  if (!sticks.make(why)) GTEST_SKIP() << why;
  const std::string stick = sticks.image("stick.img");
  const std::string other = sticks.image("other.img");
  for (const auto& image : {stick, other}) {
    if (!testing::makeImage(image, "8M", "mkfs.ext4 -q -F"))
      GTEST_SKIP() << "cannot make an ext4 image";
  }
  const std::string first = sticks.attach(stick);
  const std::string again = sticks.attach(stick);
  const std::string another = sticks.attach(other);
  if (first.empty() || again.empty() || another.empty())
    GTEST_SKIP() << "three loop devices cannot be attached here";

  WipeForm w({{disk::DriveKind::removable, ""}});
  testing::runWithMounts([&]() -> std::string {
    const std::string root = w.drives().root('D').string();
    // The same names on both sticks, so that only the medium tells them apart.
    for (const auto& [device, content] : {std::pair{another, 'o'}, std::pair{first, 's'}}) {
      if (!mountStick(device, root)) return "skip: the kernel refuses to mount the loop device";
      fs::create_directory(root + "/d");
      w.drives().write('D', "d/a.txt", std::string(5000, content));
      fs::create_hard_link(root + "/d/a.txt", root + "/d/a.link");
      ::umount(root.c_str());
    }
    std::string out = wipeAcrossASwap(w, first, another, again);
    if (out.starts_with("skip:")) return out;
    if (!mountStick(another, root)) return out + "mount other";
    if (readAll(root + "/d/a.link") != std::string(5000, 'o'))
      out += "the other stick was written\n";
    if (!fs::exists(root + "/d/a.txt")) out += "the other stick's file was deleted\n";
    ::umount(root.c_str());
    return out;
  });
}

// Another stick in the drive while the warning is open: its file of the same name is warned of
// again, and Cancel leaves both sticks as they were.
TEST(WipeSticks, AnotherStickPutInWhileTheWarningIsOpenIsWarnedOfAgain) {
  Sticks sticks;
  std::string why;
  if (!sticks.make(why)) GTEST_SKIP() << why;
  const std::string first = sticks.image("first.img");
  const std::string second = sticks.image("second.img");
  for (const auto& image : {first, second}) {
    if (!testing::makeImage(image, "8M", "mkfs.ext4 -q -F"))
      GTEST_SKIP() << "cannot make an ext4 image";
  }
  const std::string one = sticks.attach(first);
  const std::string two = sticks.attach(second);
  if (one.empty() || two.empty()) GTEST_SKIP() << "two loop devices cannot be attached here";

  WipeForm w({{disk::DriveKind::removable, ""}});
  testing::runWithMounts([&]() -> std::string {
    const std::string root = w.drives().root('D').string();
    if (!mountStick(two, root)) return "skip: the kernel refuses to mount the loop device";
    w.drives().write('D', "a.txt", "the second stick's");
    fs::create_hard_link(root + "/a.txt", root + "/a.link");
    ::umount(root.c_str());
    if (!mountStick(one, root)) return "mount first";
    w.drives().write('D', "a.txt", "the first stick's");
    w.drives().table().refresh();
    w.form().whenBoxShows([&, swapped = false](const forms::MessageBoxShown& box) mutable {
      if (box.title != "WARNING!" || swapped) return;
      swapped = true;
      ::umount2(root.c_str(), MNT_DETACH);
      (void)mountStick(two, root);
      w.drives().table().refresh();
    });
    w.start();
    const std::string firstWarning = w.warning("D:\\A.TXT");
    w.pressWipe("D:\\A.TXT", {Answer::kOk, Answer::kOk});  // Enter there cancels
    std::string out;
    const auto shown = w.shown();
    if (shown.size() != 2 || shown[0] != firstWarning ||
        !shown[1].starts_with("ANOTHER DISK IS IN THE DRIVE NOW.\r") ||
        shown[1].find("ITS OTHER NAMES (1)\rLOSE THEIR CONTENT TOO.") == std::string::npos) {
      out += w.unexpectedBoxes({firstWarning, "a warning for the second stick's file"});
    }
    if (readAll(root + "/a.link") != "the second stick's") out += "the second stick was written\n";
    ::umount(root.c_str());
    if (!mountStick(one, root)) return out + "mount first again";
    if (readAll(root + "/a.txt") != "the first stick's") out += "the first stick was written\n";
    ::umount(root.c_str());
    return out;
  });
}

// A copy of the stick made before the wipe, on which the file's inode number went to a new
// SCRIVOLD.BFR: put in while DISK NOT READY waits, it is not ready for the wipe either, and its
// file is never written; the stick itself, put back, is wiped. Also where inodes are too small to
// hold a birth time (128 bytes), and only the inode's generation tells the two files apart.
TEST(WipeSticks, ACopyOfTheStickWithTheSameUuidAndInodeNumbersIsRefused) {
  Sticks sticks;
  std::string why;
  if (!sticks.make(why)) GTEST_SKIP() << why;
  for (const std::string inodeSize : {"256", "128"}) {
    SCOPED_TRACE(inodeSize + "-byte inodes");
    const std::string stick = sticks.image("stick" + inodeSize + ".img");
    const std::string copy = sticks.image("copy" + inodeSize + ".img");
    if (!testing::makeImage(stick, "8M",
                            "mkfs.ext4 -q -F -I " + inodeSize + " -U " + std::string(kUuid)))
      GTEST_SKIP() << "cannot make an ext4 image";
    WipeForm w({{disk::DriveKind::removable, ""}});
    const std::string root = w.drives().root('D').string();
    const std::string result = testing::inPrivateMounts([&]() -> std::string {
      if (!testing::mountImage(stick, root)) return "skip: no loop device can be mounted here";
      fs::create_directory(root + "/d");
      w.drives().write('D', "d/a.txt", std::string(5000, 's'));
      fs::create_hard_link(root + "/d/a.txt", root + "/d/a.link");
      struct stat target {};
      ::stat((root + "/d/a.txt").c_str(), &target);
      ::umount(root.c_str());
      fs::copy_file(stick, copy);
      if (!testing::mountImage(copy, root)) return "mount copy";
      fs::remove(root + "/d/a.txt");
      fs::remove(root + "/d/a.link");
      w.drives().write('D', "d/SCRIVOLD.BFR", std::string(5000, 'c'));
      fs::create_hard_link(root + "/d/SCRIVOLD.BFR", root + "/d/c.link");
      struct stat other {};
      ::stat((root + "/d/SCRIVOLD.BFR").c_str(), &other);
      ::umount(root.c_str());
      if (other.st_ino != target.st_ino) return "skip: the copy's new file got another inode";
      return "";
    });
    if (!result.empty()) {
      if (result.starts_with("skip:")) GTEST_SKIP() << result;
      FAIL() << result;
    }
    const std::string first = sticks.attach(stick);
    const std::string theCopy = sticks.attach(copy);
    const std::string again = sticks.attach(stick);
    if (first.empty() || theCopy.empty() || again.empty())
      GTEST_SKIP() << "three loop devices cannot be attached here";

    testing::runWithMounts([&]() -> std::string {
      std::string out = wipeAcrossASwap(w, first, theCopy, again);
      if (out.starts_with("skip:")) return out;
      if (!mountStick(theCopy, root)) return out + "mount the copy";
      if (readAll(root + "/d/c.link") != std::string(5000, 'c')) out += "the copy was written\n";
      if (!fs::exists(root + "/d/SCRIVOLD.BFR")) out += "the copy's file was deleted\n";
      ::umount(root.c_str());
      return out;
    });
  }
}

// A copy of the stick whose file system was given a UUID of its own (copied whole, then
// tune2fs -U, as a backup stick is made): its file has the inode number, birth time and
// generation of the file the user was warned of, and only the medium tells them apart. Put in
// while the warning is open, it is warned of afresh; put in while DISK NOT READY waits, after the
// rename, it is not ready for that wipe either. Its file is never written, and the stick itself,
// put back, is wiped.
TEST(WipeSticks, ACopyOfTheStickUnderAUuidOfItsOwnIsAnotherDisk) {
  Sticks sticks;
  std::string why;
  if (!sticks.make(why)) GTEST_SKIP() << why;
  if (!testing::haveCommand("tune2fs")) GTEST_SKIP() << "no tune2fs";
  for (const bool atTheWarning : {true, false}) {
    SCOPED_TRACE(atTheWarning ? "at the warning" : "at a retry");
    const std::string stick = sticks.image(atTheWarning ? "stick1.img" : "stick2.img");
    const std::string copy = sticks.image(atTheWarning ? "copy1.img" : "copy2.img");
    if (!testing::makeImage(stick, "8M", std::string("mkfs.ext4 -q -F -U ") + kUuid))
      GTEST_SKIP() << "cannot make an ext4 image";
    const std::string first = sticks.attach(stick);
    const std::string again = sticks.attach(stick);
    if (first.empty() || again.empty()) GTEST_SKIP() << "two loop devices cannot be attached";
    WipeForm w({{disk::DriveKind::removable, ""}});
    testing::runWithMounts([&]() -> std::string {
      const std::string root = w.drives().root('D').string();
      if (!mountStick(first, root)) return "skip: the kernel refuses to mount the loop device";
      fs::create_directory(root + "/d");
      w.drives().write('D', "d/a.txt", std::string(5000, 's'));
      fs::create_hard_link(root + "/d/a.txt", root + "/d/a.link");
      w.drives().table().refresh();
      // The stick as it is now, on a device of its own under another UUID, in the drive.
      std::string copyDevice;
      const auto putInTheCopy = [&] {
        // The wipe holds the stick's directory: it goes as a stick pulled out does.
        ::umount2(root.c_str(), MNT_DETACH);
        ::sync();
        fs::copy_file(stick, copy, fs::copy_options::overwrite_existing);
        (void)testing::runQuietly("e2fsck -fy " + copy);
        if (!testing::runQuietly("tune2fs -U random " + copy)) return;
        copyDevice = sticks.attach(copy);
        if (!copyDevice.empty()) (void)mountStick(copyDevice, root);
        w.drives().table().refresh();
      };
      const std::string notReady =
          "DISK NOT READY CHECK DRIVE DOOR\n\rTHE FILE NOW LIES IN D:\\D\\SCRIVOLD.BFR\n\rTHEN "
          "PRESS OK";
      int notReadyShown = 0;
      w.form().whenBoxShows([&, warned = false](const forms::MessageBoxShown& box) mutable {
        if (atTheWarning && box.title == "WARNING!" && !warned) {
          warned = true;
          putInTheCopy();
        }
        if (atTheWarning || !box.text.starts_with("DISK NOT READY")) return;
        if (++notReadyShown == 1) return putInTheCopy();
        ::umount2(root.c_str(), MNT_DETACH);
        (void)mountStick(again, root);
        w.drives().table().refresh();
      });
      w.start();
      const std::string warning = w.warning("D:\\D\\A.TXT");
      if (!atTheWarning) w.faults().failCall(HostOperation::write, 1, Refusal::notReady);
      w.pressWipe("D:\\D\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk, Answer::kOk});
      if (copyDevice.empty()) return "skip: the copy cannot be given another UUID and attached";
      std::string out;
      const auto shown = w.shown();
      if (atTheWarning) {
        // Enter on the warning shown again cancels.
        if (shown.size() != 2 || !shown[1].starts_with("ANOTHER DISK IS IN THE DRIVE NOW.\r"))
          out += w.unexpectedBoxes({warning, "the warning for another disk"});
      } else {
        out += w.unexpectedBoxes({warning, notReady, notReady, "D:\\D\\A.TXT HAS BEEN REMOVED"});
        if (readAll(root + "/d/a.link") != std::string(5000, ' '))
          out += "the stick's file kept its content\n";
      }
      w.closer().waitForAll();
      ::umount2(root.c_str(), MNT_DETACH);
      if (!mountStick(copyDevice, root)) return out + "mount the copy again";
      if (readAll(root + "/d/a.link") != std::string(5000, 's')) out += "the copy was written\n";
      ::umount2(root.c_str(), MNT_DETACH);
      return out;
    });
  }
}

}  // namespace
}  // namespace fp::wipe
