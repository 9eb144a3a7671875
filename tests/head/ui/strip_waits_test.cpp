// Strips and the waits around them: the real acquisition thread receiving from the simulated network
// camera, the real head link driving the simulated head. A strip whose save fails says why and nothing
// says it was saved; a strip asked for by the joystick while a command's dialog is open is refused.

#include "acquisition/camera_state.h"
#include "head/head_globals.h"
#include "head/strip_scan.h"
#include "mainwindow/fake_sound.h"
#include "mainwindow/ui/info_form.h"
#include "tests/head/ui/live_head_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <linux/input-event-codes.h>

namespace calidarix {
namespace {

class StripWaits : public test::LiveHeadWindow {};

TEST_F(StripWaits, AStripThatCannotBeSavedSaysWhyAndSoundsNoSavedTone) {
  TCalidarix &w = Open();
  FakeSoundDevice sound;
  w.FPanels.Sound = &sound;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  Start({});
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(3));
  // Drive C lies under a plain file: nothing can be written there, whoever runs the test.
  std::ofstream(driveDir.path() / "stick") << "not a folder";
  drive.reset();
  drive = std::make_unique<test::ScopedEnv>("CALIDARIX_DRIVE_C", (driveDir.path() / "stick" / "C").string());
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  head->SetMoveMs(static_cast<int>(8 * 256 / StripCounterRate));

  w.Strip1Click();

  ASSERT_EQ(w.FPanoSequence.LastStrip.End, TStripEnd::Done)
      << w.FPanoSequence.LastStrip.Message.toStdString();
  ASSERT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join(';').toStdString();
  EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("Cannot create the folder")))
      << dialogs->Errors[0].toStdString();
  EXPECT_TRUE(Saved().isEmpty());
  // The strip frame's announcement (a high tone, then a low one) alone: the low and high tones of a
  // saved strip do not sound.
  EXPECT_EQ(sound.Playbacks().size(), 2u);
}

// The joystick's strip button reaches the window past the modal dialogs of the save with a comment: the
// strip is refused and says why, instead of running inside the dialog's wait on a thermogram the save
// holds and with frames that wait for the save.
TEST_F(StripWaits, TheJoysticksStripButtonDuringACommandsDialogIsRefused) {
  TCalidarix &w = Open();
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  Start({});
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(3));
  w.FHeadState.Geometry.StripUp = 4;
  w.FHeadState.Geometry.StripDown = -4;
  head->ClearCommands();
  QString notice;
  dialogs->WhileOpen = [&] {
    w.JoyButtonDown(2, 2);
    notice = w.FStatusNotice;
    QTest::qWait(100);
  };
  test::AnswerModal<QDialog>([](QDialog &dialog) { test::TypeAndEnter(dialog, QStringLiteral("pump")); });
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);

  ASSERT_EQ(dialogs->SaveRequests.size(), 1) << "the file dialog never showed";
  EXPECT_TRUE(notice.startsWith(QStringLiteral("Start Strip: not now"))) << notice.toStdString();
  EXPECT_EQ(w.FPanoSequence.LastStrip.LineCount, 0) << "a strip ran";
  EXPECT_TRUE(head->Commands().empty()) << "the head was sent somewhere";
  EXPECT_TRUE(Saved().isEmpty());
  EXPECT_TRUE(WaitForShownFrames(2)) << "the scan goes on after the save";
}

} // namespace
} // namespace calidarix
