#pragma once
// The form description of Form1, the system's only window: the form, its 22 controls in the
// order of their numbers, and the HELP menu.

#include <string_view>

#include "platform/forms/form_description.h"

namespace fp::app {

// The caption of Label1: names the maker and the product and ends with a year; it fills the
// label's 44 columns.
inline constexpr std::string_view kTitleLine = "VESKARIN PROGRAMMING - FILEPURGE V1.0 - 1994";
static_assert(kTitleLine.size() == 44);

const forms::FormDescription& form1Description();

}  // namespace fp::app
