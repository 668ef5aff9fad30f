// The real program and the input its terminal sends: sequences that come in pieces over a slow
// link, and a paste that arrives all at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;

// The path box's text row: client row 2, from column 2 of the form.
std::string pathBoxText(const Screen& s) {
  return s.rowCp850(kClientTop + 2).substr(kFormLeft + 2, 31);
}

class TerminalInputTest : public ::testing::Test {
 protected:
  disk::testing::TempDir dir_{"fp-e2e-input-"};
  const fs::path letter_ = dir_.write("letter.txt", "secret");
};

TEST_F(TerminalInputTest, ASequenceInPiecesFarApartIsOneKeyOrClickAndNoText) {
  Pty app = startToMainForm(dir_.path());
  app.text("abc");
  ASSERT_TRUE(app.waitForText("abc")) << app.dump();

  // Left, cut after its introducer: the caret goes back one, and "[D" is not typed.
  app.sendInPieces({"\x1b[", "D"}, 100ms);
  app.text("X");
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return pathBoxText(s).starts_with("abXc "); }))
      << app.dump();

  // A click on LETTER.TXT in the file list, its report cut in its numbers: the path of the
  // file, with nothing of the report typed after it.
  const auto entry = app.screen().find("LETTER.TXT");
  ASSERT_TRUE(entry) << app.dump();
  const std::string col = std::to_string(entry->second + 2);
  const std::string row = std::to_string(entry->first + 1);
  app.sendInPieces({"\x1b[<0;" + col + ";", row + "M"}, 100ms);
  app.sendInPieces({"\x1b[<0;" + col, ";" + row + "m"}, 100ms);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return pathBoxText(s).find("\\LETTER.TXT ") != std::string::npos;
  })) << "the path, and no piece of the report typed after it\n"
      << app.dump();
}

TEST_F(TerminalInputTest, APasteIsTakenWholeAndKeyByKeyAndABoxItOpensDropsTheRest) {
  Pty app = startToMainForm(dir_.path());
  // Every key counts, in order: what the Backspaces take back, then the path, Alt+W, and an
  // Enter and more text that came before the warning could be seen.
  const std::string paste = std::string(30000, 'x') + std::string(30000, '\x7f') + "letter.txt" +
                            "\x1bw\r" + std::string(5000, 'y');
  app.text(paste);
  ASSERT_TRUE(app.waitForText("WARNING!", 20s)) << app.dump();
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return s.contains(" letter.txt ") && s.contains("Cancel");
  })) << "the warning names the path that the paste left\n"
      << app.dump();
  EXPECT_EQ(readAll(letter_), "secret") << "the Enter in the paste answered nothing";

  app.key(Key::kEscape);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return !s.contains("WARNING!") && pathBoxText(s).starts_with("letter.txt ");
  })) << "the rest of the paste dropped with the Enter\n"
      << app.dump();
  EXPECT_EQ(readAll(letter_), "secret");
}

}  // namespace
}  // namespace fp::e2e
