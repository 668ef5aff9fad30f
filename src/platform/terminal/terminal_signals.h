#pragma once
// What becomes of each signal while the ncurses back end holds the terminal. Every signal whose
// default action ends the process gives the terminal back first and then ends it the same way
// (after a handler that was in place before the program's own); one that stops it gives the
// terminal back until the process is continued. A signal that was ignored when the program
// started (SIGHUP under nohup) stays ignored.

#include <csignal>
#include <cstddef>

namespace fp::terminal {

enum class SignalRole : unsigned char {
  // The terminal is given back, then the process ends by that signal. Sent by another program
  // (or the terminal's hang-up), it waits while work that must not be cut runs (a wipe).
  kEnds,
  // The program's own end (abort, a trap, a bad system call): at once, never held.
  kAborts,
  // A fault of the program. Raised by the kernel, it strikes again at its default action once
  // the terminal is given back, so that a core shows the fault itself; sent by kill(), it ends
  // at once as kAborts does.
  kFaults,
  kIgnored,    // nothing happens by it: its cause comes back as a refusal, or is asked for
  kStops,      // the terminal is given back completely, then the process stops
  kContinues,  // the terminal is taken again and the screen repainted
  kResizes,    // the terminal changed size
};

struct SignalUse {
  int number;
  SignalRole role;
};

inline constexpr SignalUse kTerminalSignals[] = {
    {SIGHUP, SignalRole::kEnds},
    {SIGINT, SignalRole::kEnds},  // Ctrl+C is a key here; only another process sends it
    {SIGQUIT, SignalRole::kEnds},
    {SIGILL, SignalRole::kFaults},
    {SIGTRAP, SignalRole::kAborts},
    {SIGABRT, SignalRole::kAborts},
    {SIGBUS, SignalRole::kFaults},
    {SIGFPE, SignalRole::kFaults},
    {SIGUSR1, SignalRole::kEnds},
    {SIGSEGV, SignalRole::kFaults},
    {SIGUSR2, SignalRole::kEnds},
    {SIGALRM, SignalRole::kEnds},
    {SIGTERM, SignalRole::kEnds},
#ifdef SIGSTKFLT
    {SIGSTKFLT, SignalRole::kEnds},
#endif
    {SIGXCPU, SignalRole::kEnds},
    {SIGVTALRM, SignalRole::kEnds},
    {SIGPROF, SignalRole::kEnds},
#ifdef SIGPWR
    {SIGPWR, SignalRole::kEnds},
#endif
    {SIGSYS, SignalRole::kAborts},
    {SIGPIPE, SignalRole::kIgnored},
    {SIGXFSZ, SignalRole::kIgnored},
    // What the host sends when another program asks for a file the wipe holds leased: the wipe
    // asks the lease itself whether it still holds.
    {SIGIO, SignalRole::kIgnored},
    // SIGTTIN and SIGTTOU stop a process that touches the terminal from the background, when
    // the terminal is not ours; sent to the program in the foreground, they stop it like SIGTSTP.
    {SIGTSTP, SignalRole::kStops},
    {SIGTTIN, SignalRole::kStops},
    {SIGTTOU, SignalRole::kStops},
    {SIGCONT, SignalRole::kContinues},
    {SIGWINCH, SignalRole::kResizes},
};

// The real-time signals end the process too. Their range (SIGRTMIN to SIGRTMAX) is known only
// at run time; the kernel numbers them from 32, and the C library keeps the lowest for itself.
inline constexpr int kFirstRealtimeSignal = 32;
inline constexpr std::size_t kRealtimeSignalCapacity = NSIG - kFirstRealtimeSignal;

}  // namespace fp::terminal
