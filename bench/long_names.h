#pragma once
// The names the listing benches fill their directories with: long names as a folder of
// documents has them, sharing their first words, so that every one gets an alias and many
// aliases meet once their bases are cut for longer numbers.

#include <string>

namespace fp::bench {

inline std::string longName(int n) {
  static const char* const kWords[] = {"Quarterly", "report", "Holiday", "photos",  "Budget",
                                       "draft",     "Letter", "to",      "Invoice", "notes"};
  return std::string(kWords[n % 10]) + " " + kWords[(n / 10) % 10] + " " + kWords[(n / 100) % 10] +
         " number " + std::to_string(n) + " final.txt";
}

}  // namespace fp::bench
