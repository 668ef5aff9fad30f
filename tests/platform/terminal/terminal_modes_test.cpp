/*
 * Checks what terminalModes makes of a terminal description, which it reaches only through a
 * callback that looks up one capability by name. The first test answers the lookups from small
 * hand-written maps and compares the complete switch-on and switch-off strings. The second answers
 * them from the terminfo entries installed on the host and compares just the three flags, so it
 * depends on those entries being present.
 */
#include "platform/terminal/terminal_modes.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

namespace fp::terminal {
namespace {

using Description = std::map<std::string, std::string>;

// A name missing from the map yields nullopt, so a case lists only the capabilities it is about.
TerminalModes modesOf(const Description& description) {
  return terminalModes([&](const char* name) -> std::optional<std::string> {
    const auto it = description.find(name);
    if (it == description.end()) return std::nullopt;
    return it->second;
  });
}

const std::string kClicksOn = "\x1b[?1000h\x1b[?1002h";
// Switches off in the reverse order of kClicksOn: 1000 then 1002 go on, 1002 then 1000 go off. The
// cases below nest further modes the same way, so 1006 goes on last and off first.
const std::string kClicksOff = "\x1b[?1002l\x1b[?1000l";

TEST(TerminalModes, EachModeOnlyWhereTheDescriptionHasIt) {
  const struct {
    const char* name;
    Description description;
    std::string on, off;
  } cases[] = {
      {"no mouse, no paste (vt100)", {{"cup", "\x1b[%i%p1%d;%p2%dH"}}, "", ""},
      {"a mouse in the older form (screen)", {{"kmous", "\x1b[M"}}, kClicksOn, kClicksOff},
      {"a mouse in the SGR form",
       {{"kmous", "\x1b[<"}},
       kClicksOn + "\x1b[?1006h",
       "\x1b[?1006l" + kClicksOff},
      {"the SGR form named by the mode string",
       {{"kmous", "\x1b[M"}, {"XM", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;"}},
       kClicksOn + "\x1b[?1006h",
       "\x1b[?1006l" + kClicksOff},
      {"the mode string without a mouse key names no mouse",
       {{"XM", "\x1b[?1006;1000%?%p1%{1}%=%th%el%;"}},
       "",
       ""},
      {"bracketed paste (tmux)",
       {{"kmous", "\x1b[M"},
        {"BE", "\x1b[?2004h"},
        {"BD", "\x1b[?2004l"},
        {"PS", "\x1b[200~"},
        {"PE", "\x1b[201~"}},
       kClicksOn + "\x1b[?2004h",
       "\x1b[?2004l" + kClicksOff},
      {"bracketed paste without its marks named",
       {{"BE", "\x1b[?2004h"}, {"BD", "\x1b[?2004l"}},
       "\x1b[?2004h",
       "\x1b[?2004l"},
      {"a switch on without its switch off", {{"BE", "\x1b[?2004h"}}, "", ""},
      {"a paste marked otherwise than the decoder reads",
       {{"BE", "\x1b[?2004h"}, {"BD", "\x1b[?2004l"}, {"PS", "\x1b[202~"}},
       "",
       ""},
  };
  for (const auto& c : cases) {
    const TerminalModes modes = modesOf(c.description);
    EXPECT_EQ(modes.on, c.on) << c.name;
    EXPECT_EQ(modes.off, c.off) << c.name;
  }
}

// The descriptions installed on this machine, read as the back end reads them.
TEST(TerminalModes, OfTheInstalledDescriptions) {
  const struct {
    const char* term;
    bool mouse, sgrMouse, bracketedPaste;
  } cases[] = {
      {"vt100", false, false, false},       {"vt220", false, false, false},
      {"xterm-256color", true, true, true}, {"screen", true, false, false},
      {"tmux-256color", true, false, true}, {"linux", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    int status = 0;
    // Given a status pointer, setupterm returns an error instead of ending the process, so a
    // missing entry fails its own row and the loop goes on.
    if (setupterm(c.term, STDOUT_FILENO, &status) != OK) {
      ADD_FAILURE() << "no description of " << c.term << " is installed";
      continue;
    }
    const TerminalModes modes = terminalModes([](const char* name) -> std::optional<std::string> {
      const char* value = tigetstr(const_cast<char*>(name));
      // tigetstr returns null for an absent capability and -1 cast to a pointer for a name that is
      // no string capability; neither may be read as a string.
      if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return std::nullopt;
      return std::string(value);
    });
    // tigetstr reads through cur_term, so it is freed only after the lookups, and before the next
    // round sets up another.
    del_curterm(cur_term);
    EXPECT_EQ(modes.mouse, c.mouse);
    EXPECT_EQ(modes.sgrMouse, c.sgrMouse);
    EXPECT_EQ(modes.bracketedPaste, c.bracketedPaste);
  }
}

}  // namespace
}  // namespace fp::terminal
