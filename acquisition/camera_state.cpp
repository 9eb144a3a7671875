/*
 * Defines the GUI thread's camera state and the shared request flags, with small helpers over
 * them: which interface types the loop serves, dual-band detection, a per-request snapshot of mode
 * flags, copying a band's set into single-band curves, and a reset of everything to the
 * start-of-run state.
 */
#include "acquisition/camera_state.h"

#include "acquisition/camera_log.h"
#include "acquisition/film_recording.h"
#include "acquisition/scan_lines.h"

namespace calidarix {

TScanUnit ScanUnit;
TScanRequests ScanRequests;
std::uint16_t FocusSliderMax = kFocusSliderMaxDefault;

bool IsServedInterfaceType(std::int32_t type) {
  switch (type) {
  case CamIfLptLevel:
  case CamIfLpt:
  case CamIfLan:
  case CamIfLanDual:
  case CamIfUsb:
  case CamIfLan2:
  case CamIfLan2Dual:
  case CamIfLan3:
    return true;
  // CamIfUsbVariant (129) lands here.
  default:
    return false;
  }
}

bool IsDualBandType(std::int32_t type) {
  return type == CamIfLanDual || type == CamIfLan2Dual;
}

void TScanRequests::Reset() {
  PendingSpeed.Set(kNoRequest);
  PendingRange.Set(kNoRequest);
  BlindCorrectionOn.Set(true);
  LaserOn.Set(false);
  FixedLineMode.Set(false);
  FixedLinePosition.Set(0);
  LineModeShotRequest.Set(false);
  LineModeTimingRequest.Set(false);
  FrameTimingOn.Set(false);
  FilmRecording.Set(false);
  GrabFrameRequest.Set(false);
  VideoOn.Set(false);
  HeadConnected.Set(false);
  StripScanning.Set(false);
  PanByFramesActive.Set(false);
  PanMove.Set(0);
  PanHeadSettled.Set(0);
  PanFrameReady.Set(0);
  SuppressLineMessages.Set(false);
  StripStep.Set(0);
  StripLineCount.Set(0);
  ScanRunning.Set(false);
  FPauseRequest.Set(false);
  FPostEnabled.Set(false);
  FSkipNextFrame.Set(false);
  FFocusRequest.Set(false);
  FAutoFocusRequest.Set(false);
  FocusRequestFraction.Set(0.0);
  // Only the published settings are dropped; the channel's version keeps counting, so a reader
  // that compares versions never mistakes a later publication for one it already took.
  CameraSettings.Clear();
}

TFrameModes SnapshotFrameModes(const TScanRequests &requests) {
  // Each flag is read on its own, so every flag is current but the modes are not taken as one
  // atomic whole.
  TFrameModes modes;
  modes.LaserOn = requests.LaserOn.Get();
  modes.FixedLineMode = requests.FixedLineMode.Get();
  modes.FixedLinePosition = requests.FixedLinePosition.Get();
  modes.HeadConnected = requests.HeadConnected.Get();
  modes.StripScanning = requests.StripScanning.Get();
  modes.StripStep = requests.StripStep.Get();
  return modes;
}

// The amplifications and the low-signal curve of curves keep their values.
void SetSingleBandCoefficients(TRangeCurves &curves, const TCalibrationSet &c) {
  curves.Exp_A = c.Exp1A;
  curves.Exp_B = c.Exp1B;
  curves.Signal0 = c.Signal10;
  curves.Exp2_A = c.Exp2A;
  curves.Exp2_B = c.Exp2B;
  curves.Signal20 = c.Signal20;
  curves.Exp3_A = c.Exp3A;
  curves.Exp3_B = c.Exp3B;
  curves.Signal30 = c.Signal30;
}

void WidenEqualRange(TScanUnit &unit) {
  if (unit.FrameMin != unit.FrameMax)
    return;
  // Example: 100 and 100 become 100 and 101; at the top code 65535 the minimum drops to 65534
  // instead.
  if (unit.FrameMax < 65535)
    ++unit.FrameMax;
  else
    --unit.FrameMin;
}

void ResetCameraState() {
  ScanUnit = TScanUnit();
  ScanRequests.Reset();
  FocusSliderMax = kFocusSliderMaxDefault;
  SetCameraLogSink(nullptr);
  SetCameraUserLog(false);
  SpikeRepairOn = false;
  FilmRolloverBytes = kFilmRolloverBytes;
}

} // namespace calidarix
