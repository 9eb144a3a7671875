#pragma once
// The one check of a number the user typed. Every entry of the program has its valid range; the text is
// read with the entry's decimal separator (never the locale), and a text that is empty, not a number
// ("abc", "nan", "inf", "12,5" where "." is the separator), a whole-number entry given a fraction, or a
// value outside the range is refused with a message that names the range. The message is English; the
// caption tables hold its Russian.
//
// A refused value that was still a number is kept as read (OutOfRange), so that an entry whose rule is
// to limit a value to its range rather than refuse it can do so.

#include <optional>
#include <string>
#include <string_view>

namespace calidarix {

struct TNumberRange {
  double Low = 0.0;
  double High = 0.0;
  // A count: an integer in decimal (or the runtime's "$FF" hexadecimal), no fraction or exponent.
  bool Whole = false;

  // Whether v lies within the bounds (never for NaN).
  constexpr bool Contains(double v) const { return v >= Low && v <= High; }
};

enum class TNumberCheck { Ok, Empty, NotANumber, OutOfRange };

struct TCheckedNumber {
  TNumberCheck Status = TNumberCheck::Empty;
  // Ok: the value. OutOfRange: the number as read (finite; a whole number too long for 64 bits reads
  // as the nearest double). Otherwise 0.
  double Value = 0.0;
  std::string Message; // empty exactly when Ok

  bool Ok() const { return Status == TNumberCheck::Ok; }
  // The value, or nullopt when refused.
  std::optional<double> Taken() const { return Ok() ? std::optional<double>(Value) : std::nullopt; }
};

TCheckedNumber CheckNumber(std::string_view text, char decimalSeparator, const TNumberRange &range);

// The message of a refusal: "Enter a number from -273.15 to 10000", "Enter a whole number from 1 to
// 65535"; for a text that uses another decimal separator, the one to use is named as well.
std::string NumberRangeMessage(const TNumberRange &range, char decimalSeparator, bool otherSeparator = false);

// What an entry does with a decimal separator typed into it, '.' or ',' (nullopt for any other
// character): the character that goes into the text. An entry of fractions takes either as its own
// separator, so that "12,5" typed on a keyboard with a decimal comma is 12.5; a whole-number entry
// keeps what was typed, so that the check refuses "12,5" as no whole number. Neither drops it: the
// digits either side of a dropped separator would run together into another number (125).
std::optional<char> TypedSeparator(char32_t typed, char decimalSeparator, const TNumberRange &range);

// Whether v survives being stored in a single-precision field: finite, and finite as a float.
bool FitsFloat32(double v);

} // namespace calidarix
