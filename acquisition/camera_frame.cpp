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

std::uint64_t TFrameMailbox::Post(TCameraFrame frame) {
  auto value = std::make_shared<const TCameraFrame>(std::move(frame));
  const std::lock_guard lock(mutex_);
  frames_.emplace_back(++lastSerial_, std::move(value));
  while (frames_.size() > kCapacity) {
    // A line sweep's timed frame waits however far the window falls behind: the sweep ends with it.
    auto drop =
        std::find_if(frames_.begin(), frames_.end(), [](const auto &f) { return !f.second->FrameTimed; });
    frames_.erase(drop == frames_.end() ? frames_.begin() : drop);
  }
  return lastSerial_;
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::Take() {
  const std::lock_guard lock(mutex_);
  return TakeNewestLocked();
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::Take(std::uint64_t serial) {
  const std::lock_guard lock(mutex_);
  return TakeLocked(serial);
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::TakeOrNext(std::uint64_t serial) {
  const std::lock_guard lock(mutex_);
  const bool dropped =
      serial > lastTaken_ && serial <= lastSerial_ && !frames_.empty() && frames_.front().first > serial;
  return TakeLocked(dropped ? frames_.front().first : serial);
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::TakeNewestLocked() {
  if (frames_.empty())
    return nullptr;
  lastTaken_ = frames_.back().first;
  auto latest = std::move(frames_.back().second);
  frames_.clear();
  return latest;
}

std::shared_ptr<const TCameraFrame> TFrameMailbox::TakeLocked(std::uint64_t serial) {
  while (!frames_.empty() && frames_.front().first < serial)
    frames_.pop_front();
  if (frames_.empty() || frames_.front().first != serial)
    return nullptr;
  lastTaken_ = serial;
  auto frame = std::move(frames_.front().second);
  frames_.pop_front();
  return frame;
}

} // namespace calidarix
