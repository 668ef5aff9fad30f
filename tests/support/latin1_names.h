#pragma once
// The charset of a Latin-1 locale's names (ISO 8859-1), as the program takes it from such a
// locale: every byte from 0xA0 its own Unicode character, the C1 controls none.

#include <array>

#include "platform/codepage/name_charset.h"

namespace fp::testing {

inline cp850::NameCharset latin1Names() {
  std::array<char32_t, 128> high{};
  for (char32_t c = 0xA0; c <= 0xFF; ++c) high[c - 0x80] = c;
  return cp850::NameCharset::withSingleByteSet(high);
}

}  // namespace fp::testing
