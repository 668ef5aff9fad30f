#pragma once
// A label: a caption on the form's background, aligned in its width, or one line as wide as its
// caption when it sizes itself; it never takes the focus.

#include "platform/forms/caption.h"
#include "platform/forms/control.h"

namespace fp::forms {

class Label : public Control {
 public:
  Label(Form& form, const ControlDescription& description, Control* container);

  const std::string& caption() const { return caption_.shown; }
  Alignment alignment() const { return alignment_; }
  bool autoSize() const { return autoSize_; }

  bool takesFocus() const override { return false; }
  // Its access key gives the focus to the next control in tab order after it.
  std::uint8_t accessKey() const override { return caption_.key; }
  bool takesAccessKey() const override { return takesPassedAccessKey(); }
  void pressAccessKey() override { passFocusOn(); }
  void draw(screen::ScreenBuffer& buf, const Appearance& look) const override;

 private:
  Caption caption_;
  Alignment alignment_;
  bool autoSize_;
};

}  // namespace fp::forms
