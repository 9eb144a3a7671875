// The USB thermal module in the main window: its frame message makes the posted image the current
// thermogram (a message naming another module is not followed), and its hidden gain and level bars set
// the module's display gain and level.

#include "acquisition/film_finish.h"
#include "acquisition/thermal_module.h"
#include "mainwindow/ui/logger_window.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/sim/fake_module_device.h"
#include "tests/support/test_support.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>

#include <chrono>
#include <thread>

namespace calidarix {
namespace {

using sim::FakeModuleDevice;
using sim::FakeModuleFrame;

FakeModuleFrame Frame(std::uint8_t type, std::uint16_t fill, std::uint16_t header = 0) {
  return FakeModuleFrame{false, type, header, std::vector<std::uint16_t>(SeekImagePixels, fill)};
}

class ModuleWindow : public test::RealViewWindow {
protected:
  static QString Log() { return logger ? logger->Lines().join('\n') : QString(); }
};

// Column x of the image frame reads 3000 + 2x: after the module's correction the image rises from left
// to right, above the signal of 0 degrees of the default calibration.
FakeModuleFrame RisingFrame() {
  FakeModuleFrame frame = Frame(3, 0, 50);
  for (int i = 0; i < SeekImagePixels; ++i)
    frame.Pixels[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(3000 + 2 * (i % SeekImageWidth));
  return frame;
}

// The module's frame replaces the current thermogram: its blind level and shutter temperature become the
// camera's, the frame is made linear in temperature, takes the module's 4:3 geometry and is mirrored;
// a film is recorded from it and the alarm looks at it, as for a camera frame.
TEST_F(ModuleWindow, ThePostedImageIsCalibratedMirroredRecordedAndWatched) {
  test::TempDir drive;
  test::ScopedEnv driveC("CALIDARIX_DRIVE_C", drive.path().string());
  CreateWindow();
  TCalidarix &w = ShowWindow();
  auto state = std::make_shared<FakeModuleDevice::State>();
  state->Add({Frame(4, 100), Frame(1, 200), Frame(6, 1), Frame(7, 1), RisingFrame()});
  w.FPeripherals.SeekThermal =
      std::make_unique<TSeekThermal>(0, std::make_unique<FakeModuleDevice>(state), TModuleSettings{});
  TSeekThermal *module = w.FPeripherals.SeekThermal.get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (module->FPostCount == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(module->FPostCount, 1);
  const TModulePicture picture = module->PostedImage();
  ASSERT_LT(picture.Minimum, picture.Maximum);

  const int width = CurrentDTV->Width();
  Message foreign{WM_MODULEFRAME, reinterpret_cast<WPARAM>(&w), 3, 0};
  w.WndProc(foreign);
  EXPECT_EQ(CurrentDTV->Width(), width);

  ScanUnit.CameraTemperature = 5.0f;
  ScanUnit.BlindSignal = 777;
  w.FAcquisition.FSeekStarted = true;
  Message frame{WM_MODULEFRAME, reinterpret_cast<WPARAM>(module), 3, 0};
  w.WndProc(frame);
  TDTV &dtv = *CurrentDTV;
  ASSERT_EQ(dtv.Width(), SeekImageWidth);
  ASSERT_EQ(dtv.Height(), SeekImageHeight);
  EXPECT_EQ(ScanUnit.BlindSignal, picture.BlindLevel);
  EXPECT_TRUE(Log().contains(QStringLiteral("Blind_D = %1").arg(picture.BlindLevel))) << Log().toStdString();
  EXPECT_FLOAT_EQ(ScanUnit.CameraTemperature, static_cast<float>(picture.BlindTemperature));
  // Linear in temperature over the whole scale.
  EXPECT_EQ(*std::max_element(dtv.FRaw.begin(), dtv.FRaw.end()), 65535);
  EXPECT_EQ(*std::min_element(dtv.FRaw.begin(), dtv.FRaw.end()), 0);
  // Mirrored: the warm side is on the left now.
  const std::size_t row = 30 * SeekImageWidth;
  EXPECT_GT(dtv.FRaw[row + 10], dtv.FRaw[row + SeekImageWidth - 11]);
  EXPECT_DOUBLE_EQ(dtv.FAspect, 4.0 / 3.0);
  EXPECT_EQ(dtv.FHeader.HorzExtent, 32);
  EXPECT_EQ(dtv.FHeader.VertExtent, 24);
  EXPECT_EQ(dtv.FHeader.FieldMode, 3);
  EXPECT_FALSE(w.FAcquisition.FSeekStarted);
  EXPECT_FALSE(w.FAcquisition.FSeekFrameBusy);

  // A film starts with the next frame, and the alarm is raised by it.
  w.FLimitOn = true;
  w.FLimit = -100.0;
  w.isAutoSave = false;
  ScanRequests.GrabFrameRequest.Set(true);
  w.WndProc(frame);
  EXPECT_TRUE(ScanRequests.FilmRecording.Get());
  EXPECT_FALSE(ScanRequests.GrabFrameRequest.Get());
  EXPECT_TRUE(std::filesystem::exists(drive.path() / kFilmTempName));
  EXPECT_EQ(w.FramesLabel->text(), "1");
  // The alarm colour: the module frame's own alarm, the single-band one, takes the big buttons too.
  EXPECT_EQ(w.BigButtonsPanel->palette().color(QPalette::Window), QColor(255, 255, 0));
  EXPECT_EQ(w.ScalePanel->palette().color(QPalette::Window), QColor(255, 255, 0));
  w.WndProc(frame);
  EXPECT_EQ(w.FramesLabel->text(), "2");
  ScanRequests.FilmRecording.Set(false);
  state->Release();
  w.FPeripherals.SeekThermal.reset();
}

// The bars are built hidden and nothing shows them; moved, they set the module's gain and level in
// hundredths and show the value as their hint.
TEST_F(ModuleWindow, TheGainAndLevelBarsSetTheModulesDisplay) {
  CreateWindow();
  TCalidarix &w = ShowWindow();
  auto *gain = w.findChild<QScrollBar *>("ScrollBar1");
  auto *level = w.findChild<QScrollBar *>("ScrollBar2");
  ASSERT_TRUE(gain && level);
  EXPECT_TRUE(gain->isHidden());
  EXPECT_TRUE(level->isHidden());
  // They start where the module starts: gain 1, level 0.
  EXPECT_EQ(gain->value(), 100);
  EXPECT_EQ(gain->toolTip(), "1");
  EXPECT_EQ(level->value(), 0);
  EXPECT_EQ(level->toolTip(), "0");

  auto state = std::make_shared<FakeModuleDevice::State>();
  w.FPeripherals.SeekThermal = std::make_unique<TSeekThermal>(0, std::make_unique<FakeModuleDevice>(state),
                                                              TModuleSettings{}, nullptr, false);
  const TSeekThermal &module = *w.FPeripherals.SeekThermal;
  gain->setValue(37);
  level->setValue(5);
  EXPECT_DOUBLE_EQ(module.FGain, 0.37);
  EXPECT_EQ(gain->toolTip(), "0.37");
  EXPECT_DOUBLE_EQ(module.FLevel, 0.05);
  EXPECT_EQ(level->toolTip(), "0.05");
  state->Release();
  w.FPeripherals.SeekThermal.reset();
}

} // namespace
} // namespace calidarix
