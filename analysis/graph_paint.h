#pragma once
// Painting of a graph window's parts onto any painter: the graph (grid, curves or bars, cursor), the value
// scale, the sub-range bar, the pixel ruler and the picture of the whole graph that the "Copy" button and
// the composite snapshot take. The window paints its boxes with these; the picture is built in memory.

#include "analysis/graph_state.h"
#include "thermogram/rect.h"
#include "thermogram/tdtv.h"

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

namespace calidarix {

// What shapes the painting besides the window's state.
struct TGraphLook {
  bool WholeDegrees = false; // the main window shows whole degrees
  // Histogram: each bar in the colour of its place on the main window's palette instead of grey.
  bool PaletteBars = false;
  TPaletteTable Palette{};
};

// The rows of a graph on which the top and the bottom of the visible range lie. Where the value scale
// stands beside the graph but is shorter than it (the window puts the boxes of the range's ends above
// and below the scale), these are the scale's first and last rows, so that a value sits on the row the
// scale gives it.
struct TValueRows {
  int Top = 0;
  int Bottom = 0;
  friend bool operator==(const TValueRows &, const TValueRows &) = default;
};

// The graph over r (L, T, R, B): background, grid lines every 20 pixels from the bottom of the range,
// the curves of the live and stored profiles (Tags 0, 1; the visible sub-range spans the value rows) or
// the bars of the histogram (Tag 2; the n bins share the width, the full count range over the value
// rows), and the navy cursor line over the whole height (under the histogram's bars, over the curves).
// Without value rows the range spans r from its top to its bottom row.
void PaintGraph(QPainter &painter, const TRect &r, const TGraphState &graph, const TGraphLook &look,
                const TValueRows &rows);
void PaintGraph(QPainter &painter, const TRect &r, const TGraphState &graph, const TGraphLook &look);

// The value scale over r for the values lo (row r.Bottom) .. hi (row r.Top): a tick every 2 pixels,
// longer every 10 and 20, and at every 20 pixels away from the ends the value there, with one decimal
// (Tags 0, 1) or none (Tag 2, and whole degrees). With textRight the texts end at that column at the
// latest, narrowed where they would pass it.
void PaintValueScale(QPainter &painter, const TRect &r, double hi, double lo, int tag, bool wholeDegrees,
                     int textRight = -1);

// The text of the upper or lower end of the visible range, as the boxes above and below the scale show it.
QString RangeEndText(double v, int tag, bool wholeDegrees);

// The sub-range bar: 2 x 256 pixels, row i from the bottom white while FPalLow <= i <= FPalHigh, else black;
// the window stretches it over its box.
QImage SubRangeBar(const TGraphState &graph);

// The pixel ruler under the graph: a tick every 2 pixels, longer every 10 and 20.
void PaintRuler(QPainter &painter, int width);

// The columns at the right of the graph's picture that hold its value scale.
inline constexpr int kGraphPictureScaleWidth = 64;

// The picture of the graph at `size`: the graph with the value scale in the 64 pixels at the right, the
// ends of the visible range above and below the scale ("Max:" and "Min:" from 58 columns before the right
// edge, the values from 32), the two cursor read-outs at the top left and a black frame. A text wider than
// its place in the scale's column is narrowed into it, so the picture's parts never depend on the values.
QImage GraphPicture(QSize size, const TGraphState &graph, const TGraphLook &look, const QFont &font,
                    const QString &readout0, const QString &readout1);

// Where the picture puts its parts across: the graph left of ColumnLeft - 1, the column with the scale
// from ColumnLeft - 1 to the frame.
struct TGraphPictureLayout {
  int ColumnLeft = 0;
  QString Upper; // the texts of the ends
  QString Lower;
};
TGraphPictureLayout LayOutGraphPicture(QSize size, const TGraphState &graph, const TGraphLook &look);

// GraphPicture's painting onto any painter whose device is `size` (white where nothing is painted).
void PaintGraphPicture(QPainter &painter, QSize size, const TGraphState &graph, const TGraphLook &look,
                       const QFont &font, const QString &readout0, const QString &readout1);

// The font of the scales and read-outs.
QFont GraphFont();

} // namespace calidarix
