#pragma once
// The charset the host's names are read in: the locale's, as the terminal finds it (UTF-8, or a
// set of one byte a character such as Latin-1), handed down to the disk, which knows no locale.

#include "platform/codepage/name_charset.h"

namespace fp::app {

// The locale in force now (the terminal has set it from the environment).
cp850::NameCharset localeNames();

}  // namespace fp::app
