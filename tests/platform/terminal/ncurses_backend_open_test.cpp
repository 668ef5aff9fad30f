#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/terminal/ncurses_backend.h"

namespace fp::terminal {
namespace {

TEST(NcursesBackendOpen, RefusesWhenTheInputIsNoTerminal) {
  // Standard input becomes /dev/null for the call, so a developer's own terminal is never
  // taken over by this test.
  const int savedInput = dup(STDIN_FILENO);
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  dup2(null, STDIN_FILENO);
  std::string error;
  std::unique_ptr<NcursesBackend> backend = NcursesBackend::open(error);
  dup2(savedInput, STDIN_FILENO);
  close(savedInput);
  close(null);
  EXPECT_EQ(backend, nullptr);
  EXPECT_EQ(error, "standard input and output must be a terminal");
}

}  // namespace
}  // namespace fp::terminal
