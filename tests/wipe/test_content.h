#pragma once
// What the wipe tests write and look for: content that no overwrite with spaces leaves behind,
// and whether a name is there at all (a dangling link counts).

#include <cstddef>
#include <filesystem>
#include <string>

namespace fp::testing {

inline std::string secret(std::size_t size) {
  std::string text(size, 'x');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

inline bool isThere(const std::filesystem::path& p) {
  return std::filesystem::exists(std::filesystem::symlink_status(p));
}

}  // namespace fp::testing
