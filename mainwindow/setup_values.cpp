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

// A field's text checked against its setting's range; a refusal gets the check's message.
std::optional<double> FieldValue(const QString &text, const SettingField &setting, QString &error) {
  const TCheckedNumber checked = CheckNumber(text.toStdString(), '.', SettingRange(setting));
  if (!checked.Ok())
    error = QString::fromStdString(checked.Message);
  return checked.Taken();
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
  const std::tuple<SetupField, const QString *, std::int32_t RegistrySettings::*, std::int32_t *> integers[] =
      {
          // 0 frames is a film without a length limit; the recording stops only when told.
          {SetupField::FilmFrames, &texts.FilmFrames, &RegistrySettings::FilmFrames, &v.FilmFrames},
          {SetupField::FrameTime, &texts.FrameTime, &RegistrySettings::FrameTime, &v.FrameTime},
          {SetupField::SumCount, &texts.SumCount, &RegistrySettings::SumCount, &v.SumCount},
      };
  for (const auto &[field, text, setting, out] : integers) {
    check.Field = field;
    const std::optional<double> value = FieldValue(*text, setting, check.Error);
    if (!value)
      return check;
    *out = static_cast<std::int32_t>(*value);
  }
  const std::tuple<SetupField, const QString *, double RegistrySettings::*, double *> reals[] = {
      {SetupField::FixedMin, &texts.FixedMin, &RegistrySettings::FixedMin, &v.FixedMin},
      {SetupField::FixedMax, &texts.FixedMax, &RegistrySettings::FixedMax, &v.FixedMax},
      {SetupField::Limit, &texts.Limit, &RegistrySettings::FLimit, &v.FLimit}};
  for (const auto &[field, text, setting, out] : reals) {
    check.Field = field;
    const std::optional<double> value = FieldValue(*text, setting, check.Error);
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
