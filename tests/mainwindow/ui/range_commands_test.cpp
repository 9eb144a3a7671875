#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/signal_model.h"
#include "analysis/markers.h"
#include "mainwindow/ui/thermogram_view.h"
#include "platform/messages.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/key_events.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <limits>
#include <memory>
#include <string>
#include <tuple>

namespace calidarix {
namespace {

class RangeCommands : public test::RealViewWindow {
protected:
  // The window as the program starts it, showing a 4 x 2 frame of 0.01 degree per raw step from 0
  // degrees (the whole scale 0 .. 655.35) with pixels from 10 to 50 degrees.
  TCalidarix &Start() {
    TearDown();
    CreateWindow();
    ShowWindow();
    TDTV &dtv = *CurrentDTV;
    test::SetTenToFiftyDegreeFrame(dtv);
    dtv.SetAspect(2.0);
    dtv.FRangeLocked = false;
    dtv.UpdateStatistics();
    window->LockSB->setChecked(false);
    window->ChangeDTV(false);
    return *window;
  }

  static void Click(QWidget *widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }

  static void Key(QWidget *widget, int key, const QString &text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
  }

  // Replaces the edit's text by typing, then ends with Enter (or the given key).
  static void Type(QLineEdit *edit, const QString &text, int end = Qt::Key_Return) {
    edit->selectAll();
    Key(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    for (QChar c : text) {
      const int key = c.isDigit() ? Qt::Key_0 + c.digitValue()
                      : c == '-'  ? int(Qt::Key_Minus)
                      : c == '.'  ? int(Qt::Key_Period)
                      : c == ','  ? int(Qt::Key_Comma)
                                  : int(Qt::Key_A) + (c.toUpper().unicode() - 'A');
      Key(edit, key, QString(c));
    }
    if (end)
      Key(edit, end);
  }

  // A key pressed and let go where the keyboard delivers it: on the focus widget, or on the active
  // window itself while none of its widgets has the focus.
  static void KeyToFocus(int key, const QString &text = QString()) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
      focus = QApplication::activeWindow();
    ASSERT_NE(focus, nullptr) << "no window is active";
    test::TypeKey(focus, key, text);
  }

  // Types a number into whatever has the focus.
  static void TypeToFocus(const QString &number) {
    for (QChar c : number) {
      const int key = c.isDigit() ? Qt::Key_0 + c.digitValue()
                      : c == '-'  ? int(Qt::Key_Minus)
                                  : int(Qt::Key_Period);
      KeyToFocus(key, QString(c));
    }
  }
};

TEST_F(RangeCommands, ClickingTheUpperPanelAndTypingLocksTheRangeFromTheLowerEndShown) {
  TCalidarix &w = Start();
  test::ActivateWindow(w);
  ASSERT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
  ASSERT_EQ(w.PalMinLabel->text(), "0");
  QTest::mouseClick(w.PalMaxLabel, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
  EXPECT_EQ(w.MaxEdit->text(), "50.00") << "the frame's own maximum";
  EXPECT_FALSE(w.MinEdit->isVisible());
  QTest::mouseClick(w.MinPanel, Qt::LeftButton);
  EXPECT_FALSE(w.MinEdit->isVisible()) << "one edit at a time";

  w.MaxEdit->selectAll();
  TypeToFocus(QStringLiteral("3"));
  KeyToFocus(Qt::Key_X, QStringLiteral("x")); // letters do not reach the edit
  TypeToFocus(QStringLiteral("5"));
  KeyToFocus(Qt::Key_Return);
  EXPECT_FALSE(w.MaxEdit->isVisible());
  const TDTV &dtv = *CurrentDTV;
  EXPECT_TRUE(dtv.FRangeLocked);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_DOUBLE_EQ(dtv.LockMax, 35.0);
  EXPECT_DOUBLE_EQ(dtv.LockMin, 0.0);
  EXPECT_EQ(w.PalMaxLabel->text(), "35");
  EXPECT_EQ(w.PalMinLabel->text(), "0");
  EXPECT_EQ(w.PalEndLabel->text(), "35") << "the palette window's temperatures follow the range";
  EXPECT_EQ(w.PalBegLabel->text(), "0");

  // A typed value is used as its label shows it: cut to five characters, a "." left last dropped.
  const std::pair<const char *, double> typed[] = {{"123.456", 123.4}, {"1234.5", 1234.0}, {"-0.125", -0.12}};
  for (auto [text, used] : typed) {
    SCOPED_TRACE(text);
    QTest::mouseClick(w.MaxPanel, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
    w.MaxEdit->selectAll();
    TypeToFocus(QString::fromLatin1(text));
    KeyToFocus(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, used);
  }
  QTest::mouseClick(w.MaxPanel, Qt::LeftButton);
  EXPECT_EQ(w.MaxEdit->text(), "-0.12") << "the locked range, with two decimals";

  // Esc leaves everything as it was.
  w.MaxEdit->selectAll();
  TypeToFocus(QStringLiteral("77"));
  KeyToFocus(Qt::Key_Escape);
  EXPECT_FALSE(w.MaxEdit->isVisible());
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, -0.12);
}

TEST_F(RangeCommands, BothEndsTypedInTurnLockTheRangeOrReScaleTheThermogram) {
  TCalidarix &w = Start();
  w.OpenRangeEntry(false);
  EXPECT_EQ(w.MaxEdit->text(), "655.35") << "the temperature of raw 65535";
  EXPECT_EQ(w.MinEdit->text(), "0.00");
  Type(w.MaxEdit, "40");
  EXPECT_FALSE(CurrentDTV->FRangeLocked) << "nothing is applied before the lower end";
  ASSERT_TRUE(w.MinEdit->isVisible());
  Type(w.MinEdit, "-5.25");
  EXPECT_EQ(w.KeyLabel->text(), "13");
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, -5.25);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 40.0);
  EXPECT_EQ(w.PalMinLabel->text(), "-5.25");

  // Re-scaling: raw 0 becomes the lower and raw 65535 the upper end; the range stays unlocked.
  w.LockSB->click();
  ASSERT_FALSE(CurrentDTV->FRangeLocked);
  w.OpenRangeEntry(true);
  Type(w.MaxEdit, "100");
  Type(w.MinEdit, "0");
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_NEAR(CurrentDTV->RawToTemperature(65535), 100.0, 1e-4);
  EXPECT_NEAR(CurrentDTV->RawToTemperature(0), 0.0, 1e-9);
  EXPECT_EQ(w.PalMaxLabel->text(), "100");

  // A panel click afterwards is single entry in the mode last chosen.
  Click(w.MaxPanel);
  Type(w.MaxEdit, "200");
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_NEAR(CurrentDTV->RawToTemperature(65535), 200.0, 1e-3);
}

TEST_F(RangeCommands, ARangeEntryConfirmedAsItOpenedTakesTheEndsAsTheLabelsShowThem) {
  TCalidarix &w = Start();
  test::ActivateWindow(w);
  ASSERT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
  // Ends typed with two decimals are used as their five characters show them.
  KeyToFocus(Qt::Key_T, QStringLiteral("t"));
  ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
  w.MaxEdit->selectAll();
  TypeToFocus(QStringLiteral("123.45"));
  KeyToFocus(Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), w.MinEdit);
  w.MinEdit->selectAll();
  TypeToFocus(QStringLiteral("-12.34"));
  KeyToFocus(Qt::Key_Return);
  const TDTV &dtv = *CurrentDTV;
  ASSERT_TRUE(dtv.FRangeLocked);
  EXPECT_DOUBLE_EQ(dtv.LockMax, 123.4);
  EXPECT_DOUBLE_EQ(dtv.LockMin, -12.3);
  EXPECT_EQ(w.PalMaxLabel->text(), "123.4");
  EXPECT_EQ(w.PalMinLabel->text(), "-12.3");

  // Confirmed as it opened, such a range stays.
  KeyToFocus(Qt::Key_T, QStringLiteral("t"));
  EXPECT_EQ(w.MaxEdit->text(), "123.40");
  KeyToFocus(Qt::Key_Return);
  KeyToFocus(Qt::Key_Return);
  EXPECT_FALSE(w.MinEdit->isVisible());
  EXPECT_DOUBLE_EQ(dtv.LockMax, 123.4);
  EXPECT_DOUBLE_EQ(dtv.LockMin, -12.3);

  // The lock button freezes the whole raw scale, 0 .. 655.35; confirmed, the upper end becomes the
  // 655.3 its label shows.
  w.LockSB->click();
  w.LockSB->click();
  ASSERT_NEAR(dtv.LockMax, 655.35, 1e-4);
  KeyToFocus(Qt::Key_T, QStringLiteral("t"));
  KeyToFocus(Qt::Key_Return);
  KeyToFocus(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(dtv.LockMax, 655.3);
  EXPECT_DOUBLE_EQ(dtv.LockMin, 0.0);
}

TEST_F(RangeCommands, ATextThatIsNoNumberGivesWayToTheFramesOwnEndAndRescalingRefusesAnUnsoundRange) {
  struct Case {
    bool rescale;
    const char *max;
    const char *min;
    bool applied;
    double lo; // the range in force afterwards
    double hi;
  };
  const Case cases[] = {
      {true, "10", "20", false, 0.0, 655.35},     // the lower end above the upper when re-scaling
      {false, "30", "30", true, 30.0, 31.0},      // equal ends get one degree
      {true, "30", "30", true, 30.0, 31.0},       // the scale never becomes 0
      {false, "10", "-300", true, -273.15, 10.0}, // nothing below absolute zero
      {true, "10", "-300", true, -273.15, 10.0},  // re-scaling neither
      {false, "-", "20", true, 20.0, 50.0},       // not a number: the frame's own maximum, silently
      {false, "40", "1-2", true, 10.0, 40.0},     // not a number: the frame's own minimum, silently
      {false, "", "", true, 10.0, 50.0},          // nothing typed: the frame's own ends
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.max) + " / " + c.min + (c.rescale ? " re-scaling" : ""));
    TCalidarix &v = Start();
    test::ActivateWindow(v);
    ASSERT_EQ(QApplication::activeWindow(), &v) << "the window system did not activate the window";
    test::PressKeyWithCodeInFocus(v, Qt::Key_T, KEY_T, c.rescale ? Qt::AltModifier : Qt::NoModifier);
    ASSERT_EQ(QApplication::focusWidget(), v.MaxEdit);
    Type(v.MaxEdit, c.max);
    ASSERT_EQ(QApplication::focusWidget(), v.MinEdit);
    Type(v.MinEdit, c.min);
    EXPECT_FALSE(v.MaxEdit->isVisible() || v.MinEdit->isVisible());
    const TDTV &dtv = *CurrentDTV;
    if (c.rescale || !c.applied) {
      EXPECT_FALSE(dtv.FRangeLocked);
      EXPECT_FALSE(v.LockSB->isChecked());
      EXPECT_NEAR(dtv.RawToTemperature(0), c.lo, 1e-4);
      EXPECT_NEAR(dtv.RawToTemperature(65535), c.hi, 1e-3);
    } else {
      EXPECT_TRUE(dtv.FRangeLocked);
      EXPECT_NEAR(dtv.LockMin, c.lo, 1e-5);
      EXPECT_NEAR(dtv.LockMax, c.hi, 1e-5);
    }
    if (c.applied) {
      EXPECT_TRUE(v.FStatusNotice.isEmpty()) << v.FStatusNotice.toStdString();
    } else {
      EXPECT_TRUE(v.FStatusNotice.contains("cannot be shown")) << v.FStatusNotice.toStdString();
      EXPECT_EQ(v.PalMinLabel->text(), "0") << "the labels show the range in force again";
      EXPECT_EQ(v.PalMaxLabel->text(), "655.3");
    }
  }
}

TEST_F(RangeCommands, ATypedLockedRangeGoesToTheThermogramsOwnRangeRule) {
  // Ends the wrong way round, equal, below absolute zero: the panels take what the thermogram's
  // SetTemperatureRange makes of them, and refuse only what it refuses.
  const std::pair<const char *, const char *> cases[] = {
      {"30", "40"}, {"5", "10"}, {"30", "30"}, {"10", "-300"}, {"-250", "-280"}, {"20", "10"},
  };
  for (auto [max, min] : cases) {
    SCOPED_TRACE(std::string(max) + " / " + min);
    Start().OpenRangeEntry(false);
    Type(window->MaxEdit, max);
    Type(window->MinEdit, min);
    TDTV rule;
    rule.ResetHeader();
    const bool accepted = rule.SetTemperatureRange(false, std::stod(min), std::stod(max));
    const TDTV &dtv = *CurrentDTV;
    EXPECT_EQ(dtv.FRangeLocked, accepted);
    EXPECT_EQ(window->LockSB->isChecked(), accepted);
    if (accepted) {
      EXPECT_DOUBLE_EQ(dtv.LockMin, rule.LockMin);
      EXPECT_DOUBLE_EQ(dtv.LockMax, rule.LockMax);
      EXPECT_TRUE(window->FStatusNotice.isEmpty()) << window->FStatusNotice.toStdString();
    } else {
      EXPECT_TRUE(window->FStatusNotice.contains("cannot be shown")) << window->FStatusNotice.toStdString();
      EXPECT_EQ(window->PalMinLabel->text(), "0") << "the labels show the range in force again";
      EXPECT_EQ(window->PalMaxLabel->text(), "655.3");
    }
  }
}

TEST_F(RangeCommands, TheRangeEditsTakeOnlyTheCharactersOfANumber) {
  TCalidarix &w = Start();
  test::ActivateWindow(w);
  ASSERT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
  QTest::mouseClick(w.MaxPanel, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
  w.MaxEdit->selectAll();
  for (QChar c : QStringLiteral("3e5,5")) {
    const int key = c == 'e' ? int(Qt::Key_E) : c == ',' ? int(Qt::Key_Comma) : Qt::Key_0 + c.digitValue();
    KeyToFocus(key, QString(c));
  }
  EXPECT_EQ(w.MaxEdit->text(), "35.5") << "a typed comma is the decimal point";
  KeyToFocus(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 35.5);

  // Pasted text that is no number ("," is no decimal point there) gives way to the frame's own maximum.
  QTest::mouseClick(w.MaxPanel, Qt::LeftButton);
  w.MaxEdit->setText(QStringLiteral("36,5"));
  KeyToFocus(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 50.0);
  EXPECT_EQ(w.PalMaxLabel->text(), "50");
}

TEST_F(RangeCommands, EscInTheLowerEditKeepsTheRangeAndShowsTheFrameMaximum) {
  TCalidarix &w = Start();
  Click(w.MinimumLabel);
  ASSERT_TRUE(w.MinEdit->isVisible());
  EXPECT_EQ(w.MinEdit->text(), "10.00");
  Type(w.MinEdit, "5", Qt::Key_Escape);
  EXPECT_FALSE(w.MinEdit->isVisible());
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_EQ(w.KeyLabel->text(), "27");
  EXPECT_EQ(w.findChild<QLabel *>("MaxLabel")->text(), "50.00");

  // Both ends in turn: the upper end typed and confirmed, then Esc on the lower one. Nothing was
  // applied, so the panels go on showing the range in force, not the upper end typed.
  test::ActivateWindow(w);
  ASSERT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
  w.SetTempRange(20.0, 40.0);
  ASSERT_EQ(w.PalMaxLabel->text(), "40");
  KeyToFocus(Qt::Key_T, QStringLiteral("t"));
  ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
  TypeToFocus(QStringLiteral("30"));
  KeyToFocus(Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), w.MinEdit);
  EXPECT_EQ(w.PalMaxLabel->text(), "30") << "the upper end typed, shown while the lower one is asked for";
  KeyToFocus(Qt::Key_Escape);
  EXPECT_FALSE(w.MinEdit->isVisible());
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 40.0);
  EXPECT_EQ(w.PalMaxLabel->text(), "40");
  EXPECT_EQ(w.PalMinLabel->text(), "20");
  w.LockSB->click();

  // The lower end alone keeps the upper end shown.
  Click(w.MinPanel);
  Type(w.MinEdit, "12");
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 12.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 655.3) << "the upper end as its label shows it";
}

TEST_F(RangeCommands, TheLockButtonReleasesAndFreezesTheRange) {
  TCalidarix &w = Start();
  w.SetTempRange(20.0, 30.0);
  ASSERT_TRUE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMaxLabel->text(), "30");

  EXPECT_EQ(w.PalEndLabel->text(), "30");
  w.LockSB->click();
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_EQ(w.PalMinLabel->text(), "0");
  EXPECT_EQ(w.PalMaxLabel->text(), "655.3");
  EXPECT_EQ(w.PalEndLabel->text(), "655.3");

  w.LockSB->click();
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 0.0);
  EXPECT_NEAR(CurrentDTV->LockMax, 655.35, 1e-4);

  // A thermogram without a usable temperature scale is not locked to it.
  w.LockSB->click();
  CurrentDTV->FHeader.Scale = std::numeric_limits<float>::infinity();
  w.LockSB->click();
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_FALSE(w.LockSB->isChecked());
}

TEST_F(RangeCommands, WhileAFilmIsRecordedTheLockButtonKeepsTheRangeLocked) {
  TCalidarix &w = Start();
  TScan scan([](MessageId, WPARAM, LPARAM) {}, ScanRequests, ScanUnit);
  Scan = &scan;
  fakes.acquisition->scanRunning = true;
  fakes.acquisition->filmRecording = true;
  w.SetTempRange(20.0, 30.0);
  EXPECT_TRUE(w.LockSB->isChecked());
  QTest::mouseClick(w.LockSB, Qt::LeftButton);
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 20.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 30.0);

  // Once the film is finished the button releases the range again.
  fakes.acquisition->filmRecording = false;
  QTest::mouseClick(w.LockSB, Qt::LeftButton);
  EXPECT_FALSE(w.LockSB->isChecked());
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  Scan = nullptr;
}

TEST_F(RangeCommands, WhileADualBandCameraScansBothBandsShareTheWidestRange) {
  fakes.acquisition->cameraType = 64;
  TCalidarix &w = Start();
  ASSERT_TRUE(BandDTV35 && BandDTV812);
  fakes.acquisition->scanRunning = true;
  for (auto [band, lo, hi] :
       {std::tuple{BandDTV35.get(), 10.0, 50.0}, std::tuple{BandDTV812.get(), 15.0, 60.0}}) {
    band->ResetHeader();
    band->FHeader.Offset = static_cast<float>(lo);
    band->FHeader.Scale = static_cast<float>((hi - lo) / 65535.0);
  }
  w.LockSB->click();
  for (const TDTV *band : {BandDTV35.get(), BandDTV812.get()}) {
    EXPECT_TRUE(band->FRangeLocked);
    EXPECT_NEAR(band->LockMin, 10.0, 1e-4);
    EXPECT_NEAR(band->LockMax, 60.0, 1e-3);
  }
  EXPECT_TRUE(w.LockSB->isChecked());

  // Without their band thermograms the camera's lock falls back to the thermogram shown.
  BandDTV35.reset();
  w.LockSB->setChecked(false);
  CurrentDTV->FRangeLocked = false;
  w.LockSB->click();
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_TRUE(w.LockSB->isChecked());

  // While scanning a typed range is locked in re-scale mode too.
  w.OpenRangeEntry(true);
  Type(w.MaxEdit, "45");
  Type(w.MinEdit, "25");
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 25.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 45.0);
  EXPECT_NEAR(CurrentDTV->RawToTemperature(65535), 45.0, 1e-4);
}

TEST_F(RangeCommands, WhileAParallelPortCameraScansItsLevelAndRangeFollowTheTypedRange) {
  const auto restore = qScopeGuard([] { ResetCameraState(); });
  struct Case {
    int cameraType;
    bool scanning;
    bool follows;
  };
  for (const Case &c : {Case{8, true, true}, Case{8, false, false}, Case{16, true, false}}) {
    SCOPED_TRACE(testing::Message() << "type " << c.cameraType << ", scanning " << c.scanning);
    fakes.acquisition->cameraType = c.cameraType;
    TCalidarix &w = Start();
    test::ActivateWindow(w);
    ASSERT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
    fakes.acquisition->scanRunning = c.scanning;
    fakes.acquisition->calls.clear();
    ScanUnit.KLevel = 16.0;
    ScanUnit.Level = 190;
    ScanUnit.Range = 40;
    KeyToFocus(Qt::Key_T, QStringLiteral("t"));
    ASSERT_EQ(QApplication::focusWidget(), w.MaxEdit);
    TypeToFocus(QStringLiteral("40"));
    KeyToFocus(Qt::Key_Return);
    TypeToFocus(QStringLiteral("20"));
    KeyToFocus(Qt::Key_Return);
    ASSERT_TRUE(CurrentDTV->FRangeLocked);
    if (!c.follows) {
      EXPECT_EQ(ScanUnit.Level, 190);
      EXPECT_EQ(ScanUnit.Range, 40);
      EXPECT_FALSE(fakes.acquisition->calls.join(' ').contains("RequestLevelRange"));
      continue;
    }
    // The range for the span 20 .. 40, the level for its middle, 30 degrees.
    const TLptConverters expected = LptConvertersForRange(ScanUnit, 20.0, 40.0, 30.0);
    EXPECT_EQ(ScanUnit.Level, expected.Level);
    EXPECT_EQ(ScanUnit.Range, expected.Range);
    EXPECT_NE(std::pair(ScanUnit.Level, ScanUnit.Range), (std::pair<std::uint8_t, std::uint8_t>(190, 40)));
    EXPECT_TRUE(fakes.acquisition->calls.contains(
        QStringLiteral("RequestLevelRange(%1, %2)").arg(expected.Level).arg(expected.Range)))
        << fakes.acquisition->calls.join(' ').toStdString();
  }
}

TEST_F(RangeCommands, TheCropButtonZoomsToTheAreaAndThenBackToTheWholeFrame) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  dtv.FHeader.Width = 320;
  dtv.FHeader.Height = 240;
  dtv.FRaw.assign(320 * 240, 1000);
  dtv.SetAspect(320.0 / 240.0);
  w.FitImageLayout(TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, true);
  const double fitted = dtv.FZoom;
  w.FMarkers.FCurrentArea.SetRect(TRect{10, 10, 50, 40});
  w.CropSB->click();
  EXPECT_GT(dtv.FZoom, fitted * 4) << "a 40 x 30 area fills the box";
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsAllZero());
  EXPECT_FALSE(w.FZoomFitted);
  w.CropSB->click();
  EXPECT_DOUBLE_EQ(dtv.FZoom, fitted);
  EXPECT_TRUE(w.FZoomFitted);
}

} // namespace
} // namespace calidarix
