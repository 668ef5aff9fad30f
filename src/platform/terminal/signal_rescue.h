#pragma once
// The terminal back end's signal handling: what each signal of the table in terminal_signals.h
// does while the back end holds the terminal. An ending signal gives the terminal back (a
// prepared reset sequence, the modes as found), writes the prepared note on standard error,
// calls the handler that was in place before the program's own, if any, and ends the process
// by its default action, so that the exit status says which signal it was. A fault raised by
// the kernel returns instead, at its default action, and strikes again. A stop gives the
// terminal back and stops, a continue takes it again and asks for a repaint, a resize wakes the
// main loop.
//
// While endings are held (work that must not be cut), a signal of the kEnds role is only kept:
// heldSignal() tells it, and the main loop is woken.
//
// The back end installs the handlers before it changes the terminal, arms them once the way
// back is prepared, disarms them before it gives the terminal back itself, and removes them
// afterwards. Only one rescue can be installed at a time. Everything the handlers read is
// lock-free atomic or written before it is published through one.
//
// A handler never waits for a terminal that reads nothing: the reset goes through the back
// end's own non-blocking descriptor (setOutput), and where the terminal has no room for it,
// what the terminal holds unread of the program's screens is dropped to make room, so that the
// reset reaches it whenever it reads again; what still finds no room within kGiveUpAfter is
// given up. The modes are put back whatever became of it.

#include <termios.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

#include "platform/terminal/terminal_signals.h"

namespace fp::terminal {

class SignalRescue {
 public:
  // Keeps the terminal's modes as found and the signal actions found, and puts the handlers in
  // place; they do nothing until armed. `wakeWrite` gets a byte on a resize, a continue and a
  // held ending.
  void install(int wakeWrite);
  // The way back is ready: `reset` leaves the modes the program turned on, `enter` takes them
  // again after a stop. Called with the terminal taken.
  void arm(std::string_view reset, std::string_view enter);
  // The modes now set on the terminal are ours: a continue sets them again.
  void keepProgramModes();
  // Where the handlers write: the terminal's reset and the taking again to `terminal`, the
  // note to `note` (standard error, or the terminal's descriptor when that is the same
  // terminal). Until set, the standard output and error.
  void setOutput(int terminal, int note);
  // Puts the terminal's modes back as they were found (for the back end's own giving back).
  void putModesBack() const;
  // The handlers leave the terminal alone from now on.
  void disarm();
  // Puts back the signal actions found at install().
  void remove();

  // Keeps the ending signals sent from outside instead of ending by them, or no longer.
  void holdEndings(bool hold);
  // The first ending signal that came while endings were held; 0 when none came.
  int heldSignal() const { return heldSignal_.load(); }

  // What to write on standard error, after the terminal is given back, should the program end
  // now; empty: nothing. Cut at kNoteCapacity bytes.
  void setNote(std::string_view note);
  // Writes the note, once (for an end that is not a signal's), waiting at most kGiveUpAfter;
  // where the terminal has gone, standard error may lead nowhere, so the system log is told too.
  void writeNote(bool terminalGone = false);
  static constexpr std::size_t kNoteCapacity = 1024;

  // The terminal is in our modes (not stopped, not given back).
  std::atomic<bool> holding = false;
  // Taken again after a stop: the screen must be repainted.
  std::atomic<bool> continued = false;
  // Counts the resizes signalled: one that the main loop has not taken yet shows as a count it
  // has not seen, even before it reads the wake byte.
  std::atomic<unsigned> resizes = 0;

 private:
  void giveBack();
  void takeAgain();
  const struct sigaction* previousAction(int sig) const;
  static void onEndingSignal(int sig, siginfo_t* info, void* context);
  static void onStopSignal(int sig);
  static void onContinueSignal(int sig);
  static void onResizeSignal(int sig);

  char reset_[256] = {};
  std::size_t resetLength_ = 0;
  char enter_[128] = {};
  std::size_t enterLength_ = 0;
  termios modes_{};  // as the terminal was found
  bool haveModes_ = false;
  termios programModes_{};  // as we set them
  bool haveProgramModes_ = false;
  std::atomic<int> wakeWrite_ = -1;
  std::atomic<int> terminalWrite_ = 1;  // the standard output, until setOutput()
  std::atomic<int> noteWrite_ = 2;
  std::atomic<bool> live_ = false;  // the handlers act on the terminal only while it is set
  std::atomic<bool> holdEndings_ = false;
  std::atomic<int> heldSignal_ = 0;
  char note_[kNoteCapacity] = {};
  std::atomic<std::size_t> noteLength_ = 0;  // published after the bytes are in note_

  // The actions found at install(), before ncurses put its own: what remove() puts back, and
  // the handlers an ending calls after giving the terminal back.
  std::array<struct sigaction, std::size(kTerminalSignals)> previous_{};
  std::array<struct sigaction, kRealtimeSignalCapacity> previousRealtime_{};
  int realtimeCount_ = 0;

  static_assert(std::atomic<bool>::is_always_lock_free);
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
  static_assert(std::atomic<unsigned>::is_always_lock_free);
};

}  // namespace fp::terminal
