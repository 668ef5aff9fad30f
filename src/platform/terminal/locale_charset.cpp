/*
 * Asks the C library what the locale in force encodes: whether it is UTF-8, which character each
 * high byte stands for if not, and which characters fill one column.
 */
#include "platform/terminal/locale_charset.h"

#include <langinfo.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace fp::terminal {
namespace {

bool isC1Control(char32_t c) {
  return c >= 0x80 && c <= 0x9F;
}

bool localeHas(char32_t c) {
  if (c < 0x20 || c == 0x7F || isC1Control(c)) return false;
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  // A failed conversion means the locale cannot encode the character; the width test then rejects
  // wide and combining ones, which would not fit one screen cell.
  if (std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) == static_cast<std::size_t>(-1))
    return false;
  return ::wcwidth(static_cast<wchar_t>(c)) == 1;
}

// The characters of a single-byte set beyond ASCII; none where a character takes more bytes.
InputCharset singleByteInput() {
  std::array<char32_t, 128> high{};
  // All zeros here makes the decoder drop every byte from 0x80 on.
  if (MB_CUR_MAX != 1) return InputCharset::singleByte(high);
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t c = 0;
    // A fresh state for each byte keeps a failed conversion from affecting the next.
    std::mbstate_t state{};
    if (std::mbrtowc(&c, &byte, 1, &state) == 1 && !isC1Control(static_cast<char32_t>(c)))
      high[static_cast<std::size_t>(b - 0x80)] = static_cast<char32_t>(c);
  }
  return InputCharset::singleByte(high);
}

}  // namespace

LocaleCharset localeCharset() {
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return {utf8, utf8 ? InputCharset{} : singleByteInput(), &localeHas};
}

}  // namespace fp::terminal
