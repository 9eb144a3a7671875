#pragma once
// What a graph window writes out of its profiles: tab-separated text for the clipboard (the "Excel"
// button) and a SYLK spreadsheet file. Both are made from the profile slots, never from the pixels on
// screen. The picture of the graph is painted by graph_paint.h.

#include "analysis/graph_data.h"
#include "thermogram/io_result.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace calidarix {

// v rounded to `precision` significant digits and written with exactly `decimals` decimals; a value with
// more than `precision` digits before the point is written in exponent notation ("1.234568E8").
// SignificantFixedText(0.0345, 1, 7) is "0.0300000".
QString SignificantFixedText(double v, int precision, int decimals, char decimalSeparator = '.');

// What the exports need of a graph window.
struct TGraphExport {
  int Tag = 0;
  const std::vector<TProfile> *Profiles = nullptr; // slot 0 live, then stored, the last one empty
  double LowLimitTemp = 0.0;                       // histogram: temperatures of the outer bin edges
  double HighLimitTemp = 0.0;
  double FrameInterval = 0.0; // time profile: seconds between frames
};

// The profiles as rows of the clipboard text, "," as the decimal separator. Per row, for each slot: the
// slot's value of that row followed by TAB when the slot reaches the row, else an empty cell (TAB); one
// more TAB after the live slot. Curves (Tags 0, 1) write the value with seven digits and two decimals
// and end each row with CR. The histogram (Tag 2) writes a bin as its centre temperature, TAB, its count
// and CR, and its rows end with no CR of their own: the TABs of the empty slot and after the live one
// open the next line, which starts with two empty cells.
QString GraphClipboardText(const TGraphExport &graph);

// The profiles as a SYLK file's text, lines ended by CR LF: "ID;E", the cells, "E". A cell is
// "C;X<column>;Y<row>;K<value>"; rows and columns count from 1. The time profile's first column holds
// the time of each frame in seconds, the histogram's the centre temperature of each bin; their profiles
// follow from the second column, the thermo profile's start in the first. Histogram counts are written as
// shares of their slot's total with one significant digit.
QByteArray GraphSylkText(const TGraphExport &graph);

// Writes GraphSylkText to fileName, whole to a temporary file that then replaces the old file.
IoResult SaveGraphSylk(const QString &fileName, const TGraphExport &graph);

} // namespace calidarix
