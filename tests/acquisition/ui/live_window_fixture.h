#pragma once
// The real main window fed by the real acquisition thread, which receives from a simulated network
// camera on loopback: the harness that starts acquisition, as no command of the program does.

#include "acquisition/camera_state.h"
#include "acquisition/lan_reception.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/camera_acquisition.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/logger_window.h"
#include "tests/acquisition/lan_camera_rig.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/support/test_schedule.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace calidarix::test {

// What the live thermogram and its overlay were as one frame left them.
struct ShownFrame {
  double Aspect = 0.0;
  std::uint16_t FieldMode = 0;
  QStringList Overlay;
};

// Records each frame the window shows while the window still holds what that frame left. One wait may
// let several frames through, and some marks last only until the next frame. Every event passes the
// application's filters before it is delivered, and one event handles at most one frame, so a look before
// each event (and at each question) sees each frame's state before the next one changes it.
class ShownFrameWatch : public QObject {
public:
  explicit ShownFrameWatch(const TCalidarix &window)
      : window_(window), seen_(window.FAcquisition.FramesShown) {
    QApplication::instance()->installEventFilter(this);
  }

protected:
  // Frame `shown` (its number in FramesShown) as the window and CurrentDTV hold it now.
  virtual void Record(int shown) = 0;
  // Records the frame shown last, if it is new; each question of a watch asks this first.
  void Look() {
    const int shown = window_.FAcquisition.FramesShown;
    if (shown == seen_ || !CurrentDTV)
      return;
    seen_ = shown;
    Record(shown);
  }
  bool eventFilter(QObject *, QEvent *) override {
    Look();
    return false;
  }

  const TCalidarix &window_;

private:
  int seen_;
};

// The state every frame left behind, by the frame's number in FramesShown.
class ShownFrameLog : public ShownFrameWatch {
public:
  using ShownFrameWatch::ShownFrameWatch;
  // Frame `number` as it was left; null when it was not seen.
  const ShownFrame *Frame(int number) {
    Look();
    const auto found = frames_.find(number);
    return found == frames_.end() ? nullptr : &found->second;
  }

private:
  void Record(int shown) override {
    ShownFrame frame{CurrentDTV->FAspect, CurrentDTV->FHeader.FieldMode, {}};
    for (const TOverlayText &text : window_.FAcquisition.Overlay)
      frame.Overlay << text.Text;
    frames_[shown] = frame;
  }

  std::map<int, ShownFrame> frames_;
};

// How the window falls behind the acquisition thread.
enum class Behind {
  // It handles no event, as in a handler that reads a serial line that says nothing.
  BeyondTheRoom,
  // A job holds it (TBusyJob): events run, and the frame messages are left for later.
  InABusyJob,
};

inline std::string BehindName(Behind how) {
  return how == Behind::BeyondTheRoom ? "BeyondTheRoom" : "InABusyJob";
}

// Runs `hold` once, on the GUI thread, as soon as `when` holds. It looks before every event is
// delivered (the application's filters see each one first), so nothing the window would do after
// `when` came true happens before `hold`; a timer keeps events coming meanwhile.
class WindowHoldUp : public QObject {
public:
  WindowHoldUp(std::function<bool()> when, std::function<void()> hold)
      : when_(std::move(when)), hold_(std::move(hold)) {
    QApplication::instance()->installEventFilter(this);
    ticks_.start(1);
  }
  bool Held() const { return held_; }

protected:
  bool eventFilter(QObject *, QEvent *) override {
    if (held_ || holding_ || !when_())
      return false;
    holding_ = true;
    hold_();
    holding_ = false;
    held_ = true;
    return false;
  }

private:
  std::function<bool()> when_;
  std::function<void()> hold_;
  QTimer ticks_;
  bool holding_ = false;
  bool held_ = false;
};

class LiveWindow : public RealViewWindow {
protected:
  void SetUp() override {
    RealViewWindow::SetUp();
    fakes.services.acquisition = std::make_unique<TCameraAcquisition>();
    ResetCameraState();
    drive = std::make_unique<ScopedEnv>("CALIDARIX_DRIVE_C", driveDir.path().string());
    // The simulated devices, the acquisition thread and the window keep real time, as the real ones
    // do; beside other tests on a busy machine they fall behind at random, so such a test runs apart.
    ASSERT_FALSE(SharesTheMachine())
        << "this suite keeps real time but runs beside other tests: list it in real_time_suites in "
           "tests/CMakeLists.txt";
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
  // The number of the frame the camera sent for the first request that `asked` picks; -1 for none.
  int CameraFrameAskedFor(const std::function<bool(const sim::LanCameraRequest &)> &asked) const {
    for (const sim::LanCameraRequest &r : camera->Requests())
      if (r.frame >= 0 && asked(r))
        return r.frame;
    return -1;
  }
  // The thermograms saved under the drive folder.
  QStringList Saved() const {
    QStringList files;
    QDirIterator it(QString::fromStdString(driveDir.path().string()), {QStringLiteral("*.dtv")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
      files << it.next();
    return files;
  }
  // Sample x of line `line` of camera frame `frame` of the simulator's ramp, as the window receives it:
  // the first sample of a frame's first line is its neighbour's, which the receiver puts there.
  static int ReceivedRamp(int x, int line, int frame) {
    return RampPixel(x == 0 && line == 0 ? 1 : x, line, frame);
  }
  // The samples of `dtv` whose temperature is not the signal `sent` gives for them: with the drift
  // correction off a sample's temperature is its signal, within what the 16 bits of the range resolve.
  // Every `rowStep`th row from the first is looked at.
  static int SamplesUnlike(const TDTV &dtv, const std::function<int(int x, int y)> &sent, int rowStep = 1) {
    int unlike = 0;
    for (int y = 0; y < dtv.Height(); y += rowStep)
      for (int x = 0; x < dtv.Width(); ++x)
        unlike += std::abs(dtv.TemperatureAt(x, y) - sent(x, y)) > 0.5 ? 1 : 0;
    return unlike;
  }
  // The frames the acquisition thread has posted to the window.
  static int Posted() { return Scan ? Scan->FramesPosted.load() : 0; }
  // Waits until the window has taken everything the thread had posted when the wait began.
  static bool WaitForTheWindowToCatchUp() {
    const std::uint64_t last = Scan->Frames.LastSerial();
    return WaitUntil([last] { return !Scan->Frames.WaitingAtOrBefore(last); });
  }
  // The window falls behind as `how` says until `until` holds (at most 20 s, for a loaded machine).
  bool HoldWindowUntil(Behind how, const std::function<bool()> &until) {
    if (how == Behind::InABusyJob) {
      const TBusyJob job(*window, QStringLiteral("a job of the test"));
      // The messages of the frames handed over by then reach the window while the job holds it.
      const bool reached = WaitUntil(until) &&
                           WaitUntil([] { return Posted() >= static_cast<int>(Scan->Frames.LastSerial()); });
      QCoreApplication::sendPostedEvents();
      QApplication::processEvents();
      return reached;
    }
    QElapsedTimer waited;
    waited.start();
    while (!until()) {
      if (waited.elapsed() > 20000)
        return until();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The frames a window that falls behind as `how` says lets the thread post after the one it is to act
  // on: more than the mailbox holds, or a few while a job holds it.
  static int FramesBehind(Behind how) {
    return how == Behind::BeyondTheRoom ? static_cast<int>(TFrameMailbox::kCapacity) + 4 : 2;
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
