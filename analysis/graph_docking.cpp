#include "analysis/graph_docking.h"

#include "platform/window_bounds.h"

#include <algorithm>

namespace calidarix {

QRect RoomForGraphs(const QRect &main, const QRect &screen, const TGraphDock &dock) {
  QRect m = main;
  if (dock.Below) {
    if (screen.height() < m.height() + dock.GraphHeight) {
      m.moveTop(screen.top());
      m.setHeight(std::max(screen.height() - dock.GraphHeight, 1));
    } else if (m.bottom() + 1 + dock.GraphHeight > screen.bottom() + 1) {
      m.moveTop(screen.bottom() + 1 - dock.GraphHeight - m.height());
    }
  }
  if (dock.Right) {
    if (screen.width() < m.width() + dock.GraphWidth) {
      m.moveLeft(screen.left());
      m.setWidth(std::max(screen.width() - dock.GraphWidth, 1));
    } else if (m.right() + 1 + dock.GraphWidth > screen.right() + 1) {
      m.moveLeft(screen.right() + 1 - dock.GraphWidth - m.width());
    }
  }
  return m;
}

QRect FilledBesideGraphs(const QRect &filled, const TGraphDock &dock) {
  QRect m = filled;
  if (dock.Below)
    m.setHeight(std::max(filled.height() - dock.GraphHeight, 1));
  if (dock.Right)
    m.setWidth(std::max(filled.width() - dock.GraphWidth, 1));
  return m;
}

QRect DockedGraphBounds(int tag, const QRect &main, const QRect &screen, int graphHeight, int graphWidth) {
  const int below = main.bottom() + 1;
  const int right = main.right() + 1;
  QRect bounds;
  if (tag == 0)
    bounds = QRect(main.left(), below, main.width(), graphHeight);
  else if (tag == 1)
    bounds = QRect(right, main.top(), graphWidth, main.height());
  else
    bounds = QRect(right, below, graphWidth, graphHeight);
  return KeptWithin(bounds, screen);
}

} // namespace calidarix
