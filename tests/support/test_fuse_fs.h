#pragma once
// The tests' own FUSE file system (test_fuse_fs.cpp says what it does), mounted for one test
// and unmounted at its end: a disk that refuses what NFS refuses, answers EINTR as a server
// cut short by a signal does, or drops the writes it reports done. It needs /dev/fuse and the
// right to mount: run it as root in a private mount namespace (private_mounts.h).
//
//   TestFuseFs fs(tmp / "fuse", {"--refuse-rename-flags"});
//   if (!fs.why().empty()) return fs.why();   // "skip: ..." where it cannot be mounted
//   fs.arm("interrupt-once");

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fp::testing {

class TestFuseFs {
 public:
  // Mounts it on `point` (made if missing) with the program's options.
  explicit TestFuseFs(std::string point, const std::vector<std::string>& options = {})
      : point_(std::move(point)) {
#ifndef FP_TEST_FUSE_FS
    (void)options;
    why_ = "skip: the tests' FUSE file system is not built here (no libfuse3)";
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      why_ = "skip: no /dev/fuse here";
      return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(point_, ignored);
    std::vector<std::string> words = {FP_TEST_FUSE_FS, point_};
    words.insert(words.end(), options.begin(), options.end());
    daemon_ = ::fork();
    if (daemon_ == 0) {
      // It ends with the test's process, and holds none of its descriptors (an answer pipe
      // whose end it kept would never close).
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::close_range(3, ~0U, 0);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      struct statfs fs {};
      if (::statfs(point_.c_str(), &fs) == 0 && fs.f_type == FUSE_SUPER_MAGIC) return;
      int status = 0;
      if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
        daemon_ = -1;
        why_ = "skip: the tests' FUSE file system cannot be mounted here (it ended with status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
               ")";
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        why_ = "the tests' FUSE file system was not mounted in time";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polled, under the deadline
    }
#endif
  }
  TestFuseFs(const TestFuseFs&) = delete;
  TestFuseFs& operator=(const TestFuseFs&) = delete;

  // Unmounts it; the program ends once the kernel lets it go.
  ~TestFuseFs() {
    if (daemon_ <= 0) return;
    if (::umount2(point_.c_str(), 0) != 0) ::umount2(point_.c_str(), MNT_DETACH);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (::waitpid(daemon_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(daemon_, SIGKILL);
        ::waitpid(daemon_, nullptr, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polled, under the deadline
    }
  }

  // Empty once it is mounted; otherwise why not ("skip: ..." where this machine cannot).
  const std::string& why() const {
    return why_;
  }
  const std::string& point() const {
    return point_;
  }

  // Arms a fault of the program's ("drop-writes", "interrupt-once"), or takes them away
  // ("calm"); true once that is done.
  // Made again where the kernel's look at the root before it met an interruption armed before.
  bool arm(const std::string& fault) const {
    for (;;) {
      if (::setxattr(point_.c_str(), "user.fp-test", fault.data(), fault.size(), 0) == 0)
        return true;
      if (errno != EINTR) return false;
    }
  }

 private:
  std::string point_;
  pid_t daemon_ = -1;
  std::string why_;
};

}  // namespace fp::testing
