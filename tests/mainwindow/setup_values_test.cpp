#include "mainwindow/setup_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <variant>

namespace calidarix {
namespace {

SetupTexts Valid() {
  return SetupTexts{"9999", "0", "4", "20", "36", "0"};
}

TEST(SetupValuesTest, OpeningTextsAreDecimalAndShortest) {
  SetupNumbers v;
  v.FilmFrames = 120;
  v.FrameTime = 40;
  v.SumCount = 8;
  v.FixedMin = 20.5;
  v.FixedMax = 0.1;
  v.FLimit = -3.25;
  const SetupTexts t = SetupTextsFor(v);
  EXPECT_EQ(t.FilmFrames, "120");
  EXPECT_EQ(t.FrameTime, "40");
  EXPECT_EQ(t.SumCount, "8");
  EXPECT_EQ(t.FixedMin, "20.5");
  EXPECT_EQ(t.FixedMax, "0.1");
  EXPECT_EQ(t.Limit, "-3.25");
}

TEST(SetupValuesTest, FixedRangeIsOrderedAndLimitSwitchesTheAlarm) {
  const struct {
    const char *min, *max, *limit;
    double wantMin, wantMax;
    bool alarm;
  } cases[] = {
      {"30", "30", "0", 30.0, 31.0, false},   // equal bounds: one degree wide
      {"40", "25", "45.5", 25.0, 40.0, true}, // reversed bounds are swapped
      {"-10", "5.5", "-1", -10.0, 5.5, true},
      {" 1e1 ", "2E1", "0.0", 10.0, 20.0, false},
  };
  for (const auto &c : cases) {
    SetupTexts t = Valid();
    t.FixedMin = c.min;
    t.FixedMax = c.max;
    t.Limit = c.limit;
    const SetupCheck check = CheckSetupTexts(t);
    ASSERT_TRUE(check.Values) << c.min << " " << c.max << ": " << check.Error.toStdString();
    EXPECT_EQ(check.Values->FixedMin, c.wantMin) << c.min;
    EXPECT_EQ(check.Values->FixedMax, c.wantMax) << c.max;
    EXPECT_EQ(check.Values->FLimitOn, c.alarm) << c.limit;
  }
}

TEST(SetupValuesTest, IntegersAreTakenAsTyped) {
  SetupTexts t = Valid();
  t.FilmFrames = "65535";
  t.FrameTime = "250";
  t.SumCount = "1";
  const SetupCheck check = CheckSetupTexts(t);
  ASSERT_TRUE(check.Values);
  EXPECT_EQ(check.Values->FilmFrames, 65535);
  EXPECT_EQ(check.Values->FrameTime, 250);
  EXPECT_EQ(check.Values->SumCount, 1);
  // No limit to the film's length.
  t.FilmFrames = "0";
  const SetupCheck unlimited = CheckSetupTexts(t);
  ASSERT_TRUE(unlimited.Values);
  EXPECT_EQ(unlimited.Values->FilmFrames, 0);
}

// Every bad field is refused, named, and nothing is handed back, whatever the other fields hold.
TEST(SetupValuesTest, BadFieldsAreRefusedAndNamed) {
  const struct {
    SetupField field;
    const char *text;
    const char *error;
  } cases[] = {
      {SetupField::FilmFrames, "", "Enter a whole number from 0 to 65535"},
      {SetupField::FilmFrames, "12a", "Enter a whole number from 0 to 65535"},
      {SetupField::FilmFrames, "-1", "Enter a whole number from 0 to 65535"},
      {SetupField::FilmFrames, "65536", "Enter a whole number from 0 to 65535"},
      {SetupField::FrameTime, "-1", "Enter a whole number from 0 to 2147483647"},
      {SetupField::FrameTime, "3000000000", "Enter a whole number from 0 to 2147483647"},
      {SetupField::SumCount, "0", "Enter a whole number from 1 to 2147483647"},
      {SetupField::SumCount, "-4", "Enter a whole number from 1 to 2147483647"},
      {SetupField::SumCount, "99999999999999999999999999999999999999999",
       "Enter a whole number from 1 to 2147483647"},
      {SetupField::SumCount, "2.5", "Enter a whole number from 1 to 2147483647"},
      {SetupField::FixedMin, "abc", "Enter a number from -273.15 to 10000"},
      {SetupField::FixedMin, "inf", "Enter a number from -273.15 to 10000"},
      {SetupField::FixedMax, "nan", "Enter a number from -273.15 to 10000"},
      {SetupField::FixedMax, "1e999", "Enter a number from -273.15 to 10000"},
      {SetupField::Limit, "20,5",
       "Enter a number from -273.15 to 10000, with \".\" as the decimal separator"},
      {SetupField::Limit, "", "Enter a number from -273.15 to 10000"},
      // Temperatures lie between absolute zero and 10000 degrees.
      {SetupField::FixedMin, "1e39", "Enter a number from -273.15 to 10000"},
      {SetupField::FixedMin, "-300", "Enter a number from -273.15 to 10000"},
      {SetupField::FixedMax, "-1e39", "Enter a number from -273.15 to 10000"},
      {SetupField::Limit, "99999999999999999999999999999999999999999",
       "Enter a number from -273.15 to 10000"},
  };
  for (const auto &c : cases) {
    SetupTexts t = Valid();
    QString *fields[] = {&t.FilmFrames, &t.FrameTime, &t.SumCount, &t.FixedMin, &t.FixedMax, &t.Limit};
    *fields[static_cast<int>(c.field)] = QString::fromLatin1(c.text);
    const SetupCheck check = CheckSetupTexts(t);
    EXPECT_FALSE(check.Values) << c.text;
    EXPECT_EQ(check.Field, c.field) << c.text;
    EXPECT_EQ(check.Error.toStdString(), c.error);
  }
}

TEST(SetupValuesTest, FirstBadFieldIsNamed) {
  SetupTexts t = Valid();
  t.SumCount = "0";
  t.Limit = "x";
  EXPECT_EQ(CheckSetupTexts(t).Field, SetupField::SumCount);
}

TEST(SetupValuesTest, TheHighestTemperaturesStillMakeARange) {
  SetupTexts t = Valid();
  t.FixedMin = "10000";
  t.FixedMax = "10000";
  const SetupCheck check = CheckSetupTexts(t);
  ASSERT_TRUE(check.Values);
  EXPECT_EQ(check.Values->FixedMin, 10000.0);
  EXPECT_EQ(check.Values->FixedMax, 10001.0);
}

// Every edit shows one stored number with a range, and its value goes from the setting to the edit's
// text and back to the same setting, leaving the settings no edit shows as they are.
TEST(SetupValuesTest, EachEditCarriesItsOwnSetting) {
  RegistrySettings from;
  from.FilmFrames = 321;
  from.FrameTime = 45;
  from.SumCount = 6;
  from.FixedMin = -12.5;
  from.FixedMax = 80.25;
  from.FLimit = 61.5;
  const SetupCheck check = CheckSetupTexts(SetupTextsFor(from));
  ASSERT_TRUE(check.Values) << check.Error.toStdString();
  RegistrySettings to;
  to.FontN = 99;
  to.FLanguage = 1;
  ApplySetupNumbers(*check.Values, to);

  int field = 0;
  for (const SetupEdit &edit : SetupEdits()) {
    EXPECT_EQ(static_cast<int>(edit.Field), field++);
    const SettingRow *row = FindSettingRow(edit.Setting);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Range) << row->Name;
    std::visit(
        [&](auto member) {
          using Field = decltype(member);
          if constexpr (std::is_same_v<Field, std::int32_t RegistrySettings::*> ||
                        std::is_same_v<Field, double RegistrySettings::*>)
            EXPECT_EQ(to.*member, from.*member) << row->Name;
          else
            ADD_FAILURE() << row->Name << " is not a number";
        },
        edit.Setting);
  }
  EXPECT_EQ(field, 6);
  EXPECT_TRUE(to.FLimitOn);
  EXPECT_EQ(to.FontN, 99);
  EXPECT_EQ(to.FLanguage, 1);
}

TEST(SetupValuesTest, UpAndDownPanelsStepTheFixedLevel) {
  const struct {
    const char *text;
    int tag;
    const char *result;
  } cases[] = {
      {"0.50", 2, "0.50"},   {"1.00", 2, "0.00"}, {"not a number", 1, "5.00"}, {"", 2, "3.00"},
      {"36.55", 1, "37.55"}, {"-3", 1, "-2.00"},  {"0.99", 2, "0.99"},         {"7", 3, "7"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FixedLevelStep(QString::fromLatin1(c.text), c.tag).toStdString(), c.result)
        << c.text << " tag " << c.tag;
}

} // namespace
} // namespace calidarix
