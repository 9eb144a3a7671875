// The USB thermal module in the main window: its frame message makes the posted image the current
// thermogram (a message naming another module is not followed), and its hidden gain and level bars set
// the module's display gain and level.

#include "acquisition/thermal_module.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/sim/fake_module_device.h"

#include <QScrollBar>

#include <chrono>
#include <thread>

namespace calidarix {
namespace {

using sim::FakeModuleDevice;
using sim::FakeModuleFrame;

FakeModuleFrame Frame(std::uint8_t type, std::uint16_t fill, std::uint16_t header = 0) {
  return FakeModuleFrame{false, type, header, std::vector<std::uint16_t>(SeekImagePixels, fill)};
}

class ModuleWindow : public test::RealViewWindow {};

TEST_F(ModuleWindow, ThePostedImageBecomesTheCurrentThermogram) {
  CreateWindow();
  TCalidarix &w = ShowWindow();
  auto state = std::make_shared<FakeModuleDevice::State>();
  state->Add({Frame(4, 100), Frame(1, 200), Frame(6, 1), Frame(7, 1), Frame(3, 1000, 50)});
  w.FPeripherals.SeekThermal =
      std::make_unique<TSeekThermal>(0, std::make_unique<FakeModuleDevice>(state), TModuleSettings{});
  TSeekThermal *module = w.FPeripherals.SeekThermal.get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (module->FPostCount == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(module->FPostCount, 1);

  const int width = CurrentDTV->Width();
  Message foreign{WM_MODULEFRAME, reinterpret_cast<WPARAM>(&w), 3, 0};
  w.WndProc(foreign);
  EXPECT_EQ(CurrentDTV->Width(), width);

  Message frame{WM_MODULEFRAME, reinterpret_cast<WPARAM>(module), 3, 0};
  w.WndProc(frame);
  ASSERT_EQ(CurrentDTV->Width(), SeekImageWidth);
  ASSERT_EQ(CurrentDTV->Height(), SeekImageHeight);
  EXPECT_EQ(CurrentDTV->FRaw[30 * SeekImageWidth + 30], 450); // (1000 - 200) x 50 / 100 + 50
  EXPECT_EQ(CurrentDTV->FRawMax, 450);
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
