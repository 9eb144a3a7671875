#include "mainwindow/ui/main_window.h"

#include "analysis/coordinate_mapping.h"
#include "analysis/markers.h"
#include "analysis/measure_texts.h"
#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/thermogram_view.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/pointer_events.h"
#include "tests/support/test_support.h"
#include "thermogram/builtin_palettes.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

QRgb Rgb(const TRGB &c) {
  return qRgb(c.R, c.G, c.B);
}

// The main window started as the program does, with the real thermogram view.
class MainView : public test::RealViewWindow {
protected:
  TCalidarix &Start(const QStringList &arguments = {}) {
    CreateWindow(arguments);
    return ShowWindow();
  }

  // What the image box shows on the screen, once the window system has delivered the last resize.
  QImage Shown(TCalidarix &w) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.ImagePB->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  // A frame of width x height pixels in CurrentDTV, 0.01 degree per raw step from 0 degrees.
  TDTV &SmallFrame(int width, int height, std::vector<std::uint16_t> raw) {
    TDTV &dtv = *CurrentDTV;
    dtv.ResetHeader();
    dtv.FHeader.Width = static_cast<std::uint16_t>(width);
    dtv.FHeader.Height = static_cast<std::uint16_t>(height);
    dtv.FHeader.Scale = 0.01f;
    dtv.FHeader.Offset = 0.0f;
    dtv.FRaw = std::move(raw);
    dtv.SetAspect(static_cast<double>(width) / height);
    dtv.UpdateStatistics();
    return dtv;
  }

  QString SaveImage(const char *name, float offset) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FHeader.Offset = offset;
    t.FHeader.Scale = static_cast<float>(10.0 / 65535);
    t.FRaw = {0, 100, 200, 300, 400, 500, 600, 65535};
    const QString path = QString::fromStdString(dir.file(name).string());
    EXPECT_TRUE(t.SaveDTV(path));
    return path;
  }

  QString SaveFilm(const char *name) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FHeader.FrameInterval = 0.5f;
    t.FHeader.Offset = 20.0f;
    t.FHeader.Scale = static_cast<float>(10.0 / 65535);
    t.FRaw = {0, 1, 2, 3, 4, 5, 6, 65535};
    const QString path = QString::fromStdString(dir.file(name).string());
    EXPECT_TRUE(t.StartFilm(path));
    t.FHeader.Offset = 15.0f;
    t.FHeader.Scale = static_cast<float>(25.0 / 65535);
    EXPECT_TRUE(t.AppendFilmFrame(path)); // the film spans 15 .. 40 degrees
    return path;
  }

  void Drag(QWidget *box, Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent press(QEvent::MouseButtonPress, from, box->mapToGlobal(from), button, button, mods);
    QApplication::sendEvent(box, &press);
    QMouseEvent move(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, button, mods);
    QApplication::sendEvent(box, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, box->mapToGlobal(to), button, Qt::NoButton, mods);
    QApplication::sendEvent(box, &release);
  }

  test::TempDir dir;
};

TEST_F(MainView, StartsWithTheDemoImageInThePaletteOfSlotZeroAndTheScaleOfItsRange) {
  TCalidarix &w = Start();
  ASSERT_TRUE(CurrentDTV && PreviewDTV && w.FThumbDTV);
  EXPECT_FALSE(BandDTV35); // only the dual-band camera has band thermograms
  EXPECT_EQ(CurrentDTV->Width(), 256);
  EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
  EXPECT_EQ(w.FPaletteSlots.FPalettes[1], BuiltinPalette(2));
  EXPECT_EQ(w.FPaletteSlots.FPalettes[8], GreyRamp());
  EXPECT_EQ(CurrentDTV->FPalette, BuiltinPalette(1));
  // The isotherm palette (slot 3) starts reversed once.
  TPaletteTable reversed = BuiltinPalette(4);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(CurrentDTV->FIsoPalette, reversed);
  EXPECT_TRUE(w.FPaletteSlots.isIsoInverted);
  EXPECT_FALSE(CurrentDTV->isIso);
  EXPECT_EQ(CurrentDTV->IsoTop, 96);
  EXPECT_EQ(w.PalMinLabel->text(), "0");
  EXPECT_EQ(w.PalMaxLabel->text(), "100");
  EXPECT_EQ(w.PalBegLabel->text(), "0");
  EXPECT_EQ(w.PalEndLabel->text(), "100");
  EXPECT_EQ(w.windowTitle(), "Calidarix");

  // The hot centre of the dome shows the palette's top colour in the middle of the image box, once the
  // window system has delivered the last resize and its paint.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 100)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  w.ImagePB->repaint();
  const QImage &shown = w.ImagePB->Picture;
  ASSERT_EQ(shown.size(), w.ImagePB->size());
  EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xffffff,
            Rgb(CurrentDTV->FPalette[255]) & 0xffffff);
}

TEST_F(MainView, MetroModeAndTheDualBandCameraChangeWhatStartUpMakes) {
  fakes.acquisition->cameraType = 64;
  TCalidarix &w = Start();
  EXPECT_TRUE(BandDTV35 && BandDTV812);
  w.SetUpPalettes(true);
  EXPECT_EQ(w.FPaletteSlots.FPalettes[1], BuiltinPalette(9));
  EXPECT_EQ(w.FPaletteSlots.FPalettes[5], BuiltinPalette(11));
  EXPECT_EQ(w.FPaletteSlots.FPalettes[7], BuiltinPalette(10));
  EXPECT_EQ(w.FPaletteSlots.FPalettes[6], BuiltinPalette(7));
}

TEST_F(MainView, OnlyTheDualBandCameraTypeMakesTheBandThermograms) {
  for (int type : {0, 1, 63, 64, 65, 128, 192, 256, 257, 320}) {
    fakes.acquisition->cameraType = type;
    Start();
    EXPECT_EQ(BandDTV35 != nullptr, type == 64) << type;
    EXPECT_EQ(BandDTV812 != nullptr, type == 64) << type;
    window.reset();
    ResetThermogramGlobals();
  }
}

TEST_F(MainView, AMissingFileShowsTheDemoImageAndAnUnreadableOneLeavesTheImageShown) {
  TCalidarix &w = Start({QString::fromStdString(dir.file("missing.dtv").string())});
  EXPECT_EQ(CurrentDTV->Width(), 256);
  EXPECT_TRUE(w.FOpenDirectory.isEmpty());

  test::WriteFile(dir.file("broken.dtv"), {1, 2, 3});
  SmallFrame(2, 1, {1, 2});
  CurrentDTV->FFileName = QString::fromStdString(dir.file("broken.dtv").string());
  EXPECT_FALSE(w.ChangeDTV(true));
  EXPECT_FALSE(ChangeDTVBusy); // released on the failing path too
  EXPECT_EQ(CurrentDTV->Width(), 2) << "the frame shown stays";
  EXPECT_TRUE(w.FStatusNotice.contains("broken.dtv")) << w.FStatusNotice.toStdString();
  EXPECT_TRUE(logger->Lines().join('\n').contains("broken.dtv"));

  // Named on the command line, it leaves the demo image made at start, with the reason over it.
  window.reset();
  TCalidarix &v = Start({QString::fromStdString(dir.file("broken.dtv").string())});
  EXPECT_EQ(CurrentDTV->Width(), 256);
  EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
  EXPECT_TRUE(v.FOpenDirectory.isEmpty());
  EXPECT_TRUE(v.FStatusNotice.contains("broken.dtv")) << v.FStatusNotice.toStdString();
}

TEST_F(MainView, AFilmLocksTheRangeAndTheNextSingleImageReleasesItButNotAUserLock) {
  TCalidarix &w = Start();
  const QString film = SaveFilm("film.dtv");
  const QString image = SaveImage("image.dtv", 0.0f);

  CurrentDTV->FFileName = film;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_TRUE(CurrentDTV->FFilmRangeLock);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 15.0);
  EXPECT_NEAR(CurrentDTV->LockMax, 40.0, 1e-4);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMinLabel->text(), "15");
  EXPECT_EQ(w.PalMaxLabel->text(), "40");
  EXPECT_EQ(w.FramesLabel->text(), "2");
  EXPECT_EQ(w.FrameLabel->text(), "1");

  ASSERT_TRUE(w.ChangeFrame(2));
  EXPECT_EQ(w.FrameLabel->text(), "2");
  EXPECT_EQ(w.FrameTimeLabel->text(), "1");
  EXPECT_TRUE(CurrentDTV->FFilmRangeLock); // stepping through the film keeps its lock

  CurrentDTV->FFileName = image;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_FALSE(CurrentDTV->FFilmRangeLock);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMaxLabel->text(), "10");

  // A lock the user set stays and is applied to the next image.
  CurrentDTV->FRangeLocked = true;
  CurrentDTV->LockMin = 2.0;
  CurrentDTV->LockMax = 8.0;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMinLabel->text(), "2");
  EXPECT_EQ(w.PalMaxLabel->text(), "8");
}

TEST_F(MainView, TheHubFillsTheFrameTimeAndFileLabelsAndTheCaption) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.FHeader.FrameCount = 100;
  dtv.FFrameIndex = 40;
  dtv.FHeader.FrameInterval = 0.5f;
  dtv.FFileDate = *PackDosDateTime(QDateTime(QDate(2021, 3, 4), QTime(12, 0, 0)));
  dtv.FFileName = "/data/set/a.dtv";
  dtv.SetCommentText("roof");
  w.ChangeDTV(false);
  EXPECT_EQ(w.FramesLabel->text(), "100");
  EXPECT_EQ(w.FrameLabel->text(), "40");
  EXPECT_EQ(w.TimeLabel->text(), "50");
  EXPECT_EQ(w.FrameTimeLabel->text(), "20");
  EXPECT_EQ(w.FrameRealDateLabel->text(), ShortDateText(QDate(2021, 3, 4)));
  EXPECT_EQ(w.FrameRealTimeLabel->text(), LongTimeText(QTime(11, 59, 30)));
  EXPECT_EQ(w.windowTitle(), "Calidarix [/data/set/]");
  EXPECT_EQ(w.FileNameLabel->text(), "a");
  EXPECT_EQ(w.FileInfoLabel->text(), "roof");

  // The recorder of one day stamped its films 80 seconds late.
  dtv.FFileDate = *PackDosDateTime(QDateTime(QDate(2013, 7, 22), QTime(12, 0, 0)));
  w.ChangeDTV(false);
  EXPECT_EQ(w.FrameRealTimeLabel->text(), LongTimeText(QTime(11, 58, 10)));

  // An interval out of range leaves the time. A thermogram without a file name leaves the caption,
  // the file name and the comment line as they were.
  dtv.FHeader.FrameInterval = 1e7f;
  dtv.FFileDate = *PackDosDateTime(QDateTime(QDate(2021, 3, 4), QTime(8, 0, 0)));
  dtv.FFileName.clear();
  dtv.SetCommentText("averaged");
  w.ChangeDTV(false);
  EXPECT_EQ(w.FrameRealTimeLabel->text(), LongTimeText(QTime(11, 58, 10)));
  EXPECT_EQ(w.FrameRealDateLabel->text(), ShortDateText(QDate(2021, 3, 4)));
  EXPECT_EQ(w.windowTitle(), "Calidarix [/data/set/]");
  EXPECT_EQ(w.FileNameLabel->text(), "a");
  EXPECT_EQ(w.FileInfoLabel->text(), "roof");
}

TEST_F(MainView, TheCursorReadoutShowsTheTemperatureAtTheLastPlaceThePointerWasOverTheImage) {
  TCalidarix &w = Start();
  // The pointer moved over the window, which finds the widget under it and sends enter and leave.
  const auto pointer = [&](QWidget *over, QPoint at) {
    const QPointF windowPos(over->mapTo(&w, at));
    const QPointF globalPos(over->mapToGlobal(at));
    test::PointerOntoWindow(w, windowPos, globalPos);
    QMouseEvent move(QEvent::MouseMove, windowPos, globalPos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.windowHandle(), &move);
  };
  struct Case {
    float offset;
    bool integer;
    const char *text;
  };
  // The offset is a 32-bit float: 36.5625 is exact, -12.3456 is not (and shows cut, not rounded).
  for (const Case &c :
       {Case{36.5625f, true, "37"}, Case{36.5625f, false, "36.56"}, Case{-12.3456f, false, "-12.3"}}) {
    TDTV &dtv = SmallFrame(2, 2, {0, 0, 0, 0});
    w.FIsInteger = c.integer;
    w.ChangeDTV(false); // laid out for this frame
    const TImageView v = ImageViewOf(dtv);
    pointer(w.ImagePB, QPoint(GetScreenX(v, 0), GetScreenY(v, 1))); // the middle of pixel (0, 1)
    dtv.FHeader.Offset = c.offset;
    w.ChangeDTV(false);
    EXPECT_EQ(w.TemperatureLabel->text(), c.text);
    EXPECT_EQ(w.TemperatureLabelWhite->text(), c.text);
    EXPECT_EQ(w.XLabel->text(), "0");
    EXPECT_EQ(w.YLabel->text(), "1");
  }
  // Once the pointer left the image its readout goes, and every new picture (a live frame, a step)
  // is read again at the last place it pointed at.
  pointer(w.FMeasure.MinLabel, QPoint(1, 1));
  for (QLabel *label : {w.XLabel, w.YLabel, w.TemperatureLabel, w.TemperatureLabelWhite})
    ASSERT_EQ(label->text(), "") << label->objectName().toStdString();
  w.FIsInteger = false;
  CurrentDTV->FHeader.Offset = 5.0f;
  w.ChangeDTV(false);
  EXPECT_EQ(w.XLabel->text(), "0");
  EXPECT_EQ(w.YLabel->text(), "1");
  EXPECT_EQ(w.TemperatureLabel->text(), "5");
  EXPECT_EQ(w.TemperatureLabelWhite->text(), "5");
}

TEST_F(MainView, ANestedChangeDTVDoesNothingAndTheOuterCallFinishes) {
  TCalidarix &w = Start();
  CurrentDTV->FFrameIndex = 7;
  ChangeDTVBusy = true;
  w.ChangeDTV(false);
  EXPECT_NE(w.FrameLabel->text(), "7");
  ChangeDTVBusy = false;
  w.ChangeDTV(false);
  EXPECT_EQ(w.FrameLabel->text(), "7");
}

TEST_F(MainView, APaintIntoAPictureShowsThePaletteColoursWhereTheFrameIs) {
  TCalidarix &w = Start();
  // Left half cold, right half hot.
  TDTV &dtv = SmallFrame(8, 4, std::vector<std::uint16_t>(32, 0));
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x)
      dtv.FRaw[static_cast<std::size_t>(y * 8 + x)] = 65535;
  w.FitImageLayout(TRect{0, 0, 160, 80}, true);
  EXPECT_DOUBLE_EQ(dtv.FZoom, 20.0);

  QImage picture(160, 80, QImage::Format_RGB32);
  picture.fill(Qt::magenta);
  QPainter painter(&picture);
  w.ImagePBPaintTo(painter, TRect{0, 0, 160, 80}, true);
  painter.end();
  for (int y : {10, 40, 70}) {
    EXPECT_EQ(picture.pixel(20, y) & 0xffffff, Rgb(dtv.FPalette[0]) & 0xffffff) << y;
    EXPECT_EQ(picture.pixel(140, y) & 0xffffff, Rgb(dtv.FPalette[255]) & 0xffffff) << y;
  }

  // A zero-size box leaves the layout as it was.
  w.FitImageLayout(TRect{0, 0, 0, 80}, true);
  EXPECT_DOUBLE_EQ(dtv.FZoom, 20.0);
}

TEST_F(MainView, OnlyTheWindowAsSenderRendersAgainAndANestedPaintIsDropped) {
  TCalidarix &w = Start();
  const int before = w.FRenderCount;
  w.ImagePB->repaint(); // an ordinary paint event draws the cached bitmap
  EXPECT_EQ(w.FRenderCount, before);
  w.ImagePBPaint(&w);
  EXPECT_EQ(w.FRenderCount, before + 1);

  w.FImagePainting = true;
  w.ImagePBPaint(&w);
  EXPECT_EQ(w.FRenderCount, before + 1);
  EXPECT_TRUE(logger->Lines().last().endsWith("Drawing collision"));
  w.FImagePainting = false;
}

TEST_F(MainView, TheScaleTicksAndTextsFollowTheDisplayedRange) {
  TCalidarix &w = Start();
  CurrentDTV->FRangeLocked = true;
  CurrentDTV->LockMin = 20.0;
  CurrentDTV->LockMax = 40.0;
  QImage scale(60, 300, QImage::Format_RGB32);
  scale.fill(Qt::white);
  QPainter painter(&scale);
  w.ScalePBPaintTo(painter, TRect{0, 0, 60, 300});
  painter.end();
  const auto black = [&](int x, int y) { return (scale.pixel(x, y) & 0xffffff) == 0; };
  // Step 10: the tick of 30 is 151 rows above the bottom with its arrow head; that of 20 sits on the
  // bottom row, where its text would not fit: no arrow head, only the half-step tick above.
  EXPECT_TRUE(black(5, 149));
  EXPECT_TRUE(black(2, 147));
  EXPECT_FALSE(black(5, 299));
  EXPECT_TRUE(black(3, 224)); // half a step above 20
  // Each mark ends one pixel short of the point it is drawn to: the tick's line of (0 .. 6) and the
  // half-step tick's of (0 .. 4).
  EXPECT_FALSE(black(6, 149));
  EXPECT_FALSE(black(4, 224));
  bool text = false;
  for (int y = 135; y < 165; ++y)
    for (int x = 10; x < 40; ++x)
      text = text || black(x, y);
  EXPECT_TRUE(text);

  // A span too small for the scale's height draws nothing at all.
  CurrentDTV->LockMax = 20.0001;
  QImage empty(60, 300, QImage::Format_RGB32);
  empty.fill(Qt::white);
  QPainter emptyPainter(&empty);
  w.ScalePBPaintTo(emptyPainter, TRect{0, 0, 60, 300});
  emptyPainter.end();
  QImage white(60, 300, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(empty, white);
}

// The tick marks go on across the spacer beside the scale, from its right edge to column 1, and the
// half-step ticks over its last three columns.
TEST_F(MainView, TheScaleTicksGoOnAcrossTheSpacer) {
  TCalidarix &w = Start();
  CurrentDTV->FRangeLocked = true;
  CurrentDTV->LockMin = 20.0;
  CurrentDTV->LockMax = 40.0;
  w.ScalePBPaint(&w);
  const QImage &spacer = w.PalSpacerPB->Picture;
  ASSERT_FALSE(spacer.isNull());
  const int ws = spacer.width();
  ASSERT_GE(ws, 8);
  const auto black = [&](int x, int y) { return (spacer.pixel(x, y) & 0xffffff) == 0; };
  int ticks = 0;
  int halfSteps = 0;
  for (int y = 0; y < spacer.height(); ++y) {
    if (black(1, y)) {
      ++ticks;
      EXPECT_FALSE(black(0, y)) << "row " << y;
      for (int x = 1; x < ws; ++x)
        EXPECT_TRUE(black(x, y)) << x << ", " << y;
    } else if (black(ws - 1, y)) {
      ++halfSteps;
      EXPECT_TRUE(black(ws - 3, y)) << "row " << y;
      EXPECT_FALSE(black(ws - 4, y)) << "row " << y;
    }
  }
  EXPECT_GT(ticks, 0);
  EXPECT_GT(halfSteps, 0);
}

// Each overlay of the image paint draws where it is placed: the isotherm contours, the row marks, the
// badge, the centre cross, the angle tool, the grid, the subtraction caption and the date texts.
TEST_F(MainView, EachOverlayOfTheImageDrawsWhereItIsPlaced) {
  TCalidarix &w = Start();
  TDTV &dtv = SmallFrame(64, 48, std::vector<std::uint16_t>(64 * 48, 1000));
  w.FitImageLayout(TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, true);
  const auto picture = [&w] {
    w.ImagePBPaint(&w);
    return w.ImagePB->Picture.convertToFormat(QImage::Format_RGB32);
  };
  const QImage plain = picture();
  const int boxW = plain.width();
  const int w2 = boxW / 2;
  const int h2 = plain.height() / 2;
  const auto changed = [&plain](const QImage &over, int x, int y) {
    return over.pixel(x, y) != plain.pixel(x, y);
  };
  const auto anyChanged = [&](const QImage &over, QRect r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (changed(over, x, y))
          return true;
    return false;
  };

  {
    SCOPED_TRACE("isotherm contours");
    dtv.FShowIsolines = true;
    dtv.FIsoPoints = {0.0, 0.5, 1.0, 0.5}; // across the frame at half its height
    const QImage over = picture();
    dtv.FShowIsolines = false;
    dtv.FIsoPoints.clear();
    EXPECT_EQ(over.pixel(w.GetScreenX(32), w.GetScreenY(24)), qRgb(0, 0, 0));
  }
  {
    SCOPED_TRACE("row marks");
    RowEditMode = true;
    RowEditIndex = 10;
    const QImage over = picture();
    RowEditMode = false;
    const int y = w.GetScreenY(10);
    EXPECT_TRUE(changed(over, 0, y) && changed(over, 2, y + 2) && changed(over, boxW - 1, y));
    EXPECT_FALSE(changed(over, 3, y) || changed(over, boxW - 4, y));
  }
  {
    SCOPED_TRACE("badge");
    BadgeOverlay = true;
    const QImage over = picture();
    BadgeOverlay = false;
    EXPECT_EQ(over.pixel(18, 10), qRgb(255, 255, 255)) << "the first cell of the white badge's top rule";
  }
  {
    SCOPED_TRACE("centre cross");
    CenterCross = true;
    const QImage over = picture();
    CenterCross = false;
    EXPECT_TRUE(changed(over, w2, 3) && changed(over, 3, h2));
    EXPECT_FALSE(changed(over, w2 + 1, 3) || changed(over, 3, h2 + 1));
  }
  {
    SCOPED_TRACE("angle tool");
    w.FMeasure.FAngleTool = true;
    const QImage over = picture();
    w.FMeasure.FAngleTool = false;
    // Arms of 0 and 90 degrees through the centre: a vertical and a horizontal line.
    EXPECT_TRUE(changed(over, w2, h2 - 50) && changed(over, w2 - 50, h2));
    EXPECT_FALSE(changed(over, w2 + 1, h2 - 50));
  }
  {
    SCOPED_TRACE("grid");
    w.FMeasure.GridOverlay = true;
    w.FMeasure.Gesture.FGridStep = 32;
    w.FMeasure.Gesture.FGridOffset = TPoint{0, 0};
    const QImage over = picture();
    w.FMeasure.GridOverlay = false;
    EXPECT_TRUE(changed(over, w2 + 32, 3) && changed(over, w2 - 32, 3));
    EXPECT_FALSE(changed(over, w2 + 31, 3));
    // The centre bars are three pixels wide.
    EXPECT_TRUE(changed(over, 3, h2 - 1) && changed(over, 3, h2 + 1) && changed(over, w2 + 1, 3));
    EXPECT_FALSE(changed(over, 3, h2 + 2) || changed(over, w2 + 2, 3));
  }
  {
    SCOPED_TRACE("subtraction caption");
    w.FSubtraction = true;
    const QImage over = picture();
    w.FSubtraction = false;
    EXPECT_TRUE(anyChanged(over, QRect(4, 4, 80, 16)));
  }
  {
    SCOPED_TRACE("date texts");
    dtv.FFrameIndex = 2;
    DateTimeMode = true;
    const QImage over = picture();
    DateTimeMode = false;
    dtv.FFrameIndex = 1;
    EXPECT_TRUE(anyChanged(over, QRect(0, h2, w2, plain.height() - h2)));
    EXPECT_FALSE(anyChanged(over, QRect(w2, 0, boxW - w2, h2)));
  }
}

// The focus tool's two frames and the frame around the hottest pixel are outlined without their right
// column and bottom row, as the rectangles they are given say.
TEST_F(MainView, TheOverlayFramesLeaveOutTheirRightColumnAndBottomRow) {
  TCalidarix &w = Start();
  std::vector<std::uint16_t> raw(64 * 48, 1000);
  raw[24 * 64 + 32] = 9000;
  SmallFrame(64, 48, std::move(raw));
  w.FitImageLayout(TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, true);
  const auto picture = [&w] {
    w.ImagePBPaint(&w);
    return w.ImagePB->Picture.convertToFormat(QImage::Format_RGB32);
  };
  const QImage plain = picture();
  const int boxH = plain.height();
  const auto changed = [&plain](const QImage &over, int x, int y) {
    return over.pixel(x, y) != plain.pixel(x, y);
  };

  w.FFocusTool = true;
  const QImage focus = picture();
  w.FFocusTool = false;
  // (1, 1) - (26, boxH - 1) and (2, 2) - (25, boxH - 2).
  for (int y = 1; y < boxH - 1; ++y) {
    EXPECT_FALSE(changed(focus, 26, y)) << "row " << y;
    EXPECT_FALSE(changed(focus, 0, y)) << "row " << y;
  }
  EXPECT_TRUE(changed(focus, 25, boxH / 2));
  EXPECT_TRUE(changed(focus, 24, boxH / 2));
  EXPECT_TRUE(changed(focus, 12, boxH - 2));
  EXPECT_TRUE(changed(focus, 12, boxH - 3));
  EXPECT_FALSE(changed(focus, 12, boxH - 1));

  w.FIsShowMinMax = true;
  const QImage marked = picture();
  w.FIsShowMinMax = false;
  const TPoint m = w.GetScreenPoint(TPoint{32, 24});
  ASSERT_GE(m.Y + 27, 0);
  ASSERT_LT(m.Y + 27, boxH);
  // The frame from (M.X - 20, M.Y - 25) to (M.X + 20, M.Y + 25): its bottom row is M.Y + 24.
  EXPECT_TRUE(changed(marked, m.X - 15, m.Y + 24));
  EXPECT_FALSE(changed(marked, m.X - 15, m.Y + 25));
  EXPECT_FALSE(changed(marked, m.X - 15, m.Y + 26));
}

TEST_F(MainView, TheMaxPanelTurnsRedWhileTheImageIsHotterThanTheScale) {
  TCalidarix &w = Start();
  CurrentDTV->FRangeLocked = true;
  CurrentDTV->LockMin = 0.0;
  CurrentDTV->LockMax = 50.0;
  w.ChangeDTV(false);
  EXPECT_EQ(w.MaxPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(w.PalMaxLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(w.PalMaxLabel->text(), "50");
  CurrentDTV->FRangeLocked = false;
  w.ChangeDTV(false);
  EXPECT_EQ(w.MaxPanel->palette().color(QPalette::Window), QColor(255, 224, 224));
  EXPECT_EQ(w.PalMaxLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(MainView, DraggingOnTheBarMovesAndStretchesThePaletteWindow) {
  TCalidarix &w = Start();
  w.PalPB->setFixedHeight(200);
  w.ScalePB->setFixedHeight(200);
  QApplication::processEvents();
  ASSERT_EQ(w.PalPB->height(), 200);
  TDTV &dtv = *CurrentDTV;
  dtv.PalBottom = 0;
  dtv.PalTop = 100;
  const int renders = w.FRenderCount;

  // Half the bar's height straight up: 127.5 steps, rounded half to even.
  Drag(w.PalPB, Qt::LeftButton, QPoint(10, 150), QPoint(10, 50));
  EXPECT_EQ(dtv.PalBottom, 128);
  EXPECT_EQ(dtv.PalTop, 228);
  EXPECT_TRUE(ManualPaletteWindow);
  EXPECT_FALSE(PalDragActive);
  EXPECT_GT(w.FRenderCount, renders); // the image follows the window
  EXPECT_EQ(w.PalBegLabel->text(), "50.2");

  // Far up on the scale: the lower end stops at 246.
  Drag(w.ScalePB, Qt::LeftButton, QPoint(10, 190), QPoint(10, 0));
  EXPECT_EQ(dtv.PalBottom, 246);
  EXPECT_GE(dtv.PalTop, 254);

  // Ctrl and the right button move the boundary between band and window, never above the window's
  // top, even when the band's lower end lies above it.
  dtv.PalBottom = 0;
  dtv.PalTop = 2;
  dtv.IsoBottom = 250;
  Drag(w.PalPB, Qt::RightButton, QPoint(10, 150), QPoint(10, 100), Qt::ControlModifier);
  EXPECT_LE(dtv.PalBottom, dtv.PalTop);
  EXPECT_EQ(dtv.IsoTop, dtv.PalBottom);

  // A right click resets the window.
  dtv.PalBottom = 30;
  dtv.PalTop = 90;
  Drag(w.PalPB, Qt::RightButton, QPoint(10, 100), QPoint(10, 100));
  EXPECT_EQ(dtv.PalBottom, 0);
  EXPECT_EQ(dtv.PalTop, 255);
  EXPECT_FALSE(ManualPaletteWindow);
}

TEST_F(MainView, TheLockAndLinkButtonsStayAtTheFootOfTheScale) {
  TCalidarix &w = Start();
  ASSERT_EQ(w.LockSB->parentWidget(), w.ScalePanel);
  ASSERT_EQ(w.LinkSB->parentWidget(), w.ScalePanel);
  EXPECT_FALSE(w.ToolPanel->isAncestorOf(w.LockSB));
  for (const QSize size : {QSize(900, 640), QSize(1000, 820), QSize(900, 600)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    w.resize(size);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    w.ScalePBPaint(&w);
    const QRect lock = w.LockSB->geometry();
    const QRect link = w.LinkSB->geometry();
    EXPECT_EQ(lock.bottom(), w.ScalePanel->height() - 1);
    EXPECT_EQ(link.bottom(), w.ScalePanel->height() - 1);
    EXPECT_EQ(lock.right(), w.ScalePB->geometry().right()) << "in the scale's lower right corner";
    EXPECT_EQ(link.right(), lock.left() - 1);
    EXPECT_TRUE(w.LockSB->isVisible() && w.LinkSB->isVisible());

    // The scale's gradient stops short of the lock button in the rows it covers.
    const QImage &scale = w.ScalePB->Picture;
    const int h = scale.height();
    const int shortWidth = scale.width() - w.LockSB->width();
    const auto gradient = [h](int y) {
      const int k = static_cast<int>(static_cast<double>(y) / h * 32.0);
      return qRgb(255 - k, 224, 224 + k);
    };
    EXPECT_EQ(scale.pixel(shortWidth - 1, h - 1), gradient(h - 1));
    EXPECT_NE(scale.pixel(shortWidth, h - 1), gradient(h - 1));
    const int above = h - w.LockSB->height() - 1;
    EXPECT_EQ(scale.pixel(scale.width() - 1, above), gradient(above));
  }
  // The button in its new place is the lock button still.
  CurrentDTV->FRangeLocked = false;
  QTest::mouseClick(w.LockSB, Qt::LeftButton);
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
}

TEST_F(MainView, TheAreaFiguresFollowTheIsothermBandWhileItIsDragged) {
  TCalidarix &w = Start();
  w.PalPB->setFixedHeight(200);
  QApplication::processEvents();
  ASSERT_EQ(w.PalPB->height(), 200);
  // Half the frame at raw 0, half at the top of the scale; the area is the whole frame.
  std::vector<std::uint16_t> raw(32, 0);
  for (int y = 0; y < 4; ++y)
    std::fill_n(raw.begin() + y * 8 + 4, 4, std::uint16_t{65535});
  TDTV &dtv = SmallFrame(8, 4, std::move(raw));
  dtv.isIso = true;
  dtv.IsoBottom = 0;
  dtv.IsoTop = 96;
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 7, 3});
  w.ChangeDTV(false);
  ASSERT_EQ(w.FMeasure.PtsLabel->text(), "16");
  ASSERT_EQ(w.FMeasure.AIsoLabel->text(), ShortText(50.0) + "%");

  // A quarter of the bar up moves the band to 64 .. 160, above the cold half: the figures say so at
  // once, with the button still held.
  const QPoint from(10, 150);
  const QPoint to(10, 100);
  QTest::mousePress(w.PalPB, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, w.PalPB->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w.PalPB, &move);
  ASSERT_EQ(dtv.IsoBottom, 64);
  EXPECT_EQ(w.FMeasure.PtsLabel->text(), "0");
  EXPECT_EQ(w.FMeasure.AIsoLabel->text(), ShortText(0.0) + "%");
  QTest::mouseRelease(w.PalPB, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_FALSE(PalDragActive);
}

TEST_F(MainView, ARightClickOnAFullLockedWindowReleasesTheFilmLockToo) {
  TCalidarix &w = Start();
  CurrentDTV->FFileName = SaveFilm("film.dtv");
  ASSERT_TRUE(w.ChangeDTV(true));
  ASSERT_TRUE(w.LockSB->isChecked());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w.PalPB->mapToGlobal(QPointF(5, 5)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(w.PalPB, &press);
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_FALSE(CurrentDTV->FFilmRangeLock);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMinLabel->text(), "20"); // the views show the film frame's own range again
}

TEST_F(MainView, TheBarShowsThePaletteLowestAtTheBottomAndItsCursorOnTop) {
  TCalidarix &w = Start();
  QImage bar(20, 256, QImage::Format_RGB32);
  QPainter painter(&bar);
  w.PalPBPaintTo(painter, TRect{0, 0, 20, 256});
  painter.end();
  EXPECT_EQ(bar.pixel(10, 0) & 0xffffff, Rgb(CurrentDTV->FPalette[255]) & 0xffffff);
  EXPECT_EQ(bar.pixel(10, 255) & 0xffffff, Rgb(CurrentDTV->FPalette[0]) & 0xffffff);

  w.SetPaletteCursor(0.5);
  const QImage &shown = w.PalPB->Picture;
  const int y = w.PalPB->height() - qRound(w.PalPB->height() * 0.5);
  QImage plain(w.PalPB->size(), QImage::Format_RGB32);
  QPainter plainPainter(&plain);
  w.PalPBPaintTo(plainPainter, TRect{0, 0, w.PalPB->width(), w.PalPB->height()});
  plainPainter.end();
  EXPECT_EQ(shown.pixel(5, y) & 0xffffff, ~plain.pixel(5, y) & 0xffffff); // inverted
  w.SetPaletteCursor(-1.0);
  EXPECT_EQ(PalCursorTemp, -1.0);
  EXPECT_EQ(w.PalPB->Picture.pixel(5, y), plain.pixel(5, y));
}

TEST_F(MainView, CoordinatesAndPointsFollowTheView) {
  TCalidarix &w = Start();
  SmallFrame(320, 240, std::vector<std::uint16_t>(320 * 240, 100));
  CurrentDTV->SetAspect(256.0 / 216.0);
  w.FitImageLayout(TRect{0, 0, 640, 480}, true);
  EXPECT_NEAR(CurrentDTV->FZoom, 16.0 / 9.0, 1e-12);
  EXPECT_NEAR(CurrentDTV->FViewOffsetX, -20.0, 1e-9);
  EXPECT_EQ(w.GetRealX(-100), 0);
  EXPECT_EQ(w.GetRealX(100000), 319);
  EXPECT_EQ(w.GetScreenX(w.GetRealX(320)), 320);
  EXPECT_EQ(w.T_XY(320, 0), 0.0);
  EXPECT_FLOAT_EQ(static_cast<float>(w.T_XY(3, 3)), 1.0f);

  EXPECT_TRUE(w.AddPoint(320, 240, true));
  EXPECT_FALSE(w.AddPoint(320, 240, true)); // the same pixel again
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_EQ(w.FMarkers.FPoints[0].X, w.GetRealX(320));
  EXPECT_FALSE(w.AddPoint(320, 0, false)); // outside the frame
  w.ClearAllMarkers();
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
}

TEST_F(MainView, TheFrameAfterACropIsFittedToTheBoxAgain) {
  TCalidarix &w = Start();
  // A film of 160 x 120 frames: the next frame is whole again after a crop.
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = 160;
  t.FHeader.Height = 120;
  t.FHeader.Scale = static_cast<float>(10.0 / 65535);
  t.FRaw.resize(160 * 120);
  for (std::size_t i = 0; i < t.FRaw.size(); ++i)
    t.FRaw[i] = static_cast<std::uint16_t>(i * 3);
  const QString film = QString::fromStdString(dir.file("crop.dtv").string());
  ASSERT_TRUE(t.StartFilm(film));
  ASSERT_TRUE(t.AppendFilmFrame(film));
  ASSERT_TRUE(w.OpenInView(film));
  const TRect box{0, 0, w.ImagePB->width(), w.ImagePB->height()};
  const auto fitted = [&box](const TDTV &dtv) {
    TImageView view = ImageViewOf(dtv);
    bool zoomFitted = false;
    EXPECT_TRUE(FitImageLayout(view, box, true, zoomFitted));
    return view;
  };

  // An area, then Alt+click in it: the frame is cut to the area and fitted.
  const QPoint from(w.GetScreenX(10), w.GetScreenY(10));
  const QPoint to(w.GetScreenX(50), w.GetScreenY(40));
  Drag(w.ImagePB, Qt::LeftButton, from, to);
  Drag(w.ImagePB, Qt::LeftButton, (from + to) / 2, (from + to) / 2, Qt::AltModifier);
  ASSERT_LT(CurrentDTV->Width(), 160);
  EXPECT_DOUBLE_EQ(CurrentDTV->FZoom, fitted(*CurrentDTV).Zoom);

  ASSERT_TRUE(w.ChangeFrame(2));
  ASSERT_EQ(CurrentDTV->Width(), 160);
  const TImageView fit = fitted(*CurrentDTV);
  EXPECT_DOUBLE_EQ(CurrentDTV->FZoom, fit.Zoom);
  EXPECT_DOUBLE_EQ(CurrentDTV->FViewOffsetX, fit.ViewOffsetX);
  EXPECT_DOUBLE_EQ(CurrentDTV->FViewOffsetY, fit.ViewOffsetY);
  EXPECT_TRUE(w.FZoomFitted);
  // The whole frame is on screen, corner to corner.
  EXPECT_GE(w.GetScreenX(0), 0);
  EXPECT_GE(w.GetScreenY(0), 0);
  EXPECT_LE(w.GetScreenX(160), w.ImagePB->width());
  EXPECT_LE(w.GetScreenY(120), w.ImagePB->height());
}

TEST_F(MainView, TheScreenLayersLieOverThePictureInOneOrder) {
  TCalidarix &w = Start();
  const auto shown = [this, &w] { return Shown(w); };
  const QImage plain = shown();
  // Both texts belong at the bottom left; the notice keeps clear of the measurement text, so that both
  // can be read.
  const QString emissivity = QStringLiteral("E:0.95 E:0.95 E:0.95");
  const QString notice = QStringLiteral("WWWW MMMM WWWW MMMM");
  w.FMeasure.FEmissivityText = emissivity;
  const QImage measureOnly = shown();
  w.FStatusNotice = notice;
  const QImage both = shown();
  ASSERT_EQ(both.size(), plain.size());

  int measured = 0;
  int covered = 0;
  int noticed = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) {
      if (measureOnly.pixel(x, y) != plain.pixel(x, y)) {
        ++measured;
        covered += both.pixel(x, y) != measureOnly.pixel(x, y) ? 1 : 0;
      }
      noticed += both.pixel(x, y) != measureOnly.pixel(x, y) ? 1 : 0;
    }
  EXPECT_GT(measured, 20) << "the measurement text was not drawn";
  EXPECT_GT(noticed, 20) << "the notice was not drawn";
  EXPECT_EQ(covered, 0) << "of " << measured;

  // The M key's picture covers everything beneath it, the texts included.
  CurrentDTV->FOverlay = QImage(4, 4, QImage::Format_RGB32);
  CurrentDTV->FOverlay.fill(Qt::red);
  w.FKeys.FOverlayShownAt = w.FRenderCount;
  QImage red(plain.size(), QImage::Format_RGB32);
  red.fill(Qt::red);
  EXPECT_EQ(shown(), red);
}

TEST_F(MainView, AViewChangeEndsTheTextsOfEverySubsystemAndARepaintKeepsThem) {
  TCalidarix &w = Start();
  const auto shown = [this, &w] { return Shown(w); };
  const QImage plain = shown();
  const auto write = [&w] {
    w.FStatusNotice = QStringLiteral("Why");
    w.FSavedNotice = QStringLiteral("09_05_07.dtv");
    w.FMeasure.FResolutionText = QStringLiteral("Res:2.00");
    w.FMeasure.FEmissivityText = QStringLiteral("E:0.90");
    w.FHeadState.FJoyShown = true;
    w.FAcquisition.FilmSavedName = QStringLiteral("film.dtv");
  };
  const auto ended = [&w] {
    return std::vector<bool>{w.FStatusNotice.isEmpty(),
                             w.FSavedNotice.isEmpty(),
                             w.FMeasure.FResolutionText.isEmpty(),
                             w.FMeasure.FEmissivityText.isEmpty(),
                             !w.FHeadState.FJoyShown,
                             w.FAcquisition.FilmSavedName.isEmpty()};
  };
  write();
  EXPECT_NE(shown(), plain);
  EXPECT_EQ(ended(), std::vector<bool>(6, false)) << "a repaint of the same view keeps them";
  w.ImagePBPaint(&w);
  EXPECT_EQ(ended(), std::vector<bool>(6, true));
  EXPECT_EQ(shown(), plain);
}

// While a job runs or an export holds the view the picture stays the last one shown; a notice that
// replaces another over it leaves nothing of the old one on the screen.
TEST_F(MainView, ANoticeReplacedWhileThePictureIsHeldLeavesNothingOfTheOldOne) {
  TCalidarix &w = Start();
  const QString first = QStringLiteral("Join films: wait until the job ends WWWW MMMM WWWW");
  const QString second = QStringLiteral("Stitching");
  w.ShowViewNotice(second);
  const QImage secondOnly = Shown(w);
  const std::pair<const char *, std::function<void(bool)>> holds[] = {
      {"a job", [&w](bool on) { w.FBusyJob = on ? QStringLiteral("Joining") : QString(); }},
      {"an export", [&w](bool on) { w.FExportState.FViewPaintDeferred = on; }},
  };
  for (const auto &[hold, holding] : holds) {
    holding(true);
    w.ShowViewNotice(first);
    EXPECT_NE(Shown(w), secondOnly) << hold << ": the first notice is shown";
    w.ShowViewNotice(second);
    EXPECT_EQ(Shown(w), secondOnly) << hold << ": the first notice is gone";
    holding(false);
  }
}

TEST(Glyphs, TablesHaveTheirSizesAndCodes) {
  int colours[4] = {};
  for (int r = 0; r < MarkGlyph.kRows; ++r)
    for (int c = 0; c < MarkGlyph.kColumns; ++c)
      ++colours[MarkGlyph.Code(c, r)];
  EXPECT_EQ(MarkGlyph.kColumns * MarkGlyph.kRows, 22 * 25);
  EXPECT_GT(colours[1], 0);
  EXPECT_GT(colours[2], 0);
  EXPECT_GT(colours[3], 0);
  EXPECT_EQ(LetteringGlyph.kColumns, 40);
  EXPECT_EQ(LetteringGlyph.kRows, 5);
  EXPECT_EQ(BadgeGlyph.kColumns, 25);
  EXPECT_EQ(BadgeGlyph.kRows, 17);
  for (int c = 0; c < 25; ++c) // the three rules
    for (int r : {0, 8, 16})
      EXPECT_EQ(BadgeGlyph.Code(c, r), 1);

  // The emblem drawn at (3, 4) puts cell (0, 0) at that pixel and leaves code-0 cells alone.
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::green);
  QPainter painter(&image);
  DrawMarkGlyph(painter, QPoint(3, 4));
  painter.end();
  EXPECT_EQ(image.pixel(3, 4) & 0xffffff, 0xffffffu);
  EXPECT_EQ(image.pixel(3 + 1, 4 + 1) & 0xffffff, 0xff0000u);
  EXPECT_EQ(image.pixel(3, 4 + 24) & 0xffffff, 0x00ff00u);
}

} // namespace
} // namespace calidarix
