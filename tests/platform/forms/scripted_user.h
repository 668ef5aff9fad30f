#pragma once
// Plays the user over the headless back end: queues keys, clicks and wheel turns, runs the
// toolkit's event loop until they are used up, and answers each message box from a script of
// answers, recording every box's title, text and buttons.
//
//   ScriptedUser user(backend, toolkit);
//   user.answer(Answer::kOk);          // for the next box that opens
//   user.alt('E');                     // queues Alt+E and plays it
//   user.burst({altW, enter});         // inputs that all arrive before the first is taken
//   EXPECT_EQ(user.boxes().back().text, "...");
//
// Every play call runs until the toolkit waits for input that is not there. The user's inputs
// reach the form one at a time, and a box only ever sees the answers, never the next input. A
// box that opens without an answer left fails the test. When the program ends (EXIT, or a
// condition that reached no failure handler) the exit status is recorded.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conditions/condition.h"
#include "platform/forms/toolkit.h"
#include "support/headless_backend.h"

namespace fp::testing {

enum class Answer {
  kOk,         // Enter on the focused OK
  kCancel,     // Alt+C
  kEscape,     // Esc
  kCloseMark,  // a click on the close mark
};

class ScriptedUser : private forms::ToolkitObserver {
 public:
  using Key = terminal::Key;

  ScriptedUser(terminal::HeadlessBackend& backend, forms::Toolkit& toolkit)
      : backend_(backend), toolkit_(toolkit) {
    toolkit_.setObserver(this);
  }
  ~ScriptedUser() override { toolkit_.setObserver(nullptr); }
  ScriptedUser(const ScriptedUser&) = delete;
  ScriptedUser& operator=(const ScriptedUser&) = delete;

  // ---- answers to the message boxes still to come, in order
  void answer(Answer answer) { answers_.push_back({answer, {}}); }
  // Inputs given to the box (Tab, then Enter, ...).
  void answerWith(std::vector<terminal::InputEvent> inputs) {
    answers_.push_back({Answer::kOk, std::move(inputs)});
  }
  int answersLeft() const { return static_cast<int>(answers_.size()); }

  // ---- the user's input; each call plays it at once
  void key(terminal::KeyEvent event) {
    inputs_.push_back(event);
    play();
  }
  void press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) inputs_.push_back(terminal::KeyEvent{key, 0, false});
    play();
  }
  void alt(char letter) { key({Key::kChar, static_cast<std::uint8_t>(letter), true}); }
  void altKey(Key key) { this->key({key, 0, true}); }
  void type(std::string_view text) {
    for (char ch : text)
      inputs_.push_back(terminal::KeyEvent{Key::kChar, static_cast<std::uint8_t>(ch), false});
    play();
  }
  // A click is a press and its release on the same cell.
  void click(int row, int col) {
    queueClick(row, col, std::chrono::seconds(1));
    play();
  }
  void doubleClick(int row, int col) {
    queueClick(row, col, std::chrono::seconds(1));
    queueClick(row, col, std::chrono::milliseconds(100));
    play();
  }
  // The button pressed on the first cell, moved with it held over the ones between, released on
  // the last.
  void drag(std::vector<std::pair<int, int>> cells) {
    using Kind = terminal::MouseEvent::Kind;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Kind kind = i == 0                  ? Kind::kPress
                        : i + 1 == cells.size() ? Kind::kRelease
                                                : Kind::kDrag;
      inputs_.push_back(
          mouse(kind, cells[i].first, cells[i].second, std::chrono::milliseconds(50)));
    }
    play();
  }
  // Inputs that arrive together, faster than the program takes them (a paste, keys coalesced
  // on their way): all of them wait in the terminal before the first is taken.
  void burst(const std::vector<terminal::InputEvent>& inputs) {
    for (const auto& input : inputs) backend_.push(input);
    play();
  }
  void wheel(int row, int col, bool down) {
    inputs_.push_back(
        mouse(down ? terminal::MouseEvent::Kind::kWheelDown : terminal::MouseEvent::Kind::kWheelUp,
              row, col, std::chrono::seconds(1)));
    play();
  }

  // Runs the event loop until the queued input is used up (or the program ends).
  void play() {
    run([&] { loop_ ? loop_() : toolkit_.runEventLoop(); });
  }
  // The loop that play() runs, when it is not the toolkit's own (the application's).
  void setLoop(std::function<void()> loop) { loop_ = std::move(loop); }
  // Runs a step of the program, such as showing the first form, under the same rules.
  template <class Step>
  void run(Step&& step) {
    if (exitStatus_) return;
    try {
      step();
      // What the program would show as it went on to wait for the next input.
      toolkit_.present();
    } catch (const forms::InputUsedUp&) {
      ADD_FAILURE() << "a message box opened without an answer: \""
                    << (boxes_.empty() ? std::string() : boxes_.back().text) << "\"";
    } catch (const ProgramEnd& end) {
      exitStatus_ = end.status;
    } catch (const FatalCondition& fatal) {
      exitStatus_ = 255;
      fatalCondition_ = fatal.number;
    }
  }

  // ---- what the user saw
  const std::vector<forms::MessageBoxShown>& boxes() const { return boxes_; }
  // The screen while box `index` (of boxes()) waited for its answer.
  const screen::ScreenBuffer& screenAtBox(std::size_t index) const { return boxScreens_.at(index); }
  const screen::ScreenBuffer& screen() const { return backend_.screen(); }
  // The characters of a screen row, or of `width` cells of it from `col`.
  std::string row(int r, int col = 0, int width = screen::kColumns) const {
    std::string text;
    for (int c = col; c < col + width; ++c) text += static_cast<char>(screen().at(r, c).ch);
    return text;
  }
  std::optional<int> exitStatus() const { return exitStatus_; }
  std::optional<ConditionNumber> fatalCondition() const { return fatalCondition_; }

 private:
  struct Scripted {
    Answer answer;
    std::vector<terminal::InputEvent> inputs;
  };

  void queueClick(int row, int col, terminal::Clock::duration after) {
    inputs_.push_back(mouse(terminal::MouseEvent::Kind::kPress, row, col, after));
    inputs_.push_back(
        mouse(terminal::MouseEvent::Kind::kRelease, row, col, std::chrono::milliseconds(20)));
  }

  terminal::MouseEvent mouse(terminal::MouseEvent::Kind kind, int row, int col,
                             terminal::Clock::duration after) {
    now_ += after;
    return terminal::MouseEvent{kind, 0, row, col, now_};
  }

  void boxOpens(const forms::MessageBoxShown& box) override { boxes_.push_back(box); }

  // The toolkit found no input: the next of the user's inputs, or the box's answer.
  bool keepWaiting(forms::Waiting waiting) override {
    if (waiting == forms::Waiting::kForm) {
      if (inputs_.empty()) return false;
      backend_.push(inputs_.front());
      inputs_.pop_front();
      return true;
    }
    // The first wait of a box: the screen shows it as the user sees it.
    if (boxScreens_.size() < boxes_.size()) boxScreens_.push_back(backend_.screen());
    if (answers_.empty()) return false;
    Scripted next = std::move(answers_.front());
    answers_.pop_front();
    if (!next.inputs.empty()) {
      for (const auto& input : next.inputs) backend_.push(input);
      return true;
    }
    switch (next.answer) {
      case Answer::kOk:
        backend_.push(terminal::KeyEvent{Key::kEnter, 0, false});
        break;
      case Answer::kCancel:
        backend_.push(terminal::KeyEvent{Key::kChar, 'C', true});
        break;
      case Answer::kEscape:
        backend_.push(terminal::KeyEvent{Key::kEscape, 0, false});
        break;
      case Answer::kCloseMark: {
        const auto mark = toolkit_.openMessageBox()->layout().closeMark;
        backend_.push(mouse(terminal::MouseEvent::Kind::kPress, mark.top, mark.left,
                            std::chrono::seconds(1)));
        backend_.push(mouse(terminal::MouseEvent::Kind::kRelease, mark.top, mark.left,
                            std::chrono::milliseconds(50)));
        break;
      }
    }
    return true;
  }

  terminal::HeadlessBackend& backend_;
  forms::Toolkit& toolkit_;
  std::deque<terminal::InputEvent> inputs_;
  std::deque<Scripted> answers_;
  std::vector<forms::MessageBoxShown> boxes_;
  std::vector<screen::ScreenBuffer> boxScreens_;
  std::function<void()> loop_;
  terminal::Clock::time_point now_{};
  std::optional<int> exitStatus_;
  std::optional<ConditionNumber> fatalCondition_;
};

}  // namespace fp::testing
