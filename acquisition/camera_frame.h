#pragma once
// A complete frame as the acquisition thread hands it to the GUI thread: an immutable value that
// carries the pixels with everything needed to show and convert them, so the GUI never reads a
// buffer the thread may be filling.

#include "acquisition/camera_state.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace calidarix {

// The outcome of a frame: its kind, the line that failed, and the link's own failure number.
//
// The links number their failures in one space where "1" meant both "frame marked, save it" and "a
// datagram of line 1 was lost". The kind keeps them apart: only kFrameMarked saves, and no failure
// does. Code keeps the link's number (2 status line lost, 22 status line unmarked, 4 first line lost,
// n line n lost, 1000 type not served, ...) for the log only.
struct TFrameResult {
  std::int32_t Kind = 0;
  std::int32_t Line = 0;
  std::int32_t Code = 0;
};

// Kinds of TFrameResult.
inline constexpr std::int32_t kFrameComplete = 0;
inline constexpr std::int32_t kFrameMarked = 1;      // complete, and the camera asked to save it
inline constexpr std::int32_t kFrameLinkFailure = 2; // the link lost the frame; Code says how
inline constexpr std::int32_t kFrameBadGeometry = 3; // the camera's sizes cannot be received
inline constexpr std::int32_t kFrameStripLost = 4;   // a strip frame that arrived at the wrong step
inline constexpr std::int32_t kFrameResultUnservedType = 1000;

// Link failure codes (Code) of the network camera.
inline constexpr std::int32_t kCodeBlindLost = 2;
inline constexpr std::int32_t kCodeFirstLineLost = 4;
inline constexpr std::int32_t kCodeBlindNotMarked = 22;
inline constexpr std::int32_t kCodeStripLost = -10;

// A failure that the frame handler logs as lost.
inline bool IsLostFrame(const TFrameResult &r) {
  return r.Kind != kFrameComplete && r.Kind != kFrameMarked;
}

// The converter values of the parallel-port level camera (type 8) that the thread tracks frame by
// frame: the blind line steers BlindLevel, the zero reference VirLev and VirtualZero, the frame's own
// extremes Level and Range while the automatic range is on.
struct TTrackedLevels {
  std::uint8_t Level = 0;
  std::uint8_t Range = 0;
  std::uint8_t BlindLevel = 0;
  std::uint8_t VirLev = 0;
  std::int32_t VirtualZero = 0;
  // The window's level and range requests taken by then (TScanUnit::LevelRequestsTaken).
  std::uint32_t RequestsTaken = 0;
  bool operator==(const TTrackedLevels &) const = default;
};

struct TCameraFrame {
  std::vector<std::uint16_t> Pixels; // Width x Height, row by row
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t ReceivedRows = 0;
  std::int32_t FrameMin = 0;
  std::int32_t FrameMax = 0;
  std::int32_t FrameMinBand1 = 0;
  std::int32_t FrameMaxBand1 = 0;
  std::int32_t FrameMinBand2 = 0;
  std::int32_t FrameMaxBand2 = 0;
  std::uint8_t Speed = 0;
  std::uint8_t Range = 0;
  std::uint16_t BlindSignal = 0;
  std::uint16_t BlindSignalBand1 = 0;
  std::uint16_t BlindSignalBand2 = 0;
  bool BlindLow = false;
  std::array<std::uint16_t, 7> StatusWords{};
  std::int16_t BodyTemperatureRaw = 0;
  float CameraTemperature = 20.0f;
  std::uint16_t BatteryRaw = 0;
  std::uint8_t CameraBatteryPercent = 0;
  bool QuarterPhase = false;
  double LineRate = 0.0;
  // Whether the thread applied the blind drift correction to this frame (it reads the switch once
  // per frame), so the frame is converted the way it was received.
  bool BlindCorrected = true;
  // Reference levels of the two bands and those latched when a strip started.
  std::uint16_t BandReference1 = 0;
  std::uint16_t BandReference2 = 0;
  std::uint16_t StripStartBand1 = 0;
  std::uint16_t StripStartBand2 = 0;
  // Frame timing: this frame ends a timed run, and how long the run's frame took.
  bool FrameTimed = false;
  std::int32_t FramePeriodMs = 0;
  // The strip frame: the frame the thread asked for at strip step 3. The camera is asked for it once,
  // and the strip is shaped and saved from it alone.
  bool StripFrame = false;
  // A panorama cell's frame: the number of the head's move (TScanRequests::PanMove) after whose end the
  // thread began it, the first frame it began then; 0 for any other frame. One frame carries each move.
  std::uint32_t PanCellMove = 0;
  // The frames this one stands for: results beyond the mailbox's room are merged into one of their
  // kind before them (TFrameMailbox).
  std::int32_t MergedFrames = 1;
  // The converter values as the thread left them after this frame.
  TTrackedLevels Levels;
  // The working calibration the frame was taken with.
  TWorkingCalibration Calibration;
  // The window's working calibration as the thread last took it (camera_settings.h): where
  // Calibration differs from it, the thread changed the value itself.
  TWorkingCalibration CalibrationTaken;
  TFrameResult Result;
};

// The frame the thread's state holds now (its first ReceivedRows rows were received), with no change
// of the calibration of its own (CalibrationTaken is Calibration).
TCameraFrame MakeCameraFrame(const TScanUnit &thread, std::int32_t receivedRows, TFrameResult result);
// Takes a frame into the GUI thread's state: display copies, status values, speed and range, the
// tracked converter values, and of the working calibration each value the thread changed, unless the
// GUI changed it too since the thread took it: an edit of the window is never undone by a frame. The
// converter values are the thread's to track; the window's own level and range (the range command
// sets them and asks the thread for them) stand until a frame comes that was taken after the thread
// took the last of the `levelRequestsAsked` requests, so that a frame queued before them does not
// put the old values back.
void AdoptCameraFrame(TScanUnit &gui, const TCameraFrame &frame, std::uint32_t levelRequestsAsked = 0);

// The hand-over point: the thread posts each frame and a message that names it by its serial number;
// the window takes, for each message, what waits at or before that number.
//
// A window falls behind at times (a wait that reads a silent serial line, a job that holds it), and a
// camera sends hundreds of frames a second. What waits follows one rule, so that memory stays bounded
// and no frame the window must act on is lost:
// - A frame wanted for its pixels alone (a complete frame with no part to play) waits among the newest
//   kCapacity such frames; older ones are dropped for room.
// - A frame the window acts on with its pixels (a line sweep's timed frame, the strip frame, a panorama
//   cell's frame) waits however far behind the window is. The thread asks for each once, so few wait;
//   should more than kKeptCapacity wait, the oldest of them is dropped.
// - A marked or lost frame waits as its result alone: its pixels are dropped at once, as the window
//   never shows them. At most kResultsBetweenFrames results wait with no frame between them; beyond that
//   the newest result is merged into the newest one of its kind (marked, lost) before it, which keeps the
//   later result and counts the frames it stands for (MergedFrames). The first results of a run keep
//   their own codes for the log; a camera that fails for as long as the window is held costs a count.
// - Taking for a message hands over the oldest thing waiting at or before the message's number first,
//   so whatever waits ahead of a frame reaches the window before it. A window that is handed something
//   older than its message's frame, because messages went untaken (a job held the window), takes the
//   rest with messages of its own (WaitingAtOrBefore).
class TFrameMailbox {
public:
  static constexpr std::size_t kCapacity = 8;
  static constexpr std::size_t kKeptCapacity = 4;
  static constexpr std::size_t kResultsBetweenFrames = 8;

  // What waits, for a look from outside (tests, the log).
  struct TWaiting {
    std::size_t PlainFrames = 0;
    std::size_t KeptFrames = 0;
    std::size_t Results = 0;
  };

  // Returns the frame's serial number (1, 2, ...), which a message can carry.
  std::uint64_t Post(TCameraFrame frame);
  // The newest thing posted since the last take, or null; the mailbox is emptied, and the messages of
  // what it held find nothing.
  std::shared_ptr<const TCameraFrame> Take();
  // The frame of that serial number (for a merged result, the result whose serials run over it), or
  // null when it was dropped or taken; whatever waits before it goes too.
  std::shared_ptr<const TCameraFrame> Take(std::uint64_t serial);
  // What the message of `serial` brings: the oldest thing waiting at or before it. When nothing waits
  // there and the message's frame was dropped for room, the oldest thing still waiting comes in its
  // place: a window further behind than the mailbox holds would otherwise find every frame its
  // messages name dropped, and show none for as long as the thread keeps ahead. Null when the message's
  // frame was taken already.
  std::shared_ptr<const TCameraFrame> TakeOrNext(std::uint64_t serial);
  // Something waits at or before `serial`, which a message of that number would take.
  bool WaitingAtOrBefore(std::uint64_t serial);
  // A frame or result that `which` picks waits.
  bool Holds(const std::function<bool(const TCameraFrame &)> &which);
  std::uint64_t LastSerial();
  TWaiting Waiting();

private:
  enum class THold { Plain, Kept, Result };
  struct TEntry {
    std::uint64_t First = 0; // the serial of the frame it came with
    std::uint64_t Last = 0;  // the serial of the last frame merged into it
    THold Hold = THold::Plain;
    std::shared_ptr<TCameraFrame> Frame;
  };

  static THold HoldOf(const TCameraFrame &frame);
  std::shared_ptr<const TCameraFrame> TakeFrontLocked();
  // Merges results of the run of results around `at` until no more than kResultsBetweenFrames are left.
  void MergeRunLocked(std::size_t at);
  // Drops the oldest entry held as `hold` while more than `limit` are.
  void DropOverLocked(THold hold, std::size_t limit);

  std::mutex mutex_;
  std::uint64_t lastSerial_ = 0;
  std::uint64_t lastTaken_ = 0; // the last serial that a taken entry stood for
  std::deque<TEntry> entries_;  // in the order of their first serials
};

} // namespace calidarix
