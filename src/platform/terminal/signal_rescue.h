#pragma once
// The terminal back end's signal handling: what each signal of the table in terminal_signals.h
// does while the back end holds the terminal. An ending signal gives the terminal back (a
// prepared reset sequence, the modes as found) and ends the process by its default action, so
// that the exit status says which signal it was; a stop gives it back and stops, a continue
// takes it again and asks for a repaint, a resize wakes the main loop.
//
// The back end installs the handlers before it changes the terminal, arms them once the way
// back is prepared, disarms them before it gives the terminal back itself, and removes them
// afterwards. Only one rescue can be armed at a time.

#include <termios.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <string_view>

#include "platform/terminal/terminal_signals.h"

namespace fp::terminal {

// Writes all of `data` unless the file refuses it; safe in a signal handler.
void writeAll(int fd, const char* data, std::size_t length);

class SignalRescue {
 public:
  // Keeps the terminal's modes as found and the signal actions found, and puts the handlers in
  // place; they do nothing until armed. `wakeWrite` gets a byte on a resize and a continue.
  void install(int wakeWrite);
  // The way back is ready: `reset` leaves our modes and the alternate screen, `enter` takes
  // them again after a stop. Called with the terminal taken.
  void arm(std::string_view reset, std::string_view enter);
  // The modes now set on the terminal are ours: a continue sets them again.
  void keepProgramModes();
  // The handlers leave the terminal alone from now on.
  void disarm();
  // Puts back the signal actions found at install().
  void remove();

  // The terminal is in our modes (not stopped, not given back).
  volatile std::sig_atomic_t holding = 0;
  // Taken again after a stop: the screen must be repainted.
  volatile std::sig_atomic_t continued = 0;

 private:
  void giveBack();
  void takeAgain();
  static void onEndingSignal(int sig);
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
  int wakeWrite_ = -1;
  volatile std::sig_atomic_t live_ = 0;  // the handlers act only while it is set

  // The actions found at install(), before ncurses put its own: what remove() puts back.
  std::array<struct sigaction, std::size(kTerminalSignals)> previous_{};
  std::array<struct sigaction, kRealtimeSignalCapacity> previousRealtime_{};
  int realtimeCount_ = 0;
};

}  // namespace fp::terminal
