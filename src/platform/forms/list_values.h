#pragma once
// The values that the lists are given as paths and patterns, cleaned as the lists take them:
// letters upper-cased, blanks and tabs dropped, everything from "[" to the next "]" dropped (so
// that a drive value such as C: [SYSTEM] becomes C:).

#include <cstddef>
#include <string>
#include <string_view>

namespace fp::forms {

class ListSource;

// The longest value a list takes, which is the longest directory path the system writes.
inline constexpr std::size_t kListValueLimit = 128;

// A pattern: cleaned, at most 128 characters kept.
std::string cleanListValue(std::string_view value);

// A path: cleaned; 76 when nothing is left, and 76 when more than 128 characters are, because
// cutting a path names another directory (the cut of a deep ABCDEFGH.IJK is its sibling
// ABCDEFGH).
std::string cleanListPath(std::string_view value);

// The path a directory or file list starts on: the current directory of the current drive, or
// the list's caption as a path from there.
std::string startingListPath(ListSource& source, std::string_view caption);

}  // namespace fp::forms
