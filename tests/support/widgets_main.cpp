// Test main of the window suites: a QApplication on the display that xvfb-run provides, or on the one
// ctest hands this test from its pool of displays when window tests run side by side. With
// --window-manager (ctest passes it to the suites named "...UnderAWindowManager"), a window manager runs
// on the display from before the application connects to it to after it has gone, as on a desktop: Qt
// learns what the window manager offers when it connects. With --apart, ctest runs the test with none
// but the other suites that keep real time beside it (tests/support/test_schedule.h).
#include "tests/support/test_run_setup.h"
#include "tests/support/test_schedule.h"
#include "tests/support/window_manager.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// ctest names the display it allocated as "id:<display number>,slots:1".
void UseDisplayFromCtestPool() {
  const QByteArray allocation = qgetenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  if (!allocation.startsWith("id:"))
    return;
  const QByteArray number = allocation.mid(3, allocation.indexOf(',') - 3);
  qputenv("DISPLAY", ":" + number);
}

// Whether `flag` is among the arguments; it is taken out of them.
bool TakeFlag(int &argc, char **argv, const char *flag) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], flag) == 0) {
      std::copy(argv + i + 1, argv + argc + 1, argv + i); // argv[argc] is the null pointer
      --argc;
      return true;
    }
  return false;
}

} // namespace

int main(int argc, char **argv) {
  const bool withWindowManager = TakeFlag(argc, argv, "--window-manager");
  if (TakeFlag(argc, argv, "--apart"))
    calidarix::test::NoteRunsApart();
  const bool listing = calidarix::test::PrepareTestRun(argc, argv);
  std::optional<calidarix::test::WindowManager> manager;
  std::unique_ptr<QApplication> app;
  if (!listing) {
    UseDisplayFromCtestPool();
    if (withWindowManager)
      manager.emplace();
    calidarix::test::NoteWindowManagerAtTheStart();
    app = std::make_unique<QApplication>(argc, argv);
    // The pointer starts off every window, whichever test ran on this display before: a window under
    // it would get enter and move events of the real pointer at moments no test chooses. A test that
    // needs the pointer over a window moves it there.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
      QCursor::setPos(screen->geometry().bottomRight());
  }
  const int result = RUN_ALL_TESTS();
  app.reset(); // before the window manager goes
  return result;
}
