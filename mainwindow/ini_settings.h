#pragma once
// Installation settings from "Calidarix.ini": metro mode and display aspect, the drive for films,
// the pan/tilt head geometry, the camera and its calibration, and service mode.
//
// The file is the one ProgramIniPath() finds (beside the program, else in the configuration
// folder); the marker file "service.mode" is looked for in the program folder only, and only its
// existence counts. The result lives only as long as the main window's start-up: it hands each value
// to the one place that keeps it (the window's fields, the thermogram module's aspect, the camera
// state, the head geometry) and keeps nothing of it. The struct's initial values are the start
// values those have before the file is read.
//
// Values are read with the INI rules of platform/inifile.h (integers decimal or "$", "0x", "0X"
// hexadecimal, reals with "." whatever the locale, a missing or unconvertible value gives the
// default). Values that go to the camera or the head in a byte or a word are read as the nearer end
// of what the device takes, and listed in Beyond: the camera's speed (0 .. 3), "Set" and "Set2",
// "Delay", "Edge", "Center" (and their "2" keys) and the amplifications, the parallel-port camera's
// levels and ranges, the strip's speeds (bytes) and its ends (the head's 16-bit targets). On top of
// that, values that would break the program count as missing: frame sizes
// outside 1 .. kMaxFrameSide or not a number (and then the loader returns false: the camera cannot
// be used), a drive letter that is not one letter, an aspect width or height below 1, head turn
// counts below 1, strip line counts outside 1 .. 65535, port bases outside 0 .. 0xFFFD, and curve
// values of a parallel-port camera too large to scale to its converter's 1/256 steps. Every real
// read is a finite number.

#include "acquisition/camera_state.h"
#include "head/head_geometry.h"
#include "platform/inifile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>

namespace calidarix {

inline constexpr std::int32_t kMaxFrameSide = 8192;

// Camera state (acquisition module globals).
struct IniCameraSettings {
  std::int32_t CameraInterfaceType = 16;
  std::int32_t CameraNo = 0;

  // Parallel-port camera
  std::uint16_t LptPortBase = 888;
  std::uint16_t LptDataPort = 888;
  std::uint16_t LptStatusPort = 889;
  std::uint16_t LptControlPort = 890;
  std::uint8_t BlindLevel = 200;
  std::uint8_t BlindRange = 20;
  std::uint8_t Level = 190;
  std::uint8_t Range = 40;
  std::uint8_t VirLev = 208;
  double KLevel = 16.0;
  double Termo_A = 0.196;
  double Termo_B = -10.0;

  // Frame buffer size, and the scan size of a network camera
  std::int32_t FrameWidth = 320;
  std::int32_t FrameHeight = 120;
  std::int32_t ScanWidth = 320;
  std::int32_t ScanHeight = 120;

  // Network camera
  std::uint8_t Speed = 2;
  std::array<std::uint16_t, 3> Set{2500, 0, 0};
  std::int32_t Sinus = 0;
  std::int32_t Sectors = 15;
  std::array<std::int32_t, 3> Delay{};
  std::array<std::int32_t, 3> Edge{};
  std::array<std::int32_t, 3> Center{};
  double Emissivity = 1.0;
  std::int32_t ScanPriority = 0;
  float TermoDelta = 0.4f;
  std::array<std::uint8_t, 3> AmplificationBand1{};
  std::array<std::uint8_t, 3> AmplificationBand2{};

  // Calibration curves of ranges 1 to 3, of a single-band camera (with its amplifications and its
  // second, low-signal curve of range 1, 0 = none) and of each band of a dual-band one
  TRangeCurves Curves;
  TCalibrationSet Band1Coefficients;
  TCalibrationSet Band2Coefficients;

  // Curves in use
  TWorkingCalibration Working;

  // False when the loader stopped before the camera's values (no file, or no size key): only the
  // interface type and the camera number were read, and the camera state keeps its start values,
  // among them the start curve.
  bool CameraValuesRead = true;
};

// What service mode switches on: the mode flag and the visible "Service Functions" menu.
struct ServiceModeState {
  bool ServiceMode = false;
  bool ServiceFunctionsVisible = false;
};
void StartServiceMode(ServiceModeState &state);

struct IniSettings {
  // Main window
  bool FMetroMode = false;
  QString FDriveLetter = QStringLiteral("C");
  bool FLimitOn = false;
  double FLimit = 0.0; // degrees Celsius

  // Globals of the main window's unit
  std::int32_t IniFlags = 0;
  bool DoubleFrameWidth = false;

  // Display aspect of every thermogram created later (thermogram module globals)
  std::int32_t AspectWidth = 256;
  std::int32_t AspectHeight = 216;

  THeadGeometry Head; // the panorama's frame order among it
  IniCameraSettings Camera;
  ServiceModeState Service;

  // A line for each value the camera or the head gets in a byte or a word (or as one of its four
  // speeds) that the file held beyond what the device takes: the file, the key, the value and the
  // nearer end of the range, which was read instead.
  QStringList Beyond;
};

// Reads `iniFile` into `settings`; enters service mode when `programDir` holds "service.mode"
// (whether or not the INI file exists). Returns true when the camera settings were found; false
// when the file is missing, lacks the camera's width key or holds a frame size out of range.
bool LoadIniSettings(const std::filesystem::path &iniFile, const std::filesystem::path &programDir,
                     IniSettings &settings);

// The same with the program's own "Calidarix.ini" and folder.
bool LoadIniSettings(IniSettings &settings);

bool ServiceModeMarkerExists(const std::filesystem::path &programDir);

} // namespace calidarix
