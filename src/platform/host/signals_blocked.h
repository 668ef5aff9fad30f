#pragma once
// Blocks, for as long as it lives, every signal that another thread can take in the caller's
// place; the faults a thread makes itself stay with it. A helper thread started under it keeps
// the process's signals off itself, so that they are all handled on the main thread (as the
// background closer's and the writeback starter's threads do).

#include <pthread.h>

#include <csignal>

namespace fp::disk {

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

}  // namespace fp::disk
