#pragma once
// The temperatures the program takes from the user. The lowest is absolute zero; the highest is
// 10000 °C, the value the program's own searches for a lowest temperature start from (a summation's
// minimum, the common range of joined films), so no temperature it handles lies above it. It also
// fits the five characters of the scale's range labels, and the single-precision rule of a .dtv file
// still resolves hundredths of a degree there.

#include "platform/checked_number.h"
#include "thermogram/tdtv.h"

namespace calidarix {

inline constexpr double kHighestTemperature = 10000.0;

// A temperature typed by the user.
inline constexpr TNumberRange kTemperatureEntry{kAbsoluteZero, kHighestTemperature};

// A shift of every temperature of a frame (the fixed level): no larger than the span of temperatures.
inline constexpr TNumberRange kTemperatureShiftEntry{-kHighestTemperature, kHighestTemperature};

// Whether a stored temperature (a setting read back) is one the user could have typed.
inline bool IsEnteredTemperature(double t) {
  return kTemperatureEntry.Contains(t);
}

// Raises the rule T = raw x Scale + Offset by `level` degrees (Offset in single precision, as the file
// holds it). A shift that would leave the rule without a finite Offset or top temperature changes
// nothing and gives false.
inline bool ShiftTemperatureRule(TDTVHeader &header, double level) {
  const auto offset = static_cast<double>(static_cast<float>(header.Offset + level));
  if (!FitsFloat32(header.Offset + level) || !FitsFloat32(offset + double{kFullScaleRaw} * header.Scale))
    return false;
  header.Offset = static_cast<float>(offset);
  return true;
}

} // namespace calidarix
