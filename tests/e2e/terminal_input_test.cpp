// The real program and the input its terminal sends: sequences that come in pieces over a slow
// link, and pastes, marked as such or not, whole or in pieces, through a multiplexer too: text
// for the path box, never a key that moves the focus or presses a button.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;

// The path box's text row: client row 2, from column 2 of the form.
std::string pathBoxText(const Screen& s) {
  return s.rowCp850(kClientTop + 2).substr(kFormLeft + 2, 31);
}

using testing::runProgram;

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

TEST_F(TerminalInputTest, AnUnmarkedPasteIsTextForThePathBoxAndPressesNothing) {
  Pty app = startToMainForm(dir_.path());
  // All at once, as a terminal that does not mark pastes sends one: what the Backspaces take
  // back goes, and the path, Alt+W, Enter and more text that follow are text at most.
  const std::string paste = std::string(30000, 'x') + std::string(30000, '\x7f') + "letter.txt" +
                            "\x1bw\r" + std::string(5000, 'y');
  app.send(paste);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return pathBoxText(s).ends_with("yyyyy "); }, 20s))
      << app.dump();
  ASSERT_TRUE(app.waitIdle()) << app.dump();
  EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
  EXPECT_EQ(readAll(letter_), "secret");

  // A person's Home after it: the text begins with the path the paste left.
  app.pause(kReadingTime);
  app.key(Key::kHome);
  ASSERT_TRUE(app.waitFor([](const Screen& s) {
    return pathBoxText(s).starts_with("letter.txty");
  })) << app.dump();
}

// Two columns copied from a listing, one a line ("LETTER.TXT", a Tab, its size): pasted into the
// path box its Tabs and line ends move and press nothing, however the paste comes. Its text
// ends with a name of its own, which shows once the program has taken all of it.
std::string listing() {
  std::string text;
  for (int line = 0; line < 12000; ++line) text += "LETTER.TXT\t2 KB\r";
  return text + "END.TXT\t9 KB";
}

bool listingTaken(const Screen& s) {
  return pathBoxText(s).ends_with("2 KBEND.TXT9 KB ");
}

TEST_F(TerminalInputTest, APastedListingNeverWipesWhateverWayItComes) {
  const struct {
    const char* name;
    bool marked;        // as the program asked (bracketed paste), or as a terminal that ignores it
    std::size_t piece;  // bytes a write, as terminal emulators deliver a paste; 0: at once
    std::chrono::milliseconds apart{};  // between the pieces
  } cases[] = {
      {"marked, in 1 KB pieces", true, 1024},
      {"marked, at once", true, 0},
      {"unmarked, in 1 KB pieces", false, 1024},
      {"unmarked, in pieces of 1021 bytes 5 ms apart", false, 1021, 5ms},
      {"unmarked, at once", false, 0},
  };
  const std::string text = listing();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pty app = startToMainForm(dir_.path());
    if (c.marked) {
      app.paste(text, c.piece);
    } else {
      const std::size_t piece = c.piece == 0 ? text.size() : c.piece;
      std::vector<std::string> pieces;
      for (std::size_t at = 0; at < text.size(); at += piece)
        pieces.push_back(text.substr(at, piece));
      app.sendInPieces(pieces, c.apart);
    }
    EXPECT_TRUE(app.waitFor(listingTaken, 30s)) << app.dump();
    ASSERT_TRUE(app.waitIdle()) << app.dump();
    EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
    EXPECT_EQ(readAll(letter_), "secret");
  }
}

// The same listing through a real terminal multiplexer, pasted by its own paste command: as a
// paste it marks where the program inside asked for that (its description there has
// bracketed paste), and as bare text where it did not (a description without it).
TEST_F(TerminalInputTest, APastedListingThroughAMultiplexerNeverWipes) {
  const fs::path tmux = "/usr/bin/tmux";
  if (!fs::exists(tmux)) GTEST_SKIP() << "tmux is not installed";
  for (const char* inner : {"tmux-256color", "screen"}) {
    SCOPED_TRACE(inner);
    disk::testing::TempDir own("fp-e2e-tmux-");
    const std::string socket = (own.path() / "socket").string();
    const fs::path conf = own.write(
        // The program is run through a shell, and an account such as nobody has none of its own.
        "tmux.conf", std::string("set -g status off\nset -g default-shell /bin/sh\n"
                                 "set -g default-terminal ") +
                         inner + "\n");
    const fs::path buffer = own.write("listing", listing());
    Pty app =
        Pty::start(tmux.string(),
                   {.cwd = dir_.path(),
                    .args = {"-S", socket, "-f", conf.string(), "new-session", FILEPURGE_PROGRAM}});
    closeCautionBox(app);
    std::string said;
    ASSERT_TRUE(runProgram({tmux.string(), "-S", socket, "load-buffer", buffer.string()}, said))
        << said;
    ASSERT_TRUE(runProgram({tmux.string(), "-S", socket, "paste-buffer", "-p"}, said)) << said;
    EXPECT_TRUE(app.waitFor(listingTaken, 60s)) << app.dump();
    EXPECT_FALSE(app.screen().contains("WARNING!")) << app.dump();
    EXPECT_EQ(readAll(letter_), "secret");
    runProgram({tmux.string(), "-S", socket, "kill-server"}, said);
  }
}

}  // namespace
}  // namespace fp::e2e
