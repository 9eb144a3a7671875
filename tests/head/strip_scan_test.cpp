// Strip scanning: the line count and its refusals, the extents from the head counters, and the sequence
// driven by a scripted actor that plays the acquisition thread, the window's step handling and the
// head, on a clock that moves 10 ms per pass of the event queue.

#include "head/strip_scan.h"
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace calidarix {
namespace {

// ---- Line count ----

TEST(StripLineCount, SweepDurationTimesLineRateRoundedToTheCamerasMultiple) {
  struct Case {
    bool udp;
    std::int32_t count, type255, type256;
    double sweepMs;
  };
  const Case cases[] = {
      {false, 980, 978, 980, 16000.0}, // 128000 counts at 8 a ms: 16 s at 60 lines a second
      {true, 1469, 1464, 1468, 24000.0},
  };
  for (const Case &c : cases) {
    TStripRequest r;
    r.LineRate = 60.0;
    r.UdpLink = c.udp;
    const TStripLineCount n = StripLineCountFor(r);
    ASSERT_TRUE(n.Ok) << n.Message.toStdString();
    EXPECT_EQ(n.Count, c.count);
    EXPECT_DOUBLE_EQ(n.SweepMs, c.sweepMs);
    EXPECT_EQ(RoundStripLineCount(n.Count, 255), c.type255);
    EXPECT_EQ(RoundStripLineCount(n.Count, 256), c.type256);
  }
}

TEST(StripLineCount, UnknownRatesAndASweepThatDoesNotGoDownAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double lineRate, counterRate;
    std::int32_t up, down;
    const char *says;
  };
  const Case cases[] = {
      {0.0, 8.0, 250, -250, "line rate"},   {inf, 8.0, 250, -250, "line rate"},
      {nan, 8.0, 250, -250, "line rate"},   {-60.0, 8.0, 250, -250, "line rate"},
      {60.0, 0.0, 250, -250, "sweep rate"}, {60.0, inf, 250, -250, "sweep rate"},
      {60.0, 8.0, 100, 100, "not above"},   {60.0, 8.0, -250, 250, "not above"},
  };
  for (const Case &c : cases) {
    TStripRequest r;
    r.LineRate = c.lineRate;
    r.CounterRate = c.counterRate;
    r.StripUp = c.up;
    r.StripDown = c.down;
    const TStripLineCount n = StripLineCountFor(r);
    EXPECT_FALSE(n.Ok) << c.lineRate << " " << c.counterRate << " " << c.up << " " << c.down;
    EXPECT_TRUE(n.Message.contains(QString::fromLatin1(c.says))) << n.Message.toStdString();
    EXPECT_EQ(n.Count, 0);
  }
}

// The camera's longest frame, and where the frame handler triples the rows, the most lines whose rows a
// thermogram holds: every line the camera sends is then kept.
TEST(StripLineCount, AnOverlongStripIsCutToTheCamerasLimit) {
  struct Case {
    double lineRate;
    bool quarter;
    bool tripled;
    std::int32_t count;
  };
  const Case cases[] = {{600.0, false, false, 8191},     {600.0, true, false, 9793},
                        {600.0, true, true, 9793},       {6000.0, true, false, 4 * 8191},
                        {6000.0, true, true, 65535 / 3}, {6000.0, false, true, 8191},
                        {1e300, false, false, 8191}};
  for (const Case &c : cases) {
    TStripRequest r;
    r.LineRate = c.lineRate;
    r.QuarterLines = c.quarter;
    r.TripledRows = c.tripled;
    const TStripLineCount n = StripLineCountFor(r);
    ASSERT_TRUE(n.Ok);
    EXPECT_EQ(n.Count, c.count) << c.lineRate << (c.quarter ? " quarter" : "")
                                << (c.tripled ? " tripled" : "");
    if (c.tripled) {
      const std::int32_t taken = RoundStripLineCount(n.Count, 256);
      EXPECT_EQ(StripFrameHeight(taken, true), 3 * taken);
    }
  }
}

TEST(StripLineCount, EachWaitGetsTheSweepTheReplyTimeOutAndAMargin) {
  EXPECT_EQ(StripWaitMs(16000.0), 20000);
  EXPECT_EQ(StripWaitMs(16000.2, 500, 100), 16601);
  EXPECT_EQ(StripWaitMs(std::numeric_limits<double>::infinity()), 4000);
}

// ---- Extents ----

TEST(StripExtents, VerticalExtentAndElevationFromTheRawCounters) {
  // 250 and -250 target units of a head whose 4 turns take 4049117 counts.
  const std::int32_t start = 250 * 256 + kRawCounterOffset;
  const std::int32_t end = -250 * 256 + kRawCounterOffset;
  const TStripExtents e = StripExtents(start, end, 4049117, 4);
  EXPECT_EQ(e.VertExtent, 8194); // 45.5 degrees
  EXPECT_EQ(e.Elevation, 4097);
  EXPECT_TRUE(e.Unfit.isEmpty()) << e.Unfit.toStdString();
  // The elevation counts downwards from the horizon: a strip that ends above it has a negative one.
  const TStripExtents high = StripExtents(start, 100 * 256 + kRawCounterOffset, 4049117, 4);
  EXPECT_EQ(high.Elevation, -1639);
  EXPECT_TRUE(high.Unfit.isEmpty());
}

// What the header's 16-bit fields cannot hold is stored as not known, with the reason; what fits stays.
TEST(StripExtents, AnAngleTheHeaderCannotHoldIsNotKnownAndSaysWhy) {
  const std::int32_t up = 250 * 256 + kRawCounterOffset;
  const std::int32_t down = -250 * 256 + kRawCounterOffset;
  constexpr std::uint16_t kNoExtent = 0;
  constexpr std::int16_t kNoElevation = TDTVHeader::kElevationNotSet;
  struct Case {
    std::int32_t start, end, ratio, turns;
    std::uint16_t vert;
    std::int16_t elevation;
    const char *says;
  };
  const Case cases[] = {
      {up, down, 0, 4, kNoExtent, kNoElevation, "ratio is not known"},
      {up, down, 4049117, 0, kNoExtent, kNoElevation, "ratio is not known"},
      {down, up, 4049117, 4, kNoExtent, -4097, "did not go down (from -64000 to 64000)"},
      {up, up, 4049117, 4, kNoExtent, -4097, "did not go down"},
      // Down, but by less than the header's unit, a 180th of a degree.
      {up, up - 7, 4049117, 4, kNoExtent, -4096,
       "went down by less than the header's smallest angle (from 64000 to 63993)"},
      // Far more than a turn on a head whose ratio is wrong: neither fits.
      {up, down, 4000, 4, kNoExtent, kNoElevation, "vertical extent of 8294400 is more"},
      {up, down, 4000, 4, kNoExtent, kNoElevation, "elevation of 4147200 is beyond"},
      // An extent that fits with an elevation beyond the half turn below the horizon.
      {-1000 * 256 + kRawCounterOffset, -1100 * 256 + kRawCounterOffset, 40000, 1, 41472, kNoElevation,
       "elevation of 456192 is beyond"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.says);
    const TStripExtents e = StripExtents(c.start, c.end, c.ratio, c.turns);
    EXPECT_EQ(e.VertExtent, c.vert);
    EXPECT_EQ(e.Elevation, c.elevation);
    EXPECT_TRUE(e.Unfit.contains(QString::fromLatin1(c.says))) << e.Unfit.toStdString();
  }
}

// ---- The sequence ----

constexpr std::int32_t kUp = 250 * 256;    // the head's counter at the start
constexpr std::int32_t kDown = -250 * 256; // ... and at the end

// Plays everybody the sequence waits for. Each pass of the event queue moves the clock by 10 ms and
// advances the acquisition thread and the window as they would: steps 1 -> 2 -> 3 between frames, 3 ->
// 4 on the head's step message, 60 lines a second during the sweep, 5 -> 6 when the blinds are done.
// A stage listed in `stall` never happens.
class ScriptedStrip : public TStripActor, public Progress {
public:
  std::int64_t now = 0;
  std::int64_t doneAtMs = 300; // the head reaches the start
  std::uint8_t step = 0;
  bool scanning = false;
  bool scanRunning = true;
  bool keepOn = false;              // "Keep on stripping"
  std::int64_t keepOnFlipAtMs = -1; // the user changes "Keep on stripping" at this time
  bool identify = true;
  std::int32_t lineCount = 0;
  std::int32_t line = 0;
  std::int32_t vReplyAtLine = -1; // the serial head reports the end of its travel at this line
  std::uint8_t stall = 0;         // a step the script never reaches
  bool stallH = false, stallV = false;
  std::int64_t cancelAtMs = -1;
  std::int64_t endAtMs = -1; // the scanning flag is cleared from outside
  std::int32_t stopScans = 0;
  bool stubbornScan = false; // the acquisition does not stop when asked (a stop already under way)
  std::vector<std::uint8_t> speeds;
  std::vector<std::string> sent; // head commands, and "Stop", "Ver n", "Purge"
  std::vector<int> progress;
  std::vector<QString> log;
  std::deque<TStripReply> replies;

  std::int64_t NowMs() override { return now; }
  void ProcessEvents() override {
    now += 10;
    if (cancelAtMs >= 0 && now >= cancelAtMs)
      cancel = true;
    if (endAtMs >= 0 && now >= endAtMs)
      scanning = false;
    if (keepOnFlipAtMs >= 0 && now == keepOnFlipAtMs)
      keepOn = !keepOn;
    const auto advance = [&](std::uint8_t from) {
      if (step == from && stall != from + 1)
        ++step;
    };
    switch (step) {
    case 1:
    case 2:
      advance(step);
      break;
    case 3:
      advance(3);
      break;
    case 4:
      if (now % 1000 == 0)
        line += 60;
      if (vReplyAtLine >= 0 && line >= vReplyAtLine && stall != 5)
        replies.push_back({'V', kDown + kRawCounterOffset});
      if (line >= lineCount)
        advance(4);
      break;
    case 5:
      advance(5);
      break;
    default:
      break;
    }
  }
  // The progress window: each position shown, and -1 for each hide.
  void SetProgressPrefix(const QString &) override {}
  void SetProgress(int percent) override { progress.push_back(percent); }
  void Show() override {}
  void Hide() override { progress.push_back(-1); }
  bool Cancelled() const override { return cancel; }
  std::uint8_t Step() override { return step; }
  void SetStep(std::uint8_t s) override { step = s; }
  bool Scanning() override { return scanning; }
  void SetScanning(bool on) override { scanning = on; }
  void SetLineCount(std::int32_t lines) override { lineCount = lines; }
  void RequestCameraSpeed(std::uint8_t speed) override { speeds.push_back(speed); }
  std::int32_t ScanLineNumber() override { return line; }
  bool AcquisitionRunning() override { return scanRunning; }
  // As the window's stop: a running acquisition stops, and the strip's scanning flag goes with it.
  void StopScan() override {
    ++stopScans;
    if (!scanRunning || stubbornScan)
      return;
    scanRunning = false;
    scanning = false;
  }
  bool KeepOnStripping() override { return keepOn; }
  bool HeadIdentify() override { return identify; }
  void HeadPurge() override { sent.push_back("Purge"); }
  void HeadSendVerTarget(std::int32_t target) override { sent.push_back("Ver " + std::to_string(target)); }
  void HeadSend(const QorCommand &command) override {
    sent.push_back(command.substr(0, 6));
    if (command == QorCmdRequestCountersRaw) {
      if (!stallH)
        replies.push_back({'H', 0x123456});
      if (!stallV)
        replies.push_back({'V', kDown - 512 + kRawCounterOffset});
    }
  }
  bool HeadCheckDone() override { return now >= doneAtMs; }
  std::int32_t HeadHorCounter(bool request) override {
    if (request)
      sent.push_back("Counters");
    return 0x1000;
  }
  std::int32_t HeadVerCounter() override { return kUp; }
  std::optional<TStripReply> HeadReadReply() override {
    if (replies.empty())
      return std::nullopt;
    const TStripReply r = replies.front();
    replies.pop_front();
    return r;
  }
  void HeadStop() override { sent.push_back("Stop"); }
  bool HeadWaitDone(int) override { return true; }
  void Log(const QString &line, bool) override { log.push_back(line); }

  int Count(const std::string &what) const {
    return static_cast<int>(std::count(sent.begin(), sent.end(), what));
  }

private:
  bool cancel = false;
};

TStripSetup StripOf(bool udp = false) {
  TStripRequest r;
  r.LineRate = 60.0;
  r.UdpLink = udp;
  const TStripLineCount n = StripLineCountFor(r);
  TStripSetup s;
  s.LineCount = n.Count;
  s.InterfaceType = 64;
  s.UdpLink = udp;
  s.WaitMs = StripWaitMs(n.SweepMs);
  return s;
}

TEST(StripSequence, ASerialStripEndedByItsLineCountTakesTheEndFromTheHeadsCounters) {
  ScriptedStrip a;
  const TStripOutcome out = RunStripSequence(StripOf(), a, a);
  ASSERT_EQ(out.End, TStripEnd::Done) << out.Message.toStdString();
  EXPECT_EQ(out.LineCount, 978);
  EXPECT_EQ(a.lineCount, 978);
  EXPECT_EQ(out.StopLine, 0);
  EXPECT_EQ(out.Lines(), 978);
  EXPECT_EQ(out.StartVerRaw, kUp + kRawCounterOffset);
  EXPECT_EQ(out.HorRaw, 0x123456);
  EXPECT_EQ(out.EndVerRaw, kDown - 512 + kRawCounterOffset);
  EXPECT_EQ(out.VerRaw, out.EndVerRaw);
  const TStripExtents e = StripExtents(out.StartVerRaw, out.EndVerRaw, 4049117, 4);
  EXPECT_EQ(e.VertExtent, 8227);
  // The sweep took about as long as the line count says.
  EXPECT_GE(a.now, 16000);
  EXPECT_LT(a.now, 18000);
  EXPECT_EQ(a.speeds, std::vector<std::uint8_t>{0});
  const std::vector<std::string> expected{"Purge",  "Ver 250", "Counters", "Stop", "Stop",
                                          "$RChvn", "$TASnn",  "$XSLmt",   "Ver 0"};
  EXPECT_EQ(a.sent, expected);
  EXPECT_EQ(a.stopScans, 1);
  EXPECT_FALSE(a.scanning); // the acquisition's stop ended the sequence with it
  EXPECT_EQ(a.progress.front(), 99);
  EXPECT_EQ(a.progress.back(), -1);
}

TEST(StripSequence, TheHeadsEndOfTravelStopsASerialStripAtItsLine) {
  ScriptedStrip a;
  a.vReplyAtLine = 600;
  a.keepOn = true;
  const TStripOutcome out = RunStripSequence(StripOf(), a, a);
  ASSERT_EQ(out.End, TStripEnd::Done) << out.Message.toStdString();
  EXPECT_EQ(out.StopLine, 600);
  EXPECT_EQ(out.Lines(), 600);
  EXPECT_EQ(out.EndVerRaw, kDown + kRawCounterOffset);
  EXPECT_EQ(a.Count("$RChvn"), 0);
  EXPECT_EQ(a.Count("Stop"), 0);
  EXPECT_EQ(a.stopScans, 0); // kept running for the next strip
  EXPECT_TRUE(a.scanning);   // the next frame ends the sequence
  EXPECT_EQ(a.log.back(), "U1_Stopped by Head Vertical Count at Scan Line: 600");
}

// "Keep on stripping" counts as it stands when the sweep ends: changed during the sweep, it decides
// whether the acquisition keeps running for the next strip.
TEST(StripSequence, KeepOnStrippingIsTakenAsTheSweepEnds) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "switched off during the sweep" : "switched on during the sweep");
    ScriptedStrip a;
    a.keepOn = before;
    a.keepOnFlipAtMs = 8000; // half way through the 16-second sweep
    const TStripOutcome out = RunStripSequence(StripOf(), a, a);
    ASSERT_EQ(out.End, TStripEnd::Done) << out.Message.toStdString();
    ASSERT_GT(a.now, a.keepOnFlipAtMs);
    EXPECT_EQ(a.stopScans, before ? 1 : 0);
    EXPECT_EQ(a.scanRunning, !before);
  }
}

// The strip frame's height: its lines, tripled where the camera's lines are, and never beyond what the
// header holds; a strip taller than that loses none of the rows the camera sent.
TEST(StripFrameHeight, LinesTripledAndCutToTheHeader) {
  struct Case {
    std::int32_t lines;
    bool tripled;
    std::int32_t rows;
  };
  const Case cases[] = {{978, false, 978},    {978, true, 2934},    {0, true, 1},
                        {21845, true, 65535}, {22000, true, 65535}, {4 * kStripMaxRequestLines, true, 65535}};
  for (const Case &c : cases)
    EXPECT_EQ(StripFrameHeight(c.lines, c.tripled), c.rows) << c.lines << (c.tripled ? " tripled" : "");
}

TEST(StripSequence, ANetworkHeadsStripTakesItsEndsFromTheTargetsAndStopsTheAcquisition) {
  ScriptedStrip a;
  const TStripOutcome out = RunStripSequence(StripOf(true), a, a);
  ASSERT_EQ(out.End, TStripEnd::Done) << out.Message.toStdString();
  EXPECT_EQ(out.LineCount, 1464);
  EXPECT_EQ(out.StopLine, 1463);
  EXPECT_EQ(out.StartVerRaw, kUp + kRawCounterOffset);
  EXPECT_EQ(out.EndVerRaw, kDown + kRawCounterOffset);
  EXPECT_EQ(out.HorRaw, 0x1000 + kRawCounterOffset);
  EXPECT_EQ(a.Count("Ver 258"), 1); // the start target 8 units higher
  EXPECT_EQ(a.Count("Counters"), 0);
  EXPECT_EQ(a.stopScans, 2);
  EXPECT_FALSE(a.scanRunning);
  // The stop ended the strip's part of the acquisition, and with it the sequence's scanning flag.
  EXPECT_FALSE(a.scanning);
  const std::vector<std::string> expected{"Purge", "Ver 258", "$XSLmt", "Ver 0"};
  EXPECT_EQ(a.sent, expected);
}

TEST(StripSequence, EveryWaitEndsAtItsDeadline) {
  struct Case {
    const char *stage;
    std::function<void(ScriptedStrip &)> stall;
    bool udp;
    std::int64_t limitMs;
    int stops; // the head stops of the sweep itself: a serial sweep that ends by its count stops it twice
  };
  const std::int64_t wait = StripOf().WaitMs;
  const Case cases[] = {
      {"the head reaching the start", [](ScriptedStrip &a) { a.doneAtMs = 1 << 30; }, false, wait, 0},
      {"the strip frame request", [](ScriptedStrip &a) { a.stall = 3; }, false, wait, 0},
      {"the start of the sweep", [](ScriptedStrip &a) { a.stall = 4; }, false, wait, 0},
      {"the end of the sweep", [](ScriptedStrip &a) { a.stall = 5; }, false, wait, 0},
      {"the blind step", [](ScriptedStrip &a) { a.stall = 6; }, false, wait, 2},
      {"the acquisition stopping", [](ScriptedStrip &a) { a.stubbornScan = true; }, true,
       StripOf(true).WaitMs, 0},
      {"the 'H' reply of the head", [](ScriptedStrip &a) { a.stallH = true; }, false, kStripReplyMs, 2},
      {"the 'V' reply of the head", [](ScriptedStrip &a) { a.stallV = true; }, false, kStripReplyMs, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stage);
    ScriptedStrip a;
    c.stall(a);
    const TStripOutcome out = RunStripSequence(StripOf(c.udp), a, a);
    EXPECT_EQ(out.End, TStripEnd::TimedOut);
    EXPECT_EQ(
        out.Message.toStdString(),
        QStringLiteral("Strip stopped after waiting %1 ms for %2").arg(c.limitMs).arg(c.stage).toStdString());
    EXPECT_FALSE(a.scanning);
    // The strip only ends: the head goes on to its target, the camera keeps its speed.
    EXPECT_EQ(a.Count("Stop"), c.stops);
    EXPECT_LE(a.speeds.size(), 1u);
    EXPECT_EQ(a.Count("$XSLmt"), 0);
    EXPECT_EQ(a.progress.back(), -1);
    // The wait that stalled lasted its whole deadline, and not much more.
    EXPECT_GT(a.now, c.limitMs);
  }
}

// Cancelled on the way to the start or mid-sweep, the strip only ends: the head is not stopped and the
// camera not sent back to frames.
TEST(StripSequence, CancelEndsEveryWaitWithoutSaving) {
  struct Case {
    std::int64_t atMs;
    std::vector<std::uint8_t> speeds;
    std::vector<std::string> sent;
  };
  const Case cases[] = {{100, {}, {"Purge", "Ver 250"}}, {5000, {0}, {"Purge", "Ver 250", "Counters"}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.atMs);
    ScriptedStrip a;
    a.cancelAtMs = c.atMs;
    const TStripOutcome out = RunStripSequence(StripOf(), a, a);
    EXPECT_EQ(out.End, TStripEnd::Cancelled);
    EXPECT_FALSE(a.scanning);
    EXPECT_EQ(a.Count("Stop"), 0);
    EXPECT_EQ(a.speeds, c.speeds);
    EXPECT_EQ(a.sent, c.sent);
    EXPECT_LT(a.now, c.atMs + 50);
  }
}

TEST(StripSequence, AScanningFlagClearedFromOutsideEndsTheSequence) {
  ScriptedStrip a;
  a.endAtMs = 8000;
  const TStripOutcome out = RunStripSequence(StripOf(), a, a);
  EXPECT_EQ(out.End, TStripEnd::Ended);
  EXPECT_TRUE(out.Message.contains("the end of the sweep")) << out.Message.toStdString();
  EXPECT_LT(a.now, 8050);
  EXPECT_EQ(a.Count("$XSLmt"), 0);
  EXPECT_EQ(a.Count("Stop"), 0);
  EXPECT_EQ(a.speeds, std::vector<std::uint8_t>{0});
}

TEST(StripSequence, AHeadThatDoesNotIdentifyStartsNothing) {
  ScriptedStrip a;
  a.identify = false;
  const TStripOutcome out = RunStripSequence(StripOf(), a, a);
  EXPECT_EQ(out.End, TStripEnd::NoHead);
  EXPECT_FALSE(a.scanning);
  EXPECT_TRUE(a.sent.empty());
  EXPECT_EQ(a.now, 0);
}

} // namespace
} // namespace calidarix
