// The USB thermal module's driver against the fake module and the pseudo-terminal shutter: the start-up
// sequence, the frame requests and their sorting, the thread with its restart, its posts and the flat
// field, and the stall that ends it.

#include "acquisition/thermal_module.h"
#include "tests/sim/fake_module_device.h"
#include "tests/sim/pty_shutter.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace calidarix {
namespace {

using sim::FakeModuleDevice;
using sim::FakeModuleFrame;
using sim::FakeModuleTransfer;
using Clock = std::chrono::steady_clock;

// The module's start-up sequence, as the module expects it (value 0, index 0 throughout).
struct Step {
  // True for a read from the module, checked by the length it asks for; false for a write, checked
  // by the bytes it sends. StartupsIn also expects the request type to match the direction: 0xC1
  // for reads, 0x41 for writes.
  bool in;
  int request;
  std::vector<std::uint8_t> data; // out
  int length;                     // in
};
// StartupsIn matches these sixteen steps only as one unbroken run in this order, so a step that is
// added, dropped or moved here changes what every test counts as a start-up.
const std::vector<Step> kStartup = {
    {false, 0x54, {0x01}, 0},
    {false, 0x3C, {0x00, 0x00}, 0},
    {true, 0x4E, {}, 4},
    {true, 0x36, {}, 12},
    {false, 0x56, {0x06, 0x00, 0x08, 0x00, 0x00, 0x00}, 0},
    {true, 0x58, {}, 12},
    {false, 0x56, {0x20, 0x00, 0x30, 0x00, 0x00, 0x00}, 0},
    {true, 0x58, {}, 64},
    {false, 0x56, {0x20, 0x00, 0x50, 0x00, 0x00, 0x00}, 0},
    {true, 0x58, {}, 64},
    {false, 0x56, {0x0C, 0x00, 0x70, 0x00, 0x00, 0x00}, 0},
    {true, 0x58, {}, 24},
    {false, 0x3E, {0x08, 0x00}, 0},
    {false, 0x55, {0x00, 0x00}, 0},
    {false, 0x3C, {0x01, 0x00}, 0},
    {true, 0x3D, {}, 2},
};

// Where the start-up sequences begin in a record of control transfers.
std::vector<std::size_t> StartupsIn(const std::vector<FakeModuleTransfer> &transfers) {
  // Every start index whose run of transfers matches the whole sequence. A sequence cut short at
  // the end of the record is not counted, so a record of start-up, frame request, shutdown,
  // start-up gives {0, k} for the second one's position k.
  std::vector<std::size_t> found;
  for (std::size_t first = 0; first + kStartup.size() <= transfers.size(); ++first) {
    bool match = true;
    // The inner loop stops at the first step that disagrees.
    for (std::size_t i = 0; i < kStartup.size() && match; ++i) {
      const FakeModuleTransfer &t = transfers[first + i];
      const Step &s = kStartup[i];
      match =
          t.In == s.in && t.Request == s.request &&
          (s.in ? t.RequestType == 0xC1 && t.Length == s.length : t.RequestType == 0x41 && t.Data == s.data);
    }
    if (match)
      found.push_back(first);
  }
  return found;
}

// One frame of SeekImagePixels words, all equal to `fill`. The type decides which buffer the
// driver sorts the frame into, and the header word goes into the frame as given.
FakeModuleFrame ModuleFrame(std::uint8_t type, std::uint16_t fill, std::uint16_t header = 0) {
  return FakeModuleFrame{false, type, header, std::vector<std::uint16_t>(SeekImagePixels, fill)};
}

// A frame with only Stall set. The fake fails that frame's transfer instead of serving pixels.
FakeModuleFrame Stall() {
  FakeModuleFrame f;
  f.Stall = true;
  return f;
}

// The frames before the first corrected image: gain 100, reference 200, the two required frames and a
// temperature table that reads 26.85 degrees at 450.
std::vector<FakeModuleFrame> Preparation() {
  // Index 450 is the value Image() corrects to, so the table entry there is the one a corrected
  // pixel reads.
  FakeModuleFrame table = ModuleFrame(9, 0);
  table.Pixels[450] = 32 * 300;
  return {ModuleFrame(4, 100), ModuleFrame(1, 200), ModuleFrame(6, 1), ModuleFrame(7, 1), table};
}

// The image frame that corrects to 450: (1000 - 200) x 50 / 100 + 50.
FakeModuleFrame Image() {
  // Fill 1000 against Preparation's reference 200 and gain 100. Changing any of these moves the
  // corrected value away from the table entry at 450.
  return ModuleFrame(3, 1000, 50);
}

// Polls for up to 20 seconds and returns false on timeout so callers can ASSERT on it. Each pass
// processes Qt events, so posts from the driver's thread reach the fixture's window callback. The
// last processEvents delivers posts queued just as the predicate became true.
template <typename Pred> bool WaitFor(Pred pred) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (Clock::now() > deadline)
      return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  QCoreApplication::processEvents();
  return true;
}

class ThermalModule : public ::testing::Test {
protected:
  void SetUp() override {
    // A fresh state shared by the fake device and the test, which reads its counters and
    // transfers.
    state = std::make_shared<FakeModuleDevice::State>();
    // Only WM_MODULEFRAME messages are kept. The tests check these against FPostCount.
    owner = RegisterWindow(nullptr, [this](Message &m) {
      if (m.Msg == WM_MODULEFRAME)
        posts.push_back(m);
    });
    ASSERT_NE(owner, 0u);
  }
  void TearDown() override {
    // The fake's state is released, then the driver is destroyed, and only then the window it
    // posts to is unregistered.
    state->Release();
    module.reset();
    UnregisterWindow(owner);
  }
  // With `thread` set, the driver logs from its own thread, so lines are appended under logLock.
  std::unique_ptr<TSeekThermal> Make(bool thread, TModuleSettings settings = {}) {
    return std::make_unique<TSeekThermal>(
        owner, std::make_unique<FakeModuleDevice>(state), settings,
        [this](const QString &line) {
          std::lock_guard guard(logLock);
          log << line;
        },
        thread);
  }
  // The driver has taken `frames` scripted frames and waits for the next.
  bool Consumed(int frames) {
    // Both fields are read under the fake's lock. Requiring Waiting as well means the driver is
    // blocked asking for the next frame, not still handling the last one.
    return WaitFor([&] {
      std::lock_guard guard(state->Lock);
      return state->FramesServed == frames && state->Waiting;
    });
  }
  // Copies taken under the lock, so a test inspects a snapshot while the thread runs on.
  std::vector<FakeModuleTransfer> Transfers() {
    std::lock_guard guard(state->Lock);
    return state->Transfers;
  }
  QStringList Log() {
    std::lock_guard guard(logLock);
    return log;
  }

  std::shared_ptr<FakeModuleDevice::State> state;
  WindowHandle owner = 0;
  std::vector<Message> posts;
  std::mutex logLock;
  QStringList log;
  std::unique_ptr<TSeekThermal> module;
};

TEST_F(ThermalModule, StartsWithItsSequenceOnlyOnItsOwnDevice) {
  module = Make(false);
  // Reading before the module is open gives 1. InitializeModule gives 0 on success and 1 when the
  // module is already open.
  EXPECT_EQ(module->ReadModuleFrame(), 1); // not open
  ASSERT_EQ(module->InitializeModule(), 0);
  EXPECT_TRUE(module->FOpened);
  EXPECT_EQ(state->OpenRequests, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0x289D, 0x0010}}));
  EXPECT_EQ(Transfers().size(), kStartup.size());
  EXPECT_EQ(StartupsIn(Transfers()), std::vector<std::size_t>{0});
  EXPECT_EQ(module->InitializeModule(), 1); // already open: nothing sent
  EXPECT_EQ(Transfers().size(), kStartup.size());

  // Shutdown adds three writes of request 60 (0x3C, the request of the start-up's second and
  // fifteenth steps), each with data 0, 0.
  module->ShutdownModule();
  EXPECT_FALSE(module->FOpened);
  const auto all = Transfers();
  ASSERT_EQ(all.size(), kStartup.size() + 3);
  for (std::size_t i = kStartup.size(); i < all.size(); ++i) {
    EXPECT_FALSE(all[i].In);
    EXPECT_EQ(all[i].Request, 60);
    EXPECT_EQ(all[i].Data, (std::vector<std::uint8_t>{0, 0}));
  }
}

TEST_F(ThermalModule, AnotherDeviceOrAModuleThatStopsAnsweringIsNotStarted) {
  // A product other than SeekProductId is refused before any transfer. FailControl then makes a
  // transfer fail during start-up, which also leaves the module closed.
  state->Product = 0x0011;
  module = Make(false);
  EXPECT_EQ(module->InitializeModule(), 1);
  EXPECT_FALSE(module->FOpened);
  EXPECT_TRUE(Transfers().empty());

  state->Product = SeekProductId;
  state->FailControl = true;
  EXPECT_EQ(module->InitializeModule(), 1);
  EXPECT_FALSE(module->FOpened);
}

// FDeviceIndex says which of the modules on the bus the driver opens; one that is not there is no
// module, and the first one is never taken in its place.
TEST_F(ThermalModule, TheDeviceIndexChoosesAmongTheModulesOnTheBus) {
  struct Case {
    int devices;
    int index;
    int result;
    std::vector<int> opened;
  };
  // One module at index 0 opens device 0, and two modules at index 1 open device 1. Index 1 with
  // one module, or a negative index, gives 1 with nothing opened.
  const Case cases[] = {{1, 0, 0, {0}}, {2, 1, 0, {1}}, {1, 1, 1, {}}, {3, -1, 1, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.devices) + " modules, index " + std::to_string(c.index));
    // Each case gets its own state, so OpenedIndices and the transfer record start empty. The
    // module is reset before the next case builds another.
    state = std::make_shared<FakeModuleDevice::State>();
    state->Devices = c.devices;
    module = Make(false);
    EXPECT_EQ(module->FDeviceIndex, 0); // as created
    module->FDeviceIndex = c.index;
    EXPECT_EQ(module->InitializeModule(), c.result);
    EXPECT_EQ(state->OpenedIndices, c.opened);
    EXPECT_EQ(Transfers().size(), c.result == 0 ? kStartup.size() : 0u);
    module.reset();
  }
}

TEST_F(ThermalModule, FramesAreRequestedAndSortedByType) {
  module = Make(false);
  ASSERT_EQ(module->InitializeModule(), 0);
  // Eleven frames, each filled with type x 100 + 1, so a buffer shows the frame it came from: type
  // 6 leaves 601. Type 0, last, is the one read that gives 1.
  const std::uint8_t types[] = {4, 1, 6, 7, 10, 9, 5, 3, 14, 12, 0};
  for (const std::uint8_t t : types)
    state->Add({ModuleFrame(t, static_cast<std::uint16_t>(t * 100 + 1))});
  std::vector<int> results;
  std::vector<int> sorted;
  for (std::size_t i = 0; i < std::size(types); ++i) {
    results.push_back(module->ReadModuleFrame());
    sorted.push_back(module->FFrameType);
    // Types 14 and 12 are both reported as 10. Type 14 overwrites buffer 10 (1001 becomes 1401),
    // while type 12 stores nothing, so 1401 is still there after it.
    if (types[i] == 14 || types[i] == 12) {
      const TModuleImage m = module->ProcessingSnapshot();
      EXPECT_EQ(m.FFrameBuffers[10][500], 1401) << "after type " << int(types[i]); // 12 stores nothing
    }
  }
  EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(sorted, (std::vector<int>{4, 1, 6, 7, 10, 9, 5, 3, 10, 10, 0}));
  const TModuleImage m = module->ProcessingSnapshot();
  EXPECT_EQ(m.FFrameBuffers[6][500], 601);
  EXPECT_EQ(m.FFrameBuffers[7][500], 701);
  EXPECT_TRUE(m.HasDeadPixelMap());
  // Every frame was asked for with the raw frame's word count, C0 7E 00 00.
  int requests = 0;
  for (const FakeModuleTransfer &t : Transfers())
    if (!t.In && t.Request == 83) {
      ++requests;
      EXPECT_EQ(t.Data, (std::vector<std::uint8_t>{0xC0, 0x7E, 0x00, 0x00}));
    }
  // One request per frame, the type-0 one included.
  EXPECT_EQ(requests, 11);
}

TEST_F(ThermalModule, AModuleThatDoesNotBeginWithItsGainFrameIsRestartedInPlace) {
  state->Add({ModuleFrame(1, 200)});
  state->Add(Preparation());
  state->Add({Image(), Image(), Image(), Image(), Image()});
  module = Make(true);
  // One type-1 frame before the restart, five preparation frames, then five images: 11 served.
  ASSERT_TRUE(Consumed(11));
  EXPECT_FALSE(module->Finished());
  EXPECT_FALSE(module->FStopped);
  const auto transfers = Transfers();
  const auto startups = StartupsIn(transfers);
  ASSERT_EQ(startups.size(), 2u);
  // Between the two: the frame request, then the shutdown's three requests 60.
  int shutdowns = 0;
  for (std::size_t i = startups[0] + kStartup.size(); i < startups[1]; ++i)
    shutdowns += !transfers[i].In && transfers[i].Request == 60;
  EXPECT_EQ(shutdowns, 3);

  // Image frames 1, 3 and 5 are posted.
  ASSERT_TRUE(WaitFor([&] { return posts.size() == 3; }));
  EXPECT_EQ(module->FPostCount, 3);
  for (const Message &m : posts) {
    EXPECT_EQ(m.WParam, reinterpret_cast<WPARAM>(module.get()));
    EXPECT_EQ(m.LParam, 3);
  }
  const TModulePicture picture = module->PostedImage();
  EXPECT_TRUE(picture.Opened);
  EXPECT_EQ(picture.Pixels[30 * SeekImageWidth + 30], 450);
  EXPECT_EQ(picture.Maximum, 450);
  // With no shutter port configured, the posted blind temperature stays at 20.
  EXPECT_EQ(picture.BlindTemperature, 20.0);
}

TEST_F(ThermalModule, AShutterEventReadsTheShutterTakesAFlatFieldAndSkipsAPost) {
  sim::PtyShutter shutter;
  ASSERT_TRUE(shutter.Ready());
  test::ScopedEnv ports("CALIDARIX_SERIAL_PORTS", "7=" + shutter.SlavePath());
  state->Add(Preparation());
  state->Add({Image(), ModuleFrame(10, 0)});
  TModuleSettings settings;
  settings.ShutterPortNumber = 7;
  module = Make(true, settings);
  // Five preparation frames, one image and the type-10 event make 7. The shutter's reading is sent
  // only after the event frame has been taken.
  ASSERT_TRUE(Consumed(7));
  ASSERT_TRUE(WaitFor([&] { return posts.size() == 1; }));
  shutter.Send("24.1250");
  state->Add({Image(), Image(), Image(), Image()});
  ASSERT_TRUE(Consumed(11));
  ASSERT_TRUE(WaitFor([&] { return module->FPostCount == 2 && posts.size() == 2; }));
  const TModuleImage m = module->ProcessingSnapshot();
  EXPECT_EQ(m.FBlindTemperature, 24.125);
  EXPECT_NEAR(m.FInsideTemperature, 26.85, 1e-9);
  EXPECT_TRUE(m.FFlatFieldOn);
  EXPECT_EQ(m.FFlatField[30 * SeekImageWidth + 30], 450);
  EXPECT_EQ(module->PostedImage().BlindTemperature, 24.125);
  const QStringList lines = Log();
  EXPECT_TRUE(lines.contains("COM7 initialized"));
  EXPECT_TRUE(lines.contains("24.1250 received from COM port"));
  EXPECT_TRUE(lines.contains("seekRealTemp = 20.00"));
  EXPECT_TRUE(lines.contains("seekInsideTemp = 26.85"));
  // The configured port is probed once for the whole run.
  EXPECT_EQ(shutter.NameRequests(), 1);
}

TEST_F(ThermalModule, AStalledTransferEndsTheThreadAndAStalledFirstFrameRestartsIt) {
  // A stall as the very first frame restarts the module, giving a second start-up, before the gain
  // and reference frames are served.
  state->Add({Stall(), ModuleFrame(4, 100), ModuleFrame(1, 200)});
  module = Make(true);
  ASSERT_TRUE(Consumed(3));
  EXPECT_EQ(StartupsIn(Transfers()).size(), 2u);
  EXPECT_FALSE(module->Finished());

  // A stall after that ends the thread with FReadFailed set instead of restarting it. Two frames
  // are not enough to post an image.
  state->Add({Stall()});
  ASSERT_TRUE(WaitFor([&] { return module->Finished(); }));
  EXPECT_TRUE(module->FReadFailed);
  EXPECT_TRUE(Log().contains("USB thermal module: frame transfer failed"));
  EXPECT_TRUE(posts.empty());
}

TEST_F(ThermalModule, WithoutTheModuleTheThreadStopsAtOnce) {
  // A wrong vendor id means no module is found: the thread finishes without opening anything or
  // sending a transfer.
  state->Vendor = 0x1234;
  module = Make(true);
  ASSERT_TRUE(WaitFor([&] { return module->Finished(); }));
  EXPECT_TRUE(module->FStopped);
  EXPECT_FALSE(module->FOpened);
  EXPECT_TRUE(Transfers().empty());
}

} // namespace
} // namespace calidarix
