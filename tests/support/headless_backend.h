#pragma once
// A terminal for tests: input comes from a queue that the test fills, and every screen the
// toolkit presents is kept for the test to read. next() never waits: an empty queue answers
// nothing at once, so an event loop can run until the input is used up. The hold of endings and
// the ending note are recorded, and a test can end the program as a signal or a hang-up would.
// Its clock is the real one until the test gives one of its own. Another thread than the
// toolkit's may wait for a screen to be presented (waitForPresented).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/backend.h"

namespace fp::terminal {

class HeadlessBackend : public Backend {
 public:
  Clock::time_point now() const override { return clock_ ? clock_() : Clock::now(); }
  void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

  void present(const screen::ScreenBuffer& screen) override {
    {
      const std::lock_guard lock(presented_);
      screen_ = screen;
    }
    ++presentCount_;
    screenChanged_.notify_all();
  }
  // From another thread: waits until the screen presented last is one that `shows`, or the
  // deadline passes; whether it is.
  bool waitForPresented(const std::function<bool(const screen::ScreenBuffer&)>& shows,
                        std::chrono::milliseconds deadline) {
    std::unique_lock lock(presented_);
    return screenChanged_.wait_for(lock, deadline, [&] { return shows(screen_); });
  }
  std::optional<InputEvent> next(std::chrono::milliseconds) override {
    if (input_.empty()) return std::nullopt;
    InputEvent event = input_.front();
    input_.pop_front();
    return event;
  }
  void discardPendingInput() override { input_.clear(); }
  void restore() override {
    restored_ = true;
    if (!note_.empty()) notesWritten_.push_back(note_);
    note_.clear();
  }
  void holdEndings(bool hold) override {
    held_ = hold;
    holds_.push_back(hold);
  }
  std::optional<Ending> ending() const override { return ending_; }
  void setEndingNote(std::string_view note) override { note_ = note; }

  void push(InputEvent event) { input_.push_back(event); }
  bool inputEmpty() const { return input_.empty(); }
  const screen::ScreenBuffer& screen() const { return screen_; }
  int presentCount() const { return presentCount_; }
  bool restored() const { return restored_; }

  // Something ends the program: a held signal, or the input ending.
  void endBy(Ending ending) { ending_ = ending; }
  bool held() const { return held_; }
  // Every change of the hold, in order.
  const std::vector<bool>& holds() const { return holds_; }
  const std::string& note() const { return note_; }
  // The notes restore() wrote.
  const std::vector<std::string>& notesWritten() const { return notesWritten_; }

 private:
  std::function<Clock::time_point()> clock_;
  std::deque<InputEvent> input_;
  screen::ScreenBuffer screen_;
  std::mutex presented_;
  std::condition_variable screenChanged_;
  int presentCount_ = 0;
  bool restored_ = false;
  std::optional<Ending> ending_;
  bool held_ = false;
  std::vector<bool> holds_;
  std::string note_;
  std::vector<std::string> notesWritten_;
};

}  // namespace fp::terminal
