#include "mainwindow/ui/entry_hint.h"

#include "mainwindow/ui/main_window.h"

#include <QToolTip>
#include <QWidget>

namespace calidarix {

void ShowEntryHint(QWidget *entry, const QString &text, const QRect &at) {
  if (!entry)
    return;
  const QRect place = at.isEmpty() ? entry->rect() : at;
  QToolTip::showText(entry->mapToGlobal(place.bottomLeft()), ProgramText(text), entry, QRect(), 5000);
}

QString DroppedCharacterHint(const QString &typed, const std::string &rangeMessage) {
  return QStringLiteral("\"%1\" cannot be typed here. %2").arg(typed, QString::fromStdString(rangeMessage));
}

} // namespace calidarix
