// The sector geometry preview: how its bars start, follow each other and the form's Edge and Center,
// and the lines of its two boxes.

#include "acquisition/scanner_geometry.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

TEST(ScannerGeometry, BarsStartFromTheFrameAndTheGeometry) {
  TGeometryPreview g;
  g.Init(256, 40, 100);
  EXPECT_EQ(g.BLeftSB.Max, 128);
  EXPECT_EQ(g.BLeftSB.Position, 64);
  EXPECT_EQ(g.BRightSB.Max, 128);
  EXPECT_EQ(g.BRightSB.Position, 64);
  EXPECT_EQ(g.LeftSB.Position, 215);
  EXPECT_EQ(g.RightSB.Position, 215);
  EXPECT_EQ(g.CentSB.Position, 155);
}

TEST(ScannerGeometry, BarsFollowEachOtherUnderTheLocks) {
  TGeometryPreview g;
  g.Init(256, 40, 100);
  // The form's Edge at 40 puts the left bar at 215 and, through its link, the right one too.
  g.LeftSB.Position = 0;
  g.RightSB.Position = 0;
  g.EdgeChanged(40);
  EXPECT_EQ(g.LeftSB.Position, 215);
  EXPECT_EQ(g.RightSB.Position, 215);

  auto linked = g.BarChanged(3, 200);
  EXPECT_EQ(g.LeftSB.Position, 200);
  EXPECT_EQ(linked.Edge, 55);
  linked = g.BarChanged(0, 100);
  EXPECT_EQ(g.BRightSB.Position, 28);
  EXPECT_FALSE(linked.Edge);
  linked = g.BarChanged(4, 55);
  EXPECT_EQ(linked.Center, 200);
  g.CenterChanged(10);
  EXPECT_EQ(g.CentSB.Position, 245);

  g.SetLockCenter(false);
  g.BarChanged(1, 5);
  EXPECT_EQ(g.BLeftSB.Position, 100);
  g.SetLockCenter(true); // applies the bottom rule at once
  EXPECT_EQ(g.BRightSB.Position, 28);

  g.SetLockEdge(false);
  linked = g.BarChanged(2, 10);
  EXPECT_EQ(g.RightSB.Position, 200);
  EXPECT_FALSE(linked.Edge);
  linked = g.SetLockEdge(true);
  EXPECT_EQ(g.RightSB.Position, 10);
  EXPECT_EQ(linked.Edge, 245); // the Edge the locked bars stand for

  // An Edge that comes from outside the preview (loaded, read from the camera) moves the left bar also
  // without the lock, so that checking the lock again keeps it; the right bar keeps its own way.
  g.SetLockEdge(false);
  g.EdgeChanged(99);
  g.CenterChanged(70);
  EXPECT_EQ(g.LeftSB.Position, 156);
  EXPECT_EQ(g.RightSB.Position, 10);
  EXPECT_EQ(g.CentSB.Position, 185);
  EXPECT_EQ(g.SetLockEdge(true).Edge, 99);
  EXPECT_EQ(g.RightSB.Position, 156);

  g.BarChanged(7, 1); // no such bar
  g.BarChanged(0, 1000);
  EXPECT_EQ(g.BLeftSB.Position, 128);
}

// Checking the edge lock again gives the form's Edge the edge the side bars stand for: the left bar's,
// which the right one takes. While unlocked the Edge stayed where it was; the right bar may already
// stand at the left one's place, having been moved there by hand.
TEST(ScannerGeometry, CheckingTheEdgeLockGivesTheEdgeOfTheSideBars) {
  struct Case {
    const char *what;
    std::int32_t left; // positions given while unlocked
    std::int32_t right;
    std::int32_t edge; // the form's Edge afterwards
  } const cases[] = {{"left bar moved", 100, 245, 155},
                     {"both bars moved to one place", 100, 100, 155},
                     {"right bar moved", 245, 30, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TGeometryPreview g;
    g.Init(256, 10, 100);
    EXPECT_FALSE(g.SetLockEdge(false).Edge);
    EXPECT_FALSE(g.BarChanged(2, c.left).Edge);
    EXPECT_FALSE(g.BarChanged(3, c.right).Edge);
    const TGeometryPreview::TLinked linked = g.SetLockEdge(true);
    EXPECT_EQ(g.LeftSB.Position, c.left);
    EXPECT_EQ(g.RightSB.Position, c.left);
    EXPECT_EQ(linked.Edge, c.edge);
    EXPECT_FALSE(linked.Center);
  }
}

TEST(ScannerGeometry, TheBoxesLines) {
  TGeometryPreview g;
  g.Init(256, 55, 55); // side and middle bars at 200 of 255
  g.BLeftSB.Position = 64;
  g.BRightSB.Position = 64;
  const TGeometryLines left = g.LeftBox(100, 51, 4); // two sectors a side
  ASSERT_EQ(left.Grey.size(), 3u);
  EXPECT_EQ(left.Grey[0], QLine(0, 0, 0, 51));
  EXPECT_EQ(left.Grey[1], QLine(25, 0, 25, 51)); // 100 x 64 / 128 x 1 / 2
  EXPECT_EQ(left.Grey[2], QLine(50, 0, 50, 51));
  ASSERT_EQ(left.Red.size(), 2u);
  EXPECT_EQ(left.Red[0], QLine(100, 40, 50, 40)); // 200 / 255 x 51 = 40
  EXPECT_EQ(left.Red[1], QLine(50, 40, 0, 40));

  const TGeometryLines right = g.RightBox(100, 51, 4);
  ASSERT_EQ(right.Grey.size(), 3u);
  EXPECT_EQ(right.Grey[0], QLine(100, 0, 100, 51));
  EXPECT_EQ(right.Grey[2], QLine(50, 0, 50, 51));
  EXPECT_EQ(right.Red[0], QLine(0, 40, 50, 40));
  EXPECT_EQ(right.Red[1], QLine(50, 40, 100, 40));

  EXPECT_TRUE(g.LeftBox(100, 51, 1).Grey.empty());
  TGeometryPreview narrow;
  narrow.Init(1, 0, 0); // no room below: no division by zero
  EXPECT_TRUE(narrow.LeftBox(100, 50, 10).Grey.empty());
  EXPECT_EQ(narrow.RightBox(100, 50, 10).Red.size(), 2u);

  QImage image(100, 51, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintGeometryBox(painter, left);
  painter.end();
  EXPECT_EQ(image.pixelColor(25, 10), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(75, 40), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(75, 10), QColor(Qt::white));
}

TEST(ScannerGeometry, BoxWidthsShareWhatTheBarsLeave) {
  EXPECT_EQ(GeometryBoxWidths(500, 100, 17, 17), (std::pair<int, int>(175, 175)));
  EXPECT_EQ(GeometryBoxWidths(501, 100, 17, 17), (std::pair<int, int>(175, 176)));
  EXPECT_EQ(GeometryBoxWidths(50, 100, 17, 17), (std::pair<int, int>(0, 0)));
}

} // namespace
} // namespace calidarix
