#pragma once
// Keys sent straight to a widget, as the keyboard would deliver them to the focused one.

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace calidarix::test {

// A key going down only.
inline void PressKey(QWidget *widget, int key, const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

// A key going down as the X server delivers it: with the Linux input code of the key (<linux/
// input-event-codes.h>, 8 less than the X key code), by which the key table chooses its command.
inline void PressKeyWithCode(QWidget &widget, int key, int linuxCode,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, static_cast<quint32>(linuxCode + 8), 0, 0);
  QApplication::sendEvent(&widget, &press);
}

// A key going down in the widget of `window` that has the keyboard (the window itself when none has), with
// the Linux input code the key table goes by.
inline void PressKeyWithCodeInFocus(QWidget &window, int key, int linuxCode,
                                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  PressKeyWithCode(window.focusWidget() ? *window.focusWidget() : window, key, linuxCode, modifiers);
}

// A key going down and up again.
inline void TypeKey(QWidget *widget, int key, const QString &text = QString()) {
  PressKey(widget, key, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Makes `window` the active one, as a click on it would, so that keys go to its focus widget; waits up
// to 5 s for the window system to agree.
inline void ActivateWindow(QWidget &window) {
  window.activateWindow();
  const QDeadlineTimer deadline(5000);
  while (QApplication::activeWindow() != &window && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The widget that has the keyboard in the active window, or nothing.
inline QWidget *FocusInActiveWindow() {
  QWidget *active = QApplication::activeWindow();
  return active ? active->focusWidget() : nullptr;
}

// Waits up to 5 s for the keyboard to reach the modal dialog shown last, while one shows: the window
// system makes a window active some time after it shows, later on a busy machine, and the user types
// into the dialog once it has the keyboard.
inline void WaitForTheModalDialogToBeActive() {
  const auto ready = [] {
    const QWidget *modal = QApplication::activeModalWidget();
    return !modal || QApplication::activeWindow() == modal->window();
  };
  const QDeadlineTimer deadline(5000);
  while (!ready() && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A key clicked (down and up) in the widget that has the keyboard, as a user types it.
inline void ClickKeyInFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  WaitForTheModalDialogToBeActive();
  QWidget *focus = FocusInActiveWindow();
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
  QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// A key as the keyboard gives it: to the widget of the active window that has it, or to the active window
// itself while none of its widgets does.
inline void ClickKeyInActiveWindow(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  WaitForTheModalDialogToBeActive();
  QWidget *target = FocusInActiveWindow();
  if (!target)
    target = QApplication::activeWindow();
  ASSERT_NE(target, nullptr) << "no window is active";
  QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// Text typed key by key into the widget that has the keyboard.
inline void TypeInFocus(const QString &text) {
  WaitForTheModalDialogToBeActive();
  QWidget *focus = FocusInActiveWindow();
  ASSERT_NE(focus, nullptr) << "nothing has the keyboard";
  QTest::keyClicks(focus, text);
}

} // namespace calidarix::test
