#pragma once
// Reads the two temperatures of a snapshot's scale pane (unstretched, as "Scale Only" gives it) the way
// the reader of an exported picture or a printed page sees them: each value stands whole inside its box,
// after its label and clear of the box's right edge. Also a thermogram whose temperatures are wider than
// the design's pane.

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

inline void ExpectScalePaneTextsWhole(const QImage &pane, const QString &maxLabel, const QString &upper,
                                      const QString &minLabel, const QString &lower) {
  ASSERT_EQ(pane.height(), 434);
  ASSERT_GE(pane.width(), 64) << "the design's width is the least";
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
    for (int y = box.top + 1; y < box.top + 16; ++y)
      for (int x = 1; x < right; ++x)
        if (qGray(pane.pixel(x, y)) < 176) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    const QRect valueInk = QFontMetrics(ScalePaneFace(true), &device).boundingRect(box.value);
    const QRect labelInk = QFontMetrics(ScalePaneFace(false), &device).boundingRect(box.label);
    ASSERT_GE(last, 0) << "no value in the box at row " << box.top;
    // Antialiased edges may fall below the darkness looked for: a column at each side.
    EXPECT_GE(last - first + 1, valueInk.width() - 2) << "the value is cut";
    EXPECT_LE(last, right - 2) << "the value runs into the box's edge";
    EXPECT_GT(first, 2 + labelInk.right()) << "the value runs into the label";
    for (int y = box.top; y <= box.top + 16; ++y)
      EXPECT_EQ(pane.pixel(right, y), qRgb(0, 0, 0)) << "the box's right edge at row " << y;
  }
}

} // namespace calidarix::test
