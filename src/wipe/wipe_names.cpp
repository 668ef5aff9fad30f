/*
 * Cuts paths as text alone; the returned views point into the caller's characters, which must
 * outlive them.
 */
#include "wipe/wipe_names.h"

namespace fp::wipe {

std::string trimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  // Empty or all spaces: going on would make substr throw at npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string_view bareFileName(std::string_view path) {
  // Both separators: the name rules take the slash as one.
  const auto slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view directoryPart(std::string_view path) {
  // C:\WORK\A.TXT: 13 less 5 keeps the 8 of C:\WORK\.
  return path.substr(0, path.size() - bareFileName(path).size());
}

}  // namespace fp::wipe
