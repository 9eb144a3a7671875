#include "platform/checked_number.h"

#include "platform/numbers.h"

#include <cmath>
#include <limits>

namespace calidarix {

namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// An optional sign and decimal digits only: a whole number, however long.
bool DecimalDigitsOnly(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    text.remove_prefix(1);
  if (text.empty())
    return false;
  for (const char c : text)
    if (c < '0' || c > '9')
      return false;
  return true;
}

// A whole number as typed; one too long for 64 bits reads as the nearest double, so that it can still
// be told to lie outside every range.
std::optional<double> WholeValue(std::string_view text) {
  if (const std::optional<std::int64_t> v = ParseInteger(text))
    return static_cast<double>(*v);
  if (DecimalDigitsOnly(text))
    return ParseFloat(text, '.');
  return std::nullopt;
}

bool HoldsOtherSeparator(std::string_view text, char decimalSeparator) {
  for (const char c : text)
    if ((c == '.' || c == ',') && c != decimalSeparator)
      return true;
  return false;
}

} // namespace

std::string NumberRangeMessage(const TNumberRange &range, char decimalSeparator, bool otherSeparator) {
  const std::string low = FloatToText(range.Low, decimalSeparator);
  const std::string high = FloatToText(range.High, decimalSeparator);
  if (range.Whole)
    return "Enter a whole number from " + low + " to " + high;
  std::string message = "Enter a number from " + low + " to " + high;
  if (otherSeparator)
    message += std::string(", with \"") + decimalSeparator + "\" as the decimal separator";
  return message;
}

TCheckedNumber CheckNumber(std::string_view text, char decimalSeparator, const TNumberRange &range) {
  TCheckedNumber out;
  const std::string_view typed = Trimmed(text);
  const auto refuse = [&](TNumberCheck status) {
    out.Status = status;
    out.Message = NumberRangeMessage(range, decimalSeparator,
                                     !range.Whole && HoldsOtherSeparator(typed, decimalSeparator));
    return out;
  };
  if (typed.empty())
    return refuse(TNumberCheck::Empty);
  // The strict parser refuses "inf", "nan", hex floats, other separators and values beyond a double.
  const std::optional<double> value = range.Whole ? WholeValue(typed) : ParseFloat(typed, decimalSeparator);
  if (!value || !std::isfinite(*value))
    return refuse(TNumberCheck::NotANumber);
  // Adding zero turns a typed "-0" into 0, which no label or file then shows as "-0.00".
  out.Value = *value + 0.0;
  if (!range.Contains(*value))
    return refuse(TNumberCheck::OutOfRange);
  out.Status = TNumberCheck::Ok;
  return out;
}

std::optional<char> TypedSeparator(char32_t typed, char decimalSeparator, const TNumberRange &range) {
  if (typed != U'.' && typed != U',')
    return std::nullopt;
  return range.Whole ? static_cast<char>(typed) : decimalSeparator;
}

bool FitsFloat32(double v) {
  return std::isfinite(v) && std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

} // namespace calidarix
