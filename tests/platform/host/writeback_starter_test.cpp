// The writeback starts that the host door hands to a thread of its own: the caller never waits
// for one, runs that follow each other are started as one, and once a file is forgotten (before
// its sync or its close) no start reaches its descriptor, the one under way included.

#include "platform/host/writeback_starter.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace fp::disk {
namespace {

using Started = std::tuple<Fd, std::int64_t, std::int64_t>;

// Starts that wait at a gate until the test opens it, recorded with the thread that made them.
class GatedStarts {
 public:
  WritebackStarter::Start start() {
    return [this](Fd file, std::int64_t offset, std::int64_t length) {
      std::unique_lock lock(mutex_);
      under_way_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      started_.emplace_back(file, offset, length);
      thread_ = std::this_thread::get_id();
      pthread_sigmask(SIG_BLOCK, nullptr, &mask_);
      // What the test looks at inside the first start the open gate lets through.
      if (onOpen_) std::exchange(onOpen_, {})();
    };
  }
  void waitUntilUnderWay() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return under_way_; });
  }
  void open(std::function<void()> inside = {}) {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
      onOpen_ = std::move(inside);
    }
    changed_.notify_all();
  }
  std::vector<Started> started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::thread::id thread() {
    std::lock_guard lock(mutex_);
    return thread_;
  }
  sigset_t mask() {
    std::lock_guard lock(mutex_);
    return mask_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool under_way_ = false;
  bool open_ = false;
  std::function<void()> onOpen_;
  std::vector<Started> started_;
  std::thread::id thread_;
  sigset_t mask_{};
};

// Runs as long as the starter's batch, each started on its own unless joined.
constexpr std::int64_t kRun = WritebackStarter::kBatch;

TEST(WritebackStarter, StartsWhatIsHandedAwayFromTheCallerAndJoinsRunsThatFollowEachOther) {
  GatedStarts gate;
  {
    WritebackStarter starter(gate.start());
    // The first start waits at the closed gate: handing the others over must not wait for it.
    starter.start(10, 0, kRun);
    gate.waitUntilUnderWay();
    starter.start(10, kRun, kRun);
    starter.start(10, 2 * kRun, kRun);  // follows the one before: joined to it
    starter.start(11, 0, kRun);
    starter.start(10, 5 * kRun, kRun);  // a gap: a start of its own
    EXPECT_TRUE(gate.started().empty());
    gate.open();
    starter.forget(10);
    starter.forget(11);
    // Forgetting waits only for a start under way: what ran is what came before it.
  }
  const std::vector<Started> started = gate.started();
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), Started(10, 0, kRun));
  EXPECT_NE(gate.thread(), std::this_thread::get_id());
  // Every start the thread made lies within what was handed, and the joined run is one start.
  for (const auto& s : started)
    EXPECT_TRUE(s == Started(10, 0, kRun) || s == Started(10, kRun, 2 * kRun) ||
                s == Started(11, 0, kRun) || s == Started(10, 5 * kRun, kRun));
  // The thread takes none of the process's signals, which the main thread handles.
  const sigset_t mask = gate.mask();
  for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGIO, SIGRTMIN})
    EXPECT_TRUE(sigismember(&mask, sig)) << strsignal(sig);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    EXPECT_FALSE(sigismember(&mask, sig)) << strsignal(sig);
}

TEST(WritebackStarter, AForgottenFileGetsNoStartAfterwardsAndForgettingWaitsForTheOneUnderWay) {
  GatedStarts gate;
  WritebackStarter starter(gate.start());
  // The thread is held in a start of file 11; what waits for file 10 is dropped at once.
  starter.start(11, 0, kRun);
  gate.waitUntilUnderWay();
  starter.start(10, 0, kRun);
  starter.start(12, 0, kRun);
  starter.start(10, 4 * kRun, kRun);
  starter.forget(10);
  // Forgetting 11 must wait while its start is under way: were the descriptor closed now, the
  // start would reach a number the host may have given to another file.
  std::mutex mutex;
  std::condition_variable changed;
  bool forgotten = false;
  std::thread forgetting([&] {
    starter.forget(11);
    std::lock_guard lock(mutex);
    forgotten = true;
    changed.notify_all();
  });
  // What is looked for is a forget that does not wait: inside the start, the forgetting thread
  // is given a while to come back, which only a forget that returns too soon can use.
  bool forgottenWhileUnderWay = true;
  gate.open([&] {
    std::unique_lock lock(mutex);
    forgottenWhileUnderWay =
        changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return forgotten; });
  });
  forgetting.join();
  EXPECT_FALSE(forgottenWhileUnderWay);
  starter.forget(12);
  for (const auto& [file, offset, length] : gate.started()) EXPECT_NE(file, 10) << offset;
}

}  // namespace
}  // namespace fp::disk
