// The real program wipes a file: typed into the path box, confirmed, gone from the disk and from
// the file list, and the removal reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "platform/disk/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

using disk::testing::readAll;

class WipeTest : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& content) {
    return tmp_.write(name, content);
  }

  disk::testing::TempDir tmp_{"fp-e2e-wipe-"};
  const fs::path& dir_ = tmp_.path();
};

TEST_F(WipeTest, ATypedPathConfirmedWithOkIsRemovedFromTheDiskAndFromTheFileList) {
  const auto target = write("letter.txt", std::string(5000, 'L'));
  const auto witness = dir_ / "witness.lnk";
  fs::create_hard_link(target, witness);
  write("other.txt", "other");

  // C:'s current directory is the working directory, which File1 lists.
  Pty app = startToMainForm(dir_);
  ASSERT_TRUE(app.screen().contains("LETTER.TXT") && app.screen().contains("OTHER.TXT"))
      << app.dump();

  app.text("letter.txt");
  ASSERT_TRUE(app.waitForText("letter.txt")) << app.dump();
  app.alt('w');
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.contains("WARNING!") && s.contains("PRESSING O.K. WILL PERMANENTLY REMOVE") &&
           s.contains("Cancel");
  })) << app.dump();
  app.key(Key::kEnter);  // OK
  ASSERT_TRUE(app.waitForText("LETTER.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(readAll(witness), std::string(5000, ' '));
  EXPECT_FALSE(fs::exists(dir_ / "SCRIVOLD.BFR"));

  app.key(Key::kEnter);  // OK
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return !s.contains("HAS BEEN REMOVED") && !s.contains("LETTER.TXT") && s.contains("OTHER.TXT");
  })) << app.dump();
  EXPECT_TRUE(app.screen().contains("letter.txt")) << "the path box keeps the path";
  EXPECT_EQ(readAll(dir_ / "other.txt"), "other");

  app.alt('e');
  ASSERT_TRUE(app.waitForText("THANK YOU")) << app.dump();
  app.key(Key::kEnter);
  const auto status = app.waitExit();
  ASSERT_TRUE(status) << app.dump();
  EXPECT_EQ(*status, ExitStatus::code(0));
}

}  // namespace
}  // namespace fp::e2e
