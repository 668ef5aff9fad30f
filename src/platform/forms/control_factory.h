#pragma once
// Creates the control of a description row as its kind.

#include <memory>

#include "platform/forms/control.h"

namespace fp::forms {

std::unique_ptr<Control> createControl(Form& form, const ControlDescription& description,
                                       Control* container);

}  // namespace fp::forms
