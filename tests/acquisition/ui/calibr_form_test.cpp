#include "acquisition/ui/calibr_form.h"

#include "acquisition/camera_ini.h"
#include "acquisition/camera_state.h"
#include "acquisition/ui/calibr_geometry_panel.h"
#include "mainwindow/ui/main_window.h"
#include "platform/numbers.h"
#include "tests/acquisition/scripted_lan_host.h"
#include "tests/sim/usb_camera_simulator.h"
#include "tests/support/test_support.h"
#include "tests/support/window_manager.h"

#include "tests/acquisition/ui/typing.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

constexpr double kA = 6.0e7;
constexpr double kB = 3000.0;
constexpr double kOffset = 1000.0;

// The net signal the test curve gives for a temperature.
double NetFor(double t) {
  return kA * std::exp(-kB / (t - static_cast<double>(AbsoluteZero)));
}

class CalibrFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetCameraState();
    ResetCalibrationCurve();
    form = std::make_unique<TCalibrForm>();
    form->ShowError = [this](const QString &text) { errors << text; };
    form->Ask = [](const QString &) { return true; };
    form->FOffsetKeyPauseMs = 0;
  }
  void TearDown() override {
    form.reset();
    ResetCameraState();
    ResetCalibrationCurve();
  }

  // Points on the test curve at the given temperatures, offset kOffset.
  void SetPoints(const std::vector<double> &temperatures) {
    CalibrExpA = kA;
    CalibrExpB = kB;
    CalibrSignal0 = kOffset;
    TCalibrationTable &t = form->FTable;
    t.Resize(static_cast<std::int32_t>(temperatures.size()));
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      TCalibrPoint &p = t.FCalibrPoints[i + 1];
      p.Temperature = temperatures[i];
      p.RawSignal = static_cast<std::int32_t>(std::lround(NetFor(temperatures[i]) + kOffset));
      p.BodyTemperature = 21.5;
    }
    RecomputeNetSignals(t);
    form->UpDateAll();
  }

  QString GridText(int row, int column) const {
    const QTableWidgetItem *item = form->CalibrSG->item(row, column);
    return item ? item->text() : QString();
  }

  // Types `text` into the open editor of a list or the grid and presses Enter.
  static void TypeIntoEditor(QAbstractItemView *view, const QString &text, bool clear = true) {
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex()));
    ASSERT_NE(editor, nullptr);
    if (clear)
      editor->clear();
    test::TypeText(editor, text);
    test::TypeKey(editor, Qt::Key_Return);
    QApplication::processEvents();
  }

  void EditListValue(TFormGrid *list, int row, const QString &text) {
    list->setCurrentCell(row, 1);
    list->editItem(list->item(row, 1));
    TypeIntoEditor(list, text);
  }

  std::unique_ptr<TCalibrForm> form;
  QStringList errors;
};

TEST_F(CalibrFormTest, EmptyTableShowsOneEmptyRowAndNoSeries) {
  EXPECT_EQ(form->windowTitle(), "Calibration");
  EXPECT_EQ(form->CalibrSG->rowCount(), 1);
  for (int c = 0; c < 6; ++c)
    EXPECT_TRUE(GridText(0, c).isEmpty());
  EXPECT_TRUE(form->CalChart->CurveSeries.empty());
  EXPECT_TRUE(form->CalChart->PointSeries.empty());
  EXPECT_EQ(form->CalibrSG->horizontalHeaderItem(3)->text(), QStringLiteral("T°C"));
  EXPECT_FALSE(form->CalibrSaveBB->isEnabled());
  EXPECT_FALSE(form->CalibrLoadBB->isEnabled());
  EXPECT_TRUE(form->AutoSaveCB->isChecked());
  // The offset keys and Delete do nothing without points.
  const double before = CalibrSignal0;
  form->findChild<QAction *>(QStringLiteral("AltUp"))->trigger();
  form->DeleteSelectedPoint();
  EXPECT_EQ(CalibrSignal0, before);
  EXPECT_EQ(form->FTable.FPointCount, 0);
}

TEST_F(CalibrFormTest, TwelvePointsFillGridListsAndChart) {
  std::vector<double> temps;
  for (int i = 0; i < 12; ++i)
    temps.push_back(20.0 + 5.0 * i);
  SetPoints(temps);
  ASSERT_EQ(form->CalibrSG->rowCount(), 12);
  const QStringList numbers = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0A", "0B", "0C"};
  for (int r = 0; r < 12; ++r)
    EXPECT_EQ(GridText(r, 0), numbers[r]);
  const TCalibrPoint &first = form->FTable.FCalibrPoints[1];
  EXPECT_EQ(GridText(0, 1), QString::number(first.RawSignal));
  EXPECT_EQ(GridText(0, 3), "20.00");
  EXPECT_EQ(GridText(11, 3), "75.00");
  EXPECT_EQ(GridText(0, 5), "21.50");
  // The refit curve passes (almost) through points taken from a curve of that form.
  EXPECT_NEAR(GridText(5, 4).toDouble(), 45.0, 0.05);
  // The temperatures run from blue to red.
  EXPECT_EQ(form->CalibrSG->item(0, 3)->foreground().color(), QColor(21, 0, 255));
  EXPECT_EQ(form->CalibrSG->item(11, 3)->foreground().color(), QColor(255, 0, 21));

  EXPECT_EQ(form->ExpLE->item(0, 0)->text(), "Amplification");
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "1000.0");
  EXPECT_NEAR(form->ExpLE->item(3, 1)->text().toDouble(), kB, 5.0);
  EXPECT_EQ(form->ParamsLE->item(3, 0)->text(), "Width");

  // Curve from round(20 - 10) to round(75 + 10), one point per degree; the points as measured.
  ASSERT_EQ(form->CalChart->CurveSeries.size(), 76u);
  EXPECT_EQ(form->CalChart->CurveSeries.front().x(), 10.0);
  EXPECT_EQ(form->CalChart->CurveSeries.back().x(), 85.0);
  EXPECT_DOUBLE_EQ(form->CalChart->CurveSeries.front().y(), CalibrTemperatureToSignal(10.0));
  ASSERT_EQ(form->CalChart->PointSeries.size(), 12u);
  EXPECT_EQ(form->CalChart->PointSeries[3], QPointF(35.0, form->FTable.FCalibrPoints[4].NetSignal));

  EXPECT_EQ(form->ChartSB->maximum(), first.RawSignal - 1);
  EXPECT_EQ(form->ChartSB->value(), 1000);
}

// Pixels of the chart in pure red and in pure blue.
std::pair<int, int> RedAndBluePixels(const QImage &image) {
  int red = 0;
  int blue = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
      blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
    }
  return {red, blue};
}

TEST_F(CalibrFormTest, ChartDrawsTheCurveInRedAndThePointsInBlue) {
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(RedAndBluePixels(form->CalChart->grab().toImage()), std::make_pair(0, 0));
  SetPoints({20.0, 35.0, 50.0, 65.0, 80.0});
  QApplication::processEvents();
  const auto [red, blue] = RedAndBluePixels(form->CalChart->grab().toImage());
  EXPECT_GT(red, 100);
  EXPECT_GT(blue, 20);
  // The curve has a point per degree from 10 below the first point to 10 above the last; over an
  // absurd span, as a hand-edited INI file can give, it has none.
  EXPECT_EQ(form->CalChart->CurveSeries.size(), 81u);
  form->FTable.FCalibrPoints[5].Temperature = 1.0e9;
  form->DrawCalibrChart();
  EXPECT_TRUE(form->CalChart->CurveSeries.empty());
  EXPECT_EQ(form->CalChart->PointSeries.size(), 5u);
  if (const char *folder = std::getenv("CALIDARIX_SCREENSHOT_DIR"))
    form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/calibr_form.png"));
}

TEST_F(CalibrFormTest, EditingATemperatureToAnotherRowsDeletesThatRowAndRefits) {
  SetPoints({20.0, 30.0, 40.0, 50.0, 60.0});
  form->show();
  CalibrExpA = 1.0; // spoiled, so that only a refit brings it back
  form->BeginTemperatureEdit(2);
  ASSERT_TRUE(form->CalibrSG->Editing());
  EXPECT_EQ(form->CalibrSG->currentColumn(), 3);
  TypeIntoEditor(form->CalibrSG, "50");
  EXPECT_FALSE(form->CalibrSG->Editing());
  ASSERT_EQ(form->FTable.FPointCount, 4);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 50.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 40.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[4].Temperature, 60.0);
  EXPECT_EQ(form->CalibrSG->rowCount(), 4);
  EXPECT_GT(CalibrExpA, 1000.0);
  EXPECT_EQ(form->CalibrSG->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CalibrFormTest, ATemperatureThatIsNoNumberIsToldAndChangesNothing) {
  SetPoints({20.0, 30.0, 40.0});
  form->show();
  form->BeginTemperatureEdit(3);
  TypeIntoEditor(form->CalibrSG, "4o");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], QStringLiteral("T°C: Enter a number from -273.15 to 10000"));
  EXPECT_EQ(form->FTable.FPointCount, 3);
  EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 40.0);
  EXPECT_EQ(GridText(2, 3), "40.00");
}

// Leaving the edited cell by a key takes the temperature typed there, for the row it was typed in.
TEST_F(CalibrFormTest, LeavingTheEditedCellByAKeyTakesItsTemperature) {
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    SetPoints({20.0, 30.0, 40.0, 50.0});
    form->show();
    form->BeginTemperatureEdit(2);
    auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->indexWidget(form->CalibrSG->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    test::TypeText(editor, "35");
    test::TypeKey(editor, key);
    QApplication::processEvents();
    EXPECT_FALSE(form->CalibrSG->Editing());
    ASSERT_EQ(form->FTable.FPointCount, 4);
    EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 35.0);
    EXPECT_EQ(form->FTable.FCalibrPoints[1].Temperature, 20.0);
    EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 40.0);
    EXPECT_EQ(GridText(1, 3), "35.00");
    EXPECT_EQ(form->CalibrSG->selectionBehavior(), QAbstractItemView::SelectRows);
  }
}

TEST_F(CalibrFormTest, EscapeInTheEditorRestoresTheCellAndDeleteRemovesTheRow) {
  SetPoints({20.0, 30.0, 40.0});
  form->show();
  form->BeginTemperatureEdit(2);
  auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->indexWidget(form->CalibrSG->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText("99");
  test::TypeKey(editor, Qt::Key_Escape);
  EXPECT_EQ(GridText(1, 3), "30.00");
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 30.0);
  EXPECT_TRUE(form->isVisible()); // Escape in the editor does not close the window

  form->CalibrSG->setCurrentCell(1, 0);
  test::TypeKey(form->CalibrSG, Qt::Key_Delete);
  ASSERT_EQ(form->FTable.FPointCount, 2);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 40.0);
}

// Stand-ins for the offset bar's maximum and the maximum - 1, which depend on the first point.
constexpr double kBarMax = 1e9;
constexpr double kBarMaxLessOne = kBarMax - 1.0;

struct OffsetCase {
  const char *action;
  double start; // CalibrSignal0 before
  double expected;
};

TEST_F(CalibrFormTest, OffsetKeys) {
  const OffsetCase cases[] = {
      {"CtrlAltUp", kBarMaxLessOne, 1.0},
      {"AltUp", kBarMaxLessOne, kBarMax},
      {"AltUp", 1000, 1100},
      {"CtrlAltUp", 1000, 1001},
      {"AltDown", 1000, 900},
      {"CtrlAltDown", 1000, 999},
      {"AltDown", -2450, -2500},
      {"CtrlAltDown", -2499, -2500},
  };
  for (const OffsetCase &c : cases) {
    SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.start));
    SetPoints({20.0, 30.0, 40.0});
    const int max = form->ChartSB->maximum();
    const auto onBar = [max](double v) { return v == kBarMax ? max : v == kBarMaxLessOne ? max - 1.0 : v; };
    CalibrSignal0 = onBar(c.start);
    RecomputeNetSignals(form->FTable);
    form->UpDateAll();
    form->findChild<QAction *>(QString::fromLatin1(c.action))->trigger();
    const double expected = onBar(c.expected);
    EXPECT_EQ(CalibrSignal0, expected);
    EXPECT_EQ(form->ChartSB->value(), static_cast<int>(expected));
    EXPECT_EQ(form->FTable.FCalibrPoints[1].NetSignal, form->FTable.FCalibrPoints[1].RawSignal - expected);
  }
  EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("CtrlAltUp"))->shortcut(),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up));
  EXPECT_EQ(form->findChild<QAction *>(QStringLiteral("AltDown"))->shortcut(),
            QKeySequence(Qt::ALT | Qt::Key_Down));
}

// A step up that would take the offset above the first point's raw signal leaves it as it was, with
// the net signals it gave: a first point at raw 0 ends the bar at -1, and Ctrl+Alt+Up from there would
// go to 1.0.
TEST_F(CalibrFormTest, AnOffsetStepPastTheFirstRawSignalKeepsTheOffset) {
  SetPoints({20.0, 30.0, 40.0});
  form->FTable.FCalibrPoints[1].RawSignal = 0;
  CalibrSignal0 = -1.0;
  RecomputeNetSignals(form->FTable);
  form->UpDateAll();
  ASSERT_EQ(form->ChartSB->maximum(), -1);
  const double net2 = form->FTable.FCalibrPoints[2].NetSignal;
  form->findChild<QAction *>(QStringLiteral("CtrlAltUp"))->trigger();
  EXPECT_EQ(CalibrSignal0, -1.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].NetSignal, net2);
}

// A "Signal0" typed into the curve list keeps its fraction: the offset bar follows it without its own
// effect, which would take the bar's whole number.
TEST_F(CalibrFormTest, ATypedOffsetKeepsItsFractionWhileTheBarFollows) {
  form->show();
  SetPoints({20.0, 30.0, 40.0});
  EditListValue(form->ExpLE, 1, "100.5");
  EXPECT_EQ(CalibrSignal0, 100.5);
  EXPECT_EQ(form->ChartSB->value(), 100);
  EXPECT_EQ(form->FTable.FCalibrPoints[1].NetSignal, form->FTable.FCalibrPoints[1].RawSignal - 100.5);
}

// The fitted column shows what the curve gives for each net signal: -273.15 while there is no curve
// (a figure no measured point has), and nothing where the curve has no answer.
TEST_F(CalibrFormTest, TheFittedColumnShowsTheCurvesFigureAndNothingWhereItHasNone) {
  struct Case {
    const char *what;
    double a;
    const char *shown;
  } const cases[] = {{"no curve yet", 0.0, "-273.15"}, {"a net signal equal to A", 2000.0, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    form->FTable.Resize(1); // one point: no fit replaces the curve
    form->FTable.FCalibrPoints[1] = TCalibrPoint{2000.0, 20.0, 3000, 21.0};
    CalibrExpA = c.a;
    CalibrExpB = 3000.0;
    CalibrSignal0 = 1000.0;
    form->UpDateAll();
    EXPECT_EQ(GridText(0, 4), QString::fromLatin1(c.shown));
    EXPECT_EQ(GridText(0, 3), "20.00");
  }
}

TEST_F(CalibrFormTest, MovingTheOffsetBarByHandMovesTheCurveOffset) {
  SetPoints({20.0, 30.0, 40.0});
  form->ChartSB->setValue(500);
  EXPECT_EQ(CalibrSignal0, 500.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].NetSignal, form->FTable.FCalibrPoints[2].RawSignal - 500.0);
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "500.0");
}

// A decimal point typed into a row of fractions is kept: dropped, "2.5" would be read as 25.
TEST_F(CalibrFormTest, CurveListTakesNumbersAndFeedsTheShownSet) {
  form->show();
  EditListValue(form->ExpLE, 1, "2.5");
  EXPECT_EQ(CalibrSignal0, 2.5);
  EXPECT_EQ(ScanUnit.Curves.Signal0, 2.5);          // set 0's own value
  EXPECT_EQ(ScanUnit.Working.CurBand1Signal0, 2.5); // set 0 is the one in use (range 0, band 0)
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "2.5");

  EditListValue(form->ExpLE, 0, "300");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(CalibrAmplification, 0);
  EXPECT_EQ(form->ExpLE->item(0, 1)->text(), "0");
}

struct ParamCase {
  int row;
  const char *text;
  bool accepted;
};

// The camera's number goes to it in 16 bits; the interface type stays with the program.
TEST_F(CalibrFormTest, ParameterListRefusesWhatTheCameraCannotTake) {
  form->show();
  const ParamCase cases[] = {{3, "0", false},     {3, "9000", false}, {4, "0", false},    {5, "70000", false},
                             {5, "-1", false},    {6, "warm", false}, {0, "12x", false},  {6, "1e39", false},
                             {7, "-300", false},  {8, "0", false},    {8, "1.5", false},  {9, "1e39", false},
                             {0, "70000", false}, {0, "-1", false},   {0, "65535", true}, {1, "70000", true},
                             {3, "8192", true},   {5, "65535", true}, {8, "0.95", true},  {6, "1.5", true}};
  for (const ParamCase &c : cases) {
    SCOPED_TRACE(std::string("row ") + std::to_string(c.row) + " = " + c.text);
    ResetCameraState();
    ScanUnit.ScanWidth = 320;
    ScanUnit.ScanHeight = 120;
    ScanUnit.Emissivity = 1.0; // as the INI file gives it by default
    form->UpDateAll();
    errors.clear();
    const TScanUnit before = ScanUnit;
    EditListValue(form->ParamsLE, c.row, QString::fromLatin1(c.text));
    EXPECT_EQ(errors.isEmpty(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(ScanUnit.ScanWidth, before.ScanWidth);
      EXPECT_EQ(ScanUnit.ScanHeight, before.ScanHeight);
      EXPECT_EQ(ScanUnit.Set[0], before.Set[0]);
      EXPECT_EQ(ScanUnit.TermoDelta, before.TermoDelta);
      EXPECT_EQ(ScanUnit.CameraNo, before.CameraNo);
      EXPECT_EQ(ScanUnit.RefPoint, before.RefPoint);
      EXPECT_EQ(ScanUnit.Emissivity, before.Emissivity);
      EXPECT_EQ(ScanUnit.Ambient, before.Ambient);
    }
  }
  EXPECT_EQ(ScanUnit.TermoDelta, 1.5f);
}

// The list shows values rounded; an edit of one row takes that row and leaves the others unrounded.
// Enter in the list reads it back and gives the grid the focus.
TEST_F(CalibrFormTest, ParameterListTakesTheEditedRowAndKeepsTheOthersUnrounded) {
  form->show();
  ScanUnit.TermoDelta = 0.46f;
  ScanUnit.RefPoint = -100.04;
  ScanUnit.Emissivity = 0.98765;
  ScanUnit.Ambient = 25.06;
  form->UpDateAll();
  ASSERT_EQ(form->ParamsLE->item(6, 1)->text(), "0.5");
  EditListValue(form->ParamsLE, 0, "1234");
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(ScanUnit.CameraNo, 1234);
  EXPECT_EQ(ScanUnit.TermoDelta, 0.46f);
  EXPECT_EQ(ScanUnit.RefPoint, -100.04);
  EXPECT_EQ(ScanUnit.Emissivity, 0.98765);
  EXPECT_EQ(ScanUnit.Ambient, 25.06);

  EditListValue(form->ParamsLE, 6, "0.2");
  EXPECT_EQ(ScanUnit.TermoDelta, 0.2f);
  EXPECT_EQ(ScanUnit.Emissivity, 0.98765);

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, 5000))
      << "the window system gave the form no activation";
  form->ParamsLE->setCurrentCell(9, 1);
  form->ParamsLE->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->ParamsLE->hasFocus(); }));
  ASSERT_FALSE(form->ParamsLE->Editing());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(form->CalibrSG->hasFocus());
  EXPECT_EQ(ScanUnit.Ambient, 25.06);
}

class CalibrFormSets : public CalibrFormTest {
protected:
  void SetUp() override {
    CalibrFormTest::SetUp();
    test::WriteText(dir.file("Calidarix.ini"), "[SETUP]\nCameraNo=7\n");
    form->FIniFile = std::make_unique<IniFile>(dir.file("Calidarix.ini"));
  }
  // Stores a table with the given temperatures as set `set`.
  void StoreSet(int set, const std::vector<double> &temperatures) {
    SetPoints(temperatures);
    ASSERT_TRUE(SaveCalibrData(form->FIniFile.get(), set, ScanUnit, form->FTable));
  }
  std::vector<double> StoredTemperatures(int set) {
    TCalibrationTable table;
    LoadCalibrData(form->FIniFile.get(), set, ScanUnit, table);
    std::vector<double> t;
    for (int i = 1; i <= table.FPointCount; ++i)
      t.push_back(table.FCalibrPoints[static_cast<std::size_t>(i)].Temperature);
    return t;
  }
  test::TempDir dir;
};

TEST_F(CalibrFormSets, TabFromTheLastSetSavesItAndGoesToTheFirst) {
  StoreSet(0, {10.0, 20.0, 30.0});
  form->SelectSet(5);
  SetPoints({40.0, 50.0});
  test::TypeKey(form->CalibrSG, Qt::Key_Tab);
  EXPECT_EQ(form->ExpTC->currentIndex(), 0);
  EXPECT_EQ(form->FLoadedTab, 0);
  EXPECT_EQ(StoredTemperatures(5), (std::vector<double>{40.0, 50.0}));
  ASSERT_EQ(form->FTable.FPointCount, 3);
  EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 30.0);
}

TEST_F(CalibrFormSets, ClickingATabSavesTheLoadedSetAndLoadsTheOther) {
  StoreSet(2, {15.0, 25.0});
  form->SelectSet(0);
  SetPoints({60.0, 70.0, 80.0, 90.0});
  form->ExpTC->setCurrentIndex(2);
  EXPECT_EQ(form->FLoadedTab, 2);
  EXPECT_EQ(StoredTemperatures(0), (std::vector<double>{60.0, 70.0, 80.0, 90.0}));
  ASSERT_EQ(form->FTable.FPointCount, 2);
  EXPECT_EQ(GridText(1, 3), "25.00");
}

// A typed "Signal0" is held where the offset bar ends, at the first point's raw signal - 1, so that no
// net signal falls below 1; below that end it keeps its fraction. Without points nothing limits it.
// What AutoSave writes is the offset the form took.
TEST_F(CalibrFormSets, ATypedOffsetStopsWhereTheOffsetBarEnds) {
  struct Case {
    const char *what;
    std::vector<double> points;
    double above; // typed: the first raw signal + this
    double taken; // the offset afterwards: the first raw signal + this
  } const cases[] = {{"500 above the first raw signal", {20.0, 30.0, 40.0}, 500.0, -1.0},
                     {"half a count below it", {20.0, 30.0, 40.0}, -0.5, -1.0},
                     {"a fraction below the end", {20.0, 30.0, 40.0}, -1.5, -1.5},
                     {"one point", {20.0}, 500.0, -1.0}};
  form->show();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    form->AutoSaveCB->setChecked(true);
    SetPoints(c.points);
    const std::int32_t raw = form->FTable.FCalibrPoints[1].RawSignal;
    EditListValue(form->ExpLE, 1, QString::fromStdString(FixedText(raw + c.above, 1)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(CalibrSignal0, raw + c.taken);
    EXPECT_EQ(form->FTable.FCalibrPoints[1].NetSignal, -c.taken);
    EXPECT_GE(form->FTable.FCalibrPoints[1].NetSignal, 1.0);
    EXPECT_EQ(ScanUnit.Curves.Signal0, raw + c.taken); // set 0's own value
    EXPECT_EQ(form->ChartSB->value(), static_cast<int>(std::trunc(raw + c.taken)));
    EXPECT_EQ(form->ExpLE->item(1, 1)->text(), QString::fromStdString(FixedText(raw + c.taken, 1)));
    form->close();
    const IniFile file(dir.file("Calidarix.ini"));
    EXPECT_EQ(file.ReadFloat(kSetupSection, "Signal0", 0.0), raw + c.taken);
    form->show();
  }
  // With no points the offset is the one typed.
  form->FTable.Resize(0);
  form->UpDateAll();
  EditListValue(form->ExpLE, 1, QStringLiteral("3656"));
  EXPECT_EQ(CalibrSignal0, 3656.0);
}

TEST_F(CalibrFormSets, ClosingWithAutoSaveSavesTheSetOfTheCurrentTab) {
  form->SelectSet(1);
  SetPoints({33.0, 44.0});
  form->show();
  form->close();
  EXPECT_EQ(StoredTemperatures(1), (std::vector<double>{33.0, 44.0}));

  form->AutoSaveCB->setChecked(false);
  SetPoints({55.0});
  form->show();
  form->close();
  EXPECT_EQ(StoredTemperatures(1), (std::vector<double>{33.0, 44.0}));
}

// Closing the window with a temperature typed and not yet entered takes it before AutoSave saves.
TEST_F(CalibrFormSets, ClosingTakesATemperatureLeftInTheEditor) {
  SetPoints({33.0, 44.0});
  form->show();
  form->BeginTemperatureEdit(2);
  auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->indexWidget(form->CalibrSG->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->clear();
  test::TypeText(editor, "55");
  form->close();
  EXPECT_EQ(StoredTemperatures(0), (std::vector<double>{33.0, 55.0}));
}

// The network camera answers Read with a parameter block whose first set is A 12345678, B 2900,
// offset 1100 and amplification 100; the form shows set 0 with the file's defaults before.
class CalibrFormRead : public CalibrFormSets {
protected:
  void SetUp() override {
    CalibrFormSets::SetUp();
    ScanUnit.CameraInterfaceType = CamIfLan2;
    ScanUnit.CameraIP = "127.0.0.1";
    form->FExchange.SetLanHost(&host);
    host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6}), ParameterReply()};
    form->LoadSet(0);
    form->UpDateAll();
  }
  void TearDown() override {
    form.reset(); // before the host it talks through
    CalibrFormSets::TearDown();
  }
  // The camera's parameter block as it answers over the network.
  static std::vector<std::uint8_t> ParameterReply(TLiveValues live = {1, 2, 3, 4, 5, 6}) {
    TScanUnit camera;
    camera.CameraNo = 300;
    camera.ScanWidth = 320;
    camera.ScanHeight = 120;
    camera.Curves.Amplification[0] = 100;
    camera.Curves.Exp_A = 12345678.0;
    camera.Curves.Exp_B = 2900.0;
    camera.Curves.Signal0 = 1100.0;
    const TCommandBlock block = BuildParameterBlock(camera, live, 256);
    std::vector<std::uint8_t> reply(block.begin() + 2, block.end());
    reply.resize(80, 0);
    return reply;
  }
  QString CurveText(int row) const { return form->ExpLE->item(row, 1)->text(); }
  test::FakeLanHost host;
};

TEST_F(CalibrFormRead, ReadPutsTheSetOnShowIntoTheCurveSoTheNextSaveKeepsIt) {
  ASSERT_EQ(CurveText(2), "40000000.0");
  form->USBConnectSB->click();
  ASSERT_TRUE(form->ReadBtn->isEnabled());
  form->ReadBtn->click();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(host.link->sent.back()[1], CamReadParams);
  EXPECT_EQ(ScanUnit.Curves.Exp_A, 12345678.0);
  EXPECT_EQ(CurveText(0), "100");
  EXPECT_EQ(CurveText(1), "1100.0");
  EXPECT_EQ(CurveText(2), "12345678.0");
  EXPECT_EQ(CurveText(3), "2900.0");

  // Leaving the set saves the form's curve, which is now what was read.
  form->ExpTC->setCurrentIndex(1);
  EXPECT_EQ(form->FLoadedTab, 1);
  const IniFile ini(dir.file("Calidarix.ini"));
  EXPECT_EQ(ini.ReadFloat(kSetupSection, "Exp_A", 0.0), 12345678.0);
  EXPECT_EQ(ini.ReadFloat(kSetupSection, "Signal0", 0.0), 1100.0);
  EXPECT_EQ(ScanUnit.Curves.Exp_A, 12345678.0);

  // The form as the technician sees it after Read. With CALIDARIX_SCREENSHOT_DIR set, it is written
  // there as calibration_form_read.png.
  if (const QByteArray shots = qgetenv("CALIDARIX_SCREENSHOT_DIR"); !shots.isEmpty()) {
    host.link->replies = {test::LiveReply({1, 2, 3, 4, 5, 6}), ParameterReply()};
    form->ExpTC->setCurrentIndex(0);
    form->show();
    QApplication::processEvents();
    if (!form->USBConnectSB->isChecked()) // activating the form releases it
      form->USBConnectSB->click();
    form->ReadBtn->click();
    QApplication::processEvents();
    form->grab().save(QString::fromLocal8Bit(shots) + "/calibration_form_read.png");
  }
}

// Connect unchecks "AutoSave". Closing with the camera connected saves as "AutoSave" says, then lets
// the camera go through Connect, which unchecks it again and disables the exchange.
TEST_F(CalibrFormRead, ConnectUnchecksAutoSaveAlsoWhenClosingLetsTheCameraGo) {
  form->show();
  form->USBConnectSB->click();
  ASSERT_TRUE(form->USBConnectSB->isChecked());
  EXPECT_FALSE(form->AutoSaveCB->isChecked());
  form->AutoSaveCB->click();
  ASSERT_TRUE(form->AutoSaveCB->isChecked());
  SetPoints({33.0, 44.0});
  form->close();
  EXPECT_EQ(StoredTemperatures(0), (std::vector<double>{33.0, 44.0}));
  EXPECT_FALSE(form->USBConnectSB->isChecked());
  EXPECT_FALSE(form->ReadBtn->isEnabled());
  EXPECT_FALSE(form->AutoSaveCB->isChecked());
  // So the next closing saves nothing.
  SetPoints({55.0});
  form->show();
  form->close();
  EXPECT_EQ(StoredTemperatures(0), (std::vector<double>{33.0, 44.0}));
}

// A Read the camera does not answer says so, writes no range keys and leaves the form's curve.
TEST_F(CalibrFormRead, AReadWithoutAnswerChangesNeitherTheFileNorTheCurve) {
  host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6})};
  form->USBConnectSB->click();
  ASSERT_TRUE(form->ReadBtn->isEnabled());
  CalibrExpA = 50000000.0;
  form->ReadBtn->click();
  EXPECT_EQ(errors, QStringList{ExchangeOutcomeText(TExchangeOutcome::Failed)});
  EXPECT_EQ(CalibrExpA, 50000000.0);
  const IniFile ini(dir.file("Calidarix.ini"));
  EXPECT_FALSE(ini.ValueExists(kSetupSection, "Exp_A"));
  EXPECT_FALSE(ini.ValueExists(kSetupSection, "Amplification"));
}

// A live value moved just before Write goes to the camera once, ahead of the parameter block, and the
// live-value timer does not send it a second time after.
TEST_F(CalibrFormRead, APendingLiveValueGoesOnceBeforeWrite) {
  form->USBConnectSB->click();
  ASSERT_TRUE(form->WriteBtn->isEnabled());
  host.link->sent.clear();
  form->LiveBars[1]->setValue(99);
  ASSERT_TRUE(form->TimerUSB->isActive());
  form->WriteBtn->click();
  QTest::qWait(3 * kLiveTimerMs);
  std::vector<std::uint8_t> kinds;
  for (const std::vector<std::uint8_t> &block : host.link->sent)
    if (block.size() > 1 && block[0] == CamCmdWrite)
      kinds.push_back(block[1]);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CamWriteLive), 1);
  EXPECT_EQ(kinds.front(), CamWriteLive);
  EXPECT_FALSE(form->TimerUSB->isActive());
}

// Read takes the camera's parameters, not its live values: the bars keep what Connect read, and the
// next set-up save writes no live values, since none was moved since the last.
TEST_F(CalibrFormRead, ReadLeavesTheLiveBarsAndTheirChangeAsTheyWere) {
  host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6}), ParameterReply({3, 20, 30, 40, 50, 60})};
  form->USBConnectSB->click();
  ASSERT_TRUE(form->ReadBtn->isEnabled());
  QString error;
  ASSERT_TRUE(SaveParamsData(form->FIniFile.get(), ScanUnit, form->FExchange.Live,
                             form->FExchange.LiveValuesChanged, &error))
      << error.toStdString();
  ASSERT_FALSE(form->FExchange.LiveValuesChanged);
  form->ReadBtn->click();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(ScanUnit.Curves.Exp_A, 12345678.0);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(form->LiveBars[static_cast<std::size_t>(i)]->value(), i + 1) << i;
  EXPECT_FALSE(form->FExchange.LiveValuesChanged);
}

TEST_F(CalibrFormRead, ReadOnASecondBandSetLeavesItsCurve) {
  form->ExpTC->setCurrentIndex(4);
  const QString before = CurveText(2);
  form->USBConnectSB->click();
  form->ReadBtn->click();
  EXPECT_EQ(ScanUnit.Curves.Exp_A, 12345678.0);
  EXPECT_EQ(CurveText(2), before);
}

// Read goes over the network link only: on a USB camera it says so, asks the camera nothing and
// leaves the curve, the camera values and the file as they were.
TEST_F(CalibrFormSets, ReadOnAUsbCameraSaysItGoesOverTheNetworkOnly) {
  auto usb = std::make_shared<sim::UsbCameraSimulator>();
  SetDefaultUsbBackend(usb);
  auto usbForm = std::make_unique<TCalibrForm>(); // its exchange reaches the simulated camera
  SetDefaultUsbBackend(nullptr);
  usbForm->ShowError = [this](const QString &text) { errors << text; };
  usbForm->FIniFile = std::make_unique<IniFile>(dir.file("Calidarix.ini"));
  usbForm->FExchange.UsbSleep = [](int) {};
  ScanUnit.CameraInterfaceType = CamIfUsb;
  std::vector<std::uint8_t> tail(250, 0);
  tail[0] = 0x01; // CameraNo 300
  tail[1] = 0x2C;
  usb->SetParameterTail(tail);
  usbForm->LoadSet(0);
  usbForm->UpDateAll();
  const std::string fileBefore = test::ReadText(dir.file("Calidarix.ini"));
  usbForm->USBConnectSB->click();
  ASSERT_TRUE(usbForm->ReadBtn->isEnabled());
  const std::vector<std::uint8_t> connectRead = usb->LastCommand();
  usbForm->ReadBtn->click();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], ExchangeOutcomeText(TExchangeOutcome::NetworkOnly));
  EXPECT_EQ(usb->LastCommand(), connectRead);
  EXPECT_EQ(ScanUnit.CameraNo, 0);
  EXPECT_EQ(usbForm->ExpLE->item(2, 1)->text(), "40000000.0");
  EXPECT_EQ(test::ReadText(dir.file("Calidarix.ini")), fileBefore);
}

// Each scroll bar of the scanner and of the live values shows its position beside it; the speed bar
// runs over the camera's four speeds.
TEST_F(CalibrFormTest, ScrollBarsShowTheirPositions) {
  const std::pair<const char *, const char *> bars[] = {
      {"DelaySB", "DelayValueLabel"}, {"EdgeSB", "EdgeValueLabel"}, {"CenterSB", "CenterValueLabel"},
      {"SpeedSB", "SpeedValueLabel"}, {"ResSB", "ResValueLabel"},   {"AmpSB", "AmpValueLabel"},
      {"UK1SB", "UK1ValueLabel"},     {"UK2SB", "UK2ValueLabel"},   {"UK3SB", "UK3ValueLabel"}};
  for (const auto &[barName, labelName] : bars) {
    SCOPED_TRACE(barName);
    auto *bar = form->findChild<QScrollBar *>(QString::fromLatin1(barName));
    auto *label = form->findChild<QLabel *>(QString::fromLatin1(labelName));
    ASSERT_TRUE(bar && label);
    bar->setValue(2);
    EXPECT_EQ(label->text(), "2");
  }
  auto *speed = form->findChild<QScrollBar *>("SpeedSB");
  EXPECT_EQ(speed->minimum(), 0);
  EXPECT_EQ(speed->maximum(), 3);
  EXPECT_EQ(form->findChild<QScrollBar *>("UK3SB")->maximum(), 255);

  // Values the refresh puts into the bars show too.
  ScanUnit.Delay[0] = 40;
  ScanUnit.Center[0] = 9;
  form->UpDateAll();
  EXPECT_EQ(form->findChild<QLabel *>("DelayValueLabel")->text(), "40");
  EXPECT_EQ(form->findChild<QLabel *>("CenterValueLabel")->text(), "9");

  // Without the edge lock the Edge bar holds no value: its label is empty until the lock is back.
  form->ShowGeoCB->setChecked(true);
  auto *lockEdge = form->findChild<QCheckBox *>("LockEdgeCB");
  lockEdge->setChecked(false);
  EXPECT_TRUE(form->findChild<QLabel *>("EdgeValueLabel")->text().isEmpty());
  lockEdge->setChecked(true);
  EXPECT_EQ(form->findChild<QLabel *>("EdgeValueLabel")->text(), QString::number(form->EdgeSB->value()));
}

// At the default font every header and cell of the point grid fits its column, and no column is
// narrower than its design width.
TEST_F(CalibrFormTest, GridColumnsFitHeadersAndCells) {
  SetPoints({-40.0, 20.0, 150.0, 1234.5});
  form->FTable.FCalibrPoints[4].BodyTemperature = -123.25;
  form->UpDateAll();
  const int designWidths[] = {18, 64, 64, 48, 48, 48};
  QTableWidget *grid = form->CalibrSG;
  QAbstractItemView *view = grid;
  const QFontMetrics header(grid->horizontalHeader()->font());
  const int headerMargin =
      grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid->horizontalHeader());
  for (int c = 0; c < 6; ++c) {
    const QString caption = grid->horizontalHeaderItem(c)->text();
    SCOPED_TRACE(caption.toStdString());
    const int width = grid->columnWidth(c);
    EXPECT_GE(width, designWidths[c]);
    EXPECT_GE(width, header.horizontalAdvance(caption) + 2 * headerMargin);
    for (int r = 0; r < grid->rowCount(); ++r)
      EXPECT_GT(width, QFontMetrics(grid->item(r, c)->font()).horizontalAdvance(grid->item(r, c)->text()));
    // What the style asks for the header and the cells, margins included.
    EXPECT_GE(width, grid->horizontalHeader()->sectionSizeHint(c));
    EXPECT_GE(width, view->sizeHintForColumn(c));
  }
}

TEST_F(CalibrFormTest, CopyPutsTemperatureAndRawSignalWithDecimalCommas) {
  SetPoints({25.5, 40.0});
  form->FTable.FCalibrPoints[1].RawSignal = 3120;
  form->CopyTable();
  const QString expected =
      QStringLiteral("25,50\t3120\r40,00\t%1\r").arg(form->FTable.FCalibrPoints[2].RawSignal);
  EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST_F(CalibrFormTest, EmissivityAndAmbientApplyOnceAndAnEmptyAmbientChangesNothing) {
  form->AmbientClick(); // no points, "Amb." cleared: no reference temperature
  EXPECT_TRUE(form->AmbientBtn->isEnabled());

  SetPoints({20.0, 100.0});
  ScanUnit.Emissivity = 0.5;
  ScanUnit.Ambient = 25.0;
  form->EmissivityClick(false);
  EXPECT_NEAR(form->FTable.FCalibrPoints[2].Temperature, 68.6, 0.05);
  EXPECT_FALSE(form->EmissivityBtn->isEnabled());

  form->Ask = [](const QString &) { return false; };
  const double before = form->FTable.FCalibrPoints[1].RawSignal;
  form->AmbientClick();
  EXPECT_EQ(form->FTable.FCalibrPoints[1].RawSignal, before);
  EXPECT_TRUE(form->AmbientBtn->isEnabled());
}

// The Connect toggle and the live-value timer go by their own names, with the toggle's caption and the
// timer's 100 ms, off until a live bar moves.
TEST_F(CalibrFormTest, TheConnectToggleAndTheLiveTimerGoByTheirNames) {
  auto *toggle = form->findChild<QPushButton *>(QStringLiteral("USBConnectSB"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isCheckable());
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_EQ(toggle->text(), QStringLiteral("Connect CAM"));
  EXPECT_EQ(form->ReadBtn->text(), QStringLiteral("Read"));
  EXPECT_EQ(form->WriteBtn->text(), QStringLiteral("Write"));
  // WriteShort has no caption: its tool tip names it.
  EXPECT_TRUE(form->WriteShortBtn->text().isEmpty());
  EXPECT_EQ(form->WriteShortBtn->toolTip(), QStringLiteral("WriteShort"));
  auto *timer = form->findChild<QTimer *>(QStringLiteral("TimerUSB"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 100);
  EXPECT_FALSE(timer->isActive());
}

// The number boxes take whole numbers: a decimal comma or point typed into one is refused as a whole,
// never dropped so that "12,5" runs together into 125.
TEST_F(CalibrFormTest, ANumberBoxRefusesATypedDecimalSeparatorInsteadOfDroppingIt) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, 5000))
      << "the window system gave the form no activation";
  QSpinBox *box = form->MinBatSE;
  ASSERT_TRUE(box->isVisible());
  for (const char *typed : {"12,5", "12.5"}) {
    SCOPED_TRACE(typed);
    box->setValue(575);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::fromLatin1(typed));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->value(), 575);
  }
  // A whole number goes in as typed.
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, QStringLiteral("125"));
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(box->value(), 125);
}

// On a resize of the preview the two box panels share what the side bars, the middle bar and the lock
// panel leave; the left one gets the smaller half.
TEST_F(CalibrFormTest, ThePreviewGivesItsBoxPanelsTheWidthTheSideBarsLeave) {
  form->show();
  form->ShowGeoCB->setChecked(true);
  TCalibrGeometryPanel *preview = form->GeomPanel;
  auto *left = preview->findChild<QWidget *>(QStringLiteral("LeftBoxPanel"));
  auto *right = preview->findChild<QWidget *>(QStringLiteral("RightBoxPanel"));
  auto *values = preview->findChild<QWidget *>(QStringLiteral("ValuePanel"));
  ASSERT_TRUE(left && right && values);
  for (const int width : {980, 1301, 720}) {
    SCOPED_TRACE(width);
    form->resize(width, 640);
    QApplication::processEvents();
    const auto [l, r] = GeometryBoxWidths(preview->width(), values->width(), preview->LeftSB->width(),
                                          preview->RightSB->width());
    EXPECT_GT(l, 0);
    EXPECT_EQ(left->width(), l);
    EXPECT_EQ(right->width(), r);
    // The boxes and their bottom bars fill their panels.
    EXPECT_EQ(preview->LPB->width(), l);
    EXPECT_EQ(preview->BRightSB->width(), r);
  }
  if (const char *folder = std::getenv("CALIDARIX_SCREENSHOT_DIR"))
    form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/calibr_form_geometry.png"));
}

// A value typed into the curve list is taken on Enter only: when the focus leaves the cell first (a
// click into the grid), the text stays in its row and the next Enter takes it with the other rows.
TEST_F(CalibrFormTest, TheCurveListTakesATypedValueOnEnterOnly) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, 5000))
      << "the window system gave the form no activation";
  const double setBefore = ScanUnit.Curves.Signal0;
  form->ExpLE->setFocus();
  form->ExpLE->setCurrentCell(1, 1);
  form->ExpLE->editItem(form->ExpLE->item(1, 1));
  auto *editor = qobject_cast<QLineEdit *>(form->ExpLE->indexWidget(form->ExpLE->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  editor->clear();
  test::TypeText(editor, QStringLiteral("777"));
  QTest::mouseClick(form->CalibrSG->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_FALSE(form->ExpLE->Editing());
  EXPECT_EQ(CalibrSignal0, 0.0);
  EXPECT_EQ(ScanUnit.Curves.Signal0, setBefore);
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "777");
  EXPECT_TRUE(errors.isEmpty());

  EditListValue(form->ExpLE, 3, "2900"); // Exp_B typed and ended with Enter
  EXPECT_EQ(CalibrExpB, 2900.0);
  EXPECT_EQ(CalibrSignal0, 777.0);
  EXPECT_EQ(ScanUnit.Curves.Signal0, 777.0);
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "777.0");
  EXPECT_EQ(form->ExpLE->item(3, 1)->text(), "2900.0");
}

// Export ("Save") and import ("Load") of the calibration, reached through their buttons (disabled in
// the program; enabled here to reach the commands they run).
class CalibrFormFiles : public CalibrFormSets {
protected:
  void SetUp() override {
    CalibrFormSets::SetUp();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    form->FDialogs = std::move(scripted);
    form->CalibrSaveBB->setEnabled(true);
    form->CalibrLoadBB->setEnabled(true);
    form->show();
  }
  static int Count(const IniFile &ini, int set) {
    const std::string suffix = CalibrationSetSuffix(set);
    return ini.ReadInteger(std::string(kCalibrationTableSection) + suffix, "NumPoints" + suffix, -1);
  }
  ScriptedDialogs *dialogs = nullptr;
};

TEST_F(CalibrFormFiles, SaveCommitsTheOpenEditAndCopiesEverySetOfTheFile) {
  StoreSet(0, {10.0, 20.0, 30.0});
  StoreSet(3, {40.0, 50.0});
  ScanUnit.CameraNo = 339;
  form->SelectSet(0);
  form->LoadSet(0);
  form->UpDateAll();
  form->BeginTemperatureEdit(2);
  auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->indexWidget(form->CalibrSG->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->clear();
  test::TypeText(editor, QStringLiteral("25"));

  // Cancelled: the edit is taken, and nothing is written.
  QTest::mouseClick(form->CalibrSaveBB, Qt::LeftButton);
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_EQ(dialogs->SaveRequests[0].Filter, QStringLiteral("INI file|*.ini"));
  EXPECT_EQ(dialogs->SaveRequests[0].DefaultSuffix, QStringLiteral("ini"));
  EXPECT_FALSE(form->CalibrSG->Editing());
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 25.0);
  EXPECT_EQ(GridText(1, 3), "25.00");
  EXPECT_FALSE(std::filesystem::exists(dir.file("export.ini")));

  const std::string programBefore = test::ReadText(dir.file("Calidarix.ini"));
  dialogs->SaveAnswers.push_back({QString::fromStdString(dir.file("export.ini").string()), 1});
  QTest::mouseClick(form->CalibrSaveBB, Qt::LeftButton);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  const IniFile exported(dir.file("export.ini"));
  EXPECT_EQ(exported.ReadInteger(kSetupSection, "CameraNo", -1), 339);
  EXPECT_EQ(exported.ReadSection(kSetupSection).size(), 15u + 24u);
  const int counts[] = {3, 0, 0, 2, 0, 0}; // as the program's file holds them
  for (int set = 0; set < 6; ++set)
    EXPECT_EQ(Count(exported, set), counts[set]) << "set " << set;
  EXPECT_EQ(exported.ReadFloat("CALIBRATION TABLE", "T2", 0.0), 20.0);
  EXPECT_EQ(exported.ReadFloat("CALIBRATION TABLE12", "T2", 0.0), 50.0);
  EXPECT_EQ(test::ReadText(dir.file("Calidarix.ini")), programBefore);
  if (const char *folder =
          std::getenv("CALIDARIX_SCREENSHOT_DIR")) // for a reader of INI files of another make
    std::filesystem::copy_file(dir.file("export.ini"),
                               std::filesystem::path(folder) / "calibration_export.ini",
                               std::filesystem::copy_options::overwrite_existing);
  // The form keeps the set it shows, with the edit, for its own next save.
  ASSERT_EQ(form->FTable.FPointCount, 3);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 25.0);
  EXPECT_EQ(GridText(1, 3), "25.00");
}

TEST_F(CalibrFormFiles, LoadCopiesEverySetIntoTheProgramsFileAndShowsTheCurrentOne) {
  StoreSet(1, {11.0, 12.0});
  form->SelectSet(0);
  test::WriteText(dir.file("import.ini"),
                  "[SETUP]\nCameraNo=339\nWidth=384\nExp_A=50000000\nSignal0=1234\n"
                  "[CALIBRATION TABLE]\nNumPoints=2\nD1=3000\nS1=2000\nT1=21\nTD1=20\n"
                  "D2=4000\nS2=3000\nT2=42\nTD2=20\n");
  test::WriteText(dir.file("foreign.ini"), "[SETUP]\nWidth=100\n");

  // Cancelled: nothing changes.
  const std::int32_t widthBefore = ScanUnit.ScanWidth;
  const std::string programBefore = test::ReadText(dir.file("Calidarix.ini"));
  QTest::mouseClick(form->CalibrLoadBB, Qt::LeftButton);
  ASSERT_EQ(dialogs->OpenRequests.size(), 1);
  EXPECT_EQ(dialogs->OpenRequests[0].Filter, QStringLiteral("INI file|*.ini"));
  EXPECT_EQ(dialogs->OpenRequests[0].DefaultSuffix, QStringLiteral("ini"));
  EXPECT_FALSE(dialogs->OpenRequests[0].Multiple);
  EXPECT_EQ(test::ReadText(dir.file("Calidarix.ini")), programBefore);

  // A file without a camera number is no calibration of this program: "Wrong Driver", nothing copied.
  dialogs->OpenAnswers.push_back({QString::fromStdString(dir.file("foreign.ini").string())});
  QTest::mouseClick(form->CalibrLoadBB, Qt::LeftButton);
  EXPECT_EQ(errors, QStringList{QStringLiteral("Wrong Driver")});
  EXPECT_EQ(test::ReadText(dir.file("Calidarix.ini")), programBefore);
  EXPECT_EQ(ScanUnit.ScanWidth, widthBefore);

  errors.clear();
  dialogs->OpenAnswers.push_back({QString::fromStdString(dir.file("import.ini").string())});
  QTest::mouseClick(form->CalibrLoadBB, Qt::LeftButton);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(ScanUnit.CameraNo, 339);
  EXPECT_EQ(ScanUnit.ScanWidth, 384);
  const IniFile program(dir.file("Calidarix.ini"));
  EXPECT_EQ(program.ReadInteger(kSetupSection, "CameraNo", -1), 339);
  EXPECT_EQ(Count(program, 0), 2);
  EXPECT_EQ(Count(program, 1), 0); // the imported file has no table for set 1
  EXPECT_EQ(ScanUnit.Curves.Exp_A, 50000000.0);
  // The form shows set 0 as imported.
  ASSERT_EQ(form->FTable.FPointCount, 2);
  EXPECT_EQ(GridText(1, 3), "42.00");
  EXPECT_EQ(form->ExpLE->item(1, 1)->text(), "1234.0"); // A and B are fitted to the two points
}

// The form's own message boxes and dialogs take the activation for a moment. Coming back from one is
// no new activation of the form, so the camera stays connected; a window of another kind does make
// one, which releases the connection.
class CalibrFormUnderAWindowManager : public ::testing::Test {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    ResetCameraState();
    ResetCalibrationCurve();
    ScanUnit.CameraInterfaceType = CamIfLan2;
    ScanUnit.CameraIP = "127.0.0.1";
    form = std::make_unique<TCalibrForm>();
    host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6})};
    form->FExchange.SetLanHost(&host);
  }
  void TearDown() override {
    form.reset();
    ResetCameraState();
    ResetCalibrationCurve();
  }
  static bool Activate(QWidget &window) {
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }, 10000);
  }
  // Closes the next message box of the application with Enter, as the user would; its text is kept.
  void AnswerTheNextBox() {
    auto *watch = new QTimer(form.get());
    QObject::connect(watch, &QTimer::timeout, watch, [this, watch] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || QApplication::activeWindow() != box)
        return;
      boxTexts << box->text();
      watch->stop();
      watch->deleteLater();
      QTest::keyClick(box, Qt::Key_Return);
    });
    watch->start(20);
  }
  QPushButton *Toggle() const { return form->USBConnectSB; }

  test::FakeLanHost host;
  std::unique_ptr<TCalibrForm> form;
  QStringList boxTexts;
};

TEST_F(CalibrFormUnderAWindowManager, ClosingOneOfItsOwnBoxesKeepsTheCameraConnected) {
  ASSERT_TRUE(Activate(*form));
  ASSERT_NE(Toggle(), nullptr);
  QTest::mouseClick(Toggle(), Qt::LeftButton);
  ASSERT_TRUE(Toggle()->isChecked());
  ASSERT_TRUE(form->WriteBtn->isEnabled());

  host.link->connected = false; // the camera is gone: Write fails and says so in a box
  AnswerTheNextBox();
  QTest::mouseClick(form->WriteBtn, Qt::LeftButton);
  EXPECT_EQ(boxTexts, QStringList{ProgramText(ExchangeOutcomeText(TExchangeOutcome::Failed))});
  ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }, 10000));
  QTest::qWait(200); // any late activation events
  EXPECT_TRUE(Toggle()->isChecked());
  EXPECT_TRUE(form->WriteBtn->isEnabled());
  EXPECT_TRUE(form->LiveBars[1]->isEnabled());

  // Another window and back: the form is activated anew and lets the camera go. Write keeps its
  // enabled state and, the button being up, writes nothing: it says so.
  QWidget other;
  other.resize(200, 100);
  ASSERT_TRUE(Activate(other));
  ASSERT_TRUE(Activate(*form));
  EXPECT_FALSE(Toggle()->isChecked());
  EXPECT_TRUE(form->WriteBtn->isEnabled());
  EXPECT_FALSE(form->LiveBars[1]->isEnabled());
  const std::size_t writes = host.link->sent.size();
  AnswerTheNextBox();
  QTest::mouseClick(form->WriteBtn, Qt::LeftButton);
  EXPECT_EQ(boxTexts.last(), ProgramText(ExchangeOutcomeText(TExchangeOutcome::NotConnected)));
  EXPECT_EQ(host.link->sent.size(), writes);
}

// Input queued as the window system queues it: each step runs when its turn comes, and a key goes to the
// widget that has the keyboard then, so that a key queued behind a command reaches whatever that
// command left with the keyboard, also inside a pause of the command that lets events run.
class TQueuedInput {
public:
  explicit TQueuedInput(QObject *context) : context_(context) {}
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    Then([key, modifiers, autoRepeat] {
      // A window a modal one blocks gets no keys, as from the window system.
      QWidget *focus = QApplication::focusWidget();
      const QWidget *modal = QApplication::activeModalWidget();
      if (!focus || (modal && focus->window() != modal))
        return;
      const QString text = key >= Qt::Key_0 && key <= Qt::Key_9 && modifiers == Qt::NoModifier
                               ? QString(QChar(u'0' + (key - Qt::Key_0)))
                               : QString();
      QTest::simulateEvent(focus, true, key, modifiers, text, autoRepeat);
      if (QWidget *still = QApplication::focusWidget())
        QTest::simulateEvent(still, false, key, modifiers, text, autoRepeat);
    });
  }
  void Digits(const QString &digits) {
    for (const QChar c : digits)
      Key(Qt::Key_0 + c.digitValue());
  }
  void Then(std::function<void()> step) {
    QMetaObject::invokeMethod(context_, std::move(step), Qt::QueuedConnection);
  }

private:
  QObject *context_;
};

// The point temperatures of set `set` as the file holds them.
std::vector<double> FileTemperatures(const std::filesystem::path &path, int set) {
  const IniFile ini(path);
  const std::string suffix = CalibrationSetSuffix(set);
  const std::string section = std::string(kCalibrationTableSection) + suffix;
  std::vector<double> t;
  const int count = ini.ReadInteger(section, "NumPoints" + suffix, 0);
  for (int i = 1; i <= count; ++i)
    t.push_back(ini.ReadFloat(section, "T" + std::to_string(i), -1.0));
  return t;
}

// The form shows set 0 of a file whose set 0 holds points at 60, 70 and 80 degrees and set 1 at 15 and
// 25, with the keyboard in its grid.
class CalibrFormSetsUnderAWindowManager : public CalibrFormUnderAWindowManager {
protected:
  void SetUp() override {
    CalibrFormUnderAWindowManager::SetUp();
    if (IsSkipped())
      return;
    ScanUnit.CameraInterfaceType = 0; // no exchange with a camera
    test::WriteText(File(), "[SETUP]\nCameraNo=7\n");
    form->FIniFile = std::make_unique<IniFile>(File());
    form->ShowError = [this](const QString &text) { errors << text; };
    Store(1, {15.0, 25.0});
    Store(0, {60.0, 70.0, 80.0});
    form->SelectSet(0);
    form->LoadSet(0);
    form->UpDateAll();
    ASSERT_TRUE(Activate(*form));
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->CalibrSG; }, 5000));
  }
  void Store(int set, const std::vector<double> &temperatures) {
    TCalibrationTable table;
    table.Resize(static_cast<std::int32_t>(temperatures.size()));
    for (std::size_t i = 0; i < temperatures.size(); ++i) {
      table.FCalibrPoints[i + 1].Temperature = temperatures[i];
      table.FCalibrPoints[i + 1].RawSignal = static_cast<std::int32_t>(2000 + 100 * i);
      table.FCalibrPoints[i + 1].NetSignal = 1000.0 + 100.0 * static_cast<double>(i);
    }
    ASSERT_TRUE(SaveCalibrData(form->FIniFile.get(), set, ScanUnit, table));
  }
  std::filesystem::path File() const { return dir.file("Calidarix.ini"); }
  // Runs the queued input until `done` holds, or 10 s. The queue is delivered from here rather than
  // from the event loop's own source of posted events, which does not enter itself again: a command
  // that lets events run then takes the input queued behind it, as it takes the window system's.
  static bool RunUntil(const std::function<bool()> &done) {
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
  }

  test::TempDir dir;
  QStringList errors;
};

// A second Tab, a click on a tab or the window's closing taken while a Tab waits for pending events
// leaves every set in the file as it was: the table shown is still the loaded set's, and it is saved
// under that set, never under the tab the Tab moved to. A held Tab key repeats.
TEST_F(CalibrFormSetsUnderAWindowManager, InputWhileATabWaitsLeavesEverySetAsItWas) {
  struct Case {
    const char *what;
    std::function<void(TQueuedInput &)> queue;
    int loaded;                                    // the set loaded afterwards
    bool visible;                                  // the form afterwards
    std::vector<double> set0 = {60.0, 70.0, 80.0}; // in the file afterwards
  };
  const Case cases[] = {
      {"two Tabs",
       [](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         in.Key(Qt::Key_Tab);
       },
       2, true},
      {"a held Tab",
       [](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         in.Key(Qt::Key_Tab, Qt::NoModifier, true);
         in.Key(Qt::Key_Tab, Qt::NoModifier, true);
       },
       3, true},
      {"Tab and a click on the fifth tab",
       [this](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         QTabBar *tabs = form->ExpTC;
         in.Then([tabs] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center()); });
       },
       4, true},
      {"Tab and Escape",
       [](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         in.Key(Qt::Key_Escape);
       },
       1, false},
      {"Tab and the window closed",
       [this](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         in.Then([this] { form->close(); });
       },
       1, false},
      // The edit belongs to the set on show when Enter was pressed.
      {"Tab and an edit of the second point",
       [](TQueuedInput &in) {
         in.Key(Qt::Key_Tab);
         in.Key(Qt::Key_Return);
         in.Digits(QStringLiteral("35"));
         in.Key(Qt::Key_Return);
       },
       1,
       true,
       {60.0, 35.0, 80.0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!form->isVisible()) {
      ASSERT_TRUE(Activate(*form));
    }
    form->SelectSet(0);
    form->LoadSet(0);
    form->UpDateAll();
    form->CalibrSG->setCurrentCell(1, 0);
    form->CalibrSG->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->CalibrSG; }, 5000));
    TQueuedInput in(form.get());
    c.queue(in);
    EXPECT_TRUE(RunUntil([&] { return form->FLoadedTab == c.loaded && form->isVisible() == c.visible; }))
        << "loaded set " << form->FLoadedTab;
    QApplication::processEvents();
    EXPECT_EQ(form->ExpTC->currentIndex(), c.loaded);
    EXPECT_FALSE(form->CalibrSG->Editing());
    EXPECT_EQ(FileTemperatures(File(), 0), c.set0);
    EXPECT_EQ(FileTemperatures(File(), 1), (std::vector<double>{15.0, 25.0}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  }
}

// A set that cannot be saved stays loaded, on its tab, and the form says so: neither Tab nor a click on
// another tab loads a set over the table that was not saved.
TEST_F(CalibrFormSetsUnderAWindowManager, ASetWhoseSaveFailsKeepsItsTab) {
  test::WriteText(dir.file("plain"), "a file, not a folder\n");
  form->FIniFile = std::make_unique<IniFile>(dir.file("plain") / "Calidarix.ini");
  TQueuedInput in(form.get());
  in.Key(Qt::Key_Tab);
  QTabBar *tabs = form->ExpTC;
  in.Then([tabs] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center()); });
  bool done = false;
  in.Then([&done] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  EXPECT_EQ(errors.size(), 2);
  for (const QString &error : errors)
    EXPECT_TRUE(error.startsWith(QStringLiteral("The set was not saved, so it stays open")))
        << error.toStdString();
  EXPECT_EQ(form->ExpTC->currentIndex(), 0);
  EXPECT_EQ(form->FLoadedTab, 0);
  ASSERT_EQ(form->FTable.FPointCount, 3);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 70.0);
  EXPECT_EQ(FileTemperatures(File(), 1), (std::vector<double>{15.0, 25.0}));
}

// Keys typed right after Enter go into the temperature editor. Keys that come while the table is
// refreshed after an edit act once the edit is through: Enter then opens the editor again, with the
// first edit taken as typed.
TEST_F(CalibrFormSetsUnderAWindowManager, KeysTypedAheadOfTheEditorReachIt) {
  form->CalibrSG->setCurrentCell(1, 0);
  const auto editorText = [this] {
    auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->OpenEditor());
    return editor ? editor->text() : QString();
  };
  TQueuedInput in(form.get());
  in.Key(Qt::Key_Return);
  in.Digits(QStringLiteral("35"));
  ASSERT_TRUE(RunUntil([&] { return editorText() == QStringLiteral("35"); }))
      << "the editor holds \"" << editorText().toStdString() << "\"";
  ASSERT_EQ(QApplication::focusWidget(), form->CalibrSG->OpenEditor());

  // Enter and "4" come while the refresh after the edit fills the grid.
  bool queued = false;
  QObject::connect(form->CalibrSG->model(), &QAbstractItemModel::dataChanged, form.get(), [&] {
    if (std::exchange(queued, true))
      return;
    in.Key(Qt::Key_Return);
    in.Digits(QStringLiteral("4"));
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(RunUntil([&] { return editorText() == QStringLiteral("4"); }))
      << "the editor holds \"" << editorText().toStdString() << "\"";
  EXPECT_TRUE(queued);
  ASSERT_EQ(form->FTable.FPointCount, 3);
  EXPECT_EQ(form->FTable.FCalibrPoints[1].Temperature, 60.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 35.0);
  EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 80.0);
  EXPECT_EQ(form->CalibrSG->currentRow(), 1);
  // Escape leaves the second edit; the first one is saved with the set on closing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(form->CalibrSG->Editing());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(FileTemperatures(File(), 0), (std::vector<double>{60.0, 35.0, 80.0}));
}

// The offset keys pause after each step (a held key repeats at the pace of the refresh): a second
// key, Tab, Escape or the window's closing taken then acts on the offset the step left.
TEST_F(CalibrFormSetsUnderAWindowManager, InputWhileAnOffsetKeyPausesActsOnTheNewOffset) {
  struct Case {
    const char *what;
    int after;     // the key queued behind Alt+Up, or 0 to close the window
    double offset; // set 0's offset afterwards, in the form or (saved by Tab or AutoSave) in the file
    bool visible;
  } const cases[] = {{"a second Alt+Up", Qt::Key_Up, 200.0, true},
                     {"Tab", Qt::Key_Tab, 100.0, true},
                     {"Escape", Qt::Key_Escape, 100.0, false},
                     {"the window closed", 0, 100.0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!form->isVisible()) {
      ASSERT_TRUE(Activate(*form));
    }
    form->SelectSet(0);
    form->LoadSet(0);
    CalibrSignal0 = 0.0;
    RecomputeNetSignals(form->FTable);
    form->UpDateAll();
    form->CalibrSG->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == form->CalibrSG; }, 5000));
    TQueuedInput in(form.get());
    in.Key(Qt::Key_Up, Qt::AltModifier);
    if (c.after == Qt::Key_Up)
      in.Key(Qt::Key_Up, Qt::AltModifier);
    else if (c.after != 0)
      in.Key(c.after);
    else
      in.Then([this] { form->close(); });
    bool queuedRan = false;
    in.Then([&queuedRan] { queuedRan = true; });
    ASSERT_TRUE(RunUntil([&] { return queuedRan; }));
    QApplication::processEvents();
    EXPECT_EQ(form->isVisible(), c.visible);
    if (c.after == Qt::Key_Up) {
      EXPECT_EQ(CalibrSignal0, c.offset);
      EXPECT_EQ(form->ChartSB->value(), static_cast<int>(c.offset));
      EXPECT_EQ(form->FTable.FCalibrPoints[1].NetSignal, form->FTable.FCalibrPoints[1].RawSignal - c.offset);
      continue;
    }
    const IniFile file(File());
    EXPECT_EQ(file.ReadFloat(kSetupSection, "Signal0", -1.0), c.offset);
    EXPECT_EQ(FileTemperatures(File(), 0), (std::vector<double>{60.0, 70.0, 80.0}));
    if (c.after == Qt::Key_Tab) {
      EXPECT_EQ(form->FLoadedTab, 1);
    }
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

struct CurrentSetCase {
  std::uint8_t range;
  std::uint8_t band;
  double expA; // expected CurExpA
};

TEST(SelectCurrentCalibration, CopiesTheSetOfRangeAndBandIntoBothWorkingValues) {
  const CurrentSetCase cases[] = {{0, 0, 1.0}, {2, 0, 3.0}, {0, 1, 11.0}, {1, 1, 12.0}, {2, 1, 13.0}};
  for (const CurrentSetCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.range) + "/" + std::to_string(c.band));
    TScanUnit u;
    u.Curves.Exp_A = 1.0;
    u.Curves.Exp2_A = 2.0;
    u.Curves.Exp3_A = 3.0;
    u.Band2Coefficients.Exp1A = 11.0;
    u.Band2Coefficients.Exp2A = 12.0;
    u.Band2Coefficients.Exp3A = 13.0;
    u.Curves.Signal30 = 300.0;
    u.Band2Coefficients.Signal20 = 1200.0;
    u.AmplificationBand2[1] = 9;
    u.CalibrationRange = c.range;
    u.CalibrationBand = c.band;
    SelectCurrentCalibration(u);
    EXPECT_EQ(u.Working.CurExpA, c.expA);
    EXPECT_EQ(c.band == 0 ? u.Working.CurBand1ExpA : u.Working.CurBand2ExpA, c.expA);
    if (c.range == 2 && c.band == 0) {
      EXPECT_EQ(u.Working.CurSignal0, 300.0);
    }
    if (c.range == 1 && c.band == 1) {
      EXPECT_EQ(u.Working.CurSignal0, 1200.0);
      EXPECT_EQ(u.Working.CurAmplification, 9);
      EXPECT_EQ(u.Working.CurAmplificationBand2, 9);
    }
  }
  TScanUnit other;
  other.CalibrationBand = 2;
  const double before = other.Working.CurExpA;
  SelectCurrentCalibration(other);
  EXPECT_EQ(other.Working.CurExpA, before);
}

// Values of the set-up file beyond what the camera takes are read as the nearer end of its range (a scan
// side as the default), and the form says which: its controls show what is stored, Write sends exactly
// that (never the low byte of the file's value) and AutoSave writes it back. Values the camera takes are
// kept and not told, 255 sectors for line mode among them.
TEST_F(CalibrFormRead, SetUpValuesBeyondWhatTheCameraTakesAreToldAndSentAsStored) {
  struct Key {
    const char *key;
    const char *inFile;
    std::int32_t stored; // read, shown, sent and written back
    std::size_t at;      // where the parameter block carries it, big-endian; 0: not in the block
    int bytes;
    bool told;
  };
  const std::vector<Key> beyond = {
      {"CameraNo", "70000", 65535, 8, 2, true},  {"Speed", "9", 3, 0, 0, true},
      {"Width", "9000", 320, 10, 2, true},       {"Set", "70000", 65535, 18, 2, true},
      {"Sectors", "300", 254, 14, 1, true},      {"Delay", "-5", 0, 15, 1, true},
      {"Edge", "300", 255, 16, 1, true},         {"Center", "256", 255, 17, 1, true},
      {"Amplification", "300", 255, 24, 1, true}};
  const std::vector<Key> within = {{"CameraNo", "65535", 65535, 8, 2, false},
                                   {"Speed", "3", 3, 0, 0, false},
                                   {"Sectors", "255", 255, 14, 1, false},
                                   {"Sectors", "2", 2, 14, 1, false},
                                   {"Edge", "0", 0, 16, 1, false},
                                   {"Amplification", "0", 0, 24, 1, false}};
  std::vector<std::vector<Key>> rounds = {beyond};
  for (const Key &k : within) // one file each: Sectors twice
    rounds.push_back({k});
  for (const std::vector<Key> &keys : rounds) {
    std::string text = "[SETUP]\n";
    for (const Key &k : keys)
      text += std::string(k.key) + "=" + k.inFile + "\n";
    SCOPED_TRACE(text);
    test::WriteText(dir.file("Calidarix.ini"), text);
    errors.clear();
    host.link.reset();
    host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6})};
    form->show();
    // As the hotkey opens the form.
    form->LoadParams();
    form->LoadSet(0);
    form->UpDateAll();
    const QString told = errors.join('\n');
    form->USBConnectSB->click();
    ASSERT_TRUE(form->WriteBtn->isEnabled());
    form->WriteBtn->click();
    std::vector<std::uint8_t> block;
    for (const std::vector<std::uint8_t> &sent : host.link->sent)
      if (sent.size() >= kLanParameterBlockSize && sent[0] == CamCmdWrite && sent[1] == CamWriteAll)
        block = sent;
    ASSERT_FALSE(block.empty());
    form->AutoSaveCB->setChecked(true); // Connect unchecked it
    form->close();
    const IniFile file(dir.file("Calidarix.ini"));
    for (const Key &k : keys) {
      SCOPED_TRACE(k.key);
      const QString line =
          QStringLiteral("%1=%2 ").arg(QString::fromLatin1(k.key), QString::fromLatin1(k.inFile));
      EXPECT_EQ(told.contains(line), k.told) << told.toStdString();
      std::int32_t sent = 0;
      for (int i = 0; i < k.bytes; ++i)
        sent = sent << 8 | block[k.at + static_cast<std::size_t>(i)];
      if (k.bytes > 0) {
        EXPECT_EQ(sent, k.stored);
      }
      EXPECT_EQ(file.ReadInteger(kSetupSection, k.key, -1), k.stored);
    }
    // The controls show what is stored.
    EXPECT_EQ(form->SectorsSE->value(), ScanUnit.Sectors);
    EXPECT_EQ(form->EdgeSB->value(), ScanUnit.Edge[0]);
    EXPECT_EQ(form->CenterSB->value(), ScanUnit.Center[0]);
    EXPECT_EQ(form->DelaySB->value(), ScanUnit.Delay[0]);
    EXPECT_EQ(form->ParamsLE->item(0, 1)->text(), QString::number(ScanUnit.CameraNo));
    EXPECT_EQ(form->ParamsLE->item(5, 1)->text(), QString::number(ScanUnit.Set[0]));
    EXPECT_EQ(form->ExpLE->item(0, 1)->text(), QString::number(CalibrAmplification));
  }
}

} // namespace
} // namespace calidarix
