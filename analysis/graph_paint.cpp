#include "analysis/graph_paint.h"

#include "analysis/graph_export.h"
#include "platform/numbers.h"
#include "platform/text_fit.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace calidarix {

namespace {

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLightGrey(0xC0, 0xC0, 0xC0);
const QColor kNavy(0, 0, 0x80);

QColor Colour(const TRGB &c) {
  return QColor(c.R, c.G, c.B);
}

QColor SlotColour(std::size_t p) {
  return p == 0 ? kGrey : Colour(ProfileColour(static_cast<int>(p)));
}

// Far outside values (a narrow sub-range) are kept to coordinates the painter can handle; the part that
// shows keeps its slope.
int ClampCoordinate(double v) {
  return TruncToInt32(std::clamp(v, -1.0e6, 1.0e6));
}

void DrawTextAt(QPainter &painter, int x, int y, const QString &text) {
  painter.drawText(QRect(x, y, 4096, 4096), Qt::AlignLeft | Qt::AlignTop, text);
}

// The texts of the value scale over h rows, with the row each stands on above the scale's bottom.
std::vector<std::pair<int, QString>> ValueScaleTexts(int h, double hi, double lo, int tag,
                                                     bool wholeDegrees) {
  const int decimals = tag == 2 || wholeDegrees ? 0 : 1;
  std::vector<std::pair<int, QString>> texts;
  for (int i = 20; i < h - 16; i += 20) // every 20 rows from the bottom, away from both ends
    texts.emplace_back(
        i, QString::fromStdString(FixedText(lo + static_cast<double>(i) / h * (hi - lo), decimals)));
  return texts;
}

} // namespace

QFont GraphFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  return font;
}

void PaintGraph(QPainter &painter, const TRect &r, const TGraphState &graph, const TGraphLook &look) {
  PaintGraph(painter, r, graph, look, TValueRows{r.Top, r.Bottom});
}

void PaintGraph(QPainter &painter, const TRect &r, const TGraphState &graph, const TGraphLook &look,
                const TValueRows &rows) {
  const int L = r.Left;
  const int T = r.Top;
  const int R = r.Right;
  const int B = r.Bottom;
  // The rows of the top and the bottom of the visible range, and the height between them.
  const int top = rows.Top;
  const int bottom = std::max(rows.Bottom, rows.Top + 1);
  const int height = bottom - top;
  painter.save();
  // The background covers the rectangle without its right column and bottom row; lines may reach them.
  painter.setClipRect(QRect(QPoint(L, T), QPoint(R, B)));
  painter.fillRect(QRect(L, T, R - L, B - T), graph.FInvertBackground ? Qt::black : Qt::white);

  painter.setPen(QPen(kLightGrey, 1));
  if (graph.FHorLines) {
    // The lines keep the steps of the scale's ticks, counted from the bottom of the range; below it they
    // go on down to the bottom of the graph.
    const int first = -std::max(B - bottom, 0) / 20;
    const int last = bottom / 20;
    for (int k = first; k <= last; ++k)
      painter.drawLine(0, bottom - 20 * k + 10, R, bottom - 20 * k + 10);
    painter.setPen(QPen(kGrey, 1));
    for (int k = first; k <= last; ++k)
      painter.drawLine(0, bottom - 20 * k, R, bottom - 20 * k);
  }
  if (graph.FVerLines) {
    painter.setPen(QPen(kLightGrey, 1));
    for (int k = 0; k < R / 20; ++k)
      painter.drawLine(20 * k + 10, 0, 20 * k + 10, B);
    painter.setPen(QPen(kGrey, 1));
    for (int k = 0; k <= R / 20; ++k)
      painter.drawLine(20 * k, 0, 20 * k, B);
  }

  // The cursor's column: sample i starts i / N of the width from the left.
  const int samples = graph.SampleCount();
  const int cursorX =
      samples == 0 ? 0 : TruncToInt32(static_cast<double>(graph.CursorIndex()) / samples * (R - L) + L);
  const auto drawCursor = [&](int width) {
    painter.setPen(QPen(kNavy, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(cursorX, 0, cursorX, B);
  };
  // A bin's bar can be a single column wide: the cursor goes under the bars, so that it never hides
  // one, and shows above them.
  if (graph.Tag == 2)
    drawCursor(1);

  const std::vector<TProfile> &profiles = graph.FProfiles;
  const std::size_t drawn = profiles.empty() ? 0 : profiles.size() - 1; // the last slot is always empty
  bool curves = false;
  for (std::size_t p = 0; p < drawn; ++p) {
    const TProfile &slot = profiles[p];
    const std::size_t n = slot.size();
    if (n < 2)
      continue;
    if (graph.Tag != 2) {
      // The sub-range FPalLow .. FPalHigh of the full range spans the value rows.
      const double stretch = 255.0 / (graph.FPalHigh - graph.FPalLow);
      QPolygon line(static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        const double u = (slot[i] - graph.FMin) / graph.FSpan;
        const int x = TruncToInt32(static_cast<double>(i) / static_cast<double>(n - 1) * R);
        const int y = bottom - ClampCoordinate(height * (u - graph.FPalLow / 255.0) * stretch);
        line.setPoint(static_cast<int>(i), x, y);
      }
      painter.setPen(QPen(SlotColour(p), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.drawPolyline(line);
      curves = true;
    } else {
      // Bars use the full count range; the n bars share the width, so the first and the last show.
      const double step = static_cast<double>(R - L) / static_cast<double>(n);
      for (std::size_t i = 0; i < n; ++i) {
        QColor colour = SlotColour(p);
        if (look.PaletteBars)
          colour = Colour(look.Palette[static_cast<std::size_t>(
              std::clamp(TruncToInt32(static_cast<double>(i) / kHistogramBins * 255.0), 0, 255))]);
        const double u = (slot[i] - graph.FMin) / graph.FSpan;
        const int x0 = TruncToInt32(static_cast<double>(i) * step + L);
        const int x1 = TruncToInt32(static_cast<double>(i + 1) * step + L);
        const int y0 = bottom - ClampCoordinate(u * height);
        if (x1 > x0 && bottom > y0)
          painter.fillRect(QRect(x0, y0, x1 - x0, bottom - y0), colour);
      }
    }
  }

  if (graph.Tag != 2)
    drawCursor(curves ? 3 : 1);
  painter.restore();
}

void PaintValueScale(QPainter &painter, const TRect &r, double hi, double lo, int tag, bool wholeDegrees,
                     int textRight) {
  const int L = r.Left;
  const int B = r.Bottom;
  const int h = r.Bottom - r.Top;
  const int fontHeight = QFontMetrics(painter.font()).height();
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  for (int i = 0; i <= h; i += 2) {
    const int y = B - i;
    const int length = i % 20 == 0 ? 6 : i % 10 == 0 ? 4 : 2;
    painter.drawLine(L, y, L + length - 1, y);
  }
  for (const auto &[i, text] : ValueScaleTexts(h, hi, lo, tag, wholeDegrees)) {
    if (textRight < 0)
      DrawTextAt(painter, L + 10, B - i - fontHeight / 2 - 2, text);
    else
      DrawTextInWidth(painter, L + 10, B - i - fontHeight / 2 - 2, text, textRight - (L + 10) + 1);
  }
  painter.restore();
}

QString RangeEndText(double v, int tag, bool wholeDegrees) {
  if (wholeDegrees)
    return QString::fromStdString(FixedText(RoundHalfEven(v), 0));
  return QString::fromStdString(FixedText(v, tag == 2 ? 0 : 1));
}

QImage SubRangeBar(const TGraphState &graph) {
  QImage bar(2, 256, QImage::Format_RGB32);
  for (int i = 0; i < 256; ++i) {
    const QRgb c = graph.FPalLow <= i && i <= graph.FPalHigh ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    auto *row = reinterpret_cast<QRgb *>(bar.scanLine(255 - i));
    row[0] = row[1] = c;
  }
  return bar;
}

void PaintRuler(QPainter &painter, int width) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  for (int x = 0; x <= width; x += 2)
    painter.drawLine(x, 0, x, (x % 20 == 0 ? 6 : x % 10 == 0 ? 4 : 2) - 1);
  painter.restore();
}

TGraphPictureLayout LayOutGraphPicture(QSize size, const TGraphState &graph, const TGraphLook &look) {
  TGraphPictureLayout layout;
  const double hi = graph.ScaleHigh(look.WholeDegrees);
  const double lo = graph.ScaleLow(look.WholeDegrees);
  const auto end = [&](double v) {
    if (graph.Tag == 2)
      return SignificantFixedText(v, 7, 2);
    return QString::fromStdString(FloatToText(look.WholeDegrees ? v : RoundHalfEven(v * 100.0) / 100.0));
  };
  layout.Upper = end(graph.Tag == 2 ? graph.FMax : hi);
  layout.Lower = end(graph.Tag == 2 ? graph.FMin : lo);
  // The column at the right holds the scale and the ends of the visible range, 64 pixels whatever they
  // show: the picture's size is the caller's, and its texts are narrowed into their places.
  layout.ColumnLeft = size.width() - kGraphPictureScaleWidth;
  return layout;
}

void PaintGraphPicture(QPainter &painter, QSize size, const TGraphState &graph, const TGraphLook &look,
                       const QFont &font, const QString &readout0, const QString &readout1) {
  const int w = size.width();
  const int h = size.height();
  const TGraphPictureLayout layout = LayOutGraphPicture(size, graph, look);
  const int left = layout.ColumnLeft;
  // The labels from 6 columns into the scale's column, the ends from 32; each text keeps a column clear
  // before the next one and before the frame.
  const int labelAt = left + 6;
  const int endAt = left + 32;
  const int lastColumn = w - 3;
  QFont bold = font;
  bold.setBold(true);
  painter.save();
  painter.setFont(font);
  painter.setPen(kLightGrey);
  DrawTextInWidth(painter, labelAt, 2, QStringLiteral("Max:"), endAt - 1 - labelAt);
  DrawTextInWidth(painter, labelAt, h - 14, QStringLiteral("Min:"), endAt - 1 - labelAt);
  painter.setPen(Qt::black);
  painter.drawLine(left - 1, 0, w - 30, 0);
  painter.drawLine(left - 1, h - 1, w - 30, h - 1);

  painter.setFont(bold);
  DrawTextInWidth(painter, endAt, 2, layout.Upper, lastColumn - endAt + 1);
  DrawTextInWidth(painter, endAt, h - 14, layout.Lower, lastColumn - endAt + 1);
  painter.setFont(font);

  PaintValueScale(painter, TRect{left - 1, 1, w - 1, h}, graph.ScaleHigh(look.WholeDegrees),
                  graph.ScaleLow(look.WholeDegrees), graph.Tag, look.WholeDegrees, lastColumn);
  PaintGraph(painter, TRect{1, 0, left - 1, h - 1}, graph, look);

  // The read-outs on a background of their own, so they stay legible over the curves.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(graph.FInvertBackground ? Qt::black : Qt::white);
  painter.setPen(graph.FInvertBackground ? Qt::white : Qt::black);
  painter.setFont(bold);
  DrawTextAt(painter, 4, 4, readout0);
  painter.setFont(font);
  DrawTextAt(painter, 4, 16, readout1);
  painter.setBackgroundMode(Qt::TransparentMode);

  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, w - 1, h - 1);
  painter.restore();
}

QImage GraphPicture(QSize size, const TGraphState &graph, const TGraphLook &look, const QFont &font,
                    const QString &readout0, const QString &readout1) {
  if (size.width() <= 0 || size.height() <= 0)
    return QImage();
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  PaintGraphPicture(painter, size, graph, look, font, readout0, readout1);
  painter.end();
  return picture;
}

} // namespace calidarix
