#include "acquisition/camera_protocol.h"
#include "acquisition/frame_grabbers.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/camera_acquisition.h"
#include "head/ui/pano_scan_dialog.h"
#include "mainwindow/ini_settings.h"
#include "mainwindow/ui/info_form.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/head/ui/live_head_window_fixture.h"
#include "tests/support/key_events.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRect>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdint>
#include <vector>

namespace calidarix {
namespace {

class AcquisitionCommands : public test::LiveWindow {
protected:
  // A running scan whose thread is held in its pause loop, so that the requests stay as the
  // commands left them.
  TCalidarix &StartHeld() {
    TCalidarix &w = Open();
    Start({});
    EXPECT_TRUE(WaitForShownFrames(1));
    HoldThread();
    ScanRequests.PendingSpeed.Set(kNoRequest);
    ScanRequests.PendingRange.Set(kNoRequest);
    return w;
  }

  // The targets of the focus commands the camera received, in order.
  std::vector<std::uint16_t> FocusTargets() const {
    std::vector<std::uint16_t> targets;
    for (const sim::LanCameraRequest &request : camera->Requests())
      if (request.command == CamCmdFocus && request.block.size() > 6)
        targets.push_back(static_cast<std::uint16_t>(request.block[5] << 8 | request.block[6]));
    return targets;
  }
  // Lets the held thread run until the camera has received `count` focus commands, and holds it again.
  bool RunUntilFocusCommands(std::size_t count) {
    Scan->SetPause(false);
    const bool received = WaitUntil([&] { return FocusTargets().size() >= count; });
    HoldThread();
    return received;
  }

  // The lines the log window holds.
  static qsizetype LogLines() { return logger ? logger->Lines().size() : 0; }
  // Nothing the window showed, nor logged after line `from`, says that a step is not available.
  static void ExpectNothingNotAvailable(const TCalidarix &w, qsizetype from) {
    EXPECT_FALSE(w.FStatusNotice.contains("not available")) << w.FStatusNotice.toStdString();
    if (!logger)
      return;
    const QStringList lines = logger->Lines();
    for (qsizetype i = from; i < lines.size(); ++i)
      EXPECT_FALSE(lines[i].contains("not available")) << lines[i].toStdString();
  }
  // The middle of image row `row` on the image box.
  static QPoint RowOnScreen(const TCalidarix &w, int row) {
    return {(w.GetScreenX(0) + w.GetScreenX(CurrentDTV->Width())) / 2,
            (w.GetScreenY(row) + w.GetScreenY(row + 1)) / 2};
  }

  static void Press(QWidget *widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }
};

// Nothing starts acquisition from the window: the button says so and goes back up, rather than
// claiming a scan with its pressed stop face.
TEST_F(AcquisitionCommands, ScanButtonWithNothingRunningSaysSoAndGoesBackUp) {
  TCalidarix &w = Open();
  for (int click = 0; click < 2; ++click) {
    w.FStatusNotice.clear();
    w.ScanSB->click();
    QApplication::processEvents();
    EXPECT_TRUE(w.FStatusNotice.contains("Starting acquisition"));
    EXPECT_FALSE(w.ScanSB->isChecked());
    EXPECT_FALSE(w.ScanSB->isDown());
    // The faces of the big Scan button (its panel is hidden while the tool bar is shown).
    EXPECT_TRUE(w.findChild<QWidget *>("StopItImage")->isHidden());
    EXPECT_FALSE(w.findChild<QWidget *>("ScanImage")->isHidden());
    EXPECT_FALSE(w.findChild<QWidget *>("OpenPanel")->isHidden());
    EXPECT_FALSE(ScanRequests.ScanRunning.Get());
  }
}

// Ctrl+F during a speed-0 scan asks for a frame and leaves the merge to the stop, which runs it once
// the film is finished.
TEST_F(AcquisitionCommands, MergeAskedDuringAScanRunsWhenTheScanStops) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanUnit.Speed = 0; // as a speed-0 frame leaves it
  test::PressKeyWithCode(w, Qt::Key_Control, 29, Qt::ControlModifier);
  test::PressKeyWithCode(w, Qt::Key_F, 33, Qt::ControlModifier);
  EXPECT_TRUE(w.FAcquisition.FMergeScansPending);
  EXPECT_FALSE(w.FStatusNotice.contains("Merge scans"));
  // The frame asked for begins the film the merge waits for; a few scans go into it.
  ASSERT_TRUE(WaitUntil([] { return ScanRequests.FilmRecording.Get(); }));
  ASSERT_TRUE(WaitUntil([] { return CurrentDTV->FHeader.FrameCount >= 3; }));
  const int scanWidth = CurrentDTV->Width();
  const int scanHeight = CurrentDTV->Height();
  w.StopScan();
  EXPECT_FALSE(w.FAcquisition.FMergeScansPending);
  // The finished film became one wide frame, each scan's rows as columns, saved at once.
  const TDTV &merged = *CurrentDTV;
  EXPECT_EQ(merged.FHeader.FrameCount, 1) << w.FStatusNotice.toStdString();
  EXPECT_EQ(merged.Height(), scanWidth);
  EXPECT_EQ(merged.Width() % scanHeight, 0);
  EXPECT_GE(merged.Width() / scanHeight, 3);
  EXPECT_EQ(merged.FHeader.VertExtent, 7200);
  TDTV saved;
  ASSERT_TRUE(saved.LoadDTV(merged.FFileName, 1)) << merged.FFileName.toStdString();
  EXPECT_EQ(saved.FHeader.FrameCount, 1);
  EXPECT_EQ(saved.Width(), merged.Width());
  EXPECT_EQ(saved.FRaw, merged.FRaw);
}

// The live picture saved under a name carries the camera the camera state names now (the calibration
// form or the camera may have changed it since start-up).
TEST_F(AcquisitionCommands, SaveAsOfTheLivePictureNamesTheCameraInUse) {
  TCalidarix &w = StartHeld();
  ScanUnit.CameraNo = 4711;
  const QString target = test::QPath(driveDir.file("live.dtv"));
  dialogs->SaveAnswers.push_back(SaveDialogAnswer{target});
  ASSERT_TRUE(w.SaveDTVAs());
  TDTV read;
  ASSERT_TRUE(read.LoadDTV(target, 1).ok);
  EXPECT_EQ(read.FHeader.ModelHigh * 100 + read.FHeader.ModelLow, 4711);
}

// The comment dialog and Save As of a save with a comment hold the scan: the file gets the picture that
// was shown when F2 was pressed, however long the dialogs stay open, and the scan goes on afterwards.
TEST_F(AcquisitionCommands, SaveWithACommentKeepsThePictureShownWhenF2WasPressed) {
  TCalidarix &w = Open();
  sim::LanCameraConfig config;
  // A warm disc that moves from frame to frame, so that no two frames look alike.
  config.pixel = [](int x, int y, int frame) {
    const double dx = x - 40 - (frame * 13) % 240;
    const double dy = (y - 8) * 10.0;
    return static_cast<std::uint16_t>(2800 + x * 3 + (dx * dx + dy * dy < 30.0 * 30.0 ? 1500 : 0));
  };
  TScan &scan = Start(config);
  ASSERT_TRUE(WaitForShownFrames(2));
  w.isSaveByF2 = true;
  const QString target = test::QPath(driveDir.file("commented.dtv"));
  dialogs->SaveAnswers.push_back(SaveDialogAnswer{target});

  bool dialogOpen = false;
  bool suspended = false;
  int postedWhileOpen = -1;
  int shownWhileOpen = -1;
  QTimer::singleShot(0, [&] {
    dialogOpen = InfoForm && InfoForm->isVisible();
    const int posted = scan.FramesPosted.load();
    const int shown = w.FAcquisition.FramesShown;
    // Long enough for several frames of a running scan.
    WaitUntil([&] { return scan.FramesPosted.load() >= posted + 3; }, 1500);
    suspended = scan.Suspended();
    postedWhileOpen = scan.FramesPosted.load() - posted;
    shownWhileOpen = w.FAcquisition.FramesShown - shown;
    if (InfoForm)
      QTest::mouseClick(InfoForm->OkBtn, Qt::LeftButton);
  });
  const std::vector<std::uint16_t> shownAtF2 = CurrentDTV->FRaw;
  const float offsetAtF2 = CurrentDTV->FHeader.Offset;
  test::PressKeyWithCode(w, Qt::Key_F2, 60);

  EXPECT_TRUE(dialogOpen);
  EXPECT_TRUE(suspended);
  // The frame the thread was receiving may still be handed over; nothing after it.
  EXPECT_LE(postedWhileOpen, 1);
  EXPECT_EQ(shownWhileOpen, 0);
  TDTV saved;
  ASSERT_TRUE(saved.LoadDTV(target, 1).ok) << w.FStatusNotice.toStdString();
  EXPECT_TRUE(saved.FRaw == shownAtF2);
  EXPECT_EQ(saved.FHeader.Offset, offsetAtF2);
  // The scan goes on.
  EXPECT_FALSE(scan.Suspended());
  EXPECT_TRUE(WaitForShownFrames(2));
  EXPECT_TRUE(w.FBusyJob.isEmpty());
}

TEST_F(AcquisitionCommands, ScanProgressiveDrawsAReceivedLineOverTheImage) {
  TCalidarix &w = StartHeld();
  // What the image box shows once the event loop has run.
  const auto shown = [&w] {
    QApplication::processEvents();
    return w.ImagePB->grab().toImage();
  };
  const TScanLineCopy line = Scan->LatestLine();
  ASSERT_GE(line.Line, 0);
  // A palette of one colour shows where the line lands; the frame is shown in another from then on.
  CurrentDTV->FPalette.fill(TRGB{0, 255, 0});
  CurrentDTV->isIso = false;
  w.ShowScanLineBMP(line.Line);
  CurrentDTV->FPalette.fill(TRGB{255, 0, 0});
  const QImage withLine = shown();
  // Where the line lies in the view the screen shows.
  const std::int32_t k = ScanLineDisplayRows(ScanUnit.Speed, ScanUnit.Sectors);
  const QPoint first(w.GetScreenX(0), w.GetScreenY(line.Line * k));
  const QPoint last(w.GetScreenX(ScanUnit.FrameWidth) - 1, w.GetScreenY((line.Line + 1) * k) - 1);
  ASSERT_TRUE(withLine.rect().contains(first));
  EXPECT_EQ(withLine.pixel(first) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(withLine.pixel(last) & 0xFFFFFFu, 0x00FF00u);
  // A line the thread no longer keeps is not drawn.
  w.ShowScanLineBMP(line.Line + 100000);
  EXPECT_EQ(shown().pixel(first) & 0xFFFFFFu, 0x00FF00u);
  // The next frame takes the line's place, in its own colours (its layout may differ by a pixel).
  Scan->SetPause(false);
  ASSERT_TRUE(WaitForShownFrames(1));
  EXPECT_EQ(shown().pixel(QRect(first, last).center()) & 0xFFFFFFu, 0xFF0000u);
}

// Received lines of a frame that never came do not stay over whatever is shown after the stop.
TEST_F(AcquisitionCommands, TheStopEndsTheReceivedScanLines) {
  TCalidarix &w = StartHeld();
  const std::int32_t line = Scan->LatestLine().Line;
  CurrentDTV->FPalette.fill(TRGB{0, 255, 0});
  CurrentDTV->isIso = false;
  w.ShowScanLineBMP(line);
  CurrentDTV->FPalette.fill(TRGB{255, 0, 0});
  const std::int32_t k = ScanLineDisplayRows(ScanUnit.Speed, ScanUnit.Sectors);
  const QPoint middle(w.GetScreenX(ScanUnit.FrameWidth / 2), w.GetScreenY(line * k));
  QApplication::processEvents();
  EXPECT_EQ(w.ImagePB->grab().toImage().pixel(middle) & 0xFFFFFFu, 0x00FF00u);
  // The held thread is paused already and does not answer the stop's pause again: the answer is given
  // for it.
  QTimer::singleShot(0, [] { ScanRequests.FPostEnabled.Set(true); });
  w.StopScan();
  EXPECT_FALSE(w.FAcquisition.StopTimedOut);
  QApplication::processEvents();
  EXPECT_EQ(w.ImagePB->grab().toImage().pixel(middle) & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(AcquisitionCommands, SpeedAndRangeKeysActOnlyInAnIdleScan) {
  TCalidarix &w = StartHeld();
  struct Case {
    void (TCalidarix::*command)();
    std::uint8_t speed;
  };
  for (const Case c : {Case{&TCalidarix::F9Execute, 3}, Case{&TCalidarix::F10Execute, 2},
                       Case{&TCalidarix::F11Execute, 1}, Case{&TCalidarix::F12Execute, 0}}) {
    ScanRequests.FixedLineMode.Set(true);
    (w.*c.command)();
    EXPECT_EQ(ScanRequests.PendingSpeed.Get(), c.speed);
    EXPECT_FALSE(ScanRequests.FixedLineMode.Get());
  }
  EXPECT_EQ(ScanRequests.FixedLinePosition.Get(), 60);
  w.Alt3Execute();
  EXPECT_EQ(ScanRequests.PendingRange.Get(), 2);

  // During a film or a sum nothing is asked.
  ScanRequests.PendingSpeed.Set(kNoRequest);
  ScanRequests.FilmRecording.Set(true);
  w.F9Execute();
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), kNoRequest);
  ScanRequests.FilmRecording.Set(false);
  CurrentDTV->FSumming = true;
  w.F11Execute();
  w.Alt1Execute();
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), kNoRequest);
  EXPECT_EQ(ScanRequests.PendingRange.Get(), 2);
  EXPECT_TRUE(w.FStatusNotice.contains("only while a scan runs"));
  CurrentDTV->FSumming = false;
}

TEST_F(AcquisitionCommands, CtrlF12TakesTheColumnUnderTheMouse) {
  TCalidarix &w = StartHeld();
  // The pointer is the display's: it goes back where it was for the windows of the tests after this one.
  const auto putBack = qScopeGuard([at = QCursor::pos()] { QCursor::setPos(at); });
  const int width = w.ImagePB->width();
  const std::pair<int, int> cases[] = {{0, 1}, {width / 2, 60}, {width, 119}};
  for (auto [x, column] : cases) {
    QCursor::setPos(w.ImagePB->mapToGlobal(QPoint(x, 5)));
    if (w.ImagePB->mapFromGlobal(QCursor::pos()).x() != x)
      GTEST_SKIP() << "the display does not move the pointer";
    w.CtrlF12Execute();
    EXPECT_TRUE(ScanRequests.FixedLineMode.Get());
    EXPECT_EQ(ScanRequests.FixedLinePosition.Get(), column) << x;
    EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 0);
  }
}

TEST_F(AcquisitionCommands, PanelsOfTheScanToolPanel) {
  TCalidarix &w = StartHeld();
  ScanUnit.Speed = 2;
  w.OptionsPanelClick();
  EXPECT_TRUE(w.ScanToolPanel->isVisible());
  EXPECT_TRUE(w.PalToolPanel->isVisible());
  const QColor marked(0xC0, 0xC0, 0xC0);
  EXPECT_EQ(w.findChild<QWidget *>("Speed2Panel")->palette().color(QPalette::Window), marked);
  EXPECT_NE(w.findChild<QWidget *>("Speed3Panel")->palette().color(QPalette::Window), marked);
  EXPECT_EQ(w.findChild<QWidget *>("Range1Panel")->palette().color(QPalette::Window), marked);

  Press(w.findChild<QWidget *>("Speed0NamePanel"));
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 0);
  EXPECT_FALSE(w.ScanToolPanel->isVisible());
  Press(w.findChild<QWidget *>("Range3Image"));
  EXPECT_EQ(ScanRequests.PendingRange.Get(), 2);
  Press(w.findChild<QWidget *>("LaserPanel"));
  EXPECT_TRUE(ScanRequests.LaserOn.Get());

  // Previous and Next ask for the next faster and slower speed.
  w.PrevPanelClick();
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 3);
  w.NextPanelClick();
  EXPECT_EQ(ScanRequests.PendingSpeed.Get(), 1);

  // The options panel a second time folds both panels away.
  w.OptionsPanelClick();
  w.OptionsPanelClick();
  EXPECT_FALSE(w.PalToolPanel->isVisible());
  EXPECT_FALSE(w.ScanToolPanel->isVisible());
}

TEST_F(AcquisitionCommands, OptionsWithoutAScanShowThePalettesAlone) {
  TCalidarix &w = Open();
  w.OptionsPanelClick();
  EXPECT_TRUE(w.PalToolPanel->isVisible());
  EXPECT_FALSE(w.ScanToolPanel->isVisible());
}

TEST_F(AcquisitionCommands, FrameButtonAltF6SumAndAutoFocus) {
  TCalidarix &w = StartHeld();
  auto *frame = w.findChild<QToolButton *>("FrameSB");
  frame->click();
  EXPECT_TRUE(ScanRequests.GrabFrameRequest.Get()); // the next frame begins a film
  ScanRequests.GrabFrameRequest.Set(false);

  const bool before = ScanRequests.BlindCorrectionOn.Get();
  w.AltF6Execute();
  EXPECT_NE(ScanRequests.BlindCorrectionOn.Get(), before);
  EXPECT_TRUE(w.findChild<QLabel *>("BlindLabel")->isVisibleTo(&w));
  EXPECT_TRUE(w.findChild<QLabel *>("BlLab")->isVisibleTo(&w));

  CurrentDTV->SumCount = 8;
  w.SumPanelClick();
  EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Sum Count:");
  EXPECT_EQ(w.FMeasure.FixedLevelEdit->text(), "8.00");
  EXPECT_EQ(w.FMeasure.FixedLevelPanel->property("Tag").toInt(), 4);

  w.findChild<QAction *>("ButterAutoFocus1")->trigger();
  EXPECT_TRUE(ScanRequests.FAutoFocusRequest.Get());
}

// With the focus overlay shown, a click into the image asks the acquisition thread for the focus
// position of the clicked row (row / height of the frame), and the "Focus" entry (Y) for its value in
// thousandths of the motor's travel. The thread sends each to the camera before its next frame request.
TEST_F(AcquisitionCommands, TheFocusClickAndTheFocusEntryMoveTheCamerasFocusMotor) {
  TCalidarix &w = StartHeld();
  const qsizetype logged = LogLines();
  const int height = CurrentDTV->Height();
  ASSERT_GE(height, 4);
  const int row = height / 4;
  w.Focus1Click();
  ASSERT_TRUE(w.FFocusTool);
  QTest::mouseClick(w.ImagePB, Qt::LeftButton, Qt::NoModifier, RowOnScreen(w, row));
  EXPECT_FALSE(w.FFocusTool) << "the click hides the overlay";
  EXPECT_TRUE(ScanRequests.FFocusRequest.Get());
  EXPECT_EQ(ScanRequests.FocusRequestFraction.Get(), static_cast<double>(row) / height);
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), TRect{}) << "the click is no marker gesture";
  ASSERT_TRUE(RunUntilFocusCommands(1));
  EXPECT_FALSE(ScanRequests.FFocusRequest.Get());
  // The motor travels from 9184 to 9472.
  EXPECT_EQ(FocusTargets().back(), 9184 + (9472 - 9184) * row / height);

  FixedLevel = 500.0;
  w.Focus1Click();
  w.activateWindow();
  test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y);
  ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Focus");
  QTest::keyClick(w.FMeasure.FixedLevelEdit, Qt::Key_Return);
  EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible());
  EXPECT_FALSE(w.FFocusTool) << "the entry switches the focus tool off";
  EXPECT_TRUE(ScanRequests.FFocusRequest.Get());
  EXPECT_EQ(ScanRequests.FocusRequestFraction.Get(), 0.5);
  ASSERT_TRUE(RunUntilFocusCommands(2));
  EXPECT_EQ(FocusTargets().back(), 9184 + 144);
  ExpectNothingNotAvailable(w, logged);
}

// Without an acquisition thread the focus click and the focus entry only switch the focus tool off,
// also while the acquisition's running flag is still set: no camera is asked, and nothing claims that
// a step is missing.
TEST_F(AcquisitionCommands, TheFocusClickAndTheFocusEntryWithoutAThreadOnlySwitchTheToolOff) {
  TCalidarix &w = Open();
  ASSERT_EQ(Scan, nullptr);
  const qsizetype logged = LogLines();
  for (const bool flagSet : {false, true}) {
    SCOPED_TRACE(flagSet);
    ScanRequests.ScanRunning.Set(flagSet);
    w.Focus1Click();
    QTest::mouseClick(w.ImagePB, Qt::LeftButton, Qt::NoModifier, RowOnScreen(w, CurrentDTV->Height() / 2));
    EXPECT_FALSE(w.FFocusTool);
    EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), TRect{});

    w.Focus1Click();
    w.activateWindow();
    test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y);
    ASSERT_EQ(w.FMeasure.FixedLevelLabel->text(), "Focus");
    QTest::keyClick(w.FMeasure.FixedLevelEdit, Qt::Key_Return);
    EXPECT_FALSE(w.FFocusTool);
    EXPECT_FALSE(ScanRequests.FFocusRequest.Get());
    ExpectNothingNotAvailable(w, logged);
  }
  ScanRequests.ScanRunning.Set(false);
}

TEST_F(AcquisitionCommands, FrameButtonWithoutAScanGoesToAFrame) {
  TCalidarix &w = Open();
  auto *frame = w.findChild<QToolButton *>("FrameSB");
  frame->click();
  EXPECT_TRUE(frame->isChecked());
  EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Frame");
  EXPECT_EQ(w.FMeasure.FixedLevelPanel->property("Tag").toInt(), 2);
  frame->click();
  EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible());
}

TEST_F(AcquisitionCommands, FilmPlaybackWrapsAround) {
  TCalidarix &w = Open();
  const QString film = test::QPath(driveDir.file("ten.dtv"));
  TDTV dtv;
  dtv.FHeader.Width = 4;
  dtv.FHeader.Height = 2;
  dtv.FRaw.assign(8, 100);
  dtv.FHeader.Scale = 0.01f;
  ASSERT_TRUE(dtv.StartFilm(film).ok);
  for (int i = 2; i <= 10; ++i)
    ASSERT_TRUE(dtv.AppendFilmFrame(film).ok);
  ASSERT_TRUE(w.OpenInView(film));
  ASSERT_TRUE(w.ChangeFrame(10));
  w.StepFilmFrame(true);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  w.StepFilmFrame(false);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 10);
  w.FKeys.FPlayForward = false;
  w.FilmTimerTimer();
  EXPECT_EQ(CurrentDTV->FFrameIndex, 9);
}

// The head's panels of the scan tool panel, clicked as a user does, with the camera running and the
// simulated head on a pseudo-terminal.
class ScanToolHeadPanels : public test::LiveHeadWindow {
protected:
  void SetUp() override {
    LiveHeadWindow::SetUp();
    PanoScanDialog = &dialog;
  }
  void TearDown() override {
    PanoScanDialog = nullptr;
    LiveHeadWindow::TearDown();
  }
  QWidget *Part(const char *name) { return window->ScanToolPanel->findChild<QWidget *>(name); }

  TPanoScanDialog dialog;
};

TEST_F(ScanToolHeadPanels, StripAndPanoRunTheHeadsCommands) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  // The panorama's own dialog opens; the user leaves it with Esc, given to the widget that has its
  // keyboard, as soon as it shows, also while its show reads the head.
  int panoDialogs = 0;
  bool escGiven = false;
  const std::function<bool()> run = w.FPanoSequence.FRunPanoDialog;
  w.FPanoSequence.FRunPanoDialog = [&panoDialogs, &escGiven, run] {
    ++panoDialogs;
    escGiven = false;
    return run();
  };
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, &user, [this, &escGiven] {
    if (!dialog.isVisible() || escGiven)
      return;
    escGiven = true;
    QWidget *keys = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(keys, Qt::Key_Escape);
  });
  user.start(20);
  QWidget *strip = Part("StripPanel");
  auto *panoImage = qobject_cast<QLabel *>(Part("PanoImage"));
  auto *searchImage = qobject_cast<QLabel *>(Part("SearchHeadImage"));
  auto *stripName = qobject_cast<QLabel *>(Part("StripNamePanel"));
  auto *panoName = qobject_cast<QLabel *>(Part("PanoNamePanel"));
  ASSERT_TRUE(strip && panoImage && searchImage && stripName && panoName);
  EXPECT_EQ(stripName->text(), "Strip (S)");
  EXPECT_EQ(panoName->text(), "Pano (P)");
  EXPECT_FALSE(panoImage->pixmap().isNull());
  EXPECT_FALSE(searchImage->pixmap().isNull());
  EXPECT_NE(panoImage->pixmap().toImage(), searchImage->pixmap().toImage());

  // No head linked yet (it did not answer the search at start-up): no strip, and the panorama's panel
  // shows the search, which finds the head and goes on to the panorama.
  head->SetFaults({.silence = true});
  w.ScanforPanHead1Click();
  head->SetFaults({});
  w.OptionsPanelClick();
  ASSERT_TRUE(w.ScanToolPanel->isVisible());
  EXPECT_FALSE(strip->isVisible());
  EXPECT_FALSE(panoImage->isVisible());
  ASSERT_TRUE(searchImage->isVisible());
  QTest::mouseClick(searchImage, Qt::LeftButton);
  EXPECT_EQ(panoDialogs, 1) << w.FStatusNotice.toStdString();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_FALSE(w.ScanToolPanel->isVisible());

  // The head linked: both panels, the panorama with its own picture.
  w.OptionsPanelClick();
  EXPECT_TRUE(strip->isVisible());
  ASSERT_TRUE(panoImage->isVisible());
  EXPECT_FALSE(searchImage->isVisible());
  QTest::mouseClick(panoImage, Qt::LeftButton);
  EXPECT_EQ(panoDialogs, 2) << w.FStatusNotice.toStdString();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_FALSE(w.ScanToolPanel->isVisible());

  // "Strip (S)" is the strip command: for a camera whose line rate is not known yet it says why it
  // does not start.
  w.OptionsPanelClick();
  ASSERT_TRUE(stripName->isVisible());
  ScanUnit.LineRate = 0.0;
  QTest::mouseClick(stripName, Qt::LeftButton);
  EXPECT_TRUE(w.FStatusNotice.startsWith("Start Strip refused")) << w.FStatusNotice.toStdString();
  EXPECT_FALSE(w.ScanToolPanel->isVisible());
  EXPECT_FALSE(ScanRequests.StripScanning.Get());
}

TEST(CameraIniSettings, ReachTheCameraState) {
  IniCameraSettings ini;
  ini.CameraInterfaceType = 257;
  ini.CameraNo = 339;
  ini.ScanWidth = 640;
  ini.ScanHeight = 240;
  ini.Sectors = 4;
  ini.Set = {2400, 2600, 2700};
  ini.Band2Coefficients.Exp2B = 1234.0;
  ini.Working.CurExpA = 5.0e7;
  ini.TermoDelta = 0.7f;
  TScanUnit unit;
  ApplyIniCameraSettings(ini, unit);
  EXPECT_EQ(unit.CameraInterfaceType, 257);
  EXPECT_EQ(unit.CameraNo, 339);
  EXPECT_EQ(unit.ScanWidth, 640);
  EXPECT_EQ(unit.ScanHeight, 240);
  EXPECT_EQ(unit.Sectors, 4);
  EXPECT_EQ(unit.Set[2], 2700);
  EXPECT_EQ(unit.Band2Coefficients.Exp2B, 1234.0);
  EXPECT_EQ(unit.Working.CurExpA, 5.0e7);
  EXPECT_FLOAT_EQ(unit.TermoDelta, 0.7f);

  TCameraAcquisition service;
  ResetCameraState();
  service.TakeIniCameraSettings(ini);
  EXPECT_EQ(ScanUnit.ScanWidth, 640);
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 257);
  ResetCameraState();
}

TEST(CameraAcquisitionService, HandsLevelAndRangeToTheParallelPortLinkOfTheRunningScan) {
  TCameraAcquisition service;
  EXPECT_EQ(service.RequestLevelRange(120, 30), ServiceStatus::NotAvailable) << "no scan";
  TScan scan([](MessageId, WPARAM, LPARAM) {}, ScanRequests, ScanUnit);
  Scan = &scan;
  const auto release = qScopeGuard([] { Scan = nullptr; });
  EXPECT_EQ(service.RequestLevelRange(120, 30), ServiceStatus::NotAvailable) << "a network camera";
  scan.OtherLink = std::make_unique<TLptFrameGrabber>(CamIfLptLevel, nullptr);
  auto &requests = static_cast<TLptFrameGrabber &>(*scan.OtherLink).LevelRequests();
  EXPECT_EQ(service.RequestLevelRange(120, 30), ServiceStatus::Done);
  EXPECT_EQ(requests.PendingLevel.Get(), 120);
  EXPECT_EQ(requests.PendingRange.Get(), 30);
  EXPECT_EQ(service.RequestLevelRange(120, 0), ServiceStatus::Failed) << "a range of 0 divides by zero";
  EXPECT_EQ(requests.PendingRange.Get(), 30);
}

} // namespace
} // namespace calidarix
