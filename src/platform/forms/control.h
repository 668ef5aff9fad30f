#pragma once
// The common part of every control: its name and place, the visible, enabled and tab settings,
// the keyboard focus and the binding of its events to handlers.
//
// Handlers use the public part above the line; the part below it is the toolkit's own.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/forms/appearance.h"
#include "platform/forms/form_description.h"
#include "platform/screen/screen_buffer.h"
#include "platform/terminal/backend.h"

namespace fp::forms {

class Form;
class Toolkit;

enum class Event : std::uint8_t { kLoad, kUnload, kClick, kChange, kGotFocus, kLostFocus };
constexpr int kEventCount = 6;

using Handler = std::function<void()>;

// A screen cell.
struct CellPosition {
  int row = 0;
  int col = 0;
};

class Control {
 public:
  Control(Form& form, const ControlDescription& description, Control* container);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  ControlKind kind() const { return kind_; }
  Form& form() const { return form_; }
  Control* container() const { return container_; }
  int tabIndex() const { return tabIndex_; }
  bool tabStop() const { return tabStop_; }
  // Top, left, height and width in the client area of the container.
  screen::Rect bounds() const { return bounds_; }
  std::uint8_t backColour() const { return backColour_; }
  std::uint8_t foreColour() const { return foreColour_; }

  bool visible() const { return visible_; }
  bool enabled() const { return enabled_; }
  // Hiding or disabling the control that holds the focus (or its container) moves the focus to
  // the next control in tab order that can take it; both focus events are queued.
  void setVisible(bool visible);
  void setEnabled(bool enabled);

  // Gives the control the keyboard focus; the lost-focus and got-focus events are queued and run
  // after the running handler returns. Raises 5 when the control cannot take the focus (hidden,
  // disabled, in a hidden or disabled container, or of a kind that never takes it); does nothing
  // when it already holds it.
  void setFocus();
  bool hasFocus() const;

  // Binds a handler to an event of this control, replacing any earlier one; an event without a
  // handler does nothing beyond the toolkit's own behaviour.
  void on(Event event, Handler handler);

  // ---------------------------------------------------------------- the toolkit's own part

  // Visible and enabled, with every container, on a visible form, and of a kind that takes it.
  bool canTakeFocus() const;
  // Visible with every container (the form's own visibility aside).
  bool shownInForm() const;
  // Enabled with every container.
  bool availableInForm() const;
  // Labels, frames and menu entries never take the focus.
  virtual bool takesFocus() const { return true; }

  // Where the control stands on the screen, and its client area for what it contains.
  screen::Rect screenRect() const;
  virtual screen::Rect clientRect() const { return screenRect(); }

  virtual void draw(screen::ScreenBuffer& buf, const Appearance& look) const = 0;
  // Drawn after every control of the form, on top (an open drop-down list).
  virtual void drawOverlay(screen::ScreenBuffer&, const Appearance&) const {}
  virtual bool overlayOpen() const { return false; }
  virtual bool overlayContains(CellPosition) const { return false; }
  virtual void closeOverlay() {}
  // Where the text cursor stands while the control holds the focus; nothing hides it.
  virtual std::optional<CellPosition> cursor() const { return std::nullopt; }

  // Input while the control holds the focus (or, for a press, lies under the mouse). A key the
  // control does not use is returned false and goes to the form.
  virtual bool handleKey(const terminal::KeyEvent&) { return false; }
  // Whether the control takes text (a text box): only then does a paste, or a key of a
  // flood, reach it; no other control gets either.
  virtual bool takesText() const { return false; }
  // Pasted text, in code page 850 with the control characters it came with.
  virtual void takeText(std::string_view) {}
  virtual void handlePress(CellPosition, bool /*doubleClick*/) {}
  // A control that acts when the button is released over it, as a press that ends elsewhere
  // is taken back; its press only gives it the focus.
  virtual bool actsOnRelease() const { return false; }
  virtual void handleRelease(CellPosition) {}
  virtual void handleWheel(int /*rows*/) {}
  // The letter that Alt presses, upper case, 0 for none; whether it can be pressed now; and
  // what pressing it does.
  virtual std::uint8_t accessKey() const { return 0; }
  virtual bool takesAccessKey() const { return canTakeFocus(); }
  virtual void pressAccessKey() {}

  // After the form's load event: where a list reads what it shows first.
  virtual void formLoaded() {}

  // Runs the handler bound to an event, as an invocation of its own.
  void fire(Event event);

 protected:
  Toolkit& toolkit() const;
  // The colours a control is drawn in: dark grey text when it is not available.
  std::uint8_t shownFore() const;
  // The access key of a control that never takes the focus (a label, a frame): it can be
  // pressed while the control is shown and available, and gives the focus to the next control
  // in tab order after it.
  bool takesPassedAccessKey() const;
  void passFocusOn();

 private:
  Form& form_;
  Control* container_;
  std::string name_;
  ControlKind kind_;
  screen::Rect bounds_;
  int tabIndex_;
  bool tabStop_;
  std::uint8_t backColour_;
  std::uint8_t foreColour_;
  bool visible_;
  bool enabled_;
  std::array<Handler, kEventCount> handlers_;
};

}  // namespace fp::forms
