#include "analysis/measure_texts.h"

#include "platform/numbers.h"

#include <cmath>
#include <string>

namespace calidarix {

QString ShortText(double v) {
  return QString::fromStdString(Cut5(FloatToText(v)));
}

QString FrameFigureText(double v) {
  return QString::fromStdString(Cut5(FixedTextWithPrecision(v, 2, 7)));
}

QString FixedPrecisionText(double v, int decimals, int precision, char decimalSeparator) {
  return QString::fromStdString(FixedTextWithPrecision(v, decimals, precision, decimalSeparator));
}

QString Fixed2(double v, char decimalSeparator) {
  return FixedPrecisionText(v, 2, 7, decimalSeparator);
}

QString CursorTemperatureText(double t, bool wholeDegrees, bool differenceMode) {
  const std::string text = Cut5(FixedTextWithPrecision(t, wholeDegrees ? 0 : 2, 8));
  return QString::fromStdString(differenceMode && t > 0.0 ? Cut5("+" + text) : text);
}

double PaletteCursorFraction(double t, bool locked, double lockMin, double lockMax, double offset,
                             double scale) {
  const double f = locked ? (t - lockMin) / (lockMax - lockMin) : (t - offset) / (65535.0 * scale);
  return std::isfinite(f) ? f : -1.0;
}

QString MarkerValueText(double v, bool wholeDegrees) {
  return QString::fromStdString(
      FloatToText(wholeDegrees ? RoundHalfEven(v) : RoundHalfEven(v * 100.0) / 100.0));
}

QString AreaValueText(double v, bool wholeDegrees) {
  const double rounded = RoundHalfEven(v * 100.0) / 100.0;
  // Adding 0 turns the -0 of a cut small negative value into 0.
  return QString::fromStdString(FloatToText(wholeDegrees ? std::trunc(rounded) + 0.0 : rounded));
}

QString CameraTemperatureText(double camera, double frame, bool blindCorrection) {
  const auto rounded = [](double v, double step) {
    return QString::fromStdString(FloatToText(RoundHalfEven(v / step) * step));
  };
  if (blindCorrection)
    return rounded(frame, 0.01);
  return rounded(camera, 0.01) + QStringLiteral(" / ") + rounded(frame, 0.0001);
}

} // namespace calidarix
