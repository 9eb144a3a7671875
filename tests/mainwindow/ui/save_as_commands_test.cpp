// Save As through the window: frames of a film kept under a new name or over the film itself, the
// frame shown as a single thermogram, and a single thermogram with its voice comment.

#include "acquisition/camera_state.h"
#include "acquisition/video_capture.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/info_form.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/sim/fake_video.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <linux/input-event-codes.h>
#include <memory>
#include <utility>

namespace calidarix {
namespace {

using test::FileWindow;

class SaveAsWindow : public FileWindow {
protected:
  TCalidarix &OpenFilm(int frames) {
    TCalidarix &w = Start();
    CurrentDTV->FFileName = Film("film.dtv", frames, 10.0f);
    w.ChangeDTV(true);
    return w;
  }
  IoResult SaveAs(const QString &name, std::optional<TFramesChoice> frames = std::nullopt) {
    if (!name.isEmpty())
      dialogs->SaveAnswers.push_back({name, 1});
    if (frames)
      dialogs->FramesAnswers.push_back(frames);
    return window->SaveDTVAs();
  }
  // The Offset of every frame: frame k of the fixture film has 10 + k - 1.
  std::vector<float> Offsets(const QString &film) {
    std::vector<float> out;
    TDTV t;
    for (int k = 1; t.LoadDTV(film, k); ++k)
      out.push_back(t.FHeader.Offset);
    return out;
  }
  QStringList Entries() const { return QDir(Path("")).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TFramesChoice Option(TFramesOption option, const char *a = "", const char *b = "") {
  TFramesChoice c;
  c.Option = option;
  c.NumbersFrom = c.EveryStep = QString::fromLatin1(a);
  c.NumbersTo = c.EveryFrom = QString::fromLatin1(b);
  return c;
}

TEST_F(SaveAsWindow, FramesTwoToFourUnderANewNameCarryTheCommentShown) {
  OpenFilm(10);
  CurrentDTV->SetCommentText(QStringLiteral("typed in the comment dialog"));
  const IoResult saved = SaveAs(Path("part.dtv"), Option(TFramesOption::Numbers, "2", "4"));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_EQ(dialogs->SaveRequests[0].FileName, QStringLiteral("film.dtv"));
  EXPECT_EQ(dialogs->SaveRequests[0].Filter, QStringLiteral("DTV - files|*.dtv"));
  EXPECT_EQ(Offsets(Path("part.dtv")), (std::vector<float>{11.0f, 12.0f, 13.0f}));
  EXPECT_EQ(Offsets(Path("film.dtv")).size(), 10u);
  // The view shows frame 1 of the new film, with the comment it was saved with.
  EXPECT_EQ(CurrentDTV->FFileName, Path("part.dtv"));
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_EQ(CurrentDTV->CommentText(), QStringLiteral("typed in the comment dialog"));
}

TEST_F(SaveAsWindow, AllFramesOverTheFilmItselfLeaveNoTemporaryFile) {
  OpenFilm(20);
  const QDateTime time = QFileInfo(Path("film.dtv")).lastModified();
  const IoResult saved = SaveAs(Path("film.dtv"), Option(TFramesOption::All));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  EXPECT_EQ(Offsets(Path("film.dtv")).size(), 20u);
  EXPECT_EQ(QFileInfo(Path("film.dtv")).lastModified().toSecsSinceEpoch(), time.toSecsSinceEpoch());
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("film.dtv")});
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
}

TEST_F(SaveAsWindow, TheCurrentFrameBecomesASingleThermogramThatIsShown) {
  TCalidarix &w = OpenFilm(10);
  w.ChangeFrame(7);
  const IoResult saved = SaveAs(Path("seven.dtv"), Option(TFramesOption::Current));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  TDTV t;
  ASSERT_TRUE(t.LoadDTV(Path("seven.dtv"), 1));
  EXPECT_EQ(t.FHeader.FrameCount, 1);
  EXPECT_FLOAT_EQ(t.FHeader.Offset, 16.0f);
  EXPECT_EQ(CurrentDTV->FFileName, Path("seven.dtv"));
  EXPECT_EQ(CurrentDTV->FHeader.FrameCount, 1);
}

TEST_F(SaveAsWindow, CancelsAndBadChoicesWriteNothingAndShowTheFilmAtFrameOne) {
  TCalidarix &w = OpenFilm(5);
  w.ChangeFrame(3);
  EXPECT_FALSE(SaveAs(Path("x.dtv"))); // frames dialog cancelled
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_EQ(CurrentDTV->FFileName, Path("film.dtv"));
  const IoResult bad = SaveAs(Path("x.dtv"), Option(TFramesOption::Every, "0", "1"));
  EXPECT_FALSE(bad);
  EXPECT_TRUE(bad.message.contains(QStringLiteral("at least 1")));
  EXPECT_FALSE(SaveAs(QString())); // save dialog cancelled: the frames are not even asked
  EXPECT_EQ(dialogs->FramesAsked, 2);
  EXPECT_EQ(Entries(), QStringList{QStringLiteral("film.dtv")});
}

TEST_F(SaveAsWindow, ASingleThermogramTakesItsVoiceCommentAndNamesTheNextSaves) {
  TCalidarix &w = Start();
  w.FSaveDirectory = Path("");
  test::WriteText(dir.file("IRSound.wav"), "voice");
  const IoResult saved = SaveAs(Path("img0042.dtv"));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  // The demo image has no name: the next free generated name was proposed.
  EXPECT_EQ(dialogs->SaveRequests[0].FileName, QStringLiteral("kvd00000.dtv"));
  EXPECT_EQ(w.FSaveNameBase, QStringLiteral("img"));
  EXPECT_EQ(CurrentDTV->FFileName, Path("img0042.dtv"));
  EXPECT_EQ(test::ReadText(dir.file("img0042.wav")), "voice");
  EXPECT_FALSE(std::filesystem::exists(dir.file("IRSound.wav")));

  // A recording whose save was cancelled belongs to nothing and goes.
  test::WriteText(dir.file("IRSound.wav"), "voice");
  EXPECT_FALSE(SaveAs(QString()));
  EXPECT_FALSE(std::filesystem::exists(dir.file("IRSound.wav")));
}

// A thermogram that cannot be written gets no video frame and no voice comment beside the name chosen:
// they would belong to an older file of that name, or to none. The voice recorded for it stays, so that
// a try into another folder still carries it along, with the video frame of that moment.
TEST_F(SaveAsWindow, AThermogramNotWrittenGetsNoCompanionsAndItsVoiceWaitsForTheNextTry) {
  auto video = std::make_shared<sim::FakeVideoState>();
  video->Devices = {QStringLiteral("Front camera")};
  video->Formats = {sim::FakeFormat(64, 48, 24, 30)};
  UseVideoBackend(std::make_unique<sim::FakeVideoBackend>(video));
  const auto videoOff = qScopeGuard([] {
    ResetVideoCapture();
    ScanRequests.VideoOn.Set(false);
  });
  const QString image = Thermogram("img.dtv", 3.0f);
  Start({image});
  ASSERT_EQ(CurrentDTV->FFileName, image);
  ASSERT_TRUE(VideoStart(0));
  ScanRequests.VideoOn.Set(true);
  test::WriteText(dir.file("IRSound.wav"), "voice");

  // Names no write can take, also not a privileged user's: a folder of the name chosen, and a folder
  // that is a plain file.
  std::filesystem::create_directory(dir.file("taken.dtv"));
  test::WriteText(dir.file("blocked"), "a plain file");
  for (const char *refused : {"taken.dtv", "blocked/img.dtv"}) {
    SCOPED_TRACE(refused);
    const IoResult saved = SaveAs(Path(refused));
    EXPECT_FALSE(saved);
    EXPECT_FALSE(saved.message.isEmpty());
    EXPECT_EQ(test::ReadText(dir.file("IRSound.wav")), "voice");
    EXPECT_EQ(CurrentDTV->FFileName, image);
  }
  EXPECT_EQ(Entries().join(' ').toStdString(), "IRSound.wav blocked img.dtv");
  EXPECT_TRUE(QDir(Path("taken.dtv")).isEmpty());

  std::filesystem::create_directory(dir.file("out"));
  const IoResult saved = SaveAs(Path("out/kept.dtv"));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  EXPECT_EQ(test::ReadText(dir.file("out/kept.wav")), "voice");
  EXPECT_FALSE(std::filesystem::exists(dir.file("IRSound.wav")));
  QImageReader frame(Path("out/kept.bmp"));
  EXPECT_EQ(frame.format(), "jpeg");
  EXPECT_EQ(frame.read().size(), QSize(64, 48));
  const std::vector<test::SavedFrame> written = test::ReadSavedFrames(Path("out/kept.dtv"));
  const std::vector<test::SavedFrame> original = test::ReadSavedFrames(image);
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_EQ(written[0].Raw, original[0].Raw);
  EXPECT_FLOAT_EQ(written[0].Offset, 3.0f);
  EXPECT_EQ(CurrentDTV->FFileName, Path("out/kept.dtv"));
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
}

// The live picture saved while a scan runs carries the camera's number and body temperature, as the
// automatic save's does.
TEST_F(SaveAsWindow, TheLivePictureSavedWhileScanningCarriesTheCameraAndItsTemperature) {
  TCalidarix &w = Start();
  const auto reset = qScopeGuard([] { ResetCameraState(); });
  ScanUnit.CameraNo = 1207;
  ScanUnit.CameraTemperature = 36.5f;
  fakes.acquisition->scanRunning = true;
  w.FSaveDirectory = Path("");
  const IoResult saved = SaveAs(Path("live.dtv"));
  ASSERT_TRUE(saved) << saved.message.toStdString();
  TDTV back;
  ASSERT_TRUE(back.LoadDTV(Path("live.dtv"), 1));
  EXPECT_EQ(back.FHeader.ModelHigh * 100 + back.FHeader.ModelLow, 1207);
  EXPECT_FLOAT_EQ(back.FHeader.CameraTemp, 36.5f);
}

// Thermogram data goes under a ".dtv" name: another extension, typed or proposed for a foreign file,
// gives way to it.
TEST_F(SaveAsWindow, ASingleThermogramIsSavedUnderADtvName) {
  Start();
  const struct {
    const char *typed;
    const char *written;
  } cases[] = {
      {"pic.bmp", "pic.dtv"}, {"plain", "plain.dtv"}, {"UPPER.DTV", "UPPER.DTV"}, {"a.img", "a.dtv"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    const IoResult saved = SaveAs(Path(c.typed));
    ASSERT_TRUE(saved) << saved.message.toStdString();
    TDTV back;
    EXPECT_TRUE(back.LoadDTV(Path(c.written), 1));
    EXPECT_EQ(CurrentDTV->FFileName, Path(c.written));
  }
  EXPECT_EQ(Entries(), (QStringList{"UPPER.DTV", "a.dtv", "pic.dtv", "plain.dtv"}));
}

// The frames dialog itself: a frame number it cannot take keeps it open, with the keyboard in that
// edit, until it is put right; then the film is written.
TEST_F(SaveAsWindow, AFrameNumberThatIsNoneKeepsTheFramesDialogOpenUntilItIsPutRight) {
  class RealFramesDialog : public ScriptedDialogs {
  public:
    std::optional<TFramesChoice> ChooseFilmFrames(QWidget *parent, int frameCount, int currentFrame,
                                                  TReversedRange reversed) override {
      return QtUserDialogs().ChooseFilmFrames(parent, frameCount, currentFrame, reversed);
    }
  };
  TCalidarix &w = OpenFilm(10);
  auto real = std::make_unique<RealFramesDialog>();
  dialogs = real.get();
  w.SetDialogs(std::move(real));
  dialogs->SaveAnswers.push_back({Path("part.dtv"), 1});
  bool stayed = false;
  bool focusKept = false;
  test::AnswerModal<TFilmSaveForm>([&](TFilmSaveForm &form) {
    QTest::mouseClick(form.NumbersRB, Qt::LeftButton);
    for (auto [edit, text] : {std::pair{form.NumbersEdit1, "1e39"}, std::pair{form.NumbersEdit2, "5"}}) {
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::mouseClick(form.Button1, Qt::LeftButton);
    stayed = form.isVisible();
    focusKept = form.focusWidget() == form.NumbersEdit1;
    QTest::keyClicks(form.NumbersEdit1, QStringLiteral("2"));
    QTest::keyClick(form.NumbersEdit1, Qt::Key_Return);
  });
  const IoResult saved = w.SaveDTVAs();
  ASSERT_TRUE(saved) << saved.message.toStdString();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(focusKept);
  EXPECT_EQ(Offsets(Path("part.dtv")), (std::vector<float>{11.0f, 12.0f, 13.0f, 14.0f}));
}

// A film playing stands still while the save with a comment asks: the real dialogs let the window's
// timers run until the user answers, and a frame stepped meanwhile would be read again from the film,
// comment and all. The comment typed goes into every frame kept, and the frame kept alone is the one
// shown when the command was given. The playback goes on afterwards.
TEST_F(SaveAsWindow, AFilmPlayingStandsStillWhileTheSaveWithACommentAsks) {
  TCalidarix &w = OpenFilm(10);
  test::PressKeyWithCodeInFocus(w, Qt::Key_Right, KEY_RIGHT, Qt::AltModifier); // as fast as it can
  ASSERT_TRUE(w.FKeys.FilmTimer->isActive());
  const auto stepsOn = [&] {
    const int from = CurrentDTV->FFrameIndex;
    QElapsedTimer waited;
    waited.start();
    while (CurrentDTV->FFrameIndex == from && waited.elapsed() < 10000)
      QTest::qWait(5);
    return CurrentDTV->FFrameIndex != from;
  };
  ASSERT_TRUE(stepsOn());
  // The user takes a moment over each dialog.
  dialogs->WhileOpen = [] { QTest::qWait(150); };
  const auto saveWithComment = [&](const QString &name, const TFramesChoice &frames) {
    dialogs->SaveAnswers.push_back({name, 1});
    dialogs->FramesAnswers.push_back(frames);
    QTimer::singleShot(100, &w, [] {
      InfoForm->InfoEdit->setText(QStringLiteral("north wall"));
      InfoForm->OkBtn->click();
    });
    const float asked = CurrentDTV->FHeader.Offset;
    test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);
    return asked;
  };

  saveWithComment(Path("copy.dtv"), Option(TFramesOption::All));
  const std::vector<test::SavedFrame> copy = test::ReadSavedFrames(Path("copy.dtv"));
  ASSERT_EQ(copy.size(), 10u);
  for (const test::SavedFrame &frame : copy)
    EXPECT_EQ(frame.Comment.toStdString(), "north wall");
  EXPECT_TRUE(stepsOn()) << "the playback goes on";

  // Esc in the comment dialog: nothing is saved, and the playback goes on.
  QTimer::singleShot(100, &w, [] { QTest::keyClick(InfoForm->focusWidget(), Qt::Key_Escape); });
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);
  EXPECT_FALSE(InfoForm->isVisible());
  EXPECT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_TRUE(stepsOn()) << "the playback goes on after a cancel";

  const float shown = saveWithComment(Path("one.dtv"), Option(TFramesOption::Current));
  const std::vector<test::SavedFrame> one = test::ReadSavedFrames(Path("one.dtv"));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FLOAT_EQ(one[0].Offset, shown) << "the frame shown when the save was asked for";
  EXPECT_EQ(one[0].Comment.toStdString(), "north wall");
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
}

// Alt+F2, the comment confirmed, and a single image saved into another folder: the window now names
// the saved file, the one Del and PgUp act on.
TEST_F(SaveAsWindow, ASingleImageSavedAsAnotherFileIsNamedAsTheFileActedOn) {
  TCalidarix &w = Start();
  const QString img = Thermogram("img.dtv", 1.0f);
  std::filesystem::create_directory(dir.file("out"));
  const QString neighbour = Thermogram("out/a.dtv", 2.0f);
  dialogs->OpenAnswers.push_back({img});
  w.OpenSBClick();
  ASSERT_EQ(w.FileNameLabel->text(), "img");

  const QString copy = Path("out/copy.dtv");
  dialogs->SaveAnswers.push_back({copy, 1});
  QTimer::singleShot(0, &w, [] {
    InfoForm->InfoEdit->setText(QStringLiteral("north wall"));
    InfoForm->OkBtn->click();
  });
  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  // The copy holds the image acted on with the comment typed; the image's own file keeps its own.
  const std::vector<test::SavedFrame> written = test::ReadSavedFrames(copy);
  const std::vector<test::SavedFrame> original = test::ReadSavedFrames(img);
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(original.size(), 1u);
  EXPECT_EQ(written[0].Raw, original[0].Raw);
  EXPECT_FLOAT_EQ(written[0].Offset, 1.0f);
  EXPECT_EQ(written[0].Comment, QStringLiteral("north wall"));
  EXPECT_TRUE(original[0].Comment.isEmpty()) << original[0].Comment.toStdString();
  EXPECT_EQ(CurrentDTV->FFileName, copy);
  EXPECT_EQ(w.FileNameLabel->text(), "copy");
  EXPECT_EQ(w.FileInfoLabel->text(), "north wall");
  EXPECT_EQ(w.windowTitle(), w.FBaseCaption + " [" + Path("out/") + "]");

  // Del asks about the file the window names; No keeps it.
  dialogs->ConfirmAnswers.push_back(false);
  test::PressKeyWithCodeInFocus(w, Qt::Key_Delete, KEY_DELETE);
  ASSERT_EQ(dialogs->Questions.size(), 1);
  EXPECT_EQ(dialogs->Questions[0], "Delete file:\n" + copy + "?");
  EXPECT_TRUE(QFileInfo::exists(copy));
  // PgUp steps through the folder of the file named.
  test::PressKeyWithCodeInFocus(w, Qt::Key_PageUp, KEY_PAGEUP);
  EXPECT_EQ(CurrentDTV->FFileName, neighbour);
  EXPECT_EQ(w.FileNameLabel->text(), "a");
}

// The save dialog itself, with a name typed relative to the folder it starts in: the title names the
// folder the file went to as that folder's own path, as any other way to it would.
TEST_F(SaveAsWindow, ASaveIntoAnotherFolderTypedThroughTheDialogShowsThatFoldersOwnPath) {
  class RealSaveDialog : public ScriptedDialogs {
  public:
    SaveDialogAnswer SaveFile(QWidget *parent, const SaveDialogRequest &request) override {
      return QtUserDialogs().SaveFile(parent, request);
    }
  };
  TCalidarix &w = Start();
  std::filesystem::create_directory(dir.file("data"));
  std::filesystem::create_directory(dir.file("pics"));
  const QString img = Thermogram("data/img.dtv", 1.0f);
  dialogs->OpenAnswers.push_back({img});
  w.OpenSBClick();
  auto real = std::make_unique<RealSaveDialog>();
  dialogs = real.get();
  w.SetDialogs(std::move(real));

  for (const char *typed : {"../pics/copy.dtv", "./../pics/./again.dtv"}) {
    SCOPED_TRACE(typed);
    QTimer::singleShot(0, &w, [] { InfoForm->OkBtn->click(); });
    test::AnswerModal<QFileDialog>(
        [typed](QFileDialog &box) { test::TypeAndEnter(box, QString::fromLatin1(typed)); });
    test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2, Qt::AltModifier);
    const QString saved = Path("pics/" + QFileInfo(QString::fromLatin1(typed)).fileName().toStdString());
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(CurrentDTV->FFileName.toStdString(), saved.toStdString());
    EXPECT_EQ(w.windowTitle().toStdString(), (w.FBaseCaption + " [" + Path("pics/") + "]").toStdString());
  }
}

} // namespace
} // namespace calidarix
