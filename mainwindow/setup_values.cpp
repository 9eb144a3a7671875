#include "mainwindow/setup_values.h"

#include "platform/checked_number.h"
#include "platform/numbers.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace calidarix {

namespace {

using S = RegistrySettings;

const SetupEdit kEdits[] = {
    // 0 frames is a film without a length limit; the recording stops only when told.
    {SetupField::FilmFrames, &S::FilmFrames, &SetupTexts::FilmFrames},
    {SetupField::FrameTime, &S::FrameTime, &SetupTexts::FrameTime},
    {SetupField::SumCount, &S::SumCount, &SetupTexts::SumCount},
    {SetupField::FixedMin, &S::FixedMin, &SetupTexts::FixedMin},
    {SetupField::FixedMax, &S::FixedMax, &SetupTexts::FixedMax},
    {SetupField::Limit, &S::FLimit, &SetupTexts::Limit},
};

// The edits show integer and real settings only.
template <class Visit> void OnNumber(const SettingField &setting, Visit &&visit) {
  if (const auto *integer = std::get_if<std::int32_t S::*>(&setting))
    visit(*integer);
  else if (const auto *real = std::get_if<double S::*>(&setting))
    visit(*real);
  else
    throw std::logic_error("a setup edit on a setting that is not a number");
}

} // namespace

std::span<const SetupEdit> SetupEdits() {
  return kEdits;
}

SetupTexts SetupTextsFor(const SetupNumbers &v) {
  SetupTexts texts;
  for (const SetupEdit &edit : kEdits)
    OnNumber(edit.Setting, [&](auto field) {
      if constexpr (std::is_same_v<decltype(field), double S::*>)
        texts.*edit.Text = QString::fromStdString(FloatToText(v.*field, '.'));
      else
        texts.*edit.Text = QString::number(v.*field);
    });
  return texts;
}

SetupCheck CheckSetupTexts(const SetupTexts &texts) {
  SetupNumbers v;
  SetupCheck check;
  for (const SetupEdit &edit : kEdits) {
    check.Field = edit.Field;
    const TCheckedNumber checked =
        CheckNumber((texts.*edit.Text).toStdString(), '.', SettingRange(edit.Setting));
    if (!checked.Ok()) {
      check.Error = QString::fromStdString(checked.Message);
      return check;
    }
    // The range is whole numbers for an integer field, so the value fits it as it stands.
    OnNumber(edit.Setting, [&](auto field) {
      v.*field = static_cast<std::remove_reference_t<decltype(v.*field)>>(*checked.Taken());
    });
  }
  if (v.FixedMin == v.FixedMax)
    v.FixedMax = v.FixedMin + 1.0;
  if (v.FixedMax < v.FixedMin)
    std::swap(v.FixedMin, v.FixedMax);
  v.FLimitOn = v.FLimit != 0.0;
  check.Values = v;
  return check;
}

void ApplySetupNumbers(const SetupNumbers &values, RegistrySettings &settings) {
  for (const SetupEdit &edit : kEdits)
    OnNumber(edit.Setting, [&](auto field) { settings.*field = values.*field; });
  settings.FLimitOn = values.FLimitOn;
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
