#pragma once
// A frame: a bordered area with its caption on the top border, the container of option buttons
// that exclude each other. Disabling or hiding it makes its contents unavailable too. It never
// takes the focus.

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class Frame : public Control {
 public:
  Frame(Form& form, const ControlDescription& description, Control* container);

  const std::string& caption() const { return caption_.shown; }

  bool takesFocus() const override { return false; }
  screen::Rect clientRect() const override;
  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;

 private:
  Caption caption_;
};

}  // namespace fp::forms
