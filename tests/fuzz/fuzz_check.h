#pragma once
// A fuzz target's own checks: a property that does not hold ends the run as a crash, which
// libFuzzer reports with the input that broke it.

#include <cstdlib>

namespace fp::fuzz {

inline void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace fp::fuzz
