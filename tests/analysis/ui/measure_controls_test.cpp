#include "mainwindow/ui/main_window.h"

#include "analysis/markers.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/widget_field_checks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <utility>

namespace calidarix {
namespace {

// The window as the program starts it, with the measurement's controls driven as the user does.
class MeasureControls : public test::RealViewWindow {
protected:
  TCalidarix &Start() {
    CreateWindow();
    return ShowWindow();
  }

  template <typename T> T *Named(const char *name) {
    return window->findChild<T *>(QString::fromLatin1(name));
  }
  QAction *Item(const char *name) { return Named<QAction>(name); }
};

// Each field the commands reach a widget by holds the widget of the design's name: a field bound to
// the wrong widget, or to none, would send a command to the wrong place or to nowhere.
TEST_F(MeasureControls, EachWidgetFieldHoldsTheWidgetOfItsName) {
  TCalidarix &w = Start();
  const TMeasureState &m = w.FMeasure;
  const TMeasureState::MenuItems &menu = m.Menu;
  const std::pair<const QObject *, const char *> fields[] = {
      {w.FMeasure.MinLabel, "MinLabel"},
      {w.FMeasure.MaxLabel, "MaxLabel"},
      {w.FMeasure.AvgLabel, "AvgLabel"},
      {w.FMeasure.PtsLabel, "PtsLabel"},
      {w.FMeasure.AIsoLabel, "AIsoLabel"},
      {w.FMeasure.TLab, "TLab"},
      {w.FMeasure.View3dSB, "View3dSB"},
      {w.FAcquisition.FrameSB, "FrameSB"},
      {w.FPanels.Menu.ShowMinMax1, "ShowMinMax1"},
      {w.FPanels.Menu.DoubleMinMax1, "DoubleMinMax1"},
      {m.MinMaxAvgSB, "MinMaxAvgSB"},
      {m.FontNSB, "FontNSB"},
      {m.DelSB, "DelSB"},
      {m.CopyPointsSB, "CopyPointsSB"},
      {m.ExcelSB, "ExcelSB"},
      {m.GraphSB, "GraphSB"},
      {m.TimeGraphSB, "TimeGraphSB"},
      {m.HistogramSB, "HistogramSB"},
      {m.MinLab, "MinLab"},
      {m.MaxLab, "MaxLab"},
      {m.AvgLab, "AvgLab"},
      {m.PtsLab, "PtsLab"},
      {m.ClearPanel, "ClearPanel"},
      {m.ClearNamePanel, "ClearNamePanel"},
      {menu.CopyMarkers1, "CopyMarkers1"},
      {menu.Emissivity1, "Emissivity1"},
      {menu.RealTemperature1, "RealTemperature1"},
      {menu.ThermoProfile1, "ThermoProfile1"},
      {menu.TimeProfile1, "TimeProfile1"},
      {menu.Histogram1, "Histogram1"},
      {menu.N3DMode1, "N3DMode1"},
      {menu.ArrayAvg1, "ArrayAvg1"},
      {menu.ArrayMax1, "ArrayMax1"},
      {menu.ArrayMin1, "ArrayMin1"},
      {menu.ArrayAll1, "ArrayAll1"},
      {menu.ArrayType1, "ArrayType1"},
      {menu.Rectangle1, "Rectangle1"},
      {menu.Ellipse1, "Ellipse1"},
      {menu.N81, "N81"},
      {menu.N101, "N101"},
      {menu.N121, "N121"},
      {menu.N141, "N141"},
      {menu.N181, "N181"},
      {menu.N241, "N241"},
      {menu.GL1, "GL1"},
      {menu.Resolution, "Resolution"},
  };
  test::ExpectFieldsHoldTheirNamedObjects(w, fields);
}

// The statistic, shape and text-size items are each one choice of their group, and the wall and sigma
// entries stand before the shape submenu.
TEST_F(MeasureControls, ThePopupMenusChooseOneStatisticShapeAndTextSize) {
  TCalidarix &w = Start();
  QStringList order;
  for (const QAction *item : w.ArrayPopupMenu->actions())
    order << (item->menu() ? item->menu()->objectName() : item->objectName());
  EXPECT_EQ(order.join(' '),
            "ArrayAvg1 ArrayMax1 ArrayMin1 ArrayAll1 ArrayRInMI ArrayROutMI ArraySigmaMI ArrayType1");

  const std::pair<const char *, int> statistics[] = {
      {"ArrayMin1", 1}, {"ArrayAll1", 3}, {"ArrayMax1", 2}, {"ArrayAvg1", 0}};
  for (auto [name, statistic] : statistics) {
    SCOPED_TRACE(name);
    Item(name)->trigger();
    EXPECT_EQ(ArrayStatistic, statistic);
    for (auto [other, unused] : statistics)
      EXPECT_EQ(Item(other)->isChecked(), other == name) << other;
  }
  Item("Ellipse1")->trigger();
  EXPECT_EQ(ArrayType, 1);
  Item("Rectangle1")->trigger();
  EXPECT_EQ(ArrayType, 0);
  EXPECT_FALSE(Item("Ellipse1")->isChecked());

  for (auto [name, size] : {std::pair{"N81", 8}, {"N121", 12}, {"N181", 18}, {"N101", 10}}) {
    Item(name)->trigger();
    EXPECT_EQ(FontN, size) << name;
  }
  EXPECT_FALSE(Item("N181")->isChecked());
}

// In Russian the statistic and shape items speak Russian, while the wall and deviation statistics and
// the level correction keep their English names.
TEST_F(MeasureControls, TheWallAndDeviationItemsKeepTheirEnglishNamesInRussian) {
  TCalidarix &w = Start();
  w.SetLanguageCaptions(1);
  EXPECT_EQ(Item("ArrayAvg1")->text().toStdString(), "Среднее области");
  for (auto [name, english] : {std::pair{"ArrayRInMI", "Array R In"},
                               {"ArrayROutMI", "Array R Out"},
                               {"ArraySigmaMI", "Array Sigma"},
                               {"ArrayHorLevelCorrection", "Array Hor Level Correction"}})
    EXPECT_EQ(Item(name)->text().toStdString(), english) << name;
  w.SetLanguageCaptions(0);
  EXPECT_EQ(Item("ArrayAvg1")->text().toStdString(), "Array Avg");
}

// The captions switch the statistics as their values do, and the big "Clear" button clears the markers
// with a click on its picture or its name.
TEST_F(MeasureControls, CaptionsAndTheClearButtonAnswerTheMouse) {
  TCalidarix &w = Start();
  QAction *showMinMax = Item("ShowMinMax1");
  QAction *doubleMinMax = Item("DoubleMinMax1");
  QTest::mouseDClick(Named<QLabel>("MaxLab"), Qt::LeftButton);
  EXPECT_TRUE(w.FIsShowMinMax && !w.FIsDoubleMinMax);
  EXPECT_TRUE(showMinMax->isChecked() && !doubleMinMax->isChecked());
  QTest::mouseDClick(Named<QLabel>("MinLab"), Qt::LeftButton);
  EXPECT_TRUE(w.FIsShowMinMax && w.FIsDoubleMinMax);
  EXPECT_TRUE(showMinMax->isChecked() && doubleMinMax->isChecked());
  QTest::mouseDClick(Named<QLabel>("MinLabel"), Qt::LeftButton);
  EXPECT_FALSE(w.FIsShowMinMax || w.FIsDoubleMinMax);
  EXPECT_FALSE(showMinMax->isChecked() || doubleMinMax->isChecked());

  QTest::mouseDClick(Named<QLabel>("AvgLab"), Qt::LeftButton);
  EXPECT_TRUE(w.FMeasure.FAvgShowsSpan);
  QTest::mouseDClick(Named<QLabel>("PtsLab"), Qt::LeftButton);
  EXPECT_TRUE(w.FMeasure.FSigmaMode);

  // The big buttons come with a double-click on the tool bar.
  QTest::mouseDClick(w.ToolPanel, Qt::LeftButton);
  ASSERT_TRUE(w.BigButtonsPanel->isVisible());
  for (const char *name : {"ClearPanel", "ClearNamePanel"}) {
    w.FMarkers.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
    QTest::mouseClick(Named<QLabel>(name), Qt::LeftButton);
    EXPECT_TRUE(w.FMarkers.FPoints.empty()) << name;
  }
}

// The Edit menu's measurement items: the markers to the clipboard, and the two corrections' entries.
TEST_F(MeasureControls, TheEditItemsCopyTheMarkersAndOpenTheCorrections) {
  TCalidarix &w = Start();
  w.FMarkers.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
  QApplication::clipboard()->clear();
  Item("CopyMarkers1")->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("P1\t"));

  Item("Emissivity1")->trigger();
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  EXPECT_EQ(w.FMeasure.FixedLevel2Label1->text(), "E:");
  w.FixedLevel2CancelBtnClick();

  Item("RealTemperature1")->trigger();
  EXPECT_FALSE(w.FMeasure.FixedLevel2Panel->isVisible()) << "no area to measure";
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 10, 10});
  Item("RealTemperature1")->trigger();
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  EXPECT_EQ(w.FMeasure.FixedLevel2Label1->text(), "Tr:");
}

// The frame button opens the frame number's entry; the entry closed either way lets the button up.
TEST_F(MeasureControls, TheFrameEntryClosedLetsTheFrameButtonUp) {
  TCalidarix &w = Start();
  auto *frame = Named<QToolButton>("FrameSB");
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    QTest::mouseClick(frame, Qt::LeftButton);
    ASSERT_TRUE(frame->isChecked());
    ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
    EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Frame");
    // The keys go where the window's focus is: the entry took it.
    QWidget *focus = w.focusWidget();
    ASSERT_EQ(focus, w.FMeasure.FixedLevelEdit);
    QTest::keyClick(focus, key);
    EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible()) << key;
    EXPECT_FALSE(frame->isChecked()) << key;
  }
}

} // namespace
} // namespace calidarix
