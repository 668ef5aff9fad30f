#include "e2e/harness/mode_tracker.h"

#include <gtest/gtest.h>

namespace fp::e2e {
namespace {

TEST(ModeTracker, FollowsModesAcrossSplitWrites) {
  const std::string output = "x\x1b[?1049h\x1b[1;1H\x1b[?1000;1006h\x1b=\x1b[?25lyz\x1b[?1000l";
  // Every way of cutting the output in two gives the same modes.
  for (std::size_t cut = 0; cut <= output.size(); ++cut) {
    ModeTracker t;
    t.feed(output.substr(0, cut));
    t.feed(output.substr(cut));
    EXPECT_TRUE(t.mode(1049)) << cut;
    EXPECT_TRUE(t.mode(1006)) << cut;
    EXPECT_FALSE(t.mode(1000)) << cut;
    EXPECT_FALSE(t.mode(25)) << cut;
    EXPECT_FALSE(t.mode(1)) << cut;
    EXPECT_TRUE(t.keypadApplication()) << cut;
    EXPECT_EQ(t.privateModes().count(25), 1u) << cut;
  }
}

}  // namespace
}  // namespace fp::e2e
