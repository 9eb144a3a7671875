#include "acquisition/camera_frame.h"

#include "acquisition/camera_state.h"
#include "acquisition/lpt_camera_link.h"
#include "tests/acquisition/every_value_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A frame of each kind, followed by three times as many plain frames as the mailbox holds, before the
// window takes anything; the window then takes with each message in turn. A frame it acts on reaches it
// whatever the lag, before any frame posted after it: the kept kinds with their pixels, the marked and
// lost ones as their result alone. Only a plain frame is dropped.
TEST(CameraFrame, EveryFrameTheWindowActsOnReachesItWhateverItsLag) {
  struct Case {
    const char *kind;
    std::function<void(TCameraFrame &)> make;
    bool handedOver;
    bool pixels;
  };
  const Case cases[] = {
      {"plain", [](TCameraFrame &) {}, false, true},
      {"timed", [](TCameraFrame &f) { f.FrameTimed = true; }, true, true},
      {"strip", [](TCameraFrame &f) { f.StripFrame = true; }, true, true},
      {"panorama cell", [](TCameraFrame &f) { f.PanCellMove = 3; }, true, true},
      {"marked",
       [](TCameraFrame &f) {
         f.Result = TFrameResult{kFrameMarked, 0, 0};
       },
       true, false},
      {"lost",
       [](TCameraFrame &f) {
         f.Result = TFrameResult{kFrameLinkFailure, -1, kCodeBlindNotMarked};
       },
       true, false},
  };
  constexpr int kAfter = 3 * static_cast<int>(TFrameMailbox::kCapacity);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    TFrameMailbox mailbox;
    TScanUnit unit;
    unit.FrameWidth = 4;
    unit.FrameHeight = 2;
    // Each frame's pixels and line carry its number.
    const auto frameNo = [&](int n) {
      unit.FrameBuffer.assign(8, static_cast<std::uint16_t>(n));
      return MakeCameraFrame(unit, 2, TFrameResult{kFrameComplete, n, 0});
    };
    mailbox.Post(frameNo(1));
    TCameraFrame special = frameNo(2);
    c.make(special);
    special.Result.Line = 2;
    const std::uint64_t specialSerial = mailbox.Post(special);
    for (int n = 3; n < 3 + kAfter; ++n)
      mailbox.Post(frameNo(n));

    std::vector<std::shared_ptr<const TCameraFrame>> taken;
    for (std::uint64_t message = 1; message <= mailbox.LastSerial(); ++message)
      if (auto frame = mailbox.TakeOrNext(message))
        taken.push_back(std::move(frame));
    EXPECT_EQ(mailbox.Waiting().PlainFrames + mailbox.Waiting().KeptFrames + mailbox.Waiting().Results, 0u);
    const auto special_it = std::find_if(taken.begin(), taken.end(), [&](const auto &f) {
      return f->Result.Line == 2 && f->Result.Kind == special.Result.Kind;
    });
    EXPECT_EQ(special_it != taken.end(), c.handedOver);
    if (c.handedOver && special_it != taken.end()) {
      EXPECT_EQ(special_it, taken.begin()) << "handed over after a frame posted after it";
      const TCameraFrame &f = **special_it;
      EXPECT_EQ(f.Result.Kind, special.Result.Kind);
      EXPECT_EQ(f.Result.Code, special.Result.Code);
      EXPECT_EQ(f.FrameTimed, special.FrameTimed);
      EXPECT_EQ(f.StripFrame, special.StripFrame);
      EXPECT_EQ(f.PanCellMove, special.PanCellMove);
      EXPECT_EQ(f.MergedFrames, 1);
      if (c.pixels)
        EXPECT_EQ(f.Pixels, std::vector<std::uint16_t>(8, 2));
      else
        EXPECT_TRUE(f.Pixels.empty());
    }
    // The plain frames come in order, and the newest the mailbox holds all come.
    int last = 0;
    std::vector<int> plain;
    for (const auto &f : taken)
      if (f->Result.Line != 2) {
        EXPECT_GT(f->Result.Line, last);
        last = f->Result.Line;
        plain.push_back(last);
      }
    EXPECT_GE(plain.size(), TFrameMailbox::kCapacity);
    for (int i = 0; i < static_cast<int>(std::min(plain.size(), TFrameMailbox::kCapacity)); ++i)
      EXPECT_EQ(plain[plain.size() - 1 - static_cast<std::size_t>(i)], 2 + kAfter - i);
    EXPECT_EQ(mailbox.TakeOrNext(specialSerial), nullptr); // taken once
  }
}

// Messages left untaken while a job held the window: the next message takes what waits at or before it
// one thing at a time, the oldest first, and says whether more waits; the messages left then find
// nothing.
TEST(CameraFrame, AMessageTakesWhatWaitsAheadOfItsFrameFirst) {
  TFrameMailbox mailbox;
  TScanUnit unit = OnePixelUnit();
  const auto post = [&](TFrameResult result, bool timed) {
    unit.FrameTimed = timed;
    return mailbox.Post(MakeCameraFrame(unit, 1, result));
  };
  post({kFrameComplete, 1, 0}, false);
  post({kFrameComplete, 2, 0}, true);
  post({kFrameMarked, 3, 0}, false);
  post({kFrameComplete, 4, 0}, false);
  const std::uint64_t fifth = post({kFrameComplete, 5, 0}, false);
  std::vector<int> lines;
  bool more = true;
  while (more) {
    const auto frame = mailbox.TakeOrNext(fifth);
    ASSERT_TRUE(frame);
    lines.push_back(frame->Result.Line);
    more = mailbox.WaitingAtOrBefore(fifth);
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5}));
  for (std::uint64_t stale = 1; stale <= fifth; ++stale)
    EXPECT_EQ(mailbox.TakeOrNext(stale), nullptr) << stale;
}

// At most kResultsBetweenFrames results wait with no frame between them: beyond that the newest merges
// into the newest of its kind before it, which keeps the later result and counts the frames. A frame
// between keeps results apart until it is dropped for room.
TEST(CameraFrame, ResultsBeyondTheirRoomMergeByKind) {
  struct Case {
    // m marked, l lost, p plain, P as many plain frames as the mailbox holds; each frame's line is its
    // place in the row.
    const char *posted;
    // Results as kind, frames merged and the line of the result kept; "p" for a run of plain frames.
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {"llllllll", {"l1@1", "l1@2", "l1@3", "l1@4", "l1@5", "l1@6", "l1@7", "l1@8"}},
      {"llllllllll", {"l1@1", "l1@2", "l1@3", "l1@4", "l1@5", "l1@6", "l1@7", "l3@10"}},
      {"mlmlmlmlml", {"m1@1", "l1@2", "m1@3", "l1@4", "m1@5", "l1@6", "m2@9", "l2@10"}},
      {"mmmmmmmml", {"m1@1", "m1@2", "m1@3", "m1@4", "m1@5", "m1@6", "m2@8", "l1@9"}},
      {"llllplllll", {"l1@1", "l1@2", "l1@3", "l1@4", "p", "l1@6", "l1@7", "l1@8", "l1@9", "l1@10"}},
      {"lllllpllllP", {"l1@1", "l1@2", "l1@3", "l1@4", "l1@5", "l1@7", "l1@8", "l2@10", "p"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.posted);
    TFrameMailbox mailbox;
    TScanUnit unit = OnePixelUnit();
    int line = 0;
    for (const char k : std::string(c.posted)) {
      const int runs = k == 'P' ? static_cast<int>(TFrameMailbox::kCapacity) : 1;
      for (int i = 0; i < runs; ++i) {
        ++line;
        const std::int32_t kind = k == 'm' ? kFrameMarked : k == 'l' ? kFrameLinkFailure : kFrameComplete;
        mailbox.Post(MakeCameraFrame(unit, 1, TFrameResult{kind, line, line}));
      }
    }
    std::vector<std::string> taken;
    for (std::uint64_t message = 1; message <= mailbox.LastSerial(); ++message) {
      const auto f = mailbox.TakeOrNext(message);
      if (!f)
        continue;
      if (f->Result.Kind == kFrameComplete) {
        if (taken.empty() || taken.back() != "p")
          taken.push_back("p");
        continue;
      }
      taken.push_back(std::string(f->Result.Kind == kFrameMarked ? "m" : "l") +
                      std::to_string(f->MergedFrames) + "@" + std::to_string(f->Result.Line));
    }
    EXPECT_EQ(taken, c.taken);
  }
}

// However many frames of every kind the thread posts while the window takes none, the mailbox holds a
// bounded number of pixel frames and results, and no result is lost: the results taken stand for every
// marked and lost frame posted.
TEST(CameraFrame, MemoryStaysBoundedAndNoResultIsLost) {
  TFrameMailbox mailbox;
  TScanUnit unit;
  unit.FrameWidth = 64;
  unit.FrameHeight = 16;
  unit.FrameBuffer.assign(64 * 16, 7);
  int results = 0;
  std::size_t mostResults = 0;
  for (int n = 0; n < 20000; ++n) {
    // A pattern in which every kind follows every other, marked and lost frames alternating too.
    const int k = (n * 7919) % 13;
    TCameraFrame frame = MakeCameraFrame(unit, 16, {});
    if (k < 3) {
      frame.Result = TFrameResult{kFrameLinkFailure, n, 2 + k};
      ++results;
    } else if (k < 5) {
      frame.Result = TFrameResult{kFrameMarked, n, 0};
      ++results;
    } else if (k == 5) {
      frame.FrameTimed = true;
    } else if (k == 6) {
      frame.StripFrame = true;
    } else if (k == 7) {
      frame.PanCellMove = 3;
    }
    mailbox.Post(std::move(frame));
    const TFrameMailbox::TWaiting w = mailbox.Waiting();
    ASSERT_LE(w.PlainFrames, TFrameMailbox::kCapacity);
    ASSERT_LE(w.KeptFrames, TFrameMailbox::kKeptCapacity);
    // A run of results between two frames, and before the first and after the last.
    ASSERT_LE(w.Results, TFrameMailbox::kResultsBetweenFrames * (w.PlainFrames + w.KeptFrames + 1));
    mostResults = std::max(mostResults, w.Results);
  }
  EXPECT_GT(mostResults, TFrameMailbox::kResultsBetweenFrames);
  int merged = 0;
  while (const auto f = mailbox.TakeOrNext(mailbox.LastSerial()))
    merged += f->Result.Kind != kFrameComplete ? f->MergedFrames : 0;
  EXPECT_EQ(merged, results);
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
