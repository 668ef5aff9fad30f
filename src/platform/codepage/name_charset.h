#pragma once
// How the host's names are read as code page 850 text, and how such text is written as a host
// name, in the character set of the program's locale.
//
// A name is read whole, in one of two ways: as UTF-8 when it is UTF-8 (as every name is in a
// UTF-8 locale, and as most names are on any disk now); otherwise, in a locale whose set takes
// one byte a character (Latin-1 and the like), in that set, byte by byte through its table. A
// name that neither way reads (not UTF-8 in a UTF-8 locale, a byte the set lacks) has no text.
// Names of plain ASCII bytes, nearly all of them, are their own text and are never decoded.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage/cp850.h"

namespace fp::cp850 {

class NameCharset {
 public:
  // UTF-8 alone, as in a UTF-8 locale.
  NameCharset() = default;
  // UTF-8 first, then a set of one byte a character: the Unicode character of each byte from
  // 0x80 on, 0 for a byte that stands for none. Bytes below 0x80 are ASCII.
  static NameCharset withSingleByteSet(const std::array<char32_t, 128>& highBytes);

  bool hasSingleByteSet() const { return singleByte_; }

  // Whether every byte is below 0x80: such a name is its own code page 850 text.
  static bool isAscii(std::string_view name);

  // How a name reads: which of the two ways, or none.
  enum class Reading : std::uint8_t { kAscii, kUtf8, kSingleByte, kNone };
  Reading readingOf(std::string_view name) const;

  // The code page 850 text of a name; nothing when it has none, or holds a character that code
  // page 850 lacks.
  std::optional<std::string> read(std::string_view name) const;
  // The same with every character (or byte of none) that has no code as `replacement`.
  std::string readReplacing(std::string_view name, char replacement) const;

  // Reads the characters of a part of a name read as `reading` (readingOf the whole name) one
  // at a time: `take` gets the code of each, nothing where it has none, and answers whether to
  // go on.
  template <class Take>
  void readEach(std::string_view part, Reading reading, Take&& take) const {
    for (std::size_t at = 0; at < part.size();) {
      // ASCII, nearly every character of every name, is its own code.
      const auto byte = static_cast<std::uint8_t>(part[at]);
      if (byte < 0x80) {
        ++at;
        if (!take(std::optional<std::uint8_t>(byte))) return;
      } else if (!take(next(part, at, reading))) {
        return;
      }
    }
  }

  // The host name that code page 850 text is written as: in the locale's set of one byte a
  // character where it has every character of the text, else in UTF-8.
  std::string spelling(std::string_view text) const;
  // The other host name that reads as the same text, where there is one (UTF-8 beside the
  // set's bytes): a name typed may be either.
  std::optional<std::string> otherSpelling(std::string_view text) const;

 private:
  std::optional<std::uint8_t> next(std::string_view part, std::size_t& at, Reading reading) const;
  // The text in the set's bytes; nothing where the set lacks a character of it, or where those
  // bytes would be read as UTF-8.
  std::optional<std::string> singleByteSpelling(std::string_view text) const;

  bool singleByte_ = false;
  // The code page 850 code of each byte from 0x80 in the set, 0 for none; and the byte of the
  // set of each code from 0x80, 0 for none.
  std::array<std::uint8_t, 128> codeOfByte_{};
  std::array<std::uint8_t, 128> byteOfCode_{};
};

}  // namespace fp::cp850
