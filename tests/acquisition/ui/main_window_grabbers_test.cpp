// The main window's acquisition thread with a USB or a parallel-port camera: the thread gets the
// camera's frame source and its frames become the live thermogram.

#include "acquisition/frame_grabbers.h"
#include "acquisition/signal_model.h"
#include "analysis/ui/measure_state.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/sim/lpt_camera_simulator.h"
#include "tests/sim/usb_camera_simulator.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace calidarix::test {
namespace {

class UsbLiveWindow : public LiveWindow {
protected:
  // The window scanning a 64 x 8 USB camera.
  TScan &StartUsb(TCalidarix &w) {
    TScanUnit unit;
    unit.CameraInterfaceType = CamIfUsb;
    unit.ScanWidth = 64;
    unit.ScanHeight = 8;
    unit.Speed = 2;
    unit.Sectors = 15;
    unit.Edge = {20, 0, 0};
    unit.Center = {30, 0, 0};
    unit.Delay = {5, 0, 0};
    unit.Set[0] = 2500;
    ScanUnit.CameraInterfaceType = unit.CameraInterfaceType;
    ScanUnit.ScanWidth = unit.ScanWidth;
    ScanUnit.ScanHeight = unit.ScanHeight;
    ScanUnit.Set = unit.Set;
    return w.StartAcquisitionThread(unit, 0, TLanTimings{});
  }
  void SetUp() override {
    LiveWindow::SetUp();
    sim::UsbCameraConfig config;
    config.scanWidth = 64;
    config.scanHeight = 8;
    usb = std::make_shared<sim::UsbCameraSimulator>(config);
    SetDefaultUsbBackend(usb);
  }
  void TearDown() override {
    LiveWindow::TearDown();
    SetDefaultUsbBackend(nullptr);
  }
  std::shared_ptr<sim::UsbCameraSimulator> usb;
};

TEST_F(UsbLiveWindow, UsbCameraFramesReachTheWindow) {
  TCalidarix &w = Open();
  TScan &scan = StartUsb(w);
  EXPECT_NE(dynamic_cast<const TUsbFrameGrabber *>(scan.OtherLink.get()), nullptr);
  ASSERT_TRUE(WaitForShownFrames(2));
  EXPECT_TRUE(AcquisitionRunning()) << "a lost frame of the USB camera stops the scan";
  ASSERT_TRUE(CurrentDTV);
  EXPECT_EQ(CurrentDTV->Width(), 64);
  EXPECT_GE(usb->FrameRequests(), 3);
  EXPECT_EQ(usb->Opens(), 1);
  w.StopAcquisitionThread();
  EXPECT_FALSE(ScanRequests.ScanRunning.Get());
}

TEST_F(UsbLiveWindow, StopSendsTheCameraItsStopCommand) {
  TCalidarix &w = Open();
  StartUsb(w);
  ASSERT_TRUE(WaitForShownFrames(1));
  w.StopScan();
  EXPECT_FALSE(w.FAcquisition.StopTimedOut);
  const std::vector<std::uint8_t> command = usb->LastCommand();
  ASSERT_EQ(command.size(), 256u);
  EXPECT_EQ(command[0], CamCmdStop);
  EXPECT_FALSE(ScanRequests.ScanRunning.Get());
}

// A USB camera's failure stops the scan, also when the window is behind the thread: the thread asks for
// no frame after it, so only that frame's message would ever take it.
class UsbLiveWindowBehind : public UsbLiveWindow, public testing::WithParamInterface<Behind> {};

INSTANTIATE_TEST_SUITE_P(Lags, UsbLiveWindowBehind,
                         testing::Values(Behind::BeyondTheRoom, Behind::InABusyJob),
                         [](const testing::TestParamInfo<Behind> &info) { return BehindName(info.param); });

TEST_P(UsbLiveWindowBehind, AFailedFrameStopsTheScan) {
  TCalidarix &w = Open();
  StartUsb(w);
  ASSERT_TRUE(WaitForShownFrames(2));
  const int from = Posted();
  bool failing = false;
  ASSERT_TRUE(HoldWindowUntil(GetParam(), [&] {
    // The next frame request fails once the frames the window is to fall behind by are posted.
    if (!failing && Posted() >= from + FramesBehind(GetParam())) {
      failing = true;
      usb->FailWrites(1);
    }
    return failing && Scan->Frames.Waiting().Results > 0 &&
           Posted() >= static_cast<int>(Scan->Frames.LastSerial());
  }));
  EXPECT_TRUE(WaitUntil([] { return !AcquisitionRunning(); })) << "the failure did not stop the scan";
}

// The window scanning a 16 x 4 parallel-port camera with level and range converters (type 8), whose zero
// reference reads 128.
class LptLiveWindow : public LiveWindow {
protected:
  void SetUp() override {
    LiveWindow::SetUp();
    sim::LptCameraConfig config;
    config.type = 8;
    config.width = 16;
    config.channel[0] = 128;
    config.sample = [](int, int y, int x, std::uint8_t, std::uint8_t) {
      return static_cast<std::uint8_t>(90 + 4 * x + y);
    };
    camera = std::make_unique<sim::LptCameraSimulator>(config);
    SetParallelPortOpener([port = camera.get()](const TScanUnit &, QString &) {
      return std::shared_ptr<TParallelPortIo>(port, [](TParallelPortIo *) {});
    });
  }
  void TearDown() override {
    LiveWindow::TearDown(); // the thread ends before the camera goes
    SetParallelPortOpener(nullptr);
  }
  // The camera as the program INI describes it.
  TScan &StartLpt(TCalidarix &w) {
    TScanUnit &u = ScanUnit;
    u.CameraInterfaceType = CamIfLptLevel;
    u.FrameWidth = 16;
    u.FrameHeight = 4;
    u.KLevel = 16.0;
    u.Level = 190;
    u.Range = 40;
    u.BlindLevel = 200;
    u.BlindRange = 20;
    u.VirLev = 208;
    u.Termo_A = 0.25;
    u.Termo_B = -10.0;
    u.Curves.Exp_A = 6.0e7;
    u.Curves.Exp_B = 3000.0;
    u.Curves.Signal0 = 10.0;
    return w.StartAcquisitionThread(u, 0, TLanTimings{});
  }
  std::unique_ptr<sim::LptCameraSimulator> camera;
};

// The converter values the thread tracks frame by frame reach the window: its labels show them, and
// the range command computes the camera's new level and range from them.
TEST_F(LptLiveWindow, TheTrackedConverterValuesReachTheWindowAndItsRangeCommand) {
  TCalidarix &w = Open();
  TScan &scan = StartLpt(w);
  ASSERT_TRUE(WaitForShownFrames(2));
  // The zero reference read 128 at VirLev 208: 16 x 208 + 128.
  EXPECT_EQ(ScanUnit.VirtualZero, 3456);
  EXPECT_EQ(ScanUnit.VirLev, 208);
  // The automatic range has moved level and range away from the INI's 190 and 40.
  EXPECT_NE(std::pair(ScanUnit.Level, ScanUnit.Range), (std::pair<std::uint8_t, std::uint8_t>(190, 40)));
  EXPECT_EQ(w.FMeasure.LevelLabel->text(), QString::number(ScanUnit.Level));
  EXPECT_EQ(w.FMeasure.RangeLabel->text(), QString::number(ScanUnit.Range));

  // The converters for 20 .. 40 degrees, from the camera's zero reference and not the INI's -2360.
  const TLptConverters expected = LptConvertersForRange(ScanUnit, 20.0, 40.0, 30.0);
  TScanUnit withStartValues = ScanUnit;
  withStartValues.VirtualZero = -2360;
  const TLptConverters fromStartValues = LptConvertersForRange(withStartValues, 20.0, 40.0, 30.0);
  ASSERT_NE(std::pair(expected.Level, expected.Range),
            std::pair(fromStartValues.Level, fromStartValues.Range));
  w.SetTempRange(20.0, 40.0);
  EXPECT_EQ(ScanUnit.Level, expected.Level);
  EXPECT_EQ(ScanUnit.Range, expected.Range);
  EXPECT_FALSE(scan.FAutoRange.load());

  // The camera takes them, and the frames taken under them bring them back.
  const auto applied = [&] { return ScanUnit.Level == expected.Level && ScanUnit.Range == expected.Range; };
  ASSERT_TRUE(WaitForShownFrames(3));
  ASSERT_TRUE(WaitUntil(applied));
  ASSERT_TRUE(WaitForShownFrames(2));
  EXPECT_TRUE(applied());
  EXPECT_EQ(w.FMeasure.LevelLabel->text(), QString::number(expected.Level));
  EXPECT_EQ(w.FMeasure.RangeLabel->text(), QString::number(expected.Range));
}

} // namespace
} // namespace calidarix::test
