#include "platform/forms/long_wait.h"

#include <pthread.h>

#include <csignal>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/forms/toolkit.h"
#include "platform/forms/wait_box.h"

namespace fp::forms {
namespace {

// How often the box is presented again while it stands: a screen that the terminal had no room
// for at first goes once it has.
constexpr std::chrono::milliseconds kWaitBoxPeriod{100};

// Blocks every signal that another thread can take in the caller's place while it lives; the
// faults a thread makes itself stay with it. A thread started meanwhile keeps them blocked: the
// process's signals are all handled on the toolkit's thread, as the back end expects.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t blocked;
    sigfillset(&blocked);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
    pthread_sigmask(SIG_SETMASK, &blocked, &was_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &was_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t was_{};
};

}  // namespace

void waitWithBox(Toolkit& toolkit, std::string_view text,
                 const std::function<bool(std::chrono::milliseconds within)>& done) {
  if (done(kWaitBoxDelay)) return;
  const WaitBox box(text);
  toolkit.showWaitBox(box);
  struct Shown {
    Toolkit& toolkit;
    const WaitBox& box;
    ~Shown() { toolkit.closeWaitBox(box); }
  } shown{toolkit, box};
  while (!done(kWaitBoxPeriod)) toolkit.showWaitBox(box);
}

void callWithWaitBox(Toolkit& toolkit, std::string_view text, std::function<void()> call) {
  std::packaged_task<void()> task(std::move(call));
  std::future<void> result = task.get_future();
  std::thread worker;
  try {
    const SignalsBlocked blocked;
    worker = std::thread(std::ref(task));
  } catch (const std::system_error&) {
    // No thread to be had (the process's limit reached): the call runs here, with no box.
    task();
    result.get();
    return;
  }
  struct Joined {
    std::thread& thread;
    ~Joined() { thread.join(); }
  } joined{worker};
  waitWithBox(toolkit, text, [&](std::chrono::milliseconds within) {
    return result.wait_for(within) == std::future_status::ready;
  });
  result.get();
}

}  // namespace fp::forms
