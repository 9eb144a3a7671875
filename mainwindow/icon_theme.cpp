/*
 * Sets the application's icon theme to the desktop's own, falling back to kProgramIconTheme when
 * the desktop names none or only "hicolor".
 */
#include "mainwindow/icon_theme.h"

#include <QIcon>

namespace calidarix {

QString IconThemeFor(const QString &desktopTheme) {
  if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
    return QString::fromLatin1(kProgramIconTheme);
  return desktopTheme;
}

void ChooseIconTheme() {
  const QString theme = IconThemeFor(QIcon::themeName());
  if (theme != QIcon::themeName())
    QIcon::setThemeName(theme);
}

} // namespace calidarix
