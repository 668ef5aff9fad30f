#pragma once
// The names the listing benches fill their directories with, in two shapes:
//   - long names as a folder of documents has them, sharing their first words, so that every
//     one gets an alias and many aliases meet once their bases are cut for longer numbers;
//   - names as a camera export or a log rotation makes them: the same words in all, then a
//     zero-padded number.

#include <cstdio>
#include <string>

namespace fp::bench {

inline std::string longName(int n) {
  static const char* const kWords[] = {"Quarterly", "report", "Holiday", "photos",  "Budget",
                                       "draft",     "Letter", "to",      "Invoice", "notes"};
  return std::string(kWords[n % 10]) + " " + kWords[(n / 10) % 10] + " " + kWords[(n / 100) % 10] +
         " number " + std::to_string(n) + " final.txt";
}

inline std::string numberedName(int n) {
  char name[64];
  std::snprintf(name, sizeof name, "a long file name number %06d.txt", n);
  return name;
}

// A shape of names, by what the benches print for it.
struct NameShape {
  const char* what;
  std::string (*nameOf)(int);
};

inline constexpr NameShape kNameShapes[] = {
    {"long names (documents)", &longName},
    {"numbered names (camera export)", &numberedName},
};

}  // namespace fp::bench
