#pragma once
// Pictures taken from the desktop's icon theme, so that the window's buttons look like the rest of the
// desktop, with Qt's own standard icons where the theme has no usable picture.

#include <QPixmap>
#include <QStyle>

class QWidget;

namespace calidarix {

// The pictures of the big buttons.
inline constexpr int kBigButtonPictureSize = 32;

// The picture `themeName` (a freedesktop icon name such as "document-save") of the icon theme in
// size x size pixels, or the style's `fallback` when the theme has none or cannot be read (a theme of
// scalable pictures only, without the SVG plug-in). A theme without that size gives a larger picture
// made smaller rather than a smaller one.
QPixmap DesktopPicture(const QWidget &widget, const char *themeName, QStyle::StandardPixmap fallback,
                       int size);

} // namespace calidarix
