#include "mainwindow/ui/entry_focus.h"

#include "mainwindow/ui/event_hook.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace calidarix {

namespace {

// Tab or Shift+Tab alone (Shift+Tab arrives as Backtab); Ctrl+Tab and the like stay the window's.
bool IsFieldTab(const QKeyEvent &key) {
  const Qt::KeyboardModifiers others = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) && others == Qt::NoModifier;
}

} // namespace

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

bool FocusedControlTakesKeys(const QWidget &window) {
  const QWidget *focus = window.focusWidget();
  if (!focus || focus == &window)
    return false;
  return qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
         qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus) ||
         qobject_cast<const QComboBox *>(focus) || qobject_cast<const QAbstractItemView *>(focus);
}

void TabWithinPanel(QObject *owner, std::vector<QWidget *> fields) {
  auto *hook = new TEventHook(owner, [fields](QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!IsFieldTab(*key))
      return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // Taken here, the key comes as a key press instead of running the shortcut.
      key->accept();
      return true;
    }
    const auto at = std::find(fields.begin(), fields.end(), watched);
    if (at == fields.end())
      return false;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(fields.size());
    const std::ptrdiff_t step = key->key() == Qt::Key_Backtab ? count - 1 : 1;
    QWidget *next = fields[static_cast<std::size_t>((at - fields.begin() + step) % count)];
    next->setFocus(key->key() == Qt::Key_Backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(next))
      edit->selectAll();
    return true;
  });
  for (QWidget *field : fields)
    hook->Watch(field);
}

} // namespace calidarix
