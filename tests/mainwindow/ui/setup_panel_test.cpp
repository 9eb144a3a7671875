// The setup panel as the user drives it: opening it from the button and the menu, confirming with OK
// or Enter, a bad edit that keeps everything as it was, Cancel, the language switch both ways, and the
// small commands beside it (info panel layouts, the fixed-level spin panels, ping, resolution switch).

#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTime>
#include <QToolButton>

namespace calidarix {
namespace {

using test::FileWindow;

class SetupPanel : public FileWindow {
protected:
  // Opens the panel the way the user does, with a click on the setup button. First it gives the
  // current thermogram a sum count of 4, so the sum count edit is filled with a value that OK
  // accepts.
  TCalidarix &Open() {
    TCalidarix &w = Start();
    CurrentDTV->SumCount = 4; // as the registry's default gives it
    w.FPanels.SetupSB->click();
    return w;
  }
  // Finds a checkbox among the window's children by its object name and returns null when no child
  // has that name.
  QCheckBox *Box(const char *name) { return window->findChild<QCheckBox *>(name); }
  // Short access to the panel state, which holds the setup edits, buttons and flags these tests
  // read.
  PanelsState &P() { return window->FPanels; }
};

// The panel reads its values when it opens, so they are set before the click. Whole numbers appear
// without decimals (120 as "120") and fractions keep only the digits they need (20.5 as "20.5",
// 45.25 as "45.25").
TEST_F(SetupPanel, OpensFromTheButtonFilledFromTheSettingsAndClosesAgain) {
  TCalidarix &w = Start();
  w.FRegistrySettings.FilmFrames = 120;
  w.FRegistrySettings.FrameTime = 40;
  // The count is the thermogram's (a panorama sets its own), not the one stored in the registry.
  w.FRegistrySettings.SumCount = 4;
  CurrentDTV->SumCount = 8;
  w.FRegistrySettings.FixedMin = 20.5;
  w.FRegistrySettings.FixedMax = 36;
  w.FLimit = 45.25;
  w.FIsReadDTI = true;
  w.FPanels.SetupSB->click();
  ASSERT_TRUE(w.SetupPanel->isVisible());
  EXPECT_TRUE(P().SetupSB->isChecked());
  EXPECT_EQ(w.SetupPanel->pos(), QPoint(4, 4));
  EXPECT_EQ(P().FilmFramesEdit->text(), "120");
  EXPECT_EQ(P().FrameTimeEdit->text(), "40");
  EXPECT_EQ(P().SumCountEdit->text(), "8");
  EXPECT_EQ(P().FixedMinEdit->text(), "20.5");
  EXPECT_EQ(P().FixedMaxEdit->text(), "36");
  EXPECT_EQ(P().LimitEdit->text(), "45.25");
  EXPECT_TRUE(Box("ReadDTICB")->isChecked());
  EXPECT_FALSE(P().VideoSetupSB->isEnabled());

  // A second click on the checked button closes the panel and unchecks the button. The Setup1 menu
  // action then opens the panel again on its own.
  w.FPanels.SetupSB->click();
  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_FALSE(P().SetupSB->isChecked());
  w.findChild<QAction *>("Setup1")->trigger();
  EXPECT_TRUE(w.SetupPanel->isVisible());
}

// Every edit and tick is changed before a single OK, and all of them must land together. Two
// bounds of 30 become 30 and 31, and a limit of 0 leaves the alarm off.
TEST_F(SetupPanel, OkAppliesEveryValueAndStoresTheSettings) {
  TCalidarix &w = Open();
  P().FilmFramesEdit->setText("500");
  P().FrameTimeEdit->setText("25");
  P().SumCountEdit->setText("16");
  P().FixedMinEdit->setText("30");
  P().FixedMaxEdit->setText("30");
  P().LimitEdit->setText("0");
  // Index 1 of the points list is checked below as a points count of 1 in the measurement state.
  P().PointsCB->setCurrentIndex(1);
  Box("AutoSaveCB")->setChecked(true);
  Box("FullScreenCB")->setChecked(true);
  Box("IntegerCB")->setChecked(true);
  Box("FixedRangeCB")->setChecked(true);
  Box("AutoIsothermCB")->setChecked(true);
  Box("BigButtonsCB")->setChecked(true);
  Box("NightModeCB")->setChecked(true);
  Box("MenuVisibleCB")->setChecked(true);
  // The count is read just before OK, so the check below sees only the one registration that OK
  // itself makes.
  const int registered = fakes.settings->registered;
  P().SetupOkBtn->click();

  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_FALSE(P().SetupSB->isChecked());
  EXPECT_EQ(w.FRegistrySettings.FilmFrames, 500);
  EXPECT_EQ(w.FRegistrySettings.FrameTime, 25);
  EXPECT_EQ(CurrentDTV->SumCount, 16);
  EXPECT_EQ(w.FRegistrySettings.FixedMin, 30.0);
  EXPECT_EQ(w.FRegistrySettings.FixedMax, 31.0); // equal bounds: one degree wide
  EXPECT_FALSE(w.FLimitOn);
  EXPECT_EQ(w.FMeasure.FPointsCount, 1);
  EXPECT_TRUE(w.isAutoSave);
  EXPECT_TRUE(w.FIsInteger);
  EXPECT_TRUE(w.FIsFixedRange);
  EXPECT_TRUE(CurrentDTV->isIsoAuto);
  EXPECT_TRUE(w.FIsBigButtons);
  // Big buttons take the place of the tool panel, so one is shown and the other hidden. Unticking
  // the box in the second round swaps them back.
  EXPECT_TRUE(w.BigButtonsPanel->isVisible());
  EXPECT_FALSE(w.ToolPanel->isVisible());
  EXPECT_TRUE(w.FIsNightMode);
  EXPECT_EQ(w.FMinPanelColor, QColor(96, 96, 127));
  // Full screen waits for the next start.
  EXPECT_TRUE(w.FIsFullScreen);
  EXPECT_FALSE(w.FullScreenOn);
  EXPECT_EQ(fakes.settings->registered, registered + 1);

  // Reversed bounds are swapped; any limit but 0 switches the alarm on.
  w.SetupSBClick();
  P().FixedMinEdit->setText("40");
  P().FixedMaxEdit->setText("25");
  P().LimitEdit->setText("38.5");
  Box("BigButtonsCB")->setChecked(false);
  P().SetupOkBtn->click();
  EXPECT_EQ(w.FRegistrySettings.FixedMin, 25.0);
  EXPECT_EQ(w.FRegistrySettings.FixedMax, 40.0);
  EXPECT_TRUE(w.FLimitOn);
  EXPECT_EQ(w.FLimit, 38.5);
  EXPECT_TRUE(w.ToolPanel->isVisible());
  EXPECT_FALSE(w.BigButtonsPanel->isVisible());
}

// Unlike a sum count of 0, which the bad edit test shows refused, a film length of 0 passes OK
// without an error and is stored as it is.
TEST_F(SetupPanel, AFilmLengthOfZeroMeansNoLimitAndIsKept) {
  TCalidarix &w = Start();
  CurrentDTV->SumCount = 4;
  w.FRegistrySettings.FilmFrames = 0;
  w.FPanels.SetupSB->click();
  ASSERT_EQ(P().FilmFramesEdit->text(), "0");
  P().SetupOkBtn->click();
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_EQ(w.FRegistrySettings.FilmFrames, 0);
}

// Real press and release events go through the button's own mouse handling, where click() would
// skip it. The two rounds show that after OK has closed the panel, one click opens it again and
// does not just uncheck the button.
TEST_F(SetupPanel, OneClickOnSetReopensThePanelAfterOk) {
  TCalidarix &w = Start();
  CurrentDTV->SumCount = 4;
  const auto click = [](QWidget *button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      // The press carries the left button as held, and the release carries no held button, as a
      // real release does.
      QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(button, &event);
    }
  };
  for (int round = 0; round < 2; ++round) {
    click(P().SetupSB);
    ASSERT_TRUE(w.SetupPanel->isVisible()) << "round " << round;
    click(P().SetupOkBtn);
    EXPECT_FALSE(w.SetupPanel->isVisible());
    EXPECT_FALSE(P().SetupSB->isChecked());
  }
}

TEST_F(SetupPanel, ABadEditIsNamedAndNothingIsApplied) {
  TCalidarix &w = Open();
  // Copies of the state before OK. They show that none of the edits is applied, valid ones
  // included (film length 777, limit 12, the language index and the tick), while the sum count of
  // 0 is refused.
  const RegistrySettings before = w.FRegistrySettings;
  const int sumCount = CurrentDTV->SumCount;
  const int registered = fakes.settings->registered;
  P().FilmFramesEdit->setText("777");
  P().SumCountEdit->setText("0");
  P().LimitEdit->setText("12");
  w.LanguageCB->setCurrentIndex(1);
  Box("IntegerCB")->setChecked(true);
  P().SetupOkBtn->click();

  ASSERT_EQ(dialogs->Errors.size(), 1);
  // The message joins the field's label to the accepted range, and the upper bound is the largest
  // 32-bit integer.
  EXPECT_EQ(dialogs->Errors[0], "Sum count: Enter a whole number from 1 to 2147483647");
  EXPECT_TRUE(w.SetupPanel->isVisible());
  EXPECT_EQ(w.FRegistrySettings.FilmFrames, before.FilmFrames);
  EXPECT_EQ(CurrentDTV->SumCount, sumCount);
  EXPECT_EQ(w.FLimit, 0.0);
  EXPECT_EQ(w.FLanguage, 0);
  EXPECT_FALSE(w.FIsInteger);
  EXPECT_EQ(fakes.settings->registered, registered);

  // Once the sum count is corrected, "inf" in the max edit is refused as outside the temperature
  // range. Errors add up in the dialogs list, and nothing is registered in either round.
  P().SumCountEdit->setText("3");
  P().FixedMaxEdit->setText("inf");
  P().SetupOkBtn->click();
  ASSERT_EQ(dialogs->Errors.size(), 2);
  EXPECT_EQ(dialogs->Errors[1], "Fixed Max: Enter a number from -273.15 to 10000");
  EXPECT_EQ(fakes.settings->registered, registered);
}

// Cancel puts the language list back at the current language but leaves the ticks as the user set
// them. The ticks take effect only when a later OK confirms them, as the second half shows.
TEST_F(SetupPanel, CancelRestoresTheLanguageListAndKeepsTheTicksForTheNextOk) {
  TCalidarix &w = Open();
  w.LanguageCB->setCurrentIndex(1);
  Box("IntegerCB")->setChecked(true);
  P().SetupCancelBtn->click();
  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_EQ(w.LanguageCB->currentIndex(), 0);
  EXPECT_TRUE(Box("IntegerCB")->isChecked());
  EXPECT_FALSE(w.FIsInteger);

  w.SetupSBClick();
  P().SetupOkBtn->click();
  EXPECT_TRUE(w.FIsInteger);
}

// OK with the second language retranslates the menu action, the panel label and the button at
// once. Choosing index 0 again brings the English captions back.
TEST_F(SetupPanel, LanguageSwitchesToRussianAndBack) {
  TCalidarix &w = Open();
  w.LanguageCB->setCurrentIndex(1);
  P().SetupOkBtn->click();
  EXPECT_EQ(w.FLanguage, 1);
  EXPECT_EQ(w.findChild<QAction *>("Setup1")->text(), QString::fromUtf8("Настройки... [.]"));
  EXPECT_EQ(w.findChild<QLabel *>("SetupSumCountLabel")->text(), QString::fromUtf8("Число сумм"));
  EXPECT_EQ(w.findChild<QPushButton *>("SetupCancelBtn")->text(), QString::fromUtf8("Отмена"));

  w.SetupSBClick();
  w.LanguageCB->setCurrentIndex(0);
  P().SetupOkBtn->click();
  EXPECT_EQ(w.FLanguage, 0);
  EXPECT_EQ(w.findChild<QAction *>("Setup1")->text(), "Setup... [.]");
  EXPECT_EQ(w.findChild<QLabel *>("SetupSumCountLabel")->text(), "Sum count");
}

// Return and Escape in the limit edit leave the panel open. Enter in the sum count edit confirms
// like OK and applies 2, and Escape in the max edit closes the panel without applying the typed 9.
TEST_F(SetupPanel, EnterAndEscInTheEditsExceptTheLimit) {
  TCalidarix &w = Open();
  test::PressKey(P().LimitEdit, Qt::Key_Return);
  EXPECT_TRUE(w.SetupPanel->isVisible());
  test::PressKey(P().LimitEdit, Qt::Key_Escape);
  EXPECT_TRUE(w.SetupPanel->isVisible());
  P().SumCountEdit->setText("2");
  test::PressKey(P().SumCountEdit, Qt::Key_Enter);
  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_EQ(CurrentDTV->SumCount, 2);

  w.SetupSBClick();
  P().SumCountEdit->setText("9");
  test::PressKey(P().FixedMaxEdit, Qt::Key_Escape);
  EXPECT_FALSE(w.SetupPanel->isVisible());
  EXPECT_EQ(CurrentDTV->SumCount, 2);
}

TEST_F(SetupPanel, EditsTakeOnlyTheCharactersOfTheirNumbers) {
  Open();
  const struct {
    QLineEdit *edit;
    const char *typed;
    const char *result;
  } cases[] = {
      // A separator stays, for OK to refuse: dropped, it would run 12.3 together into 123.
      {P().FilmFramesEdit, "1a2.-3", "12.3"},
      {P().FixedMinEdit, "-1x2.5e", "-12.5"},
      {P().FrameTimeEdit, "7b", "7b"}, // not filtered: a bad text is refused on OK
  };
  for (const auto &c : cases) {
    c.edit->clear();
    // Letters are sent as key codes counted from Key_A, and other characters as their own
    // character code, which is Qt's key code for digits, '.' and '-'.
    for (const char *ch = c.typed; *ch; ++ch)
      test::PressKey(c.edit, *ch >= 'a' && *ch <= 'z' ? Qt::Key_A + (*ch - 'a') : static_cast<int>(*ch),
                     QString(QLatin1Char(*ch)));
    // Traced: "1a2.-3" in the film frames edit loses the letter and the minus and gives "12.3",
    // and "-1x2.5e" in the min edit keeps the leading minus but loses x and e.
    EXPECT_EQ(c.edit->text(), c.result) << c.typed;
  }
}

// A double click on the info panel toggles between a 32-pixel strip wider than the image and a
// column placed beside it. The toggle is ignored in full screen while the menu is hidden.
TEST_F(SetupPanel, InfoPanelSwitchesBetweenStripAndColumn) {
  TCalidarix &w = Start();
  EXPECT_FALSE(w.FPanels.FInfoSideColumn); // the design's strip
  EXPECT_EQ(w.InfoBasePanel->height(), 32);
  EXPECT_GT(w.InfoBasePanel->width(), w.ImagePanel->width());
  // The table's places are the least: a label moves right as far as the texts before it need.
  const auto atLeast = [&w](const char *name, QPoint place) {
    const QPoint at = w.findChild<QLabel *>(name)->pos();
    EXPECT_GE(at.x(), place.x()) << name;
    EXPECT_EQ(at.y(), place.y()) << name;
  };
  atLeast("MaxLab", QPoint(124, 4));

  // The double click is sent as an event, so the panel's own event handling decides on it. Pending
  // events are then run before the layout is checked.
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w.InfoPanel, &twice);
  QApplication::processEvents();
  EXPECT_TRUE(w.FPanels.FInfoSideColumn);
  EXPECT_GE(w.InfoBasePanel->width(), 96);
  EXPECT_EQ(w.findChild<QLabel *>("MaxLab")->pos(), QPoint(4, 112));
  atLeast("XLabel", QPoint(16, 68));
  EXPECT_GE(w.InfoBasePanel->x(), w.ImagePanel->x() + w.ImagePanel->width()); // beside the image

  // In full screen with the menu hidden the panel stays as it is.
  w.FIsMenuVisible = false;
  w.FullScreenOn = true;
  w.InfoPanelDblClick();
  EXPECT_TRUE(w.FPanels.FInfoSideColumn);
  w.FullScreenOn = false;
  // With full screen off, the same handler toggles the column back to the 32-pixel strip.
  w.InfoPanelDblClick();
  EXPECT_FALSE(w.FPanels.FInfoSideColumn);
  EXPECT_EQ(w.InfoBasePanel->height(), 32);
}

// The side column has the clock at its top, in large black figures; the strip has no room for it.
TEST_F(SetupPanel, TheSideColumnShowsTheClockAtItsTop) {
  // The clock label is hidden in the strip. After the double click it is shown at (0, 40) with a
  // 17-point font.
  TCalidarix &w = Start();
  ASSERT_FALSE(w.FPanels.FInfoSideColumn);
  EXPECT_FALSE(w.RealTimeLabel->isVisible());
  QTest::mouseDClick(w.InfoPanel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  QApplication::processEvents();
  ASSERT_TRUE(w.FPanels.FInfoSideColumn);
  EXPECT_TRUE(w.RealTimeLabel->isVisible());
  EXPECT_EQ(w.RealTimeLabel->pos(), QPoint(0, 40));
  EXPECT_EQ(w.RealTimeLabel->font().pointSize(), 17);
  // The clock shows the time of day in the system's long time format at each tick of its timer.
  SetClockForTests(QDateTime(QDate(2024, 5, 31), QTime(21, 5, 7)));
  const auto resetClock = qScopeGuard([] { ResetClock(); });
  w.RealTimeTimerTimer();
  // The expected text comes from LongTimeText and not from a literal, so the check holds under any
  // system time format.
  EXPECT_EQ(w.RealTimeLabel->text(), LongTimeText(QTime(21, 5, 7)));
  EXPECT_LE(w.RealTimeLabel->geometry().right(), w.InfoPanel->width() - 1) << "the whole time is in sight";
}

// A press on the up panel adds one to the fixed level (36.55 to 37.55) and sinks the panel until
// mouse up raises it. A down press from 0.50 leaves the text as it is, and a text that is not a
// number becomes 5.00 on the next up press.
TEST_F(SetupPanel, UpAndDownPanelsStepTheFixedLevel) {
  TCalidarix &w = Start();
  ASSERT_NE(P().UpPanel, nullptr);
  ASSERT_NE(P().DownPanel, nullptr);
  // Only the press is sent as an event; the release is played by calling UpDownPanelMouseUp
  // directly.
  const auto press = [](QWidget *panel) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(panel, &down);
  };
  w.FMeasure.FixedLevelEdit->setText("36.55");
  press(P().UpPanel);
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text(), "37.55");
  EXPECT_EQ(P().UpPanel->frameShadow(), QFrame::Sunken);
  w.UpDownPanelMouseUp(P().UpPanel);
  EXPECT_EQ(P().UpPanel->frameShadow(), QFrame::Raised);
  w.FMeasure.FixedLevelEdit->setText("0.50");
  press(P().DownPanel);
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text(), "0.50");
  w.FMeasure.FixedLevelEdit->setText("abc");
  press(P().UpPanel);
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text(), "5.00");
}

TEST_F(SetupPanel, PingIsRefusedUnderLoopbackAndSaysSo) {
  TCalidarix &w = Start();
  int started = 0;
  // The process starter is replaced by a counter that claims success, so no real program runs and
  // the count shows whether a start was tried.
  w.FPanels.StartDetached = [&](const QString &, const QStringList &) -> std::int64_t {
    ++started;
    return 1;
  };
  test::ScopedEnv loopback("CALIDARIX_NETWORK", std::string("loopback"));
  w.findChild<QAction *>("Ping1")->trigger();
  // Under the loopback setting no start is tried, and the status notice names the refused host and
  // ends with "not available".
  EXPECT_EQ(started, 0);
  EXPECT_TRUE(w.FStatusNotice.contains("192.168.0.32 refused")) << w.FStatusNotice.toStdString();
  EXPECT_TRUE(w.FStatusNotice.endsWith("not available"));
}

// Each trigger of the resolution item flips its check and swaps its caption between On and Off. No
// "not available" notice appears, and exactly one Resolution menu exists.
TEST_F(SetupPanel, ResolutionSwitchFlipsItsCaption) {
  TCalidarix &w = Start();
  QAction *item = w.findChild<QAction *>("ResSwitch");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "On");
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(item->text(), "Off");
  EXPECT_FALSE(w.FStatusNotice.contains("not available")) << w.FStatusNotice.toStdString();
  EXPECT_EQ(w.findChildren<QMenu *>("Resolution").size(), 1);
  item->trigger();
  EXPECT_EQ(item->text(), "On");

  // In Russian too, and a change of language keeps what the next click does.
  w.FLanguage = 1;
  w.SetLanguageCaptions(1);
  EXPECT_EQ(item->text(), QString::fromUtf8("Вкл"));
  item->trigger();
  EXPECT_EQ(item->text(), QString::fromUtf8("Выкл"));
  // Applying the same language again keeps the caption at the off state, so captions follow the
  // item's current state and not a default.
  w.SetLanguageCaptions(1);
  EXPECT_EQ(item->text(), QString::fromUtf8("Выкл"));
  w.FLanguage = 0;
  // Back in English the caption reads "Off", the state the item was left in while the second
  // language was active.
  w.SetLanguageCaptions(0);
  EXPECT_EQ(item->text(), "Off");
}

} // namespace
} // namespace calidarix
