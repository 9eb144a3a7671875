#include "analysis/ui/graph_form.h"

#include "analysis/coordinate_mapping.h"
#include "analysis/graph_data.h"
#include "analysis/graph_export.h"
#include "analysis/markers.h"
#include "analysis/measure_texts.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/view_texts.h"
#include "mainwindow/ui/window_placement.h"
#include "tests/analysis/dtv_file_fixture.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/thermogram_fixture.h"
#include "tests/support/window_manager.h"
#include "thermogram/image_layout.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

// The main window with its three graph windows, as the program creates them.
class GraphWindows : public test::FileWindow {
protected:
  void TearDown() override {
    for (TGraphForm *form : {GraphForm, TimeProfileForm, HistogramForm})
      if (form)
        form->hide();
    GraphForm = TimeProfileForm = HistogramForm = nullptr;
    forms.clear();
    test::FileWindow::TearDown();
  }

  TCalidarix &StartWithGraphs() {
    TCalidarix &w = Start();
    for (int tag = 0; tag < 3; ++tag) {
      forms.push_back(std::make_unique<TGraphForm>());
      forms.back()->Tag = tag;
    }
    GraphForm = forms[0].get();
    TimeProfileForm = forms[1].get();
    HistogramForm = forms[2].get();
    GraphForm->setWindowTitle("Thermo Profile");
    TimeProfileForm->setWindowTitle("Time Profile");
    HistogramForm->setWindowTitle("Histogram");
    w.move(40, 30);
    Settle();
    return w;
  }

  void Settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  QToolButton *Button(const char *name) { return window->findChild<QToolButton *>(name); }

  QPoint Box(int x, int y) {
    const TImageView v = ImageViewOf(*CurrentDTV);
    return QPoint(GetScreenX(v, x), GetScreenY(v, y));
  }
  void Mouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, at, target->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(target, &e);
  }
  void Drag(QPoint from, QPoint to) {
    QWidget *box = window->ImagePB;
    Mouse(box, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(box, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(box, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(box, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  void Key(QWidget *target, int qtKey, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent e(QEvent::KeyPress, qtKey, mods);
    QApplication::sendEvent(target, &e);
  }

  // With CALIDARIX_SCREENSHOTS naming a folder, the main window and the shown graph windows are kept there.
  void Screenshot(const char *name) {
    const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOTS");
    if (folder.isEmpty())
      return;
    Settle();
    QScreen *screen = window->screen();
    screen->grabWindow(0).save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
  }

  // A 64 x 48 film of three frames: a warm spot that grows from frame to frame on a cool background.
  QString SpotFilm(float frameInterval = 0.5f) {
    test::DtvFileContent content;
    content.Version = 5;
    content.FrameInterval = frameInterval;
    content.Width = 64;
    content.Height = 48;
    content.Scale = static_cast<float>(100.0 / 65535.0);
    content.Offset = 0.0f;
    for (int f = 0; f < 3; ++f) {
      std::vector<std::uint16_t> frame;
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          const int d2 = (x - 32) * (x - 32) + (y - 24) * (y - 24);
          frame.push_back(static_cast<std::uint16_t>(d2 < 100 * (f + 1) ? 50000 : 10000 + 100 * x));
        }
      content.Frames.push_back(frame);
      content.FrameRanges.push_back({10.0, 60.0});
    }
    test::WriteDtvFile(dir.file("spot.dtv"), content);
    return Path("spot.dtv");
  }

  // A key pressed and let go in `target`'s window, which hands it to its focus widget; `code` is the
  // key's Linux input code, by which the windows choose their commands.
  static void PressKey(QWidget *target, int key, int code) {
    QWindow *handle = target->window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QString text = QString(QChar(key)).toLower();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier, static_cast<quint32>(code + 8), 0, 0, text);
      QApplication::sendEvent(handle, &event);
    }
  }

  // A left click in the middle of a button.
  void Click(QWidget *button) {
    const QPoint centre = button->rect().center();
    Mouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    Mouse(button, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
  }

  // Without grid lines every grey pixel of the graph belongs to the live curve.
  void GridOff(TGraphForm &form) {
    for (QToolButton *button : {form.HorSB, form.VerSB}) {
      Click(button);
      ASSERT_FALSE(button->isChecked()) << button->objectName().toStdString();
    }
  }

  // The values the curves of the next tests step through, on a range of 0 .. 100 degrees: both ends and
  // values between, each held long enough for the curve to run level across several columns.
  static constexpr double kSteps[] = {0.0, 10.0, 25.0, 50.0, 76.62, 90.0, 100.0};

  // The degrees of a raw step in the thermograms below, which span 0 .. 100 degrees.
  static constexpr float kRawStep = static_cast<float>(100.0 / 65535.0);

  static std::uint16_t RawOf(double value) {
    return static_cast<std::uint16_t>(std::lround(value / 100.0 * 65535.0));
  }

  // A 64 x 8 thermogram of 0 .. 100 degrees whose columns 8k .. 8k + 7 hold kSteps[k] (the last eight
  // columns 100 again).
  QString StepThermogram() {
    TDTV t;
    test::SetScaledFrame(
        t, 64, 8, [](int x, int) { return RawOf(kSteps[std::min(x / 8, 6)]); }, kRawStep);
    const QString path = Path("steps.dtv");
    EXPECT_TRUE(t.SaveDTV(path));
    return path;
  }

  // A 16 x 12 film of 0 .. 100 degrees whose frames 3k .. 3k + 2 hold kSteps[k] everywhere.
  QString StepFilm() {
    test::DtvFileContent content;
    content.Version = 5;
    content.Width = 16;
    content.Height = 12;
    content.Scale = static_cast<float>(100.0 / 65535.0);
    content.Offset = 0.0f;
    for (double value : kSteps)
      for (int f = 0; f < 3; ++f) {
        content.Frames.emplace_back(16 * 12, RawOf(value));
        content.FrameRanges.push_back({0.0, 100.0});
      }
    test::WriteDtvFile(dir.file("steps-film.dtv"), content);
    return Path("steps-film.dtv");
  }

  // Reads the window as the user does: each value of the live curve, at the column of `sample`, must lie
  // on the row the value scale beside it gives that value. The scale's lowest tick is the lower end of
  // the visible range and its highest tick the upper end (the boxes below and above it name both), the
  // ticks between share the rows evenly. Values outside the visible range are not read. Returns how
  // many values were read.
  int ExpectCurveOnScale(TGraphForm &form, const std::vector<std::pair<int, double>> &samples) {
    Settle();
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint scale = form.ScalePB->mapTo(&form, QPoint(0, 0));
    std::vector<int> ticks;
    for (int y = 0; y < form.ScalePB->height(); ++y)
      if (shot.pixel(scale.x(), scale.y() + y) == qRgb(0, 0, 0))
        ticks.push_back(scale.y() + y);
    EXPECT_GE(ticks.size(), 20u) << "the scale has its ticks";
    if (ticks.size() < 2)
      return 0;
    const double highest = ticks.front();
    const double lowest = ticks.back();
    const double lo = form.ScaleLow(false);
    const double hi = form.ScaleHigh(false);
    const QPoint graph = form.GraphPB->mapTo(&form, QPoint(0, 0));
    const int n = form.SampleCount();
    int read = 0;
    for (auto [sample, value] : samples) {
      // The ends of the range as the thermogram's scale gives them may differ from the round values by
      // the float rule's last digits.
      if (value < lo - 1e-3 || value > hi + 1e-3)
        continue;
      // The middle of the grey run in the sample's column is the curve's row.
      const int x = graph.x() + form.GraphPB->width() * sample / (n - 1);
      int first = -1;
      int last = -1;
      for (int y = 0; y < form.GraphPB->height(); ++y)
        if (shot.pixel(x, graph.y() + y) == qRgb(0x80, 0x80, 0x80)) {
          if (first < 0)
            first = y;
          last = y;
        }
      const double expected = lowest - (value - lo) / (hi - lo) * (lowest - highest);
      if (first < 0) {
        ADD_FAILURE() << "no curve in the column of value " << value << ", which the scale puts on row "
                      << expected;
        continue;
      }
      EXPECT_NEAR(graph.y() + (first + last) / 2.0, expected, 1.0)
          << "value " << value << " (sample " << sample << ") of the range " << lo << " .. " << hi;
      ++read;
    }
    return read;
  }

  std::vector<std::unique_ptr<TGraphForm>> forms;
};

TEST_F(GraphWindows, AProfileLineOnTheDemoImageFillsTheDockedThermoProfile) {
  TCalidarix &w = StartWithGraphs();
  Button("GraphSB")->click();
  Settle();
  EXPECT_TRUE(w.FMeasure.FGraphShown);
  EXPECT_TRUE(Button("GraphSB")->isChecked());
  ASSERT_TRUE(GraphForm->isVisible());
  const QRect m = w.frameGeometry();
  EXPECT_EQ(GraphForm->frameGeometry(), QRect(m.left(), m.bottom() + 1, m.width(), 225));

  Drag(Box(20, 30), Box(120, 90));
  const TLineRecord line = w.FMarkers.FProfileLine;
  EXPECT_EQ(line, (TLineRecord{20, 30, 120, 90}));
  EXPECT_EQ(GraphForm->FProfiles[0], ThermoProfile(*CurrentDTV, line));
  EXPECT_EQ(GraphForm->FProfiles[0].size(), 117u); // round(sqrt(100^2 + 60^2))
  EXPECT_EQ(GraphForm->FMin, CurrentDTV->RawToTemperature(0));
  EXPECT_EQ(GraphForm->DistancePanel->text(), "117");
  Screenshot("graph-thermo-profile");

  // Ctrl on the graph window keeps the profile and its line, which the image then shows in red.
  Key(GraphForm, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(GraphForm->FStoredCount, 1);
  ASSERT_EQ(w.FMarkers.FProfileLines.size(), 2u);
  EXPECT_EQ(w.FMarkers.FProfileLines[1], line);
  Drag(Box(10, 100), Box(60, 100));
  EXPECT_EQ(GraphForm->FProfiles[0].size(), 50u);
  EXPECT_EQ(GraphForm->FProfiles[1].size(), 117u);
  EXPECT_FALSE(GraphForm->MarkerLabel1->text().isEmpty());

  // A click without a drag removes the line and the live profile, and with it the read-outs.
  Mouse(w.ImagePB, QEvent::MouseButtonPress, Box(5, 5), Qt::LeftButton, Qt::LeftButton);
  Mouse(w.ImagePB, QEvent::MouseButtonRelease, Box(5, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(w.FMarkers.FProfileLine.IsNone());
  EXPECT_TRUE(GraphForm->FProfiles[0].empty());
  EXPECT_TRUE(GraphForm->MarkerLabel0->text().isEmpty());
  EXPECT_TRUE(GraphForm->MarkerLabel1->text().isEmpty());

  Button("GraphSB")->click();
  EXPECT_FALSE(w.FMeasure.FGraphShown);
  EXPECT_FALSE(GraphForm->isVisible());
}

// Each Tools item shows and hides its graph window as its button does, and the button follows.
TEST_F(GraphWindows, TheToolsItemsShowAndHideTheirWindowsWithTheirButtons) {
  TCalidarix &w = StartWithGraphs();
  const std::tuple<const char *, const char *, TGraphForm *, bool TMeasureState::*> graphs[] = {
      {"ThermoProfile1", "GraphSB", GraphForm, &TMeasureState::FGraphShown},
      {"TimeProfile1", "TimeGraphSB", TimeProfileForm, &TMeasureState::FTimeGraphShown},
      {"Histogram1", "HistogramSB", HistogramForm, &TMeasureState::FHistogramShown},
  };
  for (auto [item, button, form, shown] : graphs) {
    SCOPED_TRACE(item);
    QAction *action = w.findChild<QAction *>(item);
    ASSERT_NE(action, nullptr);
    action->trigger();
    Settle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(w.FMeasure.*shown);
    EXPECT_TRUE(Button(button)->isChecked());
    action->trigger();
    Settle();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(w.FMeasure.*shown);
    EXPECT_FALSE(Button(button)->isChecked());
  }
}

// A stored profile's line ends in squares six pixels a side, and the cursor's mark on it is four
// pixels a side, both drawn over their left and top columns and short of the right and bottom.
TEST_F(GraphWindows, TheProfileLinesSquaresAreSixPixelsAndTheCursorsFour) {
  TCalidarix &w = StartWithGraphs();
  GraphForm->FProfiles[0] = TProfile(10, 1.0f);
  GraphForm->FCursor = TPoint{5, 0};
  QImage image(w.ImagePB->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  w.DrawGraphLine(painter, TLineRecord{20, 40, 100, 40}, 1, TRect{});
  painter.end();
  // From the near corner of the first pixel to the far corner of the last.
  const QPoint s1 = Box(20, 40);
  const QPoint s2 = Box(101, 41) - QPoint(1, 1);
  // Halfway along the line, rounded to the even neighbour.
  const QPoint c(s1.x() + static_cast<int>(std::nearbyint(0.5 * (s2.x() - s1.x()))),
                 s1.y() + static_cast<int>(std::nearbyint(0.5 * (s2.y() - s1.y()))));
  ASSERT_GT(c.x() - s1.x(), 10) << "the marks lie apart";
  // The red rows of one column around y: the square's left edge there.
  const auto column = [&](int x, int y) {
    std::vector<int> rows;
    for (int r = y - 8; r <= y + 8; ++r)
      if (image.pixel(x, r) == qRgb(255, 0, 0))
        rows.push_back(r - y);
    return rows;
  };
  EXPECT_EQ(column(s1.x() - 3, s1.y()), (std::vector<int>{-3, -2, -1, 0, 1, 2}));
  EXPECT_EQ(column(s2.x() - 3, s2.y()), (std::vector<int>{-3, -2, -1, 0, 1, 2}));
  EXPECT_EQ(column(s1.x() + 3, s1.y()), (std::vector<int>{0})) << "only the line right of the square";
  EXPECT_EQ(column(c.x() - 2, c.y()), (std::vector<int>{-2, -1, 0, 1}));
  EXPECT_EQ(column(c.x() + 2, c.y()), (std::vector<int>{0}));
}

// On a zoomed image the profile line runs from the near corner of its first pixel to the far corner of
// its last: along one row it stays within that row's band of screen rows, and its end square sits on
// the last pixel's far corner.
TEST_F(GraphWindows, TheProfileLineEndsOnTheFarCornerOfItsLastPixel) {
  TCalidarix &w = StartWithGraphs();
  TDTV &dtv = *CurrentDTV;
  dtv.FZoom = 4.0;
  dtv.FViewOffsetX = 0.0;
  dtv.FViewOffsetY = 0.0;
  dtv.FPixelAspect = 1.0;
  struct Case {
    TLineRecord line;
    QPoint from, to; // the line's ends on the screen
  };
  const Case cases[] = {
      {{2, 5, 10, 5}, {8, 20}, {43, 23}},
      {{10, 5, 2, 5}, {40, 20}, {11, 23}}, // dragged the other way
      {{3, 2, 3, 9}, {12, 8}, {15, 39}},   // along a column
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.line.X1 << "," << c.line.Y1 << " - " << c.line.X2 << ","
                                    << c.line.Y2);
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    w.DrawGraphLine(painter, c.line, 1, TRect{});
    painter.end();
    const auto red = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); };
    // Each end's square: its left column and its top row from end - 3 to end + 2, and nothing just
    // outside its top left corner (where the line does not pass).
    for (const QPoint &end : {c.from, c.to}) {
      SCOPED_TRACE(testing::Message() << "end " << end.x() << "," << end.y());
      for (int d = -3; d <= 2; ++d) {
        EXPECT_TRUE(red(end.x() - 3, end.y() + d)) << d;
        EXPECT_TRUE(red(end.x() + d, end.y() - 3)) << d;
      }
      EXPECT_FALSE(red(end.x() - 4, end.y() - 3));
      EXPECT_FALSE(red(end.x() - 3, end.y() - 4));
    }
    // Outside the squares the line keeps to the band of the pixels it joins.
    const QRect band = QRect(c.from, c.to).normalized();
    const auto inSquare = [&](int x, int y) {
      return std::abs(x - c.from.x()) <= 3 && std::abs(y - c.from.y()) <= 3;
    };
    const auto inOtherSquare = [&](int x, int y) {
      return std::abs(x - c.to.x()) <= 3 && std::abs(y - c.to.y()) <= 3;
    };
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (red(x, y) && !inSquare(x, y) && !inOtherSquare(x, y)) {
          ++drawn;
          EXPECT_TRUE(band.contains(x, y)) << x << "," << y;
        }
    EXPECT_GT(drawn, 10);
  }
}

TEST_F(GraphWindows, TheCursorOnTheProfileMarksAPointOnTheImage) {
  TCalidarix &w = StartWithGraphs();
  w.GraphSBClick();
  Drag(Box(20, 30), Box(120, 30));
  ASSERT_EQ(GraphForm->SampleCount(), 100);
  QWidget *graph = GraphForm->GraphPB;
  const QPoint middle(graph->width() / 2, graph->height() / 2);
  Mouse(graph, QEvent::MouseButtonPress, middle, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(GraphForm->FCursor.X, 100 * middle.x() / graph->width());
  const QString value = GraphForm->MarkerLabel1->text();
  EXPECT_EQ(value, QString::number(GraphForm->FProfiles[0][GraphForm->FCursor.X], 'f', 2));
  Mouse(graph, QEvent::MouseButtonRelease, middle, Qt::RightButton, Qt::NoButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_EQ(w.FMarkers.FPoints[0].X, 20 + GraphForm->FCursor.X);
  EXPECT_EQ(w.FMarkers.FPoints[0].Y, 30);

  // The time profile's cursor is the frame shown; the mouse leaves it.
  w.TimeGraphSBClick();
  TimeProfileForm->FCursor.X = 0;
  Mouse(TimeProfileForm->GraphPB, QEvent::MouseButtonPress, QPoint(30, 10), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(TimeProfileForm->FCursor.X, 0);
}

TEST_F(GraphWindows, TheHistogramCountsTheAreaOrTheWholeFrame) {
  TCalidarix &w = StartWithGraphs();
  const TDTV &dtv = *CurrentDTV;
  Button("HistogramSB")->click();
  Settle();
  ASSERT_TRUE(w.FMeasure.FHistogramShown);
  const QRect m = w.frameGeometry();
  EXPECT_EQ(HistogramForm->frameGeometry(), QRect(m.right() + 1, m.bottom() + 1, 255, 225));
  const auto total = [] {
    const TProfile &bins = HistogramForm->FProfiles[0];
    return std::accumulate(bins.begin(), bins.end(), 0.0);
  };
  EXPECT_EQ(total(), double(dtv.Width()) * dtv.Height());
  EXPECT_EQ(HistogramForm->FLowLimitTemp, dtv.MinTemperature());
  EXPECT_EQ(HistogramForm->FHighLimitTemp, dtv.MaxTemperature());
  EXPECT_GT(HistogramForm->FProfiles[0][99], 0.0f) << "the hottest pixel is in the last bin";

  Drag(Box(40, 30), Box(120, 110));
  EXPECT_EQ(total(), 80.0 * 80.0) << "the area without its last row and column";
  EXPECT_EQ(HistogramForm->FMax,
            *std::max_element(HistogramForm->FProfiles[0].begin(), HistogramForm->FProfiles[0].end()));
  Screenshot("graph-histogram");

  // Storing does nothing on the histogram.
  Key(HistogramForm, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_EQ(HistogramForm->FStoredCount, 0);

  Mouse(w.ImagePB, QEvent::MouseButtonPress, Box(5, 5), Qt::LeftButton, Qt::LeftButton);
  Mouse(w.ImagePB, QEvent::MouseButtonRelease, Box(5, 5), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(total(), double(dtv.Width()) * dtv.Height());
}

// The bins divide the range the statistics labels show: the area's extremes, its last row and column
// included, although the bins count the area without them.
TEST_F(GraphWindows, TheHistogramSpansTheRangeTheLabelsShow) {
  TCalidarix &w = StartWithGraphs();
  TDTV t;
  // 20 .. 35.9 degrees from left to right; the area's last column, x = 120, at 50 degrees.
  test::SetScaledFrame(
      t, 160, 120, [](int x, int) { return RawOf(x == 120 ? 50.0 : 20.0 + x / 10.0); }, kRawStep);
  const QString path = Path("hot-edge.dtv");
  ASSERT_TRUE(t.SaveDTV(path));
  ASSERT_TRUE(w.OpenInView(path));
  Drag(Box(40, 30), Box(120, 110));
  ASSERT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{40, 30, 120, 110}));
  PressKey(w.ImagePB, Qt::Key_H, KEY_H);
  Settle();
  ASSERT_TRUE(HistogramForm->isVisible());
  const TDTV &dtv = *CurrentDTV;
  const TMeasureState &m = w.FMeasure;
  ASSERT_EQ(m.FAreaRawMax, RawOf(50.0));
  EXPECT_EQ(HistogramForm->FHighLimitTemp, dtv.RawToTemperature(m.FAreaRawMax));
  EXPECT_EQ(HistogramForm->FLowLimitTemp, dtv.RawToTemperature(m.FAreaRawMin));
  EXPECT_EQ(m.MaxLabel->text(), ShortText(HistogramForm->FHighLimitTemp));
  const TProfile &bins = HistogramForm->FProfiles[0];
  EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0.0), 80.0 * 80.0);
  EXPECT_EQ(bins[99], 0.0f) << "the hot column is the area's last, which the bins leave out";
}

// The resolution ratio measures the three stored areas after the selected one, so the last statistics
// are those of the third; the histogram of the selected area still divides the area's own range.
TEST_F(GraphWindows, TheHistogramOfTheAreaSpansItsOwnRangeAfterTheResolutionRatio) {
  TCalidarix &w = StartWithGraphs();
  TDTV t;
  // 20 .. 35.9 degrees from left to right.
  test::SetScaledFrame(
      t, 160, 120, [](int x, int) { return RawOf(20.0 + x / 10.0); }, kRawStep);
  const QString path = Path("ramp.dtv");
  ASSERT_TRUE(t.SaveDTV(path));
  ASSERT_TRUE(w.OpenInView(path));
  for (const int left : {10, 50, 130}) {
    Drag(Box(left, 30), Box(left + 20, 60));
    Mouse(w.ImagePB, QEvent::MouseButtonPress, Box(left + 10, 45), Qt::RightButton, Qt::RightButton);
    Mouse(w.ImagePB, QEvent::MouseButtonRelease, Box(left + 10, 45), Qt::RightButton, Qt::NoButton);
  }
  ASSERT_EQ(w.FMarkers.FAreas.size(), 3u);
  Drag(Box(80, 30), Box(100, 60));
  ASSERT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{80, 30, 100, 60}));
  QAction *resolution = w.findChild<QAction *>("ResSwitch");
  ASSERT_NE(resolution, nullptr);
  resolution->trigger();
  ASSERT_TRUE(resolution->isChecked());
  const TDTV &dtv = *CurrentDTV;
  ASSERT_EQ(w.FMeasure.FAreaRawMin, dtv.FRaw[30 * 160 + 130]) << "the last statistics are the third area's";
  PressKey(w.ImagePB, Qt::Key_H, KEY_H);
  Settle();
  ASSERT_TRUE(HistogramForm->isVisible());
  EXPECT_EQ(HistogramForm->FLowLimitTemp, dtv.RawToTemperature(dtv.FRaw[30 * 160 + 80]));
  EXPECT_EQ(HistogramForm->FHighLimitTemp, dtv.RawToTemperature(dtv.FRaw[30 * 160 + 100]));
  const TProfile &bins = HistogramForm->FProfiles[0];
  EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0.0), 20.0 * 30.0);
  // Each of the 20 columns counted has a bin of its own, 30 pixels each.
  EXPECT_EQ(std::count(bins.begin(), bins.end(), 30.0f), 20);
}

// An image at 35 degrees with a disc of 709 pixels at 12 degrees: H shows a bar for each of the two
// bins, the coldest at the left end of the plot and the warmest at the right end.
TEST_F(GraphWindows, TheHistogramShowsTheLowestAndHighestBins) {
  TCalidarix &w = StartWithGraphs();
  TDTV t;
  test::SetScaledFrame(
      t, 160, 120,
      [](int x, int y) {
        const int d2 = (x - 80) * (x - 80) + (y - 60) * (y - 60);
        return RawOf(d2 <= 15 * 15 ? 12.0 : 35.0);
      },
      kRawStep);
  const QString path = Path("cold-disc.dtv");
  ASSERT_TRUE(t.SaveDTV(path));
  ASSERT_TRUE(w.OpenInView(path));
  PressKey(w.ImagePB, Qt::Key_H, KEY_H);
  Settle();
  ASSERT_TRUE(HistogramForm->isVisible());
  ASSERT_EQ(HistogramForm->FProfiles[0][0], 709.0f);
  ASSERT_EQ(HistogramForm->FProfiles[0][99], 160.0f * 120.0f - 709.0f);
  GridOff(*HistogramForm);
  Screenshot("histogram-cold-disc");

  const QImage shot = HistogramForm->GraphPB->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int width = shot.width();
  const int bar = width / 100 + 1; // the widest a bin's bar can be
  const auto greyIn = [&](int x0, int x1) {
    int grey = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
      for (int y = 0; y < shot.height(); ++y)
        grey += shot.pixel(x, y) == qRgb(0x80, 0x80, 0x80);
    return grey;
  };
  EXPECT_GT(greyIn(0, bar), 0) << "the bar of the cold disc";
  EXPECT_GT(greyIn(width - 1 - bar, width), 0) << "the bar of the warm image";
}

TEST_F(GraphWindows, TheTimeProfileFollowsTheAreaThePixelUnderTheMouseAndTheFrameShown) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(SpotFilm()));
  Button("TimeGraphSB")->click();
  Settle();
  ASSERT_TRUE(w.FMeasure.FTimeGraphShown);
  const QRect m = w.frameGeometry();
  EXPECT_EQ(TimeProfileForm->frameGeometry(), QRect(m.right() + 1, m.top(), 255, m.height()));
  EXPECT_NEAR(TimeProfileForm->FMax, 100.0, 1e-4);

  // No area: the pixel under the mouse, in every frame.
  Mouse(w.ImagePB, QEvent::MouseMove, Box(32, 24), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(TimeProfileForm->FProfiles[0].size(), 3u);
  EXPECT_NEAR(TimeProfileForm->FProfiles[0][0], 50000 * 50.0 / 65535 + 10.0, 1e-3);
  // Another statistic without an area has no area to take it of: the pixel's curve stays.
  w.findChild<QAction *>("ArrayMax1")->trigger();
  ASSERT_EQ(ArrayStatistic, 2);
  ASSERT_EQ(TimeProfileForm->FProfiles[0].size(), 3u);
  EXPECT_NEAR(TimeProfileForm->FProfiles[0][0], 50000 * 50.0 / 65535 + 10.0, 1e-3);
  w.findChild<QAction *>("ArrayAvg1")->trigger();

  // An area: its mean grows with the spot.
  Drag(Box(22, 14), Box(42, 34));
  const TProfile &mean = TimeProfileForm->FProfiles[0];
  ASSERT_EQ(mean.size(), 3u);
  EXPECT_LT(mean[0], mean[1]);
  EXPECT_LT(mean[1], mean[2]);
  // All: three curves.
  w.ArrayMenuItemClick(3);
  ASSERT_EQ(TimeProfileForm->FProfiles.size(), 4u);
  EXPECT_GT(TimeProfileForm->FProfiles[1][0], TimeProfileForm->FProfiles[0][0]);
  EXPECT_LT(TimeProfileForm->FProfiles[2][0], TimeProfileForm->FProfiles[0][0]);
  Screenshot("graph-time-profile");
  w.ArrayMenuItemClick(0);

  ASSERT_TRUE(w.ChangeFrame(3));
  EXPECT_EQ(TimeProfileForm->FCursor.X, 2);
  EXPECT_EQ(TimeProfileForm->FProfiles[0].size(), 3u) << "built at frame 1, kept while stepping";
}

// The file's time is that of the film's last frame; the time profile's clock read-out counts whole
// intervals back from it, one more than the frame's place from the end.
TEST_F(GraphWindows, TheTimeProfilesClockCountsBackFromTheFileTime) {
  TCalidarix &w = StartWithGraphs();
  const QString film = SpotFilm(2.0f);
  {
    QFile file(film);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime(QDate(2024, 3, 15), QTime(12, 0, 0)), QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(w.OpenInView(film));
  Button("TimeGraphSB")->click();
  Drag(Box(22, 14), Box(42, 34));
  ASSERT_EQ(TimeProfileForm->FProfiles[0].size(), 3u);
  struct Case {
    int frame;
    QTime clock;
  };
  for (const Case c : {Case{3, QTime(11, 59, 58)}, Case{2, QTime(11, 59, 56)}, Case{1, QTime(11, 59, 54)}}) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame);
    ASSERT_TRUE(w.ChangeFrame(c.frame));
    Settle();
    EXPECT_EQ(TimeProfileForm->MarkerLabel0->text(), LongTimeText(c.clock));
  }
  Screenshot("graph-time-profile-clock");
}

TEST_F(GraphWindows, CopyExcelAndTheSnapshotTakeTheGraphFromItsData) {
  TCalidarix &w = StartWithGraphs();
  w.GraphSBClick();
  w.TimeGraphSBClick();
  Drag(Box(20, 30), Box(120, 90));
  QClipboard *clipboard = QGuiApplication::clipboard();
  clipboard->clear();

  GraphForm->GraphCopySB->click();
  const QImage copied = clipboard->image();
  EXPECT_EQ(copied.size(), QSize(576, 201)) << "whatever the window's size";
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), GraphForm->Picture(QSize(576, 201)));

  GraphForm->SaveGraphSLKBtn->click();
  EXPECT_EQ(clipboard->text(), GraphClipboardText(TGraphExport{0, &GraphForm->FProfiles}));
  EXPECT_TRUE(clipboard->text().startsWith(
      QString::number(GraphForm->FProfiles[0][0], 'f', 2).replace('.', ',') + "\t\t"));

  // The snapshot draws both panes from the windows' pictures, never through the clipboard.
  clipboard->setText("kept");
  const QImage snapshot = w.BuildSnapshot();
  EXPECT_EQ(clipboard->text(), "kept");
  const QImage bottom = snapshot.copy(0, snapshot.height() - 201, snapshot.width() - 266, 201);
  EXPECT_EQ(bottom.convertToFormat(QImage::Format_RGB32),
            GraphForm->Picture(QSize(snapshot.width() - 266, 201)));
  const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOTS");
  if (!folder.isEmpty()) {
    copied.save(QDir(folder).filePath("graph-copy.png"));
    snapshot.save(QDir(folder).filePath("graph-snapshot.png"));
  }
  const QImage right = snapshot.copy(snapshot.width() - 266, 0, 266, snapshot.height() - 201);
  EXPECT_EQ(right.convertToFormat(QImage::Format_RGB32),
            TimeProfileForm->Picture(QSize(266, snapshot.height() - 201)));

  // The histogram never joins the snapshot.
  w.HistogramSBClick();
  EXPECT_EQ(w.BuildSnapshot().size(), snapshot.size());
  Screenshot("graph-all-three");
}

TEST_F(GraphWindows, KeysOfTheGraphWindow) {
  TCalidarix &w = StartWithGraphs();
  w.GraphSBClick();
  Drag(Box(20, 30), Box(120, 30));
  GraphForm->activateWindow();
  Key(GraphForm, Qt::Key_Z);
  EXPECT_EQ(GraphForm->FPalHigh, 254);
  Key(GraphForm, Qt::Key_Q);
  EXPECT_EQ(GraphForm->FPalHigh, 255);

  // R three times along the profile: zero, minimum, maximum, then the ratio in the caption.
  for (int x : {10, 50, 90}) {
    GraphForm->FCursor.X = x;
    Key(GraphForm, Qt::Key_R);
  }
  EXPECT_TRUE(GraphForm->windowTitle().startsWith("Res: ")) << GraphForm->windowTitle().toStdString();

  // The length entry: 100 samples are 300 units.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    {});
  QApplication::sendEvent(GraphForm->DistancePanel, &press);
  ASSERT_TRUE(GraphForm->DistanceEdit->isVisible());
  GraphForm->DistanceEdit->clear();
  for (int key : {Qt::Key_3, Qt::Key_A, Qt::Key_0, Qt::Key_0}) {
    QKeyEvent e(QEvent::KeyPress, key, {}, QString(QChar(key)).toLower());
    QApplication::sendEvent(GraphForm->DistanceEdit, &e);
  }
  EXPECT_EQ(GraphForm->DistanceEdit->text(), "300") << "digits only";
  Key(GraphForm->DistanceEdit, Qt::Key_Return);
  EXPECT_FALSE(GraphForm->DistanceEdit->isVisible());
  EXPECT_EQ(GraphForm->DistancePanel->text(), "300");
  QApplication::sendEvent(GraphForm->DistancePanel, &press);
  GraphForm->DistanceEdit->setText("0");
  Key(GraphForm->DistanceEdit, Qt::Key_Return);
  EXPECT_TRUE(GraphForm->DistanceEdit->isVisible()) << "a length of 0 is refused";
  EXPECT_EQ(GraphForm->FDistanceLength, 300);

  // Esc hides the entry first, then closes the window, which releases its button.
  Key(GraphForm, Qt::Key_Escape);
  EXPECT_FALSE(GraphForm->DistanceEdit->isVisible());
  EXPECT_TRUE(GraphForm->isVisible());
  Key(GraphForm, Qt::Key_Escape);
  EXPECT_FALSE(GraphForm->isVisible());
  EXPECT_FALSE(w.FMeasure.FGraphShown);
  EXPECT_FALSE(Button("GraphSB")->isChecked());
}

TEST_F(GraphWindows, DockingMakesRoomOnAScreenTheMainWindowFills) {
  TCalidarix &w = StartWithGraphs();
  const QRect s = w.screen()->availableGeometry();
  const QSize frame = w.frameGeometry().size() - w.size();
  // Maximised. Without a window manager the state holds only when set before the window is mapped,
  // and the window is given the screen by hand.
  w.hide();
  w.setWindowState(Qt::WindowMaximized);
  w.show();
  w.move(s.topLeft());
  w.resize(s.width() - frame.width(), s.height() - frame.height());
  Settle();
  ASSERT_TRUE(w.isMaximized());
  const int height = w.frameGeometry().height();
  w.GraphSBClick();
  Settle();
  EXPECT_EQ(w.frameGeometry().height(), height - 225);
  EXPECT_EQ(GraphForm->frameGeometry().top(), w.frameGeometry().bottom() + 1);
  EXPECT_EQ(GraphForm->frameGeometry().height(), 225);
  // Hiding it gives the room back.
  w.GraphSBClick();
  Settle();
  EXPECT_EQ(w.frameGeometry().height(), height);
}

TEST_F(GraphWindows, AWindowAtTheScreensCornerKeepsItsSizeWhenADockedGraphCloses) {
  TCalidarix &w = StartWithGraphs();
  w.move(w.screen()->availableGeometry().topLeft());
  w.resize(738, 662);
  Settle();
  ASSERT_FALSE(w.isMaximized());
  const QSize size = w.size();
  for (QToolButton *button : {Button("TimeGraphSB"), Button("GraphSB")}) {
    button->click();
    Settle();
  }
  ASSERT_EQ(w.size(), size) << "there was room for both";
  for (QToolButton *button : {Button("TimeGraphSB"), Button("GraphSB")}) {
    button->click();
    Settle();
    EXPECT_EQ(w.size(), size) << button->objectName().toStdString();
  }
}

TEST_F(GraphWindows, TheProfileScaleShowsTheRangeOfTheLineJustDrawn) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(SpotFilm()));
  Button("GraphSB")->click();
  Settle();
  Drag(Box(5, 24), Box(60, 30));
  ASSERT_FALSE(GraphForm->FProfiles[0].empty());
  const TGraphRange range = FullRawRange(*CurrentDTV);
  EXPECT_EQ(GraphForm->FMax, range.Max);
  ASSERT_GT(std::abs(range.Max - 100.0), 1.0) << "the film's range must differ from the empty window's";
  // What the scale and its two ends show is what they show when painted from the window's range now.
  const QImage scale = GraphForm->ScalePB->Picture;
  const QImage top = GraphForm->MaxPB->Picture;
  const QImage bottom = GraphForm->MinPB->Picture;
  GraphForm->ScalePBPaint();
  EXPECT_TRUE(GraphForm->ScalePB->Picture == scale) << "the scale";
  EXPECT_TRUE(GraphForm->MaxPB->Picture == top) << "the upper end";
  EXPECT_TRUE(GraphForm->MinPB->Picture == bottom) << "the lower end";
}

// Another file drops the live curves of the last one in every window, and the stored ones in the
// windows shown; a hidden window keeps the profiles stored in it until it is shown again.
TEST_F(GraphWindows, AnotherFileLeavesNoLiveCurveOfTheLastOneAndAHiddenWindowKeepsItsStoredOnes) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(SpotFilm()));
  w.GraphSBClick();
  w.TimeGraphSBClick();
  w.HistogramSBClick();
  Drag(Box(5, 24), Box(60, 24));
  Key(GraphForm, Qt::Key_Control, Qt::ControlModifier); // a stored profile in each curve window
  Key(TimeProfileForm, Qt::Key_Control, Qt::ControlModifier);
  Mouse(w.ImagePB, QEvent::MouseMove, Box(32, 24), Qt::NoButton, Qt::NoButton);
  ASSERT_FALSE(GraphForm->FProfiles[0].empty());
  ASSERT_EQ(GraphForm->FStoredCount, 1);
  ASSERT_EQ(TimeProfileForm->FStoredCount, 1);
  ASSERT_FALSE(TimeProfileForm->FProfiles[0].empty());
  const TProfile stored = GraphForm->FProfiles[1];
  // The thermo profile's window is closed meanwhile.
  w.GraphSBClick();

  ASSERT_TRUE(w.OpenInView(Thermogram("single.dtv", 5.0f, 32, 24)));
  EXPECT_TRUE(TimeProfileForm->FProfiles[0].empty());
  EXPECT_EQ(TimeProfileForm->FStoredCount, 0) << "shown: its stored profile goes";
  EXPECT_EQ(HistogramForm->FProfiles[0].size(), 100u) << "the histogram is the new image's";
  w.GraphSBClick();
  EXPECT_TRUE(GraphForm->FProfiles[0].empty()) << "the film's live curve does not come back";
  ASSERT_EQ(GraphForm->FStoredCount, 1) << "hidden: its stored profile stays";
  EXPECT_EQ(GraphForm->FProfiles[1], stored);
  // The snapshot, which the picture export and the print draw, shows no live curve in either pane, and
  // the thermo profile's pane the stored one.
  for (TGraphPane pane : {TGraphPane::ThermoProfile, TGraphPane::TimeProfile}) {
    const TGraphForm *shown = pane == TGraphPane::ThermoProfile ? GraphForm : TimeProfileForm;
    TGraphForm expected;
    expected.Tag = shown->Tag;
    if (pane == TGraphPane::ThermoProfile) {
      expected.FProfiles[0] = stored;
      expected.TGraphState::StoreProfile(1);
    }
    expected.ClearCurrentProfile();
    expected.SetRange(MakeRange(shown->FMin, shown->FMax));
    EXPECT_EQ(w.GraphPanePicture(pane, QSize(300, 120)), expected.Picture(QSize(300, 120)))
        << "pane " << static_cast<int>(pane);
  }
}

TEST_F(GraphWindows, TheProfileCurveLiesOnTheRowsTheScaleGivesItsValues) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(StepThermogram()));
  Click(Button("GraphSB"));
  Settle();
  ASSERT_TRUE(GraphForm->isVisible());
  GridOff(*GraphForm);
  Drag(Box(0, 4), Box(63, 4));
  ASSERT_EQ(w.FMarkers.FProfileLine, (TLineRecord{0, 4, 63, 4}));
  ASSERT_EQ(GraphForm->SampleCount(), 63);
  // The middle of each step: samples 4, 12, 20, ...
  std::vector<std::pair<int, double>> samples;
  for (int k = 0; k < 7; ++k) {
    const int sample = 8 * k + 4;
    ASSERT_NEAR(GraphForm->FProfiles[0][sample], kSteps[k], 2e-3) << sample;
    samples.emplace_back(sample, kSteps[k]);
  }
  EXPECT_EQ(ExpectCurveOnScale(*GraphForm, samples), 7) << "the whole range is in sight";
  Screenshot("graph-profile-on-its-scale");

  // The keys of the sub-range move the scale with the curve: Z narrows it from the top, A shifts it up.
  for (int i = 0; i < 40; ++i)
    PressKey(GraphForm, Qt::Key_Z, KEY_Z);
  ASSERT_EQ(GraphForm->FPalHigh, 215);
  EXPECT_EQ(ExpectCurveOnScale(*GraphForm, samples), 5) << "0 .. 84.3 degrees in sight";
  for (int i = 0; i < 30; ++i)
    PressKey(GraphForm, Qt::Key_A, KEY_A);
  ASSERT_EQ(GraphForm->FPalLow, 30);
  ASSERT_EQ(GraphForm->FPalHigh, 245);
  EXPECT_EQ(ExpectCurveOnScale(*GraphForm, samples), 4) << "11.8 .. 96.1 degrees in sight";
}

// A profile line dragged along one row is drawn along that row, whichever way it was dragged: from the
// near corner of its first pixel to the far corner of its last, it keeps to the box rows of that row.
TEST_F(GraphWindows, AProfileLineAlongARowIsDrawnAlongThatRow) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(Thermogram("plain.dtv", 20.0f, 16, 12)));
  Click(Button("GraphSB"));
  Settle();
  ASSERT_TRUE(GraphForm->isVisible());
  ASSERT_GE(CurrentDTV->FZoom, 4.0) << "a pixel spans several rows of the box";
  for (const auto &[from, to] : {std::pair{2, 13}, std::pair{13, 2}}) {
    SCOPED_TRACE(testing::Message() << "from column " << from << " to " << to);
    Drag(Box(from, 10), Box(to, 10));
    const TLineRecord line = w.FMarkers.FProfileLine;
    ASSERT_EQ(line, (TLineRecord{from, 10, to, 10}));
    w.ImagePBPaint(w.ImagePB);
    const QImage drawn = w.ImagePB->Picture;
    w.FMarkers.FProfileLine = TLineRecord{};
    w.ImagePBPaint(w.ImagePB);
    const QImage plain = w.ImagePB->Picture;
    w.FMarkers.FProfileLine = line;
    ASSERT_EQ(drawn.size(), plain.size());
    // Between the marks of its ends (the near corner of the first pixel and the far corner of the
    // last), the line changes the picture only on the box rows of image row 10.
    const QPoint start = Box(from, 10);
    const QPoint end = Box(to + 1, 11) - QPoint(1, 1);
    const int top = Box(from, 10).y();
    const int bottom = Box(from, 11).y() - 1;
    const int left = std::min(start.x(), end.x()) + 4;
    const int right = std::max(start.x(), end.x()) - 4;
    std::set<int> rows;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = left; x <= right; ++x)
        if (drawn.pixel(x, y) != plain.pixel(x, y))
          rows.insert(y);
    ASSERT_FALSE(rows.empty()) << "the line is drawn";
    EXPECT_GE(*rows.begin(), top);
    EXPECT_LE(*rows.rbegin(), bottom);
  }
}

TEST_F(GraphWindows, TheTimeProfileCurveLiesOnTheRowsTheScaleGivesItsValues) {
  TCalidarix &w = StartWithGraphs();
  ASSERT_TRUE(w.OpenInView(StepFilm()));
  Click(Button("TimeGraphSB"));
  Settle();
  ASSERT_TRUE(TimeProfileForm->isVisible());
  GridOff(*TimeProfileForm);
  // The pixel under the mouse, through all 21 frames.
  Mouse(w.ImagePB, QEvent::MouseMove, Box(8, 6), Qt::NoButton, Qt::NoButton);
  ASSERT_EQ(TimeProfileForm->SampleCount(), 21);
  std::vector<std::pair<int, double>> samples;
  for (int k = 0; k < 7; ++k) {
    const int sample = 3 * k + 1;
    ASSERT_NEAR(TimeProfileForm->FProfiles[0][sample], kSteps[k], 2e-3) << sample;
    samples.emplace_back(sample, kSteps[k]);
  }
  EXPECT_EQ(ExpectCurveOnScale(*TimeProfileForm, samples), 7);
  Screenshot("graph-time-profile-on-its-scale");
}

// In full screen the main window shrinks for a docked graph and takes the room back when the graph hides
// again, leaving no strip of the screen uncovered.
TEST_F(GraphWindows, InFullScreenAHiddenGraphGivesItsRoomBack) {
  TCalidarix &w = StartWithGraphs();
  const QRect s = w.screen()->geometry();
  w.ToggleFullScreen();
  Settle();
  ASSERT_TRUE(w.FullScreenOn);
  ASSERT_EQ(w.frameGeometry(), s);
  struct Case {
    const char *graph;
    int key;
    int code;
    QSize shown; // the main window's size while the graph is shown
  };
  for (const Case &c : {Case{"thermo profile (G)", Qt::Key_G, KEY_G, QSize(s.width(), s.height() - 225)},
                        Case{"time profile (J)", Qt::Key_J, KEY_J, QSize(s.width() - 255, s.height())}}) {
    SCOPED_TRACE(c.graph);
    PressKey(w.ImagePB, c.key, c.code);
    Settle();
    EXPECT_EQ(w.frameGeometry(), QRect(s.topLeft(), c.shown));
    PressKey(w.ImagePB, c.key, c.code);
    Settle();
    EXPECT_FALSE(GraphForm->isVisible() || TimeProfileForm->isVisible());
    EXPECT_EQ(w.frameGeometry(), s) << "the screen is covered again";
  }
  // Closed by its own Esc, the graph gives the room back as well.
  PressKey(w.ImagePB, Qt::Key_G, KEY_G);
  Settle();
  ASSERT_TRUE(GraphForm->isVisible());
  ASSERT_EQ(w.frameGeometry().height(), s.height() - 225);
  PressKey(GraphForm, Qt::Key_Escape, KEY_ESC);
  Settle();
  EXPECT_FALSE(GraphForm->isVisible());
  EXPECT_FALSE(w.FMeasure.FGraphShown);
  EXPECT_EQ(w.frameGeometry(), s);
}

// The graph windows beside a main window that fills the screen, under a real window manager: it frames
// the windows, lets a maximised window have no other size, and answers the program's requests late.
class GraphWindowsUnderAWindowManager : public GraphWindows {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    GraphWindows::SetUp();
  }

  // Where the keyboard's keys go: the widget that holds the main window's focus.
  QWidget *Focused() const {
    QWidget *focus = window->focusWidget();
    return focus ? focus : window.get();
  }

  // Waits until `holds` is true and still is once the window manager has had time to answer.
  static bool Settles(const std::function<bool()> &holds) {
    if (!QTest::qWaitFor(holds, 10000))
      return false;
    QTest::qWait(300);
    return QTest::qWaitFor(holds, 10000);
  }

  // Presses `key` twice in the main window: the graph docks, then closes. While it is docked, it and the
  // main window share `shared` (the graph below or at the right, within the screen); once it has closed
  // the main window has its outer bounds `restored` and its state `state` again.
  void DockAndCloseGraph(int key, TGraphForm *graph, const QRect &shared, const QRect &restored,
                         Qt::WindowStates state) {
    TCalidarix &w = *window;
    const QRect area = w.screen()->availableGeometry();
    const bool below = key == Qt::Key_G;
    const QRect main = below ? QRect(shared.left(), shared.top(), shared.width(), shared.height() - 225)
                             : QRect(shared.left(), shared.top(), shared.width() - 255, shared.height());
    const QRect docked = below ? QRect(main.left(), main.bottom() + 1, main.width(), 225)
                               : QRect(main.right() + 1, main.top(), 255, main.height());
    QTest::keyClick(Focused(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(Settles([&] {
      return graph->isVisible() && WindowFrame(w) == main && WindowFrame(*graph) == docked;
    })) << "main window "
        << Text(WindowFrame(w)) << ", graph " << Text(WindowFrame(*graph)) << "; wanted " << Text(main)
        << " and " << Text(docked);
    EXPECT_TRUE(area.contains(WindowFrame(*graph))) << Text(WindowFrame(*graph));
    QTest::keyClick(Focused(), static_cast<Qt::Key>(key));
    EXPECT_TRUE(Settles([&] {
      return !graph->isVisible() && WindowFrame(w) == restored && w.windowState() == state;
    })) << "main window "
        << Text(WindowFrame(w)) << " in state " << int(w.windowState()) << "; wanted " << Text(restored)
        << " in state " << int(state);
  }

  // The window's outer bounds once the window manager has stopped changing them.
  static QRect SettledFrame(const QWidget &w) {
    QRect frame = WindowFrame(w);
    for (int i = 0; i < 30; ++i) {
      QTest::qWait(300);
      if (WindowFrame(w) == frame)
        break;
      frame = WindowFrame(w);
    }
    return frame;
  }

  static std::string Text(const QRect &r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
  }
};

// Maximised, then G, G, J, J: after each graph the window is maximised again, over the whole screen.
TEST_F(GraphWindowsUnderAWindowManager, AMaximisedWindowIsMaximisedAgainAfterEachGraph) {
  TCalidarix &w = StartWithGraphs();
  const QRect area = w.screen()->availableGeometry();
  w.showMaximized();
  ASSERT_TRUE(Settles([&] { return w.isMaximized() && WindowFrame(w) == area; }))
      << "the window manager maximises the window: " << Text(WindowFrame(w));
  ASSERT_NE(WindowFrame(w), w.geometry()) << "the window has the window manager's frame";
  for (auto [key, graph] : {std::pair{Qt::Key_G, GraphForm}, std::pair{Qt::Key_J, TimeProfileForm}}) {
    SCOPED_TRACE(key == Qt::Key_G ? "G" : "J");
    DockAndCloseGraph(key, graph, area, area, Qt::WindowMaximized);
  }
  Screenshot("graph-maximised-after-GGJJ");
}

// A window of 738 x 643 pixels, maximised or in full screen, then J, J, then back: the window has its own
// size again, within the screen.
TEST_F(GraphWindowsUnderAWindowManager, AWindowLeavingMaximisedOrFullScreenGetsItsOwnSizeBackAfterAGraph) {
  TCalidarix &w = StartWithGraphs();
  const QRect area = w.screen()->availableGeometry();
  const QSize own(738, 643);
  struct Case {
    const char *name;
    bool maximise; // else the program's own full screen
  };
  for (const Case c : {Case{"maximised", true}, Case{"full screen", false}}) {
    SCOPED_TRACE(c.name);
    w.resize(own);
    ASSERT_TRUE(Settles([&] { return !w.isMaximized() && w.size() == own; })) << Text(w.geometry());
    QRect filled;
    if (c.maximise) {
      w.showMaximized();
      ASSERT_TRUE(Settles([&] { return w.isMaximized() && WindowFrame(w) == area; })) << Text(WindowFrame(w));
      filled = area;
    } else {
      w.ToggleFullScreen();
      filled = SettledFrame(w);
    }
    DockAndCloseGraph(Qt::Key_J, TimeProfileForm, filled.intersected(w.screen()->geometry()), filled,
                      c.maximise ? Qt::WindowMaximized : Qt::WindowNoState);
    if (c.maximise)
      w.showNormal();
    else
      w.ToggleFullScreen();
    EXPECT_TRUE(Settles([&] { return !w.isMaximized() && w.size() == own; }))
        << Text(w.geometry()) << " in state " << int(w.windowState());
    EXPECT_TRUE(area.contains(WindowFrame(w))) << Text(WindowFrame(w));
  }
}

// Full screen, with and without the main menu (with it the window reaches past the screen's edges), then
// G, G, J, J: after each graph the window has its full-screen bounds again.
TEST_F(GraphWindowsUnderAWindowManager, AFullScreenWindowHasItsBoundsBackAfterEachGraph) {
  TCalidarix &w = StartWithGraphs();
  const QRect screen = w.screen()->geometry();
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "with the menu" : "without the menu");
    w.FIsMenuVisible = menu;
    w.ToggleFullScreen();
    ASSERT_TRUE(w.FullScreenOn);
    const QRect full = SettledFrame(w);
    ASSERT_TRUE(full.contains(screen)) << Text(full);
    for (auto [key, graph] : {std::pair{Qt::Key_G, GraphForm}, std::pair{Qt::Key_J, TimeProfileForm}}) {
      SCOPED_TRACE(key == Qt::Key_G ? "G" : "J");
      DockAndCloseGraph(key, graph, full.intersected(screen), full, Qt::WindowNoState);
    }
    w.ToggleFullScreen();
    ASSERT_FALSE(w.FullScreenOn);
  }
}

// The length entry ends with the window: closed with the entry open and a length typed (by the window
// manager, by the graph's button or key in the main window, or by the program), the window shown again
// shows the length it holds, without the entry.
TEST_F(GraphWindowsUnderAWindowManager, ALengthTypedAndNotEnteredGoesWithTheWindow) {
  TCalidarix &w = StartWithGraphs();
  w.show();
  struct Way {
    const char *how;
    std::function<void()> close;
  };
  const Way ways[] = {
      {"the window manager's close", [] { EXPECT_TRUE(test::CloseByTheWindowManager(GraphForm->winId())); }},
      {"the graph's button", [this] { QTest::mouseClick(Button("GraphSB"), Qt::LeftButton); }},
      {"G in the main window",
       [this, &w] {
         test::ActivateWindow(w);
         QTest::keyClick(Focused(), Qt::Key_G);
       }},
      {"the program's close", [] { GraphForm->close(); }},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.how);
    w.GraphSBClick();
    ASSERT_TRUE(GraphForm->isVisible());
    Drag(Box(20, 30), Box(120, 30));
    const QString held = GraphForm->DistancePanel->text();
    const double length = GraphForm->FDistanceLength;
    test::ActivateWindow(*GraphForm);
    ASSERT_EQ(QApplication::activeWindow(), GraphForm) << "the window system gave the graph no activation";
    QTest::mouseClick(GraphForm->DistancePanel, Qt::LeftButton);
    ASSERT_EQ(test::FocusInActiveWindow(), GraphForm->DistanceEdit);
    test::TypeInFocus(QStringLiteral("4321"));
    way.close();
    ASSERT_TRUE(QTest::qWaitFor([] { return !GraphForm->isVisible(); }, 5000));
    EXPECT_FALSE(w.FMeasure.FGraphShown);

    w.GraphSBClick();
    ASSERT_TRUE(GraphForm->isVisible());
    EXPECT_FALSE(GraphForm->DistanceEdit->isVisible());
    EXPECT_EQ(GraphForm->DistancePanel->text(), held);
    EXPECT_EQ(GraphForm->FDistanceLength, length);
    w.GraphSBClick();
  }
}

} // namespace
} // namespace calidarix
