#include "e2e/harness/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/harness/mode_tracker.h"
#include "platform/codepage/cp850.h"

extern char** environ;

namespace fp::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// poll(2) is ppoll on architectures without the old call.
#ifdef SYS_poll
constexpr long kPoll = SYS_poll;
#else
constexpr long kPoll = SYS_ppoll;
#endif

// The terminal's ANSI colour order to the PC palette's (red and blue, yellow and cyan swap
// places); the bright colours 8 to 15 follow the same order.
constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int pcColour(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
    return kDefaultColour;
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return kOtherColour;
  return kPcOfAnsi[c.indexed.idx & 7] + (c.indexed.idx & 8);
}

// What a terminal of `charset` makes of the program's bytes, in the UTF-8 that libvterm reads
// (it knows the line-drawing set in every mode, but no 8-bit set beyond ASCII): a C1 control as
// its 7-bit form, a byte that is no character as U+FFFD.
std::string asUtf8(std::string_view bytes, Charset charset) {
  if (charset == Charset::kUtf8) return std::string(bytes);
  std::string out;
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x80) {
      out += byte;
    } else if (charset == Charset::kAscii) {
      cp850::appendUtf8(out, U'\uFFFD');
    } else if (b < 0xA0) {
      out += '\x1b';
      out += static_cast<char>(b - 0x40);
    } else {
      cp850::appendUtf8(out, b);
    }
  }
  return out;
}

// Typed text in the terminal's set; what the set lacks cannot be typed.
std::string fromUtf8(std::string_view utf8, Charset charset) {
  if (charset == Charset::kUtf8) return std::string(utf8);
  const char32_t highest = charset == Charset::kLatin1 ? 0xFF : 0x7F;
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const cp850::Utf8Sequence sequence = cp850::readUtf8(utf8.substr(i));
    if (!sequence.character || *sequence.character > highest)
      throw std::invalid_argument("the terminal's character set cannot send this text");
    out += static_cast<char>(*sequence.character);
    i += sequence.length;
  }
  return out;
}

std::vector<std::string> childEnvironment(const Options& options) {
  std::vector<std::pair<std::string, std::optional<std::string>>> changes = {
      {"TERM", "xterm-256color"},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      {"LINES", std::nullopt},
      {"COLUMNS", std::nullopt}};
  changes.insert(changes.end(), options.env.begin(), options.env.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(changes.begin(), changes.end(), [&](auto& c) { return c.first == name; }))
      env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    const std::string assignment = name + "=";  // a lambda may not capture a binding (clang 14)
    std::erase_if(env, [&](const std::string& e) { return e.starts_with(assignment); });
    if (value) env.push_back(assignment + *value);
  }
  return env;
}

// Modes in the form of `stty -g`: the four flag words and the control characters, in hex.
std::string describeModes(const termios& t) {
  char text[16];
  std::string out;
  for (tcflag_t flags : {t.c_iflag, t.c_oflag, t.c_cflag, t.c_lflag}) {
    std::snprintf(text, sizeof text, "%x:", static_cast<unsigned>(flags));
    out += text;
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    std::snprintf(text, sizeof text, i + 1 < NCCS ? "%x:" : "%x", static_cast<unsigned>(t.c_cc[i]));
    out += text;
  }
  return out;
}

// The stand-in for a shell with job control, in the child of fork(): starts `run` as a job in
// the foreground, waits for it through its stops and ends as it ended. Only async-signal-safe
// calls; `report` receives the job's process id.
[[noreturn]] void runAsJob(int report, void (*run)(const void*), const void* context) {
  ::signal(SIGTTOU, SIG_IGN);  // to hand the terminal's foreground to the job
  const pid_t job = fork();
  if (job == 0) {
    close(report);
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    ::signal(SIGTTOU, SIG_DFL);
    run(context);
  }
  if (job < 0) _exit(125);
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  [[maybe_unused]] ssize_t n = ::write(report, &job, sizeof job);
  close(report);
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(job, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) _exit(125);
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
      const int sig = WTERMSIG(status);
      ::signal(sig, SIG_DFL);
      sigset_t just;
      sigemptyset(&just);
      sigaddset(&just, sig);
      sigprocmask(SIG_UNBLOCK, &just, nullptr);
      kill(getpid(), sig);
      _exit(128 + sig);
    }
    // Stopped: a shell would take the terminal back; this one leaves it as the job left it.
  }
}

struct Exec {
  const char* program;
  char* const* argv;
  char* const* envp;
};

[[noreturn]] void execProgram(const void* context) {
  const Exec& e = *static_cast<const Exec*>(context);
  execve(e.program, e.argv, e.envp);
  _exit(127);
}

}  // namespace

std::pair<std::string, std::optional<std::string>> sanitizerFaultHandlersOff() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {"ASAN_OPTIONS", std::string(options != nullptr ? options : "") +
                              ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
}

std::string ExitStatus::describe() const {
  return exited ? "exit status " + std::to_string(status)
                : "killed by signal " + std::to_string(status) + " (" + strsignal(status) + ")";
}

struct Pty::Impl {
  Options options;
  pid_t pid = -1;
  int master = -1;
  pid_t program = -1;  // the program itself: pid, or the job under the stand-in shell
  termios modesAtStart{};
  VTerm* vt = nullptr;
  VTermScreen* vscreen = nullptr;
  ModeTracker modes;
  Screen snapshot;
  bool snapshotStale = true;
  bool cursorVisible = true;
  bool altScreen = false;
  int mouseMode = 0;
  std::size_t bytes = 0;
  std::string output;
  bool outputEnded = false;
  bool pumping = false;  // inside pump(), which the terminal's answers are written from
  bool outputHeld = false;
  bool heldStill = false;  // traced, and stopped by this harness
  std::optional<ExitStatus> ended;

  ~Impl() {
    if (program > 0 && program != pid && !ended) kill(program, SIGKILL);
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (vt != nullptr) vterm_free(vt);
  }

  std::chrono::milliseconds deadlineOf(std::optional<std::chrono::milliseconds> t) const {
    return t.value_or(options.timeout);
  }

  // Whether input sent to the program still waits for it to read it. Bytes written here pass a
  // buffer of the kernel's before they reach the terminal's input queue, moved on by a worker
  // that may run late under load; poll(2) on the terminal moves them on first (FIONREAD alone
  // counts only the queue, and would call input still on its way read).
  bool inputQueued() const {
    const int other = ::open(ptsname(master), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (other < 0) return true;
    pollfd p{other, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    int queued = 0;
    const bool known = ioctl(other, FIONREAD, &queued) == 0;
    close(other);
    return ready < 0 || (ready > 0 && (p.revents & POLLIN)) || !known || queued > 0;
  }

  // Whether the terminal takes no more of what the program writes: the queue towards this end
  // is full.
  bool outputFull() const {
    const int other = ::open(ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (other < 0) return false;
    pollfd p{other, POLLOUT, 0};
    const int ready = poll(&p, 1, 0);
    close(other);
    return ready == 0;
  }

  // Whether the program sleeps (its state is S) in one of these system calls.
  bool asleepIn(std::initializer_list<long> calls) const {
    const std::string proc = "/proc/" + std::to_string(program);
    std::ifstream statFile(proc + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos || end + 2 >= stat.size() || stat[end + 2] != 'S') return false;
    std::ifstream syscallFile(proc + "/syscall");
    long number = -1;
    if (!(syscallFile >> number)) return false;
    return std::find(calls.begin(), calls.end(), number) != calls.end();
  }

  static int onTermProp(VTermProp prop, VTermValue* value, void* user) {
    Impl& self = *static_cast<Impl*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self.cursorVisible = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        self.altScreen = value->boolean != 0;
        break;
      case VTERM_PROP_MOUSE:
        self.mouseMode = value->number;
        break;
      default:
        break;
    }
    return 1;
  }

  // The terminal's answers to the program's queries (cursor position, device attributes).
  static void onTerminalOutput(const char* s, size_t len, void* user) {
    Impl& self = *static_cast<Impl*>(user);
    self.write(std::string_view(s, len));
  }

  void write(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = ::write(master, data.data(), data.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        // The terminal's input is full until the program reads it, and it may first have to
        // write: what it writes is read meanwhile (a long paste would otherwise stall both).
        // Not from inside pump(), where this is the terminal answering a query.
        pollfd p{master, static_cast<short>(pumping ? POLLOUT : POLLOUT | POLLIN), 0};
        if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN) && !pumping) pump(0ms);
        continue;
      }
      if (n <= 0) return;  // the program has gone
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void reap() {
    // A traced program's stops are this harness's own to take (holdStill()).
    if (ended || pid <= 0 || heldStill) return;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid && !WIFSTOPPED(status))
      ended = WIFEXITED(status) ? ExitStatus::code(WEXITSTATUS(status))
                                : ExitStatus::killedBy(WTERMSIG(status));
  }

  // Reads what the program has written, waiting at most `wait` for the first of it; false when
  // nothing came.
  bool pump(std::chrono::milliseconds wait) {
    if (outputHeld) {
      // Nothing is read: a short pause, so that a wait comes back to its condition soon.
      poll(nullptr, 0, static_cast<int>(std::min<std::chrono::milliseconds>(wait, 1ms).count()));
      reap();
      return false;
    }
    if (outputEnded || pumping) {
      reap();
      if (!ended) {
        poll(nullptr, 0, static_cast<int>(wait.count()));  // nothing to read: only the end
        reap();
      }
      return false;
    }
    pollfd p{master, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait.count()));
    if (ready <= 0) {
      reap();
      return false;
    }
    bool any = false;
    char buffer[8192];
    pumping = true;
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        any = true;
        const std::string_view got(buffer, static_cast<std::size_t>(n));
        bytes += got.size();
        output += got;
        modes.feed(got);
        const std::string text = asUtf8(got, options.charset);
        vterm_input_write(vt, text.data(), text.size());
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      outputEnded = true;  // EIO: every copy of the terminal's other end is closed
      break;
    }
    pumping = false;
    if (any) {
      vterm_screen_flush_damage(vscreen);
      snapshotStale = true;
    }
    reap();
    return any;
  }

  const Screen& screen() {
    if (!snapshotStale) return snapshot;
    int rows = 0;
    int cols = 0;
    vterm_get_size(vt, &rows, &cols);
    Screen s(rows, cols);
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col) {
        VTermScreenCell vc{};
        vterm_screen_get_cell(vscreen, VTermPos{row, col}, &vc);
        Cell& c = s.at(row, col);
        c.ch = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
        c.cp850 = cp850OfGlyph(c.ch);
        c.fg = pcColour(vc.fg, true);
        c.bg = pcColour(vc.bg, false);
        c.bold = vc.attrs.bold != 0;
        c.reverse = vc.attrs.reverse != 0;
      }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    s.cursorRow = cursor.row;
    s.cursorCol = cursor.col;
    s.cursorVisible = cursorVisible;
    s.altScreen = altScreen;
    s.mouseMode = mouseMode;
    s.privateModes = modes.privateModes();
    s.keypadApplication = modes.keypadApplication();
    snapshot = std::move(s);
    snapshotStale = false;
    return snapshot;
  }

  bool waitFor(const std::function<bool(const Screen&)>& done, std::chrono::milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
      if (done(screen())) return true;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      // A program that has ended and said everything can no longer make it come true.
      if (outputEnded && ended) return false;
      pump(std::min<std::chrono::milliseconds>(left, outputEnded ? 10ms : 1000ms));
    }
  }

  bool sendMouse(int code, int row, int col, bool press) {
    pump(0ms);  // the latest mode changes
    if (mouseMode == 0) return false;
    if (modes.mode(1006)) {
      write("\x1b[<" + std::to_string(code) + ";" + std::to_string(col + 1) + ";" +
            std::to_string(row + 1) + (press ? "M" : "m"));
    } else {
      const int c = press ? code : ((code & ~3) | 3);
      const char report[] = {'\x1b',
                             '[',
                             'M',
                             static_cast<char>(32 + c),
                             static_cast<char>(33 + std::min(col, 222)),
                             static_cast<char>(33 + std::min(row, 222))};
      write(std::string_view(report, sizeof report));
    }
    return true;
  }
};

Pty Pty::start(const std::string& program, Options options) {
  auto impl = std::make_unique<Impl>();
  impl->options = options;

  std::vector<std::string> args = {program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = childEnvironment(options);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = options.cwd.string();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  tcgetattr(slave, &impl->modesAtStart);
  int report[2] = {-1, -1};
  if (options.jobControl && pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const Exec exec{program.c_str(), argv.data(), envp.data()};
  const struct rlimit noCore { 0, 0 };
  struct rlimit fileSize {};
  if (options.fileSizeLimit) {
    fileSize.rlim_cur = fileSize.rlim_max = static_cast<rlim_t>(*options.fileSizeLimit);
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    close(master);
    if (options.ownSession) {
      if (setsid() < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0)
        _exit(126);
      if (slave > 2) close(slave);
    } else if (login_tty(slave) != 0) {
      _exit(126);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    for (int sig : options.ignoredSignals) ::signal(sig, SIG_IGN);
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit) setrlimit(RLIMIT_FSIZE, &fileSize);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (options.jobControl) {
      close(report[0]);
      runAsJob(report[1], &execProgram, &exec);
    }
    execProgram(&exec);
  }
  close(slave);
  impl->pid = pid;
  impl->program = pid;
  impl->master = master;
  if (options.jobControl) {
    close(report[1]);
    pid_t job = -1;
    ssize_t got = 0;
    do {
      got = ::read(report[0], &job, sizeof job);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got != static_cast<ssize_t>(sizeof job))
      throw std::runtime_error("the stand-in shell could not start the program");
    impl->program = job;
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);

  impl->vt = vterm_new(options.rows, options.cols);
  vterm_set_utf8(impl->vt, 1);
  vterm_output_set_callback(impl->vt, &Impl::onTerminalOutput, impl.get());
  impl->vscreen = vterm_obtain_screen(impl->vt);
  vterm_screen_enable_altscreen(impl->vscreen, 1);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &Impl::onTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(impl->vscreen, &callbacks, impl.get());
  vterm_screen_reset(impl->vscreen, 1);
  return Pty(std::move(impl));
}

Pty::Pty(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Pty::Pty(Pty&&) noexcept = default;
Pty& Pty::operator=(Pty&&) noexcept = default;
Pty::~Pty() = default;

const Screen& Pty::screen() {
  impl_->pump(0ms);
  return impl_->screen();
}

bool Pty::waitFor(const std::function<bool(const Screen&)>& done,
                  std::optional<std::chrono::milliseconds> timeout) {
  return impl_->waitFor(done, impl_->deadlineOf(timeout));
}

bool Pty::waitForText(std::string_view utf8, std::optional<std::chrono::milliseconds> timeout) {
  return waitFor([&](const Screen& s) { return s.contains(utf8); }, timeout);
}

bool Pty::waitForChange(const Screen& before, std::optional<std::chrono::milliseconds> timeout) {
  return waitFor([&](const Screen& s) { return !(s == before); }, timeout);
}

void Pty::key(Key k) {
  impl_->pump(0ms);  // the latest choice of cursor keys
  const bool application = impl_->modes.mode(1);
  auto cursor = [&](char final) { return std::string(application ? "\x1bO" : "\x1b[") + final; };
  switch (k) {
    case Key::kTab:
      return send("\t");
    case Key::kBackTab:
      return send("\x1b[Z");
    case Key::kEnter:
      return send("\r");
    case Key::kEscape:
      return send("\x1b");
    case Key::kSpace:
      return send(" ");
    case Key::kBackspace:
      return send("\x7f");
    case Key::kDelete:
      return send("\x1b[3~");
    case Key::kUp:
      return send(cursor('A'));
    case Key::kDown:
      return send(cursor('B'));
    case Key::kRight:
      return send(cursor('C'));
    case Key::kLeft:
      return send(cursor('D'));
    case Key::kHome:
      return send(cursor('H'));
    case Key::kEnd:
      return send(cursor('F'));
    case Key::kPageUp:
      return send("\x1b[5~");
    case Key::kPageDown:
      return send("\x1b[6~");
    case Key::kF10:
      return send("\x1b[21~");
  }
}

void Pty::alt(char letter) {
  send(std::string("\x1b") + letter);
}
void Pty::text(std::string_view utf8) {
  send(fromUtf8(utf8, impl_->options.charset));
}
void Pty::send(std::string_view bytes) {
  impl_->write(bytes);
}

void Pty::sendInPieces(const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      // The pause is the input itself; what the program writes meanwhile is read.
      const Clock::time_point until = Clock::now() + pause;
      for (auto left = pause; left.count() > 0;
           left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()))
        if (!impl_->pump(left)) std::this_thread::sleep_for(std::min(left, 1ms));
    }
    send(pieces[i]);
  }
}

bool Pty::press(int row, int col, int button) {
  return impl_->sendMouse(button, row, col, true);
}
bool Pty::release(int row, int col, int button) {
  return impl_->sendMouse(button, row, col, false);
}
bool Pty::click(int row, int col, int button) {
  return press(row, col, button) && release(row, col, button);
}
bool Pty::doubleClick(int row, int col) {
  return click(row, col) && click(row, col);
}
bool Pty::drag(int row, int col, int button) {
  if (impl_->mouseMode < 2) return false;
  return impl_->sendMouse(32 + button, row, col, true);
}
bool Pty::wheelUp(int row, int col) {
  return impl_->sendMouse(64, row, col, true);
}
bool Pty::wheelDown(int row, int col) {
  return impl_->sendMouse(65, row, col, true);
}

void Pty::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // A window of no size keeps showing what it showed (libvterm has no screen of no size).
  if (rows > 0 && cols > 0) {
    vterm_set_size(impl_->vt, rows, cols);
    impl_->snapshotStale = true;
  }
  ioctl(impl_->master, TIOCSWINSZ, &size);
}

bool Pty::blockOutput(std::string_view bytes, std::optional<std::chrono::milliseconds> timeout) {
  impl_->outputHeld = true;
  const Clock::time_point until = Clock::now() + impl_->deadlineOf(timeout);
  for (;;) {
    if (impl_->outputFull() || impl_->asleepIn({SYS_write, SYS_writev})) return true;
    // Done with what it was sent and waiting for input again: more to write.
    if (!impl_->inputQueued() && impl_->asleepIn({SYS_ppoll, kPoll})) send(bytes);
    if (Clock::now() >= until || !running()) return false;
    impl_->pump(1ms);
  }
}

void Pty::releaseOutput() {
  impl_->outputHeld = false;
}

bool Pty::holdStill() {
  const pid_t program = impl_->program;
  if (impl_->ended || ptrace(PTRACE_SEIZE, program, nullptr, nullptr) != 0) return false;
  impl_->heldStill = true;
  if (ptrace(PTRACE_INTERRUPT, program, nullptr, nullptr) != 0) {
    letGo();
    return false;
  }
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(program, &status, __WALL);
    if (got < 0 && errno == EINTR) continue;
    if (got != program || !WIFSTOPPED(status)) {
      impl_->heldStill = false;
      return false;  // it ended meanwhile
    }
    if ((status >> 16) == PTRACE_EVENT_STOP) return true;
    // A signal on its way in before the hold: it goes on in, and the hold stays asked for.
    // ptrace(2) takes the signal's number in its data pointer.
    const auto sig = static_cast<std::intptr_t>(WSTOPSIG(status));
    ptrace(PTRACE_CONT, program, nullptr,
           reinterpret_cast<void*>(sig));  // NOLINT(performance-no-int-to-ptr)
  }
}

void Pty::letGo() {
  if (!impl_->heldStill) return;
  // Signals that came meanwhile are taken as it goes on, as they would be after a long wait.
  ptrace(PTRACE_DETACH, impl_->program, nullptr, nullptr);
  impl_->heldStill = false;
}

std::optional<int> Pty::statusFlags(int fd) const {
  std::ifstream info("/proc/" + std::to_string(impl_->program) + "/fdinfo/" + std::to_string(fd));
  for (std::string field; info >> field;) {
    if (field != "flags:") continue;
    int flags = 0;
    if (info >> std::oct >> flags) return flags;
  }
  return std::nullopt;
}

bool Pty::waitIdle(std::optional<std::chrono::milliseconds> timeout) {
  const Clock::time_point until = Clock::now() + impl_->deadlineOf(timeout);
  // Twice in a row, a little apart: a signal just sent, or input just written, wakes it first.
  for (int calm = 0; calm < 2;) {
    const bool wrote = impl_->pump(0ms);
    pollfd p{impl_->master, POLLIN, 0};
    const bool more = poll(&p, 1, 0) > 0;
    // Asleep in poll(2), as the program waits for input.
    calm = !wrote && !more && !impl_->inputQueued() && impl_->asleepIn({SYS_ppoll, kPoll})
               ? calm + 1
               : 0;
    if (calm == 2) break;
    if (Clock::now() >= until || !running()) return false;
    impl_->pump(1ms);
  }
  return true;
}

bool Pty::sendAndWaitTaken(std::string_view bytes,
                           std::optional<std::chrono::milliseconds> timeout) {
  send(bytes);
  const Clock::time_point until = Clock::now() + impl_->deadlineOf(timeout);
  // The program is the only reader of its terminal: once nothing waits there, it has read it all.
  while (impl_->inputQueued()) {
    if (Clock::now() >= until || !running()) return false;
    impl_->pump(1ms);
  }
  return true;
}

void Pty::writeFromOutside(std::string_view bytes) {
  const int other = ::open(ptsname(impl_->master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (other < 0) throw std::runtime_error(std::string("open ptsname: ") + std::strerror(errno));
  while (!bytes.empty()) {
    const ssize_t n = ::write(other, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  close(other);
}

void Pty::signal(int sig) {
  if (!impl_->ended) kill(impl_->program, sig);
}

void Pty::closeTerminal() {
  if (impl_->master >= 0) close(impl_->master);
  impl_->master = -1;
  impl_->outputEnded = true;
}

pid_t Pty::pid() const {
  return impl_->program;
}

std::string Pty::modes() const {
  termios now{};
  if (tcgetattr(impl_->master, &now) != 0) return std::string("unknown: ") + std::strerror(errno);
  return describeModes(now);
}

std::string Pty::modesAtStart() const {
  return describeModes(impl_->modesAtStart);
}

bool Pty::stopped() const {
  // The state is the first field after the command's name, which ends at the last ')'.
  std::ifstream stat("/proc/" + std::to_string(impl_->program) + "/stat");
  std::stringstream text;
  text << stat.rdbuf();
  const std::string line = text.str();
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T';
}

bool Pty::waitStopped(std::optional<std::chrono::milliseconds> timeout) {
  const Clock::time_point until = Clock::now() + impl_->deadlineOf(timeout);
  while (!stopped()) {
    if (Clock::now() >= until || !running()) return false;
    impl_->pump(5ms);  // reads what the program wrote on its way to the stop
  }
  impl_->pump(0ms);
  return true;
}

std::optional<ExitStatus> Pty::waitExit(std::optional<std::chrono::milliseconds> timeout) {
  const Clock::time_point until = Clock::now() + impl_->deadlineOf(timeout);
  for (;;) {
    impl_->reap();
    // Done when the program has ended and its last output has been read.
    if (impl_->ended && impl_->outputEnded) return impl_->ended;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return impl_->ended;
    if (!impl_->pump(std::min<std::chrono::milliseconds>(left, 10ms)) && impl_->ended) {
      // Ended, but something of it (a child of its own) still holds the terminal open.
      impl_->pump(0ms);
      return impl_->ended;
    }
  }
}

bool Pty::running() {
  impl_->reap();
  return !impl_->ended;
}

std::size_t Pty::bytesRead() const {
  return impl_->bytes;
}

const std::string& Pty::output() const {
  return impl_->output;
}

std::string Pty::dump() {
  std::string out = screen().dump();
  impl_->reap();
  out += "program: " + (impl_->ended ? impl_->ended->describe() : std::string("running")) + "; " +
         std::to_string(impl_->bytes) + " bytes written\n";
  return out;
}

}  // namespace fp::e2e
