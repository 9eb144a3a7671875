#include "acquisition/camera_frame.h"

#include "acquisition/camera_state.h"
#include "acquisition/lpt_camera_link.h"
#include "tests/acquisition/every_value_set.h"

#include <gtest/gtest.h>

#include <thread>

namespace calidarix {
namespace {

TEST(CameraFrame, CarriesPixelsStatusSpeedAndRange) {
  TScanUnit thread;
  thread.FrameWidth = 3;
  thread.FrameHeight = 2;
  thread.FrameBuffer = {1, 2, 3, 4}; // a frame cut short: the rest reads as 0
  thread.FrameMin = 1;
  thread.FrameMax = 4;
  thread.Speed = 1;
  thread.CalibrationRange = 2;
  thread.BlindSignal = 2600;
  thread.CameraTemperature = 31.5f;
  const TCameraFrame frame = MakeCameraFrame(thread, 5, TFrameResult{4, 1});
  EXPECT_EQ(frame.Pixels, (std::vector<std::uint16_t>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(frame.ReceivedRows, 2);
  EXPECT_EQ(frame.Result.Kind, 4);
  EXPECT_EQ(frame.Result.Line, 1);

  TScanUnit gui;
  AdoptCameraFrame(gui, frame);
  EXPECT_EQ(frame.FrameMax, 4);
  EXPECT_EQ(frame.Range, 2);
  EXPECT_EQ(gui.DisplayFrameWidth, 3);
  EXPECT_EQ(gui.DisplayFrameHeight, 2);
  EXPECT_EQ(gui.DisplaySpeed, 1);
  EXPECT_EQ(gui.BlindSignal, 2600);
  EXPECT_EQ(gui.CameraTemperature, 31.5f);
  EXPECT_EQ(gui.Speed, 1);
  EXPECT_EQ(gui.CalibrationRange, 2);

  // A thread whose buffer is larger than its frame hands over only the frame.
  thread.FrameBuffer.assign(100, 9);
  EXPECT_EQ(MakeCameraFrame(thread, 2, {}).Pixels.size(), 6u);
}

// The parallel-port camera's converter values are the thread's to track: each frame brings them to the
// window as the thread left them.
TEST(CameraFrame, CarriesTheTrackedConverterValues) {
  TScanUnit thread;
  thread.Level = 238;
  thread.Range = 30;
  thread.BlindLevel = 201;
  thread.VirLev = 207;
  thread.VirtualZero = 3456;
  TScanUnit gui; // the start values
  AdoptCameraFrame(gui, MakeCameraFrame(thread, 0, {}));
  EXPECT_EQ(gui.Level, 238);
  EXPECT_EQ(gui.Range, 30);
  EXPECT_EQ(gui.BlindLevel, 201);
  EXPECT_EQ(gui.VirLev, 207);
  EXPECT_EQ(gui.VirtualZero, 3456);
}

// The range command sets the level camera's level and range and asks the thread for them: a frame the
// thread took before it took the request leaves the window's values standing; the first frame taken
// under them brings back what the thread has made of them since.
TEST(CameraFrame, TheWindowsLevelAndRangeStandUntilAFrameTakenUnderThemComes) {
  TLptRequests requests;
  TScanUnit thread;
  thread.Level = 100;
  thread.Range = 40;
  thread.BlindLevel = 201;
  TScanUnit gui;
  gui.Level = 120;
  gui.Range = 30;
  ASSERT_TRUE(RequestLptLevelRange(requests, 120, 30));

  AdoptCameraFrame(gui, MakeCameraFrame(thread, 0, {}), requests.Asked.Get());
  EXPECT_EQ(gui.Level, 120);
  EXPECT_EQ(gui.Range, 30);
  EXPECT_EQ(gui.BlindLevel, 201); // the values the window does not ask for come as they are

  ApplyLptRequests(thread, requests);
  EXPECT_EQ(thread.Level, 120);
  thread.Level = 121; // the automatic range moved it on
  AdoptCameraFrame(gui, MakeCameraFrame(thread, 0, {}), requests.Asked.Get());
  EXPECT_EQ(gui.Level, 121);
  EXPECT_EQ(gui.Range, 30);

  // A request made after the thread's last look stands again until the thread takes it.
  ASSERT_TRUE(RequestLptLevelRange(requests, 90, 50));
  gui.Level = 90;
  gui.Range = 50;
  AdoptCameraFrame(gui, MakeCameraFrame(thread, 0, {}), requests.Asked.Get());
  EXPECT_EQ(gui.Level, 90);
  EXPECT_EQ(gui.Range, 50);
}

// The working calibration: the window takes a value the thread changed since it took the window's,
// unless the window changed it as well; its own edits are never undone.
TEST(CameraFrame, TheWindowTakesOnlyWhatTheThreadChangedAndItDidNot) {
  struct Case {
    const char *what;
    double taken, thread, window, after;
  };
  const Case cases[] = {
      {"nobody changed it", 1.0, 1.0, 1.0, 1.0},
      {"the thread changed it (a range it selected)", 1.0, 2.0, 1.0, 2.0},
      {"the window changed it (an edit of the curve)", 1.0, 1.0, 3.0, 3.0},
      {"both changed it", 1.0, 2.0, 3.0, 3.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TScanUnit thread;
    thread.Working.CurExpA = c.taken;
    thread.Working.CurBand2Signal0 = c.taken;
    thread.FrameWidth = 1;
    thread.FrameHeight = 1;
    TCameraFrame frame = MakeCameraFrame(thread, 1, {});
    frame.CalibrationTaken = frame.Calibration;
    frame.Calibration.CurExpA = c.thread;
    frame.Calibration.CurBand2Signal0 = c.thread;
    TScanUnit gui;
    gui.Working.CurExpA = c.window;
    gui.Working.CurBand2Signal0 = c.window;
    AdoptCameraFrame(gui, frame);
    EXPECT_EQ(gui.Working.CurExpA, c.after);
    EXPECT_EQ(gui.Working.CurBand2Signal0, c.after);
  }
  // A frame made without a thread of its own changes nothing of the window's calibration.
  TScanUnit thread;
  thread.Working.CurExpA = 5.0;
  thread.Working.TwoCurves = true;
  TScanUnit gui;
  AdoptCameraFrame(gui, MakeCameraFrame(thread, 0, {}));
  EXPECT_EQ(gui.Working.CurExpA, TScanUnit{}.Working.CurExpA);
  EXPECT_FALSE(gui.Working.TwoCurves);
}

// Every working value goes with the frame, and the window takes every one the thread changed.
TEST(CameraFrame, EveryWorkingValueTravelsFromTheThreadToTheWindow) {
  TScanUnit thread;
  thread.Working = test::EveryValueSet<TWorkingCalibration>();
  TCameraFrame frame = MakeCameraFrame(thread, 0, {});
  EXPECT_EQ(frame.Calibration, thread.Working);
  frame.CalibrationTaken = TScanUnit{}.Working; // what the window had, and still has
  TScanUnit gui;
  AdoptCameraFrame(gui, frame);
  EXPECT_EQ(gui.Working, thread.Working);
}

TEST(CameraFrame, MailboxHandsOverTheLatestFrameOnce) {
  TFrameMailbox mailbox;
  EXPECT_EQ(mailbox.Take(), nullptr);
  constexpr int kFrames = 200;
  std::thread producer([&mailbox] {
    TScanUnit unit;
    unit.FrameWidth = 64;
    unit.FrameHeight = 4;
    for (int i = 1; i <= kFrames; ++i) {
      unit.FrameBuffer.assign(256, static_cast<std::uint16_t>(i));
      mailbox.Post(MakeCameraFrame(unit, 4, TFrameResult{0, i}));
    }
  });
  int last = 0;
  while (last < kFrames) {
    if (const auto frame = mailbox.Take()) {
      // Frames come in order and whole: every pixel carries the frame's number.
      ASSERT_GT(frame->Result.Line, last);
      ASSERT_EQ(frame->Pixels.front(), frame->Result.Line);
      ASSERT_EQ(frame->Pixels.back(), frame->Result.Line);
      last = frame->Result.Line;
    } else {
      std::this_thread::yield();
    }
  }
  producer.join();
  EXPECT_EQ(mailbox.Take(), nullptr);
}

// The camera state of a one-pixel frame, for the mailbox's hand-over order.
TScanUnit OnePixelUnit() {
  TScanUnit unit;
  unit.FrameWidth = 1;
  unit.FrameHeight = 1;
  unit.FrameBuffer.assign(1, 0);
  return unit;
}

// A window further behind than the mailbox holds gets the oldest frame still waiting for the first
// stale message it takes, nothing for the stale messages after it, and then each frame its message names.
TEST(CameraFrame, AWindowFarBehindTakesTheOldestFrameStillWaiting) {
  TFrameMailbox mailbox;
  TScanUnit unit = OnePixelUnit();
  const auto post = [&](int line) { return mailbox.Post(MakeCameraFrame(unit, 1, TFrameResult{0, line})); };
  const auto lineOf = [](const std::shared_ptr<const TCameraFrame> &frame) {
    return frame ? frame->Result.Line : -1;
  };
  EXPECT_EQ(mailbox.TakeOrNext(1), nullptr); // nothing posted yet
  constexpr int kPosted = static_cast<int>(TFrameMailbox::kCapacity) + 4;
  for (int i = 1; i <= kPosted; ++i)
    post(i);
  EXPECT_EQ(lineOf(mailbox.TakeOrNext(1)), 5); // 1 .. 4 were dropped
  for (std::uint64_t stale = 2; stale <= 5; ++stale)
    EXPECT_EQ(mailbox.TakeOrNext(stale), nullptr) << stale;
  for (int named = 6; named <= kPosted; ++named)
    EXPECT_EQ(lineOf(mailbox.TakeOrNext(static_cast<std::uint64_t>(named))), named);
  EXPECT_EQ(mailbox.TakeOrNext(kPosted + 1), nullptr); // not posted
}

// A line sweep's timed frame outlasts any number of frames after it: the sweep ends with it.
TEST(CameraFrame, ATimedFrameIsNeverDroppedForRoom) {
  TFrameMailbox mailbox;
  TScanUnit unit = OnePixelUnit();
  mailbox.Post(MakeCameraFrame(unit, 1, TFrameResult{0, 1}));
  unit.FrameTimed = true;
  const std::uint64_t timed = mailbox.Post(MakeCameraFrame(unit, 1, TFrameResult{0, 2}));
  unit.FrameTimed = false;
  for (int i = 3; i <= 3 * static_cast<int>(TFrameMailbox::kCapacity); ++i)
    mailbox.Post(MakeCameraFrame(unit, 1, TFrameResult{0, i}));
  // The first message's frame went for room; the timed frame is the oldest still waiting.
  const auto first = mailbox.TakeOrNext(1);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->FrameTimed);
  EXPECT_EQ(first->Result.Line, 2);
  EXPECT_EQ(mailbox.TakeOrNext(timed), nullptr); // taken already
}

TEST(CameraState, ResetRestoresTheStartOfRun) {
  ScanUnit.Speed = 0;
  ScanUnit.Working.CurExpA = 1.0;
  ScanRequests.PendingRange.Set(1);
  ScanRequests.BlindCorrectionOn.Set(false);
  FocusSliderMax = 5;
  ResetCameraState();
  EXPECT_EQ(ScanUnit.CameraInterfaceType, CamIfLpt);
  EXPECT_EQ(ScanUnit.Speed, 2);
  EXPECT_EQ(ScanUnit.Working.CurExpA, 6.0e7);
  EXPECT_EQ(ScanUnit.Set[0], 2500);
  EXPECT_EQ(ScanUnit.FrameWidth, 256);
  EXPECT_EQ(ScanUnit.FrameHeight, 124);
  EXPECT_EQ(ScanUnit.LptStatusPort, 889);
  EXPECT_EQ(ScanUnit.VirtualZero, -2360);
  EXPECT_EQ(ScanUnit.SignalLut.size(), 65536u);
  EXPECT_EQ(ScanRequests.PendingRange.Get(), kNoRequest);
  EXPECT_TRUE(ScanRequests.BlindCorrectionOn.Get());
  EXPECT_EQ(FocusSliderMax, 162);

  for (const std::int32_t type : {8, 16, 32, 64, 128, 256, 257, 512})
    EXPECT_TRUE(IsServedInterfaceType(type)) << type;
  for (const std::int32_t type : {0, 129, 1000, -32})
    EXPECT_FALSE(IsServedInterfaceType(type)) << type;
  EXPECT_TRUE(IsDualBandType(64));
  EXPECT_TRUE(IsDualBandType(257));
  EXPECT_FALSE(IsDualBandType(256));
}

} // namespace
} // namespace calidarix
