#include "analysis/value_entry.h"

#include "platform/numbers.h"
#include "thermogram/temperature_limits.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace calidarix {

namespace {

constexpr double kInt32Low = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32High = std::numeric_limits<std::int32_t>::max();

constexpr TValueEntryRule kTemperature{kTemperatureEntry};
// The heat-transfer coefficients of a wall's surfaces, W/(m² K): still air gives a few, a storm some
// hundred.
constexpr TValueEntryRule kHeatTransfer{{0.1, 1000.0}};
// The corrections limit the emissivity and the ambient temperature themselves.
constexpr TValueEntryRule kEmissivity{{0.01, 1.0}, true};
constexpr TValueEntryRule kAmbient{{-30.0, 50.0}, true};
// A frame number: the fraction is dropped and the commands fit it into the film.
constexpr TValueEntryRule kFrameNumber{{kInt32Low, kInt32High}, true};
// A count of frames or strips, as its 32-bit field holds it.
constexpr TValueEntryRule kCount{{1.0, kInt32High}};
// Any number a 32-bit integer field holds.
constexpr TValueEntryRule kInt32Range{{kInt32Low, kInt32High}};

} // namespace

TValueEntryRule ValuePanelRule(int tag, int frameCount) {
  switch (tag) {
  case 1: // the fixed level
    return {kTemperatureShiftEntry};
  case 2:
    return {{1.0, static_cast<double>(std::max(frameCount, 1))}, true};
  case 3:
    return kHeatTransfer;
  case 4:
    return kCount;
  case 5: // thousandths of the frame's height
    return {{0.0, 1000.0}};
  case 6: // seconds, as the time delta's 32-bit field holds them
    return kInt32Range;
  default: // 7, the average value of the deviation figure
    return kTemperature;
  }
}

std::pair<TValueEntryRule, TValueEntryRule> ValuePanel2Rules(int tag) {
  switch (tag) {
  case 1:
    return {kEmissivity, kAmbient};
  case 2:
    return {kFrameNumber, kFrameNumber};
  case 6: // the columns of a strip panorama; the line count is shown and not taken
    return {kCount, kInt32Range};
  case 7:
    return {kTemperature, kAmbient};
  default: // 3, the inside and outside air
    return {kTemperature, kTemperature};
  }
}

TCheckedNumber CheckEntry(const QString &text, const TValueEntryRule &rule) {
  TCheckedNumber checked = CheckNumber(text.toStdString(), '.', rule.Range);
  if (checked.Status == TNumberCheck::OutOfRange && rule.Limited) {
    checked.Status = TNumberCheck::Ok;
    checked.Value = std::clamp(checked.Value, rule.Range.Low, rule.Range.High);
    checked.Message.clear();
  }
  return checked;
}

int FrameFromEntry(double v, int frameCount) {
  return std::clamp(TruncToInt32(v), 1, std::max(frameCount, 1));
}

std::optional<int> SumCountFromEntry(double v) {
  const int count = TruncToInt32(v);
  if (count < 1)
    return std::nullopt;
  return count;
}

TAirTemperatures AirTemperatures(double in, double out) {
  return TAirTemperatures{in, in == out ? in - 0.01 : out};
}

} // namespace calidarix
