#pragma once
// The ranges of the numbers typed into the calibration form. The physical ones where the fields could
// hold more: temperatures from absolute zero to 10000 degrees, an emissivity of 0.01 .. 1, raw signals
// as the camera's 16-bit samples give them; the field's width where nothing narrower is known.

#include "acquisition/camera_state.h"
#include "platform/checked_number.h"
#include "thermogram/temperature_limits.h"

#include <cstdint>
#include <limits>

namespace calidarix {

// The curve: signal = A x exp(-B / T) above the offset Signal0, T in kelvin. A is the signal the curve
// tends to at a very high temperature, within the 15 digits the INI file keeps exactly; B is the
// detector's wavelength constant in kelvin, a few thousand for 3 .. 5 µm. Both are 0 while a set has
// no curve yet.
inline constexpr TNumberRange kAmplificationEntry{0, 255, true};
inline constexpr TNumberRange kSignal0Entry{0, 65535};
inline constexpr TNumberRange kExpAEntry{0, 1e15};
inline constexpr TNumberRange kExpBEntry{0, 100000};

// The curve list's rows in their order: amplification, offset, A, B.
inline constexpr TNumberRange kCurveRowEntries[] = {kAmplificationEntry, kSignal0Entry, kExpAEntry,
                                                    kExpBEntry};

// The parameter list's rows as the camera takes them. The camera's number goes to it in 16 bits (Write,
// WriteShort); the interface type stays with the program.
inline constexpr TNumberRange kCameraNumberEntry{0, 65535, true};
inline constexpr TNumberRange kCameraTypeEntry{std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max(), true};
inline constexpr TNumberRange kScanSideEntry{1, kMaxScanSide, true};
inline constexpr TNumberRange kSetEntry{0, 65535, true};
inline constexpr TNumberRange kEmissivityEntry{0.01, 1.0};

// The set-up values the camera gets in one byte: the scanner's delay, edge and centre.
inline constexpr TNumberRange kScannerByteEntry{0, 255, true};
// The speeds the camera knows; the speed byte of a frame request keeps its upper bits for flags.
inline constexpr TNumberRange kSpeedEntry{0, 3, true};
// The mirror sectors as the set-up file gives them: a count of 2 or more in one byte, in which 255 is
// no count but line mode.
inline constexpr TNumberRange kSectorCountEntry{2, kLineModeSectors, true};

} // namespace calidarix
