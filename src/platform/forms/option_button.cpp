/*
 * Keeps one choice among the option buttons that share a container. The group is not stored: its
 * members are found by walking the form's controls each time, and selecting one rewrites the flag
 * of them all. The flags are settled before the click event fires, so a handler sees the new
 * choice.
 */
#include "platform/forms/option_button.h"

#include <algorithm>

#include "platform/forms/drawing.h"
#include "platform/forms/form.h"

namespace fp::forms {

OptionButton::OptionButton(Form& form, const ControlDescription& description, Control* container)
    : Control(form, description, container),
      caption_(parseCaption(description.caption)),
      value_(description.value) {}

void OptionButton::setValue(bool value) {
  if (value_ == value) return;
  // Clearing touches this button alone and can leave the group with none selected.
  if (!value) {
    value_ = false;
    return;
  }
  selectOnly();
  fire(Event::kClick);
}

void OptionButton::choose() {
  selectOnly();
  fire(Event::kClick);
}

void OptionButton::selectOnly() {
  for (OptionButton* other : group()) other->value_ = other == this;
}

std::vector<OptionButton*> OptionButton::group() const {
  std::vector<OptionButton*> buttons;
  // Buttons are collected in the order of the form's controls, which is thus the order the arrows
  // follow.
  for (const auto& control : form().controls()) {
    auto* option = dynamic_cast<OptionButton*>(control.get());
    if (option != nullptr && option->container() == container()) buttons.push_back(option);
  }
  return buttons;
}

void OptionButton::draw(screen::ScreenBuffer& buf, const Appearance&) const {
  const screen::Rect r = screenRect();
  const std::uint8_t fg = shownFore();
  buf.fill(r, {' ', fg, backColour()});
  std::string mark = "( ) ";
  if (value_) mark[1] = static_cast<char>(draw::glyph::kBullet);
  draw::text(buf, r.top, r.left, mark, std::min(r.width, 4), fg, backColour());
  // The mark takes four cells; a control narrower than that gives the caption a length of 0, not a
  // negative one.
  const int length = std::clamp(r.width - 4, 0, static_cast<int>(caption_.shown.size()));
  draw::caption(buf, r.top, r.left + 4, caption_, length, fg, backColour(),
                availableInForm() ? std::optional<std::uint8_t>{screen::kWhite} : std::nullopt);
}

std::optional<CellPosition> OptionButton::cursor() const {
  const screen::Rect r = screenRect();
  return CellPosition{r.top, r.left + 1};
}

bool OptionButton::handleKey(const terminal::KeyEvent& key) {
  using terminal::Key;
  if (key.alt) return false;
  if (key.key == Key::kChar && key.ch == ' ') {
    choose();
    return true;
  }
  int step = 0;
  if (key.key == Key::kDown || key.key == Key::kRight) step = 1;
  if (key.key == Key::kUp || key.key == Key::kLeft) step = -1;
  if (step == 0) return false;
  // The arrows move through the group, round its ends, selecting as they go.
  const auto buttons = group();
  const int count = static_cast<int>(buttons.size());
  const int here =
      static_cast<int>(std::find(buttons.begin(), buttons.end(), this) - buttons.begin());
  for (int i = 1; i < count; ++i) {
    // A C++ remainder can be negative: from the first of 3 with step -1, -1 % 3 is -1, and adding
    // 3 gives index 2. As i stops before count, the search never comes back to this button.
    OptionButton* next = buttons[((here + step * i) % count + count) % count];
    if (!next->canTakeFocus()) continue;
    next->setFocus();
    next->choose();
    break;
  }
  return true;
}

void OptionButton::pressAccessKey() {
  if (!hasFocus()) setFocus();
  choose();
}

}  // namespace fp::forms
