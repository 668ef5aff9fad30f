#pragma once
// The back end for a real terminal, on the standard input and output, through ncursesw.
//
// It takes the terminal over on open(): alternate screen, raw input (Ctrl+C, Ctrl+Z and
// Ctrl+Backslash are ordinary keys, so the EXIT button stays the program's only way out), xterm
// mouse reports (modes 1000, 1002 and 1006). A terminal whose description cannot place the
// cursor or clear the screen (TERM=dumb) is refused like an unknown one. It gives the terminal
// back as it was found on restore(), when the object is destroyed, when the program exits, and
// on every signal whose default action ends the process (terminal_signals.h lists them,
// signal_rescue.h handles them): the handler writes a prepared reset sequence, puts the terminal
// modes back, and raises the signal again with its default action, so the process ends the way
// that signal ends it and its exit status says which it was. SIGTSTP gives the terminal back the
// same way and stops; SIGCONT takes it again and the whole screen is repainted, and what was
// typed before that is dropped. SIGPIPE and SIGXFSZ are ignored while it is open. Every sequence
// of these comes from the terminal's description. While endings are held, the signals sent to
// end the program are kept for ending(); so is the end of input (EOF, EIO, a hang-up), which
// next() meets whether or not a SIGHUP comes.
//
// The 80 x 25 screen stands at the top left of a larger terminal, and a terminal of 24 rows
// shows all but its last row, which holds only the desktop; while the terminal is smaller
// a notice asks for a larger one (a window that reports a size of 0 x 0 gets nothing at all),
// and every key and click is dropped, since nothing of the screen can be seen to answer; the
// screen comes back as it was once it is large enough.
// present() sends only the cells that changed since the previous one; Ctrl+L repaints them all.
// Nothing waits for the terminal: ncurses writes into a buffer of the back end's (a memory
// file takes the terminal's place under its descriptor once the modes are set), and what it
// wrote goes on through TerminalOutput as far as the terminal takes it at once; the rest goes
// while next() waits for input. While the terminal has not taken a screen, the screens
// presented after it are dropped, and once it has, the screen is brought up to date: what
// changed since the screen it took, all of it (nothing sent is ever lost on the way, and a
// slow terminal would never catch up with whole screens). Giving the
// terminal back waits for it at most kGiveUpAfter twice.
// The terminal is taken to speak the locale's character set, which is left as the environment
// sets it: in UTF-8 every character goes as it is; in any other, frames come from the
// terminal's line-drawing set and what the set lacks is replaced (narrow_glyphs.h).
// Only one can be open at a time.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/backend.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/signal_rescue.h"
#include "platform/terminal/terminal_output.h"

// ncurses' SCREEN, without pulling its macros into every user of this header.
struct screen;

namespace fp::terminal {

struct LocaleCharset;

class NcursesBackend : public Backend {
 public:
  // The terminal on standard input and output, or nothing and the reason in `error` (not a
  // terminal, TERM unset or unknown, another back end already open).
  static std::unique_ptr<NcursesBackend> open(std::string& error);

  ~NcursesBackend() override;
  NcursesBackend(const NcursesBackend&) = delete;
  NcursesBackend& operator=(const NcursesBackend&) = delete;

  void present(const screen::ScreenBuffer& screen) override;
  std::optional<InputEvent> next(std::chrono::milliseconds timeout) override;
  void discardPendingInput() override;
  void restore() override;
  void holdEndings(bool hold) override;
  std::optional<Ending> ending() const override;
  void setEndingNote(std::string_view note) override;

  // What the terminal's colours allow: the 16 colours, 8 colours with bold for the bright
  // foregrounds, or none (light backgrounds shown in reverse video).
  enum class ColourDepth { kSixteen, kEight, kNone };

 private:
  NcursesBackend() = default;
  bool start(std::string& error);
  void setUpGlyphs(const LocaleCharset& charset);
  void setUpColours();
  void paint();
  void paintNotice();
  void drawCell(int row, int col, const screen::Cell& cell);
  void placeCursor(const screen::ScreenBuffer& s);
  void repaintNow();
  bool screenUnseen() const;
  std::optional<InputEvent> decoded(Clock::time_point now);
  void dropDecoded();
  void readInput();
  void takeWake();
  void takeResize();
  void resumeAfterContinue();
  std::string_view takeCursesOutput();
  void sendCursesOutput();
  bool terminalKeepsUp();
  void makeGoodDroppedFrames();
  void giveBackOutput();
  bool resizeSignalled() const;
  bool resizePending() const;
  static void restoreAtExit();

  ::screen* curses_ = nullptr;
  // What ncurses writes to: a memory file under the descriptor it was given, and that file.
  std::FILE* cursesFile_ = nullptr;
  int cursesBuffer_ = -1;
  std::string cursesBytes_;  // kept from one take to the next
  TerminalOutput output_;
  bool framesDropped_ = false;  // a screen was not sent: the terminal had not taken the last
  bool active_ = false;
  ColourDepth depth_ = ColourDepth::kNone;
  // What each code page 850 code is written as: its character in the locale, or a letter of the
  // line-drawing set.
  struct Glyph {
    wchar_t ch = L' ';
    bool lineDrawing = false;
  };
  std::array<Glyph, 256> glyphs_{};
  InputDecoder decoder_;
  int wake_[2] = {-1, -1};
  bool inputClosed_ = false;

  screen::ScreenBuffer wanted_;  // what the toolkit presented last
  bool haveWanted_ = false;
  std::optional<screen::ScreenBuffer> shown_;  // what the terminal shows, when it shows a screen
  bool repaintAll_ = false;
  bool tooSmall_ = false;
  bool sizeless_ = false;  // the window reports a size of 0 x 0: too small for the notice too
  // The resize last taken: the count of resizes signalled by then, and the size read after.
  unsigned resizesTaken_ = 0;
  unsigned short takenRows_ = 0;
  unsigned short takenColumns_ = 0;
  bool resizeWaits_ = false;  // input was read beside a resize not yet taken
  int cursorShown_ = -1;      // the cursor visibility last sent: -1 unknown, 0 hidden, 1 shown

  SignalRescue rescue_;
};

}  // namespace fp::terminal
