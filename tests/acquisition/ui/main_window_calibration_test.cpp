#include "acquisition/camera_ini.h"
#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/scanner_exchange.h"
#include "acquisition/ui/calibr_form.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/support/test_support.h"
#include "thermogram/thermogram_globals.h"

#include "tests/acquisition/ui/typing.h"
#include "tests/support/window_manager.h"
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

class CalibrationHotkeys : public test::RealViewWindow {
protected:
  void SetUp() override {
    RealViewWindow::SetUp();
    ResetCameraState();
    ResetCalibrationCurve();
    CreateWindow();
    ShowWindow();
    form = std::make_unique<TCalibrForm>();
    CalibrForm = form.get();
    form->ShowError = [this](const QString &text) { errors << text; };
    form->ModalHook = [this] {
      ++shown;
      if (whileShown)
        whileShown();
    };
    window->FIniFileName = dir.file("Calidarix.ini");
  }
  void TearDown() override {
    CalibrForm = nullptr;
    form.reset();
    RealViewWindow::TearDown();
    ResetCameraState();
    ResetCalibrationCurve();
  }

  // "Calidarix.ini" with set `set` holding points at these raw signals (temperatures 10, 20, ...)
  // and the curve A = 6e7, B = 3000, offset 1000.
  void WriteIni(int set, const std::vector<std::int32_t> &raws, double a = 6.0e7) {
    test::WriteText(dir.file("Calidarix.ini"), "[SETUP]\nCameraNo=7\nWidth=320\nHeight=120\n");
    IniFile ini(dir.file("Calidarix.ini"));
    TCalibrationTable table;
    table.Resize(static_cast<std::int32_t>(raws.size()));
    for (std::size_t i = 0; i < raws.size(); ++i) {
      table.FCalibrPoints[i + 1].RawSignal = raws[i];
      table.FCalibrPoints[i + 1].Temperature = 10.0 * static_cast<double>(i + 1);
    }
    CalibrExpA = a;
    CalibrExpB = 3000.0;
    CalibrSignal0 = 1000.0;
    CalibrAmplification = 4;
    TScanUnit scratch;
    ASSERT_TRUE(SaveCalibrData(&ini, set, scratch, table));
    ResetCalibrationCurve();
  }

  // A uniform thermogram whose temperature equals its raw value, with an area selected.
  void UniformImage(std::uint16_t raw) {
    TDTV &dtv = *CurrentDTV;
    dtv.FHeader.Width = 8;
    dtv.FHeader.Height = 8;
    dtv.FRaw.assign(64, raw);
    dtv.FHeader.Scale = 1.0f;
    dtv.FHeader.Offset = 0.0f;
    window->FMarkers.FCurrentArea.SetRect(TRect{1, 1, 6, 6});
  }

  test::TempDir dir;
  std::unique_ptr<TCalibrForm> form;
  QStringList errors;
  int shown = 0;
  std::function<void()> whileShown;
};

TEST_F(CalibrationHotkeys, BothDoNothingWithoutTheIniFile) {
  ScanRequests.BlindCorrectionOn.Set(false);
  ASSERT_NE(CurrentDTV, nullptr);
  UniformImage(3000);
  window->CtrlAltPointExecute();
  window->CtrlAltCommaExecute();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(form->FTable.FPointCount, 0);
  EXPECT_EQ(form->FIniFile, nullptr);
}

TEST_F(CalibrationHotkeys, PointKeyOpensTheSetOfRangeAndBandAndSelectsItAfterwards) {
  WriteIni(4, {2000, 3000, 5000});
  ScanUnit.CalibrationRange = 1;
  ScanUnit.CalibrationBand = 1;
  whileShown = [this] {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ExpTC->currentIndex(), 4);
    EXPECT_EQ(form->FLoadedTab, 4);
    EXPECT_EQ(form->FTable.FPointCount, 3);
    EXPECT_EQ(form->CalibrSG->rowCount(), 3);
    EXPECT_EQ(ScanUnit.CameraNo, 7);
  };
  window->CtrlAltPointExecute();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(form->isVisible());
  // The set in use now is set 4, in the working values of both kinds.
  EXPECT_EQ(ScanUnit.Working.CurSignal0, 1000.0);
  EXPECT_EQ(ScanUnit.Working.CurAmplification, 4);
  EXPECT_EQ(ScanUnit.Working.CurBand2Signal0, 1000.0);
  EXPECT_EQ(ScanUnit.Working.CurExpA, ScanUnit.Band2Coefficients.Exp2A);
  EXPECT_EQ(ScanUnit.Working.CurBand2ExpB, ScanUnit.Band2Coefficients.Exp2B);
}

TEST_F(CalibrationHotkeys, CommaKeyNeedsBlindCorrectionOffAndASelectedArea) {
  WriteIni(0, {2000, 5000});
  UniformImage(3000);
  ScanRequests.BlindCorrectionOn.Set(true);
  window->CtrlAltCommaExecute();
  EXPECT_EQ(shown, 0);

  ScanRequests.BlindCorrectionOn.Set(false);
  window->FMarkers.FCurrentArea.SetRect(TRect{0, 0, 0, 0});
  window->CtrlAltCommaExecute();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(form->FTable.FPointCount, 0);
}

TEST_F(CalibrationHotkeys, CommaKeyAddsThePointOfTheAreaAtItsSortedPlace) {
  // The equal raw signal goes before the existing point.
  WriteIni(0, {2000, 3000, 5000});
  ScanRequests.BlindCorrectionOn.Set(false);
  ScanUnit.CameraTemperature = 23.5f;
  UniformImage(3000);
  double shownTemperature = 0.0;
  whileShown = [&] {
    ASSERT_EQ(form->FTable.FPointCount, 4);
    const TCalibrPoint &p = form->FTable.FCalibrPoints[2];
    EXPECT_EQ(p.RawSignal, 3000);
    EXPECT_EQ(p.NetSignal, 2000.0);
    EXPECT_FLOAT_EQ(static_cast<float>(p.BodyTemperature), 23.5f);
    shownTemperature = p.Temperature;
    EXPECT_EQ(form->FTable.FCalibrPoints[3].Temperature, 20.0); // the old point 2
    ASSERT_TRUE(form->CalibrSG->Editing());
    EXPECT_EQ(form->CalibrSG->currentRow(), 1);
    EXPECT_EQ(form->CalibrSG->currentColumn(), 3);
    auto *editor = qobject_cast<QLineEdit *>(form->CalibrSG->indexWidget(form->CalibrSG->currentIndex()));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    test::TypeText(editor, "15");
    test::TypeKey(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(form->CalibrSG->Editing());
  };
  window->CtrlAltCommaExecute();
  EXPECT_EQ(shown, 1);
  // The form's curve at the start (offset 1000, A 6e7, B 3000) gave the shown temperature.
  EXPECT_NEAR(shownTemperature, 3000.0 / std::log(6.0e7 / 2000.0) + AbsoluteZero, 1e-3);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 15.0);
  // Closing saved the set with the new point (AutoSave).
  TCalibrationTable stored;
  LoadCalibrData(form->FIniFile.get(), 0, ScanUnit, stored);
  ASSERT_EQ(stored.FPointCount, 4);
  EXPECT_EQ(stored.FCalibrPoints[2].RawSignal, 3000);
  EXPECT_EQ(stored.FCalibrPoints[2].Temperature, 15.0);
}

TEST_F(CalibrationHotkeys, AMeanAtOrBelowTheOffsetGivesTheSmallestNetSignal) {
  WriteIni(0, {2000, 5000});
  ScanRequests.BlindCorrectionOn.Set(false);
  UniformImage(900);
  whileShown = [this] {
    ASSERT_EQ(form->FTable.FPointCount, 3);
    const TCalibrPoint &p = form->FTable.FCalibrPoints[1];
    EXPECT_EQ(p.RawSignal, 900);
    // The point starts at the curve's temperature of the smallest net signal (the refresh then
    // shows the net signal as raw - offset, which the fit refuses, so the curve stays as loaded).
    EXPECT_EQ(CalibrExpA, 6.0e7);
    EXPECT_EQ(p.Temperature, CalibrSignalToTemperature(0.00001));
    EXPECT_LT(p.Temperature, CalibrSignalToTemperature(1.0));
  };
  form->AutoSaveCB->setChecked(false);
  window->CtrlAltCommaExecute();
  EXPECT_EQ(shown, 1);
}

// The new point starts at the temperature the form's curve gives for its signal. Without a curve that
// is absolute zero; where the curve has no answer (a net signal equal to A) the point starts there as
// well, a temperature the fit leaves out until the true one is typed.
TEST_F(CalibrationHotkeys, WhereTheCurveGivesNoTemperatureTheNewPointStartsAtAbsoluteZero) {
  struct Case {
    const char *what;
    double a;
  } const cases[] = {{"no curve", 0.0}, {"a net signal equal to A", 2000.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(0, {2000, 5000}, c.a);
    ScanRequests.BlindCorrectionOn.Set(false);
    UniformImage(3000); // net 2000 above the offset 1000
    whileShown = [this, &c] {
      ASSERT_EQ(form->FTable.FPointCount, 3);
      EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, static_cast<double>(AbsoluteZero));
      EXPECT_EQ(form->CalibrSG->item(1, 3)->text(), QStringLiteral("-273.15"));
      EXPECT_EQ(CalibrExpA, c.a); // the fit leaves such a point out
    };
    form->AutoSaveCB->setChecked(false);
    window->CtrlAltCommaExecute();
    EXPECT_EQ(shown, 1);
    shown = 0;
  }
}

TEST_F(CalibrationHotkeys, RangeEditsPauseRunningAcquisitionCooperatively) {
  // Nothing runs: nothing is asked of any thread.
  window->MaxEditEnter();
  EXPECT_FALSE(ScanRequests.FPauseRequest.Get());
  EXPECT_FALSE(ScanRequests.FSkipNextFrame.Get());

  TScan scan([](MessageId, WPARAM, LPARAM) {}, ScanRequests, ScanUnit);
  Scan = &scan;
  ScanRequests.ScanRunning.Set(true);
  window->MinEditEnter();
  EXPECT_TRUE(ScanRequests.FPauseRequest.Get());
  EXPECT_TRUE(ScanRequests.FSkipNextFrame.Get());
  EXPECT_TRUE(window->FRangeEditPaused);
  // The thread may have dropped the frame meanwhile: the pause is released all the same.
  ScanRequests.FSkipNextFrame.Set(false);
  window->MinEditExit();
  EXPECT_FALSE(ScanRequests.FPauseRequest.Get());
  EXPECT_FALSE(window->FRangeEditPaused);
  // A pause this window did not ask for is not released by leaving an edit.
  scan.SetPause(true);
  window->MaxEditExit();
  EXPECT_TRUE(ScanRequests.FPauseRequest.Get());
  scan.SetPause(false);
  ScanRequests.ScanRunning.Set(false);
  Scan = nullptr;
}

TEST_F(CalibrationHotkeys, TheFormReachesANetworkCameraThroughTheIdleThreadObjectsLink) {
  TCalidarix &w = *window;
  ASSERT_EQ(Scan, nullptr);
  TExchangeLanHost *host = w.CalibrLanHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->LanLink(), nullptr); // no thread object, nothing made without an address

  // Connect makes the thread object, suspended and not started, and opens its link.
  TCameraCommandLink *link = host->EnsureLanLink("127.0.0.1");
  ASSERT_NE(link, nullptr);
  ASSERT_NE(Scan, nullptr);
  EXPECT_FALSE(Scan->Started());
  EXPECT_TRUE(link->Connected());
  EXPECT_EQ(link, &Scan->Link());
  EXPECT_EQ(host->LanLink(), link);
  EXPECT_EQ(host->EnsureLanLink("127.0.0.1"), link); // made once

  // Once acquisition starts, the link is the thread's own.
  Scan->Resume();
  EXPECT_EQ(host->LanLink(), nullptr);
  EXPECT_EQ(host->EnsureLanLink("127.0.0.1"), nullptr);
  w.StopAcquisitionThread();
  EXPECT_EQ(Scan, nullptr);
}

// Runs `hidden` each time `widget` is hidden.
class THideWatch : public QObject {
public:
  THideWatch(QWidget *widget, std::function<void()> hidden) : QObject(widget), hidden_(std::move(hidden)) {
    widget->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Hide)
      hidden_();
    return false;
  }

private:
  std::function<void()> hidden_;
};

// The hotkeys in the program as it runs: the main window active under a window manager, the keys sent
// to the widget that has the keyboard, the form shown modally and typed into once it is active.
class CalibrationHotkeysUnderAWindowManager : public CalibrationHotkeys {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    CalibrationHotkeys::SetUp();
    form->ModalHook = nullptr; // shown as the program shows it
    ScanRequests.BlindCorrectionOn.Set(false);
    ActivateMainWindow();
  }
  void ActivateMainWindow() {
    window->raise();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000)) << "the main window never became active";
  }
  // Each time the form becomes the active window, `whileActive` runs once in it (it types and closes
  // the form); a form still shown 15 s after it appeared is closed so that the modal showing ends.
  void WatchTheForm(std::function<void()> whileActive) {
    auto *watch = new QTimer(window.get());
    auto waited = std::make_shared<QElapsedTimer>();
    auto active = std::make_shared<bool>(false);
    QObject::connect(watch, &QTimer::timeout, watch, [this, waited, active, whileActive] {
      if (!form->isVisible()) {
        *active = false;
        waited->invalidate();
        return;
      }
      if (!waited->isValid())
        waited->start();
      if (QApplication::activeWindow() == form.get() && !*active) {
        *active = true;
        ++activations;
        whileActive();
      } else if (waited->hasExpired(15000)) {
        ADD_FAILURE() << (*active ? "the form stayed open" : "the form was never activated");
        form->close();
      }
    });
    watch->start(20);
    // A form hidden and shown again between two looks of the timer is shown anew.
    new THideWatch(form.get(), [waited, active] {
      *active = false;
      waited->invalidate();
    });
  }
  // Where a key goes: the widget that has the keyboard, else the active window.
  static QWidget *KeyTarget() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  }
  int activations = 0;
};

// The new point's temperature editor, opened before the form is shown, keeps the keyboard when the form
// becomes active: the temperature typed next is the point's, and closing saves it.
TEST_F(CalibrationHotkeysUnderAWindowManager, TheNewPointsTemperatureIsTypedIntoTheActiveForm) {
  WriteIni(0, {2000, 3000, 5000});
  UniformImage(3000);
  bool editorHadTheKeyboard = false;
  WatchTheForm([&editorHadTheKeyboard] {
    QWidget *focus = QApplication::focusWidget();
    editorHadTheKeyboard = focus && focus == CalibrForm->CalibrSG->OpenEditor();
    QTest::keyClicks(focus, QStringLiteral("15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter ends the edit when its turn in the event queue comes.
    EXPECT_TRUE(QTest::qWaitFor([] { return !CalibrForm->CalibrSG->Editing(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the grid's Escape closes the form
  });
  QTest::keyClick(KeyTarget(), Qt::Key_Comma, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(editorHadTheKeyboard);
  ASSERT_EQ(form->FTable.FPointCount, 4);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].RawSignal, 3000);
  EXPECT_EQ(form->FTable.FCalibrPoints[2].Temperature, 15.0);
  // AutoSave wrote it: the file holds the point at the typed temperature.
  const IniFile file(dir.file("Calidarix.ini"));
  EXPECT_EQ(file.ReadInteger("CALIBRATION TABLE", "NumPoints", 0), 4);
  EXPECT_EQ(file.ReadInteger("CALIBRATION TABLE", "D2", 0), 3000);
  EXPECT_EQ(file.ReadFloat("CALIBRATION TABLE", "T2", 0.0), 15.0);
}

// A held hotkey repeats while the form is being opened (its refresh lets events run): the form opens
// once, on the table of the file with the one new point, and Escape closes it for good.
TEST_F(CalibrationHotkeysUnderAWindowManager, AHeldHotkeyOpensTheFormOnce) {
  struct Case {
    const char *what;
    Qt::Key key;
    int points; // afterwards
  } const cases[] = {{"Ctrl+Alt+.", Qt::Key_Period, 2}, {"Ctrl+Alt+,", Qt::Key_Comma, 3}};
  // Escape leaves an open edit, and then closes the form.
  WatchTheForm([] {
    for (int i = 0; i < 2 && CalibrForm->isVisible(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      EXPECT_TRUE(QTest::qWaitFor([] { return !CalibrForm->CalibrSG->Editing(); }, 5000));
    }
  });
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteIni(0, {2000, 5000});
    UniformImage(3000);
    ActivateMainWindow();
    activations = 0;
    // The repeats of the key, queued behind it: each goes to whatever has the keyboard when its turn
    // comes, unless a modal window blocks that window, as the window system's keys do.
    for (int i = 0; i < 3; ++i)
      QMetaObject::invokeMethod(
          window.get(),
          [key = c.key] {
            QWidget *target = KeyTarget();
            const QWidget *modal = QApplication::activeModalWidget();
            if (target && (!modal || target->window() == modal))
              QTest::simulateEvent(target, true, key, Qt::ControlModifier | Qt::AltModifier, QString(), true);
          },
          Qt::QueuedConnection);
    QTest::keyClick(KeyTarget(), c.key, Qt::ControlModifier | Qt::AltModifier);
    QTest::qWait(300); // the repeats, had any of them opened the form again
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(form->FTable.FPointCount, c.points);
  }
}

// Whatever is being typed into the form when it closes is taken before AutoSave writes the file, however
// it closes: Esc, its own close, the window manager's close button, or the main window closing (the
// tray menu's Exit). The next Ctrl+Alt+"." shows it again, read back from the file. The keys go to the
// widget that has the keyboard, as the user types them: the number into "Sectors" without Enter, or
// into the open editor of the parameter list's "Width" row or of the curve list's "Exp_B" row.
TEST_F(CalibrationHotkeysUnderAWindowManager, ClosingTakesWhatIsBeingTypedBeforeAutoSaveWrites) {
  struct Entry {
    const char *what;
    std::function<void(TCalibrForm &)> type;
    const char *key;                                   // of [SETUP]
    double stored;                                     // in the file afterwards
    std::function<QString(const TCalibrForm &)> shown; // by the form opened again
    const char *text;
  };
  // Each key goes to the widget that has the keyboard when it comes.
  const auto typeKeys = [](const QString &text) {
    for (const QChar c : text)
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
  };
  const auto typeInto = [&typeKeys](QWidget *widget, const QPoint &at, const QString &text) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
  };
  const Entry sectors{"\"Sectors\"",
                      [&typeInto](TCalibrForm &f) {
                        typeInto(f.SectorsSE, f.SectorsSE->rect().center(), QStringLiteral("40"));
                        EXPECT_EQ(QApplication::focusWidget(), f.SectorsSE);
                        EXPECT_EQ(f.SectorsSE->text(), "40");
                      },
                      "Sectors",
                      40.0,
                      [](const TCalibrForm &f) { return f.SectorsSE->text(); },
                      "40"};
  // A key typed into a list's value cell opens its editor on what is typed.
  const auto typeIntoRow = [&typeKeys](TFormGrid *list, int row, const QString &text) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row, 1)).center());
    typeKeys(text);
    auto *editor = qobject_cast<QLineEdit *>(list->OpenEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), text);
  };
  const Entry width{"the \"Width\" row",
                    [&typeIntoRow](TCalibrForm &f) { typeIntoRow(f.ParamsLE, 3, QStringLiteral("640")); },
                    "Width",
                    640.0,
                    [](const TCalibrForm &f) { return f.ParamsLE->item(3, 1)->text(); },
                    "640"};
  const Entry expB{"the \"Exp_B\" row",
                   [&typeIntoRow](TCalibrForm &f) { typeIntoRow(f.ExpLE, 3, QStringLiteral("2950")); },
                   "Exp_B",
                   2950.0,
                   [](const TCalibrForm &f) { return f.ExpLE->item(3, 1)->text(); },
                   "2950.0"};
  struct Way {
    const char *what;
    std::function<void()> close;
  };
  const Way esc{"Esc", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }};
  const Way own{"close()", [this] { form->close(); }};
  const Way manager{"the window manager's close button",
                    [this] { EXPECT_TRUE(test::CloseByTheWindowManager(form->winId())); }};
  const Way main{"the main window closing (the tray menu's Exit)", [this] { window->Close1->trigger(); }};
  const std::pair<const Entry &, const Way &> cases[] = {{sectors, esc},  {sectors, own}, {sectors, manager},
                                                         {sectors, main}, {width, own},   {width, manager},
                                                         {width, main},   {expB, manager}};

  std::function<void()> inTheForm;
  WatchTheForm([&inTheForm] { inTheForm(); });
  const QRect placed = window->geometry();
  for (const auto &closing : cases) {
    const Entry &entry = closing.first;
    const Way &way = closing.second;
    SCOPED_TRACE(std::string(entry.what) + " closed by " + way.what);
    // One point: the curve is the one typed, not fitted to the points.
    WriteIni(0, {2000});
    ActivateMainWindow();
    inTheForm = [&, this] {
      entry.type(*form);
      way.close();
    };
    QTest::keyClick(KeyTarget(), Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, 10000));
    const IniFile file(dir.file("Calidarix.ini"));
    EXPECT_EQ(file.ReadFloat(kSetupSection, entry.key, -1.0), entry.stored);

    if (!window->isVisible()) {
      window->setGeometry(placed);
      ShowWindow();
    }
    ActivateMainWindow();
    QString shown;
    inTheForm = [&, this] {
      shown = entry.shown(*form);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // the grid's Escape closes the form
    };
    QTest::keyClick(KeyTarget(), Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(shown, entry.text);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
} // namespace calidarix
