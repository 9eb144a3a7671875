#include "acquisition/camera_ini.h"

#include "acquisition/calibration_entries.h"
#include "acquisition/calibration_sets.h"
#include "acquisition/camera_log.h"
#include "acquisition/narrow_float.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <tuple>
#include <type_traits>
#include <variant>

namespace calidarix {

namespace {

struct SetKeys {
  const char *Suffix;
  const char *Amplification;
  std::int32_t AmplificationDefault;
  const char *ExpA;
  const char *ExpB;
  const char *Signal0;
};

constexpr SetKeys kSetKeys[kCalibrationSetCount] = {
    {"", "Amplification", 250, "Exp_A", "Exp_B", "Signal0"},
    {"2", "Amplification2", 50, "Exp2_A", "Exp2_B", "Signal20"},
    {"3", "Amplification3", 250, "Exp3_A", "Exp3_B", "Signal30"},
    {"12", "Amplification12", 250, "Exp1_A2", "Exp1_B2", "Signal102"},
    {"22", "Amplification22", 50, "Exp2_A2", "Exp2_B2", "Signal202"},
    {"32", "Amplification32", 250, "Exp3_A2", "Exp3_B2", "Signal302"},
};

constexpr double kExpADefault = 40000000.0;
constexpr double kExpBDefault = 3000.0;
constexpr double kSignal0Default = 1000.0;

constexpr std::int32_t kRawDefault = 2500;
constexpr double kNetDefault = 1500.0;
constexpr double kTemperatureDefault = 20.0;
constexpr double kBodyTemperatureDefault = 20.0;

std::string TableSection(int set) {
  return std::string(kCalibrationTableSection) + CalibrationSetSuffix(set);
}

std::string PointKey(const char *field, std::int32_t index) {
  return field + std::to_string(index);
}

// A run of writes that stops at the first refused one and remembers why.
class Writer {
public:
  Writer(IniFile &ini, QString *error) : ini_(ini), error_(error) {}

  bool Integer(const std::string &section, const std::string &key, std::int32_t v) {
    return ok_ && Check(ini_.WriteInteger(section, key, v), section, key);
  }
  bool Float(const std::string &section, const std::string &key, double v) {
    return ok_ && Check(ini_.WriteFloat(section, key, v), section, key);
  }
  bool Bool(const std::string &section, const std::string &key, bool v) {
    return ok_ && Check(ini_.WriteBool(section, key, v), section, key);
  }
  bool Value(const std::string &section, const std::string &key, std::int32_t v) {
    return Integer(section, key, v);
  }
  bool Value(const std::string &section, const std::string &key, double v) { return Float(section, key, v); }
  bool Value(const std::string &section, const std::string &key, bool v) { return Bool(section, key, v); }
  bool Delete(const std::string &section, const std::string &key) {
    return ok_ && Check(ini_.DeleteKey(section, key), section, key);
  }
  bool Ok() const { return ok_; }

private:
  bool Check(bool written, const std::string &section, const std::string &key) {
    if (!written) {
      ok_ = false;
      const QString text = QStringLiteral("Cannot write [%1] %2 to %3")
                               .arg(QString::fromStdString(section), QString::fromStdString(key),
                                    QString::fromStdString(ini_.FileName().string()));
      CameraLog(text);
      if (error_)
        *error_ = text;
    }
    return written;
  }

  IniFile &ini_;
  QString *error_;
  bool ok_ = true;
};

// An element of one of the camera state's per-speed arrays.
template <typename T> struct UnitElement {
  std::array<T, 3> TScanUnit::*Array;
  std::size_t Index;
};

using SetupField =
    std::variant<std::int32_t TScanUnit::*, std::uint8_t TScanUnit::*, bool TScanUnit::*, float TScanUnit::*,
                 double TScanUnit::*, UnitElement<std::int32_t>, UnitElement<std::uint16_t>>;

// What a value outside its row's range stands for.
enum class TBeyond {
  Missing, // nothing the field can hold: the default is read (or the field kept)
  Nearest, // more or less than the camera takes: the nearer end of the range is read
};

// A set-up key: its name, what a missing or unreadable value reads as, the values a read takes, and
// the one field of the camera state that holds it. The key's type is the field's: an integer, a byte
// or a 16-bit word, a Boolean, a double, or a float (narrowed from the double stored, written as the
// float's value). The keys that go to the camera in a byte or a word have the range the camera takes.
struct SetupRow {
  const char *Key;
  // Nullopt: the value only replaces the field when the file holds one that converts, so that a save
  // after the read never writes a made-up camera into the file.
  std::optional<double> Default;
  std::optional<TNumberRange> Range;
  TBeyond Beyond;
  SetupField Field;
  // Nearest: what a value above the range reads as, when not its high end.
  std::optional<double> Above = std::nullopt;
};

using U = TScanUnit;
constexpr std::nullopt_t kKept = std::nullopt;
constexpr std::nullopt_t kAny = std::nullopt;
constexpr TBeyond kMissing = TBeyond::Missing;
constexpr TBeyond kNearest = TBeyond::Nearest;

// Read and written in this order.
constexpr SetupRow kSetupRows[] = {
    {"CameraNo", kKept, kCameraNumberEntry, kNearest, &U::CameraNo},
    {"CameraType", kKept, kAny, kMissing, &U::CameraInterfaceType},
    {"Speed", 2, kSpeedEntry, kNearest, &U::Speed},
    // A scan side outside this range would break the frame buffers.
    {"Width", 320, kScanSideEntry, kMissing, &U::ScanWidth},
    {"Height", 120, kScanSideEntry, kMissing, &U::ScanHeight},
    {"Set", 2500, kSetEntry, kNearest, UnitElement<std::uint16_t>{&U::Set, 0}},
    // 255 asks for line mode, another way of scanning, which no count above it meant.
    {"Sectors", 16, kSectorCountEntry, kNearest, &U::Sectors, kLineModeSectors - 1},
    {"Delay", 16, kScannerByteEntry, kNearest, UnitElement<std::int32_t>{&U::Delay, 0}},
    {"Edge", 16, kScannerByteEntry, kNearest, UnitElement<std::int32_t>{&U::Edge, 0}},
    {"Center", 4, kScannerByteEntry, kNearest, UnitElement<std::int32_t>{&U::Center, 0}},
    {"TermoDelta", 0.0, kAny, kMissing, &U::TermoDelta},
    {"RefPoint", -100.0, kAny, kMissing, &U::RefPoint},
    {"isRefPoint", 0, kAny, kMissing, &U::isRefPoint},
    {"Emissivity", 1.0, kAny, kMissing, &U::Emissivity},
    {"Ambient", 25.0, kAny, kMissing, &U::Ambient},
};

// The values the camera last reported, written after the set-up when they moved.
struct LiveRow {
  const char *Key;
  std::uint8_t TLiveValues::*Field;
};

constexpr LiveRow kLiveRows[] = {
    {"Resonans", &TLiveValues::Resonans}, {"Amplitude", &TLiveValues::Amplitude},
    {"UKadr1", &TLiveValues::UKadr1},     {"UKadr2", &TLiveValues::UKadr2},
    {"UKadr3", &TLiveValues::UKadr3},
};

template <typename Unit, typename Field> decltype(auto) FieldOf(Unit &unit, const Field &field) {
  if constexpr (requires { field.Array; })
    return (unit.*field.Array)[field.Index];
  else
    return (unit.*field);
}

// Only integers have a range, and only fields of as many bits take all of it.
constexpr bool RowFitsField(const SetupRow &row) {
  return std::visit(
      [&row](const auto &field) {
        using Field = std::remove_cvref_t<decltype(FieldOf(std::declval<TScanUnit &>(), field))>;
        if (!row.Range)
          return true;
        if constexpr (std::is_integral_v<Field> && !std::is_same_v<Field, bool>)
          return row.Range->Low >= static_cast<double>(std::numeric_limits<Field>::min()) &&
                 row.Range->High <= static_cast<double>(std::numeric_limits<Field>::max());
        else
          return false;
      },
      row.Field);
}

static_assert(std::ranges::all_of(kSetupRows, RowFitsField));

// The type a field's value is stored as in the file.
template <typename T>
using StoredAs = std::conditional_t<std::is_same_v<T, bool>, bool,
                                    std::conditional_t<std::is_floating_point_v<T>, double, std::int32_t>>;

template <typename Stored> Stored ReadStored(const IniFile &ini, const char *key, Stored fallback) {
  if constexpr (std::is_same_v<Stored, bool>)
    return ini.ReadBool(kSetupSection, key, fallback);
  else if constexpr (std::is_same_v<Stored, double>)
    return ini.ReadFloat(kSetupSection, key, fallback);
  else
    return ini.ReadInteger(kSetupSection, key, fallback);
}

// Tells where a value of the file lay outside what the camera takes, and what was read instead.
void TellBeyond(const IniFile &ini, const char *key, std::int32_t stored, const TNumberRange &range,
                const QString &used, QStringList *told) {
  const QString text = QStringLiteral("%1: [%2] %3=%4 is not what the camera takes (%5 .. %6); %7 is used")
                           .arg(QString::fromStdString(ini.FileName().string()),
                                QString::fromLatin1(kSetupSection), QString::fromLatin1(key))
                           .arg(stored)
                           .arg(range.Low)
                           .arg(range.High)
                           .arg(used);
  CameraLog(text);
  if (told)
    told->append(text);
}

// The row's value, or nullopt when it leaves the field as it is.
template <typename Stored>
std::optional<Stored> ReadRow(const IniFile &ini, const SetupRow &row, QStringList *told) {
  std::optional<Stored> v;
  if (row.Default) {
    v = ReadStored(ini, row.Key, static_cast<Stored>(*row.Default));
  } else if (ini.ValueExists(kSetupSection, row.Key)) {
    // Two reads with different defaults agree only when the stored text converts.
    const Stored a = ReadStored(ini, row.Key, Stored{0});
    if (a == ReadStored(ini, row.Key, Stored{1}))
      v = a;
  }
  if constexpr (std::is_same_v<Stored, std::int32_t>) {
    if (!v || !row.Range || row.Range->Contains(*v))
      return v;
    const TNumberRange &range = *row.Range;
    if (row.Beyond == TBeyond::Nearest) {
      const auto nearest = static_cast<Stored>(*v < range.Low ? range.Low : row.Above.value_or(range.High));
      TellBeyond(ini, row.Key, *v, range, QString::number(nearest), told);
      return nearest;
    }
    const std::optional<Stored> fallback =
        row.Default ? std::optional<Stored>(static_cast<Stored>(*row.Default)) : std::nullopt;
    TellBeyond(ini, row.Key, *v, range,
               fallback ? QStringLiteral("the default %1").arg(*fallback)
                        : QStringLiteral("the value held before"),
               told);
    return fallback;
  } else {
    return v;
  }
}

void ReadSetupRow(const IniFile &ini, const SetupRow &row, TScanUnit &unit, QStringList *told) {
  std::visit(
      [&](const auto &field) {
        auto &target = FieldOf(unit, field);
        using Target = std::remove_reference_t<decltype(target)>;
        const std::optional<StoredAs<Target>> v = ReadRow<StoredAs<Target>>(ini, row, told);
        if (!v)
          return;
        if constexpr (std::is_same_v<Target, float>)
          target = NarrowToFloat(*v);
        else
          target = static_cast<Target>(*v);
      },
      row.Field);
}

bool WriteSetupRow(Writer &w, const SetupRow &row, const TScanUnit &unit) {
  return std::visit(
      [&](const auto &field) {
        using Value = std::remove_cvref_t<decltype(FieldOf(unit, field))>;
        return w.Value(kSetupSection, row.Key, static_cast<StoredAs<Value>>(FieldOf(unit, field)));
      },
      row.Field);
}

void LoadSetValues(const IniFile &ini, int set, TScanUnit &unit, QStringList *told) {
  const SetKeys &k = kSetKeys[set];
  TCalibrationSetValues values = CalibrationSetValues(unit, set);
  // The amplification goes to the camera in one byte.
  const std::int32_t amplification = ini.ReadInteger(kSetupSection, k.Amplification, k.AmplificationDefault);
  values.Amplification = static_cast<std::uint8_t>(std::clamp<std::int32_t>(amplification, 0, 255));
  if (values.Amplification != amplification)
    TellBeyond(ini, k.Amplification, amplification, kAmplificationEntry,
               QString::number(values.Amplification), told);
  values.ExpA = ini.ReadFloat(kSetupSection, k.ExpA, kExpADefault);
  values.ExpB = ini.ReadFloat(kSetupSection, k.ExpB, kExpBDefault);
  values.Signal0 = ini.ReadFloat(kSetupSection, k.Signal0, kSignal0Default);
}

bool SaveSetValues(Writer &w, int set, const TScanUnit &unit) {
  const SetKeys &k = kSetKeys[set];
  const TCalibrationSetData values = CalibrationSetData(unit, set);
  return w.Integer(kSetupSection, k.Amplification, values.Amplification) &&
         w.Float(kSetupSection, k.ExpA, values.ExpA) && w.Float(kSetupSection, k.ExpB, values.ExpB) &&
         w.Float(kSetupSection, k.Signal0, values.Signal0);
}

} // namespace

std::string CalibrationSetSuffix(int set) {
  return IsCalibrationSet(set) ? kSetKeys[set].Suffix : "";
}

TCalibrationSet ReadBandCoefficients(const IniFile &ini, const char *section, int band,
                                     const TCalibrationSet &defaults) {
  const SetKeys *k = &kSetKeys[band == 1 ? 3 : 0];
  TCalibrationSet c;
  c.Exp1A = ini.ReadFloat(section, k[0].ExpA, defaults.Exp1A);
  c.Exp1B = ini.ReadFloat(section, k[0].ExpB, defaults.Exp1B);
  c.Signal10 = ini.ReadFloat(section, k[0].Signal0, defaults.Signal10);
  c.Exp2A = ini.ReadFloat(section, k[1].ExpA, defaults.Exp2A);
  c.Exp2B = ini.ReadFloat(section, k[1].ExpB, defaults.Exp2B);
  c.Signal20 = ini.ReadFloat(section, k[1].Signal0, defaults.Signal20);
  c.Exp3A = ini.ReadFloat(section, k[2].ExpA, defaults.Exp3A);
  c.Exp3B = ini.ReadFloat(section, k[2].ExpB, defaults.Exp3B);
  c.Signal30 = ini.ReadFloat(section, k[2].Signal0, defaults.Signal30);
  return c;
}

void LoadParamsData(const IniFile *ini, TScanUnit &unit, QStringList *told) {
  if (!ini)
    return;
  for (const SetupRow &row : kSetupRows)
    ReadSetupRow(*ini, row, unit, told);
}

void LoadCalibrData(const IniFile *ini, int set, TScanUnit &unit, TCalibrationTable &table,
                    QStringList *told) {
  if (!ini || !IsCalibrationSet(set))
    return;
  LoadSetValues(*ini, set, unit, told);
  const TCalibrationSetValues values = CalibrationSetValues(unit, set);
  CalibrAmplification = values.Amplification;
  CalibrExpA = values.ExpA;
  CalibrExpB = values.ExpB;
  CalibrSignal0 = values.Signal0;

  const std::string section = TableSection(set);
  const std::string countKey = "NumPoints" + CalibrationSetSuffix(set);
  const std::int32_t stored = ini->ReadInteger(section, countKey, 0);
  if (stored > kMaxCalibrationPoints) {
    CameraLog(QStringLiteral("Calibration table %1 holds %2 points; the first %3 are read")
                  .arg(QString::fromStdString(section))
                  .arg(stored)
                  .arg(kMaxCalibrationPoints));
  }
  table.Resize(stored);
  for (std::int32_t i = 1; i <= table.FPointCount; ++i) {
    TCalibrPoint &p = table.FCalibrPoints[i];
    p.RawSignal = ini->ReadInteger(section, PointKey("D", i), kRawDefault);
    p.NetSignal = ini->ReadFloat(section, PointKey("S", i), kNetDefault);
    p.Temperature = ini->ReadFloat(section, PointKey("T", i), kTemperatureDefault);
    p.BodyTemperature = ini->ReadFloat(section, PointKey("TD", i), kBodyTemperatureDefault);
  }
}

bool SaveParamsData(IniFile *ini, const TScanUnit &unit, const TLiveValues &live, bool &liveValuesChanged,
                    QString *error) {
  if (!ini)
    return true;
  Writer w(*ini, error);
  for (const SetupRow &row : kSetupRows) {
    if (!WriteSetupRow(w, row, unit))
      return false;
  }
  if (liveValuesChanged) {
    liveValuesChanged = false;
    for (const LiveRow &row : kLiveRows) {
      if (!w.Integer(kSetupSection, row.Key, live.*row.Field))
        return false;
    }
  }
  return true;
}

bool SaveCalibrData(IniFile *ini, int set, TScanUnit &unit, const TCalibrationTable &table, QString *error) {
  if (!ini || !IsCalibrationSet(set))
    return true;
  TCalibrationSetValues values = CalibrationSetValues(unit, set);
  values.Amplification = CalibrAmplification;
  values.ExpA = CalibrExpA;
  values.ExpB = CalibrExpB;
  values.Signal0 = CalibrSignal0;

  // Hundreds of keys: written in one go, so that the file is written once, and a save that fails
  // leaves the file as it was.
  IniBatch batch(*ini);
  if (!batch.Began()) {
    const QString text = QStringLiteral("Cannot read %1 to save the calibration")
                             .arg(QString::fromStdString(ini->FileName().string()));
    CameraLog(text);
    if (error)
      *error = text;
    return false;
  }
  Writer w(*ini, error);
  if (!SaveSetValues(w, set, unit))
    return false;
  const std::string section = TableSection(set);
  const std::int32_t count =
      std::clamp(table.FPointCount, 0, static_cast<std::int32_t>(table.FCalibrPoints.size()) - 1);
  if (!w.Integer(section, "NumPoints" + CalibrationSetSuffix(set), count))
    return false;
  for (std::int32_t i = 1; i <= count; ++i) {
    const TCalibrPoint &p = table.FCalibrPoints[i];
    if (!w.Integer(section, PointKey("D", i), p.RawSignal) ||
        !w.Float(section, PointKey("S", i), p.NetSignal) ||
        !w.Float(section, PointKey("T", i), p.Temperature) ||
        !w.Float(section, PointKey("TD", i), p.BodyTemperature))
      return false;
  }
  // Points the table no longer has, up to the first gap in the stored numbering.
  for (std::int32_t i = count + 1; ini->ValueExists(section, PointKey("D", i)); ++i) {
    if (!w.Delete(section, PointKey("D", i)) || !w.Delete(section, PointKey("S", i)) ||
        !w.Delete(section, PointKey("T", i)) || !w.Delete(section, PointKey("TD", i)))
      return false;
  }
  if (!batch.Commit()) {
    const QString text =
        QStringLiteral("Cannot write [%1] to %2")
            .arg(QString::fromStdString(section), QString::fromStdString(ini->FileName().string()));
    CameraLog(text);
    if (error)
      *error = text;
    return false;
  }
  return true;
}

bool SaveRangeKeys(IniFile *ini, const TScanUnit &unit, QString *error) {
  if (!ini)
    return true;
  Writer w(*ini, error);
  for (int set = 0; set < 3; ++set) {
    if (!SaveSetValues(w, set, unit))
      return false;
  }
  return true;
}

TIniTransfer ExportCalibration(const IniFile &program, IniFile &chosen, const TScanUnit &unit,
                               const TLiveValues &live, bool liveValuesChanged, QString *error) {
  // The flag is the program file's: its next save still writes the live values.
  if (!SaveParamsData(&chosen, unit, live, liveValuesChanged, error))
    return TIniTransfer::WriteFailed;
  // Each set passes through copies of the camera state and the table, and the form's curve is put
  // back after, so that nothing the form holds unsaved is replaced by the file's version.
  const std::tuple curve{CalibrAmplification, CalibrExpA, CalibrExpB, CalibrSignal0};
  TScanUnit copy = unit;
  TCalibrationTable table;
  TIniTransfer result = TIniTransfer::Done;
  for (int set = 0; set < kCalibrationSetCount; ++set) {
    LoadCalibrData(&program, set, copy, table);
    if (!SaveCalibrData(&chosen, set, copy, table, error)) {
      result = TIniTransfer::WriteFailed;
      break;
    }
  }
  std::tie(CalibrAmplification, CalibrExpA, CalibrExpB, CalibrSignal0) = curve;
  return result;
}

TIniTransfer ImportCalibration(IniFile &program, const IniFile &chosen, int currentTab, TScanUnit &unit,
                               TCalibrationTable &table, const TLiveValues &live, bool &liveValuesChanged,
                               QString *error, QStringList *told) {
  if (chosen.ReadInteger(kSetupSection, "CameraNo", -1) == -1) {
    if (error)
      *error = QStringLiteral("Wrong Driver");
    return TIniTransfer::WrongDriver;
  }
  TIniTransfer result = TIniTransfer::Done;
  LoadParamsData(&chosen, unit, told);
  if (!SaveParamsData(&program, unit, live, liveValuesChanged, error)) {
    result = TIniTransfer::WriteFailed;
  } else {
    for (int set = 0; set < kCalibrationSetCount; ++set) {
      LoadCalibrData(&chosen, set, unit, table, told);
      if (!SaveCalibrData(&program, set, unit, table, error)) {
        result = TIniTransfer::WriteFailed;
        break;
      }
    }
  }
  LoadCalibrData(&program, currentTab, unit, table);
  return result;
}

} // namespace calidarix
