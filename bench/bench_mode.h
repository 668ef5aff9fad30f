#pragma once
// The benchmarks' two modes: the full figures (make bench), or with FILEPURGE_BENCH_QUICK=1 in
// the environment small sizes and one round, so that CI runs every bench once and a broken one
// fails it (make bench-quick).

#include <cstdlib>
#include <string_view>

namespace fp::bench {

inline bool quickMode() {
  const char* quick = std::getenv("FILEPURGE_BENCH_QUICK");
  return quick != nullptr && *quick != '\0' && std::string_view(quick) != "0";
}

// The full figure, or the quick one in the quick mode.
template <class T>
T sized(T full, T quick) {
  return quickMode() ? quick : full;
}

}  // namespace fp::bench
