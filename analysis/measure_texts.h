#pragma once
// The texts of measured values on the main window's labels and on the image: short label texts, fixed
// texts with two decimals, the cursor readout and the values written beside markers. Every text uses
// "." as the decimal separator, whatever the user's locale.

#include <QString>

namespace calidarix {

// The general text of v cut to the five characters a label shows, not rounded: 23.4567 gives "23.45",
// -12.345 "-12.3", 1234.5 "1234." (with the point).
QString ShortText(double v);

// A whole-frame figure: the fixed text with two decimals cut to five characters, not rounded: 23.456
// gives "23.46", 123.456 "123.4", 1234.5 "1234.".
QString FrameFigureText(double v);

// v rounded to `precision` significant digits, then written with exactly `decimals` decimals
// (1234567.891 with 2 and 7 gives "1234568.00"); a value with more than `precision` digits before the
// point is written in exponent notation with `precision` significant digits ("1.234568E8").
QString FixedPrecisionText(double v, int decimals, int precision, char decimalSeparator = '.');
// The labels' usual form: two decimals, seven significant digits.
QString Fixed2(double v, char decimalSeparator = '.');

// The temperature under the cursor: fixed with 0 decimals for whole degrees, else 2, within eight
// significant digits, cut to five characters (123.456 reads "123.4"); in difference mode a value above
// 0 gets "+" in front and is cut to five again, so 12.345 reads "+12.3" and 0.001 "+0.00".
QString CursorTemperatureText(double t, bool wholeDegrees, bool differenceMode);

// The place of temperature t on the palette bar, 0 at the bottom of the range shown and 1 at its top:
// the locked range while the display range is locked, else the thermogram's full scale (raw 0 ..
// 65535). -1 (no cursor) when the range is empty or t is not a number.
double PaletteCursorFraction(double t, bool locked, double lockMin, double lockMax, double offset,
                             double scale);

// A value written beside a point: rounded to two decimals, or to whole degrees, in full general text
// ("23.46", "24").
QString MarkerValueText(double v, bool wholeDegrees);

// A value written beside an area or a polygon: rounded to two decimals, and with whole degrees that
// value cut to its whole part, in full general text ("23.46", "23", "-3").
QString AreaValueText(double v, bool wholeDegrees);

// The camera temperature label: the frame's camera temperature to 0.01 while the blind correction is
// on, else the camera's own to 0.01, " / " and the frame's to 0.0001.
QString CameraTemperatureText(double camera, double frame, bool blindCorrection);

} // namespace calidarix
