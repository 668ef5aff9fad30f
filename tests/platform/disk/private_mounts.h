#pragma once
// Runs a check in a child process with a mount namespace of its own, where it may mount file
// systems without touching the machine's. The check answers an empty text when it passed, else
// what went wrong; "skip: ..." when the namespace cannot be had.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace fp::testing {

inline std::string inPrivateMounts(const std::function<std::string()>& check) {
  int answer[2];
  if (::pipe(answer) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    std::string result;
    if (::unshare(CLONE_NEWNS) != 0) {
      result = "skip: no private mount namespace here";
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      result = "skip: mounts cannot be made private here";
    } else {
      result = check();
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
