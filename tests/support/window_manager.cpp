#include "tests/support/window_manager.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>

#include <dlfcn.h>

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

// libX11 is opened at run time, on a connection of its own to the display: the test programs link no X
// library.
bool CloseByTheWindowManager(WId window) {
  void *x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr)
    return false;
  const auto close = qScopeGuard([x11] { ::dlclose(x11); });
  using Display = void;
  const auto open = reinterpret_cast<Display *(*)(const char *)>(::dlsym(x11, "XOpenDisplay"));
  const auto atom =
      reinterpret_cast<unsigned long (*)(Display *, const char *, int)>(::dlsym(x11, "XInternAtom"));
  const auto root = reinterpret_cast<unsigned long (*)(Display *)>(::dlsym(x11, "XDefaultRootWindow"));
  const auto send =
      reinterpret_cast<int (*)(Display *, unsigned long, int, long, void *)>(::dlsym(x11, "XSendEvent"));
  const auto flush = reinterpret_cast<int (*)(Display *)>(::dlsym(x11, "XFlush"));
  const auto shut = reinterpret_cast<int (*)(Display *)>(::dlsym(x11, "XCloseDisplay"));
  if (!open || !atom || !root || !send || !flush || !shut)
    return false;
  Display *display = open(nullptr);
  if (display == nullptr)
    return false;
  // XClientMessageEvent within the XEvent union, as Xlib lays them out.
  struct ClientMessage {
    int type;
    unsigned long serial;
    int send_event;
    Display *display;
    unsigned long window;
    unsigned long message_type;
    int format;
    long l[5];
  };
  union Event {
    ClientMessage message;
    long pad[24];
  };
  Event event{};
  constexpr int kClientMessage = 33;
  constexpr long kSubstructureNotifyMask = 1L << 19;
  constexpr long kSubstructureRedirectMask = 1L << 20;
  event.message.type = kClientMessage;
  event.message.window = static_cast<unsigned long>(window);
  event.message.message_type = atom(display, "_NET_CLOSE_WINDOW", 0);
  event.message.format = 32;
  event.message.l[0] = 0; // now
  event.message.l[1] = 2; // asked for by the user
  const bool sent =
      send(display, root(display), 0, kSubstructureNotifyMask | kSubstructureRedirectMask, &event) != 0;
  flush(display);
  shut(display);
  return sent;
}

} // namespace calidarix::test
