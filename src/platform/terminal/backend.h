#pragma once
// What the forms toolkit needs of a terminal: show a screen, deliver the user's input, and give
// the terminal back as it was found. The ncurses back end drives a real terminal.

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/screen/screen_buffer.h"

namespace fp::terminal {

using Clock = std::chrono::steady_clock;

enum class Key : std::uint8_t {
  kChar,  // a printable character, in KeyEvent::ch (code page 850)
  kTab,
  kBackTab,  // Shift+Tab
  kEnter,
  kEscape,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kBackspace,
  kDelete,
  kF10,
};

struct KeyEvent {
  Key key = Key::kChar;
  std::uint8_t ch = 0;  // for kChar: the character; with alt: the letter, in upper case
  bool alt = false;
  // Came in a flood: with other keys faster than anyone types, as a paste comes from a
  // terminal that does not mark pastes. Such a key is text for a text box at most; it never
  // moves the focus, opens a menu or presses a button.
  bool flood = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Text the terminal marked as pasted (bracketed paste), whole: code page 850, with the control
// characters it holds (Tab, CR, LF, ...) as they came. It is text and nothing else: none of it
// is a key.
struct PasteEvent {
  std::string text;
  friend bool operator==(const PasteEvent&, const PasteEvent&) = default;
};

struct MouseEvent {
  enum class Kind : std::uint8_t { kPress, kRelease, kWheelUp, kWheelDown, kDrag };
  Kind kind = Kind::kPress;
  int button = 0;  // 0 left, 1 middle, 2 right
  int row = 0;     // screen cell
  int col = 0;
  Clock::time_point at{};  // when it happened, for the toolkit's own double-click timing
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// The terminal changed size; the back end redraws what it needs itself.
struct ResizeEvent {
  friend bool operator==(const ResizeEvent&, const ResizeEvent&) = default;
};

using InputEvent = std::variant<KeyEvent, MouseEvent, ResizeEvent, PasteEvent>;

// How the program must end, once something ended it that could not end it at once.
struct Ending {
  int signal = 0;  // ends by this signal; 0: exits with `status`
  int status = 0;
  friend bool operator==(const Ending&, const Ending&) = default;
};

// The exit status when the terminal's input ends (it went away, and its SIGHUP did not reach
// the program or was ignored): the status a shell reports for an end by SIGHUP.
inline constexpr int kInputEndedStatus = 128 + SIGHUP;

class Backend {
 public:
  virtual ~Backend() = default;

  // The clock the input is timed by (a mouse event's `at`), by which the toolkit times its
  // progress box and its batches of input too.
  virtual Clock::time_point now() const { return Clock::now(); }

  // Brings the terminal up to date with the screen (only what changed needs to be sent).
  virtual void present(const screen::ScreenBuffer& screen) = 0;

  // The next input, waiting at most `timeout`; nothing when none came in time. A timeout of 0
  // takes only what is there already: the rest of input that arrived together, which the
  // toolkit handles before it presents the screen again.
  virtual std::optional<InputEvent> next(std::chrono::milliseconds timeout) = 0;

  // Drops every input that has arrived and not been taken by next(): what is held while being
  // decoded and what still waits in the terminal's own queue. Called as a box is presented, so
  // that nothing typed before the user could see it answers it.
  virtual void discardPendingInput() = 0;

  // Gives the terminal back as it was found, then writes the ending note, if any. Safe to call
  // more than once.
  virtual void restore() = 0;

  // Work that must not be cut half-way (a wipe, from the rename to the end of the delete):
  // while held, a signal sent to end the program (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the
  // like) is kept instead of ending it, and ending() reports it.
  virtual void holdEndings(bool hold) = 0;
  // How the program must end now: by a signal kept while endings were held, or because the
  // terminal's input ended (EOF, EIO, a hang-up); nothing while it can go on. The toolkit asks
  // at every wait for input and when the hold ends.
  virtual std::optional<Ending> ending() const = 0;
  // What to write on standard error after the terminal is given back, should the program end
  // before it changes (where the content of a file lies); empty: nothing. It is kept ready for
  // a signal handler, so it is written also when a fault ends the program.
  virtual void setEndingNote(std::string_view note) = 0;
};

}  // namespace fp::terminal
