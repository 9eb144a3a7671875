#pragma once
// TScan, the acquisition thread of the scanning cameras.
//
// Once running it grabs one frame after another through the link of CameraInterfaceType, hands each
// frame to the GUI thread as an immutable value (camera_frame.h) and posts WM_FRAMEDONE with that
// value's serial number, and applies the speed and range requests of the GUI thread between frames.
// The thread works on its own copy of the camera state, taken when it is created; before each frame
// request it takes the settings the window changed since (camera_settings.h).
//
// Suspend, resume and pause are cooperative: the thread parks on a condition variable at the head
// of its loop (suspended), or in the pause loop while FPauseRequest is set, acknowledging the pause
// with FPostEnabled. Waits block; none of them spins.
//
// A strip frame (strip step 3) is asked for once. The window moves the step on to 4 when it takes the
// frame's head-step message, and wakes the thread; a strip frame of few lines can be complete before
// that, so the thread waits for it before its next request rather than ask for the strip frame again.
// The frame goes to the window flagged as the strip frame (TCameraFrame::StripFrame), so the window
// knows it by its flag and not by the step it finds when it takes it. Likewise the first frame begun
// after the window found the head's move to a panorama cell ended goes flagged with that move's number
// as the cell's (TCameraFrame::PanCellMove).
//
// Messages (to the poster given at creation; lParam is always the thread object):
//   WM_FRAMEDONE  wParam = serial number of the frame in Frames
//   WM_HEADSTEP   wParam = the strip step at that line and the frame's band references (HeadStepParam,
//                 scan_lines.h), once per network frame after its first scan line
//   WM_SCANLINE   wParam = line number; the line itself is in LatestLine()

#include "acquisition/camera_frame.h"
#include "acquisition/camera_state.h"
#include "acquisition/lan_link.h"
#include "acquisition/lan_reception.h"
#include "platform/messages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace calidarix {

// A frame source other than the network camera (the parallel-port and USB cameras plug in here).
class TFrameGrabber {
public:
  virtual ~TFrameGrabber() = default;
  // Grabs one frame into unit.FrameBuffer; `rows` receives the rows that arrived.
  virtual TFrameResult Grab(TScanUnit &unit, TScanRequests &requests, std::int32_t &rows) = 0;
  // Ends the camera's acquisition and closes the link; the thread calls it as it ends.
  virtual void Close(TScanUnit &unit, TScanRequests &requests) = 0;
  // The link is open. A pass whose link is not open waits a while before the next try.
  virtual bool Connected() const = 0;
};

// A scan line as the thread copied it, for the live line profile, the progressive display and the
// progress of a timed frame.
struct TScanLineCopy {
  std::int32_t Line = -1;
  // Lines of the frame this line belongs to. The window takes the line later, when the thread may be on
  // a frame of another height (a line sweep's timed frame follows the short line-mode shots).
  std::int32_t FrameHeight = 0;
  std::vector<std::uint16_t> Values; // as stored, before the frame's byte order is applied
};

class TScan {
public:
  using Poster = std::function<void(MessageId msg, WPARAM wParam, LPARAM lParam)>;

  // Created suspended, with a copy of `unit` as its camera state.
  TScan(Poster post, TScanRequests &requests, const TScanUnit &unit);
  ~TScan(); // ends the thread and waits for it
  TScan(const TScan &) = delete;
  TScan &operator=(const TScan &) = delete;

  // Starts the thread the first time; later continues a suspended one where it parked.
  void Resume();
  // The thread parks at the head of its next pass.
  void Suspend();
  bool Suspended() const { return suspended_.load(std::memory_order_acquire); }
  // Asks for the end after the current pass; WaitFor joins.
  void Terminate();
  void WaitFor();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  bool Started() const { return started_; }

  // Sets FPauseRequest and wakes the thread so it sees it at once.
  void SetPause(bool pause);
  // Wakes a waiting thread to look at its requests again.
  void Wake();

  // The longest a pass can wait for a datagram, so a pause handshake knows how long to wait.
  int LongestReceiveTimeoutMs() const;

  // The latest line posted to the window.
  TScanLineCopy LatestLine() const;
  // The copy of line `line` while it is among the last kMaxQueuedLineMessages posted, else the latest.
  TScanLineCopy LineCopy(std::int32_t line) const;
  LPARAM AsLParam() const { return reinterpret_cast<LPARAM>(this); }
  // The window calls this for each WM_SCANLINE it takes. Line messages are posted for every line while
  // the window keeps up; a window that falls behind gets at most kMaxQueuedLineMessages of them
  // waiting, so its frame messages, queued behind them, are never held back by an ever longer queue.
  // A line not posted is not copied either.
  void LineMessageTaken() { queuedLines_.fetch_sub(1, std::memory_order_relaxed); }
  static constexpr std::int32_t kMaxQueuedLineMessages = 64;

  // ---- Set before Resume; the thread owns them afterwards ----
  TScanUnit FUnit;
  TLanTimings Timings;
  std::uint16_t CameraPort = kCameraPort;
  std::unique_ptr<TFrameGrabber> OtherLink; // for interface types 8, 16 and 128
  // Plays a tone on this thread and returns when it has ended (the strip frame's announcement); none
  // leaves the strip frame silent.
  std::function<void(int hz, int ms)> Tone;
  // The network link. Before the thread starts the calibration form may use it for its exchange.
  TLanLink &Link() { return link_; }

  // ---- Shared with the GUI thread ----
  TFrameMailbox Frames;
  std::atomic<bool> FAutoRange{true};
  std::atomic<bool> FLanConnected{false};
  std::atomic<bool> FUsbConnected{false};
  // Frames handed over whose messages have been posted.
  std::atomic<std::int32_t> FramesPosted{0};
  std::atomic<std::int32_t> PassesDone{0};

  std::int32_t LineNumber() const { return reception_.LineNumber.load(std::memory_order_acquire); }

private:
  void Execute();
  // The settings the window published since the last look, merged into FUnit.
  void TakeWindowSettings();
  TFrameResult GrabFrame(std::int32_t &rows, bool &wait);
  // After a strip frame: until the window has taken the frame's head-step message and moved the step
  // on, the step still asks for the strip frame, which the camera must not be asked for twice.
  void WaitForStripFrameTaken();
  // The move of the panorama cell whose frame this pass begins (TScanRequests::PanMove), flagged as
  // taken; 0 when the pass's frame is no cell's.
  std::uint32_t PanoramaCellOfThisPass();
  void Post(MessageId msg, WPARAM wParam) const;
  // Blocks until `done` holds, the thread is asked to end, or (when given) the time is up.
  void WaitUntil(const std::function<bool()> &done, int timeoutMs = -1);

  Poster post_;
  TScanRequests &requests_;
  TLanLink link_;
  TLanReceptionState reception_;
  // The window's settings as the thread last took them, and the publication they came with.
  std::shared_ptr<const TScanUnit> settingsTaken_;
  std::uint64_t settingsVersion_ = 0;
  bool started_ = false;
  bool usbFailed_ = false;
  // The step the head-step message of the frame just grabbed named; empty when it had none.
  std::optional<std::uint8_t> headStepPosted_;
  std::atomic<bool> suspended_{true};
  std::atomic<bool> terminated_{false};
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<std::int32_t> queuedLines_{0};
  mutable std::mutex lineMutex_;
  std::deque<TScanLineCopy> recentLines_; // newest last
  std::thread thread_;
};

// The acquisition thread of the run, or nullptr.
extern TScan *Scan;

// "Does a scan run?" in its two senses. The acquisition loop runs: the thread sets ScanRequests'
// flag as its loop begins and clears it as the loop ends, and a stop clears it. Commands that only
// make sense while frames come ask this.
bool AcquisitionRunning();
// The loop runs and the program holds its thread object (Scan), so that the scan can be paused,
// suspended or resumed and the thread's own values read.
bool ScanThreadRunning();

} // namespace calidarix
