// The camera settings on their way from the window to the real acquisition thread, which receives
// from a simulated network camera: a range asked for right after an edit is selected from the edited
// sets, and a new thread hears every change the window makes, also one back to a value an earlier
// thread was sent.

#include "acquisition/scanner_exchange.h"
#include "acquisition/ui/calibr_form.h"
#include "tests/acquisition/ui/live_window_fixture.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// The delivery of a key press to the shortcut map, as Qt's own test library makes it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace calidarix {
namespace {

class CameraSettingsOrder : public test::LiveWindow {
protected:
  // The last frame request the camera received once the window has handled `frames` more frames:
  // every request made after what came before the wait.
  sim::LanCameraRequest RequestAfter(int frames) {
    EXPECT_TRUE(WaitForShownFrames(frames));
    const std::vector<sim::LanCameraRequest> requests = camera->Requests();
    EXPECT_FALSE(requests.empty());
    return requests.empty() ? sim::LanCameraRequest{} : requests.back();
  }

  // A scan of a fresh camera whose thread is made from `unit`, as the window's camera state now is.
  void StartWith(TScanUnit unit) {
    camera = std::make_unique<sim::LanCameraSimulator>(sim::LanCameraConfig{});
    const std::uint16_t port = camera->Open().value_or(0);
    camera->Start();
    TLanTimings timings;
    timings.FrameTimeoutMs = 2000;
    timings.BlindDrainMs = 50;
    window->StartAcquisitionThread(unit, port, timings);
  }

  // The window has the keyboard, as for a user.
  void Activate() {
    window->activateWindow();
    const QDeadlineTimer deadline(5000);
    while (QGuiApplication::focusWindow() != window->windowHandle() && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QGuiApplication::focusWindow(), window->windowHandle());
  }

  // A key pressed and let go as Qt delivers it from the keyboard: the shortcuts take it first, else the
  // window hands it to its focus widget. linuxCode is the key's Linux input code, by which the key
  // table chooses.
  void Key(int key, int linuxCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow *handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QObject *focus = window->focusWidget() ? static_cast<QObject *>(window->focusWidget()) : window.get();
    if (qt_sendShortcutOverrideEvent(focus, 0, key, modifiers, QString(), false, 1))
      return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, modifiers, static_cast<quint32>(linuxCode + 8), 0, 0);
      QApplication::sendEvent(handle, &event);
    }
  }

  // Waits, without letting the window handle a frame, until the thread has applied the range request:
  // the window has then published nothing since the request was made.
  static bool ThreadTookTheRangeRequest() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ScanRequests.PendingRange.Get() != kNoRequest) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static void Press(QWidget *widget) {
    ASSERT_NE(widget, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }
};

// Range 0's curve is edited and made the working one, as closing the calibration form does; range 1
// is asked for before the window handles another frame. Window and thread end on range 1 with range
// 1's curve, from the key and from the scan tool panel's range button alike.
TEST_F(CameraSettingsOrder, ARangeAskedForRightAfterACurveEditIsSelectedFromTheEditedSets) {
  struct Case {
    const char *how;
    std::function<void(TCalidarix &)> ask;
  };
  const Case cases[] = {
      {"Alt+2", [this](TCalidarix &) { Key(Qt::Key_2, KEY_2, Qt::AltModifier); }},
      {"R2 button",
       [](TCalidarix &w) {
         w.OptionsPanelClick();
         Press(w.findChild<QWidget *>(QStringLiteral("Range2Image")));
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    TCalidarix &w = Open();
    logger->FUserLog = true; // the log tells a lost frame
    Activate();
    Start({});
    ScanUnit.Curves.Exp_A = 1.0e7;
    ScanUnit.Curves.Exp2_A = 2.0e7;
    ScanUnit.Curves.Exp3_A = 3.0e7;
    ScanUnit.Curves.Amplification = {1, 2, 3};
    SelectCurrentCalibration(ScanUnit);
    // Window and thread agree on these sets: the requests carry range 0's amplification.
    ASSERT_EQ(RequestAfter(3).block[1], 1);
    ASSERT_EQ(ScanUnit.CalibrationRange, 0);

    ScanUnit.Curves.Exp_A = 7.5e7;
    ScanUnit.Curves.Amplification[0] = 9;
    SelectCurrentCalibration(ScanUnit);
    c.ask(w);
    ASSERT_TRUE(ThreadTookTheRangeRequest());
    ASSERT_TRUE(WaitUntil([] { return ScanUnit.CalibrationRange == 1; }));
    const sim::LanCameraRequest request = RequestAfter(3);
    EXPECT_EQ(ScanUnit.CalibrationRange, 1);
    EXPECT_EQ(ScanUnit.Working.CurExpA, 2.0e7);
    EXPECT_EQ(ScanUnit.Working.CurAmplification, 2);
    EXPECT_EQ(request.block[1], 2) << "the thread works with range 1's amplification";
    EXPECT_EQ(ScanUnit.Curves.Exp_A, 7.5e7) << "the edit of range 0 stays";
    EXPECT_EQ(LostFramesLogged(), 0);
    w.StopAcquisitionThread();
    camera->Stop();
    ResetCameraState();
    window.reset();
  }
}

// End, with a dual-band camera, takes the second band and selects the current range again: from
// band 2's set as it was just edited.
TEST_F(CameraSettingsOrder, TheBandKeySelectsTheRangeFromTheBandSetJustEdited) {
  Open();
  Activate();
  sim::LanCameraConfig config;
  config.interfaceType = CamIfLan2Dual;
  Start(config);
  ScanUnit.Band2Coefficients.Exp1A = 4.0e7;
  ScanUnit.AmplificationBand2 = {2, 4, 6};
  ScanUnit.Working.CurBand2ExpA = 4.0e7;
  ScanUnit.Working.CurAmplificationBand2 = 2;
  ASSERT_EQ(RequestAfter(3).block[3], 2);
  ASSERT_EQ(ScanUnit.CalibrationRange, 0);

  // The form's Read or Import of band 2's set: the set changes, the working values do not.
  ScanUnit.Band2Coefficients.Exp1A = 8.0e7;
  ScanUnit.AmplificationBand2[0] = 10;
  Key(Qt::Key_End, KEY_END);
  EXPECT_EQ(ScanUnit.CalibrationBand, 1);
  ASSERT_TRUE(ThreadTookTheRangeRequest());
  // Frames made before the thread took the request may still wait for the window; the first one made
  // after it brings the working values of band 2's set as it was just edited, and the later ones keep
  // them.
  EXPECT_TRUE(WaitUntil([] { return ScanUnit.Working.CurBand2ExpA == 8.0e7; }));
  const sim::LanCameraRequest request = RequestAfter(3);
  EXPECT_EQ(ScanUnit.Working.CurBand2ExpA, 8.0e7);
  EXPECT_EQ(ScanUnit.Working.CurAmplificationBand2, 10);
  EXPECT_EQ(request.block[3], 10) << "the thread requests with the edited band 2 amplification";
}

// A scan is sent 16 sectors and stops. The form's Read sets 8 (it publishes nothing); a new scan
// starts with 8, and before its first frame the bar goes back to 16: the new scan takes 16.
TEST_F(CameraSettingsOrder, ANewScanHearsAValueThatAnEarlierScanWasLastSent) {
  TCalidarix &w = Open();
  Start({});
  TScannerExchange scanner(ScanUnit, ScanRequests, nullptr);
  ASSERT_EQ(scanner.SetSectors(16), 16);
  ASSERT_EQ(RequestAfter(3).block[7], 16);
  w.StopAcquisitionThread();

  ScanUnit.Sectors = 8;
  StartWith([] {
    TScanUnit unit = test::UnitFor({}, 16);
    unit.Sectors = 8;
    return unit;
  }());
  ASSERT_EQ(scanner.SetSectors(16), 16);
  ASSERT_TRUE(WaitForShownFrames(1));
  const std::size_t sent = camera->Requests().size();
  const sim::LanCameraRequest last = RequestAfter(3);
  const std::vector<sim::LanCameraRequest> requests = camera->Requests();
  ASSERT_GT(requests.size(), sent);
  // The request on its way when the first frame was handled may still have the old count.
  std::vector<int> counts;
  for (std::size_t i = sent; i < requests.size(); ++i)
    counts.push_back(requests[i].block[7]);
  EXPECT_EQ(counts, std::vector<int>(counts.size(), 16));
  EXPECT_EQ(last.block[7], 16);
  EXPECT_EQ(ScanUnit.Sectors, 16);
}

} // namespace
} // namespace calidarix
