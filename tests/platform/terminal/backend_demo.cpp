// A small program on the ncurses back end for its end-to-end tests and the terminal benchmark.
// It shows every colour pair and every code page 850 character and echoes each input event:
//   rows 2..17, columns 0..15: the hex digit of the foreground, in that foreground (column)
//     on that background (row);
//   rows 2..17, columns 20..35: the 256 codes, code = 16 * (row - 2) + (column - 20);
//   row 0, column 79: a digit that '+' counts up (a change of one cell and nothing else);
//   row 20: the latest event (a key of a flood marked FLOOD); row 21: how many events came;
//   the cursor stands at row 22, column 5, and 'v' hides or shows it.
// 's' keeps the program busy until input waits for it (at most 10 s), as work would while keys
// come, looking for them only once it is done; 'd' drops the input not handed out yet, as a box
// that opens does.
// 'q' ends the program normally; 'x' gives the terminal back, writes RESTORED and waits for a
// byte before ending; 'c' crashes it with SIGSEGV raised, 'f' with a real fault (a write to an
// unmapped page). With DEMO_HANDLER set, a SIGSEGV handler of its own is in place before the
// back end opens; it writes "HANDLER <signal> CODE <si_code>" and returns.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/screen/screen_buffer.h"
#include "platform/terminal/ncurses_backend.h"

namespace {

using fp::screen::ScreenBuffer;
using namespace fp::terminal;

const char* keyName(Key key) {
  static const char* const kNames[] = {"CHAR", "TAB",  "BACKTAB", "ENTER", "ESCAPE", "UP",
                                       "DOWN", "LEFT", "RIGHT",   "HOME",  "END",    "PGUP",
                                       "PGDN", "BKSP", "DELETE",  "F10"};
  return kNames[static_cast<int>(key)];
}

std::string describe(const InputEvent& event, Clock::time_point started) {
  char text[80];
  if (const KeyEvent* k = std::get_if<KeyEvent>(&event)) {
    std::snprintf(text, sizeof text, "KEY %s %02X%s%s", keyName(k->key), k->ch,
                  k->alt ? " ALT" : "", k->flood ? " FLOOD" : "");
  } else if (const MouseEvent* m = std::get_if<MouseEvent>(&event)) {
    static const char* const kKinds[] = {"PRESS", "RELEASE", "WHEELUP", "WHEELDOWN", "DRAG"};
    const bool timed = m->at >= started && m->at <= Clock::now();
    std::snprintf(text, sizeof text, "MOUSE %s %d AT %d,%d %s", kKinds[static_cast<int>(m->kind)],
                  m->button, m->row, m->col, timed ? "TIMED" : "UNTIMED");
  } else {
    std::snprintf(text, sizeof text, "RESIZE");
  }
  return text;
}

ScreenBuffer initialScreen() {
  ScreenBuffer s;
  s.text(0, 0, "BACKEND DEMO", fp::screen::kWhite, fp::screen::kBlue);
  s.put(0, 79, {'0', fp::screen::kYellow, fp::screen::kRed});
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      s.put(2 + bg, fg,
            {static_cast<std::uint8_t>("0123456789ABCDEF"[fg]), static_cast<std::uint8_t>(fg),
             static_cast<std::uint8_t>(bg)});
  for (int code = 0; code < 256; ++code)
    s.put(2 + code / 16, 20 + code % 16, {static_cast<std::uint8_t>(code), 7, 0});
  s.text(21, 0, "EVENTS 0", 7, 0);
  s.cursorRow = 22;
  s.cursorCol = 5;
  s.cursorVisible = true;
  return s;
}

// An address in the first page, which is never mapped; volatile, so that the write is made. An
// address that no object has is the point of it.
volatile int* volatile unmapped =
    reinterpret_cast<volatile int*>(std::uintptr_t{64});  // NOLINT(performance-no-int-to-ptr)

void onSegv(int sig, siginfo_t* info, void*) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "HANDLER %d CODE %d\r\n", sig, info->si_code);
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, text, static_cast<std::size_t>(n));
}

}  // namespace

int main() {
  if (std::getenv("DEMO_HANDLER") != nullptr) {
    struct sigaction handler {};
    handler.sa_sigaction = &onSegv;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGSEGV, &handler, nullptr);
  }
  std::string error;
  std::unique_ptr<NcursesBackend> backend = NcursesBackend::open(error);
  if (!backend) {
    std::fprintf(stderr, "backend_demo: %s\n", error.c_str());
    return 2;
  }
  const Clock::time_point started = Clock::now();
  ScreenBuffer screen = initialScreen();
  backend->present(screen);
  int events = 0;
  for (;;) {
    std::optional<InputEvent> event = backend->next(std::chrono::milliseconds(1000));
    if (!event) continue;
    if (const KeyEvent* k = std::get_if<KeyEvent>(&*event); k && k->key == Key::kChar && !k->alt) {
      switch (k->ch) {
        case 'q':
          return 0;  // the back end gives the terminal back on its way out
        case 'x': {
          backend->restore();
          std::fputs("RESTORED\n", stdout);
          std::fflush(stdout);
          char byte;
          return ::read(STDIN_FILENO, &byte, 1) == 1 ? 0 : 1;
        }
        case 'c':
          std::raise(SIGSEGV);
          return 1;
        case 'f':
          *unmapped = 1;
          return 1;
        case '+': {
          const fp::screen::Cell digit = screen.at(0, 79);
          screen.put(
              0, 79,
              {static_cast<std::uint8_t>('0' + (digit.ch - '0' + 1) % 10), digit.fg, digit.bg});
          backend->present(screen);
          continue;
        }
        case 'v':
          screen.cursorVisible = !screen.cursorVisible;
          break;
        case 'd':
          backend->discardPendingInput();
          break;
        case 's': {
          pollfd typed{STDIN_FILENO, POLLIN, 0};
          (void)poll(&typed, 1, 10'000);
          break;
        }
        default:
          break;
      }
    }
    ++events;
    screen.fill({20, 0, 2, 80}, {' ', 7, 0});
    screen.text(20, 0, describe(*event, started), 7, 0);
    screen.text(21, 0, "EVENTS " + std::to_string(events), 7, 0);
    backend->present(screen);
  }
}
