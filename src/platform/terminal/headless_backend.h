#pragma once
// A terminal for tests: input comes from a queue that the test fills, and every screen the
// toolkit presents is kept for the test to read. next() never waits: an empty queue answers
// nothing at once, so an event loop can run until the input is used up.

#include <deque>

#include "platform/terminal/backend.h"

namespace fp::terminal {

class HeadlessBackend : public Backend {
 public:
  void present(const screen::ScreenBuffer& screen) override {
    screen_ = screen;
    ++presentCount_;
  }
  std::optional<InputEvent> next(std::chrono::milliseconds) override {
    if (input_.empty()) return std::nullopt;
    InputEvent event = input_.front();
    input_.pop_front();
    return event;
  }
  void discardPendingInput() override { input_.clear(); }
  void restore() override { restored_ = true; }

  void push(InputEvent event) { input_.push_back(event); }
  bool inputEmpty() const { return input_.empty(); }
  const screen::ScreenBuffer& screen() const { return screen_; }
  int presentCount() const { return presentCount_; }
  bool restored() const { return restored_; }

 private:
  std::deque<InputEvent> input_;
  screen::ScreenBuffer screen_;
  int presentCount_ = 0;
  bool restored_ = false;
};

}  // namespace fp::terminal
