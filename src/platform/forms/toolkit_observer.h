#pragma once
// What the toolkit tells one who drives it in place of a person at a terminal (a script that
// plays the user): each message box as it opens, and each wait that found no input, which that
// driver may end. A run of the program has none, and its waits last until input comes.

#include <cstdint>
#include <string>

#include "platform/forms/message_box.h"

namespace fp::forms {

// What a wait for input was waiting in.
enum class Waiting : std::uint8_t { kForm, kMessageBox };

// What a message box shows, as it opens.
struct MessageBoxShown {
  std::string title;
  std::string text;
  Buttons buttons = Buttons::kOk;
};

// Thrown out of Toolkit::messageBox() when the observer ends the box's wait: no answer will
// come.
struct InputUsedUp {};

class ToolkitObserver {
 public:
  virtual ~ToolkitObserver() = default;
  // A message box opens, before it reaches the screen.
  virtual void boxOpens(const MessageBoxShown& box) = 0;
  // A wait found no input in its time; returns whether to go on waiting. A form's wait that
  // ends returns from Toolkit::runEventLoop(); a message box's throws InputUsedUp.
  virtual bool keepWaiting(Waiting waiting) = 0;
};

}  // namespace fp::forms
