#pragma once
// Strip scanning: one tall thermogram taken while the head sweeps the camera down from `StripUp` to
// `StripDown` and the camera runs in line mode. The lines recorded during the sweep become the rows of
// the strip frame, whose vertical extent and elevation come from the head's counters at the two ends.
//
// This file holds the arithmetic (the line count to request, the extents) and the sequence itself as a
// loop over waits. The sequence meets the acquisition thread and the window's message handlers only in
// the step counter; it reaches the head, the camera, the clock and the event queue through TStripActor,
// which the window implements and tests script, and shows its progress and takes a Cancel through the
// Progress it is given. Every wait has a deadline and ends on Cancel, and a cleared scanning flag ends
// every wait but one: on a network head the sequence stops the acquisition itself once the strip frame
// is complete, and that stop clears the flag. A strip that does not complete is never saved. An
// aborted strip only ends: the head is neither stopped nor sent anywhere by it (the strip command sends
// it back to the horizon afterwards), and the camera is left at the speed it had.

#include "head/head_frame.h"
#include "platform/progress.h"
#include "thermogram/tdtv.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace calidarix {

// Raw head counters carry this offset (counter + 0x800080) in file names and extents.
inline constexpr std::int32_t kRawCounterOffset = 0x800080;
// The longest strip frame the camera can be asked for, in request lines (four times as many lines when
// the camera sends four lines for each line requested).
inline constexpr std::int32_t kStripMaxRequestLines = 8191;
// Each head reply is waited for this long; each wait of the sweep gets the sweep time, the reply
// time-out and this margin.
inline constexpr std::int64_t kStripReplyMs = 2000;
inline constexpr std::int64_t kStripMarginMs = 2000;

struct TStripRequest {
  std::int32_t StripUp = 250; // head target units (a counter divided by 256)
  std::int32_t StripDown = -250;
  double LineRate = 0.0;     // camera lines per second, measured on the last frame
  double CounterRate = 8.0;  // head vertical counter units per millisecond
  bool UdpLink = false;      // a network head sweeps at two thirds of the rate
  bool QuarterLines = false; // the camera sends four lines for each line requested
  bool TripledRows = false;  // the frame handler makes three rows of each line
};

struct TStripLineCount {
  bool Ok = false;
  QString Message;        // why the strip was refused
  std::int32_t Count = 0; // lines to request, before rounding to the camera's multiple
  double SweepMs = 0.0;   // duration of the sweep
  double Rate = 0.0;      // the counter rate used
};

// The number of lines the strip frame needs: the sweep's duration times the line rate, 2 % more, plus
// one, and no more than the camera's longest frame, nor, where the rows are tripled, than a thermogram
// holds as three rows each. Refused when the line rate or the counter rate is not a positive finite
// number or the sweep does not go down.
TStripLineCount StripLineCountFor(const TStripRequest &request);

// The line count the camera takes: a multiple of 6 for interface types below 256, of 4 otherwise.
std::int32_t RoundStripLineCount(std::int32_t count, std::int32_t interfaceType);

// The most rows a thermogram's header holds.
inline constexpr std::int32_t kStripMaxRows = 65535;
// The strip frame's height in rows: its lines, three rows to a line where the frame handler tripled
// them, and at least one. A height beyond what the header holds is cut to kStripMaxRows; a strip asked
// for by StripLineCountFor never comes to that.
std::int32_t StripFrameHeight(std::int32_t lines, bool tripled);

// The deadline of each wait of a sweep that takes sweepMs.
std::int64_t StripWaitMs(double sweepMs, std::int64_t replyMs = kStripReplyMs,
                         std::int64_t marginMs = kStripMarginMs);

// The strip's angles as the header holds them. A value the header's 16-bit field cannot hold truthfully
// is stored as "not known" (VertExtent 0, Elevation kElevationNotSet), which a reader takes for a frame
// without angles, and Unfit says what and why. The strip's lines are kept either way.
struct TStripExtents {
  std::uint16_t VertExtent = 0;                          // 1/180 degree; 0: not known
  std::int16_t Elevation = TDTVHeader::kElevationNotSet; // 1/180 degree of the lower edge below the horizon
  QString Unfit;                                         // empty when both are known
};
// The strip's vertical extent and elevation from the raw vertical counters at the start and the end of
// the sweep. Not known: both without the head's vertical ratio, the extent of a sweep that did not go
// down, and either when it lies beyond its field.
TStripExtents StripExtents(std::int32_t startVerRaw, std::int32_t endVerRaw, std::int32_t ratioVer,
                           std::int32_t ratioVerTurns);

// One reply frame of the head: its type letter ('H', 'V', ...) and its raw 24-bit counter.
struct TStripReply {
  char Type = 0;
  std::int32_t RawCounter = 0;
};

// What the sequence needs from the window, the head and the acquisition.
class TStripActor {
public:
  virtual ~TStripActor() = default;
  virtual std::int64_t NowMs() = 0;
  // Lets the event queue run once, briefly.
  virtual void ProcessEvents() = 0;

  // The step counter and the scanning flag shared with the acquisition thread and the window.
  virtual std::uint8_t Step() = 0;
  virtual void SetStep(std::uint8_t step) = 0;
  virtual bool Scanning() = 0;
  virtual void SetScanning(bool on) = 0;
  virtual void SetLineCount(std::int32_t lines) = 0;
  virtual void RequestCameraSpeed(std::uint8_t speed) = 0;
  virtual std::int32_t ScanLineNumber() = 0;
  virtual bool AcquisitionRunning() = 0;
  virtual void StopScan() = 0;
  // "Keep on stripping": the acquisition keeps running for the next strip. Asked as the sweep ends.
  virtual bool KeepOnStripping() = 0;

  virtual bool HeadIdentify() = 0;
  virtual void HeadPurge() = 0;
  virtual void HeadSendVerTarget(std::int32_t target) = 0;
  virtual void HeadSend(const QorCommand &command) = 0;
  virtual bool HeadCheckDone() = 0;
  // The head's counters; with `request` they are asked for first.
  virtual std::int32_t HeadHorCounter(bool request) = 0;
  virtual std::int32_t HeadVerCounter() = 0;
  // Reads one reply frame; nothing when none came within the link's read time.
  virtual std::optional<TStripReply> HeadReadReply() = 0;
  virtual void HeadStop() = 0;
  virtual bool HeadWaitDone(int timeoutMs) = 0;

  // A log line; `service` lines are written only in service mode.
  virtual void Log(const QString &line, bool service) = 0;
};

struct TStripSetup {
  std::int32_t StripUp = 250;
  std::int32_t StripDown = -250;
  std::int32_t LineCount = 0; // from StripLineCountFor
  std::int32_t InterfaceType = 0;
  bool UdpLink = false;
  double CounterRate = 8.0;
  std::uint8_t HiSpeed = 127; // the head's speed limit put back after the strip
  std::int64_t WaitMs = 0;    // deadline of each wait (StripWaitMs)
  std::int64_t ReplyMs = kStripReplyMs;
};

enum class TStripEnd {
  Done,      // the strip frame is complete: shape and save it
  NoHead,    // the head did not identify itself
  Cancelled, // Cancel was pressed
  Ended,     // the scanning flag was cleared from outside
  TimedOut,  // a wait passed its deadline
};

struct TStripOutcome {
  TStripEnd End = TStripEnd::Ended;
  QString Message;            // what happened, for the log and the window, when not Done
  std::int32_t LineCount = 0; // the rounded line count requested
  std::int32_t StopLine = 0;  // the line at which the head reported the end of the sweep; 0: by count
  std::int32_t HorRaw = 0;    // raw counters that name the saved frame
  std::int32_t VerRaw = 0;
  std::int32_t StartVerRaw = 0;
  std::int32_t EndVerRaw = 0;
  // The strip's height in request lines.
  std::int32_t Lines() const { return StopLine != 0 ? StopLine : LineCount; }
};

// Runs the sequence from the head's identification to the end of the sweep, with `progress` shown from
// the start and hidden when the sweep ends. On Done the head has its speed limit and the horizon target
// back; the caller shapes and saves the frame and then moves the step on. On any other end the scanning
// flag is cleared, the progress hidden and nothing is saved.
TStripOutcome RunStripSequence(const TStripSetup &setup, TStripActor &actor, Progress &progress);

} // namespace calidarix
