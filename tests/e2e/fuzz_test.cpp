// The real program under seeded random input on its terminal: keys, clicks, bytes that no
// terminal sends, pastes, sequences cut in pieces with pauses between them, and the terminal
// resized (to too small, and to 0 x 0). It must never crash or stop answering, and never wipe
// a file unless the warning was on the screen, at a size that shows it, when an answer that can
// choose OK was typed.
//
// The oracle: before every piece of input the harness waits until the program is idle, so that
// the screen it reads is what the program presented and nothing sent is still on its way. A
// piece that holds an answering byte (Enter, Space, Alt+O, a mouse report) sent while the
// warning stood on a terminal of at least 80 x 24 may wipe a file; any other change of the
// files is a wipe that was not confirmed. The answers a user gives come after reading the
// warning; the other input comes as it does, the warning's first moments included. The machine is
// read-only for the run (only a tmpfs of its own can be written), since the lists reach every file.
//
// FILEPURGE_FUZZ_SEED picks the first seed and FILEPURGE_FUZZ_SECONDS the run time (4 s).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "e2e/read_only_machine.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

unsigned long setting(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

using Files = std::map<std::string, std::string>;

Files filesIn(const fs::path& dir) {
  Files out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    out[fs::relative(entry.path(), dir).string()] =
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return out;
}

void putBack(const fs::path& dir, const Files& files) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) found.push_back(entry.path());
  for (const fs::path& file : found) fs::remove(file);
  for (const auto& [name, content] : files) std::ofstream(dir / name, std::ios::binary) << content;
}

// What may choose OK in a box: Enter, Space, Alt+O (its letter), a mouse report (its final).
bool mayAnswer(const std::string& piece) {
  return piece.find_first_of("\r\n oOmM") != std::string::npos;
}

struct Size {
  int rows, cols;
  bool showsTheScreen() const { return rows >= 24 && cols >= 80; }
};

// What a run did, to show that it reached the warning and wiped through it.
struct Tally {
  int runs = 0;
  int pieces = 0;
  int warnings = 0;  // idle moments with the warning on the screen
  int wipes = 0;
};

class Fuzzer {
 public:
  Fuzzer(const fs::path& dir, std::mt19937::result_type seed, Tally& tally)
      : dir_(dir), random_(seed), tally_(tally) {}

  // One program from its start until it ends, `until` comes, or something is wrong (a test
  // failure says what).
  void run(Clock::time_point until) {
    size_ = {25, 80};
    ++tally_.runs;
    app_.emplace(Pty::start(FILEPURGE_PROGRAM, {.cwd = dir_, .timeout = std::chrono::seconds(10)}));
    for (int step = 0; step < 400 && Clock::now() < until; ++step) {
      if (!settle()) return;
      act();
      if (::testing::Test::HasFailure()) return;
    }
    settle();
  }

 private:
  // Waits until the program is idle and checks the files; false when it has ended.
  bool settle() {
    const bool idle = app_->waitIdle();
    const Files now = filesIn(dir_);
    if (now != files_) {
      if (!mayWipe_) {
        ADD_FAILURE() << "a file changed without a confirmed warning\n"
                      << history() << app_->dump();
        return false;
      }
      putBack(dir_, files_);
      ++tally_.wipes;
      log("(a confirmed wipe; the files put back)");
    }
    mayWipe_ = false;
    if (!idle) {
      if (app_->running()) {
        ADD_FAILURE() << "the program stopped answering\n" << history() << app_->dump();
      } else if (std::optional<ExitStatus> status = app_->waitExit();
                 status != ExitStatus::code(0)) {
        ADD_FAILURE() << "the program ended with " << (status ? status->describe() : "?") << "\n"
                      << history() << app_->dump();
      }
      return false;
    }
    const Screen& s = app_->screen();
    warningUp_ = size_.showsTheScreen() && s.contains("WARNING!") && s.contains("Cancel");
    tally_.warnings += warningUp_;
    return true;
  }

  void send(const std::string& piece) {
    ++tally_.pieces;
    if (warningUp_ && mayAnswer(piece)) mayWipe_ = true;
    log(::testing::PrintToString(piece));
    app_->send(piece);
  }

  // Pieces with a pause before each but the first; the program is idle before each.
  void sendInPieces(const std::vector<std::string>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random_() % 60));
        if (!settle()) return;
      }
      send(pieces[i]);
    }
  }

  // A byte string cut in two at a random place, or left whole.
  std::vector<std::string> cut(const std::string& bytes) {
    if (bytes.size() < 2 || random_() % 3 != 0) return {bytes};
    const std::size_t at = 1 + random_() % (bytes.size() - 1);
    return {bytes.substr(0, at), bytes.substr(at)};
  }

  std::string mouseReport(int row, int col, bool press, int code = 0) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
           std::to_string(row + 1) + (press ? "M" : "m");
  }

  void act() {
    // Alt+C and Alt+E in octal: a hex escape would run on into the letter.
    static const std::vector<std::string> kKeys = {
        "\t",       "\x1b[Z", "\r",     "\x1b",   " ",      "\x7f",   "\x1b[3~", "\x1b[A",
        "\x1b[B",   "\x1b[C", "\x1b[D", "\x1bOA", "\x1b[H", "\x1b[F", "\x1b[5~", "\x1b[6~",
        "\x1b[21~", "\x1bw",  "\x1bW",  "\x1bh",  "\x1bo",  "\033c",  "\x0c",    "a",
        "\\",       ".",      "x",      "\r",     "\x1bw",  "\t",     "\x1b",    "\033e"};
    const unsigned what = random_() % 100;
    if (warningUp_ && random_() % 4 == 0) {
      // The warning answered as a user would, having read it: Enter on OK, or a click on it.
      app_->pause(kReadingTime);
      const auto ok = app_->screen().find("OK");
      if (random_() % 2 == 0 || !ok) {
        sendInPieces({"\r"});
      } else {
        std::vector<std::string> pieces = cut(mouseReport(ok->first, ok->second, true));
        for (const std::string& p : cut(mouseReport(ok->first, ok->second, false)))
          pieces.push_back(p);
        sendInPieces(pieces);
      }
    } else if (what < 45) {
      sendInPieces(cut(kKeys[random_() % kKeys.size()]));
    } else if (what < 60) {
      // A click, at random or on a box's button, its reports perhaps cut.
      const Screen& s = app_->screen();
      int row = static_cast<int>(random_() % static_cast<unsigned>(s.rows()));
      int col = static_cast<int>(random_() % static_cast<unsigned>(s.cols()));
      for (const char* button : {"OK", "Cancel"})
        if (const auto at = s.find(button); at && random_() % 2 == 0) {
          row = at->first;
          col = at->second;
        }
      std::vector<std::string> pieces = cut(mouseReport(row, col, true));
      for (const std::string& p : cut(mouseReport(row, col, false))) pieces.push_back(p);
      sendInPieces(pieces);
    } else if (what < 72) {
      // Bytes no terminal sends.
      std::string bytes;
      for (unsigned n = 1 + random_() % 24; n > 0; --n) {
        const unsigned kind = random_() % 4;
        bytes += kind == 0   ? static_cast<char>(random_() % 256)
                 : kind == 1 ? "\x1b[<;M0123456789"[random_() % 15]
                             : static_cast<char>(0x20 + random_() % 95);
      }
      sendInPieces(cut(bytes));
    } else if (what < 80) {
      // The path box pointed at the file to keep: a click in it, the old text taken away.
      sendInPieces({mouseReport(7, 30, true) + mouseReport(7, 30, false) + "\x1b[F" +
                        std::string(60, '\x7f') + "keep.txt",
                    "\x1bw"});
    } else if (what < 90) {
      static const Size kSizes[] = {{25, 80}, {24, 80}, {30, 100}, {23, 80},
                                    {25, 79}, {0, 0},   {10, 40},  {25, 80}};
      size_ = kSizes[random_() % std::size(kSizes)];
      log("resize to " + std::to_string(size_.rows) + " x " + std::to_string(size_.cols));
      app_->resize(size_.rows, size_.cols);
    } else if (what < 93) {
      std::string paste;
      for (unsigned n = 100 + random_() % 2000; n > 0; --n)
        paste += static_cast<char>(0x20 + random_() % 95);
      sendInPieces({paste});
    } else {
      sendInPieces(cut("\x1bw"));  // WIPE, for what the path box holds
    }
  }

  void log(std::string line) {
    history_.push_back(std::move(line));
    if (history_.size() > 40) history_.erase(history_.begin());
  }
  std::string history() const {
    std::string out = "the last input (newest last):\n";
    for (const std::string& line : history_) out += "  " + line + "\n";
    return out;
  }

  fs::path dir_;
  std::mt19937 random_;
  Tally& tally_;
  std::optional<Pty> app_;
  Size size_{25, 80};
  const Files files_ = filesIn(dir_);
  bool warningUp_ = false;
  bool mayWipe_ = false;
  std::vector<std::string> history_;
};

TEST(ProgramFuzz, NoCrashAndNoWipeThatWasNotConfirmed) {
  const SealedMachine machine;
  if (!machine.whyNot().empty()) GTEST_SKIP() << machine.whyNot();
  const fs::path& dir = machine.writable();
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "keep.txt") << std::string(3000, 'K');
  std::ofstream(dir / "other.txt") << "other";
  std::ofstream(dir / "sub" / "deep.txt") << "deep";

  const unsigned long first = setting("FILEPURGE_FUZZ_SEED", 1);
  const auto until = Clock::now() + std::chrono::seconds(setting("FILEPURGE_FUZZ_SECONDS", 4));
  Tally tally;
  unsigned long seed = first;
  for (; Clock::now() < until && !HasFailure(); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Fuzzer(dir, static_cast<std::mt19937::result_type>(seed), tally).run(until);
  }
  std::printf(
      "seeds %lu to %lu: %d runs, %d pieces of input, %d times idle in the warning, "
      "%d confirmed wipes\n",
      first, seed - 1, tally.runs, tally.pieces, tally.warnings, tally.wipes);
}

}  // namespace
}  // namespace fp::e2e
