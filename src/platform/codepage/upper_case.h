#pragma once
// The system's upper-casing of code page 850 text: a to z; each small letter from 128 up that
// has its capital in code page 850 (the small eth excepted); and y with diaeresis, the feminine
// and the masculine ordinal, which have no capital here and become Y, A and O.

#include <cstdint>
#include <string>
#include <string_view>

namespace fp {

std::uint8_t upperCase(std::uint8_t code);
std::string upperCase(std::string_view text);

}  // namespace fp
