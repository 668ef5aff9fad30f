#pragma once
// The lines of a warning as its message box shows them, for the tests that read them one by one.

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/text_layout.h"

namespace fp::testing {

inline std::vector<std::string> warningLines(std::string_view text) {
  const std::vector<std::string_view> lines = forms::messageLines(text);
  return {lines.begin(), lines.end()};
}

}  // namespace fp::testing
