#pragma once
// The pointer as the window system moves it over a window: the events go to the top-level window,
// which finds the widget under the pointer and sends enter and leave events as it moves on. The real
// pointer of a test display stays off every window (the window tests' main puts it in a corner), so
// the tests bring it onto a window themselves.

#include <QApplication>
#include <QEnterEvent>
#include <QPointF>
#include <QWidget>
#include <QWindow>

namespace calidarix::test {

// The pointer comes onto `window` at `windowPos` from outside, unless it is over the window already.
inline void PointerOntoWindow(QWidget &window, QPointF windowPos, QPointF globalPos) {
  if (window.underMouse())
    return;
  QEnterEvent enter(windowPos, windowPos, globalPos);
  QApplication::sendEvent(window.windowHandle(), &enter);
}

} // namespace calidarix::test
