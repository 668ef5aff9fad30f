#pragma once
// The modes the back end turns on beyond what ncurses sets, each only where the terminal's
// description has it, and the sequences that turn them on and off again:
//
// - mouse reports, where the description names a mouse (kmous): clicks and releases (1000)
//   and movement with a button held (1002); in the SGR form (1006) where the description says
//   the terminal reports so (kmous is ESC [ <, or its XM mode string names 1006). A terminal
//   whose description names no mouse (vt100, vt220) gets no mouse mode at all.
// - bracketed paste, where the description has both its switches (BE, BD) and marks a paste
//   as the input decoder reads it (PS, PE, where given, are ESC [ 200 ~ and ESC [ 201 ~).
//
// `capability` answers a string capability of the description by its name (the extended ones
// too), nothing where the description lacks it.

#include <functional>
#include <optional>
#include <string>

namespace fp::terminal {

using CapabilityLookup = std::function<std::optional<std::string>(const char* name)>;

struct TerminalModes {
  bool mouse = false;
  bool sgrMouse = false;
  bool bracketedPaste = false;
  std::string on;   // written once the terminal is taken, and again after a stop
  std::string off;  // written before it is given back, in the reverse order
};

TerminalModes terminalModes(const CapabilityLookup& capability);

}  // namespace fp::terminal
