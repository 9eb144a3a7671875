// The readings of one frame agree wherever the window shows them: the whole-frame labels after a fixed
// level and in the thumbnail grid, the labels with the histogram shown, the share inside the isotherm
// band without an area, and the cursor readout, which lives only while the pointer is over the image.
// Keys go to the window as the keyboard delivers them, and the pointer moves over the window as the
// mouse does, so the window itself finds the widget under it.

#include "analysis/coordinate_mapping.h"
#include "analysis/measure_texts.h"
#include "analysis/ui/graph_form.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/pointer_events.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <linux/input-event-codes.h>
#include <memory>
#include <vector>

// The delivery of a key press to the shortcut map, as Qt's own test library makes it (declared without
// the default arguments, which another suite of this program may declare).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace calidarix {
namespace {

// 16 x 8 pixels, 1/16 degree per count from 19.5 degrees: raw 8 is 20.00 degrees and every figure
// below has an exact two-decimal text.
constexpr int kReadingsWidth = 16;
constexpr int kReadingsHeight = 8;

double ReadingsDegrees(int raw) {
  return 19.5 + raw / 16.0;
}

class FrameReadings : public test::FileWindow {
protected:
  void TearDown() override {
    for (auto &form : graphs)
      form->hide();
    GraphForm = TimeProfileForm = HistogramForm = nullptr;
    graphs.clear();
    test::FileWindow::TearDown();
  }

  QString File(const std::string &name, const std::function<std::uint16_t(int x, int y)> &raw) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = kReadingsWidth;
    t.FHeader.Height = kReadingsHeight;
    t.FHeader.Offset = 19.5f;
    t.FHeader.Scale = 0.0625f;
    t.FRaw.resize(static_cast<std::size_t>(kReadingsWidth) * kReadingsHeight);
    for (int y = 0; y < kReadingsHeight; ++y)
      for (int x = 0; x < kReadingsWidth; ++x)
        t.FRaw[static_cast<std::size_t>(y) * kReadingsWidth + x] = raw(x, y);
    const QString path = Path(name);
    EXPECT_TRUE(t.SaveDTV(path));
    return path;
  }

  // 20.00 .. 30.00 degrees, mean 25.00: raw 8 + 10 x + 10 (y mod 2).
  QString Ramp(const std::string &name) {
    return File(name, [](int x, int y) { return static_cast<std::uint16_t>(8 + 10 * x + 10 * (y % 2)); });
  }

  // Raw 9 in the first 96 pixels, 8 in the other 32: the mean count is 8.75, which rounds to 9
  // (20.06 degrees); cut to a whole count it would be 8 (20.00).
  QString ThreeQuarters(const std::string &name) {
    return File(name,
                [](int x, int y) { return static_cast<std::uint16_t>(y * kReadingsWidth + x < 96 ? 9 : 8); });
  }

  // The window opens `file` with its Open command and has the keyboard, as for a user.
  TCalidarix &StartOn(const QString &file) {
    TCalidarix &w = Start();
    // The three graph windows, as start-up makes them.
    for (int tag = 0; tag < 3; ++tag) {
      graphs.push_back(std::make_unique<TGraphForm>());
      graphs.back()->Tag = tag;
    }
    GraphForm = graphs[0].get();
    TimeProfileForm = graphs[1].get();
    HistogramForm = graphs[2].get();
    dialogs->OpenAnswers.push_back({file});
    w.OpenSBClick();
    EXPECT_EQ(CurrentDTV->FFileName, file);
    w.activateWindow();
    const QDeadlineTimer deadline(5000);
    while (QGuiApplication::focusWindow() != w.windowHandle() && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(QGuiApplication::focusWindow(), w.windowHandle());
    return w;
  }

  // A key pressed and let go as Qt delivers it from the keyboard: the shortcuts take it first, else the
  // window hands it to its focus widget. linuxCode is the key's Linux input code, by which the key
  // table chooses.
  void Key(int key, int linuxCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString &text = {}) {
    QWindow *handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    QObject *focus = window->focusWidget() ? static_cast<QObject *>(window->focusWidget()) : window.get();
    if (qt_sendShortcutOverrideEvent(focus, 0, key, modifiers, text, false, 1))
      return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, modifiers, static_cast<quint32>(linuxCode + 8), 0, 0, text);
      QApplication::sendEvent(handle, &event);
    }
  }
  void Digit(char c) {
    Key(Qt::Key_0 + (c - '0'), c == '0' ? KEY_0 : KEY_1 + (c - '1'), {}, QString(QChar(c)));
  }

  // A mouse event at `at` of `over`, given to the window, which finds the widget under the pointer and
  // sends the enter and leave events on the way.
  void Mouse(QEvent::Type type, QWidget *over, QPoint at, Qt::MouseButton button = Qt::NoButton,
             Qt::MouseButtons held = Qt::NoButton) {
    QWindow *handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF windowPos(over->mapTo(window.get(), at));
    const QPointF globalPos(over->mapToGlobal(at));
    test::PointerOntoWindow(*window, windowPos, globalPos);
    QMouseEvent event(type, windowPos, globalPos, button, held, Qt::NoModifier);
    QApplication::sendEvent(handle, &event);
  }
  void Pointer(QWidget *over, QPoint at) { Mouse(QEvent::MouseMove, over, at); }
  // The middle of pixel (x, y) in the image box.
  QPoint Pixel(int x, int y) const {
    const TImageView v = ImageViewOf(*CurrentDTV);
    return QPoint(GetScreenX(v, x), GetScreenY(v, y));
  }
  void PointerOnPixel(int x, int y) { Pointer(window->ImagePB, Pixel(x, y)); }
  // Off the image onto the statistics under it.
  void PointerOffTheImage() { Pointer(window->FMeasure.MinLabel, QPoint(2, 2)); }

  // X, Y, T and the white T, and Min, Max, Avg and Pts, joined by "|".
  std::string Readout() const {
    return QStringList{window->XLabel->text(), window->YLabel->text(), window->TemperatureLabel->text(),
                       window->TemperatureLabelWhite->text()}
        .join('|')
        .toStdString();
  }
  std::string Figures() const {
    return QStringList{window->FMeasure.MinLabel->text(), window->FMeasure.MaxLabel->text(),
                       window->FMeasure.AvgLabel->text(), window->FMeasure.PtsLabel->text()}
        .join('|')
        .toStdString();
  }

  std::vector<std::unique_ptr<TGraphForm>> graphs;

  // With CALIDARIX_SCREENSHOTS naming a folder, the window as the user sees it is kept there.
  void Screenshot(const char *name) {
    const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOTS");
    if (folder.isEmpty())
      return;
    QApplication::processEvents();
    window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
  }
};

TEST_F(FrameReadings, AFixedLevelMovesTheFiguresWithTheCursor) {
  TCalidarix &w = StartOn(Ramp("a.dtv"));
  ASSERT_EQ(Figures(), "20.00|30.00|25.00|128");
  PointerOnPixel(15, 1); // the warmest pixel
  ASSERT_EQ(Readout(), "15|1|30.00|30.00");

  Key(Qt::Key_Y, KEY_Y, Qt::AltModifier);
  ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  ASSERT_TRUE(w.FMeasure.FixedLevelEdit->hasFocus());
  Digit('5'); // over the opening value, which the panel selects
  Key(Qt::Key_Return, KEY_ENTER, {}, "\r");
  ASSERT_FALSE(w.FMeasure.FixedLevelPanel->isVisible());
  ASSERT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 24.5f);

  EXPECT_EQ(Figures(), "25.00|35.00|30.00|128");
  // Read again where the pointer stands, in the view update's shortest text.
  EXPECT_EQ(Readout(), "15|1|35|35") << "the pointer has not moved";
  Screenshot("fixed_level");
}

// Without an area the histogram takes the region statistics of the whole frame, whose range its bins
// divide, and the labels show those statistics in their own short form (the average cut to a whole
// count); an area's figures are the same with the histogram shown or not.
TEST_F(FrameReadings, WithTheHistogramShownTheWholeFrameFiguresAreTheRegionStatistics) {
  const QString a = Ramp("a.dtv");
  const QString b = ThreeQuarters("b.dtv");
  TCalidarix &w = StartOn(a);
  ASSERT_EQ(Figures(), "20.00|30.00|25.00|128");
  Key(Qt::Key_H, KEY_H, {}, "h");
  ASSERT_TRUE(w.FMeasure.FHistogramShown);
  EXPECT_EQ(Figures(), "20|30|25|128");
  // The next file, counted by the histogram too.
  Key(Qt::Key_PageDown, KEY_PAGEDOWN);
  ASSERT_EQ(CurrentDTV->FFileName, b);
  EXPECT_EQ(Figures(), "20|20.06|20|128");
  Screenshot("histogram");
  // An area's figures are the region statistics' own, with the histogram shown or not.
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 3, 1});
  Key(Qt::Key_PageUp, KEY_PAGEUP);
  ASSERT_EQ(CurrentDTV->FFileName, a);
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 3, 1});
  w.ChangeDTV(false);
  EXPECT_EQ(Figures(), "20|22.5|21.25|8");
  Key(Qt::Key_H, KEY_H, {}, "h");
  ASSERT_FALSE(w.FMeasure.FHistogramShown);
  w.ChangeDTV(false);
  EXPECT_EQ(Figures(), "20|22.5|21.25|8");
}

TEST_F(FrameReadings, TheGridShowsTheFocusedFileAsTheViewWillShowIt) {
  const QString a = Ramp("a.dtv");
  const QString b = ThreeQuarters("b.dtv");
  TCalidarix &w = StartOn(a);
  Key(Qt::Key_Tab, KEY_TAB);
  ASSERT_TRUE(w.MultyDG->isVisible());
  EXPECT_EQ(Figures(), "20.00|30.00|25.00|128");
  Key(Qt::Key_Right, KEY_RIGHT);
  ASSERT_EQ(w.FFilms.FocusFile, b);
  // The mean count 8.75 is 9 whole counts, as the view rounds it.
  EXPECT_EQ(Figures(), "20.00|20.06|20.06|128");
  Screenshot("grid_focus");
  Key(Qt::Key_Return, KEY_ENTER, {}, "\r");
  ASSERT_FALSE(w.MultyDG->isVisible());
  ASSERT_EQ(CurrentDTV->FFileName, b);
  EXPECT_EQ(Figures(), "20.00|20.06|20.06|128") << "one frame, one set of figures";

  // Given up with Esc, the grid leaves the figures of the file shown.
  Key(Qt::Key_Tab, KEY_TAB);
  Key(Qt::Key_Left, KEY_LEFT);
  ASSERT_EQ(w.FFilms.FocusFile, a);
  EXPECT_EQ(Figures(), "20.00|30.00|25.00|128");
  Key(Qt::Key_Escape, KEY_ESC);
  ASSERT_FALSE(w.MultyDG->isVisible());
  EXPECT_EQ(Figures(), "20.00|20.06|20.06|128");
}

TEST_F(FrameReadings, WithoutAnAreaTheIsothermShareIsTheWholeFrames) {
  // The band starts at raw 0 .. 96 x 257: the ramp lies wholly inside it, half of the other file.
  const QString inside = Ramp("a.dtv");
  const QString half =
      File("b.dtv", [](int, int y) { return static_cast<std::uint16_t>(y < 4 ? 100 : 30000); });
  TCalidarix &w = StartOn(inside);
  Key(Qt::Key_I, KEY_I, {}, "i");
  ASSERT_TRUE(CurrentDTV->isIso);
  EXPECT_EQ(w.FMeasure.AIsoLabel->text().toStdString(), "100%");
  Screenshot("iso_share");
  Key(Qt::Key_PageDown, KEY_PAGEDOWN);
  ASSERT_EQ(CurrentDTV->FFileName, half);
  EXPECT_EQ(w.FMeasure.AIsoLabel->text().toStdString(), "50%");
  // The band's top dragged to the top of the palette bar: the share follows once the bar is let go.
  const QPoint bar(w.PalPB->width() / 2, w.PalPB->height() / 2);
  const QPoint left = bar - QPoint(w.PalPB->height(), 0);
  Mouse(QEvent::MouseButtonPress, w.PalPB, bar, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, w.PalPB, left, Qt::NoButton, Qt::LeftButton);
  ASSERT_EQ(CurrentDTV->IsoTop, 255);
  Mouse(QEvent::MouseButtonRelease, w.PalPB, left, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w.FMeasure.AIsoLabel->text().toStdString(), "100%");
  // An area has its own share.
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 4, 15, 7});
  CurrentDTV->IsoTop = 96;
  w.ChangeDTV(false);
  EXPECT_EQ(w.FMeasure.AIsoLabel->text().toStdString(), "0%");
  // Without the band and without an area there is no share to show.
  w.FMarkers.FCurrentArea.SetRect(TRect{});
  Key(Qt::Key_I, KEY_I, {}, "i");
  ASSERT_FALSE(CurrentDTV->isIso);
  EXPECT_EQ(w.FMeasure.AIsoLabel->text().toStdString(), "");
}

TEST_F(FrameReadings, TheCursorReadoutFollowsEveryNewPictureAtTheLastPlaceThePointerWas) {
  const QString a = Ramp("a.dtv");
  const QString b = ThreeQuarters("b.dtv");
  TCalidarix &w = StartOn(a);
  PointerOnPixel(5, 3);
  ASSERT_TRUE(w.FMouseInImage);
  ASSERT_EQ(Readout(), "5|3|23.75|23.75");
  EXPECT_GE(PalCursorTemp, 0.0);

  PointerOffTheImage();
  EXPECT_FALSE(w.FMouseInImage);
  EXPECT_EQ(Readout(), "|||");
  EXPECT_EQ(PalCursorTemp, -1.0);
  // A file step with the pointer elsewhere reads the new picture at the place last pointed at; the
  // bar marks nothing, since the pointer is not over the image.
  Key(Qt::Key_PageDown, KEY_PAGEDOWN);
  ASSERT_EQ(CurrentDTV->FFileName, b);
  EXPECT_EQ(Readout(), "5|3|20.06|20.06");
  EXPECT_EQ(PalCursorTemp, -1.0);

  // With the pointer over the image a step reads the new picture under it, as a move over it does,
  // and the bar marks it.
  PointerOnPixel(5, 3);
  ASSERT_EQ(Readout(), "5|3|20.06|20.06");
  Key(Qt::Key_PageUp, KEY_PAGEUP);
  ASSERT_EQ(CurrentDTV->FFileName, a);
  EXPECT_EQ(Readout(), "5|3|23.75|23.75");
  const TDTV &dtv = *CurrentDTV;
  EXPECT_DOUBLE_EQ(PalCursorTemp, PaletteCursorFraction(ReadingsDegrees(68), dtv.FRangeLocked, dtv.LockMin,
                                                        dtv.LockMax, dtv.FHeader.Offset, dtv.FHeader.Scale));
  EXPECT_GT(PalCursorTemp, 0.0);
}

// Every figure under the image is cut to its five characters, never rounded up: 123.5625 degrees reads
// "123.5" on the whole-frame labels, under the cursor and on the labels of an area dragged out; a
// difference above 0 keeps its "+" even where its digits read zero.
TEST_F(FrameReadings, TheLabelsCutTheirFiguresToFiveCharacters) {
  // Raw 1665 is 123.5625 degrees; pixel (0, 0) is raw 8, 20.00.
  TCalidarix &w = StartOn(File("cut.dtv", [](int x, int y) { return std::uint16_t(x + y == 0 ? 8 : 1665); }));
  EXPECT_EQ(w.FMeasure.MinLabel->text(), "20.00");
  EXPECT_EQ(w.FMeasure.MaxLabel->text(), "123.5");
  PointerOnPixel(3, 3);
  EXPECT_EQ(Readout(), "3|3|123.5|123.5");

  // An area dragged out with the left button over pixels of 123.5625 only.
  Mouse(QEvent::MouseButtonPress, w.ImagePB, Pixel(8, 2), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, w.ImagePB, Pixel(12, 5), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, w.ImagePB, Pixel(12, 5), Qt::LeftButton, Qt::NoButton);
  ASSERT_FALSE(w.FMarkers.FCurrentArea.IsEmpty());
  EXPECT_EQ(Figures(), "123.5|123.5|123.5|20");

  // A thousandth of a degree per count: a point on raw 1665, and the readout in difference mode over a
  // pixel one count warmer.
  CurrentDTV->FHeader.Scale = 0.001f;
  CurrentDTV->FRaw[static_cast<std::size_t>(4 * kReadingsWidth + 4)] = 1666;
  w.ChangeDTV(false);
  Mouse(QEvent::MouseButtonPress, w.ImagePB, Pixel(2, 2), Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, w.ImagePB, Pixel(2, 2), Qt::RightButton, Qt::NoButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  QTest::mouseDClick(w.FMeasure.TLab, Qt::LeftButton);
  ASSERT_EQ(w.FMeasure.TLab->text(), "D:");
  PointerOnPixel(4, 4);
  EXPECT_EQ(Readout(), "4|4|+0.00|+0.00");
  PointerOnPixel(5, 4);
  EXPECT_EQ(Readout(), "5|4|0.00|0.00");
}

// Each frame played is read at the place the pointer last had over the image, wherever the pointer
// is now; the view update writes the shortest text of the temperature, a move the fixed one.
TEST_F(FrameReadings, PlaybackReadsEveryFrameAtTheLastPlacePointedAt) {
  // Frame i of the film has Offset i: pixel (1, 0) reads i + 10/65535 degrees.
  TCalidarix &w = StartOn(Film("film.dtv", 8, 0.0f));
  const auto frameText = [] { return ShortText(CurrentDTV->TemperatureAt(1, 0)).toStdString(); };
  const auto movedText = [] {
    return QString::number(CurrentDTV->TemperatureAt(1, 0), 'f', 2).toStdString();
  };
  // Plays as fast as it can until `frames` frames were shown, checking each; a step by hand stops it.
  const auto play = [&](int frames, const std::function<void()> &check) {
    Key(Qt::Key_Right, KEY_RIGHT, Qt::AltModifier);
    ASSERT_TRUE(w.FKeys.FilmTimer->isActive());
    int seen = 0;
    int last = CurrentDTV->FFrameIndex;
    const QDeadlineTimer deadline(10000);
    while (seen < frames && !deadline.hasExpired()) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (CurrentDTV->FFrameIndex != last) {
        last = CurrentDTV->FFrameIndex;
        ++seen;
        check();
      }
    }
    EXPECT_GE(seen, frames);
    Key(Qt::Key_Right, KEY_RIGHT);
    ASSERT_FALSE(w.FKeys.FilmTimer->isActive());
  };

  PointerOnPixel(1, 0);
  PointerOffTheImage();
  ASSERT_EQ(Readout(), "|||");
  play(5, [&] {
    EXPECT_EQ(Readout(), "1|0|" + frameText() + "|" + frameText()) << "frame " << CurrentDTV->FFrameIndex;
  });

  PointerOnPixel(1, 0);
  ASSERT_EQ(Readout(), "1|0|" + movedText() + "|" + movedText());
  play(5, [&] {
    EXPECT_EQ(Readout(), "1|0|" + frameText() + "|" + frameText()) << "frame " << CurrentDTV->FFrameIndex;
  });
  EXPECT_EQ(Readout(), "1|0|" + frameText() + "|" + frameText());
}

} // namespace
} // namespace calidarix
