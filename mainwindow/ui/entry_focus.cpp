#include "mainwindow/ui/entry_focus.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace calidarix {

void HideEntry(QWidget *entry) {
  if (!entry)
    return;
  QWidget *window = entry->window();
  // The window's focus widget, also while another window is active: the focus comes back to it on
  // activation.
  const QWidget *focus = window->focusWidget();
  // Handed over before hiding, so Qt does not pass the focus on to some other control of the window.
  if (focus && (focus == entry || entry->isAncestorOf(focus)))
    window->setFocus(Qt::OtherFocusReason);
  entry->hide();
}

void FocusEntry(QWidget *entry) {
  if (!entry)
    return;
  entry->setFocus(Qt::OtherFocusReason);
  // Qt selects an edit's text only for the Tab key's focus; an edit the program focuses would keep its
  // cursor at the end, after the number it shows.
  if (auto *edit = qobject_cast<QLineEdit *>(entry))
    edit->selectAll();
}

bool FocusedControlTakesKeys(const QWidget &window) {
  const QWidget *focus = window.focusWidget();
  if (!focus || focus == &window)
    return false;
  return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
         qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus) ||
         qobject_cast<const QComboBox *>(focus) || qobject_cast<const QAbstractItemView *>(focus);
}

} // namespace calidarix
