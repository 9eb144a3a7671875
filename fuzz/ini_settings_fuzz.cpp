// Fuzz target of the start-up settings reader: any "Calidarix.ini" is read into the installation
// settings without a crash, and what it hands on keeps the promises of mainwindow/ini_settings.h:
//   - frame and scan sizes lie in 1 .. kMaxFrameSide, aspects and head turn counts are at least 1,
//     the strip's line count lies in 1 .. 65535, the drive is one letter and the parallel port's
//     status and control ports follow its base;
//   - every real is a number (neither NaN nor infinite);
//   - the curves in use are the first range's, the second curve is used only when all its three
//     values are set, and an amplification of 0 is filled from range 1's;
//   - a successful load saw the camera's width key, and a frame size it accepted is the file's own;
//   - service mode is on exactly when the marker file exists;
//   - a second load of the same bytes gives the same settings and the same result.
// Bit 0 of the first byte puts the "service.mode" marker beside the file.

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_require.h"
#include "mainwindow/ini_settings.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace calidarix;
using fuzz::Require;

bool Finite(const TCalibrationSet &c) {
  for (double v : {c.Exp1A, c.Exp1B, c.Exp2A, c.Exp2B, c.Exp3A, c.Exp3B, c.Signal10, c.Signal20, c.Signal30})
    if (!std::isfinite(v))
      return false;
  return true;
}

// Reals compare by their bits, so that a NaN would count as equal to itself (and still be caught by
// the finiteness checks instead).
bool SameReal(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Finite(const TRangeCurves &c) {
  for (double v : {c.Exp_A, c.Exp_B, c.Exp2_A, c.Exp2_B, c.Exp3_A, c.Exp3_B, c.Signal0, c.Signal20,
                   c.Signal30, c.Exp_AL, c.Exp_BL, c.Signal0L})
    if (!std::isfinite(v))
      return false;
  return true;
}

bool SameCurves(const TCalibrationSet &a, const TCalibrationSet &b) {
  return SameReal(a.Exp1A, b.Exp1A) && SameReal(a.Exp1B, b.Exp1B) && SameReal(a.Exp2A, b.Exp2A) &&
         SameReal(a.Exp2B, b.Exp2B) && SameReal(a.Exp3A, b.Exp3A) && SameReal(a.Exp3B, b.Exp3B) &&
         SameReal(a.Signal10, b.Signal10) && SameReal(a.Signal20, b.Signal20) &&
         SameReal(a.Signal30, b.Signal30);
}

template <typename T> bool SameValue(const T &a, const T &b) {
  return a == b;
}
bool SameValue(double a, double b) {
  return SameReal(a, b);
}

bool SameRangeCurves(const TRangeCurves &a, const TRangeCurves &b) {
  bool same = true;
  ForEachCurveValue([&same](const auto &x, const auto &y) { same = same && SameValue(x, y); }, a, b);
  return same;
}

bool SameWorking(const TWorkingCalibration &a, const TWorkingCalibration &b) {
  bool same = true;
  ForEachWorkingValue([&same](const auto &x, const auto &y) { same = same && SameValue(x, y); }, a, b);
  return same;
}

bool SameHead(const THeadGeometry &a, const THeadGeometry &b) {
  return a.ScanArcH == b.ScanArcH && a.ScanArcV == b.ScanArcV && a.RatioHor == b.RatioHor &&
         a.RatioHorTurns == b.RatioHorTurns && a.RatioVer == b.RatioVer &&
         a.RatioVerTurns == b.RatioVerTurns && a.HorizonCorrection == b.HorizonCorrection &&
         a.FrameTilt == b.FrameTilt && a.Nonorthogonality == b.Nonorthogonality &&
         a.StripHeel == b.StripHeel && a.StripUp == b.StripUp && a.StripDown == b.StripDown &&
         a.StripLinesCount == b.StripLinesCount && a.StripHiSpeed == b.StripHiSpeed &&
         a.StripLoSpeed == b.StripLoSpeed && a.HorStep == b.HorStep && a.VerStep == b.VerStep &&
         a.ColumnPriority == b.ColumnPriority && a.LeftToRight == b.LeftToRight &&
         a.TopToBottom == b.TopToBottom;
}

bool SameCamera(const IniCameraSettings &a, const IniCameraSettings &b) {
  return a.CameraInterfaceType == b.CameraInterfaceType && a.CameraNo == b.CameraNo &&
         a.LptPortBase == b.LptPortBase && a.LptDataPort == b.LptDataPort &&
         a.LptStatusPort == b.LptStatusPort && a.LptControlPort == b.LptControlPort &&
         a.BlindLevel == b.BlindLevel && a.BlindRange == b.BlindRange && a.Level == b.Level &&
         a.Range == b.Range && a.VirLev == b.VirLev && SameReal(a.KLevel, b.KLevel) &&
         SameReal(a.Termo_A, b.Termo_A) && SameReal(a.Termo_B, b.Termo_B) && a.FrameWidth == b.FrameWidth &&
         a.FrameHeight == b.FrameHeight && a.ScanWidth == b.ScanWidth && a.ScanHeight == b.ScanHeight &&
         a.Speed == b.Speed && a.Set == b.Set && a.Sinus == b.Sinus && a.Sectors == b.Sectors &&
         a.Delay == b.Delay && a.Edge == b.Edge && a.Center == b.Center &&
         SameReal(a.Emissivity, b.Emissivity) && a.ScanPriority == b.ScanPriority &&
         SameReal(a.TermoDelta, b.TermoDelta) && a.AmplificationBand1 == b.AmplificationBand1 &&
         a.AmplificationBand2 == b.AmplificationBand2 && SameRangeCurves(a.Curves, b.Curves) &&
         SameCurves(a.Band1Coefficients, b.Band1Coefficients) &&
         SameCurves(a.Band2Coefficients, b.Band2Coefficients) && SameWorking(a.Working, b.Working);
}

bool SameSettings(const IniSettings &a, const IniSettings &b) {
  return a.FMetroMode == b.FMetroMode && a.FDriveLetter == b.FDriveLetter && a.FLimitOn == b.FLimitOn &&
         SameReal(a.FLimit, b.FLimit) && a.IniFlags == b.IniFlags &&
         a.DoubleFrameWidth == b.DoubleFrameWidth && a.AspectWidth == b.AspectWidth &&
         a.AspectHeight == b.AspectHeight && SameHead(a.Head, b.Head) && SameCamera(a.Camera, b.Camera) &&
         a.Service.ServiceMode == b.Service.ServiceMode &&
         a.Service.ServiceFunctionsVisible == b.Service.ServiceFunctionsVisible;
}

bool FrameSide(std::int32_t side) {
  return side >= 1 && side <= kMaxFrameSide;
}

// A frame size the load accepted is the file's own value when the file has the key.
bool FileSideMatches(const IniFile &ini, const char *section, const char *key, std::int32_t side) {
  if (!ini.ValueExists(section, key))
    return true;
  const auto value = ParseInteger(ini.ReadString(section, key, ""));
  return value && *value == side;
}

void CheckPromises(const IniFile &ini, const IniSettings &s, bool loaded, bool marker) {
  const IniCameraSettings &c = s.Camera;
  const THeadGeometry &h = s.Head;

  Require(FrameSide(c.FrameWidth) && FrameSide(c.FrameHeight));
  Require(FrameSide(c.ScanWidth) && FrameSide(c.ScanHeight));
  Require(s.AspectWidth >= 1 && s.AspectHeight >= 1);
  Require(h.RatioHorTurns >= 1 && h.RatioVerTurns >= 1);
  Require(h.StripLinesCount >= 1 && h.StripLinesCount <= 65535);
  Require(s.FDriveLetter.size() == 1 && s.FDriveLetter[0].isLetter() && s.FDriveLetter[0].unicode() < 128);
  Require(c.LptPortBase <= 0xFFFD && c.LptDataPort == c.LptPortBase && c.LptStatusPort == c.LptPortBase + 1 &&
          c.LptControlPort == c.LptPortBase + 2);

  for (double v : {s.FLimit, c.KLevel, c.Termo_A, c.Termo_B, c.Emissivity, static_cast<double>(c.TermoDelta)})
    Require(std::isfinite(v));
  Require(Finite(c.Curves) && Finite(c.Band1Coefficients) && Finite(c.Band2Coefficients));

  const TWorkingCalibration &w = c.Working;
  Require(w.CurExpA == c.Curves.Exp_A && w.CurExpB == c.Curves.Exp_B && w.CurSignal0 == c.Curves.Signal0);
  Require(w.CurBand1ExpA == c.Band1Coefficients.Exp1A && w.CurBand2ExpA == c.Band2Coefficients.Exp1A);
  if (w.TwoCurves)
    Require(w.CurExpAL != 0.0 && w.CurExpBL != 0.0 && w.CurSignal0L != 0.0);
  else
    Require(w.CurExpAL == 0.0 && w.CurExpBL == 0.0 && w.CurSignal0L == 0.0);
  for (const auto &a : {c.Curves.Amplification, c.AmplificationBand2})
    Require(a[2] != 0 || a[0] == 0);

  Require(s.Service.ServiceMode == marker && s.Service.ServiceFunctionsVisible == marker);
  if (!ini.SectionExists("METRO"))
    Require(!s.FMetroMode);

  if (loaded) {
    // The set-up's camera number chooses the camera; the parallel port's section has its own.
    if (ini.ReadInteger("SETUP", "CameraNo", 0) == 0) {
      Require(ini.ValueExists("CAMERA PARAMETERS", "ScanWidth"));
      Require(FileSideMatches(ini, "CAMERA PARAMETERS", "ScanWidth", c.FrameWidth));
      Require(FileSideMatches(ini, "CAMERA PARAMETERS", "ScanHeight", c.FrameHeight));
    } else {
      Require(ini.ValueExists("SETUP", "Width") || c.CameraInterfaceType == 256);
      Require(FileSideMatches(ini, "SETUP", "Width", c.FrameWidth));
      Require(FileSideMatches(ini, "SETUP", "Height", c.FrameHeight));
      Require(c.ScanWidth <= c.FrameWidth && c.ScanHeight <= c.FrameHeight);
      Require(c.Delay[0] == c.Delay[1] && c.Edge[0] == c.Edge[1] && c.Center[0] == c.Center[1]);
      Require(s.DoubleFrameWidth == ((s.IniFlags & 0x02) != 0));
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 0);
  const std::filesystem::path iniPath = fuzz::WriteInputFile("Calidarix.ini", input.File).toStdString();

  // The program folder: its own, so that the marker never lies beside another target's files.
  static test::TempDir programDir;
  const bool marker = (data[0] & 1) != 0;
  const std::filesystem::path markerPath = programDir.file("service.mode");
  if (marker)
    test::WriteText(markerPath, "\n");
  else
    std::filesystem::remove(markerPath);

  IniSettings first;
  const bool loaded = LoadIniSettings(iniPath, programDir.path(), first);
  const IniFile ini(iniPath);
  CheckPromises(ini, first, loaded, marker);

  IniSettings second;
  Require(LoadIniSettings(iniPath, programDir.path(), second) == loaded);
  Require(SameSettings(first, second));
  return 0;
}
