// Drive letters on the real program follow their mount points, not the order of the mounts
// there are now: as root, in a mount namespace of its own, with three tmpfs drives D:, E:, F:
// at /media/a, /media/b, /media/c, each holding FILE.TXT.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "e2e/own_mounts.h"
#include "platform/disk/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// Mounts of this process and the program it starts only: a tmpfs over /media and one tmpfs
// drive per name under it.
class MediaDrives {
 public:
  std::string prepare(std::initializer_list<const char*> names) {
    if (std::string why = takeOwnMounts(); !why.empty()) return why;
    if (const std::string others = otherDriveMounts(); !others.empty())
      return "this machine has drives of its own that take letters: " + others;
    if (!testing::mountTmpfs("/media", "size=1m")) return "no tmpfs over /media";
    media_ = true;
    for (const char* name : names) {
      if (!mount(name)) return std::string("no tmpfs drive at /media/") + name;
    }
    return {};
  }
  bool mount(const std::string& name) {
    const std::string point = "/media/" + name;
    fs::create_directory(point);
    if (!testing::mountTmpfs(point, "size=1m")) return false;
    std::ofstream(point + "/FILE.TXT") << "on " << name;
    return true;
  }
  bool unmount(const std::string& name) {
    return ::umount2(("/media/" + name).c_str(), MNT_DETACH) == 0;
  }
  ~MediaDrives() {
    if (media_) ::umount2("/media", MNT_DETACH);
  }

 private:
  // Mounts that the program may list as drives besides the test's.
  static std::string otherDriveMounts() {
    std::ifstream in("/proc/self/mountinfo");
    std::string found;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::string id, parent, numbers, root, point;
      fields >> id >> parent >> numbers >> root >> point;
      for (const std::string prefix : {"/media/", "/mnt/", "/run/media/"}) {
        // One or two levels down: a drive, or one in a user's folder.
        if (point.starts_with(prefix) &&
            std::count(point.begin() + static_cast<std::ptrdiff_t>(prefix.size()), point.end(),
                       '/') <= 1)
          found += point + " ";
      }
    }
    return found;
  }
  bool media_ = false;
};

class StickyDrives : public ::testing::Test {
 protected:
  // Types E:\FILE.TXT, lets `change` alter the mounts, opens and closes the drop-down, and
  // wipes the typed path with OK.
  void wipeTypedPathAfter(const std::function<void()>& change) {
    Pty app = startToMainForm(cwd_.path());
    app.text("E:\\FILE.TXT");
    ASSERT_TRUE(app.waitForText("E:\\FILE.TXT")) << app.dump();
    change();
    app.key(Key::kTab);  // to Drive1
    app.key(Key::kEnter);
    ASSERT_TRUE(app.waitFor([](const Screen& s) { return s.contains("F:"); })) << app.dump();
    app.key(Key::kEscape);
    ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("F:"); })) << app.dump();
    app.alt('w');
    ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
    app.key(Key::kEnter);  // OK
    ASSERT_TRUE(app.waitForText("E:\\FILE.TXT HAS BEEN REMOVED")) << app.dump();
    app.key(Key::kEnter);
    exitThroughTheClosingBox(app);
  }

  MediaDrives drives_;
  disk::testing::TempDir cwd_{"fp-e2e-drives-"};
};

TEST_F(StickyDrives, AfterTheFirstMountLeavesETheTypedDriveIsStillMediaB) {
  if (const std::string why = drives_.prepare({"a", "b", "c"}); !why.empty()) GTEST_SKIP() << why;
  wipeTypedPathAfter([&] { ASSERT_TRUE(drives_.unmount("a")); });
  EXPECT_FALSE(fs::exists("/media/b/FILE.TXT"));
  EXPECT_TRUE(fs::exists("/media/c/FILE.TXT"));
}

TEST_F(StickyDrives, AfterANewMountSortingFirstETheTypedDriveIsStillMediaB) {
  if (const std::string why = drives_.prepare({"a", "b", "c"}); !why.empty()) GTEST_SKIP() << why;
  wipeTypedPathAfter([&] { ASSERT_TRUE(drives_.mount("0")); });
  EXPECT_FALSE(fs::exists("/media/b/FILE.TXT"));
  for (const char* kept : {"/media/0/FILE.TXT", "/media/a/FILE.TXT", "/media/c/FILE.TXT"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
}

TEST_F(StickyDrives, TheLastDriveVanishingWhileTheListIsOpenIsNotReadyWhenPicked) {
  if (const std::string why = drives_.prepare({"a", "b", "c"}); !why.empty()) GTEST_SKIP() << why;
  Pty app = startToMainForm(cwd_.path());
  app.key(Key::kTab);  // to Drive1
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return s.contains("F:"); })) << app.dump();
  ASSERT_TRUE(drives_.unmount("c"));
  for (int i = 0; i < 3; ++i) app.key(Key::kDown);
  app.key(Key::kEnter);  // F:
  ASSERT_TRUE(app.waitForText("DISK NOT READY")) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return !s.contains("DISK NOT READY") && !s.contains("F:") && s.contains("C:");
  })) << app.dump();
  EXPECT_TRUE(app.running());
  exitThroughTheClosingBox(app);
}

}  // namespace
}  // namespace fp::e2e
