// Every place of the program where the user types a number, driven with real key events to the focused
// widget and the values a careless or hostile user types: 1e39, -1e39, 41 nines, nan, inf, nothing,
// "12,5" and letters. Each is refused with a message and the entry keeps the focus, or the entry's own
// rule applies (a filter that drops characters and says so, or a limit the program keeps); in every
// case no figure, setting or pixel becomes infinite, undefined or a number of dozens of digits, and a
// refusal changes nothing at all.

#include "acquisition/calibration_fit.h"
#include "acquisition/camera_state.h"
#include "acquisition/ui/activate_tcp_server_form.h"
#include "acquisition/ui/calibr_form.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/palette_form.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calidarix {
namespace {

// The values, in the order of the outcome codes below.
const QString kValues[] = {"1e39", "-1e39", QString(41, QLatin1Char('9')), "nan", "inf", "", "12,5", "abc"};

// What an entry does with a value:
//   R  refused with a message; the entry keeps the focus; nothing changes
//   U  a message, and nothing changes (the entry's own rule moves the focus on)
//   D  the entry's filter drops characters and says so; what is left is taken
//   C  the entry's own rule takes it (a limit, a fallback); no message is needed
//   P  a decimal comma is the decimal point: everything ends as it does with "12.5" typed
using Outcomes = const char *;

// The state a typed number could reach: every figure as a number, so that each can be checked for
// being finite and of a sane size, and what is only compared.
struct State {
  std::vector<std::pair<QString, double>> Numbers;
  QString Rest;
  bool operator==(const State &o) const { return Rest == o.Rest && SameNumbers(o); }
  // Every figure the same, to the bit (the counts of registry writes in Rest go on from window to window).
  bool SameNumbers(const State &o) const {
    if (Numbers.size() != o.Numbers.size())
      return false;
    for (std::size_t i = 0; i < Numbers.size(); ++i)
      if (Numbers[i].first != o.Numbers[i].first ||
          std::memcmp(&Numbers[i].second, &o.Numbers[i].second, sizeof(double)) != 0)
        return false;
    return true;
  }
  std::string Text() const {
    QString t = Rest;
    for (const auto &[name, v] : Numbers)
      t += QStringLiteral(" %1=%2").arg(name).arg(v, 0, 'g', 17);
    return t.toStdString();
  }
};

class TypedNumbers : public test::FileWindow {
protected:
  void TearDown() override {
    CloseForms();
    ResetCameraState();
    ResetCalibrationCurve();
    test::FileWindow::TearDown();
  }

public:
  void CloseForms() {
    calibr.reset();
    qor.reset();
    QorCtrl = nullptr;
    film.reset();
    FilmProcessForm = nullptr;
    palette.reset();
    graph.reset();
    tcp.reset();
  }

  // A fresh main window showing a 4 x 2 frame of 10 .. 50 degrees (0.01 degree a raw step from 0).
  TCalidarix &Fresh() {
    CloseForms();
    test::FileWindow::TearDown();
    ResetCameraState();
    ResetCalibrationCurve();
    TCalidarix &w = Start();
    TDTV &dtv = *CurrentDTV;
    test::SetTenToFiftyDegreeFrame(dtv);
    dtv.FRangeLocked = false;
    dtv.SumCount = 4; // as the registry's default gives it
    dtv.UpdateStatistics();
    w.ChangeDTV(false);
    Activate(w);
    return w;
  }

  static void Activate(QWidget &top) {
    top.show();
    top.raise();
    test::ActivateWindow(top);
  }

  // Every figure a typed number could reach.
  State Snapshot() const {
    State s;
    const auto n = [&s](const char *name, double v) { s.Numbers.emplace_back(QString::fromLatin1(name), v); };
    const TDTV &d = *CurrentDTV;
    n("Scale", d.FHeader.Scale);
    n("Offset", d.FHeader.Offset);
    n("LockMin", d.LockMin);
    n("LockMax", d.LockMax);
    n("Emissivity", d.FEmissivity);
    n("Ambient", d.FAmbientTemp);
    n("TimeDelta", d.FTimeDelta);
    n("SumCount", d.SumCount);
    n("FrameIndex", d.FFrameIndex);
    n("Distance", d.FDistance);
    n("Thickness", d.FThickness);
    n("Density", d.FDensity);
    n("SpecificHeat", d.FSpecificHeat);
    n("FixedLevel", FixedLevel);
    const TCalidarix &w = *window;
    n("FixedMin", w.FRegistrySettings.FixedMin);
    n("FixedMax", w.FRegistrySettings.FixedMax);
    n("FilmFrames", w.FRegistrySettings.FilmFrames);
    n("FrameTime", w.FRegistrySettings.FrameTime);
    n("SettingsSumCount", w.FRegistrySettings.SumCount);
    n("Limit", w.FLimit);
    n("AlphaIn", AlphaIn);
    n("AlphaOut", AlphaOut);
    n("TIn", TIn);
    n("TOut", TOut);
    n("SigmaRef", SigmaRefValue);
    n("PanoLastCol", w.FPanoSequence.Sequence.Grid().LastCol);
    n("ExpA", CalibrExpA);
    n("ExpB", CalibrExpB);
    n("Signal0", CalibrSignal0);
    n("Amplification", CalibrAmplification);
    const TScanUnit &u = ScanUnit;
    n("CameraNo", u.CameraNo);
    n("CameraType", u.CameraInterfaceType);
    n("ScanWidth", u.ScanWidth);
    n("ScanHeight", u.ScanHeight);
    n("Set", u.Set[0]);
    n("TermoDelta", u.TermoDelta);
    n("RefPoint", u.RefPoint);
    n("CameraEmissivity", u.Emissivity);
    n("CameraAmbient", u.Ambient);
    if (calibr)
      for (int i = 1; i <= calibr->FTable.FPointCount; ++i)
        n("PointTemperature", calibr->FTable.FCalibrPoints[static_cast<std::size_t>(i)].Temperature);
    if (qor) {
      n("Tilt", qor->FTilt);
      n("HorArc", qor->FHorArc);
      n("CamPosTop", qor->FCamPosLimits.Bottom);
    }
    if (film) {
      n("MinAlarm", film->FMinAlarm);
      n("MaxAlarm", film->FMaxAlarm);
    }
    if (graph)
      n("DistanceLength", graph->FDistanceLength);
    s.Rest = QStringLiteral("locked %1 summing %2 minOn %3 maxOn %4 registered %5 writes %6")
                 .arg(d.FRangeLocked)
                 .arg(d.FSumming)
                 .arg(film && film->FMinAlarmOn)
                 .arg(film && film->FMaxAlarmOn)
                 .arg(fakes.settings->registered)
                 .arg(fakes.registry->writes.size());
    s.Rest += QStringLiteral(" raw %1").arg(qHash(QByteArray(reinterpret_cast<const char *>(d.FRaw.data()),
                                                             static_cast<qsizetype>(d.FRaw.size() * 2))));
    if (palette) {
      const TPaletteTable &table = palette->FPalTable();
      s.Rest += QStringLiteral(" palette %1")
                    .arg(qHash(QByteArray(reinterpret_cast<const char *>(table.data()),
                                          static_cast<qsizetype>(sizeof(table)))));
    }
    if (tcp)
      s.Rest += QStringLiteral(" tcp %1 %2").arg(tcp->result()).arg(tcp->isVisible());
    return s;
  }

  // Whether anything told the user something since Quiet().
  bool MessageSeen() const {
    QApplication::processEvents(); // the log takes its lines on the event loop
    return !window->FStatusNotice.isEmpty() || !dialogs->Errors.isEmpty() || !formErrors.isEmpty() ||
           logger->Lines().size() > loggedBefore;
  }
  void Quiet() {
    window->FStatusNotice.clear();
    dialogs->Errors.clear();
    formErrors.clear();
    QApplication::processEvents();
    loggedBefore = logger->Lines().size();
  }

  // Standalone windows, made as the program makes them, with their messages recorded.
  TCalibrForm &Calibr() {
    calibr = std::make_unique<TCalibrForm>();
    calibr->ShowError = [this](const QString &text) { formErrors << text; };
    calibr->Ask = [](const QString &) { return true; };
    // As the INI file gives them by default: the parameter list takes its rows back only all together,
    // and a frame size of 0 would refuse every one.
    ScanUnit.Emissivity = 1.0;
    ScanUnit.ScanWidth = 320;
    ScanUnit.ScanHeight = 120;
    CalibrExpA = 6.0e7;
    CalibrExpB = 3000.0;
    CalibrSignal0 = 1000.0;
    TCalibrationTable &t = calibr->FTable;
    t.Resize(3);
    for (int i = 1; i <= 3; ++i) {
      TCalibrPoint &p = t.FCalibrPoints[static_cast<std::size_t>(i)];
      p.Temperature = 10.0 * i;
      p.RawSignal = 2000 + 1000 * i;
      p.BodyTemperature = 21.5;
    }
    RecomputeNetSignals(t);
    calibr->UpDateAll();
    Activate(*calibr);
    return *calibr;
  }
  TQorCtrl &Qor() {
    qor = std::make_unique<TQorCtrl>();
    QorCtrl = qor.get();
    qor->FShowError = [this](const QString &text) { formErrors << text; };
    Activate(*qor);
    return *qor;
  }
  TFilmProcessForm &Film() {
    film = std::make_unique<TFilmProcessForm>();
    FilmProcessForm = film.get();
    Activate(*film);
    return *film;
  }
  TPaletteForm &Palette() {
    palette = std::make_unique<TPaletteForm>();
    palette->ShowError = [this](QWidget *, const QString &text) { formErrors << text; };
    Activate(*palette);
    return *palette;
  }
  TGraphForm &Graph() {
    graph = std::make_unique<TGraphForm>();
    graph->FProfiles[0] = TProfile(100, 1.0f);
    Activate(*graph);
    graph->DistancePanelClick();
    return *graph;
  }
  TActivateTCPServerForm &Tcp() {
    tcp = std::make_unique<TActivateTCPServerForm>();
    Activate(*tcp);
    tcp->Edit2->setFocus();
    return *tcp;
  }

protected:
  std::unique_ptr<TCalibrForm> calibr;
  std::unique_ptr<TQorCtrl> qor;
  std::unique_ptr<TFilmProcessForm> film;
  std::unique_ptr<TPaletteForm> palette;
  std::unique_ptr<TGraphForm> graph;
  std::unique_ptr<TActivateTCPServerForm> tcp;
  QStringList formErrors;
  qsizetype loggedBefore = 0;
};

using test::TypeInFocus;

QWidget *Focused() {
  return test::FocusInActiveWindow();
}
void KeyInFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  test::ClickKeyInFocus(key, modifiers);
}

// Empties the focused edit as a user does: everything selected, then Backspace.
void ClearEdit() {
  KeyInFocus(Qt::Key_A, Qt::ControlModifier);
  KeyInFocus(Qt::Key_Backspace);
}

// An entry of the table: how to reach it (it returns the widget that must keep the keyboard after a
// refusal) and how the entry is confirmed once the value is typed.
struct Entry {
  const char *Name;
  Outcomes What;
  std::function<QWidget *(TypedNumbers &, TCalidarix &)> Open;
  std::function<void()> Confirm = [] { KeyInFocus(Qt::Key_Return); };
};

// The edit of a value panel, opened by its opener; the second edit of the two-value panel is reached as
// the user does, with Enter in the first.
std::function<QWidget *(TypedNumbers &, TCalidarix &)> SecondEdit(std::function<void(TCalidarix &)> open) {
  return [open](TypedNumbers &, TCalidarix &w) -> QWidget * {
    open(w);
    KeyInFocus(Qt::Key_Return);
    return w.FMeasure.FixedLevel2Edit2;
  };
}

void EnterThenOk() {
  KeyInFocus(Qt::Key_Return); // to the second edit
  KeyInFocus(Qt::Key_Return); // OK
}

// The entries by window, or by part of a window: each group is a test of its own, so that no test
// drives every entry of the program at once.
enum class EntryGroup {
  SetupPanel,
  RangeEntries,
  OneValuePanel,
  TwoValuePanel,
  TwoValuePanelMore,
  HeatPanelAndGraph,
  CalibrationPointsAndCurves,
  CalibrationWholeParameters,
  CalibrationFractionParameters,
  HeadStitchingSettings,
  FilmAlarmsPaletteAndPort,
};

std::vector<Entry> Entries(EntryGroup group) {
  using F = TypedNumbers;
  using W = TCalidarix;
  const auto setupEdit = [](QLineEdit *PanelsState::*edit) {
    return [edit](F &, W &w) -> QWidget * {
      w.FPanels.SetupSB->click();
      (w.FPanels.*edit)->setFocus();
      return w.FPanels.*edit;
    };
  };
  const auto heatEdit = [](QLineEdit *TMeasureState::*edit) {
    return [edit](F &, W &w) -> QWidget * {
      w.HeatSBClick();
      (w.FMeasure.*edit)->setFocus();
      return w.FMeasure.*edit;
    };
  };
  const auto listCell = [](TFormGrid *TCalibrForm::*list, int row) {
    return [list, row](F &f, W &) -> QWidget * {
      TCalibrForm &form = f.Calibr();
      TFormGrid *grid = form.*list;
      grid->setFocus();
      grid->setCurrentCell(row, 1);
      grid->editItem(grid->item(row, 1));
      return grid;
    };
  };
  const auto valuePanel = [](int tag, const char *caption, const char *text) {
    return [=](F &, W &w) -> QWidget * {
      w.OpenValuePanel(tag, QString::fromLatin1(caption), QString::fromLatin1(text));
      return w.FMeasure.FixedLevelEdit;
    };
  };
  const auto valuePanel2 = [](int tag, const char *caption1, const char *caption2) {
    return [=](W &w) {
      w.OpenValue2Panel(tag, QString::fromLatin1(caption1), QString::fromLatin1(caption2), "1", "2");
    };
  };
  const auto emissivity = [](W &w) { w.EmissivityActionExecute(); };
  const auto realTemperature = [](W &w) {
    w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 3, 1});
    w.RealTemperatureActionExecute();
  };
  const auto first = [](std::function<void(W &)> open) {
    return [open](F &, W &w) -> QWidget * {
      open(w);
      return w.FMeasure.FixedLevel2Edit1;
    };
  };
  const auto okButton = [] { QTest::mouseClick(Calidarix->FPanels.SetupOkBtn, Qt::LeftButton); };

  switch (group) {
  case EntryGroup::SetupPanel:
    return {
        // The setup panel: film frames take digits only, the fixed range the characters of a number. A
        // separator typed into a whole-number entry stays, and the check refuses it: never 125.
        {"Film frames", "DDRRRRRR", setupEdit(&PanelsState::FilmFramesEdit)},
        {"Frame time", "RRRRRRRR", setupEdit(&PanelsState::FrameTimeEdit)},
        {"Sum count", "RRRRRRRR", setupEdit(&PanelsState::SumCountEdit)},
        {"Fixed Min", "DDRRRRPR", setupEdit(&PanelsState::FixedMinEdit)},
        {"Fixed Max", "DDRRRRPR", setupEdit(&PanelsState::FixedMaxEdit)},
        {"Limit", "RRRRRRPR", setupEdit(&PanelsState::LimitEdit), okButton}, // Enter does nothing there
    };
  case EntryGroup::RangeEntries:
    return {
        // The range entries take the characters of a number and use each end as its five-character
        // label shows it; a text that is no number gives way to the frame's own end. The thermogram's
        // own rule puts locked ends in order; a re-scale with its lower end above the upper is refused.
        {"Range: upper end", "DDCDDCPD",
         [](F &, W &w) -> QWidget * {
           QTest::mouseClick(w.MaxPanel, Qt::LeftButton);
           return w.MaxEdit;
         }},
        {"Range: lower end", "DDCDDCPD",
         [](F &, W &w) -> QWidget * {
           QTest::mouseClick(w.MinPanel, Qt::LeftButton);
           return w.MinEdit;
         }},
        {"Range: T, upper end", "DDCDDCPD",
         [](F &, W &w) -> QWidget * {
           test::PressKeyWithCodeInFocus(w, Qt::Key_T, KEY_T);
           return w.MaxEdit;
         }},
        {"Range: Alt+T, lower end", "DDUDDCPD",
         [](F &, W &w) -> QWidget * {
           test::PressKeyWithCodeInFocus(w, Qt::Key_T, KEY_T, Qt::AltModifier);
           KeyInFocus(Qt::Key_Return); // the upper end as it opened
           return w.MinEdit;
         }},
    };
  case EntryGroup::OneValuePanel:
    return {
        // The one-value panel in each of its modes.
        {"Fixed Level (Alt+Y)", "RRRRRRPR",
         [](F &, W &w) -> QWidget * {
           test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y, Qt::AltModifier);
           return w.FMeasure.FixedLevelEdit;
         }},
        {"Frame", "CCCRRRPR", valuePanel(2, "Frame", "1")}, // lands on the first or the last frame
        {"Array In Alpha", "RRRRRRPR", valuePanel(3, "Array In Alpha", "8.70")},
        {"Sum Count", "RRRRRRPR", valuePanel(4, "Sum Count:", "4.00")},
        {"Focus (Y with the focus tool)", "RRRRRRPR",
         [](F &, W &w) -> QWidget * {
           w.FFocusTool = true;
           test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y);
           return w.FMeasure.FixedLevelEdit;
         }},
        {"Time Delta (Y)", "RRRRRRPR",
         [](F &, W &w) -> QWidget * {
           test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y);
           return w.FMeasure.FixedLevelEdit;
         }},
        {"Average Value", "RRRRRRPR", valuePanel(7, "Average Value", "20.00")},
    };
  case EntryGroup::TwoValuePanel:
    return {
        // The two-value panel: the emissivity and the ambient temperature are limited by the correction.
        {"Emissivity E:", "CCCRRRPR", first(emissivity), EnterThenOk},
        {"Emissivity Ta:", "CCCRRRPR", SecondEdit(emissivity)},
        {"Frames F1:", "CCCRRRPR", first(valuePanel2(2, "F1:", "F2:")), EnterThenOk},
        {"Frames F2:", "CCCRRRPR", SecondEdit(valuePanel2(2, "F1:", "F2:"))},
        {"T In:", "RRRRRRPR", first(valuePanel2(3, "T In:", "Out:")), EnterThenOk},
        {"Out:", "RRRRRRPR", SecondEdit(valuePanel2(3, "T In:", "Out:"))},
    };
  case EntryGroup::TwoValuePanelMore:
    return {
        {"Hor:", "RRRRRRPR", first(valuePanel2(6, "Hor:", "Lns:")), EnterThenOk},
        {"Lns:", "RRRRRRPR", SecondEdit(valuePanel2(6, "Hor:", "Lns:"))},
        {"Real temperature Tr: (Alt+E)", "RRRRRRPR", first(realTemperature), EnterThenOk},
        {"Real temperature Ta:", "CCCRRRPR", SecondEdit(realTemperature)},
    };
  case EntryGroup::HeatPanelAndGraph:
    return {
        // The heat panel takes digits and the point.
        {"Heat Distance", "DDRRRRPR", heatEdit(&TMeasureState::DistanceEdit)},
        {"Heat Thickness", "RRRRRRPR",
         heatEdit(&TMeasureState::ThicknessEdit)}, // 139 m and 125 m are no wall
        {"Heat Density", "DDRRRRPR", heatEdit(&TMeasureState::DensityEdit)},
        {"Heat SpecificHeat", "DDRRRRPR", heatEdit(&TMeasureState::SpecificHeatEdit)},
        // The graph window's length entry takes digits only.
        {"Graph length", "DDRRRRRR", [](F &f, W &) -> QWidget * { return f.Graph().DistanceEdit; }},
    };
  case EntryGroup::CalibrationPointsAndCurves:
    return {
        // The calibration form: the point grid, the curve list (digits only) and the parameter list.
        {"Calibration T°C", "RRRRRRPR",
         [](F &f, W &) -> QWidget * {
           TCalibrForm &form = f.Calibr();
           form.BeginTemperatureEdit(2);
           return form.CalibrSG;
         }},
        {"Curve Amplification", "DDRRRRRR", listCell(&TCalibrForm::ExpLE, 0)},
        {"Curve Signal0", "DDRRRRPR", listCell(&TCalibrForm::ExpLE, 1)},
        {"Curve Exp_A", "DDRRRRPR", listCell(&TCalibrForm::ExpLE, 2)},
        {"Curve Exp_B", "DDRRRRPR", listCell(&TCalibrForm::ExpLE, 3)},
    };
  case EntryGroup::CalibrationWholeParameters:
    return {
        {"CameraNo", "RRRRRRRR", listCell(&TCalibrForm::ParamsLE, 0)},
        {"CameraType", "RRRRRRRR", listCell(&TCalibrForm::ParamsLE, 1)},
        {"Width", "RRRRRRRR", listCell(&TCalibrForm::ParamsLE, 3)},
        {"Height", "RRRRRRRR", listCell(&TCalibrForm::ParamsLE, 4)},
        {"Set", "RRRRRRRR", listCell(&TCalibrForm::ParamsLE, 5)},
    };
  case EntryGroup::CalibrationFractionParameters:
    return {
        {"ThermoDelta", "RRRRRRPR", listCell(&TCalibrForm::ParamsLE, 6)},
        {"RefPoint", "RRRRRRPR", listCell(&TCalibrForm::ParamsLE, 7)},
        {"Camera Emissivity", "RRRRRRPR", listCell(&TCalibrForm::ParamsLE, 8)},
        {"Camera Ambient", "RRRRRRPR", listCell(&TCalibrForm::ParamsLE, 9)},
    };
  case EntryGroup::HeadStitchingSettings:
    return {
        // The head window's stitching settings take digits; the minus key negates what the row holds, and
        // Enter with nothing typed keeps the value the cell shows.
        {"Stitching Tilt", "DDRRRCRR",
         [](F &f, W &) -> QWidget * {
           TQorCtrl &form = f.Qor();
           form.StitchingSettingsSG->setFocus();
           form.StitchingSettingsSG->setCurrentCell(0, 2);
           return form.StitchingSettingsSG;
         }},
        {"Stitching HorArc", "DDRRRCRR",
         [](F &f, W &) -> QWidget * {
           TQorCtrl &form = f.Qor();
           form.StitchingSettingsSG->setFocus();
           form.StitchingSettingsSG->setCurrentCell(4, 2);
           return form.StitchingSettingsSG;
         }},
        {"Stitching CamPos Top Limit", "DDRRRCRR",
         [](F &f, W &) -> QWidget * {
           TQorCtrl &form = f.Qor();
           form.StitchingSettingsSG->setFocus();
           form.StitchingSettingsSG->setCurrentCell(13, 2);
           return form.StitchingSettingsSG;
         }},
    };
  case EntryGroup::FilmAlarmsPaletteAndPort:
    return {
        // The film review's alarm limits take the characters of a number; empty switches an alarm off.
        {"Alarm T min", "DDRUUCPU",
         [](F &f, W &) -> QWidget * {
           TFilmProcessForm &form = f.Film();
           form.MinEdit->setFocus();
           return form.MinEdit;
         }},
        {"Alarm T max", "DDRUUCPU",
         [](F &f, W &) -> QWidget * {
           TFilmProcessForm &form = f.Film();
           form.MaxEdit->setFocus();
           return form.MaxEdit;
         }},
        // The palette editor limits a colour to 0 .. 255 and keeps the value on entry for what is no
        // number, and says so; Enter goes on to the next edit.
        {"Palette R", "UUUUUUUU",
         [](F &f, W &) -> QWidget * {
           TPaletteForm &form = f.Palette();
           form.Edit1->setFocus();
           return form.Edit1;
         }},
        // The TCP server dialog's port.
        {"TCP port", "RRRRRRRR", [](F &f, W &) -> QWidget * { return f.Tcp().Edit2; }},
    };
  }
  return {};
}

// Every entry of `group` given every value, each in a fresh window.
void DriveEntries(TypedNumbers &f, EntryGroup group) {
  for (const Entry &entry : Entries(group)) {
    ASSERT_EQ(std::strlen(entry.What), std::size(kValues)) << entry.Name;
    for (std::size_t v = 0; v < std::size(kValues); ++v) {
      const QString &value = kValues[v];
      const char outcome = entry.What[v];
      SCOPED_TRACE(std::string(entry.Name) + " <- \"" + value.toStdString() + "\" (" + outcome + ")");
      TCalidarix &w = f.Fresh();
      QWidget *entryWidget = entry.Open(f, w);
      ASSERT_NE(entryWidget, nullptr);
      QWidget *focus = Focused();
      ASSERT_NE(focus, nullptr);
      ASSERT_TRUE(focus == entryWidget || entryWidget->isAncestorOf(focus))
          << "the keyboard is in " << focus->objectName().toStdString();
      // The settings grid has no emptying key: its first digit replaces the cell.
      const auto clear = [] {
        if (!qobject_cast<QTableWidget *>(Focused()))
          ClearEdit();
      };
      const auto typeAndConfirm = [&entry](const QString &text) {
        TypeInFocus(text);
        entry.Confirm();
        QApplication::processEvents();
      };
      clear();
      const State before = f.Snapshot();
      f.Quiet();
      typeAndConfirm(value);

      const State after = f.Snapshot();
      if (outcome == 'P') {
        // The same entry in a fresh window, with the decimal point typed.
        TCalidarix &again = f.Fresh();
        ASSERT_NE(entry.Open(f, again), nullptr);
        clear();
        typeAndConfirm(QString(value).replace(QLatin1Char(','), QLatin1Char('.')));
        const State point = f.Snapshot();
        EXPECT_TRUE(after.SameNumbers(point)) << "comma: " << after.Text() << "\npoint: " << point.Text();
        continue;
      }
      for (const auto &[name, number] : after.Numbers) {
        EXPECT_TRUE(std::isfinite(number)) << name.toStdString() << " = " << number;
        EXPECT_LT(std::fabs(number), 1e16) << name.toStdString() << " = " << number;
      }
      if (outcome == 'R' || outcome == 'U') {
        EXPECT_TRUE(f.MessageSeen()) << "nothing was said";
        EXPECT_EQ(after, before) << "before: " << before.Text() << "\nafter:  " << after.Text();
      }
      if (outcome == 'D') {
        EXPECT_TRUE(f.MessageSeen()) << "a dropped character went unsaid";
      }
      if (outcome == 'R') {
        QWidget *now = Focused();
        EXPECT_TRUE(now && (now == entryWidget || entryWidget->isAncestorOf(now)))
            << "the keyboard went to " << (now ? now->objectName().toStdString() : "nothing");
      }
    }
  }
}

TEST_F(TypedNumbers, TheSetupPanelRefusesOrLimitsWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::SetupPanel);
}

TEST_F(TypedNumbers, TheRangeEntriesRefuseOrLimitWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::RangeEntries);
}

TEST_F(TypedNumbers, TheOneValuePanelRefusesOrLimitsWhatNoThermographerMeansInEachMode) {
  DriveEntries(*this, EntryGroup::OneValuePanel);
}

TEST_F(TypedNumbers, TheTwoValuePanelRefusesOrLimitsWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::TwoValuePanel);
}

TEST_F(TypedNumbers, TheTwoValuePanelsOtherModesRefuseOrLimitWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::TwoValuePanelMore);
}

TEST_F(TypedNumbers, TheHeatPanelAndTheGraphLengthRefuseWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::HeatPanelAndGraph);
}

TEST_F(TypedNumbers, TheCalibrationPointsAndCurvesRefuseWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::CalibrationPointsAndCurves);
}

TEST_F(TypedNumbers, TheCalibrationWholeNumberParametersRefuseWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::CalibrationWholeParameters);
}

TEST_F(TypedNumbers, TheCalibrationFractionParametersRefuseWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::CalibrationFractionParameters);
}

TEST_F(TypedNumbers, TheHeadStitchingSettingsRefuseOrLimitWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::HeadStitchingSettings);
}

TEST_F(TypedNumbers, TheFilmAlarmsPaletteAndServerPortRefuseOrLimitWhatNoThermographerMeans) {
  DriveEntries(*this, EntryGroup::FilmAlarmsPaletteAndPort);
}

} // namespace
} // namespace calidarix
