#pragma once
// Answering a modal dialog from inside its own event loop: the test arms the answer, then runs the
// command that shows the dialog.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace calidarix::test {

// Runs `answer` on the next modal dialog of type T once it shows; one that never shows fails the test
// instead of leaving it waiting.
template <typename T> void AnswerModal(std::function<void(T &)> answer) {
  auto *poll = new QTimer;
  const QDeadlineTimer deadline(10000);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, deadline, answer = std::move(answer)] {
    auto *box = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!box && !deadline.hasExpired())
      return;
    poll->stop();
    poll->deleteLater();
    if (!box) {
      ADD_FAILURE() << "no dialog showed";
      return;
    }
    answer(*box);
  });
  poll->start(20);
}

// Types `text` with the keyboard over what the dialog's focused edit holds, then Enter.
inline void TypeAndEnter(QWidget &dialog, const QString &text) {
  dialog.activateWindow();
  const QDeadlineTimer deadline(5000);
  while (!dialog.isAncestorOf(QApplication::focusWidget()) && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QWidget *focus = QApplication::focusWidget();
  if (!dialog.isAncestorOf(focus)) {
    ADD_FAILURE() << "the dialog got no focus";
    return;
  }
  QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(focus, text);
  QTest::keyClick(focus, Qt::Key_Return);
}

} // namespace calidarix::test
