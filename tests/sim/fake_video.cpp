/*
 * Stands in for a video device: every call reads or writes the shared FakeVideoState, so a test
 * sets devices, formats, controls and failures there and afterwards checks what was asked for.
 * Until Open succeeds, and after Close, the other calls return empty results or false.
 */
#include "tests/sim/fake_video.h"

#include <algorithm>

namespace calidarix::sim {

QStringList FakeVideoBackend::DeviceNames() {
  return state_->Devices;
}

bool FakeVideoBackend::Open(int deviceIndex, QString *error) {
  if (state_->FailOpen || deviceIndex < 0 || deviceIndex >= state_->Devices.size()) {
    if (error)
      *error = QStringLiteral("fake device %1 refuses to open").arg(deviceIndex);
    return false;
  }
  open_ = true;
  state_->OpenedIndex = deviceIndex;
  ++state_->OpenCount;
  // A device captures in one of its own formats: one whose running size it does not list starts in its
  // first.
  const auto listed =
      std::find_if(state_->Formats.begin(), state_->Formats.end(), [this](const VideoFormat &f) {
        return f.Width == state_->Width && f.Height == state_->Height;
      });
  // Example: running 640 x 480 with 320 x 240 and 1280 x 720 listed becomes 320 x 240; with no
  // formats listed the size stays.
  if (listed == state_->Formats.end() && !state_->Formats.empty()) {
    state_->Width = state_->Formats.front().Width;
    state_->Height = state_->Formats.front().Height;
  }
  return true;
}

void FakeVideoBackend::Close() {
  if (open_)
    ++state_->CloseCount;
  open_ = false;
}

std::vector<VideoFormat> FakeVideoBackend::Formats() {
  return open_ ? state_->Formats : std::vector<VideoFormat>{};
}

bool FakeVideoBackend::SetFormat(const VideoFormat &format, QString *error) {
  if (!open_ || state_->FailSetFormat) {
    if (error)
      *error = QStringLiteral("fake device refuses the format");
    return false;
  }
  // Taken whether or not Formats lists it; later frames have this size.
  state_->FormatsSet.push_back(format);
  state_->Width = format.Width;
  state_->Height = format.Height;
  return true;
}

bool FakeVideoBackend::LatestFrame(QImage &frame) {
  if (!open_ || !state_->DeliverFrames)
    return false;
  // Numbered before MakeFrame runs, so the first frame is 0 and a refused call uses no number.
  const int n = state_->FramesGiven++;
  if (state_->MakeFrame) {
    frame = state_->MakeFrame(state_->Width, state_->Height, n);
  } else {
    frame = QImage(state_->Width, state_->Height, QImage::Format_RGB888);
    frame.fill(state_->Colour);
  }
  return true;
}

std::vector<VideoControl> FakeVideoBackend::Controls() {
  // A copy of the listed controls, each with the value last set for its id; ids set but not listed
  // do not appear.
  std::vector<VideoControl> controls = open_ ? state_->Controls : std::vector<VideoControl>{};
  for (VideoControl &c : controls)
    if (auto it = state_->ControlsSet.find(c.Id); it != state_->ControlsSet.end())
      c.Value = it->second;
  return controls;
}

bool FakeVideoBackend::SetControl(std::uint32_t id, int value) {
  if (!open_)
    return false;
  state_->ControlsSet[id] = value;
  return true;
}

VideoFormat FakeFormat(int w, int h, int bpp, int fps) {
  VideoFormat f;
  f.Width = w;
  f.Height = h;
  f.BitsPerPixel = bpp;
  f.IntervalNumerator = 1;
  f.IntervalDenominator = static_cast<std::uint32_t>(fps);
  // Frame time in 100 ns units: 30 fps gives 10000000 / 30 = 333333; a rate of 0 gives 0 instead
  // of dividing by zero.
  f.FrameTime100ns = fps > 0 ? 10000000 / fps : 0;
  return f;
}

} // namespace calidarix::sim
