#pragma once
// For tests that give the real program drives of their own: this process, and the program it
// starts, in a mount namespace of its own, so that what they mount never reaches the machine.
// As root only, since the program must see the mounts at the machine's own /media and /mnt.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/needs_root.h"
#include "support/private_mounts.h"

namespace fp::e2e {

// Empty once the mounts are this process's own, else why not (a reason to skip).
inline std::string takeOwnMounts() {
  if (!testing::runsAsRoot("drives mounted for the program")) {
    return "needs root: drives mounted for the program";
  }
  if (std::string why = testing::unshareMounts(); !why.empty()) return why;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return testing::whyMountsStayShared(errno);
  return {};
}

}  // namespace fp::e2e
