#pragma once
// What the program's locale (LC_CTYPE, as the environment sets it) says of the characters the
// terminal sends and can show: the terminal is taken to use the locale's character set, as
// every program on it does.

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/narrow_glyphs.h"

namespace fp::terminal {

struct LocaleCharset {
  bool utf8 = true;
  InputCharset input;  // how the keyboard's characters come
  LocaleHas has;       // which characters can be written
};

// The locale in force now (setlocale(LC_CTYPE, "") comes first).
LocaleCharset localeCharset();

}  // namespace fp::terminal
