#pragma once
// Another program holding a file: a child process that opens a file, takes a lock on it (or
// only keeps it open for writing) and holds it until the test lets go (release(), or the end
// of the holder); a program file that runs as a child process until the test ends it; or a
// program that watches a directory and swaps two names the moment a file there changes.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fp::disk::testing {

// openForWriting: no lock at all, the file only open for writing (an editor, a logger).
enum class LockKind {
  flockExclusive,
  flockShared,
  posixWrite,
  posixRead,
  ofdWrite,
  ofdRead,
  openForWriting
};

class LockHolder {
 public:
  LockHolder(const std::string& file, LockKind kind) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(file.c_str(), O_RDWR);
      bool locked = fd >= 0;
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      switch (kind) {
        case LockKind::flockExclusive:
          locked = locked && ::flock(fd, LOCK_EX) == 0;
          break;
        case LockKind::flockShared:
          locked = locked && ::flock(fd, LOCK_SH) == 0;
          break;
        case LockKind::posixWrite:
          locked = locked && ::fcntl(fd, F_SETLK, &lock) == 0;
          break;
        case LockKind::posixRead:
          lock.l_type = F_RDLCK;
          locked = locked && ::fcntl(fd, F_SETLK, &lock) == 0;
          break;
        case LockKind::ofdWrite:
          locked = locked && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
          break;
        case LockKind::ofdRead:
          lock.l_type = F_RDLCK;
          locked = locked && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
          break;
        case LockKind::openForWriting:
          break;
      }
      const char answer = locked ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 'n';
    locked_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder() { release(); }
  // Ends the holder: its lock has gone when this returns.
  void release() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

// A program that watches `directory` and, at the first event of `mask` (IN_MODIFY,
// IN_CLOSE_WRITE, ...) on the file `watched`, waits `delayMicroseconds` and then exchanges the
// names `first` and `second` there at once (RENAME_EXCHANGE), as a sync tool driven by inotify
// may. It exchanges once, then waits to be stopped; exchanged() tells whether it did.
class NameExchanger {
 public:
  NameExchanger(const std::filesystem::path& directory, const std::string& watched,
                std::uint32_t mask, const std::string& first, const std::string& second,
                long delayMicroseconds = 0) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(done_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done_[0]);
      const int watch = ::inotify_init1(0);
      const bool watching = watch >= 0 && ::inotify_add_watch(watch, directory.c_str(), mask) >= 0;
      const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
      const char answer = watching && dir >= 0 ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      alignas(inotify_event) char buffer[4096];
      for (bool swapped = false; !swapped;) {
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0) ::_exit(1);
        for (ssize_t at = 0; at < got && !swapped;) {
          const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
          at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
          if (event->len == 0 || watched != event->name || (event->mask & mask) == 0) continue;
          if (delayMicroseconds > 0) {
            timespec start{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            for (timespec now = start;
                 (now.tv_sec - start.tv_sec) * 1'000'000 + (now.tv_nsec - start.tv_nsec) / 1000 <
                 delayMicroseconds;) {
              ::clock_gettime(CLOCK_MONOTONIC, &now);
            }
          }
          const bool ok =
              ::renameat2(dir, first.c_str(), dir, second.c_str(), RENAME_EXCHANGE) == 0;
          const char result = ok ? 'x' : '-';
          (void)!::write(done_[1], &result, 1);
          swapped = true;
        }
      }
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done_[1]);
    char answer = 'n';
    watching_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  NameExchanger(const NameExchanger&) = delete;
  NameExchanger& operator=(const NameExchanger&) = delete;
  ~NameExchanger() {
    stop();
    ::close(done_[0]);
  }
  bool watching() const { return watching_; }
  // Ends the program; answers whether it exchanged the names.
  bool stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      char result = '-';
      exchanged_ = ::read(done_[0], &result, 1) == 1 && result == 'x';
    }
    return exchanged_;
  }

 private:
  pid_t pid_ = -1;
  int done_[2] = {-1, -1};
  bool watching_ = false;
  bool exchanged_ = false;
};

// A copy of sleep(1) at `program`, running until stop() or the end of the object.
class RunningProgram {
 public:
  explicit RunningProgram(const std::filesystem::path& program) {
    std::error_code error;
    std::filesystem::copy_file("/bin/sleep", program, error);
    if (error) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(program.c_str(), "sleeper", "60", nullptr);
      ::_exit(127);
    }
    // The host refuses writing the file only once the exec has happened.
    for (int i = 0; i < 3000 && pid_ > 0; ++i) {
      const int fd = ::open(program.c_str(), O_WRONLY);
      if (fd < 0) {
        running_ = errno == ETXTBSY;
        return;
      }
      ::close(fd);
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;  // the exec failed
      ::usleep(10'000);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() { stop(); }
  bool running() const { return running_; }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace fp::disk::testing
