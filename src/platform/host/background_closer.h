#pragma once
// Descriptors closed away from the event loop. The last close of a file whose names have all
// gone frees its blocks, and on a disk mounted with `discard` that means telling the device
// about every one of them: for a large file, seconds in which nothing would be drawn. What is
// handed here is closed on a thread of its own, in the order handed; the program waits for all
// of it before it ends (waitForAll), so no freeing is cut short.
//
//   BackgroundCloser closer(io);
//   closer.close(fd);      // returns at once
//   ...
//   closer.waitForAll();   // every descriptor handed so far is closed

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/host/host_io.h"

namespace fp::disk {

class BackgroundCloser {
 public:
  // `io` closes the descriptors on the closer's thread: it must allow that beside the calls
  // the program makes meanwhile (the host's own door does).
  explicit BackgroundCloser(HostIo& io) : io_(io) {}
  BackgroundCloser(const BackgroundCloser&) = delete;
  BackgroundCloser& operator=(const BackgroundCloser&) = delete;
  // Waits for every descriptor handed, then ends the thread.
  ~BackgroundCloser();

  // Closes `fd` later (at once, where no thread can be started). Whatever the close answers is
  // not reported: only descriptors whose data has been made durable and whose outcome has been
  // told already are handed here.
  void close(Fd fd);

  // Returns once every descriptor handed so far is closed.
  void waitForAll();
  // The same, waiting at most `within`; whether they are.
  bool waitForAll(std::chrono::milliseconds within);

 private:
  void work();
  // Starts the closing thread; false where the host gives none. Called with the mutex held.
  bool startThread();

  HostIo& io_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Fd> waiting_;
  bool closing_ = false;  // the thread is in a close
  bool ending_ = false;
  std::thread thread_;  // started at the first close
};

}  // namespace fp::disk
