#pragma once
// Reads the two temperatures of a snapshot's scale pane (unstretched, as "Scale Only" gives it) the way
// the reader of an exported picture or a printed page sees them: each value stands whole inside its box,
// after its label and clear of the box's right edge. Also a thermogram whose temperatures are wider than
// the pane gives them room for at their own size.

#include "thermogram/tdtv.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace calidarix::test {

// A 256 x 248 thermogram of -20 .. 655.3 degrees: its scale pane reads "655.3" and "-20".
inline bool WriteHotThermogram(const QString &path) {
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = 256;
  t.FHeader.Height = 248;
  t.FHeader.Offset = -20.0f;
  t.FHeader.Scale = static_cast<float>(675.3 / 65535.0);
  t.FRaw.resize(256 * 248);
  for (std::size_t i = 0; i < t.FRaw.size(); ++i)
    t.FRaw[i] = static_cast<std::uint16_t>(i % 65536);
  return static_cast<bool>(t.SaveDTV(path));
}

// The pane's texts are in the fixed-pitch face the design's "Terminal" maps to, at 10 points.
inline QFont ScalePaneFace(bool bold) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  font.setBold(bold);
  return font;
}

// The pane is 64 columns wide whatever it shows. Each value stands in its box from column 30, whole (or
// narrowed into the box, never cut), clear of the box's right edge; each label stands before the value.
inline void ExpectScalePaneTextsWhole(const QImage &pane, const QString &maxLabel, const QString &upper,
                                      const QString &minLabel, const QString &lower) {
  ASSERT_EQ(pane.size(), QSize(64, 434)) << "the pane's size follows no temperature";
  const int right = pane.width() - 1;
  const QImage device(1, 1, QImage::Format_RGB32); // pictures are painted at this resolution
  struct Box {
    int top;
    QString label;
    QString value;
  };
  for (const Box &box :
       {Box{0, maxLabel + QLatin1Char(':'), upper}, Box{417, minLabel + QLatin1Char(':'), lower}}) {
    SCOPED_TRACE(box.value.toStdString());
    // The value is black; the silver label (grey 192) never gets this dark.
    int first = pane.width();
    int last = -1;
    int labelLast = -1;
    for (int y = box.top + 1; y < box.top + 16; ++y)
      for (int x = 1; x < right; ++x) {
        const int grey = qGray(pane.pixel(x, y));
        if (grey < 176) {
          first = std::min(first, x);
          last = std::max(last, x);
        } else if (grey < 255 && x < 30) {
          labelLast = std::max(labelLast, x);
        }
      }
    const QRect valueInk = QFontMetrics(ScalePaneFace(true), &device).boundingRect(box.value);
    ASSERT_GE(last, 0) << "no value in the box at row " << box.top;
    ASSERT_GE(labelLast, 0) << "no label in the box at row " << box.top;
    // Antialiased edges may fall below the darkness looked for: a column at each side.
    EXPECT_GE(last - first + 1, std::min(valueInk.width(), 32) - 3) << "the value is cut";
    EXPECT_GE(first, 30) << "the value begins at column 30";
    EXPECT_LE(last, right - 2) << "the value runs into the box's edge";
    EXPECT_LT(labelLast, first) << "the label runs into the value";
    for (int y = box.top; y <= box.top + 16; ++y)
      EXPECT_EQ(pane.pixel(right, y), qRgb(0, 0, 0)) << "the box's right edge at row " << y;
  }
}

} // namespace calidarix::test
