#include "analysis/graph_docking.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

constexpr TGraphDock kBelow{true, false, 225, 255};
constexpr TGraphDock kRight{false, true, 225, 255};
constexpr TGraphDock kBoth{true, true, 225, 255};

TEST(GraphDocking, TheMainWindowMakesRoomOnTheScreen) {
  const QRect screen(0, 0, 1600, 1200);
  struct Case {
    const char *what;
    QRect main;
    TGraphDock dock;
    QRect room;
  };
  const Case cases[] = {
      {"room below already", QRect(100, 100, 800, 600), kBelow, QRect(100, 100, 800, 600)},
      {"moves up", QRect(100, 500, 800, 600), kBelow, QRect(100, 375, 800, 600)},
      {"too high for both", QRect(0, 0, 1600, 1200), kBelow, QRect(0, 0, 1600, 975)},
      {"moves left", QRect(900, 100, 600, 600), kRight, QRect(745, 100, 600, 600)},
      {"too wide for both", QRect(0, 0, 1600, 1200), kRight, QRect(0, 0, 1345, 1200)},
      {"both ways", QRect(900, 500, 800, 800), kBoth, QRect(545, 175, 800, 800)},
      {"nothing docked", QRect(900, 500, 800, 800), TGraphDock{}, QRect(900, 500, 800, 800)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(RoomForGraphs(c.main, screen, c.dock), c.room) << c.what;
}

// A window that filled the area shares it with the graphs: window and graphs tile it exactly.
TEST(GraphDocking, AFilledAreaIsSharedWithTheGraphsWithinTheScreen) {
  const QRect filled(0, 30, 1600, 1170); // maximised below a panel
  const QRect area = filled;
  const QRect main = FilledBesideGraphs(filled, kBoth);
  EXPECT_EQ(main, QRect(0, 30, 1345, 945));
  EXPECT_EQ(DockedGraphBounds(0, main, area, 225, 255), QRect(0, 975, 1345, 225));
  EXPECT_EQ(DockedGraphBounds(1, main, area, 225, 255), QRect(1345, 30, 255, 945));
  EXPECT_EQ(DockedGraphBounds(2, main, area, 225, 255), QRect(1345, 975, 255, 225));
  EXPECT_EQ(FilledBesideGraphs(filled, kBelow), QRect(0, 30, 1600, 945));
  EXPECT_EQ(FilledBesideGraphs(filled, kRight), QRect(0, 30, 1345, 1170));

  // A main window that the user moved down and right: its graphs stay on the screen, over it if need be.
  const QRect moved(600, 900, 1345, 945);
  EXPECT_EQ(DockedGraphBounds(0, moved, area, 225, 255), QRect(255, 975, 1345, 225));
  EXPECT_EQ(DockedGraphBounds(1, moved, area, 225, 255), QRect(1345, 255, 255, 945));
  EXPECT_EQ(DockedGraphBounds(2, moved, area, 225, 255), QRect(1345, 975, 255, 225));
}

} // namespace
} // namespace calidarix
