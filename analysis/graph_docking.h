#pragma once
// Where the main window and its docked graph windows go. The thermo profile docks below the main
// window (as wide as it), the time profile at its right (as high as it), the histogram at its lower
// right corner; the main window makes room for them on the screen. All bounds are outer bounds,
// frames included.

#include <QRect>

namespace calidarix {

// The graphs shown, by the side of the main window they take: below (thermo profile, histogram) and at
// the right (time profile, histogram), with the docked sizes.
struct TGraphDock {
  bool Below = false;
  bool Right = false;
  int GraphHeight = 225;
  int GraphWidth = 255;
};

// A main window at `main` makes room on `screen` for the graphs docked: it moves up (left) until the
// graph below (at the right) fits, and when the screen is too small for both it takes the screen's top
// (left) edge and gives up its height (width).
QRect RoomForGraphs(const QRect &main, const QRect &screen, const TGraphDock &dock);

// A main window that filled `filled` (maximised or full screen, within the screen) beside the graphs
// docked: the room of each one taken off its side, so that window and graphs fill the same area.
QRect FilledBesideGraphs(const QRect &filled, const TGraphDock &dock);

// The bounds of the graph window of `tag` (0 thermo profile, 1 time profile, 2 histogram) docked to a
// main window at `main`, kept within `screen`.
QRect DockedGraphBounds(int tag, const QRect &main, const QRect &screen, int graphHeight, int graphWidth);

} // namespace calidarix
