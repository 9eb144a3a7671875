// Test main of the window suites: a QApplication on the display that xvfb-run provides, or on the one
// ctest hands this test from its pool of displays when window tests run side by side.
#include "tests/support/test_run_setup.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

// ctest names the display it allocated as "id:<display number>,slots:1".
void UseDisplayFromCtestPool() {
  const QByteArray allocation = qgetenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
  if (!allocation.startsWith("id:"))
    return;
  const QByteArray number = allocation.mid(3, allocation.indexOf(',') - 3);
  qputenv("DISPLAY", ":" + number);
}

} // namespace

int main(int argc, char **argv) {
  const bool listing = calidarix::test::PrepareTestRun(argc, argv);
  std::unique_ptr<QApplication> app;
  if (!listing) {
    UseDisplayFromCtestPool();
    app = std::make_unique<QApplication>(argc, argv);
    // The pointer starts off every window, whichever test ran on this display before: a window under
    // it would get enter and move events of the real pointer at moments no test chooses. A test that
    // needs the pointer over a window moves it there.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
      QCursor::setPos(screen->geometry().bottomRight());
  }
  return RUN_ALL_TESTS();
}
