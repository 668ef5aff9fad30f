#pragma once
// The back end's way to the terminal, which never holds the program: a terminal that stops
// reading (a stalled connection, a paused multiplexer) leaves what it has not taken waiting
// here, and the program goes on.
//
// The bytes go through a descriptor of the terminal of the back end's own, opened afresh and
// non-blocking: the flag belongs to that open alone, so the descriptor the program shares with
// its shell stays as the shell left it, however the program ends (a shell that found its
// terminal non-blocking would fail its reads). Where the terminal cannot be opened afresh (one
// that belongs to another user, after su), the shared descriptor is written, in small pieces,
// each once the terminal has room: a terminal that stops reading can then hold a piece, and a
// signal still ends the wait.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace fp::terminal {

// How long a write that must go before the program ends (the terminal's reset, the ending
// note) waits for a terminal that takes nothing before it is given up.
inline constexpr std::chrono::milliseconds kGiveUpAfter{100};

// What writeWithin() did.
struct Written {
  std::size_t bytes = 0;
  bool failed = false;  // the file refused the write: a terminal gone, or no file
};

// Writes `data` to `fd`, waiting at most `wait` in all for room. Safe in a signal handler.
Written writeWithin(int fd, const char* data, std::size_t length, std::chrono::milliseconds wait);

class TerminalOutput {
 public:
  TerminalOutput() = default;
  ~TerminalOutput();
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;

  // Writes to the terminal on `shared` from now on (which stays open, and as it is).
  void open(int shared);
  void close();
  // The descriptor written to; -1 when not open.
  int fd() const { return fd_; }
  // Whether it is the back end's own (non-blocking) descriptor.
  bool ownDescriptor() const { return own_; }
  // Whether `other` is a descriptor of the same terminal.
  bool sameTerminalAs(int other) const;

  // Queues bytes behind what waits.
  void add(std::string_view bytes);
  // Writes what waits, waiting at most `wait` for the terminal to take it; true when nothing
  // waits any more. A terminal that refuses writes (it went away) takes nothing again: what
  // waits goes, and so does whatever is added later.
  bool send(std::chrono::milliseconds wait);
  bool empty() const { return sent_ == waiting_.size(); }
  // Forgets what waits, unsent.
  void discard();
  // Drops what the terminal itself holds and has not passed on yet (what this descriptor wrote
  // before): room for bytes that must reach it before everything older.
  void dropUnread();

 private:
  int fd_ = -1;
  bool own_ = false;
  bool gone_ = false;
  std::string waiting_;
  std::size_t sent_ = 0;  // bytes at the front of waiting_ already written
};

}  // namespace fp::terminal
