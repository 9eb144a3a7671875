#include "acquisition/camera_frame.h"

#include <algorithm>
#include <utility>

namespace calidarix {

TCameraFrame MakeCameraFrame(const TScanUnit &thread, std::int32_t receivedRows, TFrameResult result) {
  TCameraFrame f;
  f.Width = std::max(thread.FrameWidth, 0);
  f.Height = std::max(thread.FrameHeight, 0);
  const std::size_t pixels = static_cast<std::size_t>(f.Width) * static_cast<std::size_t>(f.Height);
  f.Pixels.assign(pixels, 0);
  std::copy_n(thread.FrameBuffer.begin(), std::min(pixels, thread.FrameBuffer.size()), f.Pixels.begin());
  f.ReceivedRows = std::clamp(receivedRows, 0, f.Height);
  f.FrameMin = thread.FrameMin;
  f.FrameMax = thread.FrameMax;
  f.FrameMinBand1 = thread.FrameMinBand1;
  f.FrameMaxBand1 = thread.FrameMaxBand1;
  f.FrameMinBand2 = thread.FrameMinBand2;
  f.FrameMaxBand2 = thread.FrameMaxBand2;
  f.Speed = thread.Speed;
  f.Range = thread.CalibrationRange;
  f.BlindSignal = thread.BlindSignal;
  f.BlindSignalBand1 = thread.BlindSignalBand1;
  f.BlindSignalBand2 = thread.BlindSignalBand2;
  f.BlindLow = thread.BlindLow;
  f.StatusWords = thread.StatusWords;
  f.BodyTemperatureRaw = thread.BodyTemperatureRaw;
  f.CameraTemperature = thread.CameraTemperature;
  f.BatteryRaw = thread.BatteryRaw;
  f.CameraBatteryPercent = thread.CameraBatteryPercent;
  f.QuarterPhase = thread.QuarterPhase;
  f.LineRate = thread.LineRate;
  f.BandReference1 = thread.BandReference1;
  f.BandReference2 = thread.BandReference2;
  f.StripStartBand1 = thread.StripStartBand1;
  f.StripStartBand2 = thread.StripStartBand2;
  f.FrameTimed = thread.FrameTimed;
  f.FramePeriodMs = thread.FramePeriodMs;
  f.Levels = TTrackedLevels{thread.Level,  thread.Range,       thread.BlindLevel,
                            thread.VirLev, thread.VirtualZero, thread.LevelRequestsTaken};
  f.Calibration = thread.Working;
  f.CalibrationTaken = f.Calibration;
  f.Result = result;
  return f;
}

void AdoptCameraFrame(TScanUnit &gui, const TCameraFrame &f, std::uint32_t levelRequestsAsked) {
  gui.DisplayFrameWidth = f.Width;
  gui.DisplayFrameHeight = f.Height;
  gui.DisplaySpeed = f.Speed;
  gui.BlindSignal = f.BlindSignal;
  gui.BlindSignalBand1 = f.BlindSignalBand1;
  gui.BlindSignalBand2 = f.BlindSignalBand2;
  gui.BlindLow = f.BlindLow;
  gui.StatusWords = f.StatusWords;
  gui.BodyTemperatureRaw = f.BodyTemperatureRaw;
  gui.CameraTemperature = f.CameraTemperature;
  gui.BatteryRaw = f.BatteryRaw;
  gui.CameraBatteryPercent = f.CameraBatteryPercent;
  gui.QuarterPhase = f.QuarterPhase;
  gui.LineRate = f.LineRate;
  gui.BandReference1 = f.BandReference1;
  gui.BandReference2 = f.BandReference2;
  gui.StripStartBand1 = f.StripStartBand1;
  gui.StripStartBand2 = f.StripStartBand2;
  gui.FramePeriodMs = f.FramePeriodMs;
  if (f.Levels.RequestsTaken >= levelRequestsAsked) {
    gui.Level = f.Levels.Level;
    gui.Range = f.Levels.Range;
  }
  gui.BlindLevel = f.Levels.BlindLevel;
  gui.VirLev = f.Levels.VirLev;
  gui.VirtualZero = f.Levels.VirtualZero;
  ForEachWorkingValue(
      [](auto &window, const auto &thread, const auto &taken) {
        if (thread != taken && window == taken)
          window = thread;
      },
      gui.Working, f.Calibration, f.CalibrationTaken);
  gui.Speed = f.Speed;
  gui.CalibrationRange = f.Range;
}

namespace {

// Results merge by these two kinds: a save the camera asked for, and a frame lost.
bool SameResultKind(const TCameraFrame &a, const TCameraFrame &b) {
  return (a.Result.Kind == kFrameMarked) == (b.Result.Kind == kFrameMarked);
}

} // namespace

TFrameMailbox::THold TFrameMailbox::HoldOf(const TCameraFrame &frame) {
  if (frame.Result.Kind != kFrameComplete)
    return THold::Result;
  return frame.FrameTimed || frame.StripFrame || frame.PanCellMove != 0 ? THold::Kept : THold::Plain;
}

std::uint64_t TFrameMailbox::Post(TCameraFrame frame) {
  const THold hold = HoldOf(frame);
  if (hold == THold::Result)
    std::vector<std::uint16_t>().swap(frame.Pixels);
  auto value = std::make_shared<TCameraFrame>(std::move(frame));
  const std::lock_guard lock(mutex_);
  const std::uint64_t serial = ++lastSerial_;
  entries_.push_back(TEntry{serial, serial, hold, std::move(value)});
  if (hold == THold::Result)
    MergeRunLocked(entries_.size() - 1);
  DropOverLocked(THold::Plain, kCapacity);
  DropOverLocked(THold::Kept, kKeptCapacity);
  return serial;
}

void TFrameMailbox::MergeRunLocked(std::size_t at) {
  const auto isResult = [this](std::size_t i) { return entries_[i].Hold == THold::Result; };
  std::size_t begin = std::min(at, entries_.size());
  while (begin > 0 && isResult(begin - 1))
    --begin;
  std::size_t end = begin;
  while (end < entries_.size() && isResult(end))
    ++end;
  while (end - begin > kResultsBetweenFrames) {
    // The newest result that has one of its kind before it in the run: with two kinds and more than two
    // results there always is one.
    std::size_t later = end - 1;
    std::size_t into = later;
    bool found = false;
    for (; later > begin && !found; --later) {
      for (into = later; into > begin && !found;) {
        --into;
        found = SameResultKind(*entries_[into].Frame, *entries_[later].Frame);
      }
      if (found)
        break;
    }
    if (!found)
      return;
    // The later result is the one kept: it tells how the link stands now. A part the frames had to play
    // goes with it, for the window to give it up.
    TEntry &kept = entries_[into];
    const TEntry &merged = entries_[later];
    TCameraFrame &frame = *kept.Frame;
    frame.Result = merged.Frame->Result;
    frame.MergedFrames += merged.Frame->MergedFrames;
    frame.FrameTimed = frame.FrameTimed || merged.Frame->FrameTimed;
    frame.StripFrame = frame.StripFrame || merged.Frame->StripFrame;
    frame.PanCellMove = std::max(frame.PanCellMove, merged.Frame->PanCellMove);
    kept.Last = std::max(kept.Last, merged.Last);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(later));
    --end;
  }
}

void TFrameMailbox::DropOverLocked(THold hold, std::size_t limit) {
  std::size_t held = 0;
  for (const TEntry &e : entries_)
    held += e.Hold == hold ? 1 : 0;
  while (held > limit) {
    const auto oldest =
        std::find_if(entries_.begin(), entries_.end(), [hold](const TEntry &e) { return e.Hold == hold; });
    const auto at = static_cast<std::size_t>(oldest - entries_.begin());
    entries_.erase(oldest);
    --held;
    // The results on either side of the dropped frame now follow one another.
    MergeRunLocked(at);
  }
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::Take() {
  const std::lock_guard lock(mutex_);
  lastTaken_ = lastSerial_;
  if (entries_.empty())
    return nullptr;
  std::shared_ptr<const TCameraFrame> newest = std::move(entries_.back().Frame);
  entries_.clear();
  return newest;
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::Take(std::uint64_t serial) {
  const std::lock_guard lock(mutex_);
  while (!entries_.empty() && entries_.front().Last < serial)
    entries_.pop_front();
  if (entries_.empty() || entries_.front().First > serial)
    return nullptr;
  return TakeFrontLocked();
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::TakeOrNext(std::uint64_t serial) {
  const std::lock_guard lock(mutex_);
  if (entries_.empty())
    return nullptr;
  // Nothing waits at or before the message: its frame was taken (by an earlier message, or merged into
  // a result taken before), or it was dropped for room, which a serial above the last taken tells.
  const bool dropped = serial > lastTaken_ && serial <= lastSerial_;
  if (entries_.front().First <= serial || dropped)
    return TakeFrontLocked();
  return nullptr;
}

bool TFrameMailbox::WaitingAtOrBefore(std::uint64_t serial) {
  const std::lock_guard lock(mutex_);
  return !entries_.empty() && entries_.front().First <= serial;
}

bool TFrameMailbox::Holds(const std::function<bool(const TCameraFrame &)> &which) {
  const std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const TEntry &e) { return which(*e.Frame); });
}

std::uint64_t TFrameMailbox::LastSerial() {
  const std::lock_guard lock(mutex_);
  return lastSerial_;
}

TFrameMailbox::TWaiting TFrameMailbox::Waiting() {
  const std::lock_guard lock(mutex_);
  TWaiting w;
  for (const TEntry &e : entries_) {
    w.PlainFrames += e.Hold == THold::Plain ? 1 : 0;
    w.KeptFrames += e.Hold == THold::Kept ? 1 : 0;
    w.Results += e.Hold == THold::Result ? 1 : 0;
  }
  return w;
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::TakeFrontLocked() {
  TEntry front = std::move(entries_.front());
  entries_.pop_front();
  lastTaken_ = std::max(lastTaken_, front.Last);
  return front.Frame;
}

} // namespace calidarix
