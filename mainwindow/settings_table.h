#pragma once
// Every setting the program keeps in the registry, one row each: where it is stored (key and value
// name), its type, what it reads as when the value or its whole key is missing, the range of values it
// takes, and the one field that holds it while the program runs. Restoring, writing and the setup
// panel's check of its entries all walk these rows; a new setting is a field in RegistrySettings (or
// TPaletteSlots) and a row here.
//
// Keys are taken in the order of the rows, and the values of a key in row order, which is the order
// the file has always been written in.

#include "mainwindow/registry_settings.h"
#include "platform/checked_number.h"
#include "thermogram/palette_commands.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <variant>

namespace calidarix {

enum class SettingType {
  Boolean, // REG_DWORD 0 or 1; any non-zero value reads as true
  Byte,    // REG_DWORD of which the low 8 bits reach the field: 300 arrives as 44
  Integer, // REG_DWORD, 32-bit signed
  Real,    // REG_BINARY of 8 bytes, a little-endian double; one that is not finite reads as missing
  Text,    // REG_SZ, a folder or a name (its bytes kept when they are not UTF-8)
  Folder,  // REG_SZ written as the folder part of the field (up to the last "\", "/" or ":")
};

// How a row is written back.
enum class SettingWrite {
  Always,
  WhenNotEmpty, // an empty text keeps the value stored before
  Never,        // another command writes it (the head's serial port, written when a head is found)
};

// The one field of a setting.
using SettingField =
    std::variant<bool RegistrySettings::*, std::uint8_t RegistrySettings::*, std::int32_t RegistrySettings::*,
                 double RegistrySettings::*, QString RegistrySettings::*,
                 std::optional<bool> RegistrySettings::*, std::optional<std::int32_t> RegistrySettings::*,
                 bool TPaletteSlots::*, std::uint8_t TPaletteSlots::*>;

struct SettingRow {
  const char *Key;  // registry key path from the root
  const char *Name; // value name
  SettingType Type;
  // What the field gets when the value is missing (or of another type) while its key is there, and
  // when the whole key is missing; nullopt leaves the field as it is.
  std::optional<double> ValueMissing;
  std::optional<double> KeyMissing;
  // The values the setup panel takes. A stored real outside it reads as missing, so that a value no
  // one could have typed (written by an older version, or by hand) never reaches the program.
  std::optional<TNumberRange> Range;
  SettingField Field;
  SettingWrite Write = SettingWrite::Always;
};

inline constexpr double kInt32High = std::numeric_limits<std::int32_t>::max();

// A film's length in frames: its frame count is a 16-bit field, and 0 sets no limit.
inline constexpr TNumberRange kFilmFramesEntry{0, 65535, true};
// A frame time in milliseconds.
inline constexpr TNumberRange kFrameTimeEntry{0, kInt32High, true};
// Frames a summation averages: it divides by the count.
inline constexpr TNumberRange kSumCountEntry{1, kInt32High, true};

// The rows in store order.
std::span<const SettingRow> RegistrySettingRows();

// The row of a field; every field of RegistrySettings that is stored has one. Null for another field.
const SettingRow *FindSettingRow(const SettingField &field);

// The range of a field's row; the setup panel checks its entries against it.
const TNumberRange &SettingRange(const SettingField &field);

} // namespace calidarix
