/*
 * Keeps the state that controls share and answers questions about it by walking up the chain of
 * containers. Visibility and availability are worked out on each call, so a change to a container
 * reaches its contents without being copied to them. Focus itself is held by the toolkit: the
 * controls here only ask for it, or report a change that may have made the holder unfit.
 */
#include "platform/forms/control.h"

#include "conditions/condition.h"
#include "conditions/condition_numbers.h"
#include "platform/forms/form.h"
#include "platform/forms/toolkit.h"

namespace fp::forms {
Control::Control(Form& form, const ControlDescription& description, Control* container)
    : form_(form),
      container_(container),
      name_(description.name),
      kind_(description.kind),
      bounds_{description.top, description.left, description.height, description.width},
      tabIndex_(description.tabIndex),
      tabStop_(description.tabStop),
      backColour_(description.backColour),
      foreColour_(description.foreColour),
      visible_(description.visible),
      enabled_(description.enabled) {}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // The new state must be stored first, since the toolkit's check can only see what the control
  // now says.
  toolkit().focusMayHaveLeft();
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  toolkit().focusMayHaveLeft();
}

void Control::setFocus() {
  if (!canTakeFocus()) raise(conditions::kIllegalFunctionCall);
  toolkit().focus(*this);
}

bool Control::hasFocus() const {
  return toolkit().focused() == this;
}

void Control::on(Event event, Handler handler) {
  // The event's value is the index, so a new event needs kEventCount raised with it.
  handlers_[static_cast<int>(event)] = std::move(handler);
}

bool Control::canTakeFocus() const {
  return takesFocus() && form_.visible() && shownInForm() && availableInForm();
}

bool Control::shownInForm() const {
  for (const Control* c = this; c != nullptr; c = c->container_)
    if (!c->visible_) return false;
  return true;
}

bool Control::availableInForm() const {
  for (const Control* c = this; c != nullptr; c = c->container_)
    if (!c->enabled_) return false;
  return true;
}

screen::Rect Control::screenRect() const {
  // A container's client area itself comes from its own container, so offsets add up: a control at
  // top 2 in a container whose client area starts at row 7 stands at row 9.
  const screen::Rect client = container_ ? container_->clientRect() : form_.clientRect();
  return {client.top + bounds_.top, client.left + bounds_.left, bounds_.height, bounds_.width};
}

void Control::fire(Event event) {
  // A copy: the handler may unload the form and with it this control.
  Handler handler = handlers_[static_cast<int>(event)];
  // An event without a handler holds an empty function, which must not be called. No member is
  // touched after the call, as this control may be gone by then.
  if (handler) callEventHandler(handler);
}

Toolkit& Control::toolkit() const {
  return form_.toolkit();
}

bool Control::takesPassedAccessKey() const {
  // The tests of canTakeFocus without takesFocus, which would rule out the very controls this
  // serves.
  return form_.visible() && shownInForm() && availableInForm();
}

void Control::passFocusOn() {
  // With no next control the focus stays where it is.
  if (Control* next = form_.nextInTabOrder(this, true)) toolkit().focus(*next);
}

std::uint8_t Control::shownFore() const {
  return availableInForm() ? foreColour_ : std::uint8_t{screen::kDarkGrey};
}

}  // namespace fp::forms
