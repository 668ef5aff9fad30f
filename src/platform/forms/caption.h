#pragma once
// Captions with access keys: an ampersand marks the letter that Alt presses and is not shown;
// a doubled ampersand shows one.

#include <cstdint>
#include <string>
#include <string_view>

namespace fp::forms {

struct Caption {
  std::string shown;     // the text on the screen
  int keyIndex = -1;     // where the marked letter stands in `shown`, -1 for none
  std::uint8_t key = 0;  // the marked letter upper-cased, 0 for none
};

Caption parseCaption(std::string_view caption);

}  // namespace fp::forms
