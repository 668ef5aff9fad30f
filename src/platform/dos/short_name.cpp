#include "platform/dos/short_name.h"

#include <array>

#include "platform/codepage/upper_case.h"

namespace fp::disk {
namespace {

// The codes no name part may hold, as a table: every character of every name passes here.
constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> forbidden{};
  for (int code = 0; code < 32; ++code) forbidden[code] = true;
  forbidden[127] = true;
  for (char ch : std::string_view("\"+,/:;<=>[\\]|"))
    forbidden[static_cast<unsigned char>(ch)] = true;
  return forbidden;
}();

}  // namespace

bool isForbiddenNameChar(std::uint8_t code) {
  return kForbidden[code];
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

std::optional<std::string> naturalShortName(std::string_view hostName,
                                            const cp850::NameCharset& names) {
  // Twelve characters at most, none longer than three bytes in UTF-8 (code page 850 has no
  // character beyond U+FFFF): longer host names are no short names, whatever they hold.
  if (hostName.empty() || hostName.size() > 36) return std::nullopt;
  // Nor is a name of plain ASCII longer than twelve bytes: most long names end here, undecoded.
  if (hostName.size() > 12 && cp850::NameCharset::isAscii(hostName)) return std::nullopt;
  auto text = names.read(hostName);
  if (!text) return std::nullopt;
  std::string upper = upperCase(*text);
  if (!isShortName(upper)) return std::nullopt;
  return upper;
}

AliasBasis aliasBasis(std::string_view hostName, const cp850::NameCharset& names) {
  // The extension follows the last dot, unless that dot ends the name or only dots and blanks
  // stand before it (".profile" has no extension: its base is PROFILE). Dots and blanks are
  // single bytes that no UTF-8 sequence holds, so the bytes tell where they stand.
  std::size_t dot = hostName.rfind('.');
  if (dot != std::string_view::npos &&
      (dot + 1 == hostName.size() || hostName.find_first_not_of(". ") >= dot))
    dot = std::string_view::npos;
  // One code page 850 character (or "_") per host character, upper-cased, blanks and dots
  // dropped, every character that a DOS name cannot hold as "_"; only as many as the basis
  // keeps are decoded, in the way the whole name reads.
  const auto reading = names.readingOf(hostName);
  const auto take = [&](std::string_view part, std::size_t most, std::string& out) {
    names.readEach(part, reading, [&](std::optional<std::uint8_t> code) {
      const std::uint8_t upper = code ? upperCase(*code) : '_';
      if (upper != ' ' && upper != '.')
        out += isForbiddenNameChar(upper) || isWildcard(upper) ? '_' : static_cast<char>(upper);
      return out.size() < most;
    });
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
