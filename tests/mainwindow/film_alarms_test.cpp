/*
 * Tests the film alarm helpers, which judge each row of a film process table against a lower and
 * an upper temperature alarm. CountFilmAlarms and FilteredFilmRows apply one rule: a row breaks
 * the lower alarm only when its minimum lies strictly below it, and the upper only when its
 * maximum lies strictly above it. Only alarms that are switched on count. The remaining helpers
 * map filter entries to check boxes and back, format and parse temperature texts, and place a
 * temperature on a bar.
 */
#include "mainwindow/film_alarms.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

// Builds one row per (min, max) pair, with frame numbers counted from 1.
std::vector<TFilmProcessTable> ProcessRows(const std::vector<std::pair<float, float>> &minMax) {
  std::vector<TFilmProcessTable> rows;
  for (const auto &[lo, hi] : minMax) {
    TFilmProcessTable row;
    row.FrameNo = static_cast<int>(rows.size()) + 1;
    row.MinTemp = lo;
    row.MaxTemp = hi;
    rows.push_back(row);
  }
  return rows;
}

TEST(FilmAlarms, ALowerAlarmOfTwentyAndTheFramesBelowIt) {
  const auto table = ProcessRows({{19.9f, 30}, {20.0f, 30}, {25.0f, 30}, {18.0f, 30}, {20.1f, 30}});
  // Lower alarm 20 switched on, upper alarm off.
  const TFilmAlarms alarms{20.0, 0.0, true, false};
  // 19.9 and 18.0 lie below 20, giving rows 0 and 3; the row at exactly 20.0 does not count.
  EXPECT_EQ(FilteredFilmRows(table, kFilterBelowMin, alarms), (std::vector<int>{0, 3}));
  // With only the lower alarm on, the all-alarms filter picks the same rows, while the none filter
  // keeps all five.
  EXPECT_EQ(FilteredFilmRows(table, kFilterAll, alarms), (std::vector<int>{0, 3}));
  EXPECT_TRUE(FilteredFilmRows(table, kFilterAboveMax, alarms).empty()); // that alarm is out of force
  EXPECT_EQ(FilteredFilmRows(table, kFilterNone, alarms).size(), 5u);
  const TFilmAlarmCounts counts = CountFilmAlarms(table, alarms);
  EXPECT_EQ(counts.Frames, 5);
  EXPECT_EQ(counts.MinAlarms, 2);
  EXPECT_EQ(counts.Alarms, 2);
  EXPECT_EQ(counts.MaxAlarms, 0);
}

TEST(FilmAlarms, BothAlarmsCountOnceInAllAndUnattendedCountsEveryAlarmFrame) {
  auto table = ProcessRows({{10, 50}, {15, 45}, {30, 31}, {12, 32}});
  const TFilmAlarms alarms{14.0, 40.0, true, true};
  table[3].Viewed = 1;
  const TFilmAlarmCounts counts = CountFilmAlarms(table, alarms);
  EXPECT_EQ(counts.MinAlarms, 2);  // frames 1 and 4
  EXPECT_EQ(counts.MaxAlarms, 2);  // frames 1 and 2
  EXPECT_EQ(counts.Alarms, 3);     // frame 1 breaks both and counts once
  EXPECT_EQ(counts.Unattended, 2); // frame 4 was shown
  EXPECT_EQ(FilteredFilmRows(table, kFilterAboveMax, alarms), (std::vector<int>{0, 1}));
  // A temperature equal to the alarm breaks nothing; a single compares with the double as it is.
  const auto edge = ProcessRows({{14.0f, 40.0f}});
  EXPECT_EQ(CountFilmAlarms(edge, alarms).Alarms, 0);
  // The single 19.9f lies just below the double 19.9: the comparison takes the stored value as it is.
  EXPECT_EQ(CountFilmAlarms(ProcessRows({{19.9f, 0}}), TFilmAlarms{19.9, 0, true, false}).MinAlarms, 1);
}

TEST(FilmAlarms, FilterEntriesAndCheckBoxesFollowEachOther) {
  EXPECT_EQ(FilterForChecks(false, false), kFilterNone);
  EXPECT_EQ(FilterForChecks(true, false), kFilterBelowMin);
  EXPECT_EQ(FilterForChecks(false, true), kFilterAboveMax);
  EXPECT_EQ(FilterForChecks(true, true), kFilterAll);
  struct Case {
    int filter;
    TAlarmChecks before, after;
  } cases[] = {
      {kFilterNone, {true, true}, {false, false}},    {kFilterBelowMin, {false, true}, {true, true}},
      {kFilterBelowMin, {true, true}, {true, true}},  {kFilterBelowMin, {false, false}, {true, false}},
      {kFilterAboveMax, {true, false}, {true, true}}, {kFilterAll, {false, false}, {true, true}},
  };
  for (const Case &c : cases) {
    // A filter only switches on its own boxes and leaves the other as it was; the none filter
    // clears both and the all filter sets both.
    const TAlarmChecks got = ChecksForFilter(c.filter, c.before);
    EXPECT_EQ(got.Min, c.after.Min) << c.filter;
    EXPECT_EQ(got.Max, c.after.Max) << c.filter;
  }
}

TEST(FilmAlarms, TextsAndKeys) {
  EXPECT_EQ(FilmRouteText(12, 40), "12пк+40м");
  EXPECT_EQ(FilmRouteText(-3, 5), "-3пк+5м");
  // Rounded to one decimal; -0.04 rounds to zero and is shown without a minus sign.
  EXPECT_EQ(FilmTemperatureText(23.46f), "23.5");
  EXPECT_EQ(FilmTemperatureText(-0.04f), "0.0");
  EXPECT_EQ(FilmTemperatureText(-12.0f), "-12.0");
  // Digits, minus, point and backspace are accepted; comma, exponent, plus, space and letters are
  // refused.
  for (QChar c : QStringLiteral("0123456789-.\b"))
    EXPECT_TRUE(AlarmKeyAllowed(c)) << int{c.unicode()};
  for (QChar c : QStringLiteral(",e+ a"))
    EXPECT_FALSE(AlarmKeyAllowed(c)) << int{c.unicode()};
  EXPECT_EQ(ParseAlarmText("-12.5"), -12.5);
  // The whole text must parse as one number: "1-2" and a lone point fail, as does empty text.
  EXPECT_FALSE(ParseAlarmText("1-2"));
  EXPECT_FALSE(ParseAlarmText("."));
  EXPECT_FALSE(ParseAlarmText(""));
  // Temperatures only, each refusal with its reason.
  const std::pair<const char *, const char *> refused[] = {
      {"1-2", "'1-2' is not a valid floating point value"},
      {"99999999999999999999999999999999999999999", "Enter a number from -273.15 to 10000"},
      {"-300", "Enter a number from -273.15 to 10000"},
  };
  for (auto [text, reason] : refused) {
    QString refusal;
    EXPECT_FALSE(ParseAlarmText(QString::fromLatin1(text), &refusal)) << text;
    EXPECT_EQ(refusal, QString::fromLatin1(reason));
  }
  EXPECT_EQ(AlarmOrderProblem(20.0, 30.0), "");
  EXPECT_EQ(AlarmOrderProblem(30.0, 30.0), "");
  // Equal alarms are accepted. The message prints each alarm in its shortest form, so 20.0 appears
  // as 20.
  EXPECT_EQ(AlarmOrderProblem(30.5, 20.0), "The lower alarm 30.5 lies above the upper alarm 20");
}

TEST(FilmAlarms, BarPositionsAreClampedToTheCellAndNeedARange) {
  // 25 lies halfway between 20 and 30, so x is 100 + 0.5 × (356 − 100) = 228.
  EXPECT_EQ(TemperatureBarX(25.0, 20.0, 30.0, 100, 356), 228);
  EXPECT_EQ(TemperatureBarX(20.0, 20.0, 30.0, 100, 356), 100);
  // Temperatures outside the range clamp to the left or right edge of the cell.
  EXPECT_EQ(TemperatureBarX(-50.0, 20.0, 30.0, 100, 356), 100);
  EXPECT_EQ(TemperatureBarX(500.0, 20.0, 30.0, 100, 356), 356);
  // An empty or reversed range gives no position.
  EXPECT_FALSE(TemperatureBarX(25.0, 30.0, 30.0, 100, 356));
  EXPECT_FALSE(TemperatureBarX(25.0, 31.0, 30.0, 100, 356));
}

} // namespace
} // namespace calidarix
