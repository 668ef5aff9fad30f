#pragma once
// Tests that need root's powers say so, so that a run as root can tell which of them it should
// have run. As root such a test writes "as root: <why>" on its output (the private mounts do it
// for every test that makes them, private_mounts.h); for any other user a root-only test skips
// with "needs root: <why>". The summary after `make test` (scripts/test-summary.sh) lists every
// skipped test with its reason, and fails a run as root in which a test that wrote "as root:"
// skipped: as root, nothing it needs is missing but what the machine withholds, and that must
// be seen.
//
//   TEST(WipeOnImages, NothingOfTheContentIsLeftOnTheRawDevice) {
//     FP_NEEDS_ROOT("loop devices and mounts");  // first, before any other reason to skip
//     ...
//   }

#include <unistd.h>

#include <string>
#include <string_view>

namespace fp::testing {

// Writes "as root: <why>" on the test's output. Straight to the descriptor, not through stdio's
// buffer, so that a child process (a check in private mounts) may say it before it _exits.
inline void sayRunsAsRoot(std::string_view why) {
  const std::string line = "as root: " + std::string(why) + "\n";
  (void)!::write(STDOUT_FILENO, line.data(), line.size());
}

// True as root, having said so; false for any other user.
inline bool runsAsRoot(std::string_view why) {
  if (::geteuid() != 0) return false;
  sayRunsAsRoot(why);
  return true;
}

}  // namespace fp::testing

// In a GoogleTest test: skips it for any user but root, with the reason.
#define FP_NEEDS_ROOT(why)              \
  if (::fp::testing::runsAsRoot(why)) { \
  } else                                \
    GTEST_SKIP() << "needs root: " << (why)
