// The real program on a disk that reports its writes done and keeps none of them (a failing
// stick, a device behind a faulty controller): the spaces read back from the device are not
// there, so the wipe is never reported as done; the user learns what the disk did and where the
// file lies, and a retry once the disk keeps its writes again destroys it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "e2e/own_mounts.h"
#include "support/dropping_device.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

// Written durably through the device, so that it holds the file before it is armed.
bool writeDurably(const fs::path& file, const std::string& content) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
      ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

TEST(DiskFaults, ADiskThatKeepsNoWriteIsNeverReportedAsWipedAndARetryOnceItDoesWipes) {
  if (const std::string why = takeOwnMounts(); !why.empty()) GTEST_SKIP() << why;
  disk::testing::TempDir tmp("fp-e2e-dropping-");
  const testing::DroppingDevice device(tmp.str());
  if (device.why().starts_with("skip:")) GTEST_SKIP() << device.why();
  ASSERT_EQ(device.why(), "");
  const fs::path target = fs::path(device.point()) / "letter.txt";
  // Larger than what is read back whole, so that the sampled read is what finds it out.
  ASSERT_TRUE(writeDurably(target, std::string(3 << 20, 'S')));
  ASSERT_TRUE(device.arm());

  Pty app = startToMainForm(device.point());
  showWarning(app, dosPathOnC(device.point()) + "\\letter.txt");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("THEN PRESS OK", std::chrono::seconds(60))) << app.dump();
  EXPECT_TRUE(app.screen().contains("THE DISK DID NOT KEEP WHAT WAS WRITTEN.")) << app.dump();
  EXPECT_TRUE(app.screen().contains("SCRIVOLD.BFR")) << "where the file lies\n" << app.dump();
  EXPECT_FALSE(app.screen().contains("HAS BEEN REMOVED")) << app.dump();
  // The content is still there, under the buffer name: nothing may say otherwise.
  EXPECT_TRUE(fs::exists(fs::path(device.point()) / "SCRIVOLD.BFR"));

  ASSERT_TRUE(device.disarm());
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("LETTER.TXT HAS BEEN REMOVED", std::chrono::seconds(60)))
      << app.dump();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(fs::exists(fs::path(device.point()) / "SCRIVOLD.BFR"));
  app.key(Key::kEnter);
  exitThroughTheClosingBox(app);
}

}  // namespace
}  // namespace fp::e2e
