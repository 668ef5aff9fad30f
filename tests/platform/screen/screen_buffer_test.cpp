#include "platform/screen/screen_buffer.h"

#include <gtest/gtest.h>

namespace fp::screen {
namespace {

// The mouse finds its control by this test: the last row and column belong to the rectangle,
// the ones just past them do not.
TEST(Rect, HoldsItsCellsAndNoneBeyondItsEdges) {
  const Rect r{8, 17, 9, 46};
  struct Case {
    int row, col;
    bool inside;
  };
  const Case cases[] = {
      {8, 17, true},  {16, 62, true},  {12, 40, true},  {7, 17, false},
      {8, 16, false}, {17, 62, false}, {16, 63, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.contains(c.row, c.col), c.inside) << c.row << "," << c.col;
  EXPECT_FALSE((Rect{3, 3, 0, 5}).contains(3, 3));  // an empty rectangle holds nothing
}

}  // namespace
}  // namespace fp::screen
