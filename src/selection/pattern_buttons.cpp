#include "selection/pattern_buttons.h"

namespace fp::selection {

void patternButtonClick(const Controls& c, std::size_t button) {
  c.File1.setPattern(kPatternButtons.at(button).pattern);
}

}  // namespace fp::selection
