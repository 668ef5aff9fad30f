#include "platform/disk/short_name.h"

#include <array>

#include "platform/codepage/cp850.h"
#include "platform/codepage/upper_case.h"

namespace fp::disk {
namespace {

constexpr std::string_view kForbidden = "\"+,/:;<=>[\\]|";

// One character of a host name in code page 850, or nothing for an invalid UTF-8 sequence or a
// character that the code page lacks; `at` moves past what was read (one byte when the sequence
// is not well formed, the whole sequence when it is but stands for no character).
std::optional<std::uint8_t> nextCharacter(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<std::uint8_t>(utf8[at]);
  if (lead < 0x80) {  // ASCII is the same in code page 850; most names are nothing else
    ++at;
    return lead;
  }
  const cp850::Utf8Sequence sequence = cp850::readUtf8(utf8.substr(at));
  at += sequence.wellFormed ? sequence.length : 1;
  return sequence.character ? cp850::fromUnicode(*sequence.character) : std::nullopt;
}

}  // namespace

bool isForbiddenNameChar(std::uint8_t code) {
  return code < 32 || code == 127 || kForbidden.find(static_cast<char>(code)) != kForbidden.npos;
}

bool isDeviceName(std::string_view base) {
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$"};
  for (auto device : kDevices) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

bool isShortName(std::string_view name) {
  const auto dot = name.find('.');
  const auto base = name.substr(0, dot);
  const auto extension = dot == name.npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != name.npos && extension.empty()) return false;
  for (char ch : name.substr(0, base.size())) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (isForbiddenNameChar(code) || isWildcard(code) || ch == ' ' || ch == '.') return false;
    if (upperCase(code) != code) return false;
  }
  for (char ch : extension) {
    const auto code = static_cast<std::uint8_t>(ch);
    if (isForbiddenNameChar(code) || isWildcard(code) || ch == ' ' || ch == '.') return false;
    if (upperCase(code) != code) return false;
  }
  return !isDeviceName(base);
}

std::optional<std::string> naturalShortName(std::string_view hostName) {
  // Twelve characters at most, none longer than three bytes in UTF-8 (code page 850 has no
  // character beyond U+FFFF): longer host names are no short names, whatever they hold.
  if (hostName.empty() || hostName.size() > 36) return std::nullopt;
  auto text = cp850::fromUtf8(hostName);
  if (!text) return std::nullopt;
  std::string upper = upperCase(*text);
  if (!isShortName(upper)) return std::nullopt;
  return upper;
}

AliasBasis aliasBasis(std::string_view hostName) {
  // Decode first, one code page 850 character (or "_") per host character.
  std::string text;
  for (std::size_t at = 0; at < hostName.size();) {
    auto code = nextCharacter(hostName, at);
    text += code ? static_cast<char>(upperCase(*code)) : '_';
  }
  // The extension follows the last dot, unless that dot ends the name or only dots and blanks
  // stand before it (".profile" has no extension: its base is PROFILE).
  std::size_t dot = text.rfind('.');
  if (dot != std::string::npos) {
    const bool last = dot + 1 == text.size();
    const bool onlyDotsBefore = text.find_first_not_of(". ") >= dot;
    if (last || onlyDotsBefore) dot = std::string::npos;
  }
  auto shortChar = [](char ch) {
    const auto code = static_cast<std::uint8_t>(ch);
    return isForbiddenNameChar(code) || isWildcard(code) ? '_' : ch;
  };
  AliasBasis basis;
  const std::string_view all = text;
  for (char ch : all.substr(0, dot)) {
    if (ch == ' ' || ch == '.') continue;
    if (basis.base.size() < 8) basis.base += shortChar(ch);
  }
  if (dot != std::string::npos) {
    for (char ch : all.substr(dot + 1)) {
      if (ch == ' ' || ch == '.') continue;
      if (basis.extension.size() < 3) basis.extension += shortChar(ch);
    }
  }
  if (basis.base.empty()) basis.base = "_";
  return basis;
}

std::string aliasName(const AliasBasis& basis, std::uint32_t number) {
  const std::string tail = "~" + std::to_string(number);
  std::string name = basis.base.substr(0, tail.size() >= 8 ? 0 : 8 - tail.size()) + tail;
  if (!basis.extension.empty()) name += "." + basis.extension;
  return name;
}

}  // namespace fp::disk
