#pragma once
// DOS paths as the system writes them: C:\ for a root, C:\DOCS\OLD below it.

#include <cstddef>
#include <string>
#include <string_view>

namespace fp::disk {

// The longest directory path the system writes, and the longest value a list takes.
inline constexpr std::size_t kDosPathLimit = 128;

// A directory path and a name joined by one backslash. A root (C:\) already ends with its
// backslash and takes the name straight after it; an empty name leaves the directory and its
// backslash.
inline std::string joinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += name;
  return path;
}

}  // namespace fp::disk
