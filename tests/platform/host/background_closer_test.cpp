// Descriptors closed away from the caller: every one handed is closed, in order, and
// waitForAll() returns only once they are, also when the closes take long. The closing thread
// takes none of the signals sent to the process; where none can be started, the descriptor is
// closed at once.

#include "platform/host/background_closer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/host/posix_host_io.h"

namespace fp::disk {
namespace {

// The host's door, with closes that wait until the test opens the gate, and are recorded.
class SlowCloses final : public HostIo {
 public:
  Refusal close(Fd fd) override {
    std::unique_lock lock(mutex_);
    gateChanged_.wait(lock, [this] { return open_; });
    closed_.push_back(fd);
    pthread_sigmask(SIG_BLOCK, nullptr, &closingMask_);
    return real_.close(fd);
  }
  // The signal mask of the thread that made the last close.
  sigset_t closingMask() {
    std::lock_guard lock(mutex_);
    return closingMask_;
  }
  void openGate() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    gateChanged_.notify_all();
  }
  std::vector<Fd> closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Nothing else is used here.
  Answer<Fd> openDirectory(Fd, const char*) override { return refused<Fd>(Refusal::other); }
  Answer<FileIdentity> identify(Fd) override { return refused<FileIdentity>(Refusal::other); }
  Refusal readDirectory(Fd, HostListing&) override { return Refusal::other; }
  Answer<EntryStat> lookup(Fd, const char*) override { return refused<EntryStat>(Refusal::other); }
  Answer<FileFacts> fileFacts(Fd, const char*) override {
    return refused<FileFacts>(Refusal::other);
  }
  Answer<bool> writable(Fd, const char*) override { return refused<bool>(Refusal::other); }
  Answer<Fd> openFile(Fd, const char*, Access) override { return refused<Fd>(Refusal::other); }
  Refusal createFile(Fd, const char*) override { return Refusal::other; }
  Answer<std::int64_t> length(Fd) override { return refused<std::int64_t>(Refusal::other); }
  Answer<std::uint64_t> linkCount(Fd) override { return refused<std::uint64_t>(Refusal::other); }
  Answer<std::vector<DataRange>> dataRanges(Fd, std::int64_t) override {
    return refused<std::vector<DataRange>>(Refusal::other);
  }
  std::size_t writeBatch(Fd, std::span<const WriteRequest>, std::span<WriteResult>) override {
    return 0;
  }
  Refusal sync(Fd) override { return Refusal::other; }
  Answer<ReadBack> readBack(Fd, std::int64_t) override { return refused<ReadBack>(Refusal::other); }
  Refusal syncDirectory(Fd) override { return Refusal::other; }
  Refusal rename(Fd, const char*, Fd, const char*) override { return Refusal::other; }
  Refusal removeFile(Fd, const char*) override { return Refusal::other; }
  Answer<std::optional<std::uint64_t>> generation(Fd) override {
    return refused<std::optional<std::uint64_t>>(Refusal::other);
  }
  Answer<Fd> duplicate(Fd) override { return refused<Fd>(Refusal::other); }
  Answer<Lease> takeLease(Fd) override { return refused<Lease>(Refusal::other); }
  Answer<Lease> leaseNow(Fd) override { return refused<Lease>(Refusal::other); }
  Refusal releaseLease(Fd) override { return Refusal::other; }
  Answer<std::string> pathOf(Fd) override { return refused<std::string>(Refusal::other); }
  Answer<std::optional<std::vector<PhysicalExtent>>> physicalMap(Fd, std::int64_t) override {
    return refused<std::optional<std::vector<PhysicalExtent>>>(Refusal::other);
  }

 private:
  PosixHostIo real_;
  std::mutex mutex_;
  std::condition_variable gateChanged_;
  bool open_ = false;
  std::vector<Fd> closed_;
  sigset_t closingMask_{};
};

TEST(BackgroundCloser, ClosesEveryDescriptorInOrderAndWaitsForAllOfThem) {
  SlowCloses io;
  std::vector<Fd> handed;
  {
    BackgroundCloser closer(io);
    closer.waitForAll();  // nothing handed yet: returns at once
    // The closes cannot end before the gate opens: handing them must not wait for them.
    for (int i = 0; i < 3; ++i) {
      const Fd fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      handed.push_back(fd);
      closer.close(fd);
    }
    EXPECT_TRUE(io.closed().empty());
    EXPECT_FALSE(closer.waitForAll(std::chrono::milliseconds(10))) << "a wait with an end";
    io.openGate();
    EXPECT_TRUE(closer.waitForAll(std::chrono::seconds(5)));
    closer.waitForAll();
    EXPECT_EQ(io.closed(), handed);
    for (const Fd fd : handed) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;

    const Fd last = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    handed.push_back(last);
    closer.close(last);
  }  // the end waits too
  EXPECT_EQ(io.closed(), handed);
}

TEST(BackgroundCloser, TheClosingThreadLeavesEverySignalToTheOthers) {
  // A signal sent to the process goes to a thread that does not block it: were it the closer's,
  // a resize or a stop would be handled there, beside the main loop that reads the terminal.
  SlowCloses io;
  io.openGate();
  sigset_t callerBefore;
  pthread_sigmask(SIG_BLOCK, nullptr, &callerBefore);
  BackgroundCloser closer(io);
  closer.close(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  closer.waitForAll();
  const sigset_t closing = io.closingMask();
  for (int sig : {SIGWINCH, SIGCONT, SIGTSTP, SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGRTMIN})
    EXPECT_TRUE(sigismember(&closing, sig)) << strsignal(sig);
  // A fault strikes the thread that made it, blocked or not: it stays at the rescue's handler.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    EXPECT_FALSE(sigismember(&closing, sig)) << strsignal(sig);
  sigset_t callerAfter;
  pthread_sigmask(SIG_BLOCK, nullptr, &callerAfter);
  for (int sig = 1; sig < NSIG; ++sig)
    EXPECT_EQ(sigismember(&callerAfter, sig), sigismember(&callerBefore, sig)) << sig;
}

// From now on the calling process can start no thread: clone and clone3 answer EAGAIN, as when
// it is out of threads or memory for their stacks. False where the kernel takes no filter.
bool refuseNewThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

TEST(BackgroundCloser, WhereNoThreadCanBeStartedTheDescriptorIsClosedAtOnce) {
  // In a child, whose threads the filter takes away; its exit status tells what it saw.
  enum Seen { closed, noFilter, threw, leftOpen };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Fd fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (!refuseNewThreads()) ::_exit(noFilter);
    PosixHostIo io;
    try {
      BackgroundCloser closer(io);
      closer.close(fd);
      closer.waitForAll();
    } catch (...) {
      ::_exit(threw);
    }
    ::_exit(::fcntl(fd, F_GETFD) == -1 ? closed : leftOpen);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == noFilter) GTEST_SKIP() << "no system-call filter can be set here";
  EXPECT_NE(WEXITSTATUS(status), threw) << "the failed start reached the caller";
  EXPECT_EQ(WEXITSTATUS(status), closed);
}

}  // namespace
}  // namespace fp::disk
