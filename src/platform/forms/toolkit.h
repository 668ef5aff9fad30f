#pragma once
// The forms toolkit: loads forms from their descriptions, shows them, runs the event loop for as
// long as a form is loaded, and owns the screen, the keyboard focus, the queue of focus events,
// the screen appearance settings and the modal message box. See README.md beside this file for
// how event handlers use it.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conditions/condition.h"
#include "platform/forms/appearance.h"
#include "platform/forms/form.h"
#include "platform/forms/form_description.h"
#include "platform/forms/list_reader.h"
#include "platform/forms/list_source.h"
#include "platform/forms/message_box.h"
#include "platform/forms/progress_box.h"
#include "platform/forms/toolkit_observer.h"
#include "platform/forms/wait_box.h"
#include "platform/terminal/backend.h"

namespace fp::forms {

// Called after a form's controls exist and before its load event: binds the handlers.
using Binder = std::function<void(Form&)>;

class Toolkit {
 public:
  // The lists read the drives, directories and files through `listSource`.
  Toolkit(terminal::Backend& backend, ListSource& listSource);
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // ------------------------------------------------------------------------ forms

  // Loads a form: nothing when one of that name is loaded already (it is returned); a
  // description that sets what the toolkit does not act on is refused (std::logic_error with
  // the first of refusedSettings, form_settings.h); otherwise the form and its controls are
  // created in the order of their numbers, containers first, without
  // any event; a borderless form has its control box and minimize and maximize buttons switched
  // off; the count of loaded forms rises; `bindEvents` binds the handlers; the load event is
  // raised while the form is still hidden; then the lists read what they show, so that a box
  // the load handler shows comes before anything is listed.
  Form& load(const FormDescription& description, const Binder& bindEvents = {});
  // Shows a form, loading it first when needed. The first show gives the focus to the control
  // with the lowest tab index that is a tab stop and can take it.
  Form& show(const FormDescription& description, const Binder& bindEvents = {});
  void show(Form& form);
  // Raises the unload event, hides the form and destroys it with its controls; the count of
  // loaded forms falls. References to its controls must not be used afterwards.
  void unload(Form& form);
  int loadedFormCount() const { return static_cast<int>(forms_.size()); }

  // Delivers the user's input to the loaded forms for as long as one is loaded. Returns when no
  // form is loaded any more, or when the observer ends the wait.
  void runEventLoop();

  // Ends the program at once with an exit status (ProgramEnd).
  [[noreturn]] void endProgram(int status);

  // ------------------------------------------------------------------------ message box

  // Shows a modal message box and returns the code of the button chosen: 1 for OK, 2 for
  // Cancel. Esc and the close mark choose Cancel in the OK-and-Cancel box and OK in the OK-only
  // box. No event of any form is delivered while it is open.
  // The box is on the screen before anything can answer it: the input that came before it was
  // drawn is dropped, and nothing of a paste or a flood answers it. The OK-and-Cancel box asks
  // (the warning): it also drops what comes in its first kAnswerDelay. When it closes, the
  // screen without it is presented at once, before the work its answer starts.
  // `startsOn`: the button that has the focus when the box opens (kCancel: Enter cancels).
  int messageBox(std::string_view text, Buttons buttons = Buttons::kOk, std::string_view title = {},
                 int startsOn = kOk);
  // The usual report of a condition: its text upper-cased in a box with OK alone and no title.
  void reportCondition(ConditionNumber number);

  // ------------------------------------------------------------------------ progress

  // Puts a progress box (ProgressMeter decides when) on the screen, or brings it up to date,
  // presents it at once and drops the input that came meanwhile; closing it presents the
  // screen without it at once.
  void showProgress(const ProgressBox& box);
  void closeProgress(const ProgressBox& box);

  // ------------------------------------------------------------------------ waits

  // Puts the box of a wait that nothing else shows (long_wait.h, which calls these) on the
  // screen, or presents it again, dropping the input that came meanwhile; closing it presents
  // the screen without it at once. While a progress box stands, that box shows the work, and
  // the wait's box is not drawn.
  void showWaitBox(const WaitBox& box);
  void closeWaitBox(const WaitBox& box);

  // ------------------------------------------------------------------------ endings

  // Work that must not be cut half-way holds the program's endings (see endings_held.h, which
  // calls these). Holds nest; the back end holds while any is taken.
  void holdEndings();
  void releaseEndings();
  // What to write on standard error should the program end now (empty: nothing).
  void setEndingNote(std::string_view note) { backend_.setEndingNote(note); }
  // Ends the program (ProgramEnd) when the back end says it must: a signal kept while endings
  // were held, or the end of the terminal's input. Every wait for input asks first.
  void endIfEnding();

  // ------------------------------------------------------------------------ time

  // The back end's clock, which the progress box and the batches of input are timed by.
  terminal::Clock::time_point now() const { return backend_.now(); }

  // ------------------------------------------------------------------------ appearance

  // Raises 422 for a setting the toolkit does not have and 380 for a value out of range. A
  // change redraws the whole screen at once; the current value changes nothing.
  void setAppearance(Setting setting, int value);
  int appearance(Setting setting) const { return look_.get(setting); }
  const Appearance& look() const { return look_; }

  // ------------------------------------------------------------------------ focus

  // The control that holds the keyboard focus, or null.
  Control* focused() const { return focus_; }

  // ------------------------------------------------------------------------ observer

  // One who drives the toolkit in place of a person (toolkit_observer.h); null: none, and every
  // wait lasts until input comes.
  void setObserver(ToolkitObserver* observer) { observer_ = observer; }
  // The message box that is open, or null.
  const MessageBox* openMessageBox() const { return box_; }

  // ------------------------------------------------------------------------ for controls

  ListSource& listSource() { return listSource_; }
  ListReader& listReader() { return listReader_; }
  // Moves the focus (see Control::setFocus).
  void focus(Control& control);
  // After a control was hidden or disabled: moves the focus on when it cannot stay.
  void focusMayHaveLeft();
  // The screen changed: it is composed again and reaches the terminal at the next present().
  void redraw() { redrawPending_ = true; }
  bool redrawPending() const { return redrawPending_; }
  // Hands the screen to the back end (which sends what changed) when it changed since it was
  // last handed over. The toolkit does this when it is about to wait for input and when a box
  // opens, closes or shows progress, never at each drawing step: the user sees one update per
  // batch of input that arrived together, and no state half drawn.
  void present();

 private:
  struct QueuedEvent {
    Control* control;
    Event event;
  };

  void moveFocus(Control* to);
  void runQueuedEvents();
  std::optional<terminal::InputEvent> waitForInput(Waiting waiting);
  void deliver(const terminal::InputEvent& input);
  void deliverKey(Form& form, const terminal::KeyEvent& key);
  // The control that pasted text and a flood's keys go to: the focused text box, while no menu
  // or drop-down list is open; null for none.
  Control* textTaker(Form& form) const;
  void deliverMouse(Form& form, const terminal::MouseEvent& mouse);
  void deliverRelease(Form& form, CellPosition cell);
  bool pressAccessKey(Form& form, std::uint8_t letter);
  Form* activeForm() const;
  void compose();
  // Presents a modal box as it opens or changes, dropping what the user typed or clicked
  // before it reached the screen.
  void presentDroppingInputAhead();
  void destroyUnloaded();

  terminal::Backend& backend_;
  ListSource& listSource_;
  ListReader listReader_{*this, listSource_};
  Appearance look_;
  screen::ScreenBuffer screen_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::unique_ptr<Form>> unloaded_;  // destroyed once no handler of theirs runs
  std::vector<Form*> shownOnce_;
  Control* focus_ = nullptr;
  std::deque<QueuedEvent> queue_;
  const MessageBox* box_ = nullptr;
  const ProgressBox* progress_ = nullptr;
  const WaitBox* wait_ = nullptr;
  bool redrawPending_ = true;
  // Since when input that was there already has been handled without a present.
  std::optional<terminal::Clock::time_point> batchSince_;
  // The control or menu that the mouse button was pressed on, which its release may act on.
  struct ButtonDown {
    bool inMenu = false;
    Control* control = nullptr;
  } buttonDown_;
  int delivering_ = 0;
  int endingsHeld_ = 0;
  ToolkitObserver* observer_ = nullptr;

  // The last press, for the toolkit's own double-click timing.
  struct Press {
    Control* control = nullptr;
    int row = -1;
    terminal::Clock::time_point at{};
  } lastPress_;
};

// Two presses on the same row of the same control this close together are a double click.
constexpr std::chrono::milliseconds kDoubleClickTime{500};

}  // namespace fp::forms
