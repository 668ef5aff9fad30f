#include "platform/forms/toolkit.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "conditions/condition.h"
#include "conditions/error_texts.h"
#include "platform/codepage/upper_case.h"
#include "platform/forms/command_button.h"
#include "platform/forms/control_factory.h"
#include "platform/forms/form_settings.h"

namespace fp::forms {
namespace {

// How long one wait for input lasts before the observer is asked whether to go on.
constexpr std::chrono::milliseconds kInputWait{250};
// The longest a batch of input that keeps coming goes without the screen being presented.
constexpr std::chrono::milliseconds kLongestUnpresented{100};
constexpr int kWheelRows = 3;

// Counts the handlers of the toolkit running, so that unloaded forms are destroyed only when
// none of theirs can be on the stack.
class Delivering {
 public:
  explicit Delivering(int& depth) : depth_(depth) { ++depth_; }
  ~Delivering() { --depth_; }
  Delivering(const Delivering&) = delete;
  Delivering& operator=(const Delivering&) = delete;

 private:
  int& depth_;
};

// The form's default (or cancel) button, while it is shown and available.
CommandButton* standingButton(const Form& form, bool isDefault) {
  for (const auto& control : form.controls()) {
    auto* button = dynamic_cast<CommandButton*>(control.get());
    if (button != nullptr && (isDefault ? button->defaultButton() : button->cancelButton()))
      return button->shownInForm() && button->availableInForm() ? button : nullptr;
  }
  return nullptr;
}

}  // namespace

Toolkit::Toolkit(terminal::Backend& backend, ListSource& listSource)
    : backend_(backend), listSource_(listSource) {}

Toolkit::~Toolkit() = default;

Form& Toolkit::load(const FormDescription& description, const Binder& bindEvents) {
  for (const auto& form : forms_)
    if (form->name() == description.name) return *form;
  // A setting the toolkit would store and ignore is a fault of the description.
  if (const auto refused = refusedSettings(description); !refused.empty())
    throw std::logic_error(refused.front());

  auto form = std::make_unique<Form>(*this, description);
  // In the order of the numbers; a control whose container does not exist yet waits for a
  // later pass, so that every container exists before its contents.
  const auto& rows = description.controls;
  std::vector<bool> created(rows.size(), false);
  for (std::size_t remaining = rows.size(); remaining > 0;) {
    bool progress = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (created[i]) continue;
      const ControlDescription& row = rows[i];
      Control* container = nullptr;
      if (!row.container.empty() && row.container != description.name) {
        container = form->find(row.container);
        if (container == nullptr) continue;
      }
      if (form->find(row.name) != nullptr)
        throw std::logic_error("form " + std::string(description.name) + " names " +
                               std::string(row.name) + " twice");
      form->add(createControl(*form, row, container));
      created[i] = true;
      --remaining;
      progress = true;
    }
    if (!progress)
      throw std::logic_error("form " + std::string(description.name) +
                             " has a control whose container does not exist");
  }
  form->finishCreation();

  Form& loaded = *form;
  forms_.push_back(std::move(form));
  if (bindEvents) bindEvents(loaded);
  loaded.fire(Event::kLoad);
  if (std::find_if(forms_.begin(), forms_.end(),
                   [&](const auto& f) { return f.get() == &loaded; }) != forms_.end()) {
    ListReader::Together together(listReader_);
    for (const auto& control : loaded.controls()) control->formLoaded();
  }
  return loaded;
}

Form& Toolkit::show(const FormDescription& description, const Binder& bindEvents) {
  Form& form = load(description, bindEvents);
  show(form);
  return form;
}

void Toolkit::show(Form& form) {
  if (form.visible()) return;
  form.setVisible(true);
  if (std::find(shownOnce_.begin(), shownOnce_.end(), &form) == shownOnce_.end()) {
    shownOnce_.push_back(&form);
    if (Control* first = form.nextInTabOrder(nullptr, true)) moveFocus(first);
  }
  redraw();
  if (delivering_ == 0) runQueuedEvents();
}

void Toolkit::unload(Form& form) {
  form.fire(Event::kUnload);
  form.setVisible(false);
  form.menuBar().close();
  if (focus_ != nullptr && &focus_->form() == &form) focus_ = nullptr;
  std::erase_if(queue_, [&](const QueuedEvent& e) { return &e.control->form() == &form; });
  std::erase(shownOnce_, &form);
  lastPress_ = {};
  buttonDown_ = {};
  const auto it =
      std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == &form; });
  if (it == forms_.end()) return;
  unloaded_.push_back(std::move(*it));
  forms_.erase(it);
  redraw();
  if (delivering_ == 0) destroyUnloaded();
}

void Toolkit::destroyUnloaded() {
  unloaded_.clear();
}

void Toolkit::runEventLoop() {
  while (!forms_.empty()) {
    {
      // Focus moves made outside every handler have their events run before the next input.
      Delivering delivering(delivering_);
      runQueuedEvents();
    }
    destroyUnloaded();
    if (forms_.empty()) return;
    redraw();
    const auto input = waitForInput(Waiting::kForm);
    if (!input) return;
    {
      Delivering delivering(delivering_);
      // The toolkit's own response to the input is an invocation of its own too: a condition
      // raised by it (a directory opened that has gone) reaches no failure handler.
      callEventHandler([&] { deliver(*input); });
      runQueuedEvents();
    }
    destroyUnloaded();
  }
}

void Toolkit::endProgram(int status) {
  throw ProgramEnd{status};
}

void Toolkit::holdEndings() {
  if (endingsHeld_++ == 0) backend_.holdEndings(true);
}

void Toolkit::releaseEndings() {
  if (endingsHeld_ > 0 && --endingsHeld_ == 0) backend_.holdEndings(false);
}

void Toolkit::endIfEnding() {
  if (const std::optional<terminal::Ending> ending = backend_.ending())
    throw ProgramEnd{ending->status, ending->signal};
}

void Toolkit::reportCondition(ConditionNumber number) {
  messageBox(upperCase(conditionText(number)), Buttons::kOk);
}

int Toolkit::messageBox(std::string_view text, Buttons buttons, std::string_view title,
                        int startsOn) {
  MessageBox box(text, buttons, title, startsOn);
  if (observer_ != nullptr) observer_->boxOpens({std::string(title), std::string(text), buttons});
  struct Open {
    const MessageBox*& slot;
    const MessageBox* outer;
    ~Open() { slot = outer; }
  } open{box_, box_};
  box_ = &box;
  // A press made before the box opened is not the box's to release.
  buttonDown_ = {};
  // Only what the user could see can be answered: what was typed or clicked ahead of the box
  // (a paste, keys coalesced on their way, an Enter pressed while the work before it ran) goes.
  presentDroppingInputAhead();
  // A box that asks (OK and Cancel: the warning, whose OK destroys a file) takes no answer
  // that may have been on its way before anyone could read it.
  const bool asks = buttons == Buttons::kOkCancel;
  const terminal::Clock::time_point shownAt = now();
  for (;;) {
    const auto input = waitForInput(Waiting::kMessageBox);
    if (!input) throw InputUsedUp{};
    if (asks && now() - shownAt < kAnswerDelay) continue;
    if (const auto code = box.handle(*input)) {
      // Gone from the screen before whatever the answer starts, however long that takes.
      box_ = open.outer;
      redraw();
      present();
      return *code;
    }
    redraw();
  }
}

void Toolkit::showProgress(const ProgressBox& box) {
  progress_ = &box;
  // The work is modal: what the user types or clicks while it runs answers nothing.
  presentDroppingInputAhead();
}

void Toolkit::closeProgress(const ProgressBox& box) {
  if (progress_ != &box) return;
  progress_ = nullptr;
  redraw();
  present();
}

void Toolkit::showWaitBox(const WaitBox& box) {
  wait_ = &box;
  presentDroppingInputAhead();
}

void Toolkit::closeWaitBox(const WaitBox& box) {
  if (wait_ != &box) return;
  wait_ = nullptr;
  redraw();
  present();
}

void Toolkit::setAppearance(Setting setting, int value) {
  if (look_.set(setting, value)) redraw();
}

void Toolkit::focus(Control& control) {
  if (focus_ == &control) return;
  moveFocus(&control);
}

void Toolkit::moveFocus(Control* to) {
  Control* from = focus_;
  if (from == to) return;
  if (from != nullptr) from->closeOverlay();
  focus_ = to;
  if (from != nullptr) queue_.push_back({from, Event::kLostFocus});
  if (to != nullptr) queue_.push_back({to, Event::kGotFocus});
}

void Toolkit::focusMayHaveLeft() {
  if (focus_ == nullptr || focus_->canTakeFocus()) return;
  moveFocus(focus_->form().nextInTabOrder(focus_, true));
}

void Toolkit::runQueuedEvents() {
  while (!queue_.empty()) {
    const QueuedEvent next = queue_.front();
    queue_.pop_front();
    next.control->fire(next.event);
  }
}

std::optional<terminal::InputEvent> Toolkit::waitForInput(Waiting waiting) {
  // Input that is there already arrived with the input just handled (a paste, keys coalesced on
  // their way, a burst typed while the work ran): it is handled before the screen is composed,
  // so that the batch costs one screen. Under a flood that never pauses the screen still
  // follows every so often.
  endIfEnding();
  std::optional<terminal::InputEvent> ready = backend_.next(std::chrono::milliseconds(0));
  if (ready) {
    const terminal::Clock::time_point at = now();
    if (!batchSince_) batchSince_ = at;
    if (at - *batchSince_ < kLongestUnpresented) return ready;
  }
  for (;;) {
    present();
    if (ready) return ready;
    // A box that waits for the user while endings are held might never be answered (the
    // terminal gone, a shutdown that kills what is left after a while): a kept ending ends the
    // program here, the work being at rest, rather than wait on.
    endIfEnding();
    std::optional<terminal::InputEvent> input = backend_.next(kInputWait);
    endIfEnding();
    if (input) return input;
    if (observer_ != nullptr && !observer_->keepWaiting(waiting)) return std::nullopt;
  }
}

Form* Toolkit::activeForm() const {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->visible()) return it->get();
  return nullptr;
}

void Toolkit::deliver(const terminal::InputEvent& input) {
  Form* form = activeForm();
  if (form == nullptr) return;
  if (const auto* key = std::get_if<terminal::KeyEvent>(&input)) deliverKey(*form, *key);
  if (const auto* mouse = std::get_if<terminal::MouseEvent>(&input)) deliverMouse(*form, *mouse);
  if (const auto* paste = std::get_if<terminal::PasteEvent>(&input)) {
    // Text, for the text box that holds the focus; to anything else it is nothing.
    if (Control* taker = textTaker(*form)) taker->takeText(paste->text);
  }
}

Control* Toolkit::textTaker(Form& form) const {
  if (form.menuBar().inUse() || focus_ == nullptr || focus_->overlayOpen()) return nullptr;
  return focus_->takesText() ? focus_ : nullptr;
}

void Toolkit::deliverKey(Form& form, const terminal::KeyEvent& key) {
  using terminal::Key;
  if (key.flood) {
    // Not typed by a person: it edits a text box at most, and moves or presses nothing.
    if (Control* taker = textTaker(form)) taker->handleKey(key);
    return;
  }
  MenuBar& menu = form.menuBar();
  if (menu.inUse()) {
    menu.handleKey(key);
    return;
  }
  // An open drop-down list takes every key; Tab closes it and goes on to move the focus.
  if (focus_ != nullptr && focus_->overlayOpen() && focus_->handleKey(key)) return;
  if (key.alt && key.key == Key::kChar && pressAccessKey(form, key.ch)) return;
  if (key.key == Key::kF10) {
    menu.activateBar();
    return;
  }
  if (key.key == Key::kTab || key.key == Key::kBackTab) {
    if (Control* next = form.nextInTabOrder(focus_, key.key == Key::kTab)) focus(*next);
    return;
  }
  if (focus_ != nullptr && focus_->handleKey(key)) return;
  // Enter that the focused control has no use for presses the form's default button, Esc its
  // cancel button; the focus stays where it is.
  if (!key.alt && (key.key == Key::kEnter || key.key == Key::kEscape)) {
    if (CommandButton* button = standingButton(form, key.key == Key::kEnter))
      button->fire(Event::kClick);
  }
}

bool Toolkit::pressAccessKey(Form& form, std::uint8_t letter) {
  for (MenuTitle* title : form.menuBar().titles()) {
    if (title->accessKey() == letter && title->enabled()) {
      form.menuBar().open(*title);
      return true;
    }
  }
  for (const auto& control : form.controls()) {
    if (control->accessKey() == letter && control->takesAccessKey()) {
      control->pressAccessKey();
      return true;
    }
  }
  return false;
}

void Toolkit::deliverMouse(Form& form, const terminal::MouseEvent& mouse) {
  using Kind = terminal::MouseEvent::Kind;
  const CellPosition cell{mouse.row, mouse.col};
  MenuBar& menu = form.menuBar();
  Control* open = form.openOverlay();

  if (mouse.kind == Kind::kWheelUp || mouse.kind == Kind::kWheelDown) {
    if (menu.inUse()) return;
    const int rows = mouse.kind == Kind::kWheelUp ? -kWheelRows : kWheelRows;
    Control* under = open != nullptr && open->overlayContains(cell) ? open : form.controlAt(cell);
    if (under != nullptr && under->availableInForm()) under->handleWheel(rows);
    return;
  }
  if (mouse.button != 0) return;
  if (mouse.kind == Kind::kRelease) {
    deliverRelease(form, cell);
    return;
  }
  if (mouse.kind == Kind::kDrag) {
    // Dragging through an open menu follows the pointer.
    if (buttonDown_.inMenu && menu.inUse()) menu.handleDrag(cell);
    return;
  }
  if (mouse.kind != Kind::kPress) return;
  buttonDown_ = {};
  if (menu.inUse()) {
    buttonDown_.inMenu = true;
    menu.handlePress(cell);
    return;
  }
  if (open != nullptr) {
    if (open->overlayContains(cell)) {
      open->handlePress(cell, false);
    } else {
      open->closeOverlay();
    }
    return;
  }
  if (MenuTitle* title = menu.titleAt(cell)) {
    buttonDown_.inMenu = true;
    menu.open(*title);
    return;
  }
  Control* control = form.controlAt(cell);
  if (control == nullptr || !control->availableInForm()) return;
  const bool doubleClick = lastPress_.control == control && lastPress_.row == cell.row &&
                           mouse.at - lastPress_.at <= kDoubleClickTime;
  lastPress_ = doubleClick ? Press{} : Press{control, cell.row, mouse.at};
  if (control->takesFocus()) {
    if (!control->canTakeFocus()) return;
    focus(*control);
  }
  if (control->actsOnRelease()) {
    buttonDown_.control = control;
    return;
  }
  control->handlePress(cell, doubleClick);
}

void Toolkit::deliverRelease(Form& form, CellPosition cell) {
  const ButtonDown was = std::exchange(buttonDown_, {});
  if (was.inMenu) {
    if (form.menuBar().inUse()) form.menuBar().handleRelease(cell);
    return;
  }
  // Released over what it was pressed on: it acts. Dragged off first: nothing happens.
  if (was.control != nullptr && form.controlAt(cell) == was.control &&
      was.control->availableInForm())
    was.control->handleRelease(cell);
}

void Toolkit::compose() {
  screen_.fill({0, 0, screen::kRows, screen::kColumns}, look_.desktopCell());
  screen_.cursorVisible = false;
  for (const auto& form : forms_)
    if (form->visible()) form->draw(screen_, look_);
  if (progress_ != nullptr) progress_->draw(screen_);
  // A progress box that stands shows the work already.
  if (wait_ != nullptr && progress_ == nullptr) wait_->draw(screen_);
  if (box_ != nullptr) box_->draw(screen_);
  if (box_ != nullptr && progress_ == nullptr) {
    const CellPosition cursor = box_->cursor();
    screen_.cursorVisible = true;
    screen_.cursorRow = cursor.row;
    screen_.cursorCol = cursor.col;
  }
  if (box_ != nullptr || progress_ != nullptr || wait_ != nullptr) return;
  if (focus_ == nullptr || !focus_->form().visible() || focus_->form().menuBar().inUse() ||
      focus_->overlayOpen())
    return;
  const auto cursor = focus_->cursor();
  // A caret under another control (the path box under the help panel) would stand in a place
  // that does not take the keys.
  if (!cursor || focus_->form().controlAt(*cursor) != focus_) return;
  screen_.cursorVisible = true;
  screen_.cursorRow = cursor->row;
  screen_.cursorCol = cursor->col;
}

void Toolkit::presentDroppingInputAhead() {
  redraw();
  // The input goes as the box starts to reach the screen, not once all of it has: the terminal
  // library writes a full screen in several pieces, and an answer to the box that the user sees
  // after the first must not be dropped.
  backend_.discardPendingInput();
  present();
}

void Toolkit::present() {
  batchSince_.reset();
  if (!redrawPending_) return;
  redrawPending_ = false;
  compose();
  backend_.present(screen_);
}

}  // namespace fp::forms
