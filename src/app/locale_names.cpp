#include "app/locale_names.h"

#include "platform/terminal/locale_charset.h"

namespace fp::app {

cp850::NameCharset localeNames() {
  const terminal::LocaleCharset charset = terminal::localeCharset();
  if (charset.utf8) return {};
  // A set of more than one byte a character that is not UTF-8 leaves the table empty: its
  // names read as UTF-8 or not at all.
  return cp850::NameCharset::withSingleByteSet(charset.input.highBytes);
}

}  // namespace fp::app
