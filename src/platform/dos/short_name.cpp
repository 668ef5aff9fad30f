#include "platform/dos/short_name.h"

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
  // The extension follows the last dot, unless that dot ends the name or only dots and blanks
  // stand before it (".profile" has no extension: its base is PROFILE). Dots and blanks are
  // single bytes that no UTF-8 sequence holds, so the bytes tell where they stand.
  std::size_t dot = hostName.rfind('.');
  if (dot != std::string_view::npos &&
      (dot + 1 == hostName.size() || hostName.find_first_not_of(". ") >= dot))
    dot = std::string_view::npos;
  // One code page 850 character (or "_") per host character, upper-cased, blanks and dots
  // dropped, every character that a DOS name cannot hold as "_"; only as many as the basis
  // keeps are decoded.
  const auto take = [&](std::string_view part, std::size_t most, std::string& out) {
    for (std::size_t at = 0; at < part.size() && out.size() < most;) {
      const auto code = nextCharacter(part, at);
      const std::uint8_t upper = code ? upperCase(*code) : '_';
      if (upper == ' ' || upper == '.') continue;
      out += isForbiddenNameChar(upper) || isWildcard(upper) ? '_' : static_cast<char>(upper);
    }
  };
  AliasBasis basis;
  take(hostName.substr(0, dot), 8, basis.base);
  if (dot != std::string_view::npos) take(hostName.substr(dot + 1), 3, basis.extension);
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
