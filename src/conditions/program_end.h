#pragma once
// The one way the program ends: runs the program's body and turns what ends it into the exit
// status. The terminal is given back first, then a condition that reached no failure handler
// has its text written on a line of its own, and the status is 255.

#include <cstdio>
#include <functional>

namespace fp {

int runProgram(const std::function<void()>& body, const std::function<void()>& giveBackTerminal,
               std::FILE* textOut = stderr);

}  // namespace fp
