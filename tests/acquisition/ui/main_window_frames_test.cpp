#include "acquisition/film_finish.h"
#include "acquisition/film_recording.h"
#include "acquisition/scan_thread.h"
#include "acquisition/scanner_exchange.h"
#include "acquisition/signal_model.h"
#include "acquisition/ui/calibr_form.h"
#include "acquisition/ui/main_window_remote.h"
#include "acquisition/video_capture.h"
#include "mainwindow/film_recovery.h"
#include "mainwindow/ui/multy_grid.h"
#include "mainwindow/ui/paint_boxes.h"
#include "platform/datetime.h"
#include "platform/error_text.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/sim/fake_video.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/key_events.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace calidarix {
namespace {

namespace fs = std::filesystem;
using test::RampPixel;

class FrameArrival : public test::LiveWindow {
protected:
  // A calibration of both bands of a dual-band camera, so that its frames go through the drift
  // correction: the start curve of every range, with the signal offset below the camera's ramp and its
  // blind pixels.
  static void CalibrateBands(TScanUnit &unit) {
    const TCalibrationSet curve{6.0e7, 3000.0, 6.0e7, 3000.0, 6.0e7, 3000.0, 1000.0, 1000.0, 1000.0};
    unit.Band1Coefficients = curve;
    unit.Band2Coefficients = curve;
    SetSingleBandCoefficients(unit.Curves, curve);
    SelectCalibrationRange(unit, 0);
  }

  // A key clicked in the widget that has the window's keyboard.
  void Click(Qt::Key key) {
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), key);
  }
};

// Whether a condition was ever seen to hold: the application's filter sees every event, so a state that
// one frame sets and the next clears, or a flag the thread sets before it posts a frame, is seen before
// it is cleared.
class SeenWatch : public QObject {
public:
  explicit SeenWatch(std::function<bool()> holds) : holds_(std::move(holds)) {
    QApplication::instance()->installEventFilter(this);
  }
  bool Seen() {
    seen_ = seen_ || holds_();
    return seen_;
  }

protected:
  bool eventFilter(QObject *, QEvent *) override {
    Seen();
    return false;
  }

private:
  std::function<bool()> holds_;
  bool seen_ = false;
};

// The pixels and temperature rule of every frame the window showed, in order: what a film, the fixed
// file or a save of those frames must hold when read back.
class ShownPixels : public test::ShownFrameWatch {
public:
  struct Frame {
    std::vector<std::uint16_t> Raw;
    float Scale = 0.0f;
    float Offset = 0.0f;
  };
  using ShownFrameWatch::ShownFrameWatch;
  const std::vector<Frame> &Frames() {
    Look();
    return frames_;
  }
  // The frame shown whose pixels `saved` holds, at the same temperatures, searched from `from` on; -1
  // when none was shown.
  int IndexOf(const test::SavedFrame &saved, int from = 0) {
    Look();
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < frames_.size(); ++i)
      if (frames_[i].Raw == saved.Raw && std::abs(frames_[i].Offset - saved.Offset) < 1e-3f &&
          std::abs(frames_[i].Scale - saved.Scale) < 1e-6f * std::max(1.0f, std::abs(frames_[i].Scale)))
        return static_cast<int>(i);
    return -1;
  }

private:
  void Record(int) override {
    frames_.push_back(Frame{CurrentDTV->FRaw, CurrentDTV->FHeader.Scale, CurrentDTV->FHeader.Offset});
  }

  std::vector<Frame> frames_;
};

// The films of the database's day folders, each read back frame by frame, in the order they were shown:
// every frame of a film is a frame the window showed, the frames of a film follow one another, and each
// film goes on with the frame after the last of the film before it, so that no frame was lost or
// repeated between them. Returns the films' frame counts.
std::vector<int> ExpectFilmsOfShownFrames(const fs::path &database, ShownPixels &shown) {
  struct Film {
    std::string name;
    int first = -1;
    int count = 0;
  };
  std::vector<Film> films;
  for (const auto &day : fs::directory_iterator(database))
    for (const auto &entry : fs::directory_iterator(day.path())) {
      if (entry.path().extension() != ".dtv")
        continue;
      const std::string name = entry.path().filename().string();
      const std::vector<test::SavedFrame> frames = test::ReadSavedFrames(test::QPath(entry.path()));
      EXPECT_FALSE(frames.empty()) << name;
      Film film{name, frames.empty() ? -1 : shown.IndexOf(frames.front()), static_cast<int>(frames.size())};
      EXPECT_GE(film.first, 0) << name << ": its first frame was never shown";
      for (std::size_t k = 1; k < frames.size() && film.first >= 0; ++k) {
        EXPECT_EQ(shown.IndexOf(frames[k], film.first + static_cast<int>(k)),
                  film.first + static_cast<int>(k))
            << name << ": frame " << k + 1 << " is not the frame shown after frame " << k;
      }
      films.push_back(film);
    }
  std::sort(films.begin(), films.end(), [](const Film &a, const Film &b) { return a.first < b.first; });
  std::vector<int> counts;
  for (std::size_t i = 0; i < films.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(films[i].first, films[i - 1].first + films[i - 1].count)
          << films[i].name << " does not go on where " << films[i - 1].name << " ended";
    }
    counts.push_back(films[i].count);
  }
  return counts;
}

// The window behind the thread, beyond the mailbox's room or while a job holds it.
class FrameArrivalBehind : public FrameArrival, public testing::WithParamInterface<test::Behind> {};

INSTANTIATE_TEST_SUITE_P(Lags, FrameArrivalBehind,
                         testing::Values(test::Behind::BeyondTheRoom, test::Behind::InABusyJob),
                         [](const testing::TestParamInfo<test::Behind> &info) {
                           return test::BehindName(info.param);
                         });

// The camera asks for a save (a marked frame) while the window is behind: the picture shown is saved
// once, and it is a whole frame that the camera sent before the marked one.
TEST_P(FrameArrivalBehind, AMarkedFrameSavesThePictureShown) {
  Open();
  Start({});
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanRequests.BlindCorrectionOn.Set(false);
  ASSERT_TRUE(WaitForFrameWithoutDriftCorrection());
  sim::LanCameraConfig config;
  const int marked = camera->FramesSent() + 2;
  config.endMarkerFrame = marked;
  camera->SetConfig(config);
  // Posted among the next four, one of them being handed over now.
  const int from = Posted();
  ASSERT_TRUE(HoldWindowUntil(GetParam(), [&] { return Posted() >= from + 4 + FramesBehind(GetParam()); }));
  ASSERT_TRUE(WaitForTheWindowToCatchUp());
  const QStringList saved = Saved();
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  TDTV read;
  ASSERT_TRUE(read.LoadDTV(saved.front(), 1).ok);
  ASSERT_EQ(read.Width(), 320);
  ASSERT_EQ(read.Height(), 32);
  const int shown = static_cast<int>(std::lround(read.TemperatureAt(5, 0))) - RampPixel(5, 0, 0);
  EXPECT_LT(shown, marked);
  // Speed 2 shows line k in row 2k, and the mean of it and the next line in between.
  EXPECT_EQ(SamplesUnlike(
                read, [&](int x, int y) { return ReceivedRamp(x, y / 2, shown); }, 2),
            0);
}

// A frame the link lost while the window is behind: the loss is logged with its code and line, the
// notice shows, and the shot request and the frame timing it finds are cancelled.
TEST_P(FrameArrivalBehind, ALostFrameIsLoggedAndCancelsWhatWaitsForAFrame) {
  TCalidarix &w = Open();
  logger->FUserLog = true;
  Start({});
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(2));
  // Outside line mode nothing but a lost frame takes these back.
  ScanRequests.LineModeShotRequest.Set(true);
  ScanRequests.FrameTimingOn.Set(true);
  SeenWatch notice([&w] { return !w.FAcquisition.LostNotice.isEmpty(); });
  sim::LanCameraFaults faults;
  faults.datagramDelayMicros = 200;
  faults.blindNotMade = true;
  faults.onlyFrame = camera->FramesSent() + 2;
  camera->SetFaults(faults);
  // Posted among the next four, one of them being handed over now.
  const int from = Posted();
  ASSERT_TRUE(HoldWindowUntil(GetParam(), [&] { return Posted() >= from + 4 + FramesBehind(GetParam()); }));
  ASSERT_TRUE(WaitForTheWindowToCatchUp());
  EXPECT_EQ(LostFramesLogged(), 1);
  EXPECT_TRUE(Logged("Scan frame lost. Error code:22. Line:-1")) << logger->Lines().join('\n').toStdString();
  EXPECT_TRUE(notice.Seen());
  EXPECT_FALSE(ScanRequests.LineModeShotRequest.Get());
  EXPECT_FALSE(ScanRequests.FrameTimingOn.Get());
}

// The timed frame of a line sweep comes while the window is behind: it ends the sweep, and the picture
// saved is that frame, turned a quarter against the clock.
TEST_P(FrameArrivalBehind, ATimedFrameEndsItsSweepAndIsSaved) {
  constexpr std::int32_t kScanHeight = 240;
  Open();
  sim::LanCameraConfig config;
  config.lineMode = true;
  Start(config, kScanHeight);
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanRequests.BlindCorrectionOn.Set(false);
  ASSERT_TRUE(WaitForFrameWithoutDriftCorrection());
  // The timing goes on as the timed frame is asked for.
  bool heldEnough = false;
  test::WindowHoldUp hold([] { return ScanRequests.FrameTimingOn.Get(); },
                          [&] {
                            const int from = Posted();
                            heldEnough = HoldWindowUntil(
                                GetParam(), [&] { return Posted() >= from + 1 + FramesBehind(GetParam()); });
                          });
  Click(Qt::Key_F4);
  ASSERT_TRUE(WaitUntil([] { return !AcquisitionRunning(); })) << "the timed frame did not end the sweep";
  EXPECT_TRUE(hold.Held());
  EXPECT_TRUE(heldEnough);
  const QStringList saved = Saved();
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  EXPECT_TRUE(saved.front().endsWith(QStringLiteral("_0.00.dtv"))) << saved.front().toStdString();
  TDTV turned;
  ASSERT_TRUE(turned.LoadDTV(saved.front(), 1).ok);
  ASSERT_EQ(turned.Width(), kScanHeight);
  const int timed =
      CameraFrameAskedFor([](const sim::LanCameraRequest &r) { return r.height == kScanHeight; });
  ASSERT_GE(timed, 0);
  // Column x of the turned picture is line x of the frame, and its row y the frame's column w - 1 - y.
  const int w = turned.Height();
  EXPECT_EQ(SamplesUnlike(turned, [&](int x, int y) { return ReceivedRamp(w - 1 - y, x, timed); }), 0);
}

TEST_F(FrameArrival, SingleBandFramesBecomeTheLiveThermogram) {
  TCalidarix &w = Open();
  logger->FUserLog = true; // the log tells a lost frame
  Start({});
  ASSERT_TRUE(WaitForShownFrames(2));
  // Without the drift correction a pixel's temperature is its signal.
  ScanRequests.BlindCorrectionOn.Set(false);
  ASSERT_TRUE(WaitForFrameWithoutDriftCorrection());
  ASSERT_TRUE(WaitUntil([&] { return ScanUnit.DisplayFrameHeight > 0 && w.FAcquisition.FramesShown >= 4; }));
  ASSERT_TRUE(WaitForShownFrames(2));
  const TDTV &dtv = *CurrentDTV;
  EXPECT_EQ(dtv.Width(), 320);
  EXPECT_EQ(dtv.Height(), 32); // speed 2 doubles the rows
  EXPECT_TRUE(dtv.FFileName.isEmpty());
  const int frames = camera->FramesSent();
  const double t = dtv.TemperatureAt(100, 10);
  EXPECT_GE(t, RampPixel(100, 5, 0) - 1.0);
  EXPECT_LE(t, RampPixel(100, 5, frames) + 1.0);
  EXPECT_LT(dtv.TemperatureAt(10, 10), dtv.TemperatureAt(300, 10));
  EXPECT_FLOAT_EQ(ScanUnit.CameraTemperature, 25.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(dtv.FCameraTemp), 25.0f);
  EXPECT_EQ(LostFramesLogged(), 0);
  EXPECT_TRUE(w.ScanSB->isChecked());

  // The mark at the top right corner: its white copy stands a pixel right of and above its black one.
  w.FAcquisition.Overlay.clear();
  QImage canvas(w.ImagePB->size(), QImage::Format_RGB32);
  canvas.fill(QColor(128, 128, 128));
  {
    QPainter painter(&canvas);
    w.DrawAcquisitionOverlay(painter, canvas.size());
  }
  // Where each copy lies: the mean place of the pixels lighter, and of those darker, than the ground.
  QPointF light, dark;
  int lights = 0, darks = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = canvas.width() - 50; x < canvas.width(); ++x) {
      const int grey = qGray(canvas.pixel(x, y));
      if (grey > 160) {
        light += QPointF(x, y);
        ++lights;
      } else if (grey < 96) {
        dark += QPointF(x, y);
        ++darks;
      }
    }
  ASSERT_GT(lights, 0);
  ASSERT_GT(darks, 0);
  light /= lights;
  dark /= darks;
  EXPECT_GT(light.x(), dark.x());
  EXPECT_LT(light.y(), dark.y());
}

TEST_F(FrameArrival, DualBandFramesSplitIntoTheTwoBands) {
  for (const std::int32_t width : {320, 321}) {
    SCOPED_TRACE(width);
    TCalidarix &w = Open();
    sim::LanCameraConfig config;
    config.interfaceType = 257;
    config.scanWidth = width;
    Start(config, 16, CalibrateBands);
    ASSERT_TRUE(WaitForShownFrames(3));
    ASSERT_TRUE(ScanRequests.BlindCorrectionOn.Get()) << "the frames go through the drift correction";
    EXPECT_FALSE(w.FAcquisition.BlindLabel->text().contains(" / "))
        << "the blind label shows its temperature";
    ASSERT_TRUE(BandDTV35 && BandDTV812);
    EXPECT_EQ(BandDTV35->Width(), width);
    EXPECT_EQ(BandDTV812->Width(), width);
    EXPECT_EQ(ScanUnit.DisplayFrameWidth, width);
    EXPECT_EQ(CurrentDTV->Width(), width);
    EXPECT_EQ(CurrentDTV->FRaw, BandDTV35->FRaw); // the first band is shown
    // The second band lies further right on the ramp, so it is warmer at the same column; each band is
    // a ramp of temperatures that the curve gives its signals.
    EXPECT_GT(BandDTV812->TemperatureAt(5, 5), BandDTV35->TemperatureAt(5, 5));
    for (const TDTV *band : {BandDTV35.get(), BandDTV812.get()}) {
      EXPECT_GT(band->FHeader.Scale, 0.0f);
      EXPECT_LT(band->TemperatureAt(0, 5), band->TemperatureAt(width - 1, 5));
      EXPECT_GT(band->TemperatureAt(0, 5), -60.0);
      EXPECT_LT(band->TemperatureAt(width - 1, 5), 200.0);
    }

    ScanUnit.CalibrationBand = 1;
    ASSERT_TRUE(WaitForShownFrames(1));
    EXPECT_EQ(CurrentDTV->FRaw, BandDTV812->FRaw);
    w.StopAcquisitionThread();
    camera->Stop();
    ResetCameraState();
    window.reset();
  }
}

TEST_F(FrameArrival, EditsOfTheCurveAndTheScannerGeometryHoldWhileFramesArrive) {
  TCalidarix &w = Open();
  logger->FUserLog = true; // the log tells a lost frame
  Start({});
  ASSERT_TRUE(WaitForShownFrames(2));
  // The calibration form's edit of the current range's curve, and its Delay bar.
  ScanUnit.Curves.Exp_A = ScanUnit.Working.CurExpA = 7.5e7;
  TScannerExchange scanner(ScanUnit, ScanRequests, nullptr);
  scanner.SetDelay(77);
  const std::size_t sent = camera->Requests().size();
  ASSERT_TRUE(WaitForShownFrames(3));
  EXPECT_EQ(ScanUnit.Working.CurExpA, 7.5e7);
  EXPECT_EQ(ScanUnit.Delay[0], 77);
  // The request on its way may have been made before the bar moved; every later one carries it.
  const std::vector<sim::LanCameraRequest> requests = camera->Requests();
  ASSERT_GE(requests.size(), sent + 2);
  for (std::size_t i = sent + 1; i < requests.size(); ++i)
    EXPECT_EQ(requests[i].block[6], 77) << i;

  // Range 2 asked for from the keyboard after its curve was edited: that curve becomes the working one.
  ScanUnit.Curves.Exp2_A = 1.25e8;
  ASSERT_TRUE(WaitForShownFrames(1));
  w.Alt2Execute();
  ASSERT_TRUE(WaitUntil([] { return ScanUnit.CalibrationRange == 1; }));
  EXPECT_EQ(ScanUnit.Working.CurExpA, 1.25e8);
  EXPECT_EQ(LostFramesLogged(), 0);
}

TEST_F(FrameArrival, LostFramesLeaveTheThermogramAndAreLoggedWithTheirLine) {
  TCalidarix &w = Open();
  logger->FUserLog = true;
  sim::LanCameraConfig config;
  // Two datagrams per line, the last cut after the rest of the line: a lost one shows at once.
  config.scanWidth = 1024;
  config.shortLastDatagram = true;
  Start(config);
  ASSERT_TRUE(WaitForShownFrames(1));
  const std::vector<std::uint16_t> before = CurrentDTV->FRaw;
  sim::LanCameraFaults faults;
  faults.dropRow = 2; // a datagram of line 1
  camera->SetFaults(faults);
  ASSERT_TRUE(WaitForLostFrames(2));
  EXPECT_TRUE(Logged("Scan frame lost. Error code:1. Line:1")) << logger->Lines().join('\n').toStdString();
  // Not taken for a marked frame: nothing was saved.
  EXPECT_FALSE(fs::exists(driveDir.path() / "DATABASE.KVD"));
  camera->SetFaults({});
  ASSERT_TRUE(WaitForShownFrames(1));
  EXPECT_TRUE(w.FAcquisition.LostNotice.isEmpty());
  EXPECT_EQ(CurrentDTV->FRaw.size(), before.size());
}

// The log that a lost frame and the stop of a scan save, with logging on, may fail to be written: the
// user is told, once for a run of failures.
TEST_F(FrameArrival, ALogThatCannotBeSavedAfterALostFrameOrTheStopIsTold) {
  TCalidarix &w = Open();
  logger->FUserLog = true;
  test::WriteFile(driveDir.file("plain"), {});
  logger->FLogFolder = test::QPath(driveDir.file("plain") / "logs");
  sim::LanCameraConfig config;
  config.statusFlags = 0; // the blind was not made: every frame is lost
  Start(config);
  ASSERT_TRUE(WaitForLostFrames(2));
  QApplication::processEvents();
  ASSERT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join('\n').toStdString();
  dialogs->Errors.clear();
  // Written once more, the log tells the next failure again: that of the stop.
  logger->FLogFolder = test::QPath(driveDir.path());
  ASSERT_TRUE(WaitForLostFrames(1));
  logger->FLogFolder = test::QPath(driveDir.file("plain") / "logs");
  w.StopScan();
  QApplication::processEvents();
  EXPECT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join('\n').toStdString();
}

TEST_F(FrameArrival, EveryResultKindTakesItsPath) {
  TCalidarix &w = Open();
  logger->FUserLog = true;
  sim::LanCameraConfig config;
  config.statusFlags = 0; // the blind was not made
  Start(config);
  ASSERT_TRUE(WaitForLostFrames(1));
  EXPECT_TRUE(Logged("Scan frame lost. Error code:22. Line:-1")) << logger->Lines().join('\n').toStdString();
  EXPECT_EQ(w.FAcquisition.FramesShown, 0);

  // A marked frame saves the thermogram shown.
  config.statusFlags = 0x40;
  config.endMarker = true;
  camera->SetConfig(config);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(driveDir.path() / "DATABASE.KVD"); }));
  w.StopAcquisitionThread();

  // An interface type without a receiver.
  ResetCameraState();
  sim::LanCameraConfig unserved;
  unserved.interfaceType = 129;
  Start(unserved);
  ASSERT_TRUE(WaitForLostFrames(1));
  EXPECT_TRUE(Logged("Scan frame lost. Error code:1000. Line:0"));
}

TEST_F(FrameArrival, AFilmIsRecordedRolledOverAndFinishedIntoTheDatabase) {
  TCalidarix &w = Open();
  ShownPixels shown(w);
  Start({});
  // Paced as a camera sends, so that the window takes each frame on its own and the film's size passes
  // through every count of frames (a window behind takes the frames waiting one after another).
  PaceCamera(500);
  ASSERT_TRUE(WaitForShownFrames(1));
  // Each 320 x 32 frame takes some 20 kB: a film rolls over after its fourth frame.
  FilmRolloverBytes = 4 * 20000;
  w.FilmPanelClick();
  const fs::path temporary = driveDir.path() / kFilmTempName;
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(temporary); }));
  EXPECT_TRUE(FilmRecordingInProgress(temporary)); // held against the film recovery
  // The information line and the file name's panel on it turn red while a film is recorded.
  const auto red = [](const QWidget *panel) {
    return panel && panel->palette().color(QPalette::Window) == QColor(255, 0, 0);
  };
  const QWidget *namePanel = w.findChild<QWidget *>(QStringLiteral("FileNamePanel"));
  EXPECT_TRUE(WaitUntil([&] { return red(w.FileInfoPanel) && red(namePanel); }));
  const fs::path database = driveDir.path() / "DATABASE.KVD";
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(database); }));
  ASSERT_TRUE(WaitForShownFrames(2));
  // The stop must find a film under way, with room for the frames still queued: one that holds a frame,
  // not one that rolled over just before it and has no frame yet, as fast frames can make it.
  ASSERT_TRUE(WaitUntil([&] {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(temporary, error);
    return !error && bytes >= 20000 && bytes < 2 * 20000;
  }));
  w.StopScan();
  EXPECT_FALSE(ScanRequests.ScanRunning.Get());
  EXPECT_FALSE(ScanRequests.FilmRecording.Get());
  EXPECT_FALSE(fs::exists(temporary));
  // Read back, the films hold the frames shown while they were recorded, one after another.
  const std::vector<int> films = ExpectFilmsOfShownFrames(database, shown);
  EXPECT_GE(films.size(), 2u);
  for (const int frames : films) {
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 5);
  }
  EXPECT_EQ(shown.Frames().front().Raw.size(), 320u * 32u);
  EXPECT_FALSE(w.FAcquisition.FilmSavedName.isEmpty());
  EXPECT_FALSE(w.ScanSB->isChecked());
  EXPECT_FALSE(red(w.FileInfoPanel));
  EXPECT_FALSE(red(namePanel));
}

// A film stops the scan with the frame whose number reaches the film length of the settings; a film that
// cannot be written stops its recording with what was written, and says why.
TEST_F(FrameArrival, AFilmEndsAtItsLengthAndOneThatCannotBeWrittenStopsRecording) {
  TCalidarix &w = Open();
  ShownPixels shown(w);
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FRegistrySettings.FilmFrames = 3;
  w.FilmPanelClick();
  ASSERT_TRUE(WaitUntil([] { return !ScanRequests.ScanRunning.Get(); }));
  EXPECT_FALSE(ScanRequests.FilmRecording.Get());
  EXPECT_EQ(ExpectFilmsOfShownFrames(driveDir.path() / "DATABASE.KVD", shown), std::vector<int>{3});
  w.StopAcquisitionThread();

  // A folder where the temporary film would be written: one message says so, and the folder is no film
  // to finish into the database.
  fs::create_directory(driveDir.path() / kFilmTempName);
  ASSERT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
  ResetCameraState();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FRegistrySettings.FilmFrames = 0;
  w.FilmPanelClick();
  ASSERT_TRUE(WaitUntil([&] { return !dialogs->Errors.isEmpty(); }));
  EXPECT_TRUE(dialogs->Errors.last().startsWith("Film recording stopped: "))
      << dialogs->Errors.last().toStdString();
  EXPECT_FALSE(ScanRequests.FilmRecording.Get());
  ASSERT_TRUE(WaitForShownFrames(2));
  EXPECT_TRUE(ScanRequests.ScanRunning.Get());
  EXPECT_FALSE(ScanRequests.FilmRecording.Get());
  EXPECT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join('\n').toStdString();
  EXPECT_TRUE(fs::is_directory(driveDir.path() / kFilmTempName));
  int entries = 0;
  for (const auto &day : fs::directory_iterator(driveDir.path() / "DATABASE.KVD"))
    for (const auto &film : fs::directory_iterator(day.path())) {
      ++entries;
      TDTV read;
      ASSERT_TRUE(read.LoadDTV(test::QPath(film.path()), 3).ok) << film.path();
      EXPECT_EQ(read.FHeader.FrameCount, 3);
      EXPECT_EQ(read.Width(), 320);
    }
  EXPECT_EQ(entries, 1) << "the film of before alone";
}

// In fixed-file mode every frame is written to the fixed file: a ".jpg" name takes the picture of the
// view, a ".dtv" name the thermogram. With the alarm on, a frame at or above its limit turns the panels
// yellow and, with automatic saving on, is saved; a frame below it gives the panels their colours back.
TEST_F(FrameArrival, EveryFrameGoesToTheFixedFileAndMeetsTheAlarm) {
  TCalidarix &w = Open();
  ShownPixels shown(w);
  const fs::path picture = driveDir.path() / "live.jpg";
  w.FFixedFileName = test::QPath(picture);
  w.FLimitOn = true;
  w.FLimit = -200.0;
  Start({});
  ASSERT_TRUE(WaitForShownFrames(2));
  // With the thread held, the file holds the picture of the frame shown last.
  HoldThread();
  const QImage written(test::QPath(picture));
  ASSERT_FALSE(written.isNull());
  const test::PictureDifference fixed = test::ComparePictures(written, w.BuildSnapshot());
  EXPECT_TRUE(fixed.SameSize);
  EXPECT_LT(fixed.Mean, 2.0) << fixed;
  Scan->SetPause(false);

  const auto colour = [](const QWidget *panel) { return panel->palette().color(QPalette::Window); };
  const QColor yellow(255, 255, 0);
  for (const QWidget *panel :
       std::initializer_list<const QWidget *>{w.ScalePanel, w.InfoPanel, w.ToolPanel, w.MinPanel, w.MaxPanel,
                                              w.PalBottomPanel, w.BigButtonsPanel})
    EXPECT_EQ(colour(panel), yellow) << panel->objectName().toStdString();
  EXPECT_FALSE(fs::exists(driveDir.path() / "DATABASE.KVD"));

  w.FLimit = 10000.0;
  ASSERT_TRUE(WaitForShownFrames(2));
  EXPECT_EQ(colour(w.MaxPanel), w.FMaxPanelColor);
  EXPECT_EQ(colour(w.MinPanel), w.FMinPanelColor);
  EXPECT_NE(colour(w.ScalePanel), yellow);

  const fs::path thermogram = driveDir.path() / "live.dtv";
  w.FFixedFileName = test::QPath(thermogram);
  ASSERT_TRUE(WaitForShownFrames(2));
  HoldThread();
  const std::vector<test::SavedFrame> read = test::ReadSavedFrames(test::QPath(thermogram));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Width, CurrentDTV->Width());
  EXPECT_EQ(read[0].Height, CurrentDTV->Height());
  EXPECT_EQ(read[0].Raw, CurrentDTV->FRaw) << "the frame shown last";
  EXPECT_FLOAT_EQ(read[0].Offset, CurrentDTV->FHeader.Offset);
  EXPECT_FLOAT_EQ(read[0].Scale, CurrentDTV->FHeader.Scale);
  Scan->SetPause(false);

  // Every frame at the alarm is saved into the database: each file read back is a frame shown.
  w.isAutoSave = true;
  w.FLimit = -200.0;
  const fs::path database = driveDir.path() / "DATABASE.KVD";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(database); }));
  ASSERT_TRUE(WaitForShownFrames(2));
  HoldThread();
  int saves = 0;
  for (const auto &day : fs::directory_iterator(database))
    for (const auto &entry : fs::directory_iterator(day.path())) {
      const std::vector<test::SavedFrame> saved = test::ReadSavedFrames(test::QPath(entry.path()));
      ASSERT_EQ(saved.size(), 1u) << entry.path();
      EXPECT_GE(shown.IndexOf(saved[0]), 0) << entry.path() << " holds no frame shown";
      ++saves;
    }
  EXPECT_GE(saves, 2);
}

// A dual-band film is finished into a file per band, each header with its own band's film range: the
// second band's frames lie further right on the camera's ramp, so its range is another.
TEST_F(FrameArrival, ADualBandFilmKeepsEachBandsRangeInItsFile) {
  TCalidarix &w = Open();
  sim::LanCameraConfig config;
  config.interfaceType = 257;
  Start(config, 16, CalibrateBands);
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FilmPanelClick();
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(driveDir.path() / kFilmTemp812Name); }));
  ASSERT_TRUE(WaitForShownFrames(2));
  w.StopScan();
  ASSERT_TRUE(BandDTV35 && BandDTV812);
  const TFilmHeaderPatch own35 = FilmHeaderPatch(BandDTV35->FFilmMin, BandDTV35->FFilmMax, {});
  const TFilmHeaderPatch own812 = FilmHeaderPatch(BandDTV812->FFilmMin, BandDTV812->FFilmMax, {});
  ASSERT_NE(own35.Offset, own812.Offset);
  // The header's Scale and Offset: little-endian floats at bytes 34 and 38.
  const auto headerRange = [](const fs::path &film) {
    const std::string bytes = test::ReadText(film);
    std::pair<float, float> range{};
    if (bytes.size() >= 42) {
      std::memcpy(&range.first, bytes.data() + 34, 4);
      std::memcpy(&range.second, bytes.data() + 38, 4);
    }
    return range;
  };
  int films = 0;
  for (const auto &day : fs::directory_iterator(driveDir.path() / "DATABASE.KVD"))
    for (const auto &film : fs::directory_iterator(day.path())) {
      const std::string name = film.path().filename().string();
      SCOPED_TRACE(name);
      const TFilmHeaderPatch &own = name.ends_with("_812.dtv") ? own812 : own35;
      EXPECT_EQ(headerRange(film.path()), std::pair(own.Scale, own.Offset));
      ++films;
    }
  EXPECT_EQ(films, 2);
}

// The band films of a dual-band recording roll over as a single band's film does, both together.
TEST_F(FrameArrival, ADualBandFilmRollsOverWhenABandFilmIsFull) {
  TCalidarix &w = Open();
  sim::LanCameraConfig config;
  config.interfaceType = 257;
  Start(config);
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FilmPanelClick();
  const fs::path band812 = driveDir.path() / kFilmTemp812Name;
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(band812) && fs::file_size(band812) > 0; }));
  // Full as soon as a second frame is in it.
  FilmRolloverBytes = fs::file_size(band812) + 1;
  const fs::path database = driveDir.path() / "DATABASE.KVD";
  const auto filmsSaved = [&] {
    int films = 0;
    std::error_code error;
    if (fs::exists(database, error))
      for (const auto &day : fs::directory_iterator(database, error))
        for (const auto &film : fs::directory_iterator(day.path(), error)) {
          (void)film;
          ++films;
        }
    return films;
  };
  // Both bands of the full film are finished while the scan goes on.
  EXPECT_TRUE(WaitUntil([&] { return filmsSaved() >= 2; }));
  EXPECT_TRUE(ScanRequests.ScanRunning.Get());
  w.StopScan();
}

// The notice of a finished film: each line in black, and in white two pixels up and left of it.
TEST_F(FrameArrival, TheFilmSavedNoticeIsWhiteTwoPixelsUpAndLeftOfItsBlack) {
  TCalidarix &w = Open();
  w.FAcquisition.FilmSavedName = QStringLiteral("09_05_07.dtv");
  QImage picture(400, 60, QImage::Format_RGB32);
  picture.fill(QColor(128, 128, 128));
  {
    QPainter painter(&picture);
    w.DrawAcquisitionOverlay(painter, picture.size());
  }
  // The far corner of each colour's texts: white is drawn last, so none of it is covered, and black lies
  // right of and below white, so none of its far edge is.
  const auto farCorner = [&picture](bool white) {
    QPoint corner(-1, -1);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const int grey = qGray(picture.pixel(x, y));
        if (white ? grey > 216 : grey < 40)
          corner = QPoint(std::max(corner.x(), x), std::max(corner.y(), y));
      }
    return corner;
  };
  const QPoint black = farCorner(false);
  const QPoint white = farCorner(true);
  ASSERT_GE(black.x(), 0);
  ASSERT_GE(white.x(), 0);
  EXPECT_EQ(black - white, QPoint(2, 2));
}

// The end of a film prepares the save dialog for the next Save As: a film a remote client started
// under a name leaves that name, one started in the window the next free automatic name of the save
// folder. The film itself is named by the time it ends either way (a second film of the same second
// gets a number after the time).
TEST_F(FrameArrival, AFinishedFilmPreparesTheSaveDialog) {
  TCalidarix &w = Open();
  const auto filmNamedByItsEnd = [&w] {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d_\\d\\d_\\d\\d(_\\d+)?\\.dtv$"))
                    .match(w.FAcquisition.FilmSavedName)
                    .hasMatch())
        << w.FAcquisition.FilmSavedName.toStdString();
  };
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  // The client's "start" presses the frame button: the first press begins a film, the next ends it.
  TMainWindowRemoteHost remote(w);
  remote.RemoteStart(QStringLiteral("Take 2"));
  ASSERT_TRUE(WaitUntil([] { return ScanRequests.FilmRecording.Get(); }));
  ASSERT_TRUE(WaitForShownFrames(1));
  remote.RemoteStart(QStringLiteral("Take 2"));
  ASSERT_FALSE(ScanRequests.FilmRecording.Get());
  EXPECT_EQ(w.DTVSaveDialog.FileName, QStringLiteral("Take 2"));
  filmNamedByItsEnd();

  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FAcquisition.FTcpFileName.clear();
  w.FilmPanelClick();
  ASSERT_TRUE(WaitUntil([] { return ScanRequests.FilmRecording.Get(); }));
  ASSERT_TRUE(WaitForShownFrames(1));
  const fs::path folder = driveDir.path() / "saves";
  fs::create_directories(folder);
  test::WriteText(folder / "kvd00000.dtv", "taken");
  w.FSaveDirectory = test::QPath(folder);
  w.StopScan();
  ASSERT_FALSE(ScanRequests.FilmRecording.Get());
  EXPECT_EQ(w.DTVSaveDialog.Folder, test::QPath(folder));
  EXPECT_EQ(w.DTVSaveDialog.FileName, test::QPath(folder / "kvd00001.dtv"));
  filmNamedByItsEnd();
}

TEST_F(FrameArrival, AFilmRecordedWithVideoHasItsVisibleFramesBesideIt) {
  auto fake = std::make_shared<sim::FakeVideoState>();
  fake->Devices = {QStringLiteral("Front camera")};
  fake->Formats = {sim::FakeFormat(320, 240, 24, 30)};
  // Each video frame tells its number by its colour, so that a picture read back names its frame.
  fake->MakeFrame = [](int width, int height, int n) {
    QImage frame(width, height, QImage::Format_RGB888);
    frame.fill(QColor(40 + (n * 7) % 200, 200 - (n * 7) % 200, n % 2 == 0 ? 30 : 220));
    return frame;
  };
  const auto frameNumberOf = [fake](const QImage &picture) {
    const QColor seen = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    for (int n = 0; n < fake->FramesGiven; ++n) {
      const QColor made = fake->MakeFrame(1, 1, n).pixelColor(0, 0);
      if (std::abs(made.red() - seen.red()) <= 3 && std::abs(made.green() - seen.green()) <= 3 &&
          std::abs(made.blue() - seen.blue()) <= 3)
        return n;
    }
    return -1;
  };
  UseVideoBackend(std::make_unique<sim::FakeVideoBackend>(fake));
  ASSERT_TRUE(VideoStart(0));
  ScanRequests.VideoOn.Set(true);
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FilmPanelClick();
  const fs::path videoFolder = driveDir.path() / kVideoTempFolder;
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(videoFolder / VideoFrameName(3)); }));
  EXPECT_TRUE(fs::exists(videoFolder / VideoFrameName(1)));
  w.StopScan();
  ScanRequests.VideoOn.Set(false);
  ResetVideoCapture();

  // The film's frames and its pictures went to the database together, numbered alike.
  EXPECT_FALSE(fs::exists(videoFolder));
  int films = 0;
  for (const auto &day : fs::directory_iterator(driveDir.path() / "DATABASE.KVD"))
    for (const auto &entry : fs::directory_iterator(day.path())) {
      if (entry.path().extension() != ".dtv")
        continue;
      ++films;
      TDTV read;
      ASSERT_TRUE(read.LoadDTV(test::QPath(entry.path()), 1).ok);
      fs::path pictures = entry.path();
      pictures.replace_extension();
      // One picture for each frame, each a whole frame of the video, taken in the order of the frames.
      int before = -1;
      for (int k = 1; k <= read.FHeader.FrameCount; ++k) {
        SCOPED_TRACE(k);
        const QImage picture(test::QPath(pictures / VideoFrameName(k)));
        ASSERT_EQ(picture.size(), QSize(320, 240));
        const int n = frameNumberOf(picture);
        EXPECT_GE(n, 0) << "no frame of the video";
        EXPECT_GE(n, before) << "the pictures go by in the order of the video";
        QImage uniform(picture.size(), QImage::Format_RGB32);
        uniform.fill(picture.pixelColor(picture.width() / 2, picture.height() / 2));
        EXPECT_LT(test::ComparePictures(picture, uniform).Max, 8);
        before = n;
      }
      EXPECT_FALSE(fs::exists(pictures / VideoFrameName(read.FHeader.FrameCount + 1)));
    }
  EXPECT_EQ(films, 1);
}

TEST_F(FrameArrival, StopEndsTheFramesAndRestoresTheControls) {
  TCalidarix &w = Open();
  TScan &scan = Start({});
  ASSERT_TRUE(WaitForShownFrames(2));
  w.StopScan();
  EXPECT_FALSE(w.FAcquisition.StopTimedOut);
  EXPECT_TRUE(scan.Suspended());
  EXPECT_FALSE(ScanRequests.ScanRunning.Get());
  EXPECT_FALSE(w.ScanSB->isChecked());
  EXPECT_TRUE(w.Start1->isEnabled());
  const int shown = w.FAcquisition.FramesShown;
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(w.FAcquisition.FramesShown, shown);
}

TEST_F(FrameArrival, LiveOverlayAndBlindLabel) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanRequests.PendingSpeed.Set(3);
  ScanRequests.LaserOn.Set(true);
  ASSERT_TRUE(WaitUntil([&] { return ScanUnit.Speed == 3 && w.FAcquisition.FramesShown > 2; }));
  ASSERT_TRUE(WaitForShownFrames(1));
  QStringList texts;
  for (const TOverlayText &t : w.FAcquisition.Overlay)
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"SPEED 3", "LASER ON"}));
  EXPECT_FALSE(w.findChild<QLabel *>("BlindLabel")->text().isEmpty());
}

TEST_F(FrameArrival, TheCalibrationFormShowsTheDeflectorRate) {
  TCalibrForm form;
  CalibrForm = &form;
  const auto forget = qScopeGuard([] { CalibrForm = nullptr; });
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(2));
  const QString text = form.OrvantPanel->text();
  ASSERT_TRUE(text.startsWith("Deflector rate ")) << text.toStdString();
  const QString number = text.mid(15);
  EXPECT_EQ(number.size() - number.indexOf('.') - 1, 2) << "two decimals, as the format's %f gives";
  EXPECT_GT(number.toDouble(), 0.0);
  EXPECT_NEAR(number.toDouble(), ScanUnit.LineRate, 0.005);

  // In Russian mode the next frame writes the rate under its Russian name.
  w.FLanguage = 1;
  ASSERT_TRUE(WaitForShownFrames(1));
  EXPECT_TRUE(form.OrvantPanel->text().startsWith(QString::fromUtf8("Частота дефлектора ")))
      << form.OrvantPanel->text().toStdString();
}

// F6 while a scan runs switches to the second scan geometry; the next frame takes its aspect and keeps
// it, and the overlay marks it with the laser on.
TEST_F(FrameArrival, TheScanSetKeyReachesTheNextFrame) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanUnit.Delay = {1, 1, 7};
  ScanUnit.Edge = {1, 1, 6};
  ScanUnit.Center = {1, 1, 5};
  ScanRequests.LaserOn.Set(true);
  // The field mark of the frame that took the key lasts only until the next frame.
  test::ShownFrameLog frames(w);
  int before = w.FAcquisition.FramesShown;
  test::PressKeyWithCode(w, Qt::Key_F6, 64);
  EXPECT_EQ(ScanUnit.Center[0], 5);
  ASSERT_TRUE(WaitForShownFrames(2));
  const test::ShownFrame *took = frames.Frame(before + 1);
  const test::ShownFrame *next = frames.Frame(before + 2);
  ASSERT_TRUE(took && next);
  EXPECT_NEAR(took->Aspect, 0.6574074074074074, 1e-9);
  EXPECT_EQ(took->FieldMode, 1);
  EXPECT_FALSE(w.FAcquisition.FScanSetChanged);
  EXPECT_NEAR(next->Aspect, 0.6574074074074074, 1e-9);
  EXPECT_TRUE(next->Overlay.contains("FOV / 2")) << next->Overlay.join(", ").toStdString();

  // F6 again: back to the first set, and the next frame to the usual aspect.
  before = w.FAcquisition.FramesShown;
  test::PressKeyWithCode(w, Qt::Key_F6, 64);
  ASSERT_TRUE(WaitForShownFrames(1));
  const test::ShownFrame *back = frames.Frame(before + 1);
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->Aspect, 32.0 / 27.0, 1e-9);
  EXPECT_FALSE(w.FAcquisition.FScanSet2);
}

// Space during a panorama by frames pauses it; the next frame says so over the image.
TEST_F(FrameArrival, SpaceDuringAPanoramaPausesItFromTheNextFrame) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanRequests.PanByFramesActive.Set(true);
  test::PressKeyWithCode(w, Qt::Key_Space, 57);
  ASSERT_TRUE(WaitForShownFrames(1));
  QStringList texts;
  for (const TOverlayText &t : w.FAcquisition.Overlay)
    texts << t.Text;
  EXPECT_TRUE(texts.contains("PAUSED...")) << texts.join(", ").toStdString();

  // Over a picture of one grey the words stand in the middle, their white copy a pixel left of and below
  // the black one: the highest white row lies one below the highest black one, the leftmost white
  // column one left of the leftmost black one.
  CurrentDTV->FPalette.fill(TRGB{128, 128, 128});
  ASSERT_TRUE(WaitForShownFrames(1));
  const QImage picture = w.ImagePB->grab().toImage();
  const QPoint middle(w.ImagePB->width() / 2, w.ImagePB->height() / 2);
  QPoint light(picture.width(), picture.height()), dark = light;
  for (int y = middle.y() - 30; y < middle.y() + 30; ++y)
    for (int x = middle.x() - 40; x < middle.x() + 160; ++x) {
      const int grey = qGray(picture.pixel(x, y));
      QPoint &first = grey > 200 ? light : dark;
      if (grey > 200 || grey < 56)
        first = QPoint(std::min(first.x(), x), std::min(first.y(), y));
    }
  ASSERT_LT(light.x(), picture.width()) << "no white copy";
  ASSERT_LT(dark.x(), picture.width()) << "no black copy";
  EXPECT_EQ(light.y() - dark.y(), 1);
  EXPECT_EQ(light.x() - dark.x(), -1);
  EXPECT_NEAR(dark.x(), middle.x() - 15, 2) << "the black copy begins 15 pixels left of the middle";
  ScanRequests.PanByFramesActive.Set(false);
}

// Each way of locking the range while a scan runs switches the scan's automatic range off; the frames
// then say "AUTO OFF". Releasing the lock with its button switches it on again.
TEST_F(FrameArrival, LockingTheRangeSwitchesTheScansAutomaticRangeOff) {
  TCalidarix &w = Open();
  TScan &scan = Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  const auto autoOffShown = [&] {
    for (const TOverlayText &t : w.FAcquisition.Overlay)
      if (t.Text == "AUTO OFF")
        return true;
    return false;
  };
  const auto unlock = [&] {
    if (w.LockSB->isChecked())
      w.LockSB->click();
    scan.FAutoRange.store(true);
    ASSERT_FALSE(CurrentDTV->FRangeLocked);
  };
  struct Case {
    const char *name;
    std::function<void()> lock;
  };
  const Case cases[] = {
      {"Tab", [&] { w.Tab->trigger(); }},
      {"typed range", [&] { w.SetTempRange(15.0, 45.0); }},
      {"lock button", [&] { w.LockSB->click(); }},
      {"range step key", [&] { test::PressKeyWithCode(w, Qt::Key_Left, 105); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    unlock();
    ASSERT_TRUE(WaitForShownFrames(1));
    EXPECT_FALSE(autoOffShown());
    c.lock();
    EXPECT_TRUE(w.LockSB->isChecked());
    EXPECT_TRUE(CurrentDTV->FRangeLocked);
    EXPECT_FALSE(scan.FAutoRange.load());
    ASSERT_TRUE(WaitForShownFrames(1));
    EXPECT_TRUE(autoOffShown());
  }
  // Tab locks to the fixed display range and leaves the thumbnails alone.
  unlock();
  w.Tab->trigger();
  EXPECT_EQ(CurrentDTV->LockMin, w.FRegistrySettings.FixedMin);
  EXPECT_EQ(CurrentDTV->LockMax, w.FRegistrySettings.FixedMax);
  EXPECT_FALSE(w.MultyDG->isVisible());

  w.LockSB->click();
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_TRUE(scan.FAutoRange.load());
}

} // namespace
} // namespace calidarix

namespace calidarix {
namespace {

// The live picture as a user sees it: a warm disc on a cooler gradient, scanned at speed 2. With
// CALIDARIX_SCREENSHOT_DIR set, the window is written there as live_window.png.
TEST_F(FrameArrival, LivePictureShowsTheScene) {
  TCalidarix &w = Open();
  sim::LanCameraConfig config;
  config.pixel = [](int x, int y, int frame) {
    const double dx = x - 160 - (frame % 20);
    const double dy = (y - 8) * 10.0;
    const double disc = dx * dx + dy * dy < 60.0 * 60.0 ? 1500.0 : 0.0;
    return static_cast<std::uint16_t>(2800 + x * 3 + disc);
  };
  Start(config);
  ASSERT_TRUE(WaitForShownFrames(2));
  ScanRequests.LaserOn.Set(true);
  ASSERT_TRUE(WaitForShownFrames(3));
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  const QImage image = w.ImagePB->grab().toImage();
  // The disc is warmer than its surroundings: the picture is not one colour.
  const QPoint centre(image.width() / 2, image.height() / 2);
  EXPECT_NE(image.pixel(centre), image.pixel(4, centre.y()));
  if (const QByteArray dir = qgetenv("CALIDARIX_SCREENSHOT_DIR"); !dir.isEmpty())
    shot.save(QString::fromLocal8Bit(dir) + "/live_window.png");
}

// F4 in line mode asks for a line sweep; the next frame starts it, and the thread then takes the
// line-mode shot with the laser and times the frames that follow.
TEST_F(FrameArrival, F4InLineModeStartsALineSweepWithTheNextFrame) {
  TCalidarix &w = Open();
  sim::LanCameraConfig config;
  config.lineMode = true;
  Start(config);
  ASSERT_TRUE(WaitForShownFrames(1));
  ASSERT_TRUE(AcquisitionRunning());
  SeenWatch timing([] { return ScanRequests.FrameTimingOn.Get(); });
  ASSERT_FALSE(timing.Seen());
  Click(Qt::Key_F4);
  ASSERT_TRUE(WaitUntil([&] { return timing.Seen(); })) << "no line-mode shot was taken";
  EXPECT_FALSE(ScanRequests.LineModeTimingRequest.Get());
  EXPECT_GE(w.FAcquisition.FramesShown, 1);
}

// While the relief is shown instead of the image, the live texts go over the relief.
TEST_F(FrameArrival, TheLiveTextsGoOverTheReliefWhileItIsShown) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  ScanRequests.PendingSpeed.Set(3);
  ASSERT_TRUE(WaitUntil([&] { return ScanUnit.Speed == 3 && w.FAcquisition.FramesShown > 2; }));
  Click(Qt::Key_N);
  ASSERT_TRUE(w.FRelief.FReliefView);
  ASSERT_TRUE(WaitForShownFrames(2));
  TPaintBox *relief = w.FMeasure.ThreeDPB;
  ASSERT_TRUE(relief->isVisible());
  const QImage shown = relief->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage picture = relief->Picture.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), picture.size());
  // "SPEED 3" in white over its black shadow, the shadow 295 pixels left of the box's right edge.
  int textPixels = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = std::max(0, shown.width() - 300); x < shown.width() - 220; ++x)
      if (shown.pixel(x, y) != picture.pixel(x, y) && qGray(shown.pixel(x, y)) == 255)
        ++textPixels;
  EXPECT_GT(textPixels, 20);
}

// A film the drive refuses stops its recording with the system's reason, naming the film once: the
// drive full before the film's first frame, and full amid its frames, which are kept.
TEST_F(FrameArrival, AFilmTheDriveRefusesStopsWithTheSystemsReason) {
  TCalidarix &w = Open();
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  w.FRegistrySettings.FilmFrames = 0;
  const QString expected =
      QStringLiteral("Film recording stopped: Cannot write \"%1\": %2")
          .arg(QString::fromStdString((driveDir.path() / kFilmTempName).string()), SystemErrorText(EFBIG));
  struct Case {
    const char *how;
    std::uint64_t fullAt; // a film of the camera's frames takes 110 + 20,520 bytes a frame
  };
  for (const Case &c : {Case{"before the first frame", 1000}, Case{"amid the frames", 50000}}) {
    SCOPED_TRACE(c.how);
    dialogs->Errors.clear();
    {
      test::FileSizeLimit full(c.fullAt);
      ASSERT_TRUE(full.Held());
      w.FilmPanelClick();
      ASSERT_TRUE(WaitUntil([&] { return !dialogs->Errors.isEmpty(); }));
    }
    EXPECT_EQ(dialogs->Errors.join('\n').toStdString(), expected.toStdString());
    EXPECT_FALSE(ScanRequests.FilmRecording.Get());
    EXPECT_TRUE(ScanRequests.ScanRunning.Get());
  }
  // The frames written before the drive was full make the one film finished.
  std::vector<int> films;
  for (const auto &day : fs::directory_iterator(driveDir.path() / "DATABASE.KVD"))
    for (const auto &film : fs::directory_iterator(day.path())) {
      TDTV read;
      ASSERT_TRUE(read.LoadDTV(test::QPath(film.path()), 1).ok) << film.path();
      films.push_back(read.FHeader.FrameCount);
    }
  EXPECT_EQ(films, std::vector<int>{2});
}

} // namespace
} // namespace calidarix
