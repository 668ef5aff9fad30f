// PosixHostIo's write lease on the one descriptor of a file that is to be destroyed
// (F_SETLEASE): while it is held, another program's open or cut of the file waits in the host.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>

#include "platform/host/posix_host_io.h"

namespace fp::disk {
namespace {

// The signal the host sends when another program asks for the file: SIGIO, by which nothing
// ends (the terminal leaves it ignored). Where nothing has been put in its place yet, as when
// the host door runs without the terminal, its default would end the program: a handler that
// does nothing takes its place, and calls it interrupts go on.
void makeTheBreakSignalHarmless() {
  struct sigaction now {};
  if (::sigaction(SIGIO, nullptr, &now) != 0) return;
  if ((now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  ::sigaction(SIGIO, &quiet, nullptr);
}

// Whether the host still lists a lease among the descriptor's locks. A lease that a writer's
// open breaks answers F_UNLCK at once, while that open still waits; it leaves the list only
// when the host takes it back and lets the writer in. The program takes no lock of its own on
// a file it leases (and no other program can, while it holds the lease), so any lock listed is
// the lease. A list that cannot be read counts as none: the careful answer.
bool leaseListed(Fd file) {
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(file));
  for (std::string line; std::getline(info, line);) {
    if (line.starts_with("lock:")) return true;
  }
  return false;
}

}  // namespace

Answer<Lease> PosixHostIo::takeLease(Fd file) {
  makeTheBreakSignalHarmless();
  if (::fcntl(file, F_SETSIG, SIGIO) != 0) return refused<Lease>(refusalFromErrno(errno));
  if (::fcntl(file, F_SETLEASE, F_WRLCK) == 0) return {Refusal::none, Lease::held};
  switch (errno) {
    case EAGAIN:  // open elsewhere, for reading or for writing
      return refused<Lease>(Refusal::sharing);
    case EACCES:  // not the file's owner, and without the right to lease another's file
    case EPERM:
    case EINVAL:  // a file system without leases, or leases switched off
    case ENOSYS:
    case EOPNOTSUPP:
    case ENOLCK:
      return {Refusal::none, Lease::none};
    default:
      return refused<Lease>(refusalFromErrno(errno));
  }
}

Answer<Lease> PosixHostIo::leaseNow(Fd file) {
  switch (::fcntl(file, F_GETLEASE)) {
    case F_WRLCK:
      return {Refusal::none, Lease::held};
    case F_RDLCK:  // a reader asked: the lease becomes a read lease, which still keeps writers out
      return {Refusal::none, Lease::reader};
    case F_UNLCK:
      return {Refusal::none, leaseListed(file) ? Lease::held : Lease::lost};
    default:
      return refused<Lease>(refusalFromErrno(errno));
  }
}

Refusal PosixHostIo::releaseLease(Fd file) {
  if (::fcntl(file, F_SETLEASE, F_UNLCK) == 0) return Refusal::none;
  // A lease the host took back already is given up.
  if (errno == EAGAIN || errno == EINVAL) return Refusal::none;
  return refusalFromErrno(errno);
}

}  // namespace fp::disk
