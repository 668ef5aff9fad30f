#pragma once
// Host paths as the disk layer builds them while it walks down from a drive's root.

#include <string>
#include <string_view>

namespace fp::disk {

// A host directory path and a name joined by one slash ("/" and "a" give "/a").
inline std::string joinHostPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace fp::disk
