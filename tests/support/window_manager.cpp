#include "tests/support/window_manager.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace calidarix::test {

namespace {

// The window that `_NET_SUPPORTING_WM_CHECK` of `window` ("-root" or an id) names, as xprop prints it.
QString SupportingWindow(const QStringList &window) {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"),
              window + QStringList{QStringLiteral("-notype"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
  if (!xprop.waitForFinished(5000) || xprop.exitCode() != 0)
    return QString();
  static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-fA-F]+)"));
  return id.match(QString::fromLocal8Bit(xprop.readAllStandardOutput())).captured(1);
}

bool managerAtTheStart = false;

} // namespace

bool WindowManagerFromTheStart() {
  return managerAtTheStart;
}

void NoteWindowManagerAtTheStart() {
  managerAtTheStart = !RunningWindowManager().isEmpty();
}

QString RunningWindowManager() {
  const QString check = SupportingWindow({QStringLiteral("-root")});
  // A window manager that has gone leaves the root's property behind, naming a window that is no more.
  if (check.isEmpty() || SupportingWindow({QStringLiteral("-id"), check}) != check)
    return QString();
  return check;
}

WindowManager::WindowManager() {
  if (!RunningWindowManager().isEmpty())
    return;
  openbox_.setProgram(QStringLiteral("openbox"));
  openbox_.setArguments({QStringLiteral("--sm-disable")});
  openbox_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  openbox_.start();
  if (!openbox_.waitForStarted(5000)) {
    problem_ = QStringLiteral("openbox did not start: ") + openbox_.errorString();
    return;
  }
  const QDeadlineTimer deadline(15000);
  while (RunningWindowManager().isEmpty()) {
    if (openbox_.state() != QProcess::Running) {
      problem_ = QStringLiteral("openbox ended at once");
      return;
    }
    if (deadline.hasExpired()) {
      problem_ = QStringLiteral("openbox did not take the root window within 15 s");
      return;
    }
    QThread::msleep(50);
  }
}

WindowManager::~WindowManager() {
  if (openbox_.state() == QProcess::NotRunning)
    return;
  // Asked to end, it gives the windows back to the root window before it goes.
  openbox_.terminate();
  if (!openbox_.waitForFinished(5000)) {
    openbox_.kill();
    openbox_.waitForFinished(5000);
  }
}

} // namespace calidarix::test
