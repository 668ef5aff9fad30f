#pragma once
// The DOS wildcard matching of short names. Each pattern is laid out like a name in a directory
// entry, eight characters of base and three of extension padded with blanks: "*" fills the
// rest of its field with "?", and "?" matches any character or the padding. So "*.*" matches
// every name, with a dot or without, "*.TXT" the names with extension TXT, and "*" only the
// names without an extension. Several patterns may be given, separated by semicolons.

#include <array>
#include <string_view>
#include <vector>

namespace fp::disk {

class NamePattern {
 public:
  // `patterns` is code page 850 and upper case; empty parts between semicolons match nothing.
  explicit NamePattern(std::string_view patterns);

  bool matches(std::string_view shortName) const;

 private:
  using Fields = std::array<char, 11>;
  std::vector<Fields> patterns_;
};

}  // namespace fp::disk
