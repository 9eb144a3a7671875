#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_state.h"
#include "analysis/coordinate_mapping.h"
#include "analysis/markers.h"
#include "analysis/measure_texts.h"
#include "analysis/region_statistics.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/test_support.h"
#include "tests/support/text_recorder.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

// The window as the program starts it, measured with the real mouse events of its image box.
class MeasureWindow : public test::RealViewWindow {
protected:
  TCalidarix &Start() {
    CreateWindow();
    TCalidarix &w = ShowWindow();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    return w;
  }

  // Box position of image pixel (x, y).
  QPoint Box(int x, int y) {
    const TImageView v = ImageViewOf(*CurrentDTV);
    return QPoint(GetScreenX(v, x), GetScreenY(v, y));
  }

  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers mods = {}) {
    QMouseEvent e(type, at, window->ImagePB->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(window->ImagePB, &e);
  }
  void Move(QPoint at, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = {}) {
    Send(QEvent::MouseMove, at, Qt::NoButton, held, mods);
  }
  void Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    Send(QEvent::MouseButtonPress, at, button, button, mods);
  }
  void Release(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    Send(QEvent::MouseButtonRelease, at, button, Qt::NoButton, mods);
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    Press(from, Qt::LeftButton, mods);
    Move((from + to) / 2, Qt::LeftButton, mods);
    Move(to, Qt::LeftButton, mods);
    Release(to, Qt::LeftButton, mods);
  }
  void Click(QPoint at, Qt::MouseButton button) {
    Press(at, button);
    Release(at, button);
  }

  // With CALIDARIX_SCREENSHOTS naming a folder, the window as the user sees it is kept there.
  void Screenshot(const char *name) {
    const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOTS");
    if (folder.isEmpty())
      return;
    QApplication::processEvents();
    window->ImagePB->repaint();
    window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
  }

  QString Text(QLabel *label) const { return label->text(); }
};

TEST_F(MeasureWindow, MouseOverTheImageShowsWhereAndHowWarm) {
  TCalidarix &w = Start();
  const TDTV &dtv = *CurrentDTV;
  Move(Box(100, 60));
  EXPECT_EQ(Text(w.XLabel), "100");
  EXPECT_EQ(Text(w.YLabel), "60");
  const QString expected = QString::number(dtv.TemperatureAt(100, 60), 'f', 2).left(5);
  EXPECT_EQ(Text(w.TemperatureLabel), expected);
  EXPECT_EQ(Text(w.TemperatureLabelWhite), expected);
  EXPECT_GE(PalCursorTemp, 0.0);
  EXPECT_LE(PalCursorTemp, 1.0);
  const int renders = w.FRenderCount;
  Move(Box(200, 10));
  EXPECT_EQ(Text(w.XLabel), "200");
  EXPECT_EQ(w.FRenderCount, renders) << "a move does not render the frame again";

  // Just right of the last column the readout goes, and so does the bar's cursor.
  const TImageView v = ImageViewOf(dtv);
  Move(QPoint(GetScreenX(v, dtv.Width()) + 1, Box(0, 60).y()));
  EXPECT_TRUE(Text(w.XLabel).isEmpty());
  EXPECT_TRUE(Text(w.TemperatureLabel).isEmpty());
  EXPECT_EQ(PalCursorTemp, -1.0);
}

TEST_F(MeasureWindow, RectangleAndEllipseDrawnWithTheMouseAreMeasuredAndDrawn) {
  TCalidarix &w = Start();
  const TDTV &dtv = *CurrentDTV;
  const QImage before = w.ImagePB->Picture.copy();
  Drag(Box(40, 30), Box(120, 110));
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{40, 30, 120, 110}));
  TRegionStatistics st = CountRegion(dtv, TRect{40, 30, 120, 110}, false, TStatisticsSettings{});
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), QString::number(81 * 81));
  EXPECT_EQ(Text(w.FMeasure.MinLabel), QString::number(dtv.RawToTemperature(st.RawMin), 'g', 15).left(5));
  EXPECT_EQ(Text(w.FMeasure.MaxLabel), QString::number(dtv.RawToTemperature(st.RawMax), 'g', 15).left(5));
  EXPECT_EQ(Text(w.FMeasure.AvgLabel), QString::number(dtv.RawToTemperature(st.RawAvg), 'g', 15).left(5));
  w.ImagePB->repaint();
  EXPECT_NE(w.ImagePB->Picture, before) << "the outline is drawn";
  Screenshot("measure_rectangle");

  // Standard deviation instead of the count, by a double-click on the count.
  w.PtsLabelDblClick();
  EXPECT_NE(Text(w.FMeasure.PtsLabel), QString::number(81 * 81));
  EXPECT_NE(Text(w.FMeasure.PtsLabel), "0");
  w.PtsLabelDblClick();

  // Stored with the right button; a second right-click inside stores nothing more.
  Click(Box(80, 70), Qt::RightButton);
  Click(Box(80, 70), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FAreas.size(), 1u);

  // The same drag as an ellipse counts the inscribed ellipse only.
  w.findChild<QAction *>("Ellipse1")->trigger();
  EXPECT_EQ(ArrayType, 1);
  Drag(Box(140, 20), Box(220, 100));
  st = CountRegion(dtv, TRect{140, 20, 220, 100}, true, TStatisticsSettings{});
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), QString::number(st.Count));
  EXPECT_LT(st.Count, 81 * 81);
  Screenshot("measure_ellipse");
}

// A stored area's label gives the figures of the outline it is drawn with: the ellipse's own average when
// stored as an ellipse, the rectangle's after switching to rectangles, and the ellipse's again after
// switching back.
TEST_F(MeasureWindow, AStoredAreasLabelFollowsTheOutlineShown) {
  TCalidarix &w = Start();
  const TDTV &dtv = *CurrentDTV;
  const TRect rect{140, 20, 220, 100};
  const auto expected = [&](bool ellipse) {
    const TRegionStatistics st = CountRegion(dtv, rect, ellipse, TStatisticsSettings{});
    return QStringLiteral("Avg:") + AreaValueText(dtv.RawToTemperature(st.RawAvg), w.FIsInteger);
  };
  ASSERT_NE(expected(true), expected(false)) << "the image tells the two shapes apart";
  const auto labels = [&] {
    test::TextRecorder recorder(w.ImagePB->size());
    QPainter painter(&recorder);
    w.ImagePBPaintTo(painter, TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, false);
    painter.end();
    return recorder.Texts().filter(QStringLiteral("Avg"));
  };
  // The label is drawn with its shadow: the same text twice.
  const auto twice = [](const QString &text) { return QStringList{text, text}; };
  w.findChild<QAction *>("Ellipse1")->trigger();
  Drag(Box(rect.Left, rect.Top), Box(rect.Right, rect.Bottom));
  Click(Box(180, 60), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FAreas.size(), 1u);
  EXPECT_EQ(labels(), twice(expected(true)));
  w.findChild<QAction *>("Rectangle1")->trigger();
  EXPECT_EQ(labels(), twice(expected(false)));
  w.findChild<QAction *>("Ellipse1")->trigger();
  EXPECT_EQ(labels(), twice(expected(true)));
}

// With whole degrees a point's text rounds its temperature and an area's label cuts it: at 23.7 degrees
// the point reads 24 and the area beside it 23.
TEST_F(MeasureWindow, WithWholeDegreesPointsRoundAndAreasCut) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.ResetHeader();
  test::SetFrame(dtv, 8, 6, [](int, int) { return 2370; });
  dtv.FHeader.Scale = 0.01f;
  dtv.UpdateStatistics();
  w.FIsInteger = true;
  TAreaRecord area;
  area.SetRect(TRect{1, 1, 4, 4});
  area.Count = 1; // its number, as a right click stores it
  w.FMarkers.FAreas.push_back(area);
  ASSERT_TRUE(w.AddPoint(6, 5, false));
  w.ChangeDTV(false);
  test::TextRecorder recorder(w.ImagePB->size());
  QPainter painter(&recorder);
  w.ImagePBPaintTo(painter, TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, false);
  painter.end();
  EXPECT_EQ(recorder.Texts().filter(QStringLiteral("Avg")), (QStringList{"Avg:23", "Avg:23"}));
  EXPECT_EQ(recorder.Texts().filter(QStringLiteral("24")), (QStringList{"24", "24"}));
}

TEST_F(MeasureWindow, ClicksKeepOrClearTheAreaAndPointsAreAddedOnce) {
  TCalidarix &w = Start();
  Drag(Box(40, 30), Box(120, 110));
  const QString count = Text(w.FMeasure.PtsLabel);
  // A click inside keeps and recounts the area; a click outside shows the whole frame.
  Click(Box(60, 60), Qt::LeftButton);
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{40, 30, 120, 110}));
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), count);
  Click(Box(200, 200), Qt::LeftButton);
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsAllZero());
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), QString::number(256 * 248));

  // A drag within one column is no area: it is cleared like a click.
  Drag(Box(50, 20), Box(50, 90));
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsAllZero());
  EXPECT_TRUE(Text(w.FMeasure.PtsLabel).isEmpty());

  Click(Box(10, 10), Qt::RightButton);
  Click(Box(10, 10), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_EQ(w.FMarkers.FPoints[0].X, 10);
  // Dragging with the right button held moves the newest point's label.
  Press(Box(30, 10), Qt::RightButton);
  Move(Box(40, 30), Qt::RightButton);
  Release(Box(40, 30), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 2u);
  EXPECT_EQ(w.FMarkers.FPoints.back().DX, 10);
  EXPECT_EQ(w.FMarkers.FPoints.back().DY, 20);
  // A stored area whose label was dragged up and left, and the extremes of the frame marked.
  Drag(Box(150, 120), Box(220, 200));
  Press(Box(180, 160), Qt::RightButton);
  Move(Box(120, 100), Qt::RightButton);
  Release(Box(120, 100), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FAreas.size(), 1u);
  w.MaxLabelDblClick();
  EXPECT_TRUE(w.FIsShowMinMax);
  w.ImagePB->repaint();
  EXPECT_EQ(w.FMarkers.FAreas[0].Direction, 2) << "the label went up and left";
  Screenshot("measure_points");

  // Remove Markers clears everything and shows the whole frame again.
  Drag(Box(40, 30), Box(120, 110));
  w.findChild<QToolButton *>("DelSB")->click();
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), QString::number(256 * 248));
}

TEST_F(MeasureWindow, AltClickInsideTheAreaCropsToExactlyThatArea) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.ResetHeader();
  // Every pixel tells where it was: 100 x row + column.
  test::SetFrame(dtv, 16, 12, [](int x, int y) { return 100 * y + x; });
  dtv.UpdateStatistics();
  w.FitImageLayout(TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, true);
  w.ChangeDTV(false);
  Drag(Box(2, 2), Box(8, 6));
  ASSERT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{2, 2, 8, 6}))
      << "columns 2..8 and rows 2..6, 7 x 5 pixels";
  Press(Box(5, 4), Qt::LeftButton, Qt::AltModifier);
  Release(Box(5, 4), Qt::LeftButton, Qt::AltModifier);
  ASSERT_EQ(dtv.Width(), 7);
  ASSERT_EQ(dtv.Height(), 5);
  EXPECT_EQ(test::Px(dtv, 0, 0), 202);
  EXPECT_EQ(test::Px(dtv, 6, 4), 608) << "the area's last column and row are kept";
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsAllZero());
}

TEST_F(MeasureWindow, ThePointsCountSettingNumbersTheLabels) {
  TCalidarix &w = Start();
  CurrentDTV->SumCount = 4; // as the registry's default gives it; the panel refuses a sum count of 0
  Click(Box(100, 60), Qt::RightButton);
  Drag(Box(150, 120), Box(220, 200));
  Click(Box(180, 160), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  ASSERT_EQ(w.FMarkers.FAreas.size(), 1u);
  const auto setPointsCount = [&](int pointsCount) {
    w.FPanels.SetupSB->click();
    EXPECT_TRUE(w.SetupPanel->isVisible());
    w.FPanels.PointsCB->setCurrentIndex(pointsCount);
    w.FPanels.SetupOkBtn->click();
    EXPECT_FALSE(w.SetupPanel->isVisible()) << "the panel took its values";
  };
  const auto pictureWith = [&](int pointsCount) {
    setPointsCount(pointsCount);
    w.ImagePB->repaint();
    return w.ImagePB->Picture.copy();
  };
  // The texts the image box draws, in the order they are drawn.
  const auto textsWith = [&](int pointsCount) {
    setPointsCount(pointsCount);
    test::TextRecorder recorder(w.ImagePB->size());
    QPainter painter(&recorder);
    w.ImagePBPaintTo(painter, TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, false);
    painter.end();
    return recorder.Texts();
  };
  const auto anyStartsWith = [](const QStringList &texts, const QString &start) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(start); });
  };
  const QImage plain = pictureWith(0);
  const QImage numbered = pictureWith(1);
  Screenshot("measure_points_count");
  // "T1:" goes before the point's value and the area's number after its texts: the labels grow.
  int changed = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      changed += plain.pixel(x, y) != numbered.pixel(x, y);
  EXPECT_GT(changed, 20) << "the labels carry their numbers";
  EXPECT_EQ(pictureWith(0), plain) << "and lose them again when the setting is off";

  const QStringList numberedTexts = textsWith(1);
  EXPECT_TRUE(anyStartsWith(numberedTexts, "T1:")) << numberedTexts.join(" | ").toStdString();
  EXPECT_TRUE(anyStartsWith(numberedTexts, "Avg1:")) << numberedTexts.join(" | ").toStdString();
  const QStringList plainTexts = textsWith(0);
  EXPECT_TRUE(anyStartsWith(plainTexts, "Avg:")) << plainTexts.join(" | ").toStdString();
  EXPECT_FALSE(anyStartsWith(plainTexts, "T1:")) << plainTexts.join(" | ").toStdString();
  EXPECT_FALSE(anyStartsWith(plainTexts, "Avg1:")) << plainTexts.join(" | ").toStdString();
}

TEST_F(MeasureWindow, MeasurementButtonsOpenTheirMenusAndCopy) {
  TCalidarix &w = Start();
  w.findChild<QToolButton *>("MinMaxAvgSB")->click();
  EXPECT_TRUE(w.ArrayPopupMenu->isVisible());
  w.ArrayPopupMenu->hide();
  w.findChild<QToolButton *>("FontNSB")->click();
  EXPECT_TRUE(w.FontPopupMenu->isVisible());
  w.FontPopupMenu->hide();
  w.findChild<QAction *>("N241")->trigger();
  EXPECT_EQ(FontN, 24);
  w.findChild<QAction *>("ArrayMax1")->trigger();
  EXPECT_EQ(ArrayStatistic, 2);

  QApplication::clipboard()->clear();
  w.findChild<QToolButton *>("ExcelSB")->click();
  EXPECT_EQ(QApplication::clipboard()->text().count('\r'), 256) << "one line per column of the frame";
  Click(Box(10, 10), Qt::RightButton);
  w.findChild<QToolButton *>("CopyPointsSB")->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("P1\t"));
}

TEST_F(MeasureWindow, ValuePanelActsOnceAndFallsBackToItsOpeningValue) {
  TCalidarix &w = Start();
  const float offset = CurrentDTV->FHeader.Offset;
  FixedLevelShift = true;
  w.OpenValuePanel(1, "Fixed Level", "0.00");
  w.FMeasure.FixedLevelEdit->setText("2.5");
  Screenshot("measure_value_panel");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w.FMeasure.FixedLevelEdit, &enter);
  QApplication::sendEvent(w.FMeasure.FixedLevelEdit, &enter); // a second Enter finds the panel hidden
  EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isHidden());
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, offset + 2.5f);
  EXPECT_EQ(FixedLevel, 2.5);

  // Text that is no number is refused and gives way to the opening value, which OK then takes.
  w.OpenValuePanel(1, "Fixed Level", "1.00");
  w.FMeasure.FixedLevelEdit->setText("abc");
  w.FixedLevelOKBtnClick();
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text(), "1.00");
  EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isHidden());
  EXPECT_EQ(w.FStatusNotice, "Enter a number from -10000 to 10000");
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, offset + 2.5f);
  w.FixedLevelOKBtnClick();
  EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isHidden());
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, offset + 3.5f);

  // A sum count below 1 is refused and said so.
  w.OpenValuePanel(4, "Sum Count:", "0.00");
  w.FixedLevelOKBtnClick();
  EXPECT_FALSE(CurrentDTV->FSumming);
  EXPECT_EQ(w.FStatusNotice, "Enter a number from 1 to 2147483647");
}

// The entry panels of the keys and of the Sum button open with their value in fixed notation, two
// decimals within seven significant digits.
TEST_F(MeasureWindow, EntryPanelsOpenWithTwoDecimalsWithinSevenDigits) {
  TCalidarix &w = Start();
  const auto escape = [&] {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.FMeasure.FixedLevelEdit, &key);
    EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isHidden());
  };
  const std::pair<double, const char *> cases[] = {
      {2.5, "2.50"}, {123456.789, "123456.80"}, {12345678.0, "1.234568E7"}};
  for (auto [value, text] : cases) {
    SCOPED_TRACE(text);
    FixedLevel = value;
    test::PressKeyWithCode(w, Qt::Key_Y, KEY_Y, Qt::AltModifier);
    EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Fixed Level");
    EXPECT_EQ(w.FMeasure.FixedLevelEdit->text().toStdString(), text);
    escape();
    test::PressKeyWithCode(w, Qt::Key_Y, KEY_Y);
    EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Time Delta");
    EXPECT_EQ(w.FMeasure.FixedLevelEdit->text().toStdString(), text);
    escape();
  }
  CurrentDTV->SumCount = 12345678;
  auto *sum = w.findChild<QWidget *>("SumPanel");
  ASSERT_NE(sum, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), sum->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(sum, &press);
  EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Sum Count:");
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text().toStdString(), "1.234568E7");
}

TEST_F(MeasureWindow, EmissivityOfTheDemoImageKeepsItsData) {
  TCalidarix &w = Start();
  // The demo image has no file; OK corrects the data in memory instead of reading the demo again.
  const std::vector<std::uint16_t> raw = CurrentDTV->FRaw;
  w.EmissivityActionExecute();
  ASSERT_FALSE(w.FMeasure.FixedLevel2Panel->isHidden());
  EXPECT_EQ(w.FMeasure.FixedLevel2Edit1->text(), "1.00");
  w.FMeasure.FixedLevel2Edit1->setText("0.9");
  w.FMeasure.FixedLevel2Edit2->setText("20");
  w.FixedLevel2OKBtnClick();
  EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.9);
  EXPECT_EQ(CurrentDTV->FAmbientTemp, 20.0);
  EXPECT_EQ(CurrentDTV->FRaw.size(), raw.size());
  EXPECT_TRUE(w.FMeasure.FEmissivityText.startsWith("E:0.90"));
}

// "E:" and "Res:" are written over the image once. A marker drawn at once (a point stored with the
// right button) leaves them; the next repaint of the image (the one that ends an area dragged out)
// takes them away. "Res:" is plain text at (4, 4), with no shadow. Both are read in the pixels of the
// box against the picture under them.
TEST_F(MeasureWindow, TheMeasureTextsGoWithTheNextRepaintOfTheImage) {
  TCalidarix &w = Start();
  // The pixels of `rect` where the box on the screen differs from the picture it shows.
  const auto written = [&w](const QRect &rect) {
    QApplication::processEvents();
    const QImage screen = w.ImagePB->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = w.ImagePB->Picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::pair<QPoint, std::array<int, 2>>> changed; // place, grey on the screen and below
    const QRect inside = rect & picture.rect() & screen.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (screen.pixel(x, y) != picture.pixel(x, y))
          changed.push_back({QPoint(x, y), {qGray(screen.pixel(x, y)), qGray(picture.pixel(x, y))}});
    return changed;
  };
  const QRect corner(0, 0, 120, 60);

  w.EmissivityActionExecute();
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  w.FMeasure.FixedLevel2Edit1->setText("0.9");
  w.FMeasure.FixedLevel2Edit2->setText("20");
  QTest::mouseClick(w.findChild<QPushButton *>("FixedLevel2OKBtn"), Qt::LeftButton);
  ASSERT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.9);
  const QRect emissivity = w.EmissivityTextRect();
  ASSERT_FALSE(emissivity.isEmpty());
  EXPECT_GT(written(emissivity).size(), 20u) << "E: is on the screen";

  Click(Box(100, 60), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_GT(written(emissivity).size(), 20u) << "a point drawn at once leaves it";
  Drag(Box(40, 30), Box(120, 110));
  ASSERT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{40, 30, 120, 110}));
  EXPECT_TRUE(written(emissivity).empty()) << "the repaint at the end of the drag takes it away";
  EXPECT_TRUE(w.FMeasure.FEmissivityText.isEmpty());

  // Three stored areas give the resolution figure.
  Click(Box(80, 70), Qt::RightButton);
  for (const TRect r : {TRect{150, 20, 200, 60}, TRect{150, 100, 200, 140}}) {
    Drag(Box(r.Left, r.Top), Box(r.Right, r.Bottom));
    Click(Box(r.Left + 5, r.Top + 5), Qt::RightButton);
  }
  ASSERT_EQ(w.FMarkers.FAreas.size(), 3u);
  ASSERT_TRUE(written(corner).empty());
  w.FMeasure.Menu.ResSwitch->trigger();
  ASSERT_TRUE(w.FMeasure.FResolutionText.startsWith("Res:")) << w.FMeasure.FResolutionText.toStdString();
  const auto ratio = written(corner);
  ASSERT_GT(ratio.size(), 20u) << "Res: is on the screen";
  QRect drawn;
  for (const auto &[at, grey] : ratio) {
    drawn |= QRect(at, QSize(1, 1));
    EXPECT_GE(grey[0], grey[1]) << "no shadow darker than the picture at " << at.x() << "," << at.y();
  }
  EXPECT_GE(drawn.left(), 4);
  EXPECT_LE(drawn.left(), 7);
  EXPECT_GE(drawn.top(), 4);
  EXPECT_TRUE(w.ResolutionTextRect().contains(drawn));

  Click(Box(230, 150), Qt::RightButton);
  ASSERT_EQ(w.FMarkers.FPoints.size(), 2u);
  EXPECT_GT(written(corner).size(), 20u) << "a point drawn at once leaves it";
  Drag(Box(20, 120), Box(60, 150));
  EXPECT_TRUE(written(corner).empty()) << "the repaint at the end of the drag takes it away";
}

// The skew bar under the image is there only while the dual-scan decoding is on; moved, it sets the
// sub-row position of the decoded rows.
TEST_F(MeasureWindow, TheSkewBarComesWithTheDualScanDecoding) {
  TCalidarix &w = Start();
  auto *bar = w.findChild<QScrollBar *>("FilmScrollBar");
  QAction *decode = w.findChild<QAction *>("DecodeDualScan");
  ASSERT_TRUE(bar && decode);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(bar->value(), 25);
  decode->trigger();
  ASSERT_TRUE(decode->isChecked());
  EXPECT_TRUE(bar->isVisible());
  // A click on the bar's right arrow moves it one step.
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
  ASSERT_FALSE(right.isEmpty());
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, right.center());
  EXPECT_EQ(bar->value(), 26);
  EXPECT_DOUBLE_EQ(CurrentDTV->FSkewOffset, 0.26);
  EXPECT_DOUBLE_EQ(CurrentDTV->FSkewSlope, (1.0 - 2.0 * 0.26) / (CurrentDTV->Width() - 1));
  decode->trigger();
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(MeasureWindow, CopiesGoToTheClipboardAsText) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.ResetHeader();
  dtv.FHeader.Width = 3;
  dtv.FHeader.Height = 2;
  dtv.FHeader.Scale = 0.5f;
  dtv.FHeader.Offset = 10.0f;
  dtv.FRaw = {0, 1, 2, 3, 4, 5};
  dtv.UpdateStatistics();
  w.ChangeDTV(false);
  w.CopyRegionTableToClipboard(1);
  EXPECT_EQ(QApplication::clipboard()->text(), "10,00\t11,50\t\r10,50\t12,00\t\r11,00\t12,50\t\r");
  w.FMarkers.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
  TAreaRecord area;
  area.SetRect(TRect{0, 0, 2, 1});
  w.FMarkers.FAreas = {area};
  w.CopyPointsSBClick();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "P1\t12\r\n\r\n\tMin\tAvg\tMax\tPts\r\nA1\t10.00\t11.00\t12.50\t6\r\n");
}

// The telemetry menu item reads every frame of the film: one line per frame on the clipboard, and the
// camera's status words are left holding those of the last frame.
TEST_F(MeasureWindow, TelemetryCopyLeavesTheLastFramesStatusWords) {
  TCalidarix &w = Start();
  test::TempDir dir;
  const QString path = test::QPath(dir.file("telemetry.dtv"));
  const std::vector<int> words{0, 65535, 256, 512, 768, 4, 5, 6, 7, 100, 100, 100};
  TDTV film;
  film.ResetHeader();
  test::SetFrame(film, 4, 3, [&](int x, int y) { return words[static_cast<std::size_t>(y * 4 + x)]; });
  film.FHeader.Scale = static_cast<float>(100.0 / 65535);
  ASSERT_TRUE(film.StartFilm(path));
  film.FRaw[2] = 1280; // the first word of the second frame: 5.00
  film.FRaw[8] = 70;
  ASSERT_TRUE(film.AppendFilmFrame(path));
  ASSERT_TRUE(CurrentDTV->LoadFromFile(path, 1));
  CurrentDTV->FFileName = path;
  w.ChangeDTV(false);
  ScanUnit.StatusWords = {};

  QAction *item = w.findChild<QAction *>("TeleMetry2Clipboard");
  ASSERT_NE(item, nullptr);
  item->trigger();
  const QStringList lines = QApplication::clipboard()->text().split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].section('\t', 1, 7), "1,00\t2,00\t3,00\t4\t5\t6\t7");
  EXPECT_EQ(lines[1].section('\t', 1, 7), "5,00\t2,00\t3,00\t4\t5\t6\t70");
  EXPECT_EQ(ScanUnit.StatusWords, (std::array<std::uint16_t, 7>{1280, 512, 768, 4, 5, 6, 70}));
}

// With an area selected the telemetry copy measures it in every frame, and the labels show the
// statistics of the last frame read, which the thermogram is left holding.
TEST_F(MeasureWindow, TelemetryCopyMeasuresTheAreaOfEveryFrameWithItsLabels) {
  TCalidarix &w = Start();
  test::TempDir dir;
  const QString path = test::QPath(dir.file("telemetry-area.dtv"));
  const std::vector<int> words{0, 65535, 256, 512, 768, 4, 5, 6, 7, 100, 100, 100};
  TDTV film;
  film.ResetHeader();
  test::SetFrame(film, 4, 3, [&](int x, int y) { return words[static_cast<std::size_t>(y * 4 + x)]; });
  film.FHeader.Scale = static_cast<float>(100.0 / 65535);
  ASSERT_TRUE(film.StartFilm(path));
  for (std::size_t i = 9; i < 12; ++i)
    film.FRaw[i] = 900; // the area's lower row in the second frame
  ASSERT_TRUE(film.AppendFilmFrame(path));
  ASSERT_TRUE(CurrentDTV->LoadFromFile(path, 1));
  CurrentDTV->FFileName = path;
  w.FMarkers.FCurrentArea.SetRect(TRect{1, 1, 3, 2});
  w.ChangeDTV(false);
  ASSERT_EQ(Text(w.FMeasure.MaxLabel), ShortText(CurrentDTV->RawToTemperature(100)));

  w.findChild<QAction *>("TeleMetry2Clipboard")->trigger();
  const QStringList lines = QApplication::clipboard()->text().split('\r', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  const TDTV &last = *CurrentDTV;
  ASSERT_EQ(last.FFrameIndex, 2);
  const TRegionStatistics st = CountRegion(last, TRect{1, 1, 3, 2}, false, TStatisticsSettings{});
  EXPECT_EQ(st.RawMax, 900);
  EXPECT_EQ(w.FMeasure.FAreaRawAvg, st.RawAvg);
  EXPECT_EQ(Text(w.FMeasure.MinLabel), ShortText(last.RawToTemperature(st.RawMin)));
  EXPECT_EQ(Text(w.FMeasure.MaxLabel), ShortText(last.RawToTemperature(900)));
  EXPECT_EQ(Text(w.FMeasure.AvgLabel), ShortText(last.RawToTemperature(st.RawAvg)));
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), "6");
  EXPECT_EQ(lines[1].section('\t', 8, 8), Fixed2(last.RawToTemperature(st.RawAvg), ','));
}

// With the isotherm band moved off every pixel of the area nothing is counted: the raw figures are 0,
// and the places of the minimum and maximum, where the min/max markers stand, stay where they were.
TEST_F(MeasureWindow, AnAreaWithNoPixelInTheBandKeepsThePlacesOfItsExtremes) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.ResetHeader();
  test::SetFrame(dtv, 4, 3, [](int x, int y) {
    return std::array<int, 12>{
        500, 600, 700, 800, 900, 1000, 100, 1100, 1200, 2000, 1300, 1400}[static_cast<std::size_t>(y * 4 +
                                                                                                   x)];
  });
  dtv.FHeader.Scale = 0.01f;
  dtv.UpdateStatistics();
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 3, 2});
  w.ChangeDTV(false);
  const TAreaRecord &area = w.FMarkers.FCurrentArea;
  ASSERT_EQ(area.MinPos, (TPoint{2, 1}));
  ASSERT_EQ(area.MaxPos, (TPoint{1, 2}));

  dtv.isIso = true;
  dtv.IsoBottom = 200; // raw 51400 .. 65535: no pixel of the frame
  dtv.IsoTop = 255;
  w.ChangeDTV(false);
  EXPECT_EQ(area.Count, 0);
  EXPECT_EQ(w.FMeasure.FAreaRawMax, 0);
  EXPECT_EQ(area.MinPos, (TPoint{2, 1}));
  EXPECT_EQ(area.MaxPos, (TPoint{1, 2}));
  EXPECT_EQ(w.FMeasure.FAreaMinPos, (TPoint{2, 1}));
  EXPECT_EQ(w.FMeasure.FAreaMaxPos, (TPoint{1, 2}));
}

TEST_F(MeasureWindow, ViewUpdatesRecountTheAreaAndTheLabelsSwitchOnDoubleClicks) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.ResetHeader();
  dtv.FHeader.Width = 4;
  dtv.FHeader.Height = 2;
  dtv.FHeader.Scale = 1.0f;
  dtv.FRaw = {10, 20, 30, 40, 50, 60, 70, 80};
  dtv.UpdateStatistics();
  // A rectangle left from a larger frame reaches past this one: only its part inside is read.
  w.FMarkers.FCurrentArea.SetRect(TRect{1, 0, 40, 30});
  w.ChangeDTV(false);
  EXPECT_EQ(Text(w.FMeasure.MinLabel), "20");
  EXPECT_EQ(Text(w.FMeasure.MaxLabel), "80");
  EXPECT_EQ(Text(w.FMeasure.AvgLabel), "50");
  EXPECT_EQ(Text(w.FMeasure.PtsLabel), "6");

  w.AvgLabelDblClick();
  EXPECT_EQ(Text(w.FMeasure.AvgLabel), "60.00") << "the span of the area";
  w.ChangeDTV(false);
  EXPECT_EQ(Text(w.FMeasure.AvgLabel), "60");
  w.AvgLabelDblClick();

  w.MaxLabelDblClick();
  EXPECT_TRUE(w.FIsShowMinMax && !w.FIsDoubleMinMax);
  w.MaxLabelDblClick();
  EXPECT_TRUE(w.FIsShowMinMax && w.FIsDoubleMinMax);
  EXPECT_TRUE(w.findChild<QAction *>("DoubleMinMax1")->isChecked());
  w.MaxLabelDblClick();
  EXPECT_FALSE(w.FIsShowMinMax || w.FIsDoubleMinMax);

  w.TLabDblClick();
  EXPECT_EQ(Text(w.FMeasure.TLab), "D:");
  w.TLabDblClick();

  // Three stored areas give the resolution figure while it is switched on.
  for (const TRect r : {TRect{0, 0, 1, 1}, TRect{2, 0, 3, 1}, TRect{1, 0, 2, 1}}) {
    TAreaRecord a;
    a.SetRect(r);
    w.FMarkers.FAreas.push_back(a);
  }
  w.FMeasure.Menu.ResSwitch->trigger();
  EXPECT_EQ(w.FMeasure.Menu.ResSwitch->text(), "Off");
  // T1 = 35 (average of 10, 20, 50, 60), T2 = 55, T3 = 70: (70 - 55) / (35 - 55).
  EXPECT_EQ(w.FMeasure.FResolutionText, "Res:-0.75");
  w.ChangeDTV(false);
  EXPECT_EQ(w.FMeasure.FResolutionText, "Res:-0.75") << "drawn again with every view update";

  // Without an area the real-temperature entry does not open.
  w.FMarkers.FCurrentArea.SetRect(TRect{});
  w.RealTemperatureActionExecute();
  EXPECT_TRUE(w.FMeasure.FixedLevel2Panel->isHidden());
}

TEST_F(MeasureWindow, AreasRestoredFromASidecarAreMeasured) {
  TCalidarix &w = Start();
  test::TempDir dir;
  TDTV image;
  image.ResetHeader();
  image.FHeader.Width = 4;
  image.FHeader.Height = 3;
  image.FHeader.Scale = 0.5f;
  image.FRaw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const QString path = test::QPath(dir.file("wall.dtv"));
  ASSERT_TRUE(image.SaveDTV(path));
  test::WriteText(dir.file("wall.dti"), "[ARRAYS]\nArraysCount=1\nA0L:=1\nA0T:=0\nA0R:=3\nA0B:=2\n");
  CurrentDTV->FFileName = path;
  ASSERT_TRUE(CurrentDTV->LoadFromFile(path, 1));
  ASSERT_TRUE(w.LoadImageSidecar());
  ASSERT_EQ(w.FMarkers.FAreas.size(), 1u);
  const TAreaRecord &a = w.FMarkers.FAreas[0];
  EXPECT_EQ(a.RawMin, 2);
  EXPECT_EQ(a.RawMax, 12);
  EXPECT_EQ(a.RawAvg, (2 + 3 + 4 + 6 + 7 + 8 + 10 + 11 + 12) / 9);
  EXPECT_EQ(a.Count, 2 * 2);
}

} // namespace
} // namespace calidarix
