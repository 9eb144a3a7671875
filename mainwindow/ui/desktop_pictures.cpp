#include "mainwindow/ui/desktop_pictures.h"

#include <QIcon>
#include <QString>
#include <QWidget>

namespace calidarix {

namespace {

// The icon's picture of `wanted` size. An icon gives its nearest size, which may be smaller than the
// one asked for: then a larger one, where the icon has it, is made smaller.
QPixmap PictureOfSize(const QIcon &icon, QSize wanted) {
  const QPixmap nearest = icon.pixmap(wanted);
  if (nearest.isNull() || nearest.width() >= wanted.width())
    return nearest;
  const QPixmap larger = icon.pixmap(wanted * 2);
  if (larger.width() <= nearest.width())
    return nearest;
  return larger.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QPixmap DesktopPicture(const QWidget &widget, const char *themeName, QStyle::StandardPixmap fallback,
                       int size) {
  const QSize wanted(size, size);
  const QPixmap themed = PictureOfSize(QIcon::fromTheme(QString::fromLatin1(themeName)), wanted);
  if (!themed.isNull())
    return themed;
  return PictureOfSize(widget.style()->standardIcon(fallback, nullptr, &widget), wanted);
}

} // namespace calidarix
