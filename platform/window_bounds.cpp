#include "platform/window_bounds.h"

#include <QPoint>
#include <QSize>

#include <algorithm>

namespace calidarix {

QRect KeptWithin(const QRect &bounds, const QRect &area) {
  if (area.isEmpty())
    return bounds;
  QRect kept(bounds.topLeft(), bounds.size().boundedTo(area.size()));
  kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() + 1 - kept.width()));
  kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() + 1 - kept.height()));
  return kept;
}

} // namespace calidarix
