#include "mainwindow/setup_values.h"

#include "platform/checked_number.h"
#include "platform/numbers.h"
#include "thermogram/temperature_limits.h"

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace calidarix {

namespace {

constexpr double kInt32High = std::numeric_limits<std::int32_t>::max();

QString Quoted(const QString &text) {
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A field's text by its range. A text that is not a number gets the runtime's conversion error; a
// number out of range the check's message, which names the range.
std::optional<double> FieldValue(const QString &text, const TNumberRange &range, QString &error) {
  const TCheckedNumber checked = CheckNumber(text.toStdString(), '.', range);
  if (checked.Ok())
    return checked.Value;
  if (checked.Status == TNumberCheck::OutOfRange)
    error = QString::fromStdString(checked.Message);
  else if (range.Whole)
    error = QStringLiteral("%1 is not a valid integer value").arg(Quoted(text));
  else
    error = QStringLiteral("%1 is not a valid floating point value").arg(Quoted(text));
  return std::nullopt;
}

} // namespace

SetupTexts SetupTextsFor(const SetupNumbers &v) {
  const auto number = [](double x) { return QString::fromStdString(FloatToText(x, '.')); };
  return SetupTexts{QString::number(v.FilmFrames),
                    QString::number(v.FrameTime),
                    QString::number(v.SumCount),
                    number(v.FixedMin),
                    number(v.FixedMax),
                    number(v.FLimit)};
}

SetupCheck CheckSetupTexts(const SetupTexts &texts) {
  SetupNumbers v;
  SetupCheck check;
  const std::tuple<SetupField, const QString *, TNumberRange, std::int32_t *> integers[] = {
      // 0 frames is a film without a length limit; the recording stops only when told.
      {SetupField::FilmFrames, &texts.FilmFrames, kFilmFramesEntry, &v.FilmFrames},
      {SetupField::FrameTime, &texts.FrameTime, {0, kInt32High, true}, &v.FrameTime},
      {SetupField::SumCount, &texts.SumCount, {1, kInt32High, true}, &v.SumCount},
  };
  for (const auto &[field, text, range, out] : integers) {
    check.Field = field;
    const std::optional<double> value = FieldValue(*text, range, check.Error);
    if (!value)
      return check;
    *out = static_cast<std::int32_t>(*value);
  }
  const std::tuple<SetupField, const QString *, double *> reals[] = {
      {SetupField::FixedMin, &texts.FixedMin, &v.FixedMin},
      {SetupField::FixedMax, &texts.FixedMax, &v.FixedMax},
      {SetupField::Limit, &texts.Limit, &v.FLimit}};
  for (const auto &[field, text, out] : reals) {
    check.Field = field;
    const std::optional<double> value = FieldValue(*text, kTemperatureEntry, check.Error);
    if (!value)
      return check;
    *out = *value;
  }
  if (v.FixedMin == v.FixedMax)
    v.FixedMax = v.FixedMin + 1.0;
  if (v.FixedMax < v.FixedMin)
    std::swap(v.FixedMin, v.FixedMax);
  v.FLimitOn = v.FLimit != 0.0;
  check.Values = v;
  check.Error.clear();
  return check;
}

QString FixedLevelStep(const QString &text, int tag) {
  if (tag != 1 && tag != 2)
    return text;
  const std::optional<double> typed = ParseFloat(text.toStdString(), '.');
  double v = typed && std::isfinite(*typed) ? *typed : 4.0;
  if (tag == 1)
    v += 1.0;
  else if (v >= 1.0)
    v -= 1.0;
  return QString::fromStdString(FixedText(v, 2, '.'));
}

} // namespace calidarix
