#pragma once
// The six pattern buttons of Frame1 and the file name pattern each sets on File1. A condition
// raised while File1 re-reads its listing (the medium of the listed directory taken out) is
// reported with OK alone, and File1 keeps its pattern and listing.

#include <array>
#include <string_view>

#include "selection/controls.h"

namespace fp::selection {

struct PatternButton {
  std::string_view control;
  std::string_view caption;
  std::string_view pattern;
};

inline constexpr std::array<PatternButton, 6> kPatternButtons{{
    {"Option1", " *.*", "*.*"},
    {"Option2", ".TXT", "*.TXT"},
    {"Option3", ".DOC", "*.DOC"},
    {"Option4", ".WRI", "*.WRI"},
    {"Option5", ".EXE", "*.EXE"},
    {"Option6", ".COM", "*.COM"},
}};

// The click of the button kPatternButtons[button]: sets its pattern on File1, which re-reads
// its listing only when the pattern differs. selwipe is left as it is.
void patternButtonClick(const Controls& c, std::size_t button);

}  // namespace fp::selection
