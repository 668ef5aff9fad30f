#include "platform/terminal/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace fp::terminal {
namespace {

// What a blocking descriptor is given at a time once it reports room: a terminal that reports
// any room at all takes this much without waiting, in practice.
constexpr std::size_t kBlockingPiece = 128;

std::int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe, unlike std::chrono's clocks
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

bool sameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) &&
         first.st_rdev == second.st_rdev;
}

// The terminal behind `shared`, opened afresh for writing, non-blocking; -1 where it cannot be.
int openAfresh(int shared) {
  constexpr int kFlags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  // The descriptor's own link reaches the terminal also where its name is not visible (a
  // terminal of another mount namespace); the name serves where /proc is not mounted.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", shared);
  int fd = ::open(path, kFlags);
  if (fd < 0) {
    char name[256];
    if (ttyname_r(shared, name, sizeof name) == 0) fd = ::open(name, kFlags);
  }
  if (fd >= 0 && !sameTerminal(fd, shared)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace

Written writeWithin(int fd, const char* data, std::size_t length, std::chrono::milliseconds wait) {
  Written out;
  if (fd < 0) {
    out.failed = length > 0;
    return out;
  }
  const int flags = fcntl(fd, F_GETFL);
  const bool blocking = flags != -1 && (flags & O_NONBLOCK) == 0;
  const std::int64_t until = monotonicMs() + wait.count();
  while (out.bytes < length) {
    const std::int64_t left = std::max<std::int64_t>(0, until - monotonicMs());
    pollfd p{fd, POLLOUT, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // no room in time: given up
    if ((p.revents & POLLOUT) == 0) {
      out.failed = true;  // hung up, or no file
      break;
    }
    std::size_t piece = length - out.bytes;
    if (blocking) piece = std::min(piece, kBlockingPiece);
    const ssize_t n = ::write(fd, data + out.bytes, piece);
    // Room reported and none found: another writer holds the terminal for a moment.
    if (n < 0 && errno == EAGAIN && monotonicMs() >= until) break;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      out.failed = true;
      break;
    }
    out.bytes += static_cast<std::size_t>(n);
  }
  return out;
}

TerminalOutput::~TerminalOutput() {
  close();
}

void TerminalOutput::open(int shared) {
  close();
  fd_ = openAfresh(shared);
  own_ = fd_ >= 0;
  if (!own_) fd_ = shared;
  gone_ = false;
}

bool TerminalOutput::sameTerminalAs(int other) const {
  return fd_ >= 0 && sameTerminal(fd_, other);
}

void TerminalOutput::close() {
  if (own_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  own_ = false;
  discard();
}

void TerminalOutput::add(std::string_view bytes) {
  if (gone_ || fd_ < 0) return;
  if (sent_ == waiting_.size()) {
    waiting_.clear();
    sent_ = 0;
  }
  waiting_.append(bytes);
}

bool TerminalOutput::send(std::chrono::milliseconds wait) {
  if (empty()) return true;
  const Written written = writeWithin(fd_, waiting_.data() + sent_, waiting_.size() - sent_, wait);
  sent_ += written.bytes;
  if (written.failed) {
    gone_ = true;
    discard();
  }
  if (empty()) {
    waiting_.clear();
    sent_ = 0;
    return true;
  }
  // Written bytes are dropped from the front only once they are many: a stalled terminal
  // costs no copying at every send.
  if (sent_ >= waiting_.size() / 2) {
    waiting_.erase(0, sent_);
    sent_ = 0;
  }
  return false;
}

void TerminalOutput::discard() {
  waiting_.clear();
  sent_ = 0;
}

void TerminalOutput::dropUnread() {
  if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
}

}  // namespace fp::terminal
