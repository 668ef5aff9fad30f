#pragma once
// The start of a written range's writeback to the disk, made on a thread of its own. A long
// overwrite goes faster when the disk writes one run while the next is copied; starting that
// writeback (sync_file_range) builds and queues the run's requests, which on a fast disk is a
// third of the copy's own time. Here the writing thread only hands the range over and goes on
// copying; runs that follow each other are joined until they hold kBatch bytes, so that the
// disk gets them in long requests and the thread makes few calls. The writes themselves are
// made by the caller, in the call that asked for them; this only moves pages already written
// on their way sooner. What it starts is never reported: the file's sync waits for all of it,
// writes what was never started, and tells what failed.
//
//   WritebackStarter writeback;
//   writeback.start(fd, offset, written);   // returns at once
//   writeback.forget(fd);                   // before the file is synced or closed

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/host/host_io.h"

namespace fp::disk {

class WritebackStarter {
 public:
  // How a writeback is started: sync_file_range(SYNC_FILE_RANGE_WRITE) on the host.
  using Start = std::function<void(Fd file, std::int64_t offset, std::int64_t length)>;
  static void startOnHost(Fd file, std::int64_t offset, std::int64_t length);

  // A range is started once it holds this many bytes, or once a range that does not follow
  // it is handed.
  static constexpr std::int64_t kBatch = std::int64_t{8} << 20;

  explicit WritebackStarter(Start start = &startOnHost) : start_(std::move(start)) {}
  WritebackStarter(const WritebackStarter&) = delete;
  WritebackStarter& operator=(const WritebackStarter&) = delete;
  // Drops whatever waits and ends the thread.
  ~WritebackStarter();

  // Starts the writeback of `length` bytes of `file` from `offset`, written just now. Where no
  // thread can be had, it is started here.
  void start(Fd file, std::int64_t offset, std::int64_t length);

  // Drops every start still waiting for `file` and returns once none is under way on it: the
  // descriptor may then be synced (the sync writes whatever is left) or closed, and a number
  // reused for another file never receives a start meant for this one.
  void forget(Fd file);

 private:
  struct Range {
    Fd file;
    std::int64_t offset;
    std::int64_t length;
  };
  void work();
  // Whether the first range waiting is to be started now.
  bool ready() const;

  const Start start_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Range> waiting_;
  Fd startingOn_ = kNoFd;  // the file the thread is starting a writeback of now
  bool ending_ = false;
  bool noThread_ = false;  // the host could give no thread: starts are made by the caller
  std::thread thread_;     // started at the first start
};

}  // namespace fp::disk
