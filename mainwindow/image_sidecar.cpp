#include "mainwindow/image_sidecar.h"

#include "platform/atomic_file.h"
#include "platform/checked_number.h"
#include "platform/inifile.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/paths.h"

#include <algorithm>
#include <limits>
#include <map>
#include <system_error>
#include <type_traits>
#include <variant>

namespace calidarix {
namespace fs = std::filesystem;

namespace {

// The sidecar to use for an image: an existing one in any letter case, else the formed name. Empty
// when the image has no name or the sidecar would be the image itself.
std::optional<fs::path> SidecarPath(const QString &imageFile) {
  if (imageFile.isEmpty())
    return std::nullopt;
  const fs::path image = QtFileSystemPath(imageFile);
  const fs::path formed = QtFileSystemPath(SidecarFileName(imageFile));
  if (formed == image)
    return std::nullopt;
  std::string base = image.string();
  base.pop_back();
  fs::path found = FindFileWithExtension(fs::path(base), "i").value_or(formed);
  if (SameFile(found, image))
    return std::nullopt;
  return found;
}

std::string UpperAscii(std::string text) {
  for (char &c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// One section's values by key (ASCII letters compared without case; the first key of a name wins).
class Section {
public:
  Section(const IniFile &ini, const char *name) {
    for (auto &[key, value] : ini.ReadSectionValues(name))
      values_.emplace(UpperAscii(key), std::move(value));
  }

  bool Empty() const { return values_.empty(); }

  std::int32_t Int(const std::string &key, std::int32_t fallback) const {
    const auto it = values_.find(UpperAscii(key));
    if (it == values_.end())
      return fallback;
    const auto value = ParseInteger(it->second);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
      return fallback;
    return static_cast<std::int32_t>(*value);
  }
  std::uint8_t Byte(const std::string &key, std::int32_t fallback) const {
    return static_cast<std::uint8_t>(Int(key, fallback)); // low 8 bits kept
  }

private:
  std::map<std::string, std::string> values_;
};

// The "[PALETTE]" values, one row each in the order they are written: key, what a missing key reads as
// (the field's initial value in ImageSidecar), the range a value must lie in to be taken (one outside it
// reads as missing), and the field. A row's type is its field's: an int is a 32-bit signed number, a byte
// keeps the low 8 bits of one (300 arrives as 44), and a Boolean is any number but 0, written 1 or 0.
struct SidecarPaletteRow {
  const char *Key;
  std::int32_t Default;
  std::optional<TNumberRange> Range;
  std::variant<int ImageSidecar::*, std::uint8_t ImageSidecar::*, bool ImageSidecar::*> Field;
};

constexpr TNumberRange kSidecarPaletteSlot{0, kSidecarPaletteSlots - 1, true};

const SidecarPaletteRow kSidecarPaletteRows[] = {
    {"PalNumber", 0, kSidecarPaletteSlot, &ImageSidecar::PalNumber},
    {"IsoNumber", 3, kSidecarPaletteSlot, &ImageSidecar::IsoNumber},
    {"PalBeg", 0, std::nullopt, &ImageSidecar::PalBottom},
    {"PalEnd", 255, std::nullopt, &ImageSidecar::PalTop},
    {"IsoBeg", 0, std::nullopt, &ImageSidecar::IsoBottom},
    {"IsoEnd", 255, std::nullopt, &ImageSidecar::IsoTop},
    {"isPalInverted", 0, std::nullopt, &ImageSidecar::isPalInverted},
    {"isIsoInverted", 0, std::nullopt, &ImageSidecar::isIsoInverted},
    {"isIso", 0, std::nullopt, &ImageSidecar::isIso},
    {"isIsoColor", 1, std::nullopt, &ImageSidecar::isIsoColor},
    {"isIsoAuto", 1, std::nullopt, &ImageSidecar::isIsoAuto},
};

void ReadPaletteRow(const Section &section, const SidecarPaletteRow &row, ImageSidecar &s) {
  std::int32_t value = section.Int(row.Key, row.Default);
  if (row.Range && !row.Range->Contains(value))
    value = row.Default;
  std::visit(
      [&](auto field) {
        using Value = std::remove_reference_t<decltype(s.*field)>;
        s.*field = static_cast<Value>(value);
      },
      row.Field);
}

std::int64_t PaletteRowValue(const SidecarPaletteRow &row, const ImageSidecar &s) {
  return std::visit([&](auto field) { return static_cast<std::int64_t>(s.*field); }, row.Field);
}

std::int32_t Count(const Section &section, const char *key) {
  return std::clamp<std::int32_t>(section.Int(key, 0), 0, kMaxSidecarMarkers);
}

void Line(std::string &text, const std::string &key, std::int64_t value) {
  text += key;
  text += '=';
  text += std::to_string(value);
  text += '\n';
}

} // namespace

QString SidecarFileName(const QString &imageFile) {
  if (imageFile.isEmpty())
    return QString();
  QString name = imageFile;
  name[name.size() - 1] = QLatin1Char('i');
  return name;
}

std::string SidecarText(const ImageSidecar &s) {
  std::string text = "[PALETTE]\n";
  for (const SidecarPaletteRow &row : kSidecarPaletteRows)
    Line(text, row.Key, PaletteRowValue(row, s));
  text += "[POINTS]\n";
  Line(text, "PointsCount", static_cast<std::int64_t>(s.Points.size()));
  for (std::size_t i = 0; i < s.Points.size(); ++i) {
    const std::string p = "P" + std::to_string(i);
    Line(text, p + "X:", s.Points[i].X);
    Line(text, p + "Y:", s.Points[i].Y);
    Line(text, p + "DX:", s.Points[i].DX);
    Line(text, p + "DY:", s.Points[i].DY);
    Line(text, p + "P:", s.Points[i].Direction);
  }
  text += "[ARRAYS]\n";
  Line(text, "ArraysCount", static_cast<std::int64_t>(s.Areas.size()));
  for (std::size_t i = 0; i < s.Areas.size(); ++i) {
    const std::string a = "A" + std::to_string(i);
    Line(text, a + "L:", s.Areas[i].Left);
    Line(text, a + "T:", s.Areas[i].Top);
    Line(text, a + "R:", s.Areas[i].Right);
    Line(text, a + "B:", s.Areas[i].Bottom);
  }
  return text;
}

bool SaveImageSidecar(const QString &imageFile, const ImageSidecar &sidecar, SidecarState &state,
                      const SidecarWarning &warn) {
  if (imageFile.isEmpty() || state.FSidecarSaved)
    return false;
  const auto path = SidecarPath(imageFile);
  if (!path)
    return false;
  // Replacing the whole file drops keys the writer does not produce, a RANGE section among them.
  if (!WriteFileAtomically(*path, SidecarText(sidecar))) {
    const fs::path folder = path->parent_path();
    if (state.WarnedFolders.insert(folder).second && warn)
      warn(QStringLiteral("Unable to write to %1").arg(QtPathText(*path)));
    return false;
  }
  state.FSidecarSaved = true;
  return true;
}

bool LoadImageSidecar(const QString &imageFile, int width, int height, ImageSidecar &sidecar,
                      SidecarState &state) {
  const auto path = SidecarPath(imageFile);
  if (!path)
    return false;
  std::error_code error;
  if (!fs::is_regular_file(*path, error))
    return false;
  const std::uintmax_t size = fs::file_size(*path, error);
  if (error || size > kMaxSidecarBytes)
    return false;

  const IniFile ini(*path);
  const Section palette(ini, "PALETTE");
  const Section range(ini, "RANGE");
  const Section points(ini, "POINTS");
  const Section arrays(ini, "ARRAYS");

  ImageSidecar s;
  for (const SidecarPaletteRow &row : kSidecarPaletteRows)
    ReadPaletteRow(palette, row, s);

  if (!range.Empty()) {
    const SidecarLockRange lock{range.Int("LockMin", 0), range.Int("LockMax", 0)};
    if (lock.LockMin < lock.LockMax) // an empty or reversed range cannot be shown
      s.Range = lock;
  }

  const int lastColumn = std::max(0, width - 1);
  const int lastRow = std::max(0, height - 1);

  const std::int32_t pointCount = Count(points, "PointsCount");
  s.Points.resize(static_cast<std::size_t>(pointCount));
  for (std::int32_t i = 0; i < pointCount; ++i) {
    const std::string p = "P" + std::to_string(i);
    TPointRecord &point = s.Points[static_cast<std::size_t>(i)];
    point.X = std::clamp(points.Int(p + "X:", 0), 0, lastColumn);
    point.Y = std::clamp(points.Int(p + "Y:", 0), 0, lastRow);
    point.DX = points.Int(p + "DX:", 0);
    point.DY = points.Int(p + "DY:", 0);
    point.Direction = points.Byte(p + "P:", 0);
  }

  const std::int32_t areaCount = Count(arrays, "ArraysCount");
  s.Areas.resize(static_cast<std::size_t>(areaCount));
  for (std::int32_t i = 0; i < areaCount; ++i) {
    const std::string a = "A" + std::to_string(i);
    const std::int32_t l = std::clamp(arrays.Int(a + "L:", 0), 0, lastColumn);
    const std::int32_t t = std::clamp(arrays.Int(a + "T:", 0), 0, lastRow);
    const std::int32_t r = std::clamp(arrays.Int(a + "R:", 0), 0, lastColumn);
    const std::int32_t b = std::clamp(arrays.Int(a + "B:", 0), 0, lastRow);
    s.Areas[static_cast<std::size_t>(i)].SetRect(NormalizeRect({l, t, r, b}));
  }

  sidecar = std::move(s);
  state.FSidecarSaved = true;
  return true;
}

} // namespace calidarix
