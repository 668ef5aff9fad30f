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
#include "e2e/media_drives.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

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
    app.pause(kReadingTime);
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
