#include "mainwindow/settings_table.h"

#include "thermogram/temperature_limits.h"

#include <stdexcept>

namespace calidarix {

namespace {

using S = RegistrySettings;
using P = TPaletteSlots;
using Kind = SettingType;
constexpr std::nullopt_t kUnchanged = std::nullopt;
constexpr std::nullopt_t kAny = std::nullopt;

// A whole byte: the palette windows' and slots' numbers.
constexpr TNumberRange kByteRange{0, 255, true};
constexpr TNumberRange kLanguageRange{0, 1, true};
constexpr TNumberRange kInt32Range{-kInt32High - 1, kInt32High, true};

const SettingRow kRows[] = {
    // The palette state: the start-up sequence puts its own start values over most of it, but all of
    // it is written back as it stands at the time. A missing value or key leaves the field as it is.
    {kPaletteKey, "isIso", Kind::Boolean, kUnchanged, kUnchanged, kAny, &S::isIso},
    {kPaletteKey, "isIsoInverted", Kind::Boolean, kUnchanged, kUnchanged, kAny, &P::isIsoInverted},
    {kPaletteKey, "isIsoRotated", Kind::Boolean, kUnchanged, kUnchanged, kAny, &P::isIsoRotated},
    {kPaletteKey, "isIsoColor", Kind::Boolean, kUnchanged, kUnchanged, kAny, &S::isIsoColor},
    {kPaletteKey, "isIsoAuto", Kind::Boolean, kUnchanged, kUnchanged, kAny, &S::isIsoAuto},
    {kPaletteKey, "IsoNumber", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &P::IsoNumber},
    {kPaletteKey, "IsoTop", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &S::IsoTop},
    {kPaletteKey, "IsoBottom", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &S::IsoBottom},
    {kPaletteKey, "isPalInverted", Kind::Boolean, kUnchanged, kUnchanged, kAny, &P::isPalInverted},
    {kPaletteKey, "isPalRotated", Kind::Boolean, kUnchanged, kUnchanged, kAny, &P::isPalRotated},
    {kPaletteKey, "PalNumber", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &P::PalNumber},
    {kPaletteKey, "PalTop", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &S::PalTop},
    {kPaletteKey, "PalBottom", Kind::Byte, kUnchanged, kUnchanged, kByteRange, &S::PalBottom},

    {kSetupKey, "isAutoSave", Kind::Boolean, 0, 0, kAny, &S::isAutoSave},
    {kSetupKey, "isInteger", Kind::Boolean, 0, 0, kAny, &S::FIsInteger},
    {kSetupKey, "isFixedRange", Kind::Boolean, 0, 0, kAny, &S::FIsFixedRange},
    {kSetupKey, "isBigButtons", Kind::Boolean, 0, 0, kAny, &S::FIsBigButtons},
    {kSetupKey, "isMenuVisible", Kind::Boolean, 0, 0, kAny, &S::FIsMenuVisible},
    {kSetupKey, "isReadDTI", Kind::Boolean, 0, 0, kAny, &S::FIsReadDTI},
    {kSetupKey, "isSaveByF2", Kind::Boolean, 0, 0, kAny, &S::isSaveByF2},
    {kSetupKey, "isFullScreen", Kind::Boolean, 0, 0, kAny, &S::FIsFullScreen},
    // The min/max markers are on by default, but off on a machine that never stored the key.
    {kSetupKey, "isShowMinMax", Kind::Boolean, 1, 0, kAny, &S::FIsShowMinMax},
    {kSetupKey, "isDoubleMinMax", Kind::Boolean, 1, 0, kAny, &S::FIsDoubleMinMax},
    {kSetupKey, "isNightMode", Kind::Boolean, 0, 0, kAny, &S::FIsNightMode},
    {kSetupKey, "Language", Kind::Integer, 0, 0, kLanguageRange, &S::FLanguage},
    {kSetupKey, "FontN", Kind::Integer, 14, 14, kInt32Range, &S::FontN},
    {kSetupKey, "ArrayType", Kind::Integer, 0, 0, kInt32Range, &S::ArrayType},
    // Without the key the window keeps the layout of its design (the field stays empty); with the key a
    // missing value means the side column. Written as true exactly for the side column.
    {kSetupKey, "InfoPanelLeft", Kind::Boolean, 1, kUnchanged, kAny, &S::InfoPanelLeft},
    {kSetupKey, "BMPLook", Kind::Integer, 1, 1, kInt32Range, &S::BMPLook},

    {kScanningKey, "FilmFrames", Kind::Integer, 9999, 9999, kFilmFramesEntry, &S::FilmFrames},
    {kScanningKey, "FrameTime", Kind::Integer, 0, 0, kFrameTimeEntry, &S::FrameTime},
    {kScanningKey, "SumCount", Kind::Integer, 4, 4, kSumCountEntry, &S::SumCount},
    // Without the key the fixed range stands reversed (36 over 20) until the setup panel orders it.
    {kScanningKey, "FixedMin", Kind::Real, 20.0, 36.0, kTemperatureEntry, &S::FixedMin},
    {kScanningKey, "FixedMax", Kind::Real, 36.0, 20.0, kTemperatureEntry, &S::FixedMax},
    // Without the key the alarm keeps what the program INI file gave it.
    {kScanningKey, "Limit", Kind::Real, 0.0, kUnchanged, kTemperatureEntry, &S::FLimit},

    // Folders and names: a missing value or key leaves the field as it is.
    {kDirectoryKey, "OpenDirectory", Kind::Text, kUnchanged, kUnchanged, kAny, &S::FOpenDirectory},
    {kDirectoryKey, "SaveDirectory", Kind::Text, kUnchanged, kUnchanged, kAny, &S::FSaveDirectory},
    {kDirectoryKey, "PalOpenDirectory", Kind::Folder, kUnchanged, kUnchanged, kAny, &S::FPalOpenDirectory},
    {kDirectoryKey, "PalSaveDirectory", Kind::Folder, kUnchanged, kUnchanged, kAny, &S::FPalSaveDirectory},
    {kDirectoryKey, "LastSavedPalName", Kind::Text, kUnchanged, kUnchanged, kAny, &S::LastSavedPalName},
    {kDirectoryKey, "SaveNameBase", Kind::Text, kUnchanged, kUnchanged, kAny, &S::FSaveNameBase},

    {kQorKey, "LastPanoPath", Kind::Text, kUnchanged, kUnchanged, kAny, &S::LastPanoPath,
     SettingWrite::WhenNotEmpty},
    // Read as it is stored (empty when missing); the head connection writes it.
    {kQorKey, "HeadCom", Kind::Integer, kUnchanged, kUnchanged, kInt32Range, &S::HeadCom,
     SettingWrite::Never},
};

} // namespace

std::span<const SettingRow> RegistrySettingRows() {
  return kRows;
}

const SettingRow *FindSettingRow(const SettingField &field) {
  for (const SettingRow &row : kRows)
    if (row.Field == field)
      return &row;
  return nullptr;
}

const TNumberRange &SettingRange(const SettingField &field) {
  const SettingRow *row = FindSettingRow(field);
  if (!row || !row->Range)
    throw std::logic_error("a setting without a row or range");
  return *row->Range;
}

} // namespace calidarix
