#pragma once
// The main window's acquisition service over the camera state: the Scan and Stop commands go to the
// window's own, the camera's address, its INI values and the requests go into the camera state.

#include "mainwindow/ui/shell_services.h"

namespace calidarix {

struct IniCameraSettings;
struct TScanUnit;

// The camera values of "Calidarix.ini" into the camera state; of a file the loader stopped in, only the
// interface type and the camera number.
void ApplyIniCameraSettings(const IniCameraSettings &ini, TScanUnit &unit);

class TCameraAcquisition : public Acquisition {
public:
  void Attach(TCalidarix &window) override { window_ = &window; }
  void SetCameraIP(const QString &address) override;
  ServiceStatus ScanSBClick() override;
  ServiceStatus StopScan() override;
  ServiceStatus RequestRange(int range) override;
  ServiceStatus RequestFilmStart() override;
  ServiceStatus RequestSpeedStep(int step) override;
  void SetAutoRange(bool on) override;
  ServiceStatus RequestLevelRange(int level, int range) override;
  void TakeIniCameraSettings(const IniCameraSettings &ini) override;

private:
  TCalidarix *window_ = nullptr;
};

} // namespace calidarix
