#pragma once
// Which settings of a form description the toolkit acts on. Loading refuses a description that
// sets anything else: a setting that the control's kind does not have, a value that the toolkit
// would store and ignore, a container of the wrong kind, or two controls that claim what only
// one may have (the default button, the cancel button, the selected option of a group). A
// refused description is a fault of the program that carries it, found when the form loads,
// never a condition for the user. README.md beside this file has the table.

#include <string>
#include <vector>

#include "platform/forms/form_description.h"

namespace fp::forms {

// What loading the description would refuse, one line each, in the order of the description
// (the form's own settings first); empty when the toolkit acts on every setting it makes.
std::vector<std::string> refusedSettings(const FormDescription& description);

// The name of a control kind as a message says it ("command button").
std::string_view kindName(ControlKind kind);

}  // namespace fp::forms
