#pragma once
// Another program holding a file: a child process that opens a file, takes a lock on it and
// holds it until the test lets go (release(), or the end of the holder); or a program file
// that runs as a child process until the test ends it.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fp::disk::testing {

enum class LockKind { flockExclusive, flockShared, posixWrite, posixRead, ofdWrite, ofdRead };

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
