// The keys that change the pixels of the thermogram shown, pressed as Qt's test events to the focused
// widget: afterwards the statistics labels and Space go by the new pixels, a film stacked with Alt+D
// keeps the temperatures of every frame, the emissivity of a correction stays on the image while the
// corrected pixels are shown, and in subtraction mode the difference is taken once from the frame read.

#include "analysis/coordinate_mapping.h"
#include "analysis/corrections.h"
#include "mainwindow/ui/main_window.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/text_recorder.h"
#include "thermogram/image_layout.h"
#include "thermogram/scale_ticks.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>

namespace calidarix {
namespace {

constexpr int kBlockImageWidth = 64;
constexpr int kBlockImageHeight = 48;

class ImageOperations : public test::FileWindow {
protected:
  // Where the keyboard's keys go: the widget that holds the window's focus.
  QWidget *Focused() const {
    QWidget *focus = window->focusWidget();
    return focus ? focus : window.get();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(), key, modifiers);
  }

  // A 20-degree picture with a 50-degree block in rows and columns 4 .. 11 and one 80-degree pixel,
  // over 0 .. 100 degrees.
  QString BlockImage() {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = kBlockImageWidth;
    t.FHeader.Height = kBlockImageHeight;
    t.FHeader.Scale = static_cast<float>(100.0 / 65535);
    t.FHeader.Offset = 0.0f;
    const auto raw = [](double degrees) { return static_cast<std::uint16_t>(std::lround(degrees * 655.35)); };
    t.FRaw.assign(static_cast<std::size_t>(kBlockImageWidth) * kBlockImageHeight, raw(20.0));
    for (int y = 4; y <= 11; ++y)
      for (int x = 4; x <= 11; ++x)
        t.FRaw[static_cast<std::size_t>(y) * kBlockImageWidth + x] = raw(50.0);
    t.FRaw[static_cast<std::size_t>(30) * kBlockImageWidth + 40] = raw(80.0);
    const QString path = Path("block.dtv");
    EXPECT_TRUE(t.SaveDTV(path));
    return path;
  }

  // The whole-frame figures the labels show, taken here from the pixels themselves.
  struct Figures {
    double Min = 0.0;
    double Max = 0.0;
    double Avg = 0.0;
  };
  static Figures FiguresOfThePixels(const TDTV &dtv) {
    const auto [lo, hi] = std::minmax_element(dtv.FRaw.begin(), dtv.FRaw.end());
    const double sum = std::accumulate(dtv.FRaw.begin(), dtv.FRaw.end(), 0.0);
    const double mean = RoundHalfEven(sum / static_cast<double>(dtv.FRaw.size()));
    return {dtv.RawToTemperature(*lo), dtv.RawToTemperature(*hi),
            dtv.RawToTemperature(static_cast<int>(mean))};
  }
  static QString LabelText(double v) { return QString::fromStdString(FixedTextInWidth(v, 2, 5)); }

  // The image box's position of image pixel (x, y), and the mouse there.
  QPoint Box(int x, int y) const {
    const TImageView v = ImageViewOf(*CurrentDTV);
    return QPoint(GetScreenX(v, x), GetScreenY(v, y));
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent e(type, at, window->ImagePB->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(window->ImagePB, &e);
  }
  void DragArea(QPoint from, QPoint to) {
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  void ClickImage(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {}) {
    Mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
    Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
  }

  // The item, clicked in its menu of the menu bar.
  void ClickMenuItem(const char *menuName, const char *itemName) {
    auto *menu = window->findChild<QMenu *>(menuName);
    auto *item = window->findChild<QAction *>(itemName);
    ASSERT_TRUE(menu && item);
    QMenuBar *bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
  }

  // A film of two frames: frame 1 reads 20 + 0.1x degrees in column x; frame 2 reads 0.1y more, and 5
  // more in rows and columns 4 .. 11.
  QString TwoFrameFilm() {
    const QString film = Path("two.dtv");
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = kBlockImageWidth;
    t.FHeader.Height = kBlockImageHeight;
    t.FRaw.resize(static_cast<std::size_t>(kBlockImageWidth) * kBlockImageHeight);
    for (int k = 1; k <= 2; ++k) {
      t.FHeader.Offset = 20.0f;
      t.FHeader.Scale = static_cast<float>(15.0 / 65535);
      for (int y = 0; y < kBlockImageHeight; ++y)
        for (int x = 0; x < kBlockImageWidth; ++x) {
          const bool block = x >= 4 && x <= 11 && y >= 4 && y <= 11;
          const double above = 0.1 * x + (k == 2 ? 0.1 * y + (block ? 5.0 : 0.0) : 0.0);
          t.FRaw[static_cast<std::size_t>(y) * kBlockImageWidth + x] =
              static_cast<std::uint16_t>(std::lround(above / t.FHeader.Scale));
        }
      EXPECT_TRUE(k == 1 ? t.StartFilm(film) : t.AppendFilmFrame(film));
    }
    return film;
  }

  // The picture of two thermograms is the same: pixels and temperature rule.
  static testing::AssertionResult SamePicture(const TDTV &shown, const TDTV &expected) {
    if (shown.Width() != expected.Width() || shown.Height() != expected.Height())
      return testing::AssertionFailure() << shown.Width() << " x " << shown.Height() << " pixels, not "
                                         << expected.Width() << " x " << expected.Height();
    if (shown.FHeader.Scale != expected.FHeader.Scale || shown.FHeader.Offset != expected.FHeader.Offset)
      return testing::AssertionFailure() << "the temperature rule changed";
    for (std::size_t i = 0; i < shown.FRaw.size(); ++i)
      if (shown.FRaw[i] != expected.FRaw[i])
        return testing::AssertionFailure()
               << "pixel " << i << " holds " << shown.FRaw[i] << ", not " << expected.FRaw[i];
    return testing::AssertionSuccess();
  }
};

// Every operation that changes the pixels: the Min, Max and Avg labels show the new pixels' figures,
// and Space fits the palette window to them, not to the picture before the operation.
TEST_F(ImageOperations, TheLabelsAndSpaceFollowThePixelsAfterEveryOperation) {
  TCalidarix &w = Start();
  const QString image = BlockImage();
  struct Case {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {"smooth, Alt+F3", Qt::Key_F3, Qt::AltModifier},
      {"sharpen, F3", Qt::Key_F3, Qt::NoModifier},
      {"edge image, F4", Qt::Key_F4, Qt::NoModifier},
      {"emboss, U", Qt::Key_U, Qt::NoModifier},
      {"destripe, Alt+4", Qt::Key_4, Qt::AltModifier},
      // A degree moves the corners by more than half a pixel: pixels no source reaches are left at raw 0.
      {"rotate by a degree, Ctrl+R", Qt::Key_R, Qt::ControlModifier},
      {"halve, comma", Qt::Key_Comma, Qt::NoModifier},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(w.OpenInView(image));
    const TDTV &dtv = *CurrentDTV;
    const Figures before = FiguresOfThePixels(dtv);
    ASSERT_EQ(w.FMeasure.MaxLabel->text(), LabelText(80.0));

    Key(c.key, c.modifiers);
    const Figures after = FiguresOfThePixels(dtv);
    ASSERT_TRUE(after.Min != before.Min || after.Max != before.Max) << "the operation changed the figures";
    EXPECT_EQ(w.FMeasure.MinLabel->text(), LabelText(after.Min));
    EXPECT_EQ(w.FMeasure.MaxLabel->text(), LabelText(after.Max));
    EXPECT_EQ(w.FMeasure.AvgLabel->text(), LabelText(after.Avg));

    Key(Qt::Key_Space);
    const TPaletteWindow fitted = FitPaletteWindow(after.Min, after.Max, false, 0.0, 0.0,
                                                   dtv.RawToTemperature(0), dtv.RawToTemperature(65535));
    EXPECT_EQ(CurrentDTV->PalBottom, fitted.Bottom);
    EXPECT_EQ(CurrentDTV->PalTop, fitted.Top);
  }
}

// A film of three 32 x 32 frames, frame k reading 10k + 0.1x degrees in column x: each frame is stored
// over its own range, so its column 0 is raw 0. Stacked with Alt+D, every frame keeps its temperatures.
TEST_F(ImageOperations, AltDStacksAFilmWithEveryFramesColdestColumn) {
  TCalidarix &w = Start();
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = 32;
  t.FHeader.Height = 32;
  t.FRaw.resize(32 * 32);
  for (std::size_t i = 0; i < t.FRaw.size(); ++i)
    t.FRaw[i] = static_cast<std::uint16_t>(std::lround(static_cast<double>(i % 32) * 65535.0 / 31.0));
  const QString film = Path("ramp.dtv");
  for (int k = 1; k <= 3; ++k) {
    t.FHeader.Offset = static_cast<float>(10.0 * k);
    t.FHeader.Scale = static_cast<float>(3.1 / 65535);
    ASSERT_TRUE(k == 1 ? t.StartFilm(film) : t.AppendFilmFrame(film));
  }
  ASSERT_TRUE(w.OpenInView(film));
  ASSERT_EQ(CurrentDTV->FHeader.FrameCount, 3);

  Key(Qt::Key_D, Qt::AltModifier);
  const TDTV &stack = *CurrentDTV;
  ASSERT_EQ(stack.Height(), 96);
  for (int y = 0; y < 96; ++y) {
    const double frame = 10.0 * (y / 32 + 1);
    EXPECT_NEAR(stack.TemperatureAt(0, y), frame, 1e-3) << "row " << y;
    EXPECT_NEAR(stack.TemperatureAt(31, y), frame + 3.1, 1e-3) << "row " << y;
  }
  EXPECT_EQ(w.FMeasure.MinLabel->text(), LabelText(10.0));
  EXPECT_EQ(w.FMeasure.MaxLabel->text(), LabelText(33.1));

  // Saved and read again, the stack holds the same temperatures.
  const QString saved = Path("stack.dtv");
  ASSERT_TRUE(CurrentDTV->SaveDTV(saved));
  TDTV reread;
  ASSERT_TRUE(reread.LoadFromFile(saved, 1));
  for (int y : {0, 40, 95})
    EXPECT_NEAR(reread.TemperatureAt(0, y), 10.0 * (y / 32 + 1), 1e-3) << "row " << y;
}

// The emissivity is written on the image once: a repaint of the same view keeps it, the next view
// change, such as the setup panel's Ok, takes it away. Keys go to the focused widget, and the button is
// clicked.
TEST_F(ImageOperations, TheEmissivityIsWrittenOnceAndGoesWithTheNextViewChange) {
  TCalidarix &w = Start();
  const QString film = Path("film.dtv");
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = 4;
  t.FHeader.Height = 2;
  t.FHeader.Scale = 0.01f;
  t.FRaw = {100, 900, 1700, 2500, 3300, 4100, 4900, 5700};
  for (const float offset : {20.0f, 21.0f}) {
    t.FHeader.Offset = offset;
    ASSERT_TRUE(offset == 20.0f ? t.StartFilm(film) : t.AppendFilmFrame(film));
  }
  ASSERT_TRUE(w.OpenInView(film));
  const auto written = [&w] {
    test::TextRecorder image(w.ImagePB->size());
    QPainter painter(&image);
    w.DrawMeasureTexts(painter);
    return image.Texts();
  };

  Key(Qt::Key_E);
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  ASSERT_EQ(w.focusWidget(), w.FMeasure.FixedLevel2Edit1);
  Key(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focused(), "0.01");
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  ASSERT_FALSE(w.FMeasure.FixedLevel2Panel->isVisible());
  ASSERT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.01);
  EXPECT_TRUE(written().contains("E:0.01")) << written().join('|').toStdString();
  w.ImagePB->repaint();
  EXPECT_TRUE(written().contains("E:0.01")) << "a repaint of the same view keeps it";
  CurrentDTV->SumCount = 4; // as the registry's default gives it, which the panel's Ok takes
  Key(Qt::Key_Period);
  ASSERT_TRUE(w.SetupPanel->isVisible());
  QTest::mouseClick(w.FPanels.SetupOkBtn, Qt::LeftButton);
  ASSERT_FALSE(w.SetupPanel->isVisible());
  EXPECT_TRUE(written().isEmpty()) << "the setup panel's Ok is a view change";
  EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.01) << "the correction stays";
}

// Subtraction mode shows the difference of each frame read from the reference taken with Alt+W. The
// commands that act on that difference and then update the view (Space, the two corrections of the
// service menu, the crop with Alt and the mouse, the skew bar, a stack) show their own result, not the
// difference of it from the reference once more.
TEST_F(ImageOperations, SubtractionTakesTheDifferenceOnceFromTheFrameRead) {
  TCalidarix &w = Start();
  const QString film = TwoFrameFilm();
  w.StartServiceMode();
  w.menuBar()->show();
  ASSERT_TRUE(w.OpenInView(film));
  TDTV first, second;
  ASSERT_TRUE(first.LoadFromFile(film, 1));
  ASSERT_TRUE(second.LoadFromFile(film, 2));

  Key(Qt::Key_W, Qt::AltModifier);
  ASSERT_TRUE(w.FSubtraction);
  Key(Qt::Key_Right);
  ASSERT_EQ(CurrentDTV->FFrameIndex, 2);
  const TDTV &shown = *CurrentDTV;
  for (int y = 0; y < kBlockImageHeight; ++y)
    for (int x = 0; x < kBlockImageWidth; ++x)
      ASSERT_NEAR(shown.TemperatureAt(x, y), std::abs(second.TemperatureAt(x, y) - first.TemperatureAt(x, y)),
                  2e-3)
          << "pixel " << x << ", " << y;

  TDTV expected;
  {
    SCOPED_TRACE("Space");
    expected.Assign(shown);
    Key(Qt::Key_Space);
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("two areas");
    DragArea(Box(2, 30), Box(6, 36));
    ClickImage(Box(4, 33), Qt::RightButton);
    DragArea(Box(40, 4), Box(46, 10));
    ClickImage(Box(43, 7), Qt::RightButton);
    ASSERT_EQ(w.FMarkers.FAreas.size(), 2u);
    expected.Assign(shown);
    ASSERT_TRUE(TwoAreaCorrection(expected, w.FMarkers.FAreas[0], w.FMarkers.FAreas[1]));
    ClickMenuItem("ServiceFunctions", "TwoArraysCorrect");
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("columns");
    // Over the block's edge: a step of 5 degrees between columns 3 and 4.
    DragArea(Box(1, 13), Box(20, 15));
    expected.Assign(shown);
    ASSERT_TRUE(ColumnLevelCorrection(expected, w.FMarkers.FCurrentArea));
    ClickMenuItem("ServiceFunctions", "ArrayHorLevelCorrection");
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("crop");
    DragArea(Box(8, 8), Box(40, 30));
    const TRect area = w.FMarkers.FCurrentArea.Rect();
    expected.Assign(shown);
    expected.CropToRect(TRect{area.Left, area.Top, area.Right + 1, area.Bottom + 1});
    ClickImage(Box(20, 20), Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(shown.Width(), 33);
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("stack");
    // The frames read from the film are the difference from the reference at once, and stay so.
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(shown.Height(), 2 * kBlockImageHeight);
    EXPECT_NEAR(shown.TemperatureAt(30, 20), 0.0, 2e-3) << "the first frame against itself";
    EXPECT_EQ(shown.FRaw[static_cast<std::size_t>(70) * kBlockImageWidth + 30], 0)
        << "below the reference: nothing to compare";
    expected.Assign(shown);
    Key(Qt::Key_Space);
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("skew bar");
    // The bar comes with the dual-scan decoding, which reads frame 1 again.
    ClickMenuItem("ServiceFunctions", "DecodeDualScan");
    auto *bar = w.findChild<QScrollBar *>("FilmScrollBar");
    ASSERT_TRUE(bar && bar->isVisible());
    QStyleOptionSlider arrows;
    arrows.initFrom(bar);
    arrows.orientation = bar->orientation();
    arrows.minimum = bar->minimum();
    arrows.maximum = bar->maximum();
    arrows.sliderPosition = bar->sliderPosition();
    arrows.sliderValue = bar->value();
    arrows.singleStep = bar->singleStep();
    arrows.pageStep = bar->pageStep();
    const QRect right =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &arrows, QStyle::SC_ScrollBarAddLine, bar);
    expected.Assign(shown);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, right.center());
    ASSERT_EQ(bar->value(), 26);
    EXPECT_TRUE(SamePicture(shown, expected));
  }

  {
    SCOPED_TRACE("a new reference");
    // Switched off and on again over the difference of frame 2, the picture shown is the new reference:
    // its difference is 0 everywhere.
    const auto allZero = [&shown] {
      return std::all_of(shown.FRaw.begin(), shown.FRaw.end(), [](std::uint16_t raw) { return raw == 0; });
    };
    Key(Qt::Key_Right);
    ASSERT_EQ(shown.FFrameIndex, 2);
    ASSERT_FALSE(allZero());
    Key(Qt::Key_W, Qt::AltModifier);
    Key(Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(w.FSubtraction);
    Key(Qt::Key_Space);
    EXPECT_TRUE(allZero());
  }
}

// A film opened locked to its range: with subtraction on, the differences are shown over their own
// range and Space fits the palette to them; with subtraction off again, the frame shown is its own at
// once, locked as before, and every figure and a saved file hold its temperatures, not the difference.
TEST_F(ImageOperations, SubtractionWorksOnTheDifferencesAndEndsOnTheFramesOwnPicture) {
  TCalidarix &w = Start();
  const QString film = TwoFrameFilm();
  ASSERT_TRUE(w.OpenInView(film));
  TDTV &dtv = *CurrentDTV;
  ASSERT_TRUE(dtv.FRangeLocked && dtv.FFilmRangeLock);
  ASSERT_TRUE(w.LockSB->isChecked());
  const double filmMin = dtv.LockMin;
  const double filmMax = dtv.LockMax;
  TDTV second;
  ASSERT_TRUE(second.LoadFromFile(film, 2));
  // The figures of frame 2 without subtraction.
  Key(Qt::Key_Right);
  ASSERT_EQ(dtv.FFrameIndex, 2);
  const QStringList figures = {w.FMeasure.MaxLabel->text(), w.FMeasure.MinLabel->text(),
                               w.FMeasure.AvgLabel->text(), w.PalMaxLabel->text()};
  Key(Qt::Key_Left);
  ASSERT_EQ(dtv.FFrameIndex, 1);

  Key(Qt::Key_W, Qt::AltModifier);
  ASSERT_TRUE(w.FSubtraction);
  Key(Qt::Key_Right);
  ASSERT_TRUE(dtv.FReferenceSubtracted);
  EXPECT_NEAR(dtv.MaxTemperature(), 6.1, 2e-3) << "5 degrees of the block, 1.1 of its lowest row";
  EXPECT_FALSE(dtv.FRangeLocked) << "the film's lock in temperatures is set aside";
  EXPECT_FALSE(dtv.FFilmRangeLock);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMaxLabel->text(), RangeLabelText(dtv.RawToTemperature(65535), false));
  dtv.PalBottom = 100;
  dtv.PalTop = 120;
  Key(Qt::Key_Space);
  EXPECT_EQ(dtv.PalBottom, 0) << "the palette fits the differences";
  EXPECT_EQ(dtv.PalTop, 255);

  Key(Qt::Key_W, Qt::AltModifier);
  ASSERT_FALSE(w.FSubtraction);
  EXPECT_FALSE(dtv.FReferenceSubtracted);
  EXPECT_TRUE(SamePicture(dtv, second)) << "frame 2 as the film holds it";
  EXPECT_TRUE(dtv.FRangeLocked && dtv.FFilmRangeLock);
  EXPECT_DOUBLE_EQ(dtv.LockMin, filmMin);
  EXPECT_DOUBLE_EQ(dtv.LockMax, filmMax);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_EQ(QStringList({w.FMeasure.MaxLabel->text(), w.FMeasure.MinLabel->text(),
                         w.FMeasure.AvgLabel->text(), w.PalMaxLabel->text()}),
            figures);

  SetClockForTests(QDateTime(QDate(2024, 5, 31), QTime(9, 5, 7)));
  const auto clock = qScopeGuard([] { ResetClock(); });
  w.SaveSBClick();
  const std::filesystem::path saved = dir.path() / "DATABASE.KVD" / "24-05-31.KVD" / "09_05_07.dtv";
  ASSERT_TRUE(std::filesystem::is_regular_file(saved));
  TDTV read;
  ASSERT_TRUE(read.LoadFromFile(QString::fromStdString(saved.string()), 1));
  EXPECT_NEAR(read.MinTemperature(), second.MinTemperature(), 1e-3);
  EXPECT_NEAR(read.MaxTemperature(), second.MaxTemperature(), 1e-3);
}

} // namespace
} // namespace calidarix
