#pragma once
// DOS short names: which characters a name may hold, which host names show as themselves, and
// the basis from which a host name that cannot gets its ~N alias (the vfat rules: blanks and
// all but the last dot dropped, every character that a DOS name cannot hold becomes "_").
// All DOS text here is code page 850; host names are read in the locale's charset (`names`).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage/name_charset.h"

namespace fp::disk {

// A character that no DOS name part may hold: control characters, the double quote, the
// separators and "+,:;<=>[]|". The wildcards are treated apart (see isWildcard).
bool isForbiddenNameChar(std::uint8_t code);
inline bool isWildcard(std::uint8_t code) {
  return code == '*' || code == '?';
}

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 and CLOCK$, by the base of a name.
bool isDeviceName(std::string_view base);

// A name of at most eight characters, optionally a dot and one to three more, upper case,
// without blanks or forbidden characters, not beginning with a dot and not a device name.
bool isShortName(std::string_view name);

// The name a host name shows as itself: its code page 850 text upper-cased, when that is a
// short name; nothing when the host name needs an alias.
std::optional<std::string> naturalShortName(std::string_view hostName,
                                            const cp850::NameCharset& names = {});

struct AliasBasis {
  std::string base;       // 1 to 8 characters
  std::string extension;  // 0 to 3 characters
  bool operator==(const AliasBasis&) const = default;
};

AliasBasis aliasBasis(std::string_view hostName, const cp850::NameCharset& names = {});

// BASE~N.EXT, the base cut so that base and tail fit in eight characters.
std::string aliasName(const AliasBasis& basis, std::uint32_t number);

}  // namespace fp::disk
