/*
 * Owns a form's controls and finds them by name, by screen cell and by tab order. The order in
 * which they were added is also their stacking order: draw() goes through it forwards and
 * controlAt() backwards, so the control painted last is the one a press finds first. Handlers are
 * kept one per event, and binding again replaces the earlier one.
 */
#include "platform/forms/form.h"

#include <algorithm>

#include "conditions/condition.h"
#include "platform/forms/toolkit.h"

namespace fp::forms {

Form::Form(Toolkit& toolkit, const FormDescription& description)
    : toolkit_(toolkit),
      name_(description.name),
      bounds_{description.top, description.left, description.height, description.width},
      borderStyle_(description.borderStyle),
      controlBox_(description.controlBox),
      minButton_(description.minButton),
      maxButton_(description.maxButton),
      backColour_(description.backColour),
      foreColour_(description.foreColour),
      menuBar_(*this) {}

void Form::on(Event event, Handler handler) {
  handlers_[static_cast<int>(event)] = std::move(handler);
}

Control* Form::find(std::string_view name) const {
  for (const auto& control : controls_)
    if (control->name() == name) return control.get();
  return nullptr;
}

void Form::finishCreation() {
  // A form without a border has no title bar to carry these.
  if (borderStyle_ == 0) controlBox_ = minButton_ = maxButton_ = false;
}

bool Form::hasMenuBar() const {
  return !menuBar_.titles().empty();
}

screen::Rect Form::clientRect() const {
  // A bordered form keeps its caption row and border; this toolkit draws every form borderless
  // and only reserves the menu bar's row.
  const int menuRows = hasMenuBar() ? 1 : 0;
  // With a menu bar, a form at row 0 of height 25 gives top 1 and height 24.
  return {bounds_.top + menuRows, bounds_.left, bounds_.height - menuRows, bounds_.width};
}

Control* Form::nextInTabOrder(const Control* from, bool forward) const {
  std::vector<Control*> order;
  // The starting control is kept even if it cannot take the focus now, so that its place in the
  // order is known.
  for (const auto& control : controls_)
    if (control->tabStop() && (control.get() == from || control->canTakeFocus()))
      order.push_back(control.get());
  // Stable, so controls with equal tab indexes stay in creation order.
  std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
    return a->tabIndex() < b->tabIndex();
  });
  if (order.empty()) return nullptr;
  const auto here = std::find(order.begin(), order.end(), from);
  if (here == order.end()) {
    // From outside the tab order: the first stop after its tab index.
    const int index = from ? from->tabIndex() : (forward ? -1 : 1 << 30);
    // With stops at 2, 4 and 7, going on from a label at 5 gives 7, and going back gives 4;
    // forward from 9 wraps to 2. A null start counts as -1 or 1 << 30, which leads to the first or
    // the last stop.
    if (forward) {
      for (Control* c : order)
        if (c->tabIndex() > index) return c;
      return order.front();
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if ((*it)->tabIndex() < index) return *it;
    return order.back();
  }
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  const std::ptrdiff_t at = here - order.begin();
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, hence the added count: from 0 of 3,
    // one step back is -1, then 2. The last step comes back to the start, so a sole stop can be
    // its own successor.
    Control* next = order[((at + (forward ? step : -step)) % count + count) % count];
    if (next->canTakeFocus()) return next;
  }
  return nullptr;
}

Control* Form::controlAt(CellPosition cell) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const Control& control = **it;
    if (control.kind() == ControlKind::kMenuTitle || control.kind() == ControlKind::kMenuItem)
      continue;
    if (!control.shownInForm()) continue;
    const screen::Rect r = control.screenRect();
    if (r.contains(cell.row, cell.col)) return it->get();
  }
  return nullptr;
}

Control* Form::openOverlay() const {
  for (const auto& control : controls_)
    if (control->overlayOpen()) return control.get();
  return nullptr;
}

void Form::draw(screen::ScreenBuffer& buf, const Appearance& look) const {
  buf.fill(bounds_, {' ', foreColour_, backColour_});
  for (const auto& control : controls_)
    if (control->shownInForm()) control->draw(buf, look);
  // Overlays need a second pass, or controls created later would paint over an open drop-down
  // list.
  for (const auto& control : controls_)
    if (control->shownInForm()) control->drawOverlay(buf, look);
  menuBar_.draw(buf, look);
}

void Form::fire(Event event) {
  // Copied, so a handler that rebinds its own event does not destroy the function it is running
  // in.
  Handler handler = handlers_[static_cast<int>(event)];
  if (handler) callEventHandler(handler);
}

}  // namespace fp::forms
