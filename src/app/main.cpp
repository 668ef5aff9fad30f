#include <cstdio>

#include "conditions/program_end.h"

int main() {
  return fp::runProgram(
      [] { std::fputs("filepurge: the main form is not built yet\n", stderr); }, [] {});
}
