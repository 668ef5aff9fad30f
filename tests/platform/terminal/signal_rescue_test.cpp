// The rescue's handlers that return (a held ending, a continue) let the call they interrupted
// go on: a wipe's write or sync is never failed by a signal the program only takes note of.

#include "platform/terminal/signal_rescue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace fp::terminal {
namespace {

// What /proc tells of a thread of this process: its state letter, and whether `sig` is
// pending for it alone.
std::string taskStatusLine(pid_t tid, const std::string& key) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

bool sleeping(pid_t tid) {
  return taskStatusLine(tid, "State").find('S') != std::string::npos;
}

bool pendingFor(pid_t tid, int sig) {
  const unsigned long long mask = std::stoull(taskStatusLine(tid, "SigPnd"), nullptr, 16);
  return (mask >> (sig - 1) & 1U) != 0;
}

template <class Condition>
bool waitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(SignalRescue, AHeldEndingOrAContinueLetsTheCallItInterruptedGoOn) {
  for (const int sig : {SIGTERM, SIGHUP, SIGCONT}) {
    SCOPED_TRACE(strsignal(sig));
    int wake[2];
    int data[2];
    ASSERT_EQ(::pipe2(wake, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(::pipe2(data, O_CLOEXEC), 0);
    SignalRescue rescue;
    rescue.install(wake[1]);
    rescue.holdEndings(true);

    std::atomic<pid_t> readerTid = 0;
    ssize_t got = 0;
    int error = 0;
    std::thread reader([&] {
      readerTid = ::gettid();
      char byte = 0;
      got = ::read(data[0], &byte, 1);
      error = errno;
    });
    // Blocked in the read (the thread does nothing else once it has told its id), then the
    // signal taken by its handler: whether the read goes on is decided when it is taken.
    ASSERT_TRUE(waitFor([&] { return readerTid != 0 && sleeping(readerTid); }));
    ASSERT_EQ(::pthread_kill(reader.native_handle(), sig), 0);
    ASSERT_TRUE(waitFor([&] { return !pendingFor(readerTid, sig); }));
    ASSERT_EQ(::write(data[1], "x", 1), 1);
    reader.join();
    EXPECT_EQ(got, 1) << "the read failed: " << std::strerror(error);
    if (sig != SIGCONT) {
      EXPECT_EQ(rescue.heldSignal(), sig);
    }

    rescue.remove();
    for (const int fd : {wake[0], wake[1], data[0], data[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace fp::terminal
