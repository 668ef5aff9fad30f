/*
 * Joins directory and file name as text; an empty directory also gets the backslash, giving
 * \A.TXT.
 */
#include "selection/selected_path.h"

namespace fp::selection {

std::string selectedPath(std::string_view directoryPath, std::string_view fileName) {
  std::string path(directoryPath);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += fileName;
  return path;
}

}  // namespace fp::selection
