#pragma once
// The benches' numeric command-line arguments: a value that is no whole number, or lies outside
// what the option takes, ends the bench with a message rather than running on some other
// figure.
//
//   s.runs = fp::bench::wholeNumber<int>("--runs", value, 1);

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace fp::bench {

template <class T>
T wholeNumber(const std::string& option, const std::string& value, T least) {
  errno = 0;
  char* end = nullptr;
  const long long number = std::strtoll(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || errno == ERANGE || number < static_cast<long long>(least) ||
      static_cast<unsigned long long>(number) > std::numeric_limits<T>::max()) {
    std::fprintf(stderr, "%s takes a whole number of at least %lld, not \"%s\"\n", option.c_str(),
                 static_cast<long long>(least), value.c_str());
    std::exit(2);
  }
  return static_cast<T>(number);
}

}  // namespace fp::bench
