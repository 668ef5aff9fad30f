#include "selection/pattern_buttons.h"

#include "conditions/failure_handler.h"

namespace fp::selection {

void patternButtonClick(const Controls& c, std::size_t button) {
  // The listed directory may have gone (its medium taken out, the directory removed): that is
  // reported, and the program goes on, as after a failed change of directory.
  FailureHandler onFailure;
  if (const auto number =
          onFailure.run([&] { c.File1.setPattern(kPatternButtons.at(button).pattern); })) {
    onFailure.handle([&] { c.toolkit.reportCondition(*number); });
    onFailure.resume();
  }
}

}  // namespace fp::selection
