/*
 * Tests the checking of typed numbers. CheckNumber reads text with a given decimal separator
 * against a TNumberRange and reports a status, the value read, a message naming the range and
 * Taken, which the tests expect present exactly when the status is Ok. TypedSeparator is the
 * per-key filter that swaps a typed separator for the one the check reads, and TypedAndChecked
 * chains the two as typing and then Enter would. FitsFloat32 is checked at the single-precision
 * limits.
 */
#include "platform/checked_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace calidarix {
namespace {

// The third field set on kCount makes a whole-number range, which the cases read as Whole:
// fractions and exponents are refused there.
constexpr TNumberRange kTemperature{-273.15, 10000.0};
constexpr TNumberRange kCount{1, 65535, true};

// Forty-one nines read as about 1e41, which is past the range but within a double, so the result
// is OutOfRange with the value kept; 1e400 overflows a double and is NotANumber.
const std::string kFortyOneNines(41, '9');

TEST(CheckNumber, TakesWhatLiesInTheRangeAndRefusesTheRestNamingTheRange) {
  struct Case {
    std::string text;
    TNumberRange range;
    TNumberCheck status;
    double value; // taken, or the number read when out of range
  } cases[] = {
      {"36.6", kTemperature, TNumberCheck::Ok, 36.6},
      {"  -273.15 ", kTemperature, TNumberCheck::Ok, -273.15},
      {"1e4", kTemperature, TNumberCheck::Ok, 10000.0},
      {"-273.16", kTemperature, TNumberCheck::OutOfRange, -273.16},
      {"1e39", kTemperature, TNumberCheck::OutOfRange, 1e39},
      {"-1e39", kTemperature, TNumberCheck::OutOfRange, -1e39},
      {kFortyOneNines, kTemperature, TNumberCheck::OutOfRange, 1e41},
      {"1e400", kTemperature, TNumberCheck::NotANumber, 0.0}, // beyond a double
      {"nan", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"inf", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"-INF", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"", kTemperature, TNumberCheck::Empty, 0.0},
      {"   ", kTemperature, TNumberCheck::Empty, 0.0},
      {"12,5", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"abc", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"0x10", kTemperature, TNumberCheck::NotANumber, 0.0},
      {"12.5", kCount, TNumberCheck::NotANumber, 0.0}, // a count has no fraction
      {"1e3", kCount, TNumberCheck::NotANumber, 0.0},
      {"$FF", kCount, TNumberCheck::Ok, 255.0}, // the runtime's integer syntax
      {"65535", kCount, TNumberCheck::Ok, 65535.0},
      {"0", kCount, TNumberCheck::OutOfRange, 0.0},
      {"65536", kCount, TNumberCheck::OutOfRange, 65536.0},
      {kFortyOneNines, kCount, TNumberCheck::OutOfRange, 1e41},
      {"-" + kFortyOneNines, kCount, TNumberCheck::OutOfRange, -1e41},
      {"nan", kCount, TNumberCheck::NotANumber, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const TCheckedNumber checked = CheckNumber(c.text, '.', c.range);
    EXPECT_EQ(checked.Status, c.status);
    EXPECT_DOUBLE_EQ(checked.Value, c.value);
    // Every Ok result has no message and a taken value, and every refusal has a message and no
    // taken value.
    EXPECT_EQ(checked.Ok(), checked.Message.empty());
    EXPECT_EQ(checked.Taken().has_value(), checked.Ok());
    if (checked.Ok())
      continue;
    // The message names the range, with "whole" for a count. Of these cases, only "12,5" gets the
    // added hint about the decimal separator.
    const std::string expected = c.range.Whole ? "Enter a whole number from 1 to 65535"
                                 : c.text == "12,5"
                                     ? "Enter a number from -273.15 to 10000, with \".\" as the "
                                       "decimal separator"
                                     : "Enter a number from -273.15 to 10000";
    EXPECT_EQ(checked.Message, expected);
  }
}

TEST(CheckNumber, ReadsWithTheSeparatorItIsGiven) {
  const TCheckedNumber comma = CheckNumber("12,5", ',', kTemperature);
  ASSERT_TRUE(comma.Ok());
  // With ',' as the separator the comma is the decimal point and a point is refused, and the range
  // in the message is written with a comma too, as -273,15.
  EXPECT_EQ(comma.Value, 12.5);
  const TCheckedNumber point = CheckNumber("12.5", ',', kTemperature);
  EXPECT_EQ(point.Status, TNumberCheck::NotANumber);
  EXPECT_EQ(point.Message, "Enter a number from -273,15 to 10000, with \",\" as the decimal separator");
}

TEST(CheckNumber, MinusZeroIsTakenAsZero) {
  // "-0.00" on a label or in a file for a value the user typed as nothing below zero.
  for (const char *text : {"-0", "-0.0", "-0e5"}) {
    SCOPED_TRACE(text);
    const TCheckedNumber checked = CheckNumber(text, '.', kTemperature);
    ASSERT_TRUE(checked.Ok());
    // signbit is needed because -0.0 compares equal to 0.0, so an equality check could not tell
    // the two apart.
    EXPECT_FALSE(std::signbit(checked.Value));
  }
}

// Typed key by key, with the characters a filter lets through; then checked as Enter does.
TCheckedNumber TypedAndChecked(std::string_view keys, char decimalSeparator, const TNumberRange &range) {
  std::string text;
  for (const char c : keys)
    text += TypedSeparator(static_cast<unsigned char>(c), decimalSeparator, range).value_or(c);
  return CheckNumber(text, decimalSeparator, range);
}

// With '.' as the separator, a typed comma becomes '.', so "12,5" reads as 12.5, and a second
// comma gives a second point that is refused; for a whole-number range the key stays as typed.
TEST(TypedSeparator, ATypedDecimalCommaNeverBecomesAnotherNumber) {
  struct Case {
    const char *keys;
    char separator;
    TNumberRange range;
    TNumberCheck status;
    double value;
  } cases[] = {
      {"12,5", '.', kTemperature, TNumberCheck::Ok, 12.5},
      {"12.5", '.', kTemperature, TNumberCheck::Ok, 12.5},
      {"-0,25", '.', kTemperature, TNumberCheck::Ok, -0.25},
      {"12.5", ',', kTemperature, TNumberCheck::Ok, 12.5},
      {"1,2,5", '.', kTemperature, TNumberCheck::NotANumber, 0.0},
      // A count keeps the separator, and the check refuses it: never 125.
      {"12,5", '.', kCount, TNumberCheck::NotANumber, 0.0},
      {"12.5", '.', kCount, TNumberCheck::NotANumber, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    const TCheckedNumber checked = TypedAndChecked(c.keys, c.separator, c.range);
    EXPECT_EQ(checked.Status, c.status);
    EXPECT_DOUBLE_EQ(checked.Value, c.value);
  }
  // Only separator keys are mapped: a digit, a minus, an exponent letter, a space and U+066B all
  // get no replacement.
  for (const char32_t other : {U'5', U'-', U'e', U' ', U'\u066B'})
    EXPECT_FALSE(TypedSeparator(other, '.', kTemperature).has_value());
}

// FLT_MAX of either sign fits, while 1e39 lies beyond it; infinity and NaN never fit.
TEST(FitsFloat32, OnlyFiniteValuesWithinTheSinglePrecisionRange) {
  EXPECT_TRUE(FitsFloat32(0.0));
  EXPECT_TRUE(FitsFloat32(static_cast<double>(FLT_MAX)));
  EXPECT_TRUE(FitsFloat32(-static_cast<double>(FLT_MAX)));
  EXPECT_FALSE(FitsFloat32(1e39));
  EXPECT_FALSE(FitsFloat32(-1e39));
  EXPECT_FALSE(FitsFloat32(std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(FitsFloat32(std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
} // namespace calidarix
