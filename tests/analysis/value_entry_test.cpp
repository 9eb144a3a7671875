#include "analysis/value_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace calidarix {
namespace {

// Each entry of the panels refuses what is not a number or lies outside its range, except the
// entries whose values the program limits: those take any number and limit it.
TEST(ValueEntryTest, EachModeRefusesOrLimitsByItsRange) {
  const std::string nines(41, '9');
  struct Case {
    const char *what;
    TValueEntryRule rule;
    std::string typed;
    std::optional<double> taken;
  } cases[] = {
      {"fixed level", ValuePanelRule(1, 1), "12.5", 12.5},
      {"fixed level", ValuePanelRule(1, 1), "1e39", std::nullopt},
      {"fixed level", ValuePanelRule(1, 1), "-1e39", std::nullopt},
      {"fixed level", ValuePanelRule(1, 1), nines, std::nullopt},
      {"fixed level", ValuePanelRule(1, 1), "-10000", -10000.0},
      {"frame", ValuePanelRule(2, 10), "4.9", 4.9},
      {"frame", ValuePanelRule(2, 10), "1e39", 10.0},
      {"frame", ValuePanelRule(2, 10), "-1e39", 1.0},
      {"frame", ValuePanelRule(2, 10), "nan", std::nullopt},
      {"alpha", ValuePanelRule(3, 1), "8.7", 8.7},
      {"alpha", ValuePanelRule(3, 1), "0", std::nullopt},
      {"sum count", ValuePanelRule(4, 1), "0.5", std::nullopt},
      {"sum count", ValuePanelRule(4, 1), nines, std::nullopt},
      {"focus", ValuePanelRule(5, 1), "1000", 1000.0},
      {"focus", ValuePanelRule(5, 1), "1001", std::nullopt},
      {"time delta", ValuePanelRule(6, 1), "-1e39", std::nullopt},
      {"time delta", ValuePanelRule(6, 1), "-3600", -3600.0},
      {"average value", ValuePanelRule(7, 1), "-300", std::nullopt},
      {"emissivity", ValuePanel2Rules(1).first, "1e39", 1.0},
      {"emissivity", ValuePanel2Rules(1).first, "0", 0.01},
      {"emissivity", ValuePanel2Rules(1).first, "inf", std::nullopt},
      {"ambient", ValuePanel2Rules(1).second, "80", 50.0},
      {"film frames", ValuePanel2Rules(2).first, nines, 2147483647.0},
      {"air inside", ValuePanel2Rules(3).first, "12,5", std::nullopt},
      {"air outside", ValuePanel2Rules(3).second, "", std::nullopt},
      {"columns", ValuePanel2Rules(6).first, "abc", std::nullopt},
      {"columns", ValuePanel2Rules(6).first, "0", std::nullopt},
      {"lines, which are not taken", ValuePanel2Rules(6).second, "0", 0.0},
      {"lines, which are not taken", ValuePanel2Rules(6).second, "-5", -5.0},
      {"lines, which are not taken", ValuePanel2Rules(6).second, "1e39", std::nullopt},
      {"real temperature", ValuePanel2Rules(7).first, "1e39", std::nullopt},
      {"real temperature", ValuePanel2Rules(7).first, "29.9", 29.9},
      {"ambient of the real temperature", ValuePanel2Rules(7).second, "-1e39", -30.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.typed);
    const TCheckedNumber checked = CheckEntry(QString::fromStdString(c.typed), c.rule);
    EXPECT_EQ(checked.Taken(), c.taken);
    EXPECT_EQ(checked.Message.empty(), c.taken.has_value());
  }
}

TEST(ValueEntryTest, FramesSumsAndAirTemperatures) {
  EXPECT_EQ(FrameFromEntry(0.0, 10), 1);
  EXPECT_EQ(FrameFromEntry(99.0, 10), 10);
  EXPECT_EQ(FrameFromEntry(4.9, 10), 4);
  EXPECT_EQ(FrameFromEntry(-1e300, 10), 1);
  EXPECT_EQ(SumCountFromEntry(8.7), 8);
  EXPECT_FALSE(SumCountFromEntry(0.99).has_value());
  EXPECT_FALSE(SumCountFromEntry(-5.0).has_value());
  const TAirTemperatures equal = AirTemperatures(20.0, 20.0);
  EXPECT_EQ(equal.In, 20.0);
  EXPECT_DOUBLE_EQ(equal.Out, 19.99);
  EXPECT_EQ(AirTemperatures(20.0, -5.0).Out, -5.0);
}

} // namespace
} // namespace calidarix
