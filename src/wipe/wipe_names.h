#pragma once
// The names a wipe works with: the path as typed, trimmed of its spaces, and the bare file name
// and the directory part of it, as the warning cuts a long path; and the host name of the
// buffer file, which the wipe finds beside the file it pinned (no step forms a path from the
// typed text).

#include <string>
#include <string_view>

namespace fp::wipe {

inline constexpr std::string_view kBufferFileName = "SCRIVOLD.BFR";

// Without the spaces (32) at the start and at the end; tabs and the like stay.
std::string trimSpaces(std::string_view text);

// What follows the last separator (backslash or slash); the whole path when it holds none.
std::string_view bareFileName(std::string_view path);

// The path without its bare file name: it keeps its trailing separator, and it is empty when the
// path holds none.
std::string_view directoryPart(std::string_view path);

}  // namespace fp::wipe
