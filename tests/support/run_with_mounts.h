#pragma once
// A check in a private mount namespace (private_mounts.h) as a GoogleTest test's last statement:
// the test skips with the check's reason where this machine cannot make its mounts
// ("skip: ..."), and fails with what went wrong otherwise.
//
//   TEST(RealFaults, AReadOnlyMountRefusesWritingAsWriteProtected) {
//     runWithMounts([&] { ...; return failures; });  // "" when all was as it should be
//   }

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/private_mounts.h"

namespace fp::testing {

// What a check answered: a skip with its reason, or else `expected` (nothing that went wrong).
// A skip here skips only the rest of this function: it ends the test.
inline void expectOrSkip(const std::string& answer, const std::string& expected = "") {
  if (answer.starts_with("skip:")) GTEST_SKIP() << answer;
  EXPECT_EQ(answer, expected);
}

inline void runWithMounts(const std::function<std::string()>& check) {
  expectOrSkip(inPrivateMounts(check));
}

}  // namespace fp::testing
