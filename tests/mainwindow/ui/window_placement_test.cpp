// Where the program's windows open, under a real window manager: within the screen, whatever place the
// window manager or the window's last place would give them.

#include "analysis/markers.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_windows.h"
#include "mainwindow/ui/thermogram_view.h"
#include "mainwindow/ui/window_placement.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/test_support.h"
#include "tests/support/window_manager.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace calidarix {
namespace {

std::string BoundsText(const QRect &r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Every window of the program, made as the program makes them, on a display with a window manager.
class ProgramWindowsUnderAWindowManager : public ::testing::Test {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    fakes.services.view = std::make_unique<MainWindowThermogramView>();
    windows = std::make_unique<ProgramWindows>(fakes.services, QStringList{});
    Calidarix->InterfaceTimer->stop(); // no camera-type question
    QApplication::processEvents();
  }
  void TearDown() override {
    windows.reset();
    ResetThermogramGlobals();
    ResetViewGlobals();
    ResetMarkerSettings();
  }

  static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // Shows `window` and waits until it lies within the screen's available geometry, frame included, and
  // still does once the window manager has had time to answer.
  static bool OpensWithinTheScreen(QWidget *window) {
    window->show();
    const std::function<bool()> within = [window] {
      return window->isVisible() && Area().contains(WindowFrame(*window));
    };
    if (!QTest::qWaitFor(within, 10000))
      return false;
    QTest::qWait(300);
    return QTest::qWaitFor(within, 10000);
  }

  test::FakeServices fakes;
  std::unique_ptr<ProgramWindows> windows;
};

// Each window that opens where it would run off the screen's lower right, or is larger than the screen
// and whose size allows it, opens within the screen; the film review and the head control window twice,
// as a user opens them again. (The docked graph windows are tested with the docking.)
TEST_F(ProgramWindowsUnderAWindowManager, EveryWindowOpensWithinTheScreen) {
  const QRect area = Area();
  for (QWidget *window : windows->Windows()) {
    // The main window's bounds are its own; the graph windows lie where it docks them.
    if (window == Calidarix || qobject_cast<TGraphForm *>(window))
      continue;
    SCOPED_TRACE(window->objectName().toStdString());
    const int opens = window == FilmProcessForm || window == QorCtrl ? 2 : 1;
    for (int i = 0; i < opens; ++i) {
      window->move(area.right() - 120, area.bottom() - 90);
      EXPECT_TRUE(OpensWithinTheScreen(window))
          << BoundsText(WindowFrame(*window)) << " on " << BoundsText(area);
      window->hide();
      QApplication::processEvents();
    }
  }
  // Taller than the screen: the film review window is made about as high as the screen.
  FilmProcessForm->resize(600, area.height() + 200);
  EXPECT_TRUE(OpensWithinTheScreen(FilmProcessForm)) << BoundsText(WindowFrame(*FilmProcessForm));
  // Made smaller to fit, not to a sliver: at most the window manager's frame is taken off it twice
  // when the frame comes after the window was made to fit without it.
  EXPECT_GT(WindowFrame(*FilmProcessForm).height(), area.height() - 100);
}

} // namespace
} // namespace calidarix
