#include "mainwindow/ui/desktop_pictures.h"

#include <QIcon>
#include <QString>
#include <QWidget>

namespace calidarix {

QPixmap DesktopPicture(const QWidget &widget, const char *themeName, QStyle::StandardPixmap fallback,
                       int size) {
  const QSize wanted(size, size);
  const QPixmap themed = QIcon::fromTheme(QString::fromLatin1(themeName)).pixmap(wanted);
  if (!themed.isNull())
    return themed;
  return widget.style()->standardIcon(fallback, nullptr, &widget).pixmap(wanted);
}

} // namespace calidarix
