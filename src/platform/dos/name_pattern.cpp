/*
 * Patterns and names are brought into the same eleven-character layout, patterns once at
 * construction and a name at each match, so matching is a plain comparison position by position.
 */
#include "platform/dos/name_pattern.h"

namespace fp::disk {
namespace {

// Fills one field (base or extension) from text, with "*" standing for "?" up to its end.
void fill(char* field, std::size_t width, std::string_view text) {
  std::size_t at = 0;
  for (char ch : text) {
    if (at == width) break;
    if (ch == '*') {
      while (at < width) field[at++] = '?';
      break;
    }
    field[at++] = ch;
  }
  while (at < width) field[at++] = ' ';
}

// Splits at the first dot, so any later dot lands in the extension field.
std::array<char, 11> fields(std::string_view name) {
  std::array<char, 11> out{};
  const auto dot = name.find('.');
  fill(out.data(), 8, name.substr(0, dot));
  fill(out.data() + 8, 3, dot == name.npos ? std::string_view{} : name.substr(dot + 1));
  return out;
}

}  // namespace

NamePattern::NamePattern(std::string_view patterns) {
  for (;;) {
    const auto semicolon = patterns.find(';');
    const auto one = patterns.substr(0, semicolon);
    if (!one.empty()) patterns_.push_back(fields(one));
    if (semicolon == patterns.npos) break;
    patterns = patterns.substr(semicolon + 1);
  }
}

bool NamePattern::matches(std::string_view shortName) const {
  const auto name = fields(shortName);
  for (const auto& pattern : patterns_) {
    bool all = true;
    for (std::size_t i = 0; i < name.size() && all; ++i) {
      // Padding takes part in the comparison: A? matches A and AB, but not ABC, whose C meets a
      // blank.
      all = pattern[i] == '?' || pattern[i] == name[i];
    }
    if (all) return true;
  }
  return false;
}

}  // namespace fp::disk
