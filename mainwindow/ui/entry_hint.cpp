#include "mainwindow/ui/entry_hint.h"

#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QWidget>

namespace calidarix {

void ShowEntryHint(QWidget *entry, const QString &text, const QRect &at) {
  if (!entry)
    return;
  // The log keeps what the user was told; a tool tip goes with the next key or the entry.
  LogLine(text);
  const QRect place = at.isEmpty() ? entry->rect() : at;
  QToolTip::showText(entry->mapToGlobal(place.bottomLeft()), ProgramText(text), entry, QRect(), 5000);
}

bool TypesCharacter(const QKeyEvent &key) {
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint() &&
         !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool TypeSeparator(QLineEdit *edit, const QKeyEvent &key, const TNumberRange &range) {
  if (!edit || !TypesCharacter(key) || key.text().size() != 1)
    return false;
  const std::optional<char> typed = TypedSeparator(key.text().at(0).unicode(), '.', range);
  if (!typed)
    return false;
  edit->insert(QString(QLatin1Char(*typed)));
  return true;
}

QString DroppedCharacterHint(const QString &typed, const std::string &rangeMessage) {
  return QStringLiteral("\"%1\" cannot be typed here. %2").arg(typed, QString::fromStdString(rangeMessage));
}

} // namespace calidarix
