#pragma once
// The real main window fed by the real acquisition thread, which receives from a simulated network
// camera on loopback: the harness that starts acquisition, as no command of the program does.

#include "acquisition/camera_state.h"
#include "acquisition/lan_reception.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/camera_acquisition.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/logger_window.h"
#include "tests/acquisition/lan_camera_rig.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace calidarix::test {

// What the live thermogram and its overlay were as one frame left them.
struct ShownFrame {
  double Aspect = 0.0;
  std::uint16_t FieldMode = 0;
  QStringList Overlay;
};

// The state every frame left behind, by the frame's number in FramesShown. One wait may let several
// frames through, and some marks last only until the next frame. Every event passes the application's
// filters before it is delivered, and one event handles at most one frame, so a look before each event
// (and at each question) sees each frame's state before the next one changes it.
class ShownFrameLog : public QObject {
public:
  explicit ShownFrameLog(const TCalidarix &window) : window_(window), seen_(window.FAcquisition.FramesShown) {
    QApplication::instance()->installEventFilter(this);
  }
  // Frame `number` as it was left; null when it was not seen.
  const ShownFrame *Frame(int number) {
    Look();
    const auto found = frames_.find(number);
    return found == frames_.end() ? nullptr : &found->second;
  }

protected:
  bool eventFilter(QObject *, QEvent *) override {
    Look();
    return false;
  }

private:
  void Look() {
    const int shown = window_.FAcquisition.FramesShown;
    if (shown == seen_ || !CurrentDTV)
      return;
    seen_ = shown;
    ShownFrame frame{CurrentDTV->FAspect, CurrentDTV->FHeader.FieldMode, {}};
    for (const TOverlayText &text : window_.FAcquisition.Overlay)
      frame.Overlay << text.Text;
    frames_[shown] = frame;
  }

  const TCalidarix &window_;
  int seen_;
  std::map<int, ShownFrame> frames_;
};

class LiveWindow : public RealViewWindow {
protected:
  void SetUp() override {
    RealViewWindow::SetUp();
    fakes.services.acquisition = std::make_unique<TCameraAcquisition>();
    ResetCameraState();
    drive = std::make_unique<ScopedEnv>("CALIDARIX_DRIVE_C", driveDir.path().string());
  }
  void TearDown() override {
    if (window)
      window->StopAcquisitionThread();
    if (camera)
      camera->Stop();
    RealViewWindow::TearDown();
    ResetCameraState();
  }

  TCalidarix &Open() {
    CreateWindow();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window->SetDialogs(std::move(scripted));
    window->resize(900, 700);
    ShowWindow();
    return *window;
  }

  // Starts the acquisition thread against a camera configured as `config`; `adjust` changes the camera
  // state before the thread starts (a calibration, say), the window's and the thread's copy alike.
  TScan &Start(const sim::LanCameraConfig &config, std::int32_t scanHeight = 16,
               const std::function<void(TScanUnit &)> &adjust = {}) {
    camera = std::make_unique<sim::LanCameraSimulator>(config);
    const std::uint16_t port = camera->Open().value_or(0);
    camera->Start();
    TScanUnit unit = UnitFor(config, scanHeight);
    ScanUnit.CameraInterfaceType = unit.CameraInterfaceType;
    ScanUnit.CameraNo = unit.CameraNo;
    ScanUnit.ScanWidth = unit.ScanWidth;
    ScanUnit.ScanHeight = unit.ScanHeight;
    ScanUnit.Sectors = unit.Sectors;
    ScanUnit.Set = unit.Set;
    if (adjust) {
      adjust(unit);
      adjust(ScanUnit);
    }
    TLanTimings timings;
    timings.FrameTimeoutMs = 2000;
    timings.BlindDrainMs = 50;
    return window->StartAcquisitionThread(unit, port, timings);
  }

  // Lets the window run until `done` holds (at most 20 s, for a loaded machine).
  static bool WaitUntil(const std::function<bool()> &done, int limitMs = 20000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > limitMs)
        return done();
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  // Makes the camera pause after every datagram, as a real one paces its frame.
  void PaceCamera(int datagramDelayMicros) {
    sim::LanCameraFaults paced;
    paced.datagramDelayMicros = datagramDelayMicros;
    camera->SetFaults(paced);
  }
  // Pauses the thread; the frames and lines it posted before it paused are taken now, not in the middle
  // of a test.
  static void HoldThread() {
    ScanRequests.FPostEnabled.Set(false);
    Scan->SetPause(true);
    EXPECT_TRUE(WaitUntil([] { return ScanRequests.FPostEnabled.Get(); }));
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  bool WaitForShownFrames(int n) {
    const int target = window->FAcquisition.FramesShown + n;
    const bool shown = WaitUntil([&] { return window->FAcquisition.FramesShown >= target; });
    if (!shown)
      DumpLog("frames not shown");
    return shown;
  }
  // What the window logged, for a wait that failed on a loaded machine.
  void DumpLog(const char *why) const {
    std::fprintf(stderr, "%s: shown %d\n", why, window->FAcquisition.FramesShown);
    if (logger)
      for (const QString &line : logger->Lines())
        std::fprintf(stderr, "  log: %s\n", qPrintable(line));
  }
  // Waits until the window shows a frame made without the drift correction: frames made before it was
  // switched off may still be queued for the window. The blind label tells such a frame by its "blind
  // signal / signal shown" text.
  bool WaitForFrameWithoutDriftCorrection() {
    return WaitUntil([&] { return window->FAcquisition.BlindLabel->text().contains(QStringLiteral(" / ")); });
  }
  // The frames the window logged as lost; the window logs them while the user log is on.
  static int LostFramesLogged() {
    if (!logger)
      return 0;
    int lost = 0;
    for (const QString &line : logger->Lines())
      lost += line.contains(QStringLiteral("Scan frame lost")) ? 1 : 0;
    return lost;
  }
  bool WaitForLostFrames(int n) {
    EXPECT_TRUE(logger && logger->FUserLog) << "lost frames are seen in the user log";
    const int target = LostFramesLogged() + n;
    return WaitUntil([&] { return LostFramesLogged() >= target; });
  }

  // The log window holds `text` (its lines begin with the time).
  static bool Logged(const QString &text) {
    if (!logger)
      return false;
    for (const QString &line : logger->Lines())
      if (line.endsWith(text))
        return true;
    return false;
  }

  TempDir driveDir;
  std::unique_ptr<ScopedEnv> drive;
  std::unique_ptr<sim::LanCameraSimulator> camera;
  ScriptedDialogs *dialogs = nullptr;
};

} // namespace calidarix::test
