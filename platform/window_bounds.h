#pragma once
// Where a window may lie on the screen.

#include <QRect>

namespace calidarix {

// A window's outer bounds (its frame included) kept within `area`, the screen's available geometry: no
// larger than the area, and moved into it by the least distance. Bounds within the area stay as they
// are; an empty area leaves them alone.
QRect KeptWithin(const QRect &bounds, const QRect &area);

} // namespace calidarix
