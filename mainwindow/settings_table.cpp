#include "mainwindow/settings_table.h"

#include "thermogram/temperature_limits.h"

#include <stdexcept>

namespace calidarix {

namespace {

using S = RegistrySettings;
using P = TPaletteSlots;
using T = SettingType;
constexpr std::nullopt_t kUnchanged = std::nullopt;
constexpr std::nullopt_t kAny = std::nullopt;

// A whole byte: the palette windows' and slots' numbers.
constexpr TNumberRange kByteRange{0, 255, true};
constexpr TNumberRange kLanguageRange{0, 1, true};
constexpr TNumberRange kInt32Range{-kInt32High - 1, kInt32High, true};

const SettingRow kRows[] = {
    // The palette state: the start-up sequence puts its own start values over most of it, but all of
    // it is written back as it stands at the time. A missing value or key leaves the field as it is.
    {kPaletteKey, "isIso", T::Boolean, kUnchanged, kUnchanged, kAny, &S::isIso},
    {kPaletteKey, "isIsoInverted", T::Boolean, kUnchanged, kUnchanged, kAny, &P::isIsoInverted},
    {kPaletteKey, "isIsoRotated", T::Boolean, kUnchanged, kUnchanged, kAny, &P::isIsoRotated},
    {kPaletteKey, "isIsoColor", T::Boolean, kUnchanged, kUnchanged, kAny, &S::isIsoColor},
    {kPaletteKey, "isIsoAuto", T::Boolean, kUnchanged, kUnchanged, kAny, &S::isIsoAuto},
    {kPaletteKey, "IsoNumber", T::Byte, kUnchanged, kUnchanged, kByteRange, &P::IsoNumber},
    {kPaletteKey, "IsoTop", T::Byte, kUnchanged, kUnchanged, kByteRange, &S::IsoTop},
    {kPaletteKey, "IsoBottom", T::Byte, kUnchanged, kUnchanged, kByteRange, &S::IsoBottom},
    {kPaletteKey, "isPalInverted", T::Boolean, kUnchanged, kUnchanged, kAny, &P::isPalInverted},
    {kPaletteKey, "isPalRotated", T::Boolean, kUnchanged, kUnchanged, kAny, &P::isPalRotated},
    {kPaletteKey, "PalNumber", T::Byte, kUnchanged, kUnchanged, kByteRange, &P::PalNumber},
    {kPaletteKey, "PalTop", T::Byte, kUnchanged, kUnchanged, kByteRange, &S::PalTop},
    {kPaletteKey, "PalBottom", T::Byte, kUnchanged, kUnchanged, kByteRange, &S::PalBottom},

    {kSetupKey, "isAutoSave", T::Boolean, 0, 0, kAny, &S::isAutoSave},
    {kSetupKey, "isInteger", T::Boolean, 0, 0, kAny, &S::FIsInteger},
    {kSetupKey, "isFixedRange", T::Boolean, 0, 0, kAny, &S::FIsFixedRange},
    {kSetupKey, "isBigButtons", T::Boolean, 0, 0, kAny, &S::FIsBigButtons},
    {kSetupKey, "isMenuVisible", T::Boolean, 0, 0, kAny, &S::FIsMenuVisible},
    {kSetupKey, "isReadDTI", T::Boolean, 0, 0, kAny, &S::FIsReadDTI},
    {kSetupKey, "isSaveByF2", T::Boolean, 0, 0, kAny, &S::isSaveByF2},
    {kSetupKey, "isFullScreen", T::Boolean, 0, 0, kAny, &S::FIsFullScreen},
    // The min/max markers are on by default, but off on a machine that never stored the key.
    {kSetupKey, "isShowMinMax", T::Boolean, 1, 0, kAny, &S::FIsShowMinMax},
    {kSetupKey, "isDoubleMinMax", T::Boolean, 1, 0, kAny, &S::FIsDoubleMinMax},
    {kSetupKey, "isNightMode", T::Boolean, 0, 0, kAny, &S::FIsNightMode},
    {kSetupKey, "Language", T::Integer, 0, 0, kLanguageRange, &S::FLanguage},
    {kSetupKey, "FontN", T::Integer, 14, 14, kInt32Range, &S::FontN},
    {kSetupKey, "ArrayType", T::Integer, 0, 0, kInt32Range, &S::ArrayType},
    // Without the key the window keeps the layout of its design (the field stays empty); with the key a
    // missing value means the side column. Written as true exactly for the side column.
    {kSetupKey, "InfoPanelLeft", T::Boolean, 1, kUnchanged, kAny, &S::InfoPanelLeft},
    {kSetupKey, "BMPLook", T::Integer, 1, 1, kInt32Range, &S::BMPLook},

    {kScanningKey, "FilmFrames", T::Integer, 9999, 9999, kFilmFramesEntry, &S::FilmFrames},
    {kScanningKey, "FrameTime", T::Integer, 0, 0, kFrameTimeEntry, &S::FrameTime},
    {kScanningKey, "SumCount", T::Integer, 4, 4, kSumCountEntry, &S::SumCount},
    // Without the key the fixed range stands reversed (36 over 20) until the setup panel orders it.
    {kScanningKey, "FixedMin", T::Real, 20.0, 36.0, kTemperatureEntry, &S::FixedMin},
    {kScanningKey, "FixedMax", T::Real, 36.0, 20.0, kTemperatureEntry, &S::FixedMax},
    // Without the key the alarm keeps what the program INI file gave it.
    {kScanningKey, "Limit", T::Real, 0.0, kUnchanged, kTemperatureEntry, &S::FLimit},

    // Folders and names: a missing value or key leaves the field as it is.
    {kDirectoryKey, "OpenDirectory", T::Text, kUnchanged, kUnchanged, kAny, &S::FOpenDirectory},
    {kDirectoryKey, "SaveDirectory", T::Text, kUnchanged, kUnchanged, kAny, &S::FSaveDirectory},
    {kDirectoryKey, "PalOpenDirectory", T::Folder, kUnchanged, kUnchanged, kAny, &S::FPalOpenDirectory},
    {kDirectoryKey, "PalSaveDirectory", T::Folder, kUnchanged, kUnchanged, kAny, &S::FPalSaveDirectory},
    {kDirectoryKey, "LastSavedPalName", T::Text, kUnchanged, kUnchanged, kAny, &S::LastSavedPalName},
    {kDirectoryKey, "SaveNameBase", T::Text, kUnchanged, kUnchanged, kAny, &S::FSaveNameBase},

    {kQorKey, "LastPanoPath", T::Text, kUnchanged, kUnchanged, kAny, &S::LastPanoPath,
     SettingWrite::WhenNotEmpty},
    // Read as it is stored (empty when missing); the head connection writes it.
    {kQorKey, "HeadCom", T::Integer, kUnchanged, kUnchanged, kInt32Range, &S::HeadCom, SettingWrite::Never},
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
