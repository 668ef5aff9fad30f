#pragma once
// A frame: a bordered area with its caption on the top border, the container of option buttons
// that exclude each other. Disabling or hiding it makes its contents unavailable too. It never
// takes the focus; its access key gives it to the first control in tab order after it.

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class Frame : public Control {
 public:
  Frame(Form& form, const ControlDescription& description, Control* container);

  const std::string& caption() const { return caption_.shown; }

  bool takesFocus() const override { return false; }
  // Its access key gives the focus to the next control in tab order after it.
  std::uint8_t accessKey() const override { return caption_.key; }
  bool takesAccessKey() const override { return takesPassedAccessKey(); }
  void pressAccessKey() override { passFocusOn(); }
  screen::Rect clientRect() const override;
  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;

 private:
  Caption caption_;
};

}  // namespace fp::forms
