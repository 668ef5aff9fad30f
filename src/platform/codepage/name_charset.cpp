#include "platform/codepage/name_charset.h"

#include <cstring>

namespace fp::cp850 {
namespace {

// Whether bytes are UTF-8 through and through: every sequence well formed and valid.
bool isUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Sequence sequence = readUtf8(bytes.substr(at));
    if (!sequence.character) return false;
    at += sequence.length;
  }
  return true;
}

}  // namespace

NameCharset NameCharset::withSingleByteSet(const std::array<char32_t, 128>& highBytes) {
  NameCharset charset;
  charset.singleByte_ = true;
  for (std::size_t b = 0; b < highBytes.size(); ++b) {
    if (highBytes[b] == 0) continue;
    const auto code = fromUnicode(highBytes[b]);
    // A control character is no character of a name.
    if (!code || *code < 0x20 || *code == 0x7F) continue;
    charset.codeOfByte_[b] = *code;
    if (*code < 0x80) continue;
    // Of two bytes of one character, the first writes it.
    std::uint8_t& byte = charset.byteOfCode_[*code - 0x80];
    if (byte == 0) byte = static_cast<std::uint8_t>(0x80 + b);
  }
  return charset;
}

bool NameCharset::isAscii(std::string_view name) {
  // Eight bytes at a time: a name is short, but there are a million of them.
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, sizeof word);
    if ((word & 0x8080808080808080u) != 0) return false;
  }
  for (; at < name.size(); ++at)
    if (static_cast<unsigned char>(name[at]) >= 0x80) return false;
  return true;
}

NameCharset::Reading NameCharset::readingOf(std::string_view name) const {
  if (isAscii(name)) return Reading::kAscii;
  if (isUtf8(name)) return Reading::kUtf8;
  return singleByte_ ? Reading::kSingleByte : Reading::kNone;
}

std::optional<std::uint8_t> NameCharset::next(std::string_view part, std::size_t& at,
                                              Reading reading) const {
  const auto lead = static_cast<std::uint8_t>(part[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  if (reading == Reading::kSingleByte) {
    ++at;
    const std::uint8_t code = codeOfByte_[lead - 0x80];
    return code != 0 ? std::optional<std::uint8_t>(code) : std::nullopt;
  }
  // A sequence that is well formed but stands for no character is one character of none; a
  // byte that begins none is one.
  const Utf8Sequence sequence = readUtf8(part.substr(at));
  at += sequence.wellFormed ? sequence.length : 1;
  return sequence.character ? fromUnicode(*sequence.character) : std::nullopt;
}

std::optional<std::string> NameCharset::read(std::string_view name) const {
  const Reading reading = readingOf(name);
  if (reading == Reading::kAscii) return std::string(name);
  if (reading == Reading::kNone) return std::nullopt;
  std::string text;
  text.reserve(name.size());
  bool whole = true;
  readEach(name, reading, [&](std::optional<std::uint8_t> code) {
    if (code) text += static_cast<char>(*code);
    whole = code.has_value();
    return whole;
  });
  if (!whole) return std::nullopt;
  return text;
}

std::string NameCharset::readReplacing(std::string_view name, char replacement) const {
  const Reading reading = readingOf(name);
  if (reading == Reading::kAscii) return std::string(name);
  std::string text;
  text.reserve(name.size());
  readEach(name, reading, [&](std::optional<std::uint8_t> code) {
    text += code ? static_cast<char>(*code) : replacement;
    return true;
  });
  return text;
}

std::optional<std::string> NameCharset::singleByteSpelling(std::string_view text) const {
  if (!singleByte_) return std::nullopt;
  std::string bytes(text);
  for (char& ch : bytes) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (code < 0x80) continue;
    const std::uint8_t byte = byteOfCode_[code - 0x80];
    if (byte == 0) return std::nullopt;
    ch = static_cast<char>(byte);
  }
  // Bytes that are UTF-8 would read as other text.
  if (!isAscii(bytes) && isUtf8(bytes)) return std::nullopt;
  return bytes;
}

std::string NameCharset::spelling(std::string_view text) const {
  if (isAscii(text)) return std::string(text);
  if (auto bytes = singleByteSpelling(text)) return *std::move(bytes);
  return toUtf8(text);
}

std::optional<std::string> NameCharset::otherSpelling(std::string_view text) const {
  if (isAscii(text) || !singleByteSpelling(text)) return std::nullopt;
  return toUtf8(text);
}

}  // namespace fp::cp850
