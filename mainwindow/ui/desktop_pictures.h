#pragma once
// Pictures taken from the desktop's icon theme, so that the window's buttons look like the rest of the
// desktop, with Qt's own standard icons where the theme has no usable picture.

#include <QPixmap>
#include <QStyle>

class QWidget;

namespace calidarix {

// The picture `themeName` (a freedesktop icon name such as "document-save") of the icon theme in
// size x size pixels, or the style's `fallback` when the theme has none or cannot be read (a theme of
// scalable pictures only, without the SVG plug-in).
QPixmap DesktopPicture(const QWidget &widget, const char *themeName, QStyle::StandardPixmap fallback,
                       int size);

} // namespace calidarix
