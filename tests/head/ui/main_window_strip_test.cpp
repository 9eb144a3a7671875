// A strip from the main window's "Start Strip" to its saved thermogram, with the real acquisition thread
// receiving from the simulated network camera and the real head link driving the simulated head on a
// pseudo-terminal.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/sector_tables.h"
#include "acquisition/ui/acquisition_state.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/strip_scan.h"
#include "head/ui/head_service.h"
#include "mainwindow/fake_sound.h"
#include "mainwindow/ui/progress_form.h"
#include "platform/messages.h"
#include "tests/head/ui/live_head_window_fixture.h"
#include "tests/sim/head_simulator.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/formats/dtv_format.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace calidarix {
namespace {

// The pitch of 16-bit mono samples from their rising zero crossings.
double StripTonePitch(const WaveSound &sound) {
  int rises = 0;
  std::int16_t last = 0;
  const std::size_t n = sound.Data.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::int16_t>(sound.Data[2 * i] | (sound.Data[2 * i + 1] << 8));
    if (i > 0 && last < 0 && v >= 0)
      ++rises;
    last = v;
  }
  return n == 0 ? 0.0 : rises * static_cast<double>(sound.Format.SamplesPerSec) / static_cast<double>(n);
}

// Of the frames the camera sends, the strip frame is the first of the strip's line count from the step
// that asks for it on (the short frame before it, of 32 lines, has that count too when the camera's line
// rate gives a strip of 32): notes `frame` as the strip frame when it is that one, and returns the strip
// frame's number, -1 until it was sent.
int NoteStripFrame(std::atomic<int> &stripFrame, int frame, int height) {
  if (stripFrame.load() < 0 && height == ScanRequests.StripLineCount.Get() &&
      ScanRequests.StripStep.Get() >= 3)
    stripFrame.store(frame);
  return stripFrame.load();
}

// The target of a "$TVer" command the head was sent, none for another command.
std::optional<int> VerticalTarget(const std::string &command) {
  if (command.rfind("$TVer", 0) != 0 || command.size() < 7)
    return std::nullopt;
  return (static_cast<std::uint8_t>(command[5]) | static_cast<std::uint8_t>(command[6]) << 8) - 0x8000;
}

// The head sweeps: the last vertical target it was sent is `down`, and it is on its way there.
bool HeadSweeps(const sim::HeadSimulator &head, int down) {
  if (!head.Moving())
    return false;
  const std::vector<std::string> commands = head.Commands();
  const auto last = std::find_if(commands.rbegin(), commands.rend(),
                                 [](const std::string &c) { return VerticalTarget(c).has_value(); });
  return last != commands.rend() && VerticalTarget(*last) == down;
}

class StripWindow : public test::LiveHeadWindow {
protected:
  // Starts a camera of some 5,000 lines a second, of `config`, and waits for its first frames on the
  // screen; the drift correction goes off, so that a saved pixel's temperature is the signal sent.
  void StartPacedCamera(const sim::LanCameraConfig &config = {}) {
    Start(config);
    PaceCamera(200);
    ASSERT_TRUE(WaitForShownFrames(3));
    ScanRequests.BlindCorrectionOn.Set(false);
    ASSERT_TRUE(WaitForFrameWithoutDriftCorrection());
  }
  // "Start Strip" with the head found and the camera running: the strip is swept, received, shaped,
  // saved and signalled, and the acquisition stops after it. The saved strip holds the rows of the frame
  // the camera sent for the strip request, of both bands for a dual-band camera.
  // The head takes `headMoveMs` for the sweep, or by default the time the strip is given for it. A
  // dual-band strip's rows are the lines sent less `drift` (band 0 or 1, row, rows of the strip), the
  // counts its drift correction removes; none by default.
  using Drift = std::function<int(int band, int row, int height)>;
  void ExpectAStripSweptAndSaved(TCalidarix &w, FakeSoundDevice &sound, int headMoveMs = 0,
                                 const Drift &drift = {});
};

TEST_F(StripWindow, AStripIsSweptReceivedShapedAndSaved) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  ExpectAStripSweptAndSaved(w, sound);
}

// A network head: the strip's ends come from its targets, and the sequence itself stops the acquisition
// once the strip frame is complete, which ends the strip's scanning flag; the strip is saved all the
// same.
TEST_F(StripWindow, AStripOverANetworkHeadIsSweptReceivedShapedAndSaved) {
  pty.Stop();
  ASSERT_TRUE(pty.Start(100, 'M', true));
  head = pty.head.get();
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_TRUE(QorHead && QorHead->FUseUdp);
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  ExpectAStripSweptAndSaved(w, sound);
  EXPECT_EQ(w.FPanoSequence.LastStrip.StopLine, w.FPanoSequence.LastStrip.LineCount - 1);
}

// The acquisition runs before the head is found: the thread sees the head the search found.
TEST_F(StripWindow, AStripIsSweptReceivedShapedAndSavedWithTheHeadFoundAfterTheStart) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  w.ScanforPanHead1Click();
  ASSERT_TRUE(QorHead && QorHead->FConnected);
  ExpectAStripSweptAndSaved(w, sound);
}

// A counter rate as fast as this gives a strip frame of a hundred lines or so, which can be complete
// before the window has taken the head-step message that came with it: the strip frame is still asked
// for once. Whether it is complete that early depends on the machine's timing; the thread's own suite
// (ScanThread) holds that order of events for certain.
TEST_F(StripWindow, AStripFrameCompleteBeforeTheWindowTookItsStepIsAskedForOnce) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  StripCounterRate = 100.0f;
  // The head itself keeps the pace of a real one: the window reads where the sweep starts from the
  // head's counters, which a head that ends its sweep in 20 ms would pass before any window reads them.
  // The sweep's 800 ms leave that read its time on a machine busy with other work.
  ExpectAStripSweptAndSaved(w, sound, 800);
}

void StripWindow::ExpectAStripSweptAndSaved(TCalidarix &w, FakeSoundDevice &sound, int headMoveMs,
                                            const Drift &drift) {
  // A sweep of 8 x 256 counter units, which the head covers in the time the strip is given for it.
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  const int sweepMs = static_cast<int>(8 * 256 / StripCounterRate);
  head->SetMoveMs(headMoveMs > 0 ? headMoveMs : sweepMs);
  head->ClearCommands();
  const std::size_t requestsBefore = camera->Requests().size();

  w.Strip1Click();

  const TStripOutcome &out = w.FPanoSequence.LastStrip;
  ASSERT_EQ(out.End, TStripEnd::Done) << out.Message.toStdString() << " (vertical counter from "
                                      << out.StartVerRaw << " to " << out.EndVerRaw << ")";
  const std::int32_t type = ScanUnit.CameraInterfaceType;
  EXPECT_GT(out.LineCount, 0);
  EXPECT_EQ(out.LineCount % (type < 256 ? 6 : 4), 0);
  // The camera was asked for the short frame of 32 lines and then for the strip frame, both at speed 0.
  const std::vector<sim::LanCameraRequest> requests = camera->Requests();
  std::vector<std::int32_t> speedZero;
  for (std::size_t i = requestsBefore; i < requests.size(); ++i)
    if (requests[i].speed == 0)
      speedZero.push_back(requests[i].height);
  ASSERT_GE(speedZero.size(), 2u);
  EXPECT_EQ(speedZero[speedZero.size() - 2], 32);
  EXPECT_EQ(speedZero.back(), out.LineCount);
  // The head went up to the start, was sent down during the short frame, and back to the horizon. Step
  // messages of earlier frames taken late may repeat a target; the order is what counts.
  std::vector<int> verticalTargets;
  for (const std::string &c : head->Commands()) {
    const std::optional<int> target = VerticalTarget(c);
    if (target && (verticalTargets.empty() || verticalTargets.back() != *target))
      verticalTargets.push_back(*target);
  }
  // A network head is sent 8 units above the start.
  const int start = 4 + (QorHead->FUseUdp ? 8 : 0);
  EXPECT_EQ(verticalTargets, (std::vector<int>{start, -4, 0}));
  // No frame of the sequence was lost on the link. By design the frames before the strip frame take
  // the lost path with code 0, and those that come while it is handled with code -10; nothing else.
  const QRegularExpression lost(QStringLiteral("Scan frame lost. Error code:(-?\\d+)"));
  for (const QString &line : logger->Lines()) {
    if (const QRegularExpressionMatch m = lost.match(line); m.hasMatch()) {
      EXPECT_TRUE(m.captured(1) == QLatin1String("0") || m.captured(1) == QLatin1String("-10"))
          << line.toStdString();
    }
  }

  // Saved as a strip: version 4, the strip's height, a vertical extent (read from the header, as a
  // viewer projects such a frame by its angles); a dual-band strip as a film of its two bands.
  const bool dual = IsDualBandType(type);
  const QStringList saved = Saved();
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  QFile file(saved.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_GE(bytes.size(), static_cast<qsizetype>(kDtvHeaderBytes));
  DtvHeaderBytes header{};
  std::copy_n(bytes.constData(), header.size(), reinterpret_cast<char *>(header.data()));
  const TDTVHeader strip = DecodeDtvHeader(header);
  EXPECT_EQ(strip.Version, dual ? 5 : 4);
  EXPECT_EQ(strip.Width, 320);
  EXPECT_EQ(strip.Height, out.Lines());
  // A head slower than the strip's sweep may have barely moved when the strip frame is over and the
  // window stops it: it is sent down only as the window takes the short frame's step message, which a
  // window behind takes after the camera has sent the strip frame. The strip is then saved without its
  // vertical extent, and the window says why.
  const bool headSlower = headMoveMs > sweepMs;
  if (headSlower && strip.VertExtent == 0) {
    const QString why = QStringLiteral("Strip saved without its vertical angles: the vertical counter ");
    EXPECT_TRUE(w.FStatusNotice.startsWith(why + "did not go down") ||
                w.FStatusNotice.startsWith(why + "went down by less than the header's smallest angle"))
        << w.FStatusNotice.toStdString();
  } else {
    EXPECT_GT(strip.VertExtent, 0) << "vertical counter from " << out.StartVerRaw << " to " << out.EndVerRaw;
  }
  // Its rows are the lines of the frame the camera sent for the strip request, the last at speed 0, each
  // band's its half. A camera slowed by a busy machine can give a strip of 32 lines, as tall as the
  // short frame before it.
  const auto stripRequest =
      std::find_if(requests.rbegin(), requests.rend(),
                   [](const sim::LanCameraRequest &r) { return r.speed == 0 && r.frame >= 0; });
  ASSERT_NE(stripRequest, requests.rend());
  ASSERT_EQ(stripRequest->height, out.LineCount);
  const int stripFrame = stripRequest->frame;
  for (int band = 0; band < (dual ? 2 : 1); ++band) {
    SCOPED_TRACE(band == 0 ? "first band" : "second band");
    TDTV read;
    if (dual) {
      ASSERT_TRUE(read.LoadDTV(saved.front(), band + 1).ok);
    } else {
      // The samples as stored: a reader would project the strip by its angles.
      ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDtvHeaderBytes + 2 * 320 * strip.Height));
      read.FHeader = strip;
      const auto *samples = reinterpret_cast<const std::uint8_t *>(bytes.constData() + kDtvHeaderBytes);
      for (int i = 0; i < 320 * strip.Height; ++i)
        read.FRaw.push_back(static_cast<std::uint16_t>(samples[2 * i] | samples[2 * i + 1] << 8));
    }
    ASSERT_EQ(read.Width(), 320);
    ASSERT_EQ(read.Height(), out.Lines());
    const auto removed = [&](int y) { return drift ? drift(band, y, read.Height()) : 0; };
    EXPECT_EQ(
        SamplesUnlike(read,
                      [&](int x, int y) { return ReceivedRamp(x + 320 * band, y, stripFrame) - removed(y); }),
        0)
        << "rows of another frame, or none, or corrected by another drift: the first row less " << removed(0)
        << " (" << read.TemperatureAt(8, 0) - ReceivedRamp(8 + 320 * band, 0, stripFrame)
        << " read), the last less " << removed(read.Height() - 1) << " ("
        << read.TemperatureAt(8, read.Height() - 1) -
               ReceivedRamp(8 + 320 * band, read.Height() - 1, stripFrame)
        << " read)";
  }
  // The strip frame was announced by a high tone and then a low one, and the saved strip signalled by
  // a low tone and then a high one, a fifth of a second each.
  const std::vector<WaveSound> tones = sound.Playbacks();
  const std::vector<double> pitches = {500.0, 250.0, 250.0, 500.0};
  ASSERT_EQ(tones.size(), pitches.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_NEAR(StripTonePitch(tones[i]), pitches[i], 10.0) << i;
    EXPECT_EQ(tones[i].Data.size(), tones[i].Format.AvgBytesPerSec / 5) << i;
  }
  // "Keep on stripping" is off: the acquisition stopped and the sequence ended.
  EXPECT_TRUE(WaitUntil([] { return !ScanRequests.ScanRunning.Get(); }));
  EXPECT_FALSE(w.FPanoSequence.Busy);
}

// A short strip (a hundred lines or so) while the window falls behind the thread: its strip frame is
// saved whatever the lag, of a single-band camera and of both dual-band ones. The window falls behind as
// the sweep begins, until the thread has posted more frames after the strip frame than the mailbox holds
// or while a job holds the window; or it takes no event from the short frame on, so that the strip frame
// is complete before the window takes the step message that came with it.
struct StripLag {
  const char *name;
  std::int32_t interfaceType;
  test::Behind how;
  bool beforeItsStep; // held from the short frame until the strip frame is complete
};

class StripBehind : public StripWindow, public testing::WithParamInterface<StripLag> {};

TEST_P(StripBehind, TheStripFrameIsSaved) {
  const StripLag &c = GetParam();
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  sim::LanCameraConfig config;
  config.interfaceType = c.interfaceType;
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera(config));
  StripCounterRate = 100.0f;

  const auto stripFrameWaits = [] { return Scan && Scan->Frames.Waiting().KeptFrames > 0; };
  std::function<bool()> when;
  std::function<bool()> until;
  int from = -1;
  if (c.beforeItsStep) {
    // From the short frame on; the thread holds the camera once the strip frame is complete, until
    // the window has taken its step message. A job lets that message through, and two frames more.
    when = [] {
      const std::uint8_t step = ScanRequests.StripStep.Get();
      return ScanRequests.StripScanning.Get() && step >= 2 && step <= 3;
    };
    until = [&, extra = c.how == test::Behind::InABusyJob ? 2 : 0] {
      if (!stripFrameWaits())
        return false;
      if (from < 0)
        from = Posted();
      return Posted() >= from + extra;
    };
  } else {
    // As the sweep begins, once the window has taken the strip frame's step message.
    when = [] { return ScanRequests.StripScanning.Get() && ScanRequests.StripStep.Get() >= 4; };
    until = [&] {
      if (from < 0)
        from = Posted();
      return Posted() >= from + 1 + FramesBehind(c.how);
    };
  }
  bool heldEnough = false;
  test::WindowHoldUp hold(when, [&] { heldEnough = HoldWindowUntil(c.how, until); });
  ExpectAStripSweptAndSaved(w, sound, 400);
  EXPECT_TRUE(hold.Held());
  EXPECT_TRUE(heldEnough);
}

INSTANTIATE_TEST_SUITE_P(
    Lags, StripBehind,
    testing::Values(StripLag{"SingleBandBeyondTheRoom", CamIfLan2, test::Behind::BeyondTheRoom, false},
                    StripLag{"SingleBandInABusyJob", CamIfLan2, test::Behind::InABusyJob, false},
                    StripLag{"Type257BeyondTheRoom", CamIfLan2Dual, test::Behind::BeyondTheRoom, false},
                    StripLag{"Type257InABusyJob", CamIfLan2Dual, test::Behind::InABusyJob, false},
                    StripLag{"Type64BeyondTheRoom", CamIfLanDual, test::Behind::BeyondTheRoom, false},
                    StripLag{"Type64InABusyJob", CamIfLanDual, test::Behind::InABusyJob, false},
                    StripLag{"CompleteBeforeItsStep", CamIfLan2, test::Behind::BeyondTheRoom, true},
                    StripLag{"CompleteBeforeItsStepInABusyJob", CamIfLan2, test::Behind::InABusyJob, true}),
    [](const testing::TestParamInfo<StripLag> &info) { return std::string(info.param.name); });

// The camera is asked for the strip frame once: when the link loses it, the strip ends with nothing
// saved, and says so, rather than save the picture shown before it under the strip's name.
TEST_F(StripWindow, ALostStripFrameEndsTheStripWithNothingSaved) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  StripCounterRate = 100.0f;
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  head->SetMoveMs(400);
  // The strip frame alone, known by the strip's line count, loses a datagram of its fifth line. The
  // count follows the line rate the camera reached here, so the frame is picked by it, not by a row
  // only a long frame has.
  auto stripFrame = std::make_shared<std::atomic<int>>(-1);
  sim::LanCameraFaults faults;
  faults.datagramDelayMicros = 200;
  faults.dropRow = 5;
  faults.frames = [stripFrame](int frame, int height) {
    return NoteStripFrame(*stripFrame, frame, height) == frame;
  };
  camera->SetFaults(faults);

  w.Strip1Click();

  ASSERT_GE(stripFrame->load(), 0) << "the camera was not asked for the strip frame";
  EXPECT_EQ(w.FPanoSequence.LastStrip.End, TStripEnd::Ended)
      << w.FPanoSequence.LastStrip.Message.toStdString();
  EXPECT_TRUE(Saved().isEmpty()) << Saved().join(' ').toStdString();
  EXPECT_TRUE(Logged("Strip: the strip frame was lost; nothing is saved"))
      << logger->Lines().join('\n').toStdString();
  // Logged as lost with the line that failed, which the receiver finds as the frame's datagrams run out.
  const QRegularExpression lost(QStringLiteral("Scan frame lost. Error code:([1-9]\\d*). Line:\\1$"));
  EXPECT_EQ(logger->Lines().filter(lost).size(), 1) << logger->Lines().join('\n').toStdString();
  EXPECT_FALSE(w.FPanoSequence.Busy);
}

// The strip's waits let events run, and the user may act in them while the head sweeps: a second
// "Start Strip" is refused and the strip goes on to be saved; closing the progress window only hides
// it; its Cancel, Esc in the main window (which stops the acquisition) and closing the main window end
// the strip with nothing saved. Each comes during the sweep, Esc in the window that has the keyboard.
struct StripUserAct {
  const char *name;
  std::function<void(TCalidarix &, TProgressForm &)> act;
  TStripEnd end;
};

// Named by what the user does, in the test's name and its report.
std::ostream &operator<<(std::ostream &out, const StripUserAct &act) {
  return out << act.name;
}

class StripWhileTheHeadSweeps : public StripWindow, public testing::WithParamInterface<StripUserAct> {};

TEST_P(StripWhileTheHeadSweeps, TheStripEndsOrRunsOnAsTheUserAsked) {
  const StripUserAct &c = GetParam();
  TCalidarix &w = Open();
  TProgressForm progress;
  ProgressForm = &progress;
  const auto noProgress = qScopeGuard([] { ProgressForm = nullptr; });
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  // A slow counter gives a sweep, and a strip frame, of a second: the user acts while they last, which a
  // window slowed by a busy machine (or the sanitizers) could miss in a quarter of a second.
  StripCounterRate = 2.0f;
  head->SetMoveMs(static_cast<int>(8 * 256 / StripCounterRate));
  bool acted = false;
  QTimer user;
  user.setInterval(5);
  QObject::connect(&user, &QTimer::timeout, &user, [&] {
    if (acted || !ScanRequests.StripScanning.Get() || !HeadSweeps(*head, -4))
      return;
    acted = true;
    c.act(w, progress);
  });
  user.start();
  w.Strip1Click();
  user.stop();

  EXPECT_TRUE(acted);
  const TStripOutcome &out = w.FPanoSequence.LastStrip;
  EXPECT_EQ(out.End, c.end) << out.Message.toStdString();
  EXPECT_EQ(Saved().size(), c.end == TStripEnd::Done ? 1 : 0) << Saved().join(' ').toStdString();
  EXPECT_FALSE(w.FPanoSequence.Busy);
  EXPECT_FALSE(ScanRequests.StripScanning.Get());
  EXPECT_EQ(Logged("Start Strip: a strip is running"), std::string(c.name) == "SecondStartStrip");
  if (c.end == TStripEnd::Ended) {
    EXPECT_FALSE(ScanRequests.ScanRunning.Get());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Acts, StripWhileTheHeadSweeps,
    testing::Values(StripUserAct{"SecondStartStrip", [](TCalidarix &w, TProgressForm &) { w.Strip1Click(); },
                                 TStripEnd::Done},
                    StripUserAct{"ProgressWindowClosed", [](TCalidarix &, TProgressForm &p) { p.close(); },
                                 TStripEnd::Done},
                    StripUserAct{"Cancel",
                                 [](TCalidarix &, TProgressForm &p) {
                                   QTest::mouseClick(p.CancelBtn, Qt::LeftButton);
                                 },
                                 TStripEnd::Cancelled},
                    StripUserAct{"Esc",
                                 [](TCalidarix &w, TProgressForm &) {
                                   w.activateWindow();
                                   ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 5000));
                                   QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                                 },
                                 TStripEnd::Ended},
                    StripUserAct{"MainWindowClosed", [](TCalidarix &w, TProgressForm &) { w.close(); },
                                 TStripEnd::Ended}),
    [](const testing::TestParamInfo<StripUserAct> &info) { return std::string(info.param.name); });

// The end of a finished sweep: the strip frame is saved whatever its counters say. Angles the header's
// 16-bit fields cannot hold are saved as not known, and the window says so; the lines are all kept. The
// strip step moves on from where it stands, also when the frame handling moved it on first.
TEST_F(StripWindow, AFinishedStripIsSavedWithTheAnglesThatFitAndTheStepMovesOn) {
  TCalidarix &w = Open();
  ScanRequests.HeadConnected.Set(true);
  struct Case {
    const char *what;
    std::int32_t ratioVer;
    std::uint8_t stepBefore;
    std::uint16_t vertExtent;
    std::int16_t elevation;
    bool notice;
  };
  const Case cases[] = {
      {"angles that fit", 4049117, 6, 8194, 4097, false},
      {"a ratio that makes many turns of the sweep", 4000, 7, 0, TDTVHeader::kElevationNotSet, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString &old : Saved())
      QFile::remove(old);
    w.FStatusNotice.clear();
    w.FHeadState.Geometry.RatioVer = c.ratioVer;
    w.FHeadState.Geometry.RatioVerTurns = 4;
    CurrentDTV = std::make_unique<TDTV>();
    test::SetScaledFrame(*CurrentDTV, 8, 30, [](int x, int y) { return 1000 + 10 * y + x; });
    TStripOutcome out;
    out.End = TStripEnd::Done;
    out.LineCount = 24;
    out.StartVerRaw = 250 * 256 + kRawCounterOffset;
    out.EndVerRaw = -250 * 256 + kRawCounterOffset;
    out.HorRaw = 0x123456;
    out.VerRaw = out.EndVerRaw;
    ScanRequests.StripStep.Set(c.stepBefore);

    w.SaveStripFrame(out);

    EXPECT_EQ(ScanRequests.StripStep.Get(), c.stepBefore + 1);
    EXPECT_EQ(w.FStatusNotice.startsWith("Strip saved without its vertical angles: "), c.notice)
        << w.FStatusNotice.toStdString();
    const QStringList saved = Saved();
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    QFile file(saved.front());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDtvHeaderBytes + 2 * 8 * 24));
    DtvHeaderBytes headerBytes{};
    std::copy_n(bytes.constData(), headerBytes.size(), reinterpret_cast<char *>(headerBytes.data()));
    const TDTVHeader header = DecodeDtvHeader(headerBytes);
    EXPECT_EQ(header.Version, 4);
    EXPECT_EQ(header.Height, 24);
    EXPECT_EQ(header.VertExtent, c.vertExtent);
    EXPECT_EQ(header.Elevation, c.elevation);
    // The last pixel of the strip's last line is there as taken.
    const auto *last = reinterpret_cast<const std::uint8_t *>(bytes.constData() + bytes.size() - 2);
    EXPECT_EQ(last[0] | last[1] << 8, 1000 + 10 * 23 + 7);
  }
  ScanRequests.HeadConnected.Set(false);
}

// A quarter-line camera sends four lines for each line its strip request asks for, and the frame
// handler makes three rows of each: the longest strip "Start Strip" asks such a camera for is saved
// with every row of its frame.
TEST_F(StripWindow, TheLongestStripOfAQuarterLineCameraKeepsEveryRow) {
  TCalidarix &w = Open();
  ScanUnit.CameraInterfaceType = CamIfLan2;
  ScanUnit.Sectors = kQuarterSectors;
  w.FAcquisition.Menu.PureData1->setChecked(false);
  w.FHeadState.Geometry.RatioVer = 4049117;
  w.FHeadState.Geometry.RatioVerTurns = 4;
  TStripRequest request;
  request.LineRate = 1e6;
  request.QuarterLines = true;
  request.TripledRows = true;
  const std::int32_t lines = RoundStripLineCount(StripLineCountFor(request).Count, CamIfLan2);
  constexpr int kWidth = 4;
  const int rows = 3 * lines;
  CurrentDTV = std::make_unique<TDTV>();
  test::SetScaledFrame(*CurrentDTV, kWidth, rows, [](int x, int y) { return 1 + (y * kWidth + x) % 60000; });
  TStripOutcome out;
  out.End = TStripEnd::Done;
  out.LineCount = lines;
  out.StartVerRaw = 250 * 256 + kRawCounterOffset;
  out.EndVerRaw = -250 * 256 + kRawCounterOffset;
  out.HorRaw = 0x123456;
  out.VerRaw = out.EndVerRaw;

  w.SaveStripFrame(out);

  const QStringList saved = Saved();
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  QFile file(saved.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kDtvHeaderBytes + 2 * kWidth * rows));
  DtvHeaderBytes headerBytes{};
  std::copy_n(bytes.constData(), headerBytes.size(), reinterpret_cast<char *>(headerBytes.data()));
  EXPECT_EQ(DecodeDtvHeader(headerBytes).Height, rows);
  const auto *pixels = reinterpret_cast<const std::uint8_t *>(bytes.constData() + kDtvHeaderBytes);
  const auto pixel = [pixels](int i) { return pixels[2 * i] | pixels[2 * i + 1] << 8; };
  int wrong = 0;
  for (int i = 0; i < kWidth * rows; ++i)
    wrong += pixel(i) != 1 + i % 60000 ? 1 : 0;
  EXPECT_EQ(wrong, 0);
}

TEST_F(StripWindow, AStepMessageTakenAfterTheThreadMovedOnStillStartsTheSweep) {
  TCalidarix &w = OpenStripping(-20);
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  // The short frame is over and the strip frame requested before the window takes the short frame's
  // message.
  ScanRequests.StripStep.Set(3);
  head->ClearCommands();
  Message shortFrame{WM_HEADSTEP, 2, 0, 0};
  w.WndProc(shortFrame);
  EXPECT_TRUE(head->WaitForCommand("$TVer", 1000));
  EXPECT_EQ(ScanRequests.StripStep.Get(), 3);
  // The strip frame's own message moves the strip on.
  Message stripFrame{WM_HEADSTEP, 3, 0, 0};
  w.WndProc(stripFrame);
  EXPECT_EQ(ScanRequests.StripStep.Get(), 4);
  ScanRequests.StripScanning.Set(false);
}

// A dual-band camera's references drift while the head sweeps the strip. The strip is corrected for the
// drift of its sweep: by the references of the frame after it (the blinds that end the strip frame's
// wait) against the blind levels latched as the strip started (3000 and 3100 here), a correction that
// grows down the frame as Round(rise / (H + 60) x (row + 30)). The references of the strip frame's own
// status line, read before the sweep, do not count: references back at the start by the blinds give no
// correction.
TEST_F(StripWindow, ADualBandStripIsCorrectedForTheDriftOfItsSweep) {
  struct Case {
    const char *what;
    std::int32_t interfaceType;
    int before1, before2; // the references' rise up to the strip frame
    int after1, after2;   // and after it
  };
  const Case cases[] = {
      {"type 257, references rising by 160 and 320", CamIfLan2Dual, 0, 0, 160, 320},
      {"type 64, references rising by 160 and 320", CamIfLanDual, 0, 0, 160, 320},
      {"type 257, references back at the start by the blinds", CamIfLan2Dual, 120, 240, 0, 0},
  };
  TCalidarix &w = Open();
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The head is back at the horizon from the strip before.
    ASSERT_TRUE(WaitUntil([&] { return !head->Moving(); }));
    FakeSoundDevice sound;
    w.FPanels.Sound = &sound;
    for (const QString &old : Saved())
      QFile::remove(old);
    ScanRequests.StripLineCount.Set(0);
    // The camera's frames up to the strip frame (of the strip's line count) carry the references before
    // the sweep, those after it the references after.
    auto stripFrame = std::make_shared<std::atomic<int>>(-1);
    sim::LanCameraConfig config;
    config.interfaceType = c.interfaceType;
    config.references = [stripFrame, c](int frame, int height) {
      const int strip = NoteStripFrame(*stripFrame, frame, height);
      const bool swept = strip >= 0 && frame > strip;
      return sim::LanReferences{static_cast<std::uint16_t>(3000 + (swept ? c.after1 : c.before1)),
                                static_cast<std::uint16_t>(3100 + (swept ? c.after2 : c.before2))};
    };
    ASSERT_NO_FATAL_FAILURE(StartPacedCamera(config));
    // A strip of a few hundred lines, over which the head is seen to move: the window reads where
    // the sweep starts and ends from the head's counters.
    StripCounterRate = 25.0f;
    ExpectAStripSweptAndSaved(w, sound, 400, [&c](int band, int row, int height) {
      const double rise = band == 0 ? c.after1 : c.after2;
      return static_cast<int>(std::nearbyint(rise / (height + 60) * (row + 30)));
    });
    EXPECT_GE(stripFrame->load(), 0);
    EXPECT_EQ(ScanUnit.StripStartBand1, 3000);
    EXPECT_EQ(ScanUnit.StripStartBand2, 3100);
    w.FPanels.Sound = nullptr;
  }
}

// The strip frame waits for the blind step no longer than its bound: when the frames after it bring no
// step, the strip frame is dropped, the strip ends with nothing saved, and the log says so.
TEST_F(StripWindow, AStripWhoseBlindStepNeverComesEndsWithNothingSaved) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_NO_FATAL_FAILURE(StartPacedCamera());
  StripCounterRate = 100.0f;
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  head->SetMoveMs(400);
  w.FAcquisition.StripWaitMs = 500;
  // Every frame after the strip frame (of the strip's line count) loses its first line, which is the line
  // that brings the step message.
  auto stripFrame = std::make_shared<std::atomic<int>>(-1);
  sim::LanCameraFaults faults;
  faults.datagramDelayMicros = 200;
  faults.stopAfterRow = 0;
  faults.frames = [stripFrame](int frame, int height) {
    const int strip = NoteStripFrame(*stripFrame, frame, height);
    return strip >= 0 && frame > strip;
  };
  camera->SetFaults(faults);

  w.Strip1Click();

  EXPECT_GE(stripFrame->load(), 0);
  EXPECT_TRUE(Logged("Strip: Waiting for blinds")) << "the strip frame was not taken";
  const TStripOutcome &out = w.FPanoSequence.LastStrip;
  EXPECT_EQ(out.End, TStripEnd::Ended) << out.Message.toStdString();
  EXPECT_TRUE(Saved().isEmpty()) << Saved().join(' ').toStdString();
  EXPECT_TRUE(Logged("Strip: the blind step did not come; the strip frame is dropped and nothing is saved"))
      << logger->Lines().join('\n').toStdString();
  EXPECT_FALSE(logger->Lines().join('\n').contains("taken as it is"));
  // The strip frame went the way of a lost frame.
  EXPECT_EQ(logger->Lines().filter(QStringLiteral("Scan frame lost. Error code:-10.")).size(), 1)
      << logger->Lines().join('\n').toStdString();
  EXPECT_FALSE(ScanRequests.StripScanning.Get());
  EXPECT_FALSE(w.FPanoSequence.Busy);
}

} // namespace
} // namespace calidarix
