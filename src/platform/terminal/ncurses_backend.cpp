#include "platform/terminal/ncurses_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/codepage/cp850.h"
#include "platform/terminal/colour_map.h"
#include "platform/terminal/locale_charset.h"
#include "platform/terminal/narrow_glyphs.h"

namespace fp::terminal {
namespace {

// The back end that holds the terminal. The exit hook can reach it only through a static;
// open() refuses a second back end, so there is never more than one.
NcursesBackend* g_open = nullptr;

// Whether tigetstr() found a string: it answers null for a capability the description lacks
// and the address -1 for a name that is no string capability.
bool isString(const char* capability) {
  return capability != nullptr && reinterpret_cast<std::intptr_t>(capability) != -1;
}

// A terminfo capability without its padding marks ($<5>), or `fallback` when the terminal
// description lacks it.
std::string capability(const char* name, std::string_view fallback) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (!isString(value)) return std::string(fallback);
  std::string out;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// A string capability of the terminal's description (the extended ones too), nothing where it
// lacks it.
std::optional<std::string> describedString(const char* name) {
  if (!isString(tigetstr(const_cast<char*>(name)))) return std::nullopt;
  return capability(name, "");
}

// Whether the terminal described by `term` can show the screen at all: it must place the cursor
// anywhere and clear the screen. Asked before newterm(), so that nothing reaches a terminal that
// is refused and nothing is read from its keyboard.
bool canShowTheScreen(const char* term, std::string& error) {
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    error = status == -1 ? std::string("no terminal descriptions (terminfo) are installed")
                         : std::string("unknown terminal type \"") + term + "\"";
    return false;
  }
  const bool addressing = isString(tigetstr(const_cast<char*>("cup")));
  const bool clearing = isString(tigetstr(const_cast<char*>("clear")));
  del_curterm(cur_term);
  if (addressing && clearing) return true;
  error = std::string("terminal \"") + term + "\" cannot " +
          (addressing ? "clear the screen"
           : clearing ? "place the cursor"
                      : "place the cursor or clear the screen");
  return false;
}

// The screen's last row holds only the desktop: 24 rows show everything there is to see.
constexpr int kNeededRows = screen::kRowsInUse;
constexpr int kNeededColumns = screen::kColumns;

void closeAll(std::initializer_list<int*> fds) {
  for (int* fd : fds) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// The rows of the screen the terminal has room for.
int rowsShown() {
  return std::min(screen::kRows, LINES);
}

}  // namespace

std::unique_ptr<NcursesBackend> NcursesBackend::open(std::string& error) {
  if (g_open != nullptr) {
    error = "the terminal is already in use by another back end";
    return nullptr;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the kind of terminal is unknown";
    return nullptr;
  }
  std::unique_ptr<NcursesBackend> backend(new NcursesBackend());
  if (!backend->start(error)) return nullptr;
  return backend;
}

bool NcursesBackend::start(std::string& error) {
  // The terminal speaks the character set of the locale, as every program on it does: ncursesw
  // writes in it, and the keyboard's characters come in it.
  std::setlocale(LC_CTYPE, "");
  const LocaleCharset charset = localeCharset();
  decoder_ = InputDecoder(charset.input);
  if (!canShowTheScreen(std::getenv("TERM"), error)) return false;

  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  // ncurses is given a descriptor of the terminal of its own, through which it sets the modes;
  // a memory file (a file of no name where the system has none) then takes the terminal's place
  // under it, and what ncurses writes is sent on from there without ever waiting for the
  // terminal.
  cursesBuffer_ = memfd_create("filepurge-screen", MFD_CLOEXEC);
  if (cursesBuffer_ < 0) cursesBuffer_ = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  const int cursesFd = cursesBuffer_ < 0 ? -1 : fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  cursesFile_ = cursesFd < 0 ? nullptr : fdopen(cursesFd, "w");
  if (cursesFile_ == nullptr) {
    error = std::string("cannot make the screen's buffer: ") + std::strerror(errno);
    if (cursesFd >= 0) ::close(cursesFd);
    closeAll({&cursesBuffer_, &wake_[0], &wake_[1]});
    return false;
  }
  output_.open(STDOUT_FILENO);
  rescue_.setOutput(output_.fd(),
                    output_.sameTerminalAs(STDERR_FILENO) ? output_.fd() : STDERR_FILENO);

  // Our handlers come before newterm(): ncurses then leaves these signals alone. It would put its
  // own in place of the default ones, and ignore SIGTSTP during every update of the screen.
  // They do nothing until the way back is ready.
  rescue_.install(wake_[1]);
  curses_ = newterm(nullptr, cursesFile_, stdin);
  if (curses_ == nullptr) {
    error = std::string("unknown terminal type \"") + std::getenv("TERM") + "\"";
    rescue_.remove();
    rescue_.setOutput(STDOUT_FILENO, STDERR_FILENO);
    output_.close();
    std::fclose(cursesFile_);
    cursesFile_ = nullptr;
    closeAll({&cursesBuffer_, &wake_[0], &wake_[1]});
    return false;
  }
  set_term(curses_);
  setUpGlyphs(charset);

  // Only what the terminal's description has: a terminal without an alternate screen (linux,
  // vt220) must not be switched to one on a continue, nor told to leave one that it never
  // entered. The cursor is shown last, after the screen is left.
  modes_ = terminalModes(&describedString);
  const std::string reset =
      modes_.off + capability("sgr0", "") + capability("rmcup", "") + capability("cnorm", "");
  const std::string enter = capability("smcup", "") + capability("civis", "") + modes_.on;
  active_ = true;
  g_open = this;
  rescue_.arm(reset, enter);

  raw();
  noecho();
  nonl();
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // Input is read here, not by ncurses: an update must never stop half-way for waiting input.
  typeahead(-1);
  setUpColours();
  rescue_.keepProgramModes();
  // The modes are set: from here on ncurses writes into the memory file (and sets the modes
  // there in vain: restore() puts them back itself).
  dup3(cursesBuffer_, fileno(cursesFile_), O_CLOEXEC);

  tooSmall_ = LINES < kNeededRows || COLS < kNeededColumns;
  resizesTaken_ = rescue_.resizes.load();
  if (winsize size{}; ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    takenRows_ = size.ws_row;
    takenColumns_ = size.ws_col;
  }
  curs_set(0);
  cursorShown_ = 0;
  if (tooSmall_) paintNotice();
  refresh();
  output_.add(takeCursesOutput());
  output_.add(modes_.on);
  output_.send(std::chrono::milliseconds(0));
  static bool exitHookInstalled = false;
  if (!exitHookInstalled) exitHookInstalled = std::atexit(&NcursesBackend::restoreAtExit) == 0;
  return true;
}

NcursesBackend::~NcursesBackend() {
  restore();
}

void NcursesBackend::setUpGlyphs(const LocaleCharset& charset) {
  if (charset.utf8) {
    for (int code = 0; code < 256; ++code)
      glyphs_[static_cast<std::size_t>(code)] = {
          static_cast<wchar_t>(cp850::glyph(static_cast<std::uint8_t>(code))), false};
    return;
  }
  const std::array<NarrowGlyph, 256> narrow = narrowGlyphs(charset.has);
  for (std::size_t code = 0; code < narrow.size(); ++code)
    glyphs_[code] = {static_cast<wchar_t>(narrow[code].ch),
                     narrow[code].kind == NarrowGlyph::Kind::kLineDrawing};
}

void NcursesBackend::setUpColours() {
  depth_ = ColourDepth::kNone;
  // Without colours an access key's letter is marked by an attribute the terminal has.
  markAttribute_ = isString(tigetstr(const_cast<char*>("smul")))   ? A_UNDERLINE
                   : isString(tigetstr(const_cast<char*>("bold"))) ? A_BOLD
                                                                   : A_NORMAL;
  if (!has_colors() || start_color() == ERR) return;
  // Pair 0 is the terminal's own colours: for the notice, the area beyond the 80 x 25 screen,
  // and the state each update ends in.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 257) {
    depth_ = ColourDepth::kSixteen;
    for (std::uint8_t fg = 0; fg < 16; ++fg)
      for (std::uint8_t bg = 0; bg < 16; ++bg)
        init_pair(static_cast<short>(1 + fg * 16 + bg), static_cast<short>(ansiColour(fg)),
                  static_cast<short>(ansiColour(bg)));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Pair 0 cannot be set, and eight-colour terminals often have no more than 64 pairs: black
    // on black goes without one (see drawCell).
    depth_ = ColourDepth::kEight;
    for (std::uint8_t fg = 0; fg < 8; ++fg)
      for (std::uint8_t bg = 0; bg < 8; ++bg)
        if (fg * 8 + bg != 0)
          init_pair(static_cast<short>(fg * 8 + bg), static_cast<short>(ansiColour(fg)),
                    static_cast<short>(ansiColour(bg)));
  }
}

void NcursesBackend::drawCell(int row, int col, const screen::Cell& cell) {
  const Glyph& glyph = glyphs_[cell.ch];
  wchar_t text[2] = {glyph.ch, L'\0'};
  // The line-drawing set by its letter: ncurses writes what the terminal has for it.
  attr_t attrs = glyph.lineDrawing ? A_ALTCHARSET : A_NORMAL;
  short pair = 0;
  switch (depth_) {
    case ColourDepth::kSixteen:
      pair = static_cast<short>(1 + (cell.fg & 15) * 16 + (cell.bg & 15));
      break;
    case ColourDepth::kEight:
      pair = static_cast<short>((cell.fg & 7) * 8 + (cell.bg & 7));
      if (cell.fg & 8) attrs |= A_BOLD;
      // Black on black shows nothing but its background: a blank in light grey on black.
      // Dark grey (bold black) on black keeps its character in the terminal's own colours.
      if (pair == 0 && cell.fg == screen::kBlack) {
        text[0] = L' ';
        attrs &= ~A_ALTCHARSET;
        pair = static_cast<short>(7 * 8);
      }
      break;
    case ColourDepth::kNone:
      if (cell.bg != screen::kBlack) attrs |= A_REVERSE;
      if (cell.marked) attrs |= attr_t{markAttribute_};
      break;
  }
  cchar_t c;
  setcchar(&c, text, attrs, pair, nullptr);
  // The _wchnstr form neither moves the cursor nor wraps, so the bottom right cell is safe.
  mvwadd_wchnstr(stdscr, row, col, &c, 1);
}

void NcursesBackend::present(const screen::ScreenBuffer& s) {
  wanted_ = s;
  haveWanted_ = true;
  if (!active_) return;
  if (rescue_.continued)
    takeWake();  // taken again after a stop: the size may have changed meanwhile
  else
    paint();
}

void NcursesBackend::paint() {
  // While stopped or in the background the terminal is not ours to draw on.
  if (tooSmall_ || !haveWanted_ || !rescue_.holding) return;
  if (!terminalKeepsUp()) return;
  const bool all = repaintAll_ || !shown_;
  if (all) wclear(stdscr);  // the next refresh clears the terminal, whatever it showed
  for (int row = 0; row < rowsShown(); ++row)
    for (int col = 0; col < screen::kColumns; ++col) {
      const screen::Cell& cell = wanted_.at(row, col);
      if (all || !(shown_->at(row, col) == cell)) drawCell(row, col, cell);
    }
  shown_ = wanted_;
  repaintAll_ = false;
  placeCursor(wanted_);
  wrefresh(stdscr);
  sendCursesOutput();
}

std::string_view NcursesBackend::takeCursesOutput() {
  const off_t end = lseek(cursesBuffer_, 0, SEEK_CUR);
  if (end <= 0) return {};
  cursesBytes_.resize(static_cast<std::size_t>(end));
  std::size_t got = 0;
  while (got < cursesBytes_.size()) {
    const ssize_t n = pread(cursesBuffer_, cursesBytes_.data() + got, cursesBytes_.size() - got,
                            static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // ncurses's descriptor shares the offset: it writes from the start again.
  [[maybe_unused]] const int emptied = ftruncate(cursesBuffer_, 0);
  lseek(cursesBuffer_, 0, SEEK_SET);
  return {cursesBytes_.data(), got};
}

void NcursesBackend::sendCursesOutput() {
  output_.add(takeCursesOutput());
  output_.send(std::chrono::milliseconds(0));
}

// A terminal that has not taken what was sent to it is sent no further screen: the screens
// presented meanwhile are dropped (framesDropped_), to be made good once it has taken it all.
bool NcursesBackend::terminalKeepsUp() {
  sendCursesOutput();
  if (!output_.empty()) {
    framesDropped_ = true;
    return false;
  }
  return true;
}

// The terminal has taken all that was sent: the screen presented last, or the notice, goes
// now in place of those dropped meanwhile, as what changed since the screen the terminal has.
void NcursesBackend::makeGoodDroppedFrames() {
  if (!framesDropped_ || !terminalKeepsUp()) return;
  framesDropped_ = false;
  if (tooSmall_)
    paintNotice();
  else
    paint();
}

void NcursesBackend::placeCursor(const screen::ScreenBuffer& s) {
  const bool visible = s.cursorVisible && s.cursorRow >= 0 && s.cursorRow < rowsShown() &&
                       s.cursorCol >= 0 && s.cursorCol < screen::kColumns;
  if (visible) wmove(stdscr, s.cursorRow, s.cursorCol);
  if (cursorShown_ != (visible ? 1 : 0)) {
    curs_set(visible ? 1 : 0);
    cursorShown_ = visible ? 1 : 0;
  }
  leaveok(stdscr, visible ? FALSE : TRUE);
}

void NcursesBackend::paintNotice() {
  if (!rescue_.holding || sizeless_) return;
  if (!terminalKeepsUp()) return;
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  // In upper case, as all of the system's own texts are.
  const std::string notice[] = {
      "THIS PROGRAM NEEDS A TERMINAL OF AT LEAST " + std::to_string(kNeededColumns) + " X " +
          std::to_string(kNeededRows) + ".",
      "THIS ONE IS " + std::to_string(COLS) + " X " + std::to_string(LINES) +
          ". PLEASE MAKE IT LARGER.",
  };
  const int top = std::max(0, (LINES - 2) / 2);
  for (int i = 0; i < 2; ++i) {
    const int width = static_cast<int>(notice[i].size());
    mvwaddnstr(stdscr, top + i, std::max(0, (COLS - width) / 2), notice[i].c_str(), COLS);
  }
  curs_set(0);
  cursorShown_ = 0;
  leaveok(stdscr, TRUE);
  shown_.reset();
  wrefresh(stdscr);
  sendCursesOutput();
}

void NcursesBackend::repaintNow() {
  repaintAll_ = true;
  if (!tooSmall_) {
    paint();
  } else if (rescue_.holding) {
    clearok(curscr, TRUE);
    paintNotice();
  }
}

bool NcursesBackend::resizeSignalled() const {
  return rescue_.resizes.load() != resizesTaken_;
}

// A resize not taken yet: its signal has come, or the window reports another size than the one
// taken. A terminal sets the new size before it sends what is typed after it, so input read
// after a resize to another size finds it here even before the signal's handler has run; one
// that went there and back is told by the handler, which runs on this thread before the input
// is seen (no other thread takes the process's signals).
bool NcursesBackend::resizePending() const {
  if (resizeSignalled()) return true;
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
         (size.ws_row != takenRows_ || size.ws_col != takenColumns_);
}

// A handler has written to the wake pipe: the terminal was resized, or taken again after a stop.
void NcursesBackend::takeWake() {
  char drain[64];
  while (::read(wake_[0], drain, sizeof drain) > 0) {
  }
  resumeAfterContinue();
  // Also after a stop: a resize while another job held the terminal reached only that job. What
  // was typed before the screen was back goes with it.
  takeResize();
}

void NcursesBackend::resumeAfterContinue() {
  if (!rescue_.continued) return;
  rescue_.continued = 0;
  // What the terminal had not taken before the stop belongs to a screen it no longer shows.
  takeCursesOutput();
  output_.discard();
  framesDropped_ = false;
  // The terminal now shows an empty alternate screen with the cursor hidden; ncurses still
  // believes what it showed before the stop.
  curs_set(0);
  cursorShown_ = 0;
  repaintAll_ = true;
  clearok(curscr, TRUE);
}

void NcursesBackend::takeResize() {
  resizeWaits_ = false;
  // Counted before the size is read: a resize signalled after this is one still to take.
  resizesTaken_ = rescue_.resizes.load();
  winsize size{};
  const bool known = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0;
  // Input not handed out yet may have been typed at any size the window had since the last one
  // taken: folded to nothing and back before the program could run, it shows as it was, though
  // nothing could be seen when the key was pressed. It goes.
  discardPendingInput();
  if (!known) return;
  takenRows_ = size.ws_row;
  takenColumns_ = size.ws_col;
  // A window of no size shows nothing, not even the notice: nothing is drawn until it has one.
  sizeless_ = size.ws_row == 0 || size.ws_col == 0;
  if (sizeless_) {
    tooSmall_ = true;
    shown_.reset();
    return;
  }
  resizeterm(size.ws_row, size.ws_col);
  tooSmall_ = LINES < kNeededRows || COLS < kNeededColumns;
  shown_.reset();
  if (tooSmall_)
    paintNotice();
  else if (haveWanted_)
    paint();
  else if (rescue_.holding && terminalKeepsUp()) {
    wrefresh(stdscr);
    sendCursesOutput();
  }
}

void NcursesBackend::dropDecoded() {
  while (decoder_.next(Clock::now())) {
  }
}

bool NcursesBackend::screenUnseen() const {
  return tooSmall_ || rescue_.continued || !rescue_.holding;
}

std::optional<InputEvent> NcursesBackend::decoded(Clock::time_point now) {
  // Nothing of the screen can be seen while the notice stands, or after a stop until it is
  // repainted: no key or click may answer it.
  while (std::optional<InputEvent> event = decoder_.next(now))
    if (!screenUnseen()) return event;
  return std::nullopt;
}

std::optional<InputEvent> NcursesBackend::next(std::chrono::milliseconds timeout) {
  const Clock::time_point until = Clock::now() + timeout;
  for (;;) {
    // A resize signalled comes before the rest of a batch decoded ahead of it, which goes.
    if (active_ && resizeSignalled()) {
      takeWake();
      return ResizeEvent{};
    }
    Clock::time_point now = Clock::now();
    if (std::optional<InputEvent> event = decoded(now)) return event;
    if (!active_) return std::nullopt;
    if (inputClosed_) return std::nullopt;  // the program ends: ending() says so

    Clock::time_point wakeAt = until;
    if (std::optional<Clock::time_point> d = decoder_.deadline()) wakeAt = std::min(wakeAt, *d);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now);
    // The wait for input is also the wait for a terminal to take what waits for it, while the
    // terminal is ours (after a stop, the rest of a screen is not for the shell's).
    const bool outputWaits = rescue_.holding && !output_.empty();
    pollfd fds[3] = {{wake_[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {output_.fd(), POLLOUT, 0}};
    const nfds_t watching = outputWaits ? 3 : 2;
    // Looked at first without waiting: input found there at once came at some moment while
    // the program was busy, so its time says nothing of the pause before it.
    int n = poll(fds, watching, 0);
    bool watched = false;
    if (n == 0 && wait.count() > 0) {
      watched = true;
      n = poll(fds, watching, static_cast<int>(wait.count()));
    }
    if (n < 0 && errno != EINTR) return std::nullopt;
    const bool woken = n > 0 && (fds[0].revents & POLLIN);
    const bool input = n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL));
    if (outputWaits && n > 0 && fds[2].revents != 0) {
      if (terminalKeepsUp()) makeGoodDroppedFrames();
    }
    // Whether bytes that wait beside a resize or a continue were typed before it or after it
    // cannot be told: they are read first and go as it is taken (readInput finds the resize
    // that the wake byte has not told yet).
    if (input) readInput(watched);
    if (woken || resizeWaits_) {
      takeWake();
      return ResizeEvent{};
    }
    if (n == 0 && Clock::now() >= until) {
      return decoded(Clock::now());
    }
  }
}

void NcursesBackend::readInput(bool watched) {
  char bytes[4096];
  const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (got > 0 && resizePending()) {
    // Typed after the resize, or before it: they go unread as it is taken, a Ctrl+L among them
    // too (a window of no size must not be drawn on).
    resizeWaits_ = true;
  } else if (got > 0) {
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)), Clock::now(), watched);
    if (decoder_.takeRepaintRequest()) repaintNow();
    if (screenUnseen()) dropDecoded();
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // The terminal went away. SIGHUP may not come (the program in a session of its own, as
    // setsid and su leave it) or may be ignored (nohup): the end of input ends it all the same.
    inputClosed_ = true;
  }
}

void NcursesBackend::discardPendingInput() {
  decoder_.clear();
  if (active_ && !inputClosed_) tcflush(STDIN_FILENO, TCIFLUSH);
}

void NcursesBackend::restore() {
  if (!active_) return;
  active_ = false;
  rescue_.disarm();
  giveBackOutput();
  delscreen(curses_);
  curses_ = nullptr;
  std::fclose(cursesFile_);
  cursesFile_ = nullptr;
  rescue_.remove();
  closeAll({&cursesBuffer_, &wake_[0], &wake_[1]});
  g_open = nullptr;
  rescue_.writeNote(inputClosed_ || rescue_.heldSignal() == SIGHUP);
  rescue_.setOutput(STDOUT_FILENO, STDERR_FILENO);
  output_.close();
}

// The last screen gets a moment to reach a terminal that is slow to take it (one without an
// alternate screen keeps showing it); then the reset goes, and where the terminal has no room
// for it, what it holds unread of the screens is dropped and the reset takes its place, to be
// read whenever the terminal reads again.
void NcursesBackend::giveBackOutput() {
  sendCursesOutput();
  output_.send(kGiveUpAfter);
  output_.discard();
  // endwin leaves the alternate screen, shows the cursor and resets the colours. It would put
  // the modes back as newterm found them too, but its descriptor is the memory file now.
  curs_set(1);
  endwin();
  const std::string reset = modes_.off + std::string(takeCursesOutput());
  output_.add(reset);
  if (!output_.send(kGiveUpAfter)) {
    output_.discard();
    output_.dropUnread();
    output_.add(reset);
    output_.send(kGiveUpAfter);
  }
  rescue_.putModesBack();
}

void NcursesBackend::holdEndings(bool hold) {
  rescue_.holdEndings(hold);
}

std::optional<Ending> NcursesBackend::ending() const {
  if (const int sig = rescue_.heldSignal()) return Ending{sig, 128 + sig};
  if (inputClosed_) return Ending{0, kInputEndedStatus};
  return std::nullopt;
}

void NcursesBackend::setEndingNote(std::string_view note) {
  rescue_.setNote(note);
}

void NcursesBackend::restoreAtExit() {
  if (g_open != nullptr) g_open->restore();
}

}  // namespace fp::terminal
