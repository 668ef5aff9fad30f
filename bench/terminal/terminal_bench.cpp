// Whole-program timings on a pseudo-terminal: how long a program takes from its start to a
// screen condition, how long from a key to the updated screen, how many bytes it writes to the
// terminal per key, and how long a paste of text into the focused box takes until its end is
// shown, marked as a paste and not. Without options it measures the real program (start to the
// caution box, then Tab, then a paste of 100 KB into the path box) and, as a reference, the back
// end's demo program. FILEPURGE_BENCH_QUICK=1 in the environment makes it one short round (a few
// presses, a 10 KB paste) that ends in a few seconds.
//
//   terminal_bench [--program PATH] [--start-text TEXT] [--then KEY,...] [--ready-text TEXT]
//                  [--key KEY] [--presses N] [--runs N] [--paste BYTES] [--timeout-ms N]
//                  [--cwd DIR]
//
// KEY is one of tab, backtab, enter, esc, space, up, down, left, right, home, end, pgup, pgdn,
// f10, or a single character. --then sends keys after the start screen (to close a box, say),
// and --ready-text waits for a screen after them, before the keys are timed. A measurement
// whose screen never comes is reported as skipped, and the tool still ends with status 0.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "e2e/harness/pty.h"

namespace {

using fp::e2e::Key;
using fp::e2e::Pty;
using Clock = std::chrono::steady_clock;

struct Settings {
  std::string program;
  std::string startText = "CAUTION!";
  std::vector<std::string> then;  // --then replaces these
  std::string readyText;
  std::string key = "tab";
  int presses = 200;
  int runs = 10;
  std::size_t paste = 0;  // bytes; none when 0
  std::chrono::milliseconds timeout{5000};
  std::string cwd;
};

const std::map<std::string, Key> kKeys = {
    {"tab", Key::kTab},       {"backtab", Key::kBackTab}, {"enter", Key::kEnter},
    {"esc", Key::kEscape},    {"space", Key::kSpace},     {"up", Key::kUp},
    {"down", Key::kDown},     {"left", Key::kLeft},       {"right", Key::kRight},
    {"home", Key::kHome},     {"end", Key::kEnd},         {"pgup", Key::kPageUp},
    {"pgdn", Key::kPageDown}, {"f10", Key::kF10},
};

bool knownKey(const std::string& name) {
  return kKeys.contains(name) || name.size() == 1;
}

void sendKey(Pty& pty, const std::string& name) {
  auto it = kKeys.find(name);
  if (it != kKeys.end())
    pty.key(it->second);
  else
    pty.text(name);
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Summary {
  double median;
  double p99;
};

Summary summarise(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  const std::size_t p99 = std::min(n - 1, (n * 99 + 99) / 100 - 1);
  return {median, samples[p99]};
}

// The program, once it shows the start text; nothing, and why not in `failure`, otherwise.
std::optional<Pty> startToScreen(const Settings& s, double& took, std::string& failure) {
  const Clock::time_point t0 = Clock::now();
  Pty pty = Pty::start(s.program, {.cwd = s.cwd, .timeout = s.timeout});
  if (!pty.waitForText(s.startText)) {
    std::optional<fp::e2e::ExitStatus> ended = pty.waitExit(std::chrono::milliseconds(0));
    failure = ended ? "the program ended first (" + ended->describe() + ")"
                    : "it never appeared within " + std::to_string(s.timeout.count()) + " ms";
    return std::nullopt;
  }
  took = ms(Clock::now() - t0);
  return pty;
}

// The paste's text: letters, and a mark at its end that shows once the whole paste has been
// taken (a single-line box shows the text's end beside the caret).
std::string pasteText(std::size_t bytes) {
  static constexpr std::string_view kEnd = "@END@OF@PASTE@";
  std::string text;
  text.reserve(bytes);
  for (std::size_t i = 0; text.size() + kEnd.size() < bytes; ++i)
    text += static_cast<char>('a' + i % 26);
  text += kEnd;
  return text;
}

// A paste into the box that holds the focus once the program is ready, timed from its first
// byte until its end shows: marked as a paste where the program turned bracketed paste on, as
// a terminal pastes, or unmarked, all at once, as one that does not mark pastes sends it.
void measurePaste(const Settings& s, bool marked) {
  double took = 0;
  std::string failure;
  std::optional<Pty> pty = startToScreen(s, took, failure);
  if (!pty) {
    std::printf("  paste: skipped, %s\n", failure.c_str());
    return;
  }
  for (const std::string& k : s.then) {
    const fp::e2e::Screen before = pty->screen();
    sendKey(*pty, k);
    pty->waitForChange(before);
  }
  if (!s.readyText.empty() && !pty->waitForText(s.readyText)) {
    std::printf("  paste: skipped, \"%s\" never appeared\n", s.readyText.c_str());
    return;
  }
  const std::string text = pasteText(s.paste);
  const std::size_t bytesBefore = pty->bytesRead();
  const char* kind = marked ? "marked" : "unmarked";
  const Clock::time_point t0 = Clock::now();
  if (marked)
    pty->paste(text);
  else
    pty->send(text);
  const bool shown = pty->waitForText("@END@OF@PASTE@", std::chrono::milliseconds(60000));
  const double pasted = ms(Clock::now() - t0);
  if (!shown) {
    std::printf("  %s paste of %zu bytes: skipped, its end never showed\n", kind, text.size());
    return;
  }
  std::printf("  %s paste of %zu bytes until its end shows: %.1f ms (%zu bytes written)\n", kind,
              text.size(), pasted, pty->bytesRead() - bytesBefore);
}

void measure(const Settings& s) {
  std::printf("program %s\n", s.program.c_str());
  std::vector<double> starts;
  std::optional<Pty> last;
  for (int run = 0; run < s.runs; ++run) {
    double took = 0;
    std::string failure;
    last = startToScreen(s, took, failure);
    if (!last) {
      std::printf("  start to \"%s\": skipped, %s\n", s.startText.c_str(), failure.c_str());
      return;
    }
    starts.push_back(took);
  }
  const Summary start = summarise(starts);
  std::printf("  start to \"%s\": median %.2f ms, p99 %.2f ms (%d runs)\n", s.startText.c_str(),
              start.median, start.p99, s.runs);

  Pty& pty = *last;
  for (const std::string& k : s.then) {
    const fp::e2e::Screen before = pty.screen();
    sendKey(pty, k);
    pty.waitForChange(before);
  }
  if (!s.readyText.empty() && !pty.waitForText(s.readyText)) {
    std::printf("  key %s: skipped, \"%s\" never appeared\n", s.key.c_str(), s.readyText.c_str());
    return;
  }
  // One press first: once its change is seen, everything written before it has been read
  // (the terminal keeps order), so the rest of the start screen is not counted as the keys'.
  const fp::e2e::Screen beforeWarmUp = pty.screen();
  sendKey(pty, s.key);
  if (!pty.waitForChange(beforeWarmUp)) {
    std::printf("  key %s: skipped, it did not change the screen\n", s.key.c_str());
    return;
  }
  std::vector<double> keys;
  const std::size_t bytesBefore = pty.bytesRead();
  for (int i = 0; i < s.presses; ++i) {
    const fp::e2e::Screen before = pty.screen();
    const Clock::time_point t0 = Clock::now();
    sendKey(pty, s.key);
    if (!pty.waitForChange(before)) {
      std::printf("  key %s: skipped, press %d did not change the screen\n", s.key.c_str(), i + 1);
      return;
    }
    keys.push_back(ms(Clock::now() - t0));
  }
  const Summary key = summarise(keys);
  const double bytes = static_cast<double>(pty.bytesRead() - bytesBefore) / s.presses;
  std::printf("  key %s to the updated screen: median %.3f ms, p99 %.3f ms (%d presses)\n",
              s.key.c_str(), key.median, key.p99, s.presses);
  std::printf("  bytes written per key: %.1f\n", bytes);
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (option == "--program") {
      s.program = value;
    } else if (option == "--start-text") {
      s.startText = value;
    } else if (option == "--ready-text") {
      s.readyText = value;
    } else if (option == "--then") {
      s.then.clear();
      for (std::size_t at = 0; at <= value.size();) {
        std::size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        s.then.push_back(value.substr(at, comma - at));
        if (!knownKey(s.then.back())) return false;
        at = comma + 1;
      }
    } else if (option == "--key") {
      s.key = value;
      if (!knownKey(value)) return false;
    } else if (option == "--presses") {
      s.presses = fp::bench::wholeNumber<int>(option, value, 1);
    } else if (option == "--paste") {
      s.paste = fp::bench::wholeNumber<std::size_t>(option, value, 0);
    } else if (option == "--runs") {
      s.runs = fp::bench::wholeNumber<int>(option, value, 1);
    } else if (option == "--timeout-ms") {
      s.timeout = std::chrono::milliseconds(fp::bench::wholeNumber<int>(option, value, 1));
    } else if (option == "--cwd") {
      s.cwd = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  s.program = FILEPURGE_PROGRAM;
  // The real program: Enter closes the caution box, and the pattern frame's last button is
  // the last of the main form to be drawn.
  s.then = {"enter"};
  s.readyText = ".COM";
  const char* quickSetting = std::getenv("FILEPURGE_BENCH_QUICK");
  const bool quick = quickSetting != nullptr && std::string_view(quickSetting) == "1";
  if (quick) {
    s.runs = 1;
    s.presses = 20;
  }
  if (argc == 1) s.paste = quick ? 10 * 1024 : 100 * 1024;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: terminal_bench [--program PATH] [--start-text TEXT] [--then KEY,...]\n"
                 "       [--ready-text TEXT] [--key KEY] [--presses N] [--runs N]\n"
                 "       [--paste BYTES] [--timeout-ms N] [--cwd DIR]\n");
    return 2;
  }
  measure(s);
  if (s.paste > 0) {
    measurePaste(s, true);
    measurePaste(s, false);
    if (argc == 1 && !quick) std::printf("  (aim for the paste of 100 KB: well under 1000 ms)\n");
  }
  if (argc == 1) {
    Settings demo;
    demo.program = BACKEND_DEMO;
    demo.startText = "BACKEND DEMO";
    demo.runs = s.runs;
    demo.presses = s.presses;
    std::printf("reference: ");
    measure(demo);
  }
  return 0;
}
