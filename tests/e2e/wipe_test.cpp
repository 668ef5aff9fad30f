// The real program wipes a file: typed into the path box, confirmed, gone from the disk and from
// the file list, and the removal reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/harness/sync_holder.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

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
  app.pause(kReadingTime);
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

TEST_F(WipeTest, AltWAndEnterInOneWriteAreAFloodThatPressesNothing) {
  const auto target = write("letter.txt", "secret");
  Pty app = startToMainForm(dir_);
  app.text("letter.txt");
  ASSERT_TRUE(app.waitForText("letter.txt")) << app.dump();
  app.send("\x1bw\r");  // a paste, or keys coalesced on their way: no person types so fast
  ASSERT_TRUE(app.waitIdle()) << app.dump();
  EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
  EXPECT_EQ(readAll(target), "secret");

  // Alt+W typed after a person's pause opens the warning; Tab and Enter there cancel it.
  app.pause(kReadingTime);
  app.alt('w');
  ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
  app.pause(kReadingTime);
  const Screen before = app.screen();
  app.key(Key::kTab);
  ASSERT_TRUE(app.waitForChange(before)) << app.dump();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("WARNING!"); })) << app.dump();
  EXPECT_EQ(readAll(target), "secret");
}

// A wipe still under way: the warning goes at once, a progress box shows the path and the share
// done, and two Enters pressed meanwhile neither close the removal message nor press WIPE again.
// The wipe is held inside the sync of its overwrite for as long as the test needs, as a slow disk
// would hold it; a file of 64 MiB or more shows its box, all done, while that runs.
TEST_F(WipeTest, ALongWipeShowsItsProgressAndTheKeysPressedMeanwhileAreDropped) {
  constexpr std::uintmax_t kSize = 64u << 20;
  const auto target = write("big.dat", "");
  {
    // Data in every block: the holes of a sparse file would be left alone.
    std::ofstream out(target, std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (std::uintmax_t done = 0; done < kSize; done += chunk.size()) out << chunk;
  }
  const auto witness = dir_ / "witness.lnk";
  fs::create_hard_link(target, witness);

  SyncHolder held(target);
  Pty app = startToMainForm(dir_, held.addTo({}));
  app.text("big.dat");
  ASSERT_TRUE(app.waitForText("big.dat")) << app.dump();
  app.alt('w');
  ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);  // OK
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("WARNING!"); })) << app.dump();
  EXPECT_FALSE(app.screen().contains("HAS BEEN REMOVED")) << "the warning went before the work";

  // Every space written, their way to the disk not yet: the box (44 by 7, centred) holds the
  // path as typed, upper-cased, and the share done.
  ASSERT_TRUE(held.waitReached()) << app.dump();
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.rowCp850(11).substr(20, 7) == "BIG.DAT" && s.rowCp850(13).find('%') == 59;
  })) << app.dump();
  // Sent while the wipe runs, not once each is read: the program reads nothing meanwhile.
  app.send("\r");
  app.send("\r");
  held.release();
  ASSERT_TRUE(app.waitForText("BIG.DAT HAS BEEN REMOVED", 60s)) << app.dump();
  EXPECT_FALSE(app.screen().contains("%")) << app.dump();
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(fs::file_size(witness), kSize);

  // The removal message waits for an Enter of its own, and nothing else follows it.
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("HAS BEEN REMOVED"); }))
      << app.dump();
  const Screen before = app.screen();
  app.key(Key::kTab);  // WIPE to EXIT: proof that the form, not a box, takes the keys
  ASSERT_TRUE(app.waitForChange(before)) << app.dump();
  EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
  EXPECT_FALSE(app.screen().contains("NOT FOUND")) << app.dump();
  EXPECT_TRUE(app.screen().contains("big.dat")) << app.dump();

  // Every byte became a space: a look at the start, the middle and the end.
  std::ifstream in(witness, std::ios::binary);
  for (std::uintmax_t at : {std::uintmax_t{0}, kSize / 2, kSize - 4096}) {
    std::string block(4096, '\0');
    in.seekg(static_cast<std::streamoff>(at));
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    EXPECT_EQ(block, std::string(4096, ' ')) << at;
  }
}

}  // namespace
}  // namespace fp::e2e
