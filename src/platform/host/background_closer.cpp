#include "platform/host/background_closer.h"

#include <new>
#include <system_error>

#include "platform/host/signals_blocked.h"

namespace fp::disk {

BackgroundCloser::~BackgroundCloser() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundCloser::close(Fd fd) {
  {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || startThread()) {
      waiting_.push_back(fd);
      changed_.notify_all();
      return;
    }
  }
  // No thread could be had (the process is out of threads or memory): the descriptor is closed
  // here instead, as the thread would have. The work it ends is done and told, and a close that
  // takes its time is no reason to fail it.
  (void)io_.close(fd);
}

bool BackgroundCloser::startThread() {
  // The thread starts with every signal blocked, so that the process's signals are all handled
  // on the main thread: a resize whose handler ran here, late, would let input typed after it
  // be read before the resize is known there.
  const SignalsBlocked blocked;
  try {
    thread_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void BackgroundCloser::waitForAll() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !closing_; });
}

bool BackgroundCloser::waitForAll(std::chrono::milliseconds within) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, within, [this] { return waiting_.empty() && !closing_; });
}

void BackgroundCloser::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || ending_; });
    if (waiting_.empty()) return;  // ending, and nothing left
    const Fd fd = waiting_.front();
    waiting_.pop_front();
    closing_ = true;
    lock.unlock();
    // Handed over once its data was durable and its names gone (FileServices::closeLater): a
    // close that fails now loses nothing, and no one waits to be told.
    (void)io_.close(fd);
    lock.lock();
    closing_ = false;
    changed_.notify_all();
  }
}

}  // namespace fp::disk
