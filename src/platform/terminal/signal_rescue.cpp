#include "platform/terminal/signal_rescue.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/terminal/terminal_output.h"

namespace fp::terminal {
namespace {

// The rescue whose handlers are in place. Signal handlers can reach it only through a static;
// the back end opens no second one while one is open.
std::atomic<SignalRescue*> g_rescue = nullptr;
static_assert(std::atomic<SignalRescue*>::is_always_lock_free);

// Whether the terminal is ours to change: we are its foreground job, or it has no job control
// (it is not the session's controlling terminal).
bool inForeground() {
  const pid_t foreground = tcgetpgrp(STDIN_FILENO);
  return foreground == -1 || foreground == getpgrp();
}

void setDefaultAction(int sig) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(sig, &byDefault, nullptr);
}

// Ends or stops the process by `sig` with its default action, as if nothing had caught it.
void actByDefault(int sig) {
  setDefaultAction(sig);
  sigset_t just{};
  sigemptyset(&just);
  sigaddset(&just, sig);
  sigprocmask(SIG_UNBLOCK, &just, nullptr);
  ::raise(sig);
}

int realtimeSignalCount() {
  return std::clamp(SIGRTMAX - SIGRTMIN + 1, 0, static_cast<int>(kRealtimeSignalCapacity));
}

void wake(int wakeWrite, char byte) {
  if (wakeWrite >= 0) [[maybe_unused]]
    ssize_t n = ::write(wakeWrite, &byte, 1);
}

// The role of an ending signal: the table's, and kEnds for the real-time ones.
SignalRole roleOf(int sig) {
  for (const SignalUse& use : kTerminalSignals)
    if (use.number == sig) return use.role;
  return SignalRole::kEnds;
}

bool ends(SignalRole role) {
  return role == SignalRole::kEnds || role == SignalRole::kAborts || role == SignalRole::kFaults;
}

bool ignored(const struct sigaction& found) {
  return !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN;
}

// A handler of the program's own found in place: neither the default nor ignored.
bool isHandler(const struct sigaction& found) {
  if (found.sa_flags & SA_SIGINFO) return found.sa_sigaction != nullptr;
  return found.sa_handler != SIG_DFL && found.sa_handler != SIG_IGN;
}

void callHandler(const struct sigaction& handler, int sig, siginfo_t* info, void* context) {
  if (handler.sa_flags & SA_SIGINFO)
    handler.sa_sigaction(sig, info, context);
  else
    handler.sa_handler(sig);
}

}  // namespace

void SignalRescue::install(int wakeWrite) {
  haveModes_ = tcgetattr(STDIN_FILENO, &modes_) == 0;
  wakeWrite_.store(wakeWrite);
  for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i)
    sigaction(kTerminalSignals[i].number, nullptr, &previous_[i]);
  realtimeCount_ = realtimeSignalCount();
  for (int k = 0; k < realtimeCount_; ++k)
    sigaction(SIGRTMIN + k, nullptr, &previousRealtime_[static_cast<std::size_t>(k)]);
  g_rescue.store(this);

  // Our handlers never interrupt one another.
  struct sigaction base {};
  sigemptyset(&base.sa_mask);
  for (const SignalUse& use : kTerminalSignals) sigaddset(&base.sa_mask, use.number);
  for (int k = 0; k < realtimeCount_; ++k) sigaddset(&base.sa_mask, SIGRTMIN + k);

  // An ending that is held returns, as a continue does: SA_RESTART, so that a call it
  // interrupted goes on rather than failing (on FUSE and NFS, a wipe's write or sync).
  struct sigaction ending = base;
  ending.sa_sigaction = &SignalRescue::onEndingSignal;
  ending.sa_flags = SA_SIGINFO | SA_RESTART;
  for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i) {
    struct sigaction action = base;
    const SignalRole role = kTerminalSignals[i].role;
    if (ends(role)) {
      if (ignored(previous_[i])) continue;  // as under nohup: it stays ignored
      action = ending;
    }
    switch (role) {
      case SignalRole::kEnds:
      case SignalRole::kAborts:
      case SignalRole::kFaults:
        break;
      case SignalRole::kIgnored:
        action.sa_handler = SIG_IGN;
        break;
      // Without SA_RESTART: a read that stopped the program (SIGTTIN, from the background) must
      // not wait on once it is continued, for the screen is to be repainted first.
      case SignalRole::kStops:
        if (ignored(previous_[i])) continue;
        action.sa_handler = &SignalRescue::onStopSignal;
        break;
      case SignalRole::kContinues:
        action.sa_handler = &SignalRescue::onContinueSignal;
        action.sa_flags = SA_RESTART;
        break;
      case SignalRole::kResizes:
        action.sa_handler = &SignalRescue::onResizeSignal;
        action.sa_flags = SA_RESTART;
        break;
    }
    sigaction(kTerminalSignals[i].number, &action, nullptr);
  }
  for (int k = 0; k < realtimeCount_; ++k)
    if (!ignored(previousRealtime_[static_cast<std::size_t>(k)]))
      sigaction(SIGRTMIN + k, &ending, nullptr);
}

void SignalRescue::arm(std::string_view reset, std::string_view enter) {
  resetLength_ = std::min(reset.size(), sizeof reset_);
  std::memcpy(reset_, reset.data(), resetLength_);
  enterLength_ = std::min(enter.size(), sizeof enter_);
  std::memcpy(enter_, enter.data(), enterLength_);
  holding.store(true);
  live_.store(true);
}

void SignalRescue::keepProgramModes() {
  haveProgramModes_ = tcgetattr(STDIN_FILENO, &programModes_) == 0;
}

void SignalRescue::setOutput(int terminal, int note) {
  terminalWrite_.store(terminal);
  noteWrite_.store(note);
}

void SignalRescue::putModesBack() const {
  if (haveModes_) tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
}

void SignalRescue::disarm() {
  live_.store(false);
  holding.store(false);
}

void SignalRescue::remove() {
  for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i)
    sigaction(kTerminalSignals[i].number, &previous_[i], nullptr);
  for (int k = 0; k < realtimeCount_; ++k)
    sigaction(SIGRTMIN + k, &previousRealtime_[static_cast<std::size_t>(k)], nullptr);
  wakeWrite_.store(-1);
  SignalRescue* self = this;
  g_rescue.compare_exchange_strong(self, nullptr);
}

void SignalRescue::holdEndings(bool hold) {
  holdEndings_.store(hold);
}

void SignalRescue::setNote(std::string_view note) {
  // Withdrawn first: a handler that comes while the bytes change writes nothing.
  noteLength_.store(0);
  const std::size_t length = std::min(note.size(), sizeof note_);
  if (length == 0) return;
  std::memcpy(note_, note.data(), length);
  noteLength_.store(length);
}

void SignalRescue::writeNote(bool terminalGone) {
  const std::size_t length = noteLength_.exchange(0);
  if (terminalGone && length > 0) {
    std::string_view note(note_, length);
    if (note.ends_with('\n')) note.remove_suffix(1);
    ::syslog(LOG_USER | LOG_WARNING, "%.*s", static_cast<int>(note.size()), note.data());
  }
  (void)writeWithin(noteWrite_.load(), note_, length, kGiveUpAfter);
}

const struct sigaction* SignalRescue::previousAction(int sig) const {
  for (std::size_t i = 0; i < std::size(kTerminalSignals); ++i)
    if (kTerminalSignals[i].number == sig) return isHandler(previous_[i]) ? &previous_[i] : nullptr;
  const int k = sig - SIGRTMIN;
  if (k < 0 || k >= realtimeCount_) return nullptr;
  const struct sigaction& found = previousRealtime_[static_cast<std::size_t>(k)];
  return isHandler(found) ? &found : nullptr;
}

// Leaves our modes and the alternate screen, from a signal handler. A terminal that does not
// take the reset holds screens the program wrote before, which nobody will see once it ends:
// they are dropped, and the reset takes their place.
void SignalRescue::giveBack() {
  holding.store(false);
  const int fd = terminalWrite_.load();
  if (writeWithin(fd, reset_, resetLength_, kGiveUpAfter).bytes < resetLength_) {
    tcflush(fd, TCOFLUSH);
    (void)writeWithin(fd, reset_, resetLength_, kGiveUpAfter);
  }
  putModesBack();
}

// Takes the terminal again after a stop, from a signal handler: our modes at once, so that
// nothing typed is echoed, and the alternate screen; the main loop repaints it.
void SignalRescue::takeAgain() {
  if (haveProgramModes_) tcsetattr(STDIN_FILENO, TCSANOW, &programModes_);
  (void)writeWithin(terminalWrite_.load(), enter_, enterLength_, kGiveUpAfter);
  holding.store(true);
  continued.store(true);
  wake(wakeWrite_.load(), 'c');
}

// Only async-signal-safe calls in the handlers: write(2), poll(2), fcntl(2), clock_gettime(2),
// tcsetattr(3), tcflush(3), tcgetpgrp(3), getpgrp(2), sigaction(2), sigprocmask(2),
// sigpending(2), raise(3) and lock-free atomics.
void SignalRescue::onEndingSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const SignalRole role = roleOf(sig);
  SignalRescue* rescue = g_rescue.load();
  if (rescue != nullptr && role == SignalRole::kEnds && rescue->holdEndings_.load()) {
    int none = 0;
    rescue->heldSignal_.compare_exchange_strong(none, sig);  // the first one decides
    wake(rescue->wakeWrite_.load(), 'e');
    errno = savedErrno;
    return;
  }
  if (rescue != nullptr) {
    if (rescue->live_.load() && rescue->holding.load()) rescue->giveBack();
    rescue->writeNote();
    if (const struct sigaction* before = rescue->previousAction(sig))
      callHandler(*before, sig, info, context);
  }
  if (role == SignalRole::kFaults && info != nullptr && info->si_code > 0) {
    // The kernel's own: the instruction runs again and the fault strikes at its default
    // action, with its own address and cause.
    setDefaultAction(sig);
    errno = savedErrno;
    return;
  }
  actByDefault(sig);
}

void SignalRescue::onStopSignal(int sig) {
  const int savedErrno = errno;
  SignalRescue* rescue = g_rescue.load();
  // From the background the terminal belongs to another job: it is not ours to change.
  const bool gaveBack =
      rescue != nullptr && rescue->live_.load() && rescue->holding.load() && inForeground();
  if (gaveBack) rescue->giveBack();
  struct sigaction ours {};
  sigaction(sig, nullptr, &ours);
  actByDefault(sig);  // the process stops here until it is continued
  sigaction(sig, &ours, nullptr);
  // SIGCONT, held back while this handler runs, takes the terminal again once it returns. In a
  // process group that no shell looks after the stop is discarded and no SIGCONT follows.
  sigset_t pending{};
  sigpending(&pending);
  if (gaveBack && !sigismember(&pending, SIGCONT) && rescue == g_rescue.load() &&
      rescue->live_.load() && inForeground())
    rescue->takeAgain();
  errno = savedErrno;
}

void SignalRescue::onContinueSignal(int) {
  const int savedErrno = errno;
  SignalRescue* rescue = g_rescue.load();
  // Also after a stop that could not be caught (SIGSTOP): the terminal may have been changed
  // meanwhile. Continued in the background, the program waits until it is brought back.
  if (rescue != nullptr && rescue->live_.load() && inForeground()) rescue->takeAgain();
  errno = savedErrno;
}

void SignalRescue::onResizeSignal(int) {
  const int savedErrno = errno;
  SignalRescue* rescue = g_rescue.load();
  if (rescue != nullptr) {
    rescue->resizes.fetch_add(1);
    wake(rescue->wakeWrite_.load(), 'r');
  }
  errno = savedErrno;
}

}  // namespace fp::terminal
