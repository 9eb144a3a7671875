// Comments as the user meets them: editing the line under the image in place, the comment dialog of
// the save with a comment with its five-second spoken comment (on the fake sound device), the sound
// button that plays a thermogram's spoken comment, and the on-screen keyboard. Under a window manager,
// the save with a comment from its key to the saved file, answered while the recording runs.

#include "mainwindow/fake_sound.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/voice_comment.h"
#include "mainwindow/wave_recorder.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"
#include "tests/support/window_manager.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <filesystem>

namespace calidarix {
namespace {

using test::FileWindow;

void PressLeftButtonIn(QWidget *widget) {
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &down);
}

class Comments : public FileWindow {
protected:
  // A key as the keyboard gives it: to the widget that has it, or to the active window itself while
  // none of its widgets does.
  static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::ClickKeyInActiveWindow(key, modifiers);
  }

  void SetUp() override {
    FileWindow::SetUp();
    auto fake = std::make_unique<FakeSoundDevice>();
    sound = fake.get();
    SetProgramSoundDevice(std::move(fake));
  }
  void TearDown() override {
    FileWindow::TearDown();
    SetProgramSoundDevice(nullptr);
  }
  // The comment dialog of the save with a comment, answered by `answer` once it shows.
  bool RunDialog(const std::function<void(TInfoForm &)> &answer) {
    QTimer::singleShot(0, [&] { answer(*InfoForm); });
    return window->InfoFormExecute();
  }
  // Opens a thermogram as the user does, through the open dialog.
  void Open(const QString &file) {
    dialogs->OpenAnswers.push_back({file});
    window->OpenSBClick();
    ASSERT_EQ(CurrentDTV->FFileName, file);
  }
  QString IrSound() const { return Path("IRSound.wav"); }

  FakeSoundDevice *sound = nullptr;
};

TEST_F(Comments, InPlaceEditingStoresAtMost64CharactersAndEscDrops) {
  TCalidarix &w = Start();
  Open(Thermogram("a.dtv", 1.0f));
  QLineEdit *edit = w.FPanels.InfoEdit;
  w.InfoEditExecute();
  EXPECT_TRUE(edit->isVisible());
  edit->setText(QString(70, QLatin1Char('z')));
  test::PressKey(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(CurrentDTV->CommentText(), QString(64, QLatin1Char('z')));
  EXPECT_EQ(CurrentDTV->FHeader.Comment[63], 'z'); // no zero byte after a full field
  EXPECT_EQ(w.FileInfoLabel->text(), QString(64, QLatin1Char('z')));

  w.InfoEditExecute();
  EXPECT_EQ(edit->text(), QString(64, QLatin1Char('z')));
  edit->setText("dropped");
  test::PressKey(edit, Qt::Key_Escape);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_EQ(CurrentDTV->CommentText(), QString(64, QLatin1Char('z')));

  w.InfoEditExecute();
  edit->clear();
  test::PressKey(edit, Qt::Key_Enter);
  EXPECT_TRUE(CurrentDTV->CommentText().isEmpty());
  EXPECT_EQ(CurrentDTV->FHeader.Comment[0], '\0');
}

TEST_F(Comments, ClickOnTheCommentLineEditsOnlyInAWindowNarrowerThanTheScreen) {
  TCalidarix &w = Start();
  PressLeftButtonIn(w.FileInfoLabel);
  EXPECT_TRUE(w.FPanels.InfoEdit->isVisible());
  test::PressKey(w.FPanels.InfoEdit, Qt::Key_Escape);

  w.setGeometry(w.screen()->geometry());
  QApplication::processEvents();
  ASSERT_GE(w.width(), w.screen()->geometry().width());
  PressLeftButtonIn(w.FileInfoLabel);
  EXPECT_FALSE(w.FPanels.InfoEdit->isVisible());
}

TEST_F(Comments, DialogRecordsFiveSecondsAndOkStoresTheComment) {
  TCalidarix &w = Start();
  Open(Thermogram("a.dtv", 1.0f));
  test::WriteFile(IrSound().toStdString(), {1, 2, 3}); // left by a save that never happened
  const bool ok = RunDialog([&](TInfoForm &form) {
    EXPECT_FALSE(QFile::exists(IrSound()));
    EXPECT_FALSE(form.SoundProgress->isVisible());
    form.InfoEdit->setText(QString::fromUtf8("Щит 3, контакт"));
    form.SoundBtn->click();
    EXPECT_TRUE(form.FRecorded);
    EXPECT_FALSE(form.FRecording);
    EXPECT_TRUE(form.SoundBtn->isEnabled());
    form.OkBtn->click();
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(CurrentDTV->CommentText(), QString::fromUtf8("Щит 3, контакт"));
  EXPECT_EQ(w.FileInfoLabel->text(), QString::fromUtf8("Щит 3, контакт"));
  WaveSound recorded;
  ASSERT_TRUE(ReadWaveFile(IrSound(), recorded));
  EXPECT_EQ(recorded.Format, PcmFormat(1, 44100, 16));
  EXPECT_EQ(recorded.Data.size(), 441000u);
  EXPECT_EQ(recorded.Data[1000], FakeSoundDevice::PatternByte(1000));
}

TEST_F(Comments, TheHiddenFixedFileButtonRecordsFourAndAHalfSecondsWhileTheWindowGoesOn) {
  TCalidarix &w = Start();
  // A device that records in real time, so that the length of the recording shows when it stopped.
  FakeSoundDevice::Options realTime;
  realTime.Pace = 1.0;
  SetProgramSoundDevice(std::make_unique<FakeSoundDevice>(realTime));
  auto *button = w.findChild<QToolButton *>(QStringLiteral("FixedFileSB"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isHidden());
  button->click();
  ASSERT_TRUE(w.FFixedFileRecording);
  button->click(); // a second press while it records starts nothing
  QElapsedTimer clock;
  clock.start();
  while (w.FFixedFileRecording && clock.elapsed() < 15000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_FALSE(w.FFixedFileRecording);
  EXPECT_GE(clock.elapsed(), 4000);
  WaveSound recorded;
  ASSERT_TRUE(ReadWaveFile(RecorderFileName(), recorded));
  EXPECT_EQ(recorded.Format, PcmFormat(1, 8000, 8));
  // 4.5 s at 8000 bytes a second, in whole buffers of 2048 bytes; a loaded machine may stop late.
  EXPECT_GE(recorded.Data.size(), 8u * 2048u);
  EXPECT_LE(recorded.Data.size(), 8000u * 7u);
  EXPECT_EQ(recorded.Data.size() % 2048, 0u);
  EXPECT_EQ(recorded.Data[2047], FakeSoundDevice::PatternByte(2047));
}

TEST_F(Comments, CancelledDialogLeavesNoSpokenCommentAndNoChange) {
  Start();
  Open(Thermogram("a.dtv", 1.0f));
  CurrentDTV->SetCommentText("kept");
  const bool ok = RunDialog([](TInfoForm &form) {
    form.InfoEdit->setText("not stored");
    form.SoundBtn->click();
    EXPECT_TRUE(QFile::exists(VoiceCommentFileName()));
    form.CancelBtn->click();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(CurrentDTV->CommentText(), "kept");
  EXPECT_FALSE(QFile::exists(IrSound()));
}

TEST_F(Comments, RecordingWithoutADeviceIsReportedAndTheDialogStaysUsable) {
  SetProgramSoundDevice(std::make_unique<NoSoundDevice>());
  Start();
  const bool ok = RunDialog([&](TInfoForm &form) {
    form.SoundBtn->click();
    EXPECT_FALSE(form.FRecording);
    EXPECT_TRUE(form.SoundBtn->isEnabled());
    form.OkBtn->click();
  });
  EXPECT_TRUE(ok);
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].startsWith("MCI open error")) << dialogs->Errors[0].toStdString();
  EXPECT_FALSE(QFile::exists(IrSound()));
}

TEST_F(Comments, SoundButtonPlaysTheThermogramsSpokenComment) {
  TCalidarix &w = Start();
  const QString file = Thermogram("spoken.dtv", 1.0f);
  std::vector<std::uint8_t> speech(8820);
  for (std::size_t i = 0; i < speech.size(); ++i)
    speech[i] = static_cast<std::uint8_t>(i * 3);
  ASSERT_TRUE(WriteWaveFile(Path("spoken.WAV"), PcmFormat(1, 44100, 16), speech));
  Open(file);
  EXPECT_TRUE(w.SoundBtn->isVisible());
  EXPECT_FALSE(w.FPanels.SoundImage->pixmap().isNull()) << "the button shows its picture";

  PressLeftButtonIn(w.FPanels.SoundImage);
  EXPECT_EQ(sound->PlayCount(), 1);
  EXPECT_EQ(sound->Played(), speech);
  EXPECT_EQ(sound->PlayedFormat().SamplesPerSec, 44100u);
  EXPECT_EQ(w.FPanels.SoundProgressBar->value(), 100);
  EXPECT_FALSE(InfoForm->FPlaying);
  EXPECT_TRUE(dialogs->Errors.isEmpty());

  // A spoken comment that is no sound file is reported, not played.
  test::WriteFile(dir.file("spoken.WAV"), {'R', 'I', 'F', 'F'});
  PressLeftButtonIn(w.FPanels.SoundImage);
  EXPECT_EQ(sound->PlayCount(), 1);
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].startsWith("MCI play error")) << dialogs->Errors[0].toStdString();
}

// The sound button plays through the comment dialog, so the dialog, opened meanwhile, records nothing
// until the spoken comment has ended.
TEST_F(Comments, TheDialogRecordsNothingWhileTheSoundButtonPlays) {
  FakeSoundDevice::Options realTime;
  realTime.Pace = 1.0;
  auto paced = std::make_unique<FakeSoundDevice>(realTime);
  FakeSoundDevice *device = paced.get();
  SetProgramSoundDevice(std::move(paced));
  TCalidarix &w = Start();
  const QString file = Thermogram("spoken.dtv", 1.0f);
  // Half a second of sound.
  ASSERT_TRUE(
      WriteWaveFile(Path("spoken.wav"), PcmFormat(1, 44100, 16), std::vector<std::uint8_t>(44100, 9)));
  Open(file);
  bool answered = false;
  bool recorded = true;
  QTimer::singleShot(100, &w, [&] {
    RunDialog([&](TInfoForm &form) {
      EXPECT_TRUE(form.FPlaying);
      form.SoundBtn->click();
      recorded = form.FRecorded || form.FRecording || QFile::exists(IrSound());
      answered = true;
      form.CancelBtn->click();
    });
  });
  PressLeftButtonIn(w.FPanels.SoundImage);
  EXPECT_TRUE(answered);
  EXPECT_FALSE(recorded);
  EXPECT_EQ(device->PlayCount(), 1);
  EXPECT_FALSE(InfoForm->FPlaying);
  EXPECT_TRUE(dialogs->Errors.isEmpty());
}

TEST_F(Comments, OnScreenKeyboardIsStartedAndLetGo) {
  TCalidarix &w = Start();
  QStringList started;
  w.FPanels.StartDetached = [&](const QString &program, const QStringList &) -> std::int64_t {
    started << program;
    return 4242;
  };
  test::ScopedEnv keyboard("CALIDARIX_KEYBOARD", std::string("my-keyboard"));
  EXPECT_EQ(w.OSKExec(true), 4242);
  EXPECT_EQ(started, QStringList{"my-keyboard"});
  EXPECT_EQ(w.FPanels.OskProcess, 4242);
  EXPECT_EQ(w.OSKExec(false), 0);
  EXPECT_EQ(w.FPanels.OskProcess, 0);
  EXPECT_EQ(started.size(), 1); // letting go starts and stops nothing

  // A keyboard that does not start is reported by the dialog's button.
  w.FPanels.StartDetached = [](const QString &, const QStringList &) -> std::int64_t { return 0; };
  RunDialog([](TInfoForm &form) {
    form.KeyboardBtn->click();
    form.CancelBtn->click();
  });
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains("my-keyboard"));
}

// The save with a comment as the user gives it, under a window manager: the window is active, the
// keys go to the widget that has the keyboard, and the dialog records in real time.
class CommentsUnderAWindowManager : public Comments {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    Comments::SetUp();
    FakeSoundDevice::Options realTime;
    realTime.Pace = 1.0;
    auto paced = std::make_unique<FakeSoundDevice>(realTime);
    sound = paced.get();
    SetProgramSoundDevice(std::move(paced));
  }

  // The window, active, on a thermogram whose comment is "old words".
  TCalidarix &StartOnThermogram(int language) {
    TCalidarix &w = Start();
    Open(Thermogram("a.dtv", 1.0f));
    CurrentDTV->SetCommentText(QStringLiteral("old words"));
    w.FLanguage = language;
    w.SetLanguageCaptions(language);
    w.raise();
    test::ActivateWindow(w);
    EXPECT_EQ(QApplication::activeWindow(), &w);
    return w;
  }

  // In the comment dialog once it is the active window: the comment is selected where the keyboard is,
  // so "pump 3" typed replaces it; then the Sound button records, and `during` runs once, 1.5 s of
  // sound into the recording. Returns when the recording has ended.
  void TypeAndRecord(TInfoForm &form, const std::function<void(TInfoForm &)> &during) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(test::FocusInActiveWindow(), form.InfoEdit);
    EXPECT_EQ(form.InfoEdit->selectedText(), QStringLiteral("old words"));
    test::TypeInFocus(QStringLiteral("pump 3"));
    auto *poll = new QTimer(&form);
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, &form, during] {
      if (!form.FRecording || sound->Emitted() < SoundBytes(VoiceCommentFormat(), 1500))
        return;
      poll->stop();
      answeredWhileRecording = true;
      during(form);
    });
    poll->start(20);
    QTest::mouseClick(form.SoundBtn, Qt::LeftButton);
    delete poll;
  }

  // The spoken comment beside `thermogram`: its five seconds, as the dialog recorded them.
  void ExpectFiveSecondsBeside(const QString &thermogram) {
    const QString wave = VoiceNoteOf(thermogram);
    ASSERT_FALSE(wave.isEmpty()) << "no spoken comment beside " << thermogram.toStdString();
    WaveSound recorded;
    ASSERT_TRUE(ReadWaveFile(wave, recorded));
    EXPECT_EQ(recorded.Format, PcmFormat(1, 44100, 16));
    EXPECT_EQ(recorded.Data.size(), 441000u);
    EXPECT_EQ(recorded.Data[440999], FakeSoundDevice::PatternByte(440999));
  }

  static QString SavedComment(const QString &file) {
    TDTV saved;
    EXPECT_TRUE(saved.LoadDTV(file, 1));
    return saved.CommentText();
  }

  // Runs `answer` once the comment dialog shows, from inside its event loop.
  static void AnswerCommentDialog(std::function<void(TInfoForm &)> answer) {
    test::AnswerModal<QDialog>([answer = std::move(answer)](QDialog &dialog) {
      ASSERT_EQ(&dialog, InfoForm) << "another dialog showed: " << dialog.objectName().toStdString();
      answer(*InfoForm);
    });
  }

  bool answeredWhileRecording = false;
};

// OK, Enter, Esc or the window's close given 1.5 s into the recording: the recording goes on to its
// five seconds and is kept, and then the answer counts. OK and Enter save the thermogram with the
// typed comment and the spoken one beside it; Esc and close save nothing and leave no spoken comment.
TEST_F(CommentsUnderAWindowManager, AnAnswerGivenWhileTheRecordingRunsCountsOnceTheRecordingIsKept) {
  struct Case {
    const char *name;
    std::function<void(TInfoForm &)> answer;
    bool saves;
    int language;
  };
  const Case cases[] = {
      {"OK clicked", [](TInfoForm &form) { QTest::mouseClick(form.OkBtn, Qt::LeftButton); }, true, 0},
      {"Enter", [](TInfoForm &) { test::ClickKeyInFocus(Qt::Key_Return); }, true, 1},
      {"Esc", [](TInfoForm &) { test::ClickKeyInFocus(Qt::Key_Escape); }, false, 0},
      {"closed", [](TInfoForm &form) { form.windowHandle()->close(); }, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartOnThermogram(c.language);
    const QString saved = Path(std::string("saved-") + c.name + ".dtv");
    dialogs->SaveAnswers.push_back({saved, 1});
    answeredWhileRecording = false;
    AnswerCommentDialog([&](TInfoForm &form) { TypeAndRecord(form, c.answer); });
    Key(Qt::Key_F2, Qt::AltModifier); // the save with a comment
    EXPECT_TRUE(answeredWhileRecording);
    EXPECT_FALSE(InfoForm->isVisible());
    EXPECT_TRUE(InfoForm->FRecorded) << "the recording was cut short";
    EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("; ").toStdString();
    EXPECT_FALSE(QFile::exists(IrSound()));
    if (c.saves) {
      EXPECT_EQ(dialogs->SaveRequests.size(), 1);
      EXPECT_TRUE(QFile::exists(saved));
      if (QFile::exists(saved)) {
        EXPECT_EQ(SavedComment(saved), QStringLiteral("pump 3"));
        ExpectFiveSecondsBeside(saved);
      }
    } else {
      EXPECT_TRUE(dialogs->SaveRequests.isEmpty());
      EXPECT_FALSE(QFile::exists(saved));
      EXPECT_EQ(CurrentDTV->CommentText(), QStringLiteral("old words"));
    }
    FileWindow::TearDown();
  }
}

// While the dialog records: the Sound button and Alt+Space start no second recording, and a second
// save (the joystick's button) neither opens the dialog again nor takes what was typed. The dialog then
// waits for its answer, and the save keeps the one recording and the typed comment.
TEST_F(CommentsUnderAWindowManager, SecondCommandsWhileTheDialogRecordsChangeNothing) {
  TCalidarix &w = StartOnThermogram(0);
  w.isSaveByF2 = true;
  const QString saved = Path("saved.dtv");
  dialogs->SaveAnswers.push_back({saved, 1});
  dialogs->SaveAnswers.push_back({Path("second.dtv"), 1});
  bool stillOpen = false;
  AnswerCommentDialog([&](TInfoForm &form) {
    TypeAndRecord(form, [&](TInfoForm &f) {
      QTest::mouseClick(f.SoundBtn, Qt::LeftButton);
      test::ClickKeyInFocus(Qt::Key_Space, Qt::AltModifier);
      w.JoyButtonDown(1, 1);
      EXPECT_EQ(f.InfoEdit->text(), QStringLiteral("pump 3"));
    });
    // The recording has ended; nothing answered the dialog.
    stillOpen = form.isVisible() && QApplication::activeModalWidget() == &form;
    test::ClickKeyInFocus(Qt::Key_Return);
  });
  Key(Qt::Key_F2);
  EXPECT_TRUE(answeredWhileRecording);
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("; ").toStdString();
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_FALSE(QFile::exists(Path("second.dtv")));
  EXPECT_EQ(SavedComment(saved), QStringLiteral("pump 3"));
  ExpectFiveSecondsBeside(saved);
}

// The retry of a save with a comment whose thermogram could not be written, as the user gives it: Alt+F2
// on the same picture. The comment dialog says, in the window's language, that the spoken comment
// recorded for the failed save goes with this one, and the retry writes it beside the thermogram. With
// another picture shown in between, the recording belongs to no save and goes.
class CommentRetry : public Comments {};

TEST_F(CommentRetry, TheRetryOfAFailedSaveCarriesItsSpokenCommentAndSaysSo) {
  struct Case {
    const char *name;
    int language;
    bool anotherPicture; // the next file is shown before the retry
    const char *said;    // what the dialog of the retry says of the recording; null: nothing
  };
  const Case cases[] = {
      {"retry", 0, false,
       "The spoken comment recorded for the save that failed goes with this save; Sound records a new one"},
      {"retry in Russian", 1, false,
       "Голосовой комментарий, записанный для несостоявшегося сохранения, войдёт в это сохранение; «Звук» "
       "запишет новый"},
      {"another picture shown before the retry", 0, true, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TCalidarix &w = Start();
    const QString pump = Thermogram("pump.dtv", 1.0f);
    const QString valve = Thermogram("valve.dtv", 2.0f);
    Open(pump);
    w.FLanguage = c.language;
    w.SetLanguageCaptions(c.language);
    // A folder that is a plain file: no write goes there, also not a privileged user's.
    test::WriteText(dir.file("full"), "a plain file");
    std::filesystem::create_directory(dir.file("out"));
    w.raise();
    test::ActivateWindow(w);
    ASSERT_EQ(QApplication::activeWindow(), &w);

    dialogs->SaveAnswers.push_back({Path("full/pump.dtv"), 1});
    test::AnswerModal<QDialog>([](QDialog &dialog) {
      ASSERT_EQ(&dialog, InfoForm);
      test::TypeInFocus(QStringLiteral("pump 3"));
      QTest::mouseClick(InfoForm->SoundBtn, Qt::LeftButton);
      QTest::mouseClick(InfoForm->OkBtn, Qt::LeftButton);
    });
    Key(Qt::Key_F2, Qt::AltModifier);
    ASSERT_EQ(dialogs->Errors.size(), 1);
    ASSERT_TRUE(QFile::exists(IrSound())) << "the recording is kept for the retry";

    test::ActivateWindow(w);
    if (c.anotherPicture) {
      Key(Qt::Key_PageDown);
      ASSERT_EQ(CurrentDTV->FFileName, valve);
    }
    const QString target = Path(c.anotherPicture ? "out/valve.dtv" : "out/pump.dtv");
    dialogs->SaveAnswers.push_back({target, 1});
    bool kept = false;
    QString said;
    test::AnswerModal<QDialog>([&](QDialog &dialog) {
      ASSERT_EQ(&dialog, InfoForm);
      kept = QFile::exists(IrSound());
      // Looked up by name: the dialog of a program that says nothing has no such label.
      const auto *label = dialog.findChild<QLabel *>(QStringLiteral("KeptSoundLabel"));
      if (label && label->isVisible())
        said = label->text();
      test::ClickKeyInFocus(Qt::Key_Return);
    });
    Key(Qt::Key_F2, Qt::AltModifier);
    EXPECT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join("; ").toStdString();
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(IrSound()));
    const QString wave = VoiceNoteOf(target);
    if (!c.said) {
      EXPECT_FALSE(kept);
      EXPECT_TRUE(said.isEmpty()) << said.toStdString();
      EXPECT_TRUE(wave.isEmpty()) << "the failed save's recording went beside another picture";
    } else {
      EXPECT_TRUE(kept);
      EXPECT_EQ(said.toStdString(), c.said);
      TDTV saved;
      ASSERT_TRUE(saved.LoadDTV(target, 1));
      EXPECT_EQ(saved.CommentText(), QStringLiteral("pump 3"));
      WaveSound recorded;
      ASSERT_TRUE(ReadWaveFile(wave, recorded)) << "no spoken comment beside " << target.toStdString();
      EXPECT_EQ(recorded.Format, PcmFormat(1, 44100, 16));
      ASSERT_EQ(recorded.Data.size(), 441000u);
      for (std::size_t i : {std::size_t{0}, std::size_t{1000}, std::size_t{440999}})
        EXPECT_EQ(recorded.Data[i], FakeSoundDevice::PatternByte(i));
    }
    FileWindow::TearDown();
  }
}

} // namespace
} // namespace calidarix
