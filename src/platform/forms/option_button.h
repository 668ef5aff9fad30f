#pragma once
// An option button: one of a group, the option buttons of one container, of which one at most
// is selected. Selecting it (a click, Space, an arrow key from a neighbour, or setting its value)
// unselects the others; the user's choice raises its click event every time, setting the value
// only when it was not selected.

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class OptionButton : public Control {
 public:
  OptionButton(Form& form, const ControlDescription& description, Control* container);

  const std::string& caption() const { return caption_.shown; }
  bool value() const { return value_; }
  // Selecting raises the click event when the button was not selected; unselecting raises none.
  void setValue(bool value);

  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;
  std::optional<CellPosition> cursor() const override;
  bool handleKey(const terminal::KeyEvent& key) override;
  void handlePress(CellPosition, bool) override { choose(); }
  std::uint8_t accessKey() const override { return caption_.key; }
  void pressAccessKey() override;

 private:
  void choose();
  void selectOnly();
  std::vector<OptionButton*> group() const;

  Caption caption_;
  bool value_;
};

}  // namespace fp::forms
