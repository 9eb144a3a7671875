#include "platform/window_bounds.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

TEST(WindowBounds, AWindowIsMovedWithinTheAreaAndMadeSmallerOnlyWhenLarger) {
  const QRect area(0, 30, 1600, 1170); // below a panel 30 high
  struct Case {
    QRect bounds;
    QRect kept;
  };
  const Case cases[] = {
      {QRect(100, 100, 500, 400), QRect(100, 100, 500, 400)},     // within: as it is
      {QRect(1000, 695, 560, 545), QRect(1000, 655, 560, 545)},   // its bottom below the screen's
      {QRect(1400, 1100, 586, 505), QRect(1014, 695, 586, 505)},  // off at the lower right
      {QRect(-50, 10, 300, 200), QRect(0, 30, 300, 200)},         // off at the upper left, under the panel
      {QRect(200, 100, 700, 1400), QRect(200, 30, 700, 1170)},    // taller than the area
      {QRect(-10, -10, 1700, 1300), QRect(0, 30, 1600, 1170)},    // larger every way
      {QRect(5000, 5000, 100, 100), QRect(1500, 1100, 100, 100)}, // far away
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bounds.x() << "," << c.bounds.y() << " " << c.bounds.width() << "x"
                                    << c.bounds.height());
    EXPECT_EQ(KeptWithin(c.bounds, area), c.kept);
  }
  EXPECT_EQ(KeptWithin(QRect(5000, 5000, 100, 100), QRect()), QRect(5000, 5000, 100, 100)) << "no area";
}

} // namespace
} // namespace calidarix
