#include "analysis/graph_paint.h"

#include "tests/support/text_recorder.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

namespace calidarix {
namespace {

const QRgb kGrey = qRgb(0x80, 0x80, 0x80);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kNavy = qRgb(0, 0, 0x80);

// A graph without grid lines, so that every pixel is background, curve, bar or cursor.
TGraphState Plain(int tag) {
  TGraphState g;
  g.Tag = tag;
  g.FHorLines = false;
  g.FVerLines = false;
  return g;
}

QImage Paint(const TGraphState &g, const TGraphLook &look = {}, QSize size = QSize(201, 101)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  PaintGraph(painter, TRect{0, 0, size.width() - 1, size.height() - 1}, g, look);
  return image;
}

TEST(GraphPaint, CurvesFillTheHeightWithTheVisibleSubRange) {
  TGraphState g = Plain(0);
  g.SetRange(MakeRange(0.0, 100.0));
  g.FProfiles = {{0.0f, 100.0f}, {50.0f, 50.0f}, {}};
  g.FCursor.X = 1;
  const QImage full = Paint(g);
  // The live curve runs from the bottom left to the top right, grey; stored profile 1 is red.
  EXPECT_EQ(full.pixel(40, 80), kGrey);
  EXPECT_EQ(full.pixel(20, 50), kRed);
  EXPECT_EQ(full.pixel(180, 50), kRed);
  EXPECT_EQ(full.pixel(20, 10), qRgb(255, 255, 255)) << "background";
  // The cursor at sample 1 of 2 stands in the middle.
  EXPECT_EQ(full.pixel(100, 95), kNavy);

  // The upper half of the range fills the height: the stored profile at 50 runs along the bottom.
  g.FPalLow = 127;
  g.FPalHigh = 255;
  const QImage upper = Paint(g);
  EXPECT_EQ(upper.pixel(20, 99), kRed);
  EXPECT_NE(upper.pixel(20, 50), kRed);

  g.FInvertBackground = true;
  EXPECT_EQ(Paint(g).pixel(20, 10), qRgb(0, 0, 0));
}

TEST(GraphPaint, HistogramBarsUseTheCountRangeAndOptionallyThePalette) {
  TGraphState g = Plain(2);
  g.FProfiles[0] = TProfile(100, 0.0f);
  g.FProfiles[0][49] = 10.0f;
  g.FProfiles[0][50] = 5.0f;
  g.UpdateRange();
  g.FPalHigh = 10; // the bars ignore the sub-range
  g.FCursor.X = 0;
  const QImage bars = Paint(g, {}, QSize(201, 101)); // 200 pixels: two per bar
  EXPECT_EQ(bars.pixel(99, 1), kGrey) << "bin 49 reaches the top";
  EXPECT_EQ(bars.pixel(101, 60), kGrey) << "bin 50 half way";
  EXPECT_EQ(bars.pixel(101, 40), qRgb(255, 255, 255));
  EXPECT_EQ(bars.pixel(120, 99), qRgb(255, 255, 255)) << "empty bins have no bar";

  TGraphLook look;
  look.PaletteBars = true;
  for (int i = 0; i < 256; ++i)
    look.Palette[i] = TRGB{static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(255 - i)};
  const QImage coloured = Paint(g, look, QSize(201, 101));
  EXPECT_EQ(coloured.pixel(99, 50), qRgb(124, 0, 131)) << "bin 49 takes palette entry trunc(49 / 100 x 255)";
}

// The bars share the width: the lowest and the highest bin show, whatever the width and wherever the
// cursor stands; the cursor line shows above a bar that is not as high as the graph.
TEST(GraphPaint, TheLowestAndHighestBinsShowBesideTheCursor) {
  TGraphState g = Plain(2);
  g.FProfiles[0] = TProfile(100, 0.0f);
  g.FProfiles[0][0] = 709.0f;
  g.FProfiles[0][99] = 2000.0f;
  g.UpdateRange();
  for (const int width : {150, 201, 255}) {
    for (const int cursor : {0, 99}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " cursor " << cursor);
      g.FCursor.X = cursor;
      const QImage bars = Paint(g, {}, QSize(width, 101));
      const int R = width - 1;
      const auto greyIn = [&](int x0, int x1) {
        int grey = 0;
        for (int x = x0; x < x1; ++x)
          grey += bars.pixel(x, 98) == kGrey;
        return grey;
      };
      EXPECT_GT(greyIn(0, R / 100 + 1), 0) << "the lowest bin";
      EXPECT_GT(greyIn(R - R / 100 - 1, R), 0) << "the highest bin";
      EXPECT_EQ(greyIn(R / 100 + 2, R - R / 100 - 2), 0) << "no other bin";
      if (cursor == 0) {
        EXPECT_EQ(bars.pixel(0, 2), kNavy) << "the cursor above the lowest bin's bar";
      }
    }
  }
}

// A scale shorter than the graph beside it: the range lies on the scale's rows 20 .. 80 of a graph 0 .. 100.
TEST(GraphPaint, TheRangeLiesOnTheValueRowsWithTheGridStepsCountedFromItsBottom) {
  const TValueRows rows{20, 80};
  const auto paint = [&](const TGraphState &g) {
    QImage image(QSize(201, 101), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    PaintGraph(painter, TRect{0, 0, 200, 100}, g, {}, rows);
    return image;
  };
  TGraphState g = Plain(0);
  g.SetRange(MakeRange(0.0, 100.0));
  g.FProfiles = {{50.0f, 50.0f}, {100.0f, 100.0f}, {0.0f, 0.0f}, {}};
  g.FCursor.X = 0;
  const QImage curves = paint(g);
  EXPECT_EQ(curves.pixel(100, 50), kGrey) << "the middle of the range half way between the rows";
  EXPECT_EQ(curves.pixel(100, 20), kRed) << "the top of the range on the upper row";
  EXPECT_EQ(curves.pixel(100, 80), qRgb(0, 0, 255)) << "the bottom of the range on the lower row";
  EXPECT_EQ(curves.pixel(100, 90), qRgb(255, 255, 255));

  g.FHorLines = true;
  const QImage grid = paint(g);
  for (int y : {0, 40, 60, 100})
    EXPECT_EQ(grid.pixel(5, y), kGrey) << "a line every 20 rows from the bottom of the range, row " << y;
  for (int y : {10, 70, 90})
    EXPECT_EQ(grid.pixel(5, y), qRgb(0xC0, 0xC0, 0xC0)) << "and a light one between, row " << y;

  TGraphState bars = Plain(2);
  bars.FProfiles[0] = TProfile(100, 0.0f);
  bars.FProfiles[0][0] = 10.0f;
  bars.UpdateRange();
  const QImage histogram = paint(bars);
  EXPECT_EQ(histogram.pixel(1, 20), kGrey) << "the largest count reaches the upper row";
  EXPECT_EQ(histogram.pixel(1, 19), qRgb(255, 255, 255));
  EXPECT_EQ(histogram.pixel(1, 79), kGrey);
  EXPECT_EQ(histogram.pixel(1, 85), qRgb(255, 255, 255)) << "bars stand on the bottom of the range";
}

TEST(GraphPaint, SubRangeBarIsWhiteOverTheVisiblePart) {
  TGraphState g;
  g.FPalLow = 10;
  g.FPalHigh = 20;
  const QImage bar = SubRangeBar(g);
  ASSERT_EQ(bar.size(), QSize(2, 256));
  for (auto [index, white] : {std::pair{9, false}, {10, true}, {20, true}, {21, false}})
    EXPECT_EQ(bar.pixel(1, 255 - index), white ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << index;
}

TEST(GraphPaint, ThePictureHasTheGraphTheScaleAndAFrame) {
  TGraphState g = Plain(0);
  g.SetRange(MakeRange(0.0, 100.0));
  g.FProfiles = {{0.0f, 100.0f}, {}};
  const QImage picture = GraphPicture(QSize(576, 201), g, {}, GraphFont(), "0", "0.00");
  ASSERT_EQ(picture.size(), QSize(576, 201));
  for (QPoint corner : {QPoint(0, 0), QPoint(575, 0), QPoint(0, 200), QPoint(575, 200), QPoint(300, 200)})
    EXPECT_EQ(picture.pixel(corner), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
  // The graph fills (1, 0) .. (511, 200): its curve crosses the middle; the scale's ticks start at 511.
  EXPECT_EQ(picture.pixel(256, 100), kGrey);
  EXPECT_EQ(picture.pixel(511, 101), qRgb(0, 0, 0)) << "a scale tick every other row";
  EXPECT_EQ(picture.pixel(540, 109), qRgb(255, 255, 255));
  EXPECT_TRUE(GraphPicture(QSize(0, 201), g, {}, GraphFont(), "", "").isNull());
}

// The scale's column is 64 pixels wide whatever the range; the ends above and below the scale stand in
// it from 32 columns before the right edge, narrowed where they are wider than that.
TEST(GraphPaint, ThePictureKeepsItsScaleColumnAndTheEndsOfTheRangeWhole) {
  const struct {
    double lo, hi;
    const char *lower, *upper;
  } cases[] = {
      {0.0, 100.0, "0", "100"}, {-20.25, 655.3, "-20.25", "655.3"}, {-273.15, 1234.56, "-273.15", "1234.56"}};
  QFont bold = GraphFont();
  bold.setBold(true);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.upper);
    TGraphState g = Plain(0);
    g.SetRange(MakeRange(c.lo, c.hi));
    g.FProfiles = {{static_cast<float>(c.lo), static_cast<float>(c.hi)}, {}};
    const QImage picture = GraphPicture(QSize(576, 201), g, {}, GraphFont(), "", "");
    const int w = picture.width();
    EXPECT_EQ(LayOutGraphPicture(picture.size(), g, {}).ColumnLeft, 512);
    // The graph reaches the scale's ticks at column 511, as at any range.
    EXPECT_EQ(picture.pixel(511, 101), qRgb(0, 0, 0)) << "a scale tick every other row";
    for (auto [top, text] : {std::pair{2, c.upper}, {187, c.lower}}) {
      // The black text nearest the right edge, read leftwards over gaps between its glyphs.
      int last = -1;
      int first = -1;
      for (int x = w - 2; x > w / 2 && (last < 0 || first - x <= 4); --x)
        for (int y = top; y < top + 12; ++y)
          if (qGray(picture.pixel(x, y)) < 128) {
            last = last < 0 ? x : last;
            first = x;
            break;
          }
      const QRect ink = QFontMetrics(bold, &picture).boundingRect(QString::fromLatin1(text));
      EXPECT_LE(last, w - 3) << text << " runs into the frame";
      EXPECT_GE(first, w - 32) << text << " begins before its place";
      EXPECT_GE(last - first + 1, std::min(ink.width(), 30) - 3) << text << " is cut";
    }
  }
}

TEST(GraphPaint, EveryTextOfThePictureStandsWholeInItsPart) {
  // The panes a snapshot asks for (the thermo profile below the image part, the time profile beside
  // it, as high as the image part of frames of several shapes) with the widest texts: the extreme
  // temperatures, the read-outs of the last sample and the hottest value, and a histogram's counts.
  const QSize sizes[] = {{576, 201}, {711, 201}, {266, 434}, {266, 437}, {266, 482}, {266, 633}};
  struct Graph {
    int tag;
    double lo, hi;
    const char *readout0, *readout1;
  };
  const Graph graphs[] = {{0, -273.15, 655.35, "65535", "-273.15"},
                          {1, -273.15, 655.35, "23:59:59", "655.35"},
                          {2, 0.0, 65536.0, "-273.15", "65536"}};
  for (const Graph &graph : graphs) {
    TGraphState g;
    g.Tag = graph.tag;
    if (graph.tag == 2) {
      g.FProfiles[0] = TProfile(256, 0.0f);
      g.FProfiles[0][10] = static_cast<float>(graph.hi);
      g.FMin = graph.lo;
      g.FMax = graph.hi;
    } else {
      g.SetRange(MakeRange(graph.lo, graph.hi));
      g.FProfiles = {{static_cast<float>(graph.lo), static_cast<float>(graph.hi)}, {}};
    }
    for (const QSize size : sizes) {
      const QString what =
          QStringLiteral("graph %1 at %2 x %3").arg(graph.tag).arg(size.width()).arg(size.height());
      test::TextRecorder recorder(size);
      {
        QPainter painter(&recorder);
        PaintGraphPicture(painter, size, g, {}, GraphFont(), graph.readout0, graph.readout1);
      }
      const TGraphPictureLayout layout = LayOutGraphPicture(size, g, {});
      EXPECT_EQ(layout.ColumnLeft, size.width() - 64) << what.toStdString();
      const QStringList texts = recorder.Texts();
      for (const QString &text : {QStringLiteral("Max:"), QStringLiteral("Min:"), layout.Upper, layout.Lower,
                                  QString::fromLatin1(graph.readout0), QString::fromLatin1(graph.readout1)})
        EXPECT_TRUE(texts.contains(text)) << what.toStdString() << ": no " << text.toStdString();
      EXPECT_GT(texts.size(), 6) << what.toStdString() << ": the scale's texts";
      // Inside the frame: the graph left of the scale's ticks, the column right of them.
      const int right = size.width() - 2;
      const int bottom = size.height() - 2;
      test::ExpectTextsWholeInBoxes(recorder.Items(),
                                    {QRect(QPoint(1, 1), QPoint(layout.ColumnLeft - 2, bottom)),
                                     QRect(QPoint(layout.ColumnLeft, 1), QPoint(right, bottom))},
                                    what);
      test::ExpectNoTextOverlaps(recorder.Items(), what);
    }
  }
}

TEST(GraphPaint, RangeEndsShowOneDecimalOnProfilesAndNoneOnTheHistogram) {
  EXPECT_EQ(RangeEndText(36.46, 0, false), "36.5");
  EXPECT_EQ(RangeEndText(36.46, 0, true), "36");
  EXPECT_EQ(RangeEndText(12.0, 2, false), "12");
}

} // namespace
} // namespace calidarix
