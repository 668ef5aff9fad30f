#pragma once
// Runs a check in a child process with a mount namespace of its own, where it may mount file
// systems without touching the machine's: as root directly, as any other user inside a user
// namespace of its own in which it keeps its own ids. The check answers an empty text when it
// passed, else what went wrong; "skip: ..." when the kernel refuses the namespace (a container
// without CAP_SYS_ADMIN, user namespaces switched off, a chroot whose root is no mount point).

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "support/needs_root.h"

namespace fp::testing {

// In the child: a mount namespace of its own, in a user namespace of its own unless root.
inline std::string unshareMounts() {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (uid == 0) {
    return ::unshare(CLONE_NEWNS) == 0 ? "" : "skip: no private mount namespace here";
  }
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return "skip: no user namespace for mounts of this user's own here";
  }
  const auto put = [](const char* file, const std::string& line) {
    std::ofstream out(file);
    out << line;
    out.flush();
    return static_cast<bool>(out);
  };
  if (!put("/proc/self/setgroups", "deny") ||
      !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
      !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n")) {
    return "skip: the user namespace cannot map this user";
  }
  return "";
}

// Why the mounts of a new mount namespace could not be made private ("/" made MS_PRIVATE, with
// its errno): most often because the root directory is no mount point, as in a chroot made in a
// directory (the kernel only propagates from mount points).
inline std::string whyMountsStayShared(int error) {
  std::ifstream table("/proc/self/mountinfo");
  bool rootMounted = !table;  // without the table, nothing is known of it
  for (std::string id, parent, numbers, root, point;
       table >> id >> parent >> numbers >> root >> point;
       table.ignore(std::numeric_limits<std::streamsize>::max(), '\n')) {
    if (point == "/") rootMounted = true;
  }
  const std::string why =
      "mounts cannot be made private here (" + std::string(std::strerror(error)) + ")";
  return rootMounted ? why : why + ": the root directory is not a mount point, as in a chroot";
}

inline std::string inPrivateMounts(const std::function<std::string()>& check) {
  // Root may always make mounts of its own: a run as root must not skip the check.
  if (::geteuid() == 0) sayRunsAsRoot("mounts of its own in a private mount namespace");
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string result = unshareMounts();
    if (result.empty()) {
      result = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                   ? check()
                   : "skip: " + whyMountsStayShared(errno);
    }
    (void)!::write(answer[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string result;
  char buffer[512];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the check crashed";
  return result;
}

inline bool mountTmpfs(const std::string& where, const char* options) {
  return ::mount("fp-test", where.c_str(), "tmpfs", 0, options) == 0;
}

}  // namespace fp::testing
