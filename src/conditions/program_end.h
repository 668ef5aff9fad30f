#pragma once
// The one way the program ends: runs the program's body and turns what ends it into the exit
// status. The terminal is given back first in every case, then:
// - a condition that reached no failure handler has its text written on a line of its own, and
//   the status is 255;
// - an end by a signal that had to wait (ProgramEnd::signal) ends the process by that signal;
// - an exception that nothing handled (here, or one that reaches std::terminate while the body
//   runs) has its message written, and the status is kInternalErrorStatus.

#include <cstdio>
#include <exception>
#include <functional>

namespace fp {

// The exit status when the program ends by a failure of its own (an exception it does not
// handle), as sysexits.h numbers an internal software error.
inline constexpr int kInternalErrorStatus = 70;

// Writes the message of an exception that nothing handled (or of an end without one) on
// `textOut` and returns kInternalErrorStatus.
int reportInternalError(const std::exception_ptr& escaped, std::FILE* textOut = stderr);

int runProgram(const std::function<void()>& body, const std::function<void()>& giveBackTerminal,
               std::FILE* textOut = stderr);

}  // namespace fp
