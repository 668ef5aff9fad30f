#pragma once
// A loaded form: its window, its controls in creation order, its menu bar, and the look-up of
// controls by name that the application does once at load to hold typed references.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/menu.h"

namespace fp::forms {

class Form {
 public:
  Form(Toolkit& toolkit, const FormDescription& description);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  bool visible() const { return visible_; }
  // The form's place on the screen.
  screen::Rect bounds() const { return bounds_; }
  int borderStyle() const { return borderStyle_; }
  bool controlBox() const { return controlBox_; }
  bool minButton() const { return minButton_; }
  bool maxButton() const { return maxButton_; }
  std::uint8_t backColour() const { return backColour_; }
  std::uint8_t foreColour() const { return foreColour_; }

  // Binds the form's load or unload handler.
  void on(Event event, Handler handler);

  // The control of that name, or nothing.
  Control* find(std::string_view name) const;
  // The control of that name as its kind; a missing name or another kind is a fault of the
  // form description or of the code that reads it (std::logic_error), found when the form loads.
  template <class Kind>
  Kind& get(std::string_view name) const {
    auto* kind = dynamic_cast<Kind*>(find(name));
    if (kind == nullptr)
      throw std::logic_error("form " + name_ + " has no control " + std::string(name) +
                             " of the kind asked for");
    return *kind;
  }

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  Toolkit& toolkit() const { return toolkit_; }
  MenuBar& menuBar() { return menuBar_; }
  const MenuBar& menuBar() const { return menuBar_; }

  // ---------------------------------------------------------------- the toolkit's own part

  // Rows below the menu bar: where the controls' positions count from.
  screen::Rect clientRect() const;
  bool hasMenuBar() const;
  void setVisible(bool visible) { visible_ = visible; }
  void add(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }
  void finishCreation();

  // The next control after `from` in tab order (by tab index, over tab stops that can take the
  // focus, wrapping round); the first one when `from` is null; null when none can take it.
  Control* nextInTabOrder(const Control* from, bool forward) const;
  // The topmost control shown at a screen cell, whether or not it is enabled.
  Control* controlAt(CellPosition cell) const;
  // The control whose overlay (an open drop-down list) is open.
  Control* openOverlay() const;

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const;
  void fire(Event event);

 private:
  Toolkit& toolkit_;
  std::string name_;
  screen::Rect bounds_;
  int borderStyle_;
  bool controlBox_;
  bool minButton_;
  bool maxButton_;
  std::uint8_t backColour_;
  std::uint8_t foreColour_;
  bool visible_ = false;
  std::vector<std::unique_ptr<Control>> controls_;
  std::array<Handler, kEventCount> handlers_;
  MenuBar menuBar_;
};

}  // namespace fp::forms
