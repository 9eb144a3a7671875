#pragma once
// The main window's settings on their real stores: "Calidarix.ini" (read once at start-up), the
// registry file (restored at start-up, written at close) and the ".dtv" file association.
//
// A failed write is logged and never stops the program. A registry that refuses a value at start-up
// (the sibling handle, or a value of the file association) sets TCalidarix::FRegistryFailed: the
// settings are then not written in this run, and a confirmed setup panel says they could not be
// stored.

#include "mainwindow/registry_settings.h"
#include "mainwindow/ui/shell_services.h"
#include "platform/registry.h"

#include <filesystem>
#include <memory>

namespace calidarix {

struct ProgramSettingsPlaces {
  std::filesystem::path iniFile;      // "Calidarix.ini"; empty: the one ProgramIniPath() finds when read
  std::filesystem::path programDir;   // where "service.mode" is looked for
  std::filesystem::path registryFile; // the registry store
  std::filesystem::path programFile;  // the program the ".dtv" files open with
  std::filesystem::path dataHome;     // $XDG_DATA_HOME: MIME package and desktop entry
  bool refreshDesktopDatabases = true;

  // The running program's places, with the environment's overrides.
  static ProgramSettingsPlaces Current();
};

class StoredProgramSettings : public ProgramSettings {
public:
  explicit StoredProgramSettings(ProgramSettingsPlaces places = ProgramSettingsPlaces::Current());

  // Metro mode, drive letter, alarm, frame width, head geometry and service mode reach the window;
  // the display aspect reaches the thermogram module; the camera's values reach the acquisition
  // service. Nothing of the file is kept beyond that.
  std::optional<bool> LoadIniSettings(TCalidarix &window) override;
  ServiceStatus RegisterFileAssociation(TCalidarix &window) override;
  ServiceStatus ParamsRestore(TCalidarix &window) override;
  ServiceStatus ParamsRegister(const TCalidarix &window) override;
  ServiceStatus RemoveHeadComPort() override;
  ServiceStatus StoreHeadComPort(int port) override;

private:
  ProgramSettingsPlaces places_;
  std::unique_ptr<Registry> registry_;
};

// The registry settings as they stand: the window's FRegistrySettings with the values whose home is
// elsewhere (CurrentDTV's palette state, the info panel's layout, the globals) taken from there.
RegistrySettings GatherRegistrySettings(const TCalidarix &window);

// Hands the values of the window's FRegistrySettings whose home is elsewhere to their homes, refreshes
// the thermogram's copy of the sum count, and turns stored folders into local ones.
void ApplyRegistrySettings(TCalidarix &window);

} // namespace calidarix
