// Deleting frames and files from the main window, and the folder conversions.

#include "mainwindow/file_list.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/progress_form.h"
#include "tests/mainwindow/film_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <linux/input-event-codes.h>

namespace calidarix {
namespace {

namespace fs = std::filesystem;

class DeleteAndConvert : public test::FileWindow {
protected:
  TCalidarix &StartShowing(const QString &file) {
    TCalidarix &w = Start();
    EXPECT_TRUE(w.OpenInView(file));
    w.UpDateFilesList(QFileInfo(file).absolutePath());
    return w;
  }
};

TEST_F(DeleteAndConvert, DeletingTheFrameShownOfAFilm) {
  const QString film = Path("run.dtv");
  test::WriteFilm(film, 3, 2, test::NumberedFrames(5, 3, 2));
  TCalidarix &w = StartShowing(film);
  ASSERT_TRUE(w.ChangeFrame(3));
  dialogs->ConfirmAnswers = {false, true};
  w.DeleteFrameOrFile();
  EXPECT_EQ(dialogs->Questions, QStringList{"Delete frame 3 from\n" + film + "?"});
  EXPECT_EQ(CurrentDTV->FHeader.FrameCount, 5); // No: nothing changed
  w.DeleteFrameOrFile();
  EXPECT_EQ(CurrentDTV->FHeader.FrameCount, 4);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_EQ(w.FramesLabel->text(), "4");
  TDTV t;
  ASSERT_TRUE(t.LoadFromFile(film, 3));
  EXPECT_FLOAT_EQ(t.FHeader.Offset, 23.0f); // former frame 4
  EXPECT_TRUE(dialogs->Errors.isEmpty());
}

// A comment typed in place and not saved yet stays with the film whose frame is deleted: the film is
// written from the thermogram shown.
TEST_F(DeleteAndConvert, DeletingAFrameKeepsTheCommentTypedInPlace) {
  const QString film = Path("run.dtv");
  test::WriteFilm(film, 3, 2, test::NumberedFrames(4, 3, 2));
  TCalidarix &w = StartShowing(film);
  test::PressKeyWithCodeInFocus(w, Qt::Key_L, KEY_L);
  QLineEdit *edit = w.FPanels.InfoEdit;
  ASSERT_TRUE(edit->isVisible());
  edit->selectAll();
  QTest::keyClicks(edit, "pipe 7");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(CurrentDTV->CommentText(), "pipe 7");
  dialogs->ConfirmAnswers = {true};
  test::PressKeyWithCodeInFocus(w, Qt::Key_Delete, KEY_DELETE);
  ASSERT_EQ(dialogs->Questions.size(), 1);
  TDTV t;
  ASSERT_TRUE(t.LoadFromFile(film, 1));
  EXPECT_EQ(t.FHeader.FrameCount, 3);
  EXPECT_EQ(t.CommentText(), "pipe 7");
  EXPECT_EQ(w.FileInfoLabel->text(), "pipe 7");
}

TEST_F(DeleteAndConvert, DeletingAFileStepsToItsNeighbour) {
  const QString a = Thermogram("a.dtv", 1.0f);
  const QString b = Thermogram("b.dtv", 2.0f);
  const QString c = Thermogram("c.dtv", 3.0f);
  test::WriteText(dir.file("b.wav"), "RIFF");
  TCalidarix &w = StartShowing(b);
  dialogs->ConfirmAnswers = {true, true, true};
  w.DeleteFrameOrFile();
  EXPECT_EQ(dialogs->Questions.last(), "Delete file:\n" + b + "?");
  EXPECT_FALSE(fs::exists(dir.file("b.wav")));
  EXPECT_EQ(CurrentDTV->FFileName, c); // the next one
  EXPECT_EQ(FileList, (QStringList{a, c}));
  w.DeleteFrameOrFile();
  EXPECT_EQ(CurrentDTV->FFileName, a); // the last one steps back
  EXPECT_EQ(FileList, QStringList{a});
  // The only one: the demo image, and an empty list of that folder. Nothing of the deleted file is left
  // beside it: no name in the labels or the caption, no comment in them or in the header, no figures.
  CurrentDTV->SetCommentText("a's comment");
  w.FileInfoLabel->setText("a's comment");
  const QString highestOfA = w.FMeasure.MaxLabel->text();
  w.DeleteFrameOrFile();
  EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
  EXPECT_EQ(CurrentDTV->Width(), 256); // the demo image
  EXPECT_TRUE(FileList.isEmpty());
  EXPECT_TRUE(w.FileNameLabel->text().isEmpty());
  EXPECT_TRUE(w.FileInfoLabel->text().isEmpty());
  EXPECT_TRUE(CurrentDTV->CommentText().isEmpty());
  EXPECT_FALSE(w.windowTitle().contains("a.dtv")) << w.windowTitle().toStdString();
  EXPECT_NE(w.FMeasure.MaxLabel->text(), highestOfA);
  EXPECT_FALSE(fs::exists(dir.file("a.dtv")));
  EXPECT_FALSE(fs::exists(dir.file("a.dti"))); // no sidecar made for the file just deleted
}

TEST_F(DeleteAndConvert, FolderToFilmWritesTheFolderFilmAndShowsTheFileAgain) {
  fs::create_directory(dir.file("run1"));
  const QString a = Thermogram("run1/a.dtv", 1.0f);
  Thermogram("run1/b.dtv", 2.0f);
  Thermogram("run1/c.dtv", 3.0f, 6, 2); // another size
  TCalidarix &w = StartShowing(a);
  w.findChild<QAction *>("FolderToFilm")->trigger();
  TDTV t;
  ASSERT_TRUE(t.LoadFromFile(Path("run1/run1.dtv"), 2));
  EXPECT_EQ(t.FHeader.FrameCount, 2);
  EXPECT_FLOAT_EQ(t.FHeader.Offset, 2.0f);
  // Read back, the film holds a and b, pixel for pixel and each at its own temperatures.
  const std::vector<test::SavedFrame> film = test::ReadSavedFrames(Path("run1/run1.dtv"));
  ASSERT_EQ(film.size(), 2u);
  for (const auto &[frame, file] : {std::pair{0, "run1/a.dtv"}, std::pair{1, "run1/b.dtv"}}) {
    SCOPED_TRACE(file);
    const std::vector<test::SavedFrame> own = test::ReadSavedFrames(Path(file));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(film[frame].Raw, own[0].Raw);
    for (std::size_t i = 0; i < own[0].Raw.size(); ++i)
      EXPECT_NEAR(film[frame].Temperature(i), own[0].Temperature(i), 1e-3) << "pixel " << i;
  }
  EXPECT_EQ(CurrentDTV->FFileName, a);
  EXPECT_TRUE(FileList.contains(Path("run1/run1.dtv")));
  EXPECT_TRUE(w.FStatusNotice.contains("2 frames")) << w.FStatusNotice.toStdString();
  // The log needs the service mode: the message itself says what was left out, and why.
  EXPECT_TRUE(w.FStatusNotice.endsWith(", 1 file skipped: c.dtv (holds 6 x 2 pixels, not 4 x 2)"))
      << w.FStatusNotice.toStdString();
  // Again: the film of the first run is not taken into the second.
  w.FolderToFilmClick();
  ASSERT_TRUE(t.LoadFromFile(Path("run1/run1.dtv"), 1));
  EXPECT_EQ(t.FHeader.FrameCount, 2);
}

TEST_F(DeleteAndConvert, FolderToJpgWritesOneSnapshotPerFileAndLeavesTheLastOnTheClipboard) {
  const QString a = Thermogram("a.dtv", 1.0f, 32, 24);
  Thermogram("b.dtv", 2.0f, 32, 24);
  TCalidarix &w = StartShowing(a);
  QGuiApplication::clipboard()->setText("replaced");
  w.findChild<QAction *>("FoldertoJPG")->trigger();
  for (const char *name : {"Auto_a.jpg", "Auto_b.jpg"}) {
    const QImage picture(Path(name));
    EXPECT_FALSE(picture.isNull()) << name;
    EXPECT_GT(picture.width(), 32) << name;
  }
  // The snapshot of the last file, b, as its picture holds it (a JPEG of the highest quality).
  const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  const QImage last = QImage(Path("Auto_b.jpg")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(copied.size(), last.size());
  long long difference = 0;
  for (int y = 0; y < last.height(); ++y)
    for (int x = 0; x < last.width(); ++x)
      difference += std::abs(qGray(copied.pixel(x, y)) - qGray(last.pixel(x, y)));
  EXPECT_LT(difference, 4LL * last.width() * last.height()) << "not the last snapshot";
  EXPECT_EQ(CurrentDTV->FFileName, a);
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 1.0f);
  EXPECT_TRUE(w.findChild<QAction *>("FolderToJPG2") != nullptr);
  EXPECT_TRUE(w.ImageWithScalePopupMenu->actions().contains(w.FoldertoJPG));

  // Each picture is the snapshot of its own file, as closely as a JPEG of the highest quality keeps it.
  const QImage ownOfA = w.BuildSnapshot();
  ASSERT_TRUE(w.OpenInView(Path("b.dtv")));
  const QImage ownOfB = w.BuildSnapshot();
  const QImage pictureOfA(Path("Auto_a.jpg"));
  const test::PictureDifference a2a = test::ComparePictures(pictureOfA, ownOfA);
  const test::PictureDifference b2b = test::ComparePictures(QImage(Path("Auto_b.jpg")), ownOfB);
  EXPECT_LT(a2a.Mean, 2.0) << a2a;
  EXPECT_LT(b2b.Mean, 2.0) << b2b;
  EXPECT_LT(a2a.Mean, test::ComparePictures(pictureOfA, ownOfB).Mean) << "a's picture is not b's";
}

TEST_F(DeleteAndConvert, MaximumOverTheListedFilesBecomesAnUnnamedImage) {
  const QString a = Path("a.dtv");
  test::WriteThermogram(a, 4, 3, 10.0, 5, 20.0);
  test::WriteThermogram(Path("b.dtv"), 4, 3, 12.0, 5, 35.0);
  test::WriteThermogram(Path("c.dtv"), 4, 3, 11.0, 5, 30.0);
  TCalidarix &w = StartShowing(a);
  w.MaxOverListedFiles(false);
  EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
  EXPECT_NEAR(CurrentDTV->TemperatureAt(1, 1), 35.0, 0.01);
  EXPECT_NEAR(CurrentDTV->TemperatureAt(0, 0), 12.0, 0.01);
  EXPECT_EQ(w.FStatusNotice, "Maximum over 3 files");
}

// The maximum replaces the picture, not the display range: a film's lock stays the film's lock, which
// the next single image releases.
TEST_F(DeleteAndConvert, TheMaximumKeepsTheLockedRangeAFilmsLockToo) {
  const QString film = Path("a.dtv");
  test::WriteFilm(film, 4, 3, test::NumberedFrames(1, 4, 3));
  test::WriteThermogram(Path("b.dtv"), 4, 3, 12.0, 5, 35.0);
  TCalidarix &w = StartShowing(film);
  TDTV &dtv = *CurrentDTV;
  ASSERT_TRUE(dtv.FRangeLocked && dtv.FFilmRangeLock);
  const double lockMin = dtv.LockMin;
  const double lockMax = dtv.LockMax;
  test::ActivateWindow(w);
  test::PressKeyWithCodeInFocus(w, Qt::Key_S, KEY_S, Qt::AltModifier);
  ASSERT_EQ(w.FStatusNotice, "Maximum over 2 files");
  ASSERT_TRUE(dtv.FFileName.isEmpty());
  EXPECT_TRUE(dtv.FRangeLocked);
  EXPECT_TRUE(dtv.FFilmRangeLock);
  EXPECT_DOUBLE_EQ(dtv.LockMin, lockMin);
  EXPECT_DOUBLE_EQ(dtv.LockMax, lockMax);
  EXPECT_TRUE(w.LockSB->isChecked());
}

// Alt+S over a folder is a long folder job: the progress window shows how far it is and takes a Cancel,
// after which the image shown stays as it was.
TEST_F(DeleteAndConvert, TheMaximumShowsItsProgressAndACancelLeavesTheImageShown) {
  const QString a = Path("a.dtv");
  test::WriteThermogram(a, 4, 3, 10.0, 5, 20.0);
  test::WriteThermogram(Path("b.dtv"), 4, 3, 12.0, 5, 35.0);
  test::WriteThermogram(Path("c.dtv"), 4, 3, 11.0, 5, 30.0);
  TCalidarix &w = StartShowing(a);
  TProgressForm progress;
  ProgressForm = &progress;
  const auto noProgress = qScopeGuard([] { ProgressForm = nullptr; });
  bool shown = false;
  QString job;
  QTimer::singleShot(0, &w, [&] {
    shown = progress.isVisible();
    job = w.FBusyJob;
    QTest::mouseClick(progress.CancelBtn, Qt::LeftButton);
  });
  test::PressKeyWithCodeInFocus(w, Qt::Key_S, KEY_S, Qt::AltModifier);
  EXPECT_TRUE(shown) << "no progress window while the files were read";
  EXPECT_EQ(job, "Maximum over the folder");
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(w.FBusyJob.isEmpty());
  EXPECT_EQ(CurrentDTV->FFileName, a);
  EXPECT_NEAR(CurrentDTV->TemperatureAt(1, 1), 20.0, 0.01);
  EXPECT_TRUE(w.FStatusNotice.contains("cancelled")) << w.FStatusNotice.toStdString();

  // Not cancelled, it runs to its end.
  test::PressKeyWithCodeInFocus(w, Qt::Key_S, KEY_S, Qt::AltModifier);
  EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
  EXPECT_NEAR(CurrentDTV->TemperatureAt(1, 1), 35.0, 0.01);
  EXPECT_EQ(w.FStatusNotice, "Maximum over 3 files");
  EXPECT_FALSE(progress.isVisible());
}

} // namespace
} // namespace calidarix
