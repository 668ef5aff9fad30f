#pragma once
// Waits that nothing else on the screen shows: a close that the disk takes long over, the last
// close of the wiped files when the program ends. Once such a wait has lasted a quarter of a
// second, a box (wait_box.h) says what the program waits for, and stays until the wait ends;
// a shorter wait shows nothing. The toolkit's one thread keeps the box on the screen while what
// it waits for runs on another thread, or is done by one already; the input that comes
// meanwhile answers nothing.
//
//   forms::callWithWaitBox(toolkit, "CLOSING C:\\SCRIVOLD.BFR\rWAITING FOR THE DISK",
//                          [&] { files.close(3); });   // a condition raised comes out here
//   forms::waitWithBox(toolkit, "CLOSING THE WIPED FILES\rWAITING FOR THE DISK",
//                      [&](std::chrono::milliseconds within) { return closer.waitForAll(within);
//                      });

#include <chrono>
#include <functional>
#include <string_view>

namespace fp::forms {

class Toolkit;

inline constexpr std::chrono::milliseconds kWaitBoxDelay{250};

// Waits until `done(within)`, which waits at most `within` for what is waited for, says it has
// come.
void waitWithBox(Toolkit& toolkit, std::string_view text,
                 const std::function<bool(std::chrono::milliseconds within)>& done);

// Calls `call` on a thread of its own, which takes none of the process's signals, and waits for
// it as waitWithBox() does. What it throws (a condition) is thrown here, as if it had been
// called here. `call` must leave the screen alone, since the toolkit's thread presents it
// meanwhile; the ending note it may set (the back end keeps that apart, for a signal handler).
void callWithWaitBox(Toolkit& toolkit, std::string_view text, std::function<void()> call);

}  // namespace fp::forms
