// The live picture and the file shown before the scan: whatever was shown (a single image with its own
// camera, angles, version, comment, date and companions, a film playing, a two-band file at its second
// frame, a stitched panorama), each camera frame makes a single thermogram of the camera that sent it,
// which after the stop saves, exports, prints and reviews as one. Every file written is read back.

#include "acquisition/scan_thread.h"
#include "mainwindow/partial_film.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/print_form.h"
#include "platform/datetime.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calidarix {
namespace {

// The camera that took the files shown before the scan, and the one that scans.
constexpr int kOldCamera = 1234;
constexpr float kOldCameraTemp = 99.5f;
constexpr int kLiveCamera = 777;
constexpr float kLiveCameraTemp = 31.0f;
const QString kOldComment = QStringLiteral("old transformer A");

// The date of every file shown before the scan.
QDateTime OldFileTime() {
  return QDateTime(QDate(2020, 1, 2), QTime(3, 4, 6));
}

class LivePictureWindow : public test::LiveWindow {
protected:
  // Camera 777 with its body at 31 degrees: a single-band camera, in line mode for a sweep, or a
  // two-band one.
  enum class Kind { SingleBand, LineMode, TwoBand };
  static sim::LanCameraConfig LiveCamera(Kind kind = Kind::SingleBand) {
    sim::LanCameraConfig config;
    config.cameraNo = kLiveCamera;
    config.bodyTemperatureRaw = static_cast<std::int16_t>(kLiveCameraTemp * 256);
    config.lineMode = kind == Kind::LineMode;
    if (kind == Kind::TwoBand)
      config.interfaceType = 257;
    return config;
  }

  QString Path(const std::string &name) const { return test::QPath(driveDir.file(name)); }

  // A w x h ramp from `low` degrees under the header of the old camera: its number and temperature, the
  // old comment, 120 x 60 degrees at elevation 30.
  static void OldPicture(TDTV &t, int w, int h, float low) {
    t.ResetHeader();
    t.FHeader.Width = static_cast<std::uint16_t>(w);
    t.FHeader.Height = static_cast<std::uint16_t>(h);
    t.FRaw.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < t.FRaw.size(); ++i)
      t.FRaw[i] = static_cast<std::uint16_t>(1000 + (i * 37) % 3000);
    t.FHeader.Scale = 0.005f;
    t.FHeader.Offset = low;
    t.FHeader.ModelHigh = kOldCamera / 100;
    t.FHeader.ModelLow = kOldCamera % 100;
    t.FHeader.CameraTemp = kOldCameraTemp;
    t.FHeader.HorzExtent = 120 * 180;
    t.FHeader.VertExtent = 60 * 180;
    t.FHeader.Elevation = 30 * 180;
    t.SetCommentText(kOldComment);
  }
  static QString Dated(const QString &file) {
    EXPECT_TRUE(SetFileModificationTime(file, OldFileTime())) << file.toStdString();
    return file;
  }

  // A single image of version 3 (shown rebuilt from its angles) or 4 (turned into a plane by them); the
  // version-3 one has a spoken comment and an overlay picture beside it.
  QString SingleImage(const std::string &name, std::uint8_t version) const {
    TDTV t;
    OldPicture(t, 64, 48, 20.0f);
    t.FHeader.Version = version;
    const QString file = Path(name + ".dtv");
    EXPECT_TRUE(t.SaveDTV(file).ok);
    if (version == 3) {
      QFile wave(Path(name + ".wav"));
      EXPECT_TRUE(wave.open(QIODevice::WriteOnly) && wave.write(QByteArray(44, '\0')) == 44);
      QImage overlay(64, 48, QImage::Format_RGB888);
      overlay.fill(Qt::red);
      EXPECT_TRUE(overlay.save(Path(name + ".abc"), "BMP"));
    }
    return Dated(file);
  }
  // A film of `frames` frames, each a few degrees warmer than the one before.
  QString Film(const std::string &name, int frames) const {
    TDTV t;
    OldPicture(t, 40, 30, 25.0f);
    const QString file = Path(name);
    EXPECT_TRUE(t.StartFilm(file).ok);
    for (int k = 2; k <= frames; ++k) {
      t.FHeader.Offset = 25.0f + static_cast<float>(k);
      EXPECT_TRUE(t.AppendFilmFrame(file).ok);
    }
    return Dated(file);
  }
  // What a two-band camera saves: a film of two frames, one per band.
  QString TwoBandFile(const std::string &name) const {
    TDTV band35, band812;
    OldPicture(band35, 40, 30, 25.0f);
    OldPicture(band812, 40, 30, 28.0f);
    const QString file = Path(name);
    EXPECT_TRUE(WriteTwoBandFilm(band35, band812, file).ok);
    return Dated(file);
  }
  // A stitched panorama: the full turn, with raw 0 where no cell covered it.
  QString Panorama(const std::string &name) const {
    TDTV t;
    OldPicture(t, 360, 60, 10.0f);
    t.FHeader.HorzExtent = 64800;
    t.FHeader.VertExtent = 60 * 180;
    t.FHeader.Elevation = 0;
    for (int x = 300; x < 360; ++x)
      for (int y = 0; y < 60; ++y)
        t.FRaw[static_cast<std::size_t>(y) * 360 + x] = 0;
    const QString file = Path(name);
    EXPECT_TRUE(t.SaveDTV(file).ok);
    return Dated(file);
  }

  // The picture the window holds is a live picture of the scanning camera, taken between `from` and now,
  // with the comment typed for it.
  void ExpectLivePicture(const TCalidarix &w, const QDateTime &from, const QString &comment) const {
    const TDTV &dtv = *CurrentDTV;
    EXPECT_EQ(dtv.Width(), 320);
    EXPECT_EQ(dtv.Height(), 32);
    EXPECT_TRUE(dtv.FFileName.isEmpty()) << dtv.FFileName.toStdString();
    EXPECT_EQ(dtv.FHeader.Version, 3);
    EXPECT_EQ(dtv.FHeader.FrameCount, 1);
    EXPECT_EQ(dtv.FFrameIndex, 1);
    EXPECT_EQ(dtv.FHeader.HorzExtent, 0);
    EXPECT_EQ(dtv.FHeader.VertExtent, 0);
    EXPECT_EQ(dtv.FHeader.Elevation, 0);
    EXPECT_EQ(dtv.CommentText(), comment);
    EXPECT_EQ(dtv.FHeader.ModelHigh * 100 + dtv.FHeader.ModelLow, kLiveCamera);
    EXPECT_FLOAT_EQ(dtv.FHeader.CameraTemp, kLiveCameraTemp);
    EXPECT_FALSE(dtv.FZeroIsNoData);
    EXPECT_FALSE(dtv.FRangeLocked);
    EXPECT_FALSE(dtv.FScanReconstructed);
    EXPECT_TRUE(dtv.FOverlay.isNull());
    EXPECT_FALSE(dtv.FHasVoiceNote);
    // Dated by the frame (DOS times count in steps of two seconds).
    const std::optional<QDateTime> taken = UnpackDosDateTime(dtv.FFileDate);
    ASSERT_TRUE(taken.has_value());
    EXPECT_GE(*taken, from.addSecs(-2));
    EXPECT_LE(*taken, QDateTime::currentDateTime().addSecs(2));
    // What the window shows of it.
    EXPECT_FALSE(w.LockSB->isChecked());
    EXPECT_FALSE(w.SoundBtn->isVisible());
    EXPECT_EQ(w.FileInfoLabel->text(), comment);
    EXPECT_EQ(w.FileNameLabel->text(), QString());
    EXPECT_FALSE(w.FKeys.FilmTimer->isActive()) << "a film still plays over the live picture";
  }

  // `file` holds the live picture `raw` stopped on, as a single thermogram of the scanning camera.
  static void ExpectSavedLivePicture(const QString &file, const std::vector<std::uint16_t> &raw,
                                     const QString &comment = QString()) {
    SCOPED_TRACE(file.toStdString());
    TDTV back;
    ASSERT_TRUE(back.LoadDTV(file, 1).ok);
    EXPECT_EQ(back.FHeader.Version, 3);
    EXPECT_EQ(back.FHeader.FrameCount, 1);
    EXPECT_EQ(back.Width(), 320);
    EXPECT_EQ(back.Height(), 32);
    EXPECT_EQ(back.FHeader.HorzExtent, 0);
    EXPECT_EQ(back.FHeader.VertExtent, 0);
    EXPECT_EQ(back.FHeader.Elevation, 0);
    EXPECT_EQ(back.CommentText(), comment);
    EXPECT_EQ(back.FHeader.ModelHigh * 100 + back.FHeader.ModelLow, kLiveCamera);
    EXPECT_FLOAT_EQ(back.FHeader.CameraTemp, kLiveCameraTemp);
    // Read as the frame it is: at its own aspect, every pixel as stopped on.
    EXPECT_FALSE(back.FScanReconstructed);
    EXPECT_FALSE(back.FZeroIsNoData);
    EXPECT_NEAR(back.FAspect, 32.0 / 27.0, 1e-9);
    EXPECT_TRUE(back.FRaw == raw) << "the file does not hold the picture stopped on";
  }

  // The thermograms saved since `before` was taken.
  QStringList SavedSince(const QStringList &before) const {
    QStringList added;
    for (const QString &file : Saved())
      if (!before.contains(file))
        added << file;
    return added;
  }

  void Key(int key, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::PressKeyWithCodeInFocus(*window, key, code, modifiers);
  }
};

// Each file shown before a scan, then the scan, the stop, and every way the stopped picture leaves the
// program: F2, Alt+F2 (the comment dialog confirmed as it comes, then Save As), Save Picture as the 16-bit
// thermogram and as the picture with its date drawn, the print list, and the film review.
TEST_F(LivePictureWindow, AfterAnyFileShownBeforeTheScanTheStoppedPictureIsTheCamerasOwn) {
  TCalidarix &w = Open();
  test::ActivateWindow(w);
  w.isSaveByF2 = false;
  TPrintForm print;
  PrintForm = &print;
  const auto noPrintForm = qScopeGuard([] { PrintForm = nullptr; });
  // The date and time of the picture are drawn over it.
  Key(Qt::Key_D, KEY_D);
  ASSERT_TRUE(DateTimeMode);

  // While the scan runs, the user types a comment for the live picture (L), or opens a file, which the
  // next frame replaces: the comment stays with the live picture, the file gives it nothing.
  const auto typeComment = [&] {
    HoldThread();
    Key(Qt::Key_L, KEY_L);
    ASSERT_TRUE(w.FPanels.InfoEdit->isVisible());
    QTest::keyClicks(w.FPanels.InfoEdit, QStringLiteral("pump 3"));
    QTest::keyClick(w.FPanels.InfoEdit, Qt::Key_Return);
    Scan->SetPause(false);
  };
  const auto openAFile = [&] {
    const QString file = SingleImage("opened", 3);
    HoldThread();
    dialogs->OpenAnswers.push_back({file});
    w.FPanels.OpenSB->click();
    ASSERT_EQ(CurrentDTV->FFileName, file);
    Scan->SetPause(false);
  };
  struct Case {
    const char *name;
    std::function<void()> show;
    std::function<void()> duringTheScan;
    QString comment; // of the live picture
  };
  const Case cases[] = {
      {"a single image of another camera, with its angles, comment, date and companions",
       [&] {
         ASSERT_TRUE(w.OpenInView(SingleImage("angles", 3)));
         EXPECT_TRUE(w.SoundBtn->isVisible());
         EXPECT_FALSE(CurrentDTV->FOverlay.isNull());
       },
       {},
       {}},
      {"a version-4 image, and a comment typed during the scan",
       [&] { ASSERT_TRUE(w.OpenInView(SingleImage("plane", 4))); }, typeComment, QStringLiteral("pump 3")},
      {"a film playing",
       [&] {
         ASSERT_TRUE(w.OpenInView(Film("film.dtv", 5)));
         Key(Qt::Key_Right, KEY_RIGHT, Qt::AltModifier);
         ASSERT_TRUE(w.FKeys.FilmTimer->isActive());
         ASSERT_TRUE(WaitUntil([] { return CurrentDTV->FFrameIndex > 1; }));
         EXPECT_TRUE(CurrentDTV->FRangeLocked);
       },
       {},
       {}},
      {"a two-band file at its second band",
       [&] {
         ASSERT_TRUE(w.OpenInView(TwoBandFile("bands.dtv")));
         ASSERT_TRUE(w.ChangeFrame(2));
         EXPECT_TRUE(w.LockSB->isChecked());
       },
       {},
       {}},
      {"a stitched panorama, and a file opened during the scan",
       [&] {
         ASSERT_TRUE(w.ChangeDTVToFile(Panorama("pano.dtv"), true));
         EXPECT_TRUE(CurrentDTV->FZeroIsNoData);
       },
       openAFile,
       {}},
  };
  int run = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = std::to_string(run++);
    c.show();
    const QDateTime started = QDateTime::currentDateTime();
    Start(LiveCamera());
    // A film playing ends with the start, before the camera's first frame.
    EXPECT_FALSE(w.FKeys.FilmTimer->isActive());
    ASSERT_TRUE(WaitForShownFrames(3));
    if (c.duringTheScan) {
      c.duringTheScan();
      ASSERT_TRUE(WaitForShownFrames(3));
    }
    {
      SCOPED_TRACE("during the scan");
      ExpectLivePicture(w, started, c.comment);
    }
    w.FAcquisition.Menu.Stop1->trigger();
    ASSERT_FALSE(AcquisitionRunning());
    const std::vector<std::uint16_t> stopped = CurrentDTV->FRaw;
    {
      SCOPED_TRACE("after the stop");
      ExpectLivePicture(w, started, c.comment);
    }

    // The frame entry (the frame button, a number, Enter) has no other frame to show: the picture stays.
    w.FAcquisition.FrameSB->click();
    ASSERT_TRUE(w.FMeasure.FixedLevelEdit->isVisible());
    w.FMeasure.FixedLevelEdit->selectAll();
    QTest::keyClicks(w.FMeasure.FixedLevelEdit, QStringLiteral("1"));
    QTest::keyClick(w.FMeasure.FixedLevelEdit, Qt::Key_Return);
    EXPECT_TRUE(CurrentDTV->FFileName.isEmpty());
    EXPECT_TRUE(CurrentDTV->FRaw == stopped) << "the frame entry replaced the picture stopped on";

    // F2: the automatic save.
    const QStringList before = Saved();
    Key(Qt::Key_F2, KEY_F2);
    const QStringList saved = SavedSince(before);
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    ExpectSavedLivePicture(saved.front(), stopped, c.comment);

    // Alt+F2: the comment dialog as it opens, then Save As; a single thermogram asks for no frames.
    test::AnswerModal<QDialog>([](QDialog &dialog) {
      auto *form = dynamic_cast<TInfoForm *>(&dialog);
      ASSERT_NE(form, nullptr) << "not the comment dialog";
      QTest::mouseClick(form->OkBtn, Qt::LeftButton);
    });
    const QString savedAs = Path("as" + tag + ".dtv");
    dialogs->SaveAnswers.push_back(SaveDialogAnswer{savedAs});
    const int framesAsked = dialogs->FramesAsked;
    Key(Qt::Key_F2, KEY_F2, Qt::AltModifier);
    EXPECT_EQ(dialogs->FramesAsked, framesAsked);
    ExpectSavedLivePicture(savedAs, stopped, c.comment);
    // The view keeps the picture, now known by its file.
    EXPECT_EQ(CurrentDTV->FFileName, savedAs);
    EXPECT_TRUE(CurrentDTV->FRaw == stopped);

    // Save Picture as the 16-bit thermogram: the picture's own pixels, at its own aspect (32/27), each
    // row repeated as the aspect asks.
    const QString png = Path("picture" + tag + ".png");
    dialogs->SaveAnswers.push_back(SaveDialogAnswer{png, 5});
    Key(Qt::Key_P, KEY_P);
    TDTV fromPng;
    ASSERT_TRUE(fromPng.LoadPNG(png).ok);
    ASSERT_EQ(fromPng.Width(), 320);
    ASSERT_EQ(fromPng.Height(), 270);
    int rowsUnlike = 0;
    for (int y = 0; y < 270; ++y) {
      const auto row = fromPng.FRaw.begin() + y * 320;
      rowsUnlike += std::equal(row, row + 320, stopped.begin() + (y * 32 / 270) * 320) ? 0 : 1;
    }
    EXPECT_EQ(rowsUnlike, 0);
    // Save Picture as a bitmap: the date drawn is the frame's, not the old file's. The same picture
    // drawn with the old file's date differs.
    const QString bmp = Path("picture" + tag + ".bmp");
    dialogs->SaveAnswers.push_back(SaveDialogAnswer{bmp, 3});
    Key(Qt::Key_P, KEY_P);
    const QImage exported(bmp);
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(test::ComparePictures(exported, w.BuildSnapshot()).Max, 0);
    const std::uint32_t frameDate = CurrentDTV->FFileDate;
    CurrentDTV->FFileDate = PackDosDateTime(OldFileTime()).value_or(0);
    EXPECT_GT(test::ComparePictures(exported, w.BuildSnapshot()).Max, 0) << "the old file's date is drawn";
    CurrentDTV->FFileDate = frameDate;
    // The print list takes the same picture.
    print.AddBtn->click();
    ASSERT_FALSE(print.PrintImages.empty());
    EXPECT_EQ(test::ComparePictures(exported, print.PrintImages.back()).Max, 0);

    // The film review has no film to review.
    w.FStatusNotice.clear();
    Key(Qt::Key_Return, KEY_ENTER, Qt::AltModifier);
    EXPECT_TRUE(w.FStatusNotice.contains(QStringLiteral("not a film"))) << w.FStatusNotice.toStdString();
    EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
    dialogs->Errors.clear();
  }
}

// The saves that end a scan by themselves (the mean at the end of a summation, the turned frame at the
// end of a line sweep), a film recorded during the scan and the two bands of a two-band camera saved
// after the stop carry the camera that took them, and nothing of the image of another camera shown
// before the scan.
TEST_F(LivePictureWindow, TheSavesThatEndAScanAndARecordedFilmCarryTheCameraThatTookThem) {
  TCalidarix &w = Open();
  test::ActivateWindow(w);
  const QString old = SingleImage("old", 4);
  struct Case {
    const char *name;
    Kind camera;
    std::function<void()> endTheScan;
    int frames; // in the file written
  };
  const Case cases[] = {
      {"a film recorded", Kind::SingleBand,
       [&] {
         w.FAcquisition.FrameSB->click();
         ASSERT_TRUE(
             WaitUntil([] { return ScanRequests.FilmRecording.Get() && CurrentDTV->FFrameIndex >= 3; }));
         w.FAcquisition.FrameSB->click();
       },
       3},
      {"the mean of a summation", Kind::SingleBand,
       [&] {
         Key(Qt::Key_F7, KEY_F7);
         ASSERT_TRUE(w.FMeasure.FixedLevelEdit->isVisible());
         w.FMeasure.FixedLevelEdit->selectAll();
         QTest::keyClicks(w.FMeasure.FixedLevelEdit, QStringLiteral("3"));
         QTest::keyClick(w.FMeasure.FixedLevelEdit, Qt::Key_Return);
       },
       1},
      {"the frame turned at the end of a line sweep", Kind::LineMode, [&] { Key(Qt::Key_F4, KEY_F4); }, 1},
      // The two bands are saved as a film of two frames, each under its band's own header.
      {"a two-band camera's picture saved after the stop", Kind::TwoBand,
       [&] {
         w.FAcquisition.Menu.Stop1->trigger();
         Key(Qt::Key_F2, KEY_F2);
       },
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(w.OpenInView(old));
    const QStringList before = Saved();
    Start(LiveCamera(c.camera), c.camera == Kind::LineMode ? 240 : 16);
    ASSERT_TRUE(WaitForShownFrames(2));
    c.endTheScan();
    ASSERT_TRUE(WaitUntil([] { return !AcquisitionRunning(); })) << "the scan did not end";
    const QStringList saved = SavedSince(before);
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    const std::vector<test::SavedFrame> frames = test::ReadSavedFrames(saved.front());
    EXPECT_GE(frames.size(), static_cast<std::size_t>(c.frames));
    for (const test::SavedFrame &frame : frames)
      EXPECT_EQ(frame.Comment, QString());
    TDTV back;
    ASSERT_TRUE(back.LoadDTV(saved.front(), 1).ok);
    EXPECT_EQ(back.FHeader.Version, c.frames > 1 ? 5 : 3);
    EXPECT_EQ(back.FHeader.ModelHigh * 100 + back.FHeader.ModelLow, kLiveCamera);
    EXPECT_FLOAT_EQ(back.FHeader.CameraTemp, kLiveCameraTemp);
    if (c.frames > 1) {
      EXPECT_FLOAT_EQ(static_cast<float>(back.FFrameRec.CameraTemp), kLiveCameraTemp);
    }
    if (c.camera != Kind::LineMode) {
      // The sweep's frame carries the angles of its own turn; the others have none.
      EXPECT_EQ(back.FHeader.HorzExtent, 0);
      EXPECT_EQ(back.FHeader.VertExtent, 0);
    }
  }
}

} // namespace
} // namespace calidarix
