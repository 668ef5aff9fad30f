#pragma once
// Another program holding a file: a child process that opens a file, takes a lock on it (or
// only keeps it open for reading or writing) and holds it until the test lets go (release(),
// or the end of the holder); a program file that runs as a child process until the test ends
// it; a program that watches a directory and swaps two names the moment a file there changes;
// or one that opens a file while the wipe holds it, and tells what it found once it got in.

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fp::disk::testing {

// A child process of the test's: killed and reaped at stop(), or when this goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { stop(); }

  // Forks: true in the child, which ends with _exit().
  bool fork() {
    pid_ = ::fork();
    return pid_ == 0;
  }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Waits until it ends by itself.
  void wait() {
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Whether it has ended by itself already; reaped then.
  bool ended() {
    if (pid_ <= 0 || ::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }

 private:
  pid_t pid_ = -1;
};

// openForWriting, openForReading: no lock at all, the file only open (an editor, a logger, a
// viewer).
enum class LockKind {
  flockExclusive,
  flockShared,
  posixWrite,
  posixRead,
  ofdWrite,
  ofdRead,
  openForWriting,
  openForReading
};

class LockHolder {
 public:
  LockHolder(const std::string& file, LockKind kind) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    if (child_.fork()) {
      ::close(ready[0]);
      const int fd = ::open(file.c_str(), kind == LockKind::openForReading ? O_RDONLY : O_RDWR);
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
        case LockKind::openForReading:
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
  // Ends the holder: its lock has gone when this returns.
  void release() { child_.stop(); }
  bool locked() const { return locked_; }

 private:
  ChildProcess child_;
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
    if (child_.fork()) {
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
    if (child_.running()) {
      child_.stop();
      char result = '-';
      exchanged_ = ::read(done_[0], &result, 1) == 1 && result == 'x';
    }
    return exchanged_;
  }

 private:
  ChildProcess child_;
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
    if (child_.fork()) {
      ::execl(program.c_str(), "sleeper", "60", nullptr);
      ::_exit(127);
    }
    // The host refuses writing the file only once the exec has happened.
    for (int i = 0; i < 3000 && child_.running(); ++i) {
      const int fd = ::open(program.c_str(), O_WRONLY);
      if (fd < 0) {
        running_ = errno == ETXTBSY;
        return;
      }
      ::close(fd);
      if (child_.ended()) return;  // the exec failed
      ::usleep(10'000);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool running() const { return running_; }
  void stop() { child_.stop(); }

 private:
  ChildProcess child_;
  bool running_ = false;
};

// Whether the process `pid` waits in an open (or a cut) of a file that another holds leased, as
// the host's table of locks shows it (a breaker of the lease, by its process number); false at
// the deadline of 10 s.
inline bool waitsOnALease(pid_t pid) {
  const std::string number = " " + std::to_string(pid) + " ";
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("-> LEASE") != std::string::npos && line.find(number) != std::string::npos)
        return true;
    }
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 10) return false;
    ::sched_yield();
  }
}

// A program that opens `file` (for writing, or for reading only) while the wipe holds it and
// its open waits in the host; once it got in, it reads what the file holds and how many names
// it has, and a writer then cuts it to nothing, as the writer that raced the wipe did.
//
//   LateOpener opener(buffer, true);
//   ASSERT_TRUE(opener.waitsForTheLease());       // its open waits: the wipe may go on
//   ...                                           // the wipe
//   const LateOpener::Found found = opener.found();
class LateOpener {
 public:
  struct Found {
    bool opened = false;
    std::size_t links = 0;
    std::string content;
  };

  LateOpener(const std::filesystem::path& file, bool writes) {
    if (::pipe(report_) != 0) return;
    if (child_.fork()) {
      ::close(report_[0]);
      const int fd = ::open(file.c_str(), writes ? O_RDWR : O_RDONLY);
      std::string out = "-";
      if (fd >= 0) {
        struct stat st {};
        ::fstat(fd, &st);
        std::string content(static_cast<std::size_t>(st.st_size), '\0');
        const ssize_t got = ::pread(fd, content.data(), content.size(), 0);
        content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (writes) (void)!::ftruncate(fd, 0);
        out = std::to_string(st.st_nlink) + " " + content;
      }
      (void)!::write(report_[1], out.data(), out.size());
      ::_exit(0);
    }
    ::close(report_[1]);
  }
  LateOpener(const LateOpener&) = delete;
  LateOpener& operator=(const LateOpener&) = delete;
  ~LateOpener() {
    child_.stop();
    ::close(report_[0]);
  }

  // Whether the program's open waits on the lease now; false at the deadline of 10 s.
  bool waitsForTheLease() const { return waitsOnALease(child_.pid()); }

  // What it found once it got in; waits for it.
  Found found() {
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(report_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    child_.wait();
    Found found;
    const auto space = out.find(' ');
    if (out.empty() || out == "-" || space == std::string::npos) return found;
    found.opened = true;
    found.links = std::stoul(out.substr(0, space));
    found.content = out.substr(space + 1);
    return found;
  }

 private:
  ChildProcess child_;
  int report_[2] = {-1, -1};
};

}  // namespace fp::disk::testing
