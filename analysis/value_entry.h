#pragma once
// Reading the numbers typed into the value-entry panels. Each entry of each mode has its range; a text
// that is not a number ("." is the decimal point; "inf", "nan", "1e400" and "1,5" are not numbers; a
// comma typed on the keyboard goes into the edit as "."), or a number outside the range, is refused with
// a message that names the range. The entries whose values
// the program limits (the emissivity and the ambient temperature of the corrections, frame numbers,
// which land on the first or the last frame) take any number and limit it.

#include "platform/checked_number.h"

#include <QString>

#include <optional>
#include <utility>

namespace calidarix {

struct TValueEntryRule {
  TNumberRange Range;
  bool Limited = false; // a number outside the range is limited to it instead of refused
};

// The rule of the one-value panel in a mode (its Tag); frameCount is the thermogram's.
TValueEntryRule ValuePanelRule(int tag, int frameCount);
// The rules of the two-value panel's entries in a mode.
std::pair<TValueEntryRule, TValueEntryRule> ValuePanel2Rules(int tag);

// The heat panel's object, in SI units: a distance up to 100 km, a wall up to 100 m thick, a density
// up to that of the densest metals, a specific heat up to that of hydrogen.
inline constexpr TNumberRange kHeatDistanceEntry{0.01, 100000.0};
inline constexpr TNumberRange kHeatThicknessEntry{0.000001, 100.0};
inline constexpr TNumberRange kHeatDensityEntry{0.01, 30000.0};
inline constexpr TNumberRange kHeatSpecificHeatEntry{1.0, 20000.0};

// The value of an entry by its rule: Ok with the value (limited when the rule limits), else refused
// with the message of the check.
TCheckedNumber CheckEntry(const QString &text, const TValueEntryRule &rule);

// A frame number typed as a real number: the fraction dropped, limited to 1 .. frameCount.
int FrameFromEntry(double v, int frameCount);

// The count of frames to sum: the fraction dropped; nullopt below 1, which would never finish.
std::optional<int> SumCountFromEntry(double v);

// The air temperatures of the wall figures: the outside one is kept 0.01 below the inside one when
// both are equal, since their difference divides.
struct TAirTemperatures {
  double In = 20.0;
  double Out = -20.0;
};
TAirTemperatures AirTemperatures(double in, double out);

} // namespace calidarix
