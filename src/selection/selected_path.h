#pragma once
// The selected path: a directory path and a file name joined by one backslash. A root path
// (C:\) already ends with its backslash and takes the name straight after it.

#include <string>
#include <string_view>

namespace fp::selection {

std::string selectedPath(std::string_view directoryPath, std::string_view fileName);

}  // namespace fp::selection
