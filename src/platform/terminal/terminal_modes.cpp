/*
 * Builds the strings that switch mouse reports and bracketed paste on and off from a terminal's
 * description. The capabilities settle the flags first, and the flags then decide which sequences
 * are appended. Nothing is written to a terminal here.
 */
#include "platform/terminal/terminal_modes.h"

#include <string_view>

namespace fp::terminal {
namespace {

// What a terminal sends around a paste, as the input decoder knows it.
constexpr std::string_view kPasteStart = "\x1b[200~";
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Each mouse mode, as {on, off}, in the order they are turned on.
struct ModeSwitch {
  std::string_view on;
  std::string_view off;
};
constexpr ModeSwitch kClicks{"\x1b[?1000h", "\x1b[?1000l"};
constexpr ModeSwitch kDrags{"\x1b[?1002h", "\x1b[?1002l"};
constexpr ModeSwitch kSgrReports{"\x1b[?1006h", "\x1b[?1006l"};

// Any other kmous leaves the answer to XM, where finding 1006 anywhere is enough.
bool sgrNamed(const CapabilityLookup& capability) {
  const std::optional<std::string> key = capability("kmous");
  if (key && *key == "\x1b[<") return true;
  const std::optional<std::string> modes = capability("XM");
  return modes && modes->find("1006") != std::string::npos;
}

// A capability present but empty fails, unlike an absent one.
bool isOrAbsent(const std::optional<std::string>& value, std::string_view expected) {
  return !value || *value == expected;
}

}  // namespace

TerminalModes terminalModes(const CapabilityLookup& capability) {
  TerminalModes modes;
  const std::optional<std::string> key = capability("kmous");
  modes.mouse = key && !key->empty();
  modes.sgrMouse = modes.mouse && sgrNamed(capability);
  const std::optional<std::string> pasteOn = capability("BE");
  const std::optional<std::string> pasteOff = capability("BD");
  modes.bracketedPaste = pasteOn && !pasteOn->empty() && pasteOff && !pasteOff->empty() &&
                         isOrAbsent(capability("PS"), kPasteStart) &&
                         isOrAbsent(capability("PE"), kPasteEnd);

  // Kept apart so that paste, turned on last, goes off first: with everything present, on is 1000,
  // 1002, 1006, BE and off is BD, 1006, 1002, 1000.
  std::string offMouse;
  if (modes.mouse) {
    modes.on.append(kClicks.on).append(kDrags.on);
    if (modes.sgrMouse) {
      modes.on.append(kSgrReports.on);
      offMouse.append(kSgrReports.off);
    }
    offMouse.append(kDrags.off).append(kClicks.off);
  }
  if (modes.bracketedPaste) {
    // The flag implies that both optionals hold a value.
    modes.on += *pasteOn;
    modes.off += *pasteOff;
  }
  modes.off += offMouse;
  return modes;
}

}  // namespace fp::terminal
