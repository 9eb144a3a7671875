#include "mainwindow/ini_settings.h"

#include "acquisition/camera_ini.h"
#include "platform/checked_number.h"
#include "platform/numbers.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <variant>

namespace calidarix {
namespace fs = std::filesystem;

namespace {

constexpr const char *kMetro = "METRO";
constexpr const char *kSetup = "SETUP";
constexpr const char *kCameraParameters = "CAMERA PARAMETERS";
constexpr const char *kTemperatureMeasurements = "TEMPERATURE MEASUREMENTS";

// The start-up defaults of the curves (A and B of ranges 1 to 3, then the offsets), which are not the
// calibration form's.
constexpr TCalibrationSet kParallelPortCurves{.Exp1A = 200000.0,
                                              .Exp1B = 3000.0,
                                              .Exp2A = 500.0,
                                              .Exp2B = 3000.0,
                                              .Exp3A = 700.0,
                                              .Exp3B = 3000.0,
                                              .Signal10 = -6.0,
                                              .Signal20 = -0.1,
                                              .Signal30 = 3.0};
constexpr TCalibrationSet kNetworkCurves{.Exp1A = 60000000.0,
                                         .Exp1B = 3000.0,
                                         .Exp2A = 400000.0,
                                         .Exp2B = 3000.0,
                                         .Exp3A = 150000.0,
                                         .Exp3B = 4000.0,
                                         .Signal10 = 500.0,
                                         .Signal20 = 2000.0,
                                         .Signal30 = 2400.0};

bool IsDualBand(std::int32_t type) {
  return type == 64 || type == 257;
}

// A real narrowed to single precision; values beyond its range stay at its largest value instead
// of becoming undefined.
float NarrowToFloat(double v) {
  constexpr double limit = std::numeric_limits<float>::max();
  if (v > limit)
    return std::numeric_limits<float>::max();
  if (v < -limit)
    return -std::numeric_limits<float>::max();
  return static_cast<float>(v);
}

// The converters of the parallel-port cameras count in 1/256 steps. A curve value too large to scale
// stays a number: it counts as missing and gives the scaled default.
void ScaleToConverterSteps(double &value, double fallback) {
  const double scaled = value * 256.0;
  value = std::isfinite(scaled) ? scaled : fallback * 256.0;
}

// How a value is written in the file, and so how it is read.
enum class IniType {
  Integer,   // 32-bit signed
  Byte,      // the low 8 bits of an integer
  Word,      // the low 16 bits of an integer
  Boolean,   // an integer, 0 false and anything else true
  Real,      // "." as the decimal separator whatever the locale
  FrameSide, // an integer; a value outside its range makes the camera unusable
  Device,    // an integer the camera or the head gets in a byte or a word: beyond the row's range (what
             // the device takes) it reads as the nearer end, and is told
};

// The one field that holds a value: a member of the settings, of the camera's, of the camera's curves
// or of the head's geometry.
using IniField = std::variant<
    bool IniSettings::*, std::int32_t IniSettings::*, double IniSettings::*,
    std::int32_t IniCameraSettings::*, std::uint8_t IniCameraSettings::*, double IniCameraSettings::*,
    float IniCameraSettings::*, std::array<std::int32_t, 3> IniCameraSettings::*,
    std::array<std::uint16_t, 3> IniCameraSettings::*, std::array<std::uint8_t, 3> IniCameraSettings::*,
    double TRangeCurves::*, std::array<std::uint8_t, 3> TRangeCurves::*, std::int32_t THeadGeometry::*,
    std::uint16_t THeadGeometry::*, bool THeadGeometry::*>;

// A plain value of the file: where it is, how it is written, what a missing one reads as, the range it
// takes (a value outside it, or one that does not convert, counts as missing, but for a device's value;
// only integers have one) and its field.
struct IniRow {
  const char *Section;
  const char *Key;
  IniType Type;
  double Default;
  std::optional<TNumberRange> Range;
  IniField Field;
  std::size_t Element = 0; // the element of an array field
};

constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
// A side of the display aspect, which is their ratio.
constexpr TNumberRange kAspectSide{1, kInt32Max, true};
constexpr TNumberRange kFrameSides{1, kMaxFrameSide, true};
// A count of whole head turns.
constexpr TNumberRange kTurns{1, kInt32Max, true};
// A strip's lines: a film frame's height is a 16-bit field.
constexpr TNumberRange kStripLines{1, 65535, true};
// What the devices take: bytes and words of their commands, the camera's four speeds, and the head's
// targets, 16-bit counts of 256 counter clicks about its centre.
constexpr TNumberRange kDeviceByte{0, 255, true};
constexpr TNumberRange kDeviceWord{0, 65535, true};
constexpr TNumberRange kCameraSpeeds{0, 3, true};
constexpr TNumberRange kHeadTargets{-32768, 32767, true};

using Prog = IniSettings;
using Cam = IniCameraSettings;
using Curve = TRangeCurves;
using H = THeadGeometry;
using I = IniType;

// Read only when the file has the section.
constexpr IniRow kMetroRows[] = {
    {kMetro, "MetroMode", I::Byte, 1, {}, &Prog::FMetroMode},
    {kMetro, "AspectWidth", I::Integer, 256, kAspectSide, &Prog::AspectWidth},
    {kMetro, "AspectHeight", I::Integer, 216, kAspectSide, &Prog::AspectHeight},
};

// The head's geometry, and the camera number that chooses which camera's rows follow.
constexpr IniRow kSetupRows[] = {
    {kSetup, "ScanArcH", I::Word, 3600, {}, &H::ScanArcH},
    {kSetup, "ScanArcV", I::Word, 3240, {}, &H::ScanArcV},
    {kSetup, "RatioHor", I::Integer, 4049252, {}, &H::RatioHor},
    {kSetup, "RatioHorTurns", I::Integer, 4, kTurns, &H::RatioHorTurns},
    {kSetup, "RatioVer", I::Integer, 4049117, {}, &H::RatioVer},
    {kSetup, "RatioVerTurns", I::Integer, 4, kTurns, &H::RatioVerTurns},
    {kSetup, "HorizonCorrection", I::Integer, 3000, {}, &H::HorizonCorrection},
    {kSetup, "FrameTilt", I::Integer, 0, {}, &H::FrameTilt},
    {kSetup, "Nonorthogonality", I::Integer, 0, {}, &H::Nonorthogonality},
    {kSetup, "StripHeel", I::Integer, 0, {}, &H::StripHeel},
    {kSetup, "StripUp", I::Device, 250, kHeadTargets, &H::StripUp},
    {kSetup, "StripDown", I::Device, -250, kHeadTargets, &H::StripDown},
    {kSetup, "StripLinesCount", I::Integer, 2048, kStripLines, &H::StripLinesCount},
    {kSetup, "StripHiSpeed", I::Device, 127, kDeviceByte, &H::StripHiSpeed},
    {kSetup, "StripLoSpeed", I::Device, 65, kDeviceByte, &H::StripLoSpeed},
    {kSetup, "HorStep", I::Integer, 197, {}, &H::HorStep},
    {kSetup, "VerStep", I::Integer, 123, {}, &H::VerStep},
    {kSetup, "ColumnPriority", I::Boolean, 1, {}, &H::ColumnPriority},
    {kSetup, "LeftToRight", I::Boolean, 0, {}, &H::LeftToRight},
    {kSetup, "TopToBottom", I::Boolean, 0, {}, &H::TopToBottom},
    {kSetup, "CameraNo", I::Integer, 0, {}, &Cam::CameraNo},
};

// Camera number 0: the parallel-port camera, with a number and a type of its own.
constexpr IniRow kParallelPortRows[] = {
    {kCameraParameters, "CameraNo", I::Integer, 0, {}, &Cam::CameraNo},
    {kCameraParameters, "CameraType", I::Integer, 16, {}, &Cam::CameraInterfaceType},
    {kCameraParameters, "ScanWidth", I::FrameSide, 320, kFrameSides, &Cam::FrameWidth},
    {kCameraParameters, "ScanHeight", I::FrameSide, 120, kFrameSides, &Cam::FrameHeight},
    {kCameraParameters, "BlindLevel", I::Device, 200, kDeviceByte, &Cam::BlindLevel},
    {kCameraParameters, "BlindRange", I::Device, 20, kDeviceByte, &Cam::BlindRange},
    {kCameraParameters, "Level", I::Device, 190, kDeviceByte, &Cam::Level},
    {kCameraParameters, "Range", I::Device, 40, kDeviceByte, &Cam::Range},
    {kCameraParameters, "VirLev", I::Device, 208, kDeviceByte, &Cam::VirLev},
    {kTemperatureMeasurements, "KLevel", I::Real, 16.0, {}, &Cam::KLevel},
    {kTemperatureMeasurements, "Termo_A", I::Real, 0.196, {}, &Cam::Termo_A},
    {kTemperatureMeasurements, "Termo_B", I::Real, -10.0, {}, &Cam::Termo_B},
};

// Any other camera number: a network camera. Its type is read first, since it decides whether the
// camera's other rows are read at all; its number is the one of the set-up rows.
constexpr IniRow kNetworkCameraType{kSetup, "CameraType", I::Integer, 32, {}, &Cam::CameraInterfaceType};
constexpr IniRow kNetworkRows[] = {
    {kSetup, "Speed", I::Device, 2, kCameraSpeeds, &Cam::Speed},
    {kSetup, "Width", I::FrameSide, 320, kFrameSides, &Cam::ScanWidth},
    {kSetup, "Height", I::FrameSide, 120, kFrameSides, &Cam::ScanHeight},
    {kSetup, "Set", I::Device, 2500, kDeviceWord, &Cam::Set, 0},
    {kSetup, "Sinus", I::Integer, 0, {}, &Cam::Sinus},
    {kSetup, "Sectors", I::Integer, 15, {}, &Cam::Sectors},
    {kSetup, "Delay", I::Device, 32, kDeviceByte, &Cam::Delay, 1},
    {kSetup, "Edge", I::Device, 18, kDeviceByte, &Cam::Edge, 1},
    {kSetup, "Center", I::Device, 9, kDeviceByte, &Cam::Center, 1},
    {kSetup, "Delay2", I::Device, 0, kDeviceByte, &Cam::Delay, 2},
    {kSetup, "Edge2", I::Device, 0, kDeviceByte, &Cam::Edge, 2},
    {kSetup, "Center2", I::Device, 0, kDeviceByte, &Cam::Center, 2},
    {kSetup, "LimitOn", I::Boolean, 0, {}, &Prog::FLimitOn},
    {kSetup, "Limit", I::Real, 0.0, {}, &Prog::FLimit},
    {kSetup, "Exp_AL", I::Real, 0.0, {}, &Curve::Exp_AL},
    {kSetup, "Exp_BL", I::Real, 0.0, {}, &Curve::Exp_BL},
    {kSetup, "Signal0L", I::Real, 0.0, {}, &Curve::Signal0L},
    {kSetup, "Emissivity", I::Real, 1.0, {}, &Cam::Emissivity},
    {kSetup, "Flags", I::Integer, 0, {}, &Prog::IniFlags},
    {kSetup, "ScanPriority", I::Integer, 0, {}, &Cam::ScanPriority},
    {kSetup, "TermoDelta", I::Real, 0.4, {}, &Cam::TermoDelta},
    {kSetup, "Amplification", I::Device, 240, kDeviceByte, &Curve::Amplification, 0},
    {kSetup, "Amplification2", I::Device, 0, kDeviceByte, &Curve::Amplification, 1},
    {kSetup, "Amplification3", I::Device, 0, kDeviceByte, &Curve::Amplification, 2},
};

// The second band of a dual-band network camera.
constexpr IniRow kSecondBandRows[] = {
    {kSetup, "Set2", I::Device, 15000, kDeviceWord, &Cam::Set, 2},
    {kSetup, "Amplification12", I::Device, 240, kDeviceByte, &Cam::AmplificationBand2, 0},
    {kSetup, "Amplification22", I::Device, 0, kDeviceByte, &Cam::AmplificationBand2, 1},
    {kSetup, "Amplification32", I::Device, 0, kDeviceByte, &Cam::AmplificationBand2, 2},
};

template <typename Member> struct MemberType;
template <typename T, typename Owner> struct MemberType<T Owner::*> { using Type = T; };
// The values of a field: one, or each element of an array.
template <typename T> struct FieldValues {
  using Type = T;
  static constexpr std::size_t Count = 1;
};
template <typename T, std::size_t N> struct FieldValues<std::array<T, N>> {
  using Type = T;
  static constexpr std::size_t Count = N;
};

// Whether a row's value fits its field: the type reads into the field's values without loss, the
// element is one of the field's, and a range is given exactly where the type checks one.
constexpr bool RowFitsField(const IniRow &row) {
  const bool ranged =
      row.Type == IniType::Integer || row.Type == IniType::FrameSide || row.Type == IniType::Device;
  if (row.Range ? !ranged : row.Type == IniType::FrameSide || row.Type == IniType::Device)
    return false;
  return std::visit(
      [&row](auto member) {
        using Values = FieldValues<typename MemberType<decltype(member)>::Type>;
        using V = typename Values::Type;
        if (row.Element >= Values::Count)
          return false;
        switch (row.Type) {
        case IniType::Integer:
        case IniType::FrameSide:
          return std::is_same_v<V, std::int32_t>;
        case IniType::Byte:
          return std::is_same_v<V, std::uint8_t> || std::is_same_v<V, bool>;
        case IniType::Word:
          return std::is_same_v<V, std::uint16_t>;
        case IniType::Boolean:
          return std::is_same_v<V, bool>;
        case IniType::Device:
          if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>)
            return row.Range->Low >= static_cast<double>(std::numeric_limits<V>::min()) &&
                   row.Range->High <= static_cast<double>(std::numeric_limits<V>::max());
          else
            return false;
        case IniType::Real:
          return std::is_same_v<V, double> || std::is_same_v<V, float>;
        }
        return false;
      },
      row.Field);
}

template <std::size_t N> constexpr bool RowsFitFields(const IniRow (&rows)[N]) {
  for (const IniRow &row : rows)
    if (!RowFitsField(row))
      return false;
  return true;
}

static_assert(RowsFitFields(kMetroRows) && RowsFitFields(kSetupRows) && RowsFitFields(kParallelPortRows) &&
              RowFitsField(kNetworkCameraType) && RowsFitFields(kNetworkRows) &&
              RowsFitFields(kSecondBandRows));

// Reads rows into their fields, and remembers whether a frame size was out of its range.
class IniRowReader {
public:
  IniRowReader(const IniFile &ini, IniSettings &settings) : ini_(ini), settings_(settings) {}

  void Read(const IniRow &row) {
    std::visit([&](auto member) { Put(Value(Target(member), row.Element), ValueOf(row)); }, row.Field);
  }
  void Read(std::span<const IniRow> rows) {
    for (const IniRow &row : rows)
      Read(row);
  }

  bool BadFrameSize() const { return badFrameSize_; }

private:
  template <typename T> T &Target(T IniSettings::*member) { return settings_.*member; }
  template <typename T> T &Target(T IniCameraSettings::*member) { return settings_.Camera.*member; }
  template <typename T> T &Target(T TRangeCurves::*member) { return settings_.Camera.Curves.*member; }
  template <typename T> T &Target(T THeadGeometry::*member) { return settings_.Head.*member; }

  template <typename T> static T &Value(T &field, std::size_t) { return field; }
  template <typename T, std::size_t N> static T &Value(std::array<T, N> &field, std::size_t element) {
    return field[element];
  }

  // The row's type made the value fit the field (RowFitsField).
  static void Put(bool &field, double v) { field = v != 0.0; }
  static void Put(float &field, double v) { field = NarrowToFloat(v); }
  static void Put(double &field, double v) { field = v; }
  template <std::integral T> static void Put(T &field, double v) { field = static_cast<T>(v); }

  double ValueOf(const IniRow &row) {
    const auto fallback = static_cast<std::int32_t>(row.Default);
    switch (row.Type) {
    case IniType::Integer:
    case IniType::FrameSide:
      return row.Range ? Bounded(row) : ini_.ReadInteger(row.Section, row.Key, fallback);
    case IniType::Byte:
      return static_cast<std::uint8_t>(ini_.ReadInteger(row.Section, row.Key, fallback)); // low 8 bits kept
    case IniType::Word:
      return static_cast<std::uint16_t>(ini_.ReadInteger(row.Section, row.Key, fallback)); // low 16 bits kept
    case IniType::Boolean:
      return ini_.ReadBool(row.Section, row.Key, row.Default != 0.0);
    case IniType::Real:
      return ini_.ReadFloat(row.Section, row.Key, row.Default);
    case IniType::Device:
      return Nearest(row, ini_.ReadInteger(row.Section, row.Key, fallback));
    }
    return row.Default;
  }

  // A device's value within what the device takes; one beyond is told and read as the nearer end.
  double Nearest(const IniRow &row, std::int32_t value) {
    const TNumberRange &range = *row.Range;
    if (range.Contains(value))
      return value;
    const double nearest = std::clamp<double>(value, range.Low, range.High);
    settings_.Beyond << QStringLiteral("%1: [%2] %3=%4 is not what the device takes (%5 .. %6); %7 is used")
                            .arg(QString::fromStdString(ini_.FileName().string()),
                                 QString::fromLatin1(row.Section), QString::fromLatin1(row.Key))
                            .arg(value)
                            .arg(range.Low)
                            .arg(range.High)
                            .arg(nearest);
    return nearest;
  }

  // An integer that must lie in the row's range; a value outside (or one that does not convert)
  // counts as missing and gives the default.
  double Bounded(const IniRow &row) {
    if (!ini_.ValueExists(row.Section, row.Key))
      return row.Default;
    const auto value = ParseInteger(ini_.ReadString(row.Section, row.Key, ""));
    if (value && row.Range->Contains(static_cast<double>(*value)))
      return static_cast<double>(*value);
    if (row.Type == IniType::FrameSide)
      badFrameSize_ = true;
    return row.Default;
  }

  const IniFile &ini_;
  IniSettings &settings_;
  bool badFrameSize_ = false;
};

// A drive is one letter; anything else would name no folder, so it counts as missing.
QString DriveLetter(const std::string &text) {
  if (text.size() == 1 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    return QString::fromLatin1(text);
  return QStringLiteral("C");
}

void ReadMetro(const IniFile &ini, IniRowReader &rows, IniSettings &s) {
  if (!ini.SectionExists(kMetro)) {
    s.FMetroMode = false;
    return;
  }
  rows.Read(kMetroRows);
}

void ReadSetupCommon(const IniFile &ini, IniRowReader &rows, IniSettings &s) {
  s.FDriveLetter = DriveLetter(ini.ReadString(kSetup, "DriveLetter", "C"));
  rows.Read(kSetupRows);
}

// "PortBase" is hexadecimal text with or without its prefix: "378", "$378" and "0x378" all name port
// 888. Only those two prefixes are known: any other text gets "$" in front, so "0X378" reads as
// "$0X378", which is no number, and the port stays the default 888.
std::uint16_t PortBase(const IniFile &ini) {
  std::string text = ini.ReadString(kCameraParameters, "PortBase", "$378");
  if (!text.starts_with('$') && !text.starts_with("0x"))
    text.insert(0, 1, '$');
  const auto value = ParseInteger(text);
  if (value && *value >= 0 && *value <= 0xFFFD) // the status and control ports follow the base
    return static_cast<std::uint16_t>(*value);
  return 888;
}

// Returns false when the camera settings are unusable.
bool ReadParallelPortCamera(const IniFile &ini, IniRowReader &rows, IniCameraSettings &c) {
  if (!ini.ValueExists(kCameraParameters, "ScanWidth"))
    return false;
  c.LptPortBase = PortBase(ini);
  c.LptDataPort = c.LptPortBase;
  c.LptStatusPort = static_cast<std::uint16_t>(c.LptPortBase + 1);
  c.LptControlPort = static_cast<std::uint16_t>(c.LptPortBase + 2);
  rows.Read(kParallelPortRows);

  TCalibrationSet curves = ReadBandCoefficients(ini, kTemperatureMeasurements, 0, kParallelPortCurves);
  const TCalibrationSet &d = kParallelPortCurves;
  if (c.CameraInterfaceType == 8 || c.CameraInterfaceType == 16) {
    ScaleToConverterSteps(curves.Exp1A, d.Exp1A);
    ScaleToConverterSteps(curves.Exp2A, d.Exp2A);
    ScaleToConverterSteps(curves.Exp3A, d.Exp3A);
  }
  if (c.CameraInterfaceType == 16) {
    ScaleToConverterSteps(curves.Signal10, d.Signal10);
    ScaleToConverterSteps(curves.Signal20, d.Signal20);
    ScaleToConverterSteps(curves.Signal30, d.Signal30);
    c.TermoDelta = NarrowToFloat(c.Termo_B);
  }
  SetSingleBandCoefficients(c.Curves, curves);
  return true;
}

// An amplification of 0 for range 2 is a quarter of range 1's, for range 3 range 1's.
void FillAmplifications(std::array<std::uint8_t, 3> &a) {
  if (a[1] == 0)
    a[1] = static_cast<std::uint8_t>(a[0] / 4);
  if (a[2] == 0)
    a[2] = a[0];
}

// Returns false when the camera settings are unusable; `stop` tells that nothing more was read.
bool ReadNetworkCamera(const IniFile &ini, IniRowReader &rows, IniCameraSettings &c, bool &stop) {
  rows.Read(kNetworkCameraType);
  if (!ini.ValueExists(kSetup, "Width") && c.CameraInterfaceType != 256) {
    stop = true;
    return false;
  }
  const bool dual = IsDualBand(c.CameraInterfaceType);
  rows.Read(kNetworkRows);
  const TCalibrationSet firstBand = ReadBandCoefficients(ini, kSetup, 0, kNetworkCurves);
  SetSingleBandCoefficients(c.Curves, firstBand);
  FillAmplifications(c.Curves.Amplification);
  c.Working.CurAmplification = c.Curves.Amplification[0];
  if (dual) {
    rows.Read(kSecondBandRows);
    c.Set[1] = c.Set[0];
    c.Band1Coefficients = firstBand;
    TCalibrationSet band2Defaults = kNetworkCurves;
    band2Defaults.Exp3B = 3000.0;
    c.Band2Coefficients = ReadBandCoefficients(ini, kSetup, 1, band2Defaults);
    c.AmplificationBand1 = c.Curves.Amplification;
    FillAmplifications(c.AmplificationBand2);
    c.Working.CurAmplificationBand1 = c.AmplificationBand1[0];
    c.Working.CurAmplificationBand2 = c.AmplificationBand2[0];
  }
  c.FrameWidth = c.ScanWidth;
  c.FrameHeight = c.ScanHeight;
  return true;
}

void ApplyCurvesAndFlags(IniSettings &s) {
  IniCameraSettings &c = s.Camera;
  TWorkingCalibration &w = c.Working;
  const TRangeCurves &curves = c.Curves;
  w.CurExpA = curves.Exp_A;
  w.CurExpB = curves.Exp_B;
  w.CurSignal0 = curves.Signal0;
  w.TwoCurves = curves.Exp_AL != 0.0 && curves.Exp_BL != 0.0 && curves.Signal0L != 0.0;
  w.CurExpAL = w.TwoCurves ? curves.Exp_AL : 0.0;
  w.CurExpBL = w.TwoCurves ? curves.Exp_BL : 0.0;
  w.CurSignal0L = w.TwoCurves ? curves.Signal0L : 0.0;
  w.CurBand1ExpA = c.Band1Coefficients.Exp1A;
  w.CurBand1ExpB = c.Band1Coefficients.Exp1B;
  w.CurBand1Signal0 = c.Band1Coefficients.Signal10;
  w.CurBand2ExpA = c.Band2Coefficients.Exp1A;
  w.CurBand2ExpB = c.Band2Coefficients.Exp1B;
  w.CurBand2Signal0 = c.Band2Coefficients.Signal10;
  c.Delay[0] = c.Delay[1];
  c.Edge[0] = c.Edge[1];
  c.Center[0] = c.Center[1];
  // The frame buffer keeps the full size; only the scan is halved. A side of 1 stays 1.
  if (s.IniFlags & 0x80)
    c.ScanWidth = std::max(1, c.ScanWidth / 2);
  if (s.IniFlags & 0x40)
    c.ScanHeight = std::max(1, c.ScanHeight / 2);
  if (s.IniFlags & 0x02)
    s.DoubleFrameWidth = true;
}

} // namespace

void StartServiceMode(ServiceModeState &state) {
  state.ServiceMode = true;
  state.ServiceFunctionsVisible = true;
}

bool ServiceModeMarkerExists(const fs::path &programDir) {
  std::error_code error;
  return fs::exists(programDir / "service.mode", error);
}

bool LoadIniSettings(const fs::path &iniFile, const fs::path &programDir, IniSettings &s) {
  IniCameraSettings &c = s.Camera;
  c.CameraInterfaceType = 0;
  c.CameraNo = 0;
  c.CameraValuesRead = false;
  s.Head.StripUp = 300;
  s.Head.StripDown = -100;
  s.Head.HorStep = 120;
  s.Head.VerStep = 80;

  if (ServiceModeMarkerExists(programDir))
    StartServiceMode(s.Service);

  std::error_code error;
  if (!fs::is_regular_file(iniFile, error))
    return false;

  const IniFile ini(iniFile);
  IniRowReader rows(ini, s);
  ReadMetro(ini, rows, s);
  ReadSetupCommon(ini, rows, s);

  bool result = true;
  if (c.CameraNo == 0) {
    if (!ReadParallelPortCamera(ini, rows, c))
      return false;
  } else {
    bool stop = false;
    result = ReadNetworkCamera(ini, rows, c, stop);
    if (stop)
      return false;
  }
  ApplyCurvesAndFlags(s);
  c.CameraValuesRead = true;
  return result && !rows.BadFrameSize();
}

bool LoadIniSettings(IniSettings &settings) {
  return LoadIniSettings(ProgramIniPath(), ProgramDir(), settings);
}

} // namespace calidarix
