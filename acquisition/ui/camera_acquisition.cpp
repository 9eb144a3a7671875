#include "acquisition/ui/camera_acquisition.h"

#include "acquisition/camera_settings.h"
#include "acquisition/camera_state.h"
#include "acquisition/frame_grabbers.h"
#include "acquisition/lpt_camera_link.h"
#include "acquisition/scan_thread.h"
#include "acquisition/signal_model.h"
#include "mainwindow/ini_settings.h"
#include "mainwindow/ui/main_window.h"

#include <algorithm>

namespace calidarix {

void ApplyIniCameraSettings(const IniCameraSettings &ini, TScanUnit &u) {
  u.CameraInterfaceType = ini.CameraInterfaceType;
  u.CameraNo = ini.CameraNo;
  // A loader that stopped early read nothing more: the rest would be its empty working values (a curve
  // of zeros, which maps every signal to 0) over the camera's start values.
  if (!ini.CameraValuesRead)
    return;
  u.LptPortBase = ini.LptPortBase;
  u.LptDataPort = ini.LptDataPort;
  u.LptStatusPort = ini.LptStatusPort;
  u.LptControlPort = ini.LptControlPort;
  u.BlindLevel = ini.BlindLevel;
  u.BlindRange = ini.BlindRange;
  u.Level = ini.Level;
  u.Range = ini.Range;
  u.VirLev = ini.VirLev;
  u.KLevel = ini.KLevel;
  u.Termo_A = ini.Termo_A;
  u.Termo_B = ini.Termo_B;
  u.FrameWidth = ini.FrameWidth;
  u.FrameHeight = ini.FrameHeight;
  u.ScanWidth = ini.ScanWidth;
  u.ScanHeight = ini.ScanHeight;
  u.Speed = ini.Speed;
  u.Set = ini.Set;
  u.Sinus = ini.Sinus;
  u.Sectors = ini.Sectors;
  u.Delay = ini.Delay;
  u.Edge = ini.Edge;
  u.Center = ini.Center;
  u.Emissivity = ini.Emissivity;
  u.ScanPriority = ini.ScanPriority;
  u.TermoDelta = ini.TermoDelta;
  u.Curves = ini.Curves;
  u.AmplificationBand1 = ini.AmplificationBand1;
  u.AmplificationBand2 = ini.AmplificationBand2;
  u.Band1Coefficients = ini.Band1Coefficients;
  u.Band2Coefficients = ini.Band2Coefficients;
  u.Working = ini.Working;
}

void TCameraAcquisition::SetCameraIP(const QString &address) {
  ScanUnit.CameraIP = address.toStdString();
}

ServiceStatus TCameraAcquisition::ScanSBClick() {
  if (!window_)
    return ServiceStatus::NotAvailable;
  window_->ScanSBClick();
  return ServiceStatus::Done;
}

ServiceStatus TCameraAcquisition::StopScan() {
  if (!window_)
    return ServiceStatus::NotAvailable;
  window_->StopScan();
  return ServiceStatus::Done;
}

ServiceStatus TCameraAcquisition::RequestRange(int range) {
  if (range < 0 || range > 2)
    return ServiceStatus::Failed;
  RequestCalibrationRange(ScanRequests, ScanUnit, static_cast<std::uint8_t>(range));
  return ServiceStatus::Done;
}

ServiceStatus TCameraAcquisition::RequestFilmStart() {
  ScanRequests.GrabFrameRequest.Set(true);
  return ServiceStatus::Done;
}

ServiceStatus TCameraAcquisition::RequestSpeedStep(int step) {
  if (ScanRequests.FilmRecording.Get())
    return ServiceStatus::Done;
  const int speed = ScanUnit.Speed + step;
  if (speed >= 0 && speed <= 3)
    ScanRequests.PendingSpeed.Set(static_cast<std::uint8_t>(speed));
  return ServiceStatus::Done;
}

void TCameraAcquisition::SetAutoRange(bool on) {
  if (Scan)
    Scan->FAutoRange.store(on);
}

ServiceStatus TCameraAcquisition::RequestLevelRange(int level, int range) {
  // Only the parallel-port link of a running scan has converters to set.
  auto *lpt = Scan ? dynamic_cast<TLptFrameGrabber *>(Scan->OtherLink.get()) : nullptr;
  if (!lpt)
    return ServiceStatus::NotAvailable;
  return RequestLptLevelRange(lpt->LevelRequests(), level, range) ? ServiceStatus::Done
                                                                  : ServiceStatus::Failed;
}

void TCameraAcquisition::TakeIniCameraSettings(const IniCameraSettings &ini) {
  ApplyIniCameraSettings(ini, ScanUnit);
}

} // namespace calidarix
