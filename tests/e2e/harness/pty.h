#pragma once
// The end-to-end harness: runs a program on a pseudo-terminal of its own and reads what it
// shows through libvterm, as a user at an xterm would see it.
//
//   #include "e2e/harness/pty.h"
//   using namespace fp::e2e;
//
//   Pty app = Pty::start(FILEPURGE_PROGRAM, {.cwd = dir.path()});  // 80 x 25, xterm-256color
//   ASSERT_TRUE(app.waitForText("CAUTION!")) << app.dump();
//   app.key(Key::kEnter);                                         // OK
//   ASSERT_TRUE(app.waitFor([](const Screen& s) {
//     return s.rowText(4).find("HELP") != std::string::npos;
//   })) << app.dump();
//   EXPECT_EQ(app.screen().at(0, 0).bg, 8);                       // PC palette numbers
//   app.alt('e');                                                 // Alt+E
//   app.click(12, 40);                                            // row, column, from 0
//   std::optional<ExitStatus> status = app.waitExit();
//   ASSERT_TRUE(status) << app.dump();
//   EXPECT_EQ(*status, ExitStatus::code(0));
//
// Nothing waits a fixed time: every wait reads the program's output as it comes and ends as
// soon as its condition holds, or at its deadline (5 s unless told), or when the program has
// ended and said all it had to say. On failure, dump() shows the screen, the cursor, the modes,
// the colours and how the program ended, if it has.
//
// Keys and mouse reports are sent as xterm sends them: the cursor keys follow the program's
// choice of normal or application cursor keys; a mouse report is sent only when the program
// has asked for mouse reports (as a real terminal would), in SGR form when it asked for that.
// The child gets TERM=xterm-256color, LANG and LC_ALL C.UTF-8, no LINES or COLUMNS, no core
// dumps, and every signal at its default action; Options::env adds or replaces variables.
// Options::charset makes the terminal one of another character set (Latin-1, or ASCII as in
// the C locale): what the program writes is read in that set, what is typed is sent in it. In
// every set the terminal knows the DEC line-drawing set (ESC ( 0, SO and SI), as xterm does.
//
// With Options::jobControl the program runs as a shell's job does: in a process group of its
// own, in the terminal's foreground, under a small stand-in for the shell that ends the way the
// program ends. Only then can SIGTSTP stop it: a stop is discarded in a process group that no
// parent in the terminal's session looks after.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/harness/screen_snapshot.h"

namespace fp::e2e {

using namespace std::chrono_literals;

enum class Key {
  kTab,
  kBackTab,  // Shift+Tab
  kEnter,
  kEscape,
  kSpace,
  kBackspace,
  kDelete,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kF10,
};

struct ExitStatus {
  bool exited = false;  // ended by exit(); otherwise killed by `signal`
  int status = 0;       // the exit status, or the signal's number
  static ExitStatus code(int c) { return {true, c}; }
  static ExitStatus killedBy(int sig) { return {false, sig}; }
  std::string describe() const;
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

// The character set of the terminal's locale: how the terminal reads what the program writes,
// and how it sends what is typed.
enum class Charset {
  kUtf8,
  kLatin1,  // ISO 8859-1: one byte a character; 0x80 to 0x9F are the C1 controls
  kAscii,   // as in the C locale: a byte from 0x80 on is no character
};

struct Options {
  std::filesystem::path cwd;  // empty: the harness's own
  std::vector<std::string> args;
  // Added to (or replacing) the inherited environment; an empty optional removes the variable.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  int rows = 25;
  int cols = 80;
  bool jobControl = false;
  // Started as `setsid` starts a program (and `su user -c`): in a session of its own, of which
  // the terminal is not the controlling terminal, so that closing it sends no SIGHUP.
  bool ownSession = false;
  std::vector<int> ignoredSignals;    // ignored when the program starts, as nohup leaves SIGHUP
  std::optional<long> fileSizeLimit;  // RLIMIT_FSIZE in bytes, as ulimit -f sets it
  std::chrono::milliseconds timeout = 5s;  // the deadline of every wait not given one
  // With another set, give the program a locale of that set through `env` too.
  Charset charset = Charset::kUtf8;
};

// For a test that sends the program a fault signal (SIGSEGV, SIGBUS, SIGFPE) and expects it to
// end by that signal: the program calls a handler that it found in place at start after giving
// the terminal back, and in a sanitized build that is the sanitizer's, which would end it with a
// report and status 1 instead. This entry of Options::env keeps the sanitizer's handlers out.
std::pair<std::string, std::optional<std::string>> sanitizerFaultHandlersOff();

class Pty {
 public:
  // Starts `program` with `options`; throws std::runtime_error when it cannot be started.
  static Pty start(const std::string& program, Options options = {});

  Pty(Pty&&) noexcept;
  Pty& operator=(Pty&&) noexcept;
  ~Pty();  // kills the program if it still runs

  // The screen with everything the program has written so far.
  const Screen& screen();

  // Read the output until `done(screen)` holds; false at the deadline, or when the program has
  // ended without it holding.
  bool waitFor(const std::function<bool(const Screen&)>& done,
               std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  bool waitForText(std::string_view utf8,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // Until the screen (cells or cursor) differs from `before`.
  bool waitForChange(const Screen& before,
                     std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  // Input, as the terminal sends it.
  void key(Key k);
  void alt(char letter);  // ESC and the letter, as typed
  void text(std::string_view utf8);
  void send(std::string_view bytes);  // raw bytes
  // Raw bytes in pieces with a pause between them, as a slow link delivers one sequence.
  void sendInPieces(const std::vector<std::string>& pieces, std::chrono::milliseconds pause);

  // Mouse, at a screen cell counted from 0; button 0 left, 1 middle, 2 right. Each returns
  // false, sending nothing, when the program has not asked for mouse reports.
  bool press(int row, int col, int button = 0);
  bool release(int row, int col, int button = 0);
  bool click(int row, int col, int button = 0);
  bool doubleClick(int row, int col);
  bool drag(int row, int col, int button = 0);  // movement with the button held
  bool wheelUp(int row, int col);
  bool wheelDown(int row, int col);

  // Changes the terminal's size; the program gets SIGWINCH. A size of 0 x 0 (as some emulators
  // report while a window is folded away) leaves the screen read here as it was.
  void resize(int rows, int cols);
  // Stops reading what the program writes, as a terminal that is stuck (a paused link) does,
  // and sends `bytes` (input that makes it write, such as Ctrl+L for a repaint) each time it
  // waits for input again, until the terminal takes no more of what it writes (or it sleeps in
  // write(2) on it). Nothing it does is seen from then on until releaseOutput(). False when it
  // does not come to that by the deadline. Meanwhile every wait reads nothing.
  bool blockOutput(std::string_view bytes,
                   std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  void releaseOutput();
  // Holds the program still, as a loaded machine may for a while, without a signal that it
  // could see (a stop is followed by a continue, which it answers): it runs no further, and
  // takes no signal, until letGo(). False where the system refuses to (no ptrace(2) here).
  bool holdStill();
  void letGo();
  // The file status flags (O_NONBLOCK and the like) of the program's descriptor `fd`, as
  // /proc shows them: those of the open it shares with whoever started it.
  std::optional<int> statusFlags(int fd) const;
  // Waits until the program is idle: it has read all input sent to it, this harness has read
  // all it wrote, and it sleeps waiting for more input. The screen is then what the program
  // last presented, and nothing sent so far is still on its way.
  bool waitIdle(std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // Sends raw bytes and waits until the program has read them (nothing waits on its terminal any
  // more): a point where it has taken the input, for when it answers nothing on the screen. What
  // it does with them may still be under way; waitIdle() waits for that too.
  bool sendAndWaitTaken(std::string_view bytes,
                        std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  // Writes to the terminal as another program would (a message from `wall`), behind the
  // program's back.
  void writeFromOutside(std::string_view bytes);
  void signal(int sig);
  // Closes the terminal, as closing its window does: the program's input ends, and SIGHUP goes
  // to it when the terminal is its controlling terminal. Nothing more can be read or sent.
  void closeTerminal();
  pid_t pid() const;  // the program's, also under jobControl

  // The terminal's modes in the form of `stty -g`: now, and as the program found them.
  std::string modes() const;
  std::string modesAtStart() const;

  // Whether the program is stopped (by SIGTSTP), and waiting until it is.
  bool stopped() const;
  bool waitStopped(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  // How the program ended, waiting for it to end; nothing at the deadline.
  std::optional<ExitStatus> waitExit(
      std::optional<std::chrono::milliseconds> timeout = std::nullopt);
  bool running();

  // Bytes the program has written to the terminal since it started: how many, and all of them
  // as they were written.
  std::size_t bytesRead() const;
  const std::string& output() const;

  // The screen (with colours) and the program's state, for a failure message.
  std::string dump();

  struct Impl;

 private:
  explicit Pty(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace fp::e2e
