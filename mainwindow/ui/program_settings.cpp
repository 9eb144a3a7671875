#include "mainwindow/ui/program_settings.h"

#include "acquisition/camera_state.h"
#include "mainwindow/file_association.h"
#include "mainwindow/ini_settings.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/inifile.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "thermogram/thermogram_globals.h"

#include <QTimer>

#include <QCoreApplication>

namespace calidarix {

ProgramSettingsPlaces ProgramSettingsPlaces::Current() {
  ProgramSettingsPlaces places;
  places.programDir = ProgramDir();
  places.registryFile = RegistryFilePath();
  places.programFile = QCoreApplication::applicationFilePath().toStdString();
  places.dataHome = XdgDataHome();
  return places;
}

StoredProgramSettings::StoredProgramSettings(ProgramSettingsPlaces places)
    : places_(std::move(places)), registry_(std::make_unique<Registry>(places_.registryFile)) {}

std::optional<bool> StoredProgramSettings::LoadIniSettings(TCalidarix &window) {
  // The file as read is kept only until each value is where it lives for the run; a later change (the
  // registry's alarm, the calibration form's camera, a panorama's strip travel) is made there alone.
  IniSettings ini;
  const std::filesystem::path iniFile = places_.iniFile.empty() ? ProgramIniPath() : places_.iniFile;
  const bool cameraFound = calidarix::LoadIniSettings(iniFile, places_.programDir, ini);
  window.FMetroMode = ini.FMetroMode;
  window.FDriveLetter = ini.FDriveLetter;
  window.FLimitOn = ini.FLimitOn;
  window.FLimit = ini.FLimit;
  window.DoubleFrameWidth = ini.DoubleFrameWidth;
  window.FHeadState.Geometry = ini.Head;
  AspectWidth = ini.AspectWidth;
  AspectHeight = ini.AspectHeight;
  ScanUnit.CameraInterfaceType = ini.Camera.CameraInterfaceType;
  window.Services().acquisition->TakeIniCameraSettings(ini.Camera);
  if (ini.Service.ServiceMode)
    window.StartServiceMode();
  // Values the file held beyond what the camera or the head takes were read as the nearer end: the log
  // says which, and a message once start-up is through.
  if (!ini.Beyond.isEmpty()) {
    const QString text = ini.Beyond.join(QLatin1Char('\n'));
    if (logger)
      logger->AppendLine(text);
    QTimer::singleShot(0, &window, [&window, text] { window.Dialogs().ShowError(&window, text); });
  }
  return cameraFound;
}

ServiceStatus StoredProgramSettings::RegisterFileAssociation(TCalidarix &window) {
  const FileAssociationResult result =
      RegisterDtvFileType(*registry_, places_.programFile, places_.dataHome, LogLine);
  // A registry that refuses a value would refuse the settings as well: they are not written this run.
  if (result.RegistryRefused)
    window.FRegistryFailed = true;
  if (result.DesktopFilesChanged && places_.refreshDesktopDatabases)
    RefreshDesktopDatabases(places_.dataHome);
  return result.RegistryWritten && result.MimePackageWritten && result.DesktopEntryWritten
             ? ServiceStatus::Done
             : ServiceStatus::Failed;
}

RegistrySettings GatherRegistrySettings(const TCalidarix &w) {
  RegistrySettings s = w.FRegistrySettings;
  if (CurrentDTV) {
    s.isIso = CurrentDTV->isIso;
    s.isIsoColor = CurrentDTV->isIsoColor;
    s.IsoTop = CurrentDTV->IsoTop;
    s.IsoBottom = CurrentDTV->IsoBottom;
    s.PalTop = CurrentDTV->PalTop;
    s.PalBottom = CurrentDTV->PalBottom;
  }
  s.isIsoAuto = w.IsoAuto();
  s.FontN = FontN;
  s.ArrayType = ArrayType;
  s.InfoPanelLeft = w.FPanels.FInfoSideColumn;
  s.LastSavedPalName = LastSavedPalName;
  return s;
}

void ApplyRegistrySettings(TCalidarix &w) {
  const RegistrySettings &s = w.FRegistrySettings;
  w.SetIsoAuto(s.isIsoAuto);
  if (CurrentDTV) {
    CurrentDTV->isIso = s.isIso;
    CurrentDTV->isIsoColor = s.isIsoColor;
    CurrentDTV->IsoTop = s.IsoTop;
    CurrentDTV->IsoBottom = s.IsoBottom;
    CurrentDTV->PalTop = s.PalTop;
    CurrentDTV->PalBottom = s.PalBottom;
  }
  w.ApplySumCount();
  FontN = s.FontN;
  ArrayType = s.ArrayType;
  LastSavedPalName = s.LastSavedPalName;

  // Folders stored with a drive letter ("D:\\" when none was stored) are shown and handed to the
  // dialogs as the folders the drives map to: the user never sees a drive letter.
  for (QString *folder : {&w.FOpenDirectory, &w.FSaveDirectory, &w.FPalOpenDirectory, &w.FPalSaveDirectory})
    *folder = LocalPathText(*folder);
}

ServiceStatus StoredProgramSettings::ParamsRestore(TCalidarix &window) {
  // The values whose home is not the window's settings are restored over their current values.
  RegistrySettings settings = GatherRegistrySettings(window);
  // The palette slot numbers and flags are read into the window's slots; start-up sets them to fixed
  // start values right after this (SetUpPalettes).
  RestoreRegistrySettings(*registry_, settings, window.FPaletteSlots, window.FDriveLetter);
  window.FRegistrySettings = settings;
  ApplyRegistrySettings(window);
  if (settings.InfoPanelLeft)
    window.SetInfoPanelLayout(*settings.InfoPanelLeft);
  return ServiceStatus::Done;
}

ServiceStatus StoredProgramSettings::ParamsRegister(const TCalidarix &window) {
  // A registry that refused its first write at start-up is not written to; the caller says so.
  if (window.FRegistryFailed)
    return ServiceStatus::Failed;
  return WriteRegistrySettings(*registry_, GatherRegistrySettings(window), window.FPaletteSlots, LogLine)
             ? ServiceStatus::Done
             : ServiceStatus::Failed;
}

ServiceStatus StoredProgramSettings::StoreHeadComPort(int port) {
  return calidarix::StoreHeadComPort(*registry_, port) ? ServiceStatus::Done : ServiceStatus::Failed;
}

ServiceStatus StoredProgramSettings::RemoveHeadComPort() {
  calidarix::RemoveHeadComPort(*registry_);
  return ServiceStatus::Done;
}

} // namespace calidarix
