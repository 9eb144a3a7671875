#include "analysis/measure_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace calidarix {
namespace {

// The labels cut their figures to five characters; they do not round them.
TEST(MeasureTextsTest, ShortAndFixedTexts) {
  const std::pair<double, const char *> shortCases[] = {
      {83.4274, "83.42"}, {28.8286, "28.82"}, {23.4567, "23.45"}, {-12.345, "-12.3"}, {1234.5, "1234."},
      {0.0, "0"},         {5.0, "5"},         {-0.001, "-0.00"},  {99.996, "99.99"},  {1e20, "1E20"}};
  for (auto [v, text] : shortCases)
    EXPECT_EQ(ShortText(v), QString::fromLatin1(text)) << v;

  const std::pair<double, const char *> frameCases[] = {{23.456, "23.46"}, {-12.345, "-12.3"},
                                                        {1234.5, "1234."}, {123.5625, "123.5"},
                                                        {99.996, "100.0"}, {5.0, "5.00"}};
  for (auto [v, text] : frameCases)
    EXPECT_EQ(FrameFigureText(v), QString::fromLatin1(text)) << v;

  const std::pair<double, const char *> fixedCases[] = {{23.456, "23.46"},
                                                        {-5.0, "-5.00"},
                                                        {9999999.0, "9999999.00"},
                                                        {1234567.891, "1234568.00"}, // seven digits first
                                                        {12345.678, "12345.68"},
                                                        {12345678.0, "1.234568E7"},
                                                        {-1e9, "-1E9"}};
  for (auto [v, text] : fixedCases)
    EXPECT_EQ(Fixed2(v), QString::fromLatin1(text)) << v;
  EXPECT_EQ(Fixed2(1.5, ','), "1,50");
  EXPECT_EQ(Fixed2(std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST(MeasureTextsTest, CursorReadout) {
  struct Case {
    double t;
    bool whole, difference;
    const char *text;
  };
  for (const Case &c : {Case{23.456, false, false, "23.46"}, Case{-12.3456, false, false, "-12.3"},
                        Case{36.6, true, false, "37"}, Case{83.398, false, false, "83.40"},
                        Case{123.456, false, false, "123.4"}, // cut, not rounded
                        Case{1234.5, true, false, "1234"},
                        // Differences above 0 carry their sign, and the text is cut again after it.
                        Case{1.234, false, true, "+1.23"}, Case{12.345, false, true, "+12.3"},
                        Case{-1.5, false, true, "-1.50"}, Case{0.0, false, true, "0.00"},
                        Case{0.001, false, true, "+0.00"}, Case{0.4, true, true, "+0"}})
    EXPECT_EQ(CursorTemperatureText(c.t, c.whole, c.difference), c.text) << c.t << " " << c.difference;
}

TEST(MeasureTextsTest, PaletteCursorFraction) {
  EXPECT_DOUBLE_EQ(PaletteCursorFraction(25.0, true, 20.0, 30.0, 0.0, 1.0), 0.5);
  EXPECT_DOUBLE_EQ(PaletteCursorFraction(50.0, false, 0.0, 0.0, 0.0, 100.0 / 65535.0), 0.5);
  EXPECT_EQ(PaletteCursorFraction(25.0, true, 20.0, 20.0, 0.0, 1.0), -1.0); // empty range: no cursor
  EXPECT_EQ(PaletteCursorFraction(std::nan(""), false, 0.0, 0.0, 0.0, 1.0), -1.0);
}

TEST(MeasureTextsTest, MarkerValues) {
  EXPECT_EQ(MarkerValueText(23.456, false), "23.46");
  EXPECT_EQ(MarkerValueText(83.4274, false), "83.43");
  EXPECT_EQ(MarkerValueText(23.996, true), "24");
  EXPECT_EQ(MarkerValueText(23.7, true), "24"); // whole degrees are rounded, not cut
  EXPECT_EQ(MarkerValueText(-3.7, true), "-4");
  EXPECT_EQ(MarkerValueText(23.5, true), "24");
  EXPECT_EQ(MarkerValueText(22.5, true), "22"); // halves to even
}

// Areas and polygons round to two decimals and with whole degrees cut that to its whole part.
TEST(MeasureTextsTest, AreaValues) {
  const std::pair<double, const char *> decimals[] = {{23.456, "23.46"}, {-3.706, "-3.71"}, {7.0, "7"}};
  for (const auto &[v, text] : decimals)
    EXPECT_EQ(AreaValueText(v, false), text) << v;
  const std::pair<double, const char *> whole[] = {{23.7, "23"}, {23.996, "24"}, {23.994, "23"},
                                                   {-3.7, "-3"}, {-0.4, "0"},    {22.5, "22"}};
  for (const auto &[v, text] : whole)
    EXPECT_EQ(AreaValueText(v, true), text) << v;
}

} // namespace
} // namespace calidarix
