#include "platform/host/writeback_starter.h"

#include <fcntl.h>

#include <system_error>

#include "platform/host/signals_blocked.h"

namespace fp::disk {

void WritebackStarter::startOnHost(const Fd file, const std::int64_t offset,
                                   const std::int64_t length) {
  // Only a start: whether the pages reach the disk is the sync's to wait for and to tell.
  (void)::sync_file_range(file, static_cast<off_t>(offset), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

WritebackStarter::~WritebackStarter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WritebackStarter::start(const Fd file, const std::int64_t offset, const std::int64_t length) {
  bool here = false;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable() && !noThread_) {
      try {
        const SignalsBlocked blocked;
        thread_ = std::thread([this] { work(); });
      } catch (const std::system_error&) {
        noThread_ = true;
      }
    }
    here = noThread_;
    if (!here) {
      // A run that follows the last one waiting joins it: one start for both, and a thread
      // that falls behind the copying catches up. A run elsewhere leaves the last one ready.
      if (!waiting_.empty() && waiting_.back().file == file &&
          waiting_.back().offset + waiting_.back().length == offset) {
        waiting_.back().length += length;
      } else {
        waiting_.push_back({file, offset, length});
      }
      wake = ready();
    }
  }
  if (here) start_(file, offset, length);
  if (wake) changed_.notify_all();
}

void WritebackStarter::forget(const Fd file) {
  std::unique_lock lock(mutex_);
  std::erase_if(waiting_, [file](const Range& range) { return range.file == file; });
  changed_.wait(lock, [&] { return startingOn_ != file; });
}

bool WritebackStarter::ready() const {
  return !waiting_.empty() && (waiting_.size() > 1 || waiting_.front().length >= kBatch);
}

void WritebackStarter::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ready() || ending_; });
    if (ending_) return;
    const Range range = waiting_.front();
    waiting_.pop_front();
    startingOn_ = range.file;
    lock.unlock();
    start_(range.file, range.offset, range.length);
    lock.lock();
    startingOn_ = kNoFd;
    changed_.notify_all();
  }
}

}  // namespace fp::disk
