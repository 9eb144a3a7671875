#pragma once
// A real window manager on the test's X display, for the window tests of what a window manager does to
// a window: it frames windows, places them, maximises them and answers size requests late. The other
// window tests run without one. It has to run before the test program connects to the display, as on a
// desktop: Qt learns what the window manager offers, and how it frames windows, when it connects, and
// windows made before it came are not framed alike. The test main starts it (--window-manager).

#include <QProcess>
#include <QString>
#include <QtGui/qwindowdefs.h>

namespace calidarix::test {

// The window manager of the display, when one runs there: the id of the window it names in the root
// window's _NET_SUPPORTING_WM_CHECK (which names itself the same way); empty when none runs.
QString RunningWindowManager();

// Whether a window manager ran on the display when the test program connected to it (the test main
// notes it).
bool WindowManagerFromTheStart();
void NoteWindowManagerAtTheStart();

// In a fixture's SetUp: skips the test unless a window manager ran on the display from the start, and
// fails it when that one has gone since. A macro, since a skip or a failure ends the function it is in.
#define CALIDARIX_NEEDS_A_WINDOW_MANAGER()                                                                   \
  do {                                                                                                       \
    if (!::calidarix::test::WindowManagerFromTheStart())                                                     \
      GTEST_SKIP() << "needs a window manager from the start: ui_tests --window-manager (as ctest runs it)"; \
    ASSERT_NE(::calidarix::test::RunningWindowManager(), "");                                                \
  } while (false)

// Asks the window manager to close the window `window` (a winId) as its close button does:
// _NET_CLOSE_WINDOW to the root window, upon which the window manager sends the window WM_DELETE_WINDOW.
// False when the request could not be sent.
bool CloseByTheWindowManager(WId window);

// Starts openbox on the display unless a window manager runs there already, and waits until it has
// taken the root window; stops the one it started at destruction, and waits until it has let go of the
// windows.
class WindowManager {
public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager &) = delete;
  WindowManager &operator=(const WindowManager &) = delete;

  // Empty when a window manager runs on the display; else why none does.
  const QString &Problem() const { return problem_; }

private:
  QProcess openbox_;
  QString problem_;
};

} // namespace calidarix::test
