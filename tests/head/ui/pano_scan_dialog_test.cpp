// The panorama-by-frames dialog: its keys and images, the labels and estimate, the net it draws, and
// the go-to of a chosen cell with the simulated head.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "head/ui/pano_scan_dialog.h"
#include "mainwindow/ui/paint_boxes.h"
#include "tests/head/head_sim_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/window_manager.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

void Key(QWidget &w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&w, &press);
}

void PressLeftAt(TPaintBox &box, int x, int y) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), box.mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&box, &press);
}

// A way the user closes the dialog, and the answer it gives.
struct CloseWay {
  const char *how;
  int result;
  std::function<void(TPanoScanDialog &)> close;
};

void Geometry(TPanoScanDialog &d) {
  d.FHorStepAngle = 10.0;
  d.FVerStepAngle = 12.0;
  d.FHorFov = 20.0;
  d.FVerFov = 18.0;
}

TEST(PanoScanDialog, KeysAndImagesChangeThePlanAndItsTexts) {
  TPanoScanDialog d;
  Geometry(d);
  d.FSumCount = 5;
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.windowTitle(), "Panning settings");
  EXPECT_EQ(d.FSumCount, 1); // every show starts without summation
  EXPECT_EQ(d.SumLabel->text(), "NoSum");
  EXPECT_EQ(d.SpeedLabel->text(), "Standard Speed");
  EXPECT_EQ(d.HorizontalLabel->text(), QString::fromUtf8("Horizontal: 3 - 40 °"));
  EXPECT_TRUE(d.Comments->text().contains("Panning will take about 00:01:08"));

  Key(d, Qt::Key_Up);
  EXPECT_EQ(d.FRows, 4);
  EXPECT_EQ(d.VerticalLabel->text(), QString::fromUtf8("Vertical:\n4 - 54 °"));
  Key(d, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(d.FHalfRowShift);
  Key(d, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_FALSE(d.FHalfRowShift);
  Key(d, Qt::Key_Left);
  EXPECT_EQ(d.FCols, 2);
  Key(d, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(d.FSumCount, 2);
  EXPECT_EQ(d.SumLabel->text(), "Sum 2 frames");
  Key(d, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(d.SumLabel->text(), "No Sum");
  Key(d, Qt::Key_F9);
  EXPECT_EQ(d.FSpeed, 3);
  EXPECT_EQ(d.SpeedLabel->text(), "Fast Speed");
  Key(d, Qt::Key_F11);
  EXPECT_EQ(d.SpeedLabel->text(), "Slow Speed");

  // The speed images down to the thermo profile: one column, and the column images go grey.
  d.Images[6]->click();
  EXPECT_EQ(d.FSpeed, 0);
  EXPECT_EQ(d.SpeedLabel->text(), "Thermoprofile");
  EXPECT_EQ(d.FCols, 1);
  EXPECT_FALSE(d.Images[0]->isEnabled());
  EXPECT_FALSE(d.SumLabel->isEnabled());
  d.Images[7]->click();
  EXPECT_TRUE(d.Images[0]->isEnabled());
  d.Images[0]->click();
  EXPECT_EQ(d.FCols, 2);
  d.Images[8]->click();
  EXPECT_EQ(d.FRows, 5);

  // Alt alone changes nothing; Esc cancels.
  Key(d, Qt::Key_Alt);
  EXPECT_TRUE(d.isVisible());
  Key(d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
}

// The speed keys and the summation reach the camera while its acquisition thread exists, running or
// paused (a stopped scan keeps its thread, suspended); never without one, nor a speed while a film is
// recorded.
TEST(PanoScanDialog, RequestsReachTheCameraWhileItsThreadExists) {
  CurrentDTV = std::make_unique<TDTV>();
  TPanoScanDialog d;
  Geometry(d);
  d.show();
  test::ActivateWindow(d);
  ASSERT_EQ(QApplication::activeWindow(), &d);
  ScanRequests.ScanRunning.Set(true); // a running flag alone is no thread
  test::ClickKeyInFocus(Qt::Key_F10);
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), kNoRequest);
  test::ClickKeyInFocus(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(CurrentDTV->SumCount, 0);

  ScanRequests.ScanRunning.Set(false);
  TScan paused([](MessageId, WPARAM, LPARAM) {}, ScanRequests, ScanUnit);
  Scan = &paused;
  const auto release = qScopeGuard([] { Scan = nullptr; });
  ASSERT_TRUE(paused.Suspended());
  test::ClickKeyInFocus(Qt::Key_F11);
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 1);
  test::ClickKeyInFocus(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(CurrentDTV->SumCount, 3);
  test::ClickKeyInFocus(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(CurrentDTV->SumCount, 2);
  d.Images[7]->click(); // the speed image: up from slow to standard
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 2);
  ScanRequests.FilmRecording.Set(true);
  test::ClickKeyInFocus(Qt::Key_F9);
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 2); // not while a film is recorded
  test::ClickKeyInFocus(Qt::Key_Return);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(CurrentDTV->SumCount, 2);
  ResetCameraState();
  ResetThermogramGlobals();
}

TEST(PanoScanDialog, NetShowsGridHeadCellAndLines) {
  TPanoScanDialog d;
  Geometry(d);
  d.show();
  QApplication::processEvents();
  const QImage net = d.NetPB->Picture;
  ASSERT_EQ(net.size(), QSize(400, 220));
  // Cells of 20 x 20: the grid covers columns 8..10 and rows 5..7; the head at home is cell (10, 8);
  // the horizon runs through the middle of row 7 and the centre line through column 9.
  EXPECT_EQ(net.pixelColor(165, 105), QColor(0, 0, 255));
  EXPECT_EQ(net.pixelColor(205, 165), QColor(0, 255, 0));
  EXPECT_EQ(net.pixelColor(50, 150), QColor(255, 0, 0));
  EXPECT_EQ(net.pixelColor(190, 30), QColor(255, 0, 0));
  EXPECT_EQ(net.pixelColor(60, 30), QColor(128, 128, 128));
  EXPECT_EQ(net.pixelColor(50, 30), QColor(255, 255, 255));

  // A click chooses a cell; without a head the go-to says why.
  PressLeftAt(*d.NetPB, 45, 25);
  EXPECT_EQ(d.FGotoCell, (TPoint{2, 1}));
  EXPECT_TRUE(d.GotoPanel->isVisible());
  EXPECT_EQ(d.NetPB->Picture.pixelColor(50, 30), QColor(255, 0, 0));
  d.GotoPanel->click();
  EXPECT_FALSE(d.FGoingTo);
  EXPECT_TRUE(d.NoticeLabel->text().contains("no head"));
  d.CancelPanel->click();
  EXPECT_FALSE(d.GotoPanel->isVisible());
}

class PanoScanDialogHead : public test::HeadSimFixture {
protected:
  // The simulated head linked as the program's own, its waits letting events run as the program's do.
  void LinkTheHead() {
    StartHead('M');
    link->FProcessMessages = [] { QCoreApplication::processEvents(); };
    ASSERT_TRUE(link->Connect());
    Settle();
    QorHead = std::move(link);
  }
};

TEST_F(PanoScanDialogHead, GotoDrivesTheHeadToTheCellAndCancelStopsIt) {
  ASSERT_NO_FATAL_FAILURE(LinkTheHead());
  TPanoScanDialog d;
  Geometry(d);
  d.FHorStep = 20;
  d.FVerStep = 10;
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.FHeadCell, (TPoint{9, 7}));

  // Cell (11, 5): two columns right of home and two rows up.
  PressLeftAt(*d.NetPB, 225, 105);
  ASSERT_EQ(d.FGotoCell, (TPoint{11, 5}));
  d.GotoPanel->click();
  EXPECT_TRUE(d.FGoingTo);
  const QDeadlineTimer deadline(10000);
  while (d.FGoingTo && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(d.FGoingTo);
  EXPECT_EQ(head->HorCounter(), 40 * 256);
  EXPECT_EQ(head->VerCounter(), 20 * 256);
  EXPECT_EQ(d.FHeadCell, (TPoint{11, 5}));
  EXPECT_EQ(d.FGotoCell, (TPoint{-1, -1}));
  EXPECT_FALSE(d.GotoPanel->isVisible());

  // A go-to cancelled on its way stops the head.
  head->SetMoveMs(5000);
  PressLeftAt(*d.NetPB, 25, 205);
  d.GotoPanel->click();
  ASSERT_TRUE(d.FGoingTo);
  head->ClearCommands();
  d.CancelPanel->click();
  EXPECT_FALSE(d.FGoingTo);
  EXPECT_TRUE(head->WaitForCommand("$Stoppp", 1000));
  EXPECT_TRUE(head->WaitForCommand("$TASett", 1000));
  EXPECT_FALSE(d.GoingToTimer->isActive());

  // A go-to whose link goes down ends with it at the next tick.
  PressLeftAt(*d.NetPB, 25, 205);
  d.GotoPanel->click();
  ASSERT_TRUE(d.FGoingTo);
  QorHead->Close();
  const QDeadlineTimer ended(5000);
  while (d.FGoingTo && !ended.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(d.FGoingTo);
  EXPECT_FALSE(d.GoingToTimer->isActive());
  EXPECT_FALSE(d.GotoPanel->isVisible());
}

// The dialog reads the head as it is shown, and that read lets events run: an Enter, Ok, Esc, Cancel or
// close the user gives then ends the dialog with its answer once it is shown, and the modal wait returns.
TEST_F(PanoScanDialogHead, ACloseGivenWhileTheShowReadsTheHeadEndsTheDialog) {
  ASSERT_NO_FATAL_FAILURE(LinkTheHead());
  const CloseWay ways[] = {
      {"Enter", QDialog::Accepted, [](TPanoScanDialog &d) { Key(d, Qt::Key_Return); }},
      {"Ok", QDialog::Accepted, [](TPanoScanDialog &d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); }},
      {"Esc", QDialog::Rejected, [](TPanoScanDialog &d) { Key(d, Qt::Key_Escape); }},
      {"Cancel", QDialog::Rejected,
       [](TPanoScanDialog &d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }},
      {"close", QDialog::Rejected, [](TPanoScanDialog &d) { d.close(); }},
  };
  const std::function<void()> pump = QorHead->FProcessMessages;
  std::function<void()> inRead;
  QorHead->FProcessMessages = [&] {
    if (inRead)
      std::exchange(inRead, nullptr)();
    pump();
  };
  for (const CloseWay &way : ways) {
    SCOPED_TRACE(way.how);
    TPanoScanDialog d;
    Geometry(d);
    bool closedInTheShow = false;
    inRead = [&] {
      closedInTheShow = d.isVisible() && QorHead->InWait();
      way.close(d);
    };
    // A dialog hidden before exec() waits leaves exec() waiting for good: shown again and ended, it
    // frees the test.
    bool stuck = false;
    QTimer::singleShot(10000, &d, [&d, &stuck] {
      stuck = true;
      if (!d.isVisible())
        d.show();
      d.QDialog::done(-1);
    });
    const int result = d.exec();
    inRead = nullptr;
    EXPECT_TRUE(closedInTheShow);
    EXPECT_FALSE(stuck) << "the modal wait went on after the dialog had closed";
    EXPECT_EQ(result, way.result);
    EXPECT_FALSE(d.isVisible());
  }
  QorHead->FProcessMessages = pump;
}

// The dialog as the panorama command shows it, modal, under a window manager: a go-to on its way ends
// whichever way the dialog is closed, in either language. Left running, the go-to's timer would take
// the done of the head's next move, which after Ok is the panorama's first cell.
class PanoScanDialogUnderAWindowManager : public PanoScanDialogHead {
protected:
  void SetUp() override { CALIDARIX_NEEDS_A_WINDOW_MANAGER(); }
};

TEST_F(PanoScanDialogUnderAWindowManager, AGoToEndsWithTheDialogHoweverItCloses) {
  ASSERT_NO_FATAL_FAILURE(LinkTheHead());
  const CloseWay ways[] = {
      {"Enter", QDialog::Accepted, [](TPanoScanDialog &) { test::ClickKeyInFocus(Qt::Key_Return); }},
      {"Ok", QDialog::Accepted, [](TPanoScanDialog &d) { QTest::mouseClick(d.OkBtn, Qt::LeftButton); }},
      {"Esc", QDialog::Rejected, [](TPanoScanDialog &) { test::ClickKeyInFocus(Qt::Key_Escape); }},
      {"Cancel", QDialog::Rejected,
       [](TPanoScanDialog &d) { QTest::mouseClick(d.CancelBtn, Qt::LeftButton); }},
      {"the close button", QDialog::Rejected,
       [](TPanoScanDialog &d) { EXPECT_TRUE(test::CloseByTheWindowManager(d.winId())); }},
  };
  // The go-to's timer reads the head, and that read lets events run: the user's close may come in it.
  const std::function<void()> pump = QorHead->FProcessMessages;
  std::function<void()> inRead;
  QorHead->FProcessMessages = [&] {
    if (inRead)
      std::exchange(inRead, nullptr)();
    pump();
  };
  for (const bool russian : {false, true}) {
    for (const bool duringARead : {false, true}) {
      for (const CloseWay &way : ways) {
        SCOPED_TRACE(std::string(way.how) + (russian ? ", Russian" : ", English") +
                     (duringARead ? ", during a read of the head" : ""));
        TPanoScanDialog d;
        Geometry(d);
        d.FHorStep = 20;
        d.FVerStep = 10;
        d.FRussian = russian;
        head->SetMoveMs(5000);
        head->ClearCommands();
        bool going = false;
        bool closed = false;
        // The user acts once the dialog is up: not inside its show, whose reading of the head lets
        // events run.
        auto *user = new QTimer(&d);
        QObject::connect(user, &QTimer::timeout, &d, [&, user] {
          if (!d.isVisible() || QorHead->InWait())
            return;
          user->stop();
          // As a click on it would: a window manager gives the keyboard to a new window only when asked.
          d.raise();
          d.activateWindow();
          if (!QTest::qWaitForWindowActive(&d, 10000)) {
            ADD_FAILURE() << "the dialog did not become active";
            return d.reject();
          }
          QTest::mouseClick(d.NetPB, Qt::LeftButton, {}, QPoint(25, 205));
          QTest::mouseClick(d.GotoPanel, Qt::LeftButton);
          going = d.FGoingTo && d.GoingToTimer->isActive();
          QTest::qWait(700); // the go-to's timer has read the head on its way
          if (!duringARead) {
            closed = true;
            return way.close(d);
          }
          inRead = [&] {
            closed = d.FGoingTo && QorHead->InWait();
            way.close(d);
          };
        });
        user->start(20);
        // A dialog that does not close fails the case instead of holding the test.
        QTimer::singleShot(15000, &d, [&d] {
          if (d.isVisible())
            d.QDialog::done(-1);
        });
        const int result = d.exec();
        inRead = nullptr;
        EXPECT_TRUE(going);
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, way.result);
        EXPECT_EQ(d.CancelBtn->text(), QString::fromUtf8(russian ? "Отмена" : "Cancel"));
        // The go-to ended with the dialog: the head stopped once and its tracking set, no timer left.
        EXPECT_FALSE(d.FGoingTo);
        EXPECT_FALSE(d.GoingToTimer->isActive());
        EXPECT_TRUE(head->WaitForCommand("$Stoppp", 2000));
        EXPECT_TRUE(head->WaitForCommand("$TASett", 2000));
        EXPECT_FALSE(head->Moving());
        const std::vector<std::string> sent = head->Commands();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("$Stoppp")), 1);
        // The head's next move, as the panorama's first cell after Ok: its done is reported to the one
        // who sent it, also after two ticks of the go-to's timer would have come.
        head->SetMoveMs(200);
        QorHead->TrackTo(0, 0);
        QTest::qWait(1200);
        EXPECT_TRUE(QorHead->CheckDone());
      }
    }
  }
  QorHead->FProcessMessages = pump;
}

} // namespace
} // namespace calidarix
