// The camera's frames while a box or a dialog is open: the real acquisition thread receiving from the
// simulated network camera, paced as a camera sends and unpaced, and the real message boxes and file
// dialog. A frame is never handled inside such a wait: it waits in the mailbox and is taken once the
// wait has ended, so that a failure opens one box at a time, and a save the camera asks for while a
// command's dialog is open is made afterwards, not dropped.

#include "acquisition/film_finish.h"
#include "acquisition/scan_thread.h"
#include "mainwindow/ui/dialogs.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace calidarix {
namespace {

namespace fs = std::filesystem;

// The message boxes as the user meets them: how many are open at once, and how many frames the window
// showed while one was open. The user reads each box for a moment and then clicks its OK, or presses
// Esc.
class BoxReader : public QObject {
public:
  BoxReader(const TCalidarix &window, bool byEsc) : window_(window), byEsc_(byEsc) {
    connect(&tick_, &QTimer::timeout, this, [this] { Look(); });
    tick_.start(5);
  }
  int MostOpenAtOnce() const { return most_; }
  int Opened() const { return static_cast<int>(seen_.size()); }
  int Closed() const { return closed_; }
  // Frames the window showed between a box's opening and its close, all boxes together.
  int FramesShownInsideBoxes() const { return shownInside_; }

private:
  void Look() {
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      auto *box = qobject_cast<QMessageBox *>(widget);
      if (!box || !box->isVisible())
        continue;
      ++open;
      if (!seen_.contains(box)) {
        seen_.insert(box, Seen{window_.FAcquisition.FramesShown, {}});
        seen_[box].Since.start();
      }
    }
    most_ = std::max(most_, open);
    // Only the box on top takes the click; the ones under it wait for it.
    auto *top = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!top || !seen_.contains(top) || seen_[top].Since.elapsed() < 300)
      return;
    shownInside_ += window_.FAcquisition.FramesShown - seen_[top].FramesShownAtOpen;
    seen_[top].FramesShownAtOpen = window_.FAcquisition.FramesShown;
    ++closed_;
    if (byEsc_)
      test::ClickKeyInFocus(Qt::Key_Escape);
    else
      QTest::mouseClick(top->button(QMessageBox::Ok), Qt::LeftButton);
  }

  struct Seen {
    int FramesShownAtOpen = 0;
    QElapsedTimer Since;
  };
  const TCalidarix &window_;
  const bool byEsc_;
  QTimer tick_;
  QHash<QMessageBox *, Seen> seen_;
  int most_ = 0;
  int closed_ = 0;
  int shownInside_ = 0;
};

class FrameArrivalWaits : public test::LiveWindow {
protected:
  // Drive C on a stick that was pulled: its folder lies under a plain file, so that nothing can be
  // written there, whoever runs the test.
  void PullTheStick() {
    std::ofstream(driveDir.path() / "stick") << "not a folder";
    drive.reset();
    drive =
        std::make_unique<test::ScopedEnv>("CALIDARIX_DRIVE_C", (driveDir.path() / "stick" / "C").string());
  }
  static int LoggedLinesWith(const QString &text) {
    int n = 0;
    for (const QString &line : logger->Lines())
      n += line.contains(text) ? 1 : 0;
    return n;
  }
  static int FailedSavesLogged() { return LoggedLinesWith(QStringLiteral("DTV not saved")); }
};

// What fails in the frame handling, and how fast the camera sends.
enum class Failing {
  AlarmSave,  // the temperature alarm's automatic save of every frame, onto a drive that cannot be written
  MarkedSave, // the save of every frame the camera marks, onto that drive
  Film,       // the recording of a film, whose temporary file cannot be written
};

struct BoxCase {
  const char *name;
  Failing what;
  bool paced; // some 19 frames a second, else as fast as the loopback carries them
  bool byEsc; // the box is closed by Esc, else by its OK
};

class FailureBoxes : public FrameArrivalWaits, public testing::WithParamInterface<BoxCase> {};

INSTANTIATE_TEST_SUITE_P(Askers, FailureBoxes,
                         testing::Values(BoxCase{"AlarmPaced", Failing::AlarmSave, true, false},
                                         BoxCase{"AlarmUnpaced", Failing::AlarmSave, false, true},
                                         BoxCase{"MarkedPaced", Failing::MarkedSave, true, true},
                                         BoxCase{"MarkedUnpaced", Failing::MarkedSave, false, false},
                                         BoxCase{"FilmPaced", Failing::Film, true, false},
                                         BoxCase{"FilmUnpaced", Failing::Film, false, true}),
                         [](const testing::TestParamInfo<BoxCase> &info) {
                           return std::string(info.param.name);
                         });

// A frame's handling fails and says so in a box: one box tells why, no frame is handled while it is
// open, and once it is closed the window goes on taking the camera's frames. A save the camera asks for
// with every frame, failing again for the reason told, is logged and counted instead of boxed again.
TEST_P(FailureBoxes, OneBoxTellsTheFailureAndTheWindowGoesOn) {
  const BoxCase &c = GetParam();
  TCalidarix &w = Open();
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  if (c.what == Failing::Film)
    fs::create_directory(driveDir.path() / kFilmTempName);
  else
    PullTheStick();
  if (c.what == Failing::AlarmSave) {
    w.isAutoSave = true;
    w.FLimitOn = true;
    w.FLimit = -200.0;
  }
  sim::LanCameraConfig config;
  config.endMarker = c.what == Failing::MarkedSave;
  BoxReader reader(w, c.byEsc);
  Start(config);
  if (c.paced)
    PaceCamera(200);
  if (c.what == Failing::Film) {
    ASSERT_TRUE(WaitForShownFrames(1));
    w.FRegistrySettings.FilmFrames = 0;
    w.FilmPanelClick();
  }
  ASSERT_TRUE(WaitUntil([&] { return reader.Closed() >= 1; })) << "no box told the failure";
  // The window answers: it takes what the camera sends on, and each save that fails is logged.
  const int logged = FailedSavesLogged();
  const int posted = Posted();
  ASSERT_TRUE(WaitUntil([&] { return Posted() >= posted + 5; }));
  if (c.what != Failing::MarkedSave) {
    EXPECT_TRUE(WaitForShownFrames(3));
  }
  if (c.what != Failing::Film) {
    EXPECT_TRUE(WaitUntil([&] { return FailedSavesLogged() >= logged + 5; }));
  }
  HoldThread();
  EXPECT_EQ(reader.MostOpenAtOnce(), 1);
  EXPECT_EQ(reader.Opened(), 1) << "the failure was told again";
  EXPECT_EQ(reader.FramesShownInsideBoxes(), 0) << "frames were handled inside the box";
  if (c.what != Failing::Film) {
    EXPECT_GE(LoggedLinesWith(QStringLiteral("more since the message")), 5);
  }
  EXPECT_TRUE(Saved().isEmpty());
  EXPECT_TRUE(w.FBusyJob.isEmpty());
}

// What the camera asks for while Save Picture's file dialog is open.
struct DialogCase {
  const char *name;
  bool summation; // the end of a summation, which stops the scan and saves the mean; else a marked frame
  bool paced;
};

class CameraSaveDuringADialog : public FrameArrivalWaits, public testing::WithParamInterface<DialogCase> {};

INSTANTIATE_TEST_SUITE_P(
    Asks, CameraSaveDuringADialog,
    testing::Values(DialogCase{"SummationPaced", true, true}, DialogCase{"SummationUnpaced", true, false},
                    DialogCase{"MarkedPaced", false, true}, DialogCase{"MarkedUnpaced", false, false}),
    [](const testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

// Save Picture of the live picture; while the real file dialog is open the camera sends the frame that ends a
// summation, or a frame it marks for saving. The picture is written, and the camera's save is made once
// the dialog has closed: the mean of the summation, or the picture shown, lands in the database.
TEST_P(CameraSaveDuringADialog, TheCamerasSaveIsMadeOnceTheDialogHasClosed) {
  const DialogCase &c = GetParam();
  TCalidarix &w = Open();
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  Start({});
  if (c.paced)
    PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(2));
  // The camera holds its next frame until the user has pressed P.
  HoldThread();
  if (c.summation) {
    w.SumPanelClick();
    ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
    w.FMeasure.FixedLevelEdit->setFocus();
    w.FMeasure.FixedLevelEdit->selectAll();
    QTest::keyClicks(w.FMeasure.FixedLevelEdit, QStringLiteral("4"));
    QTest::keyClick(w.FMeasure.FixedLevelEdit, Qt::Key_Return);
    ASSERT_TRUE(CurrentDTV->FSumming) << "the summation did not start";
  } else {
    sim::LanCameraConfig config;
    config.endMarkerFrame = camera->FramesSent() + 1;
    camera->SetConfig(config);
  }
  const QString picture = test::QPath(driveDir.path() / "live.bmp");
  bool typed = false;
  test::AnswerModal<QFileDialog>([&](QFileDialog &dialog) {
    // The camera sends on while the user picks the name: more frames than the summation or the mark
    // needs.
    const int from = Posted();
    Scan->SetPause(false);
    EXPECT_TRUE(WaitUntil([&] { return Posted() >= from + 8 || !AcquisitionRunning(); }));
    test::TypeAndEnter(dialog, picture);
    typed = true;
  });
  // The Save Picture button of the tool bar (P itself opens the panorama panel while a scan runs).
  QTest::mouseClick(w.FExportState.SaveBMPSB, Qt::LeftButton);
  ASSERT_TRUE(typed) << "the file dialog never showed";
  EXPECT_TRUE(QFileInfo(picture).size() > 0) << "the picture was not written";

  if (c.summation) {
    ASSERT_TRUE(WaitUntil([] { return !AcquisitionRunning(); })) << "the summation never ended the scan";
  } else {
    WaitUntil([&] { return !Saved().isEmpty(); });
    HoldThread();
  }
  const QStringList saved = Saved();
  ASSERT_EQ(saved.size(), 1) << "the camera's save was dropped; log:\n"
                             << logger->Lines().join('\n').toStdString();
  const std::vector<test::SavedFrame> read = test::ReadSavedFrames(saved.front());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Width, 320);
  if (c.summation) {
    // The mean left on the screen is the one saved.
    EXPECT_EQ(read[0].Raw, CurrentDTV->FRaw);
    EXPECT_FLOAT_EQ(read[0].Offset, CurrentDTV->FHeader.Offset);
  }
  EXPECT_EQ(LoggedLinesWith(QStringLiteral("not now")), 0);
}

} // namespace
} // namespace calidarix
