#include "mainwindow/ui/view_texts.h"

#include "platform/path_text.h"

#include <QLocale>

namespace calidarix {

QString ShortDateText(const QDate &date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime &time) {
  QString format = QLocale::system().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return QLocale::system().toString(time, format.trimmed());
}

QString BareFileNameText(const QString &fileName) {
  const QString shown = DisplayPathText(fileName);
  QString bare = shown.mid(shown.lastIndexOf(QLatin1Char('/')) + 1);
  bare.chop(4);
  return bare;
}

QString FolderCaptionText(const QString &fileName) {
  const QString shown = DisplayPathText(fileName);
  return shown.left(shown.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace calidarix
