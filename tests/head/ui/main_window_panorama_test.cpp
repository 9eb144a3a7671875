// The main window's panorama commands on synthetic panorama folders: stitching from the menu, a
// folder that cannot be stitched, the statistics of a panorama with empty pixels, the re-stitch from
// the head control form in service mode, all eight frame orders, the parameter file of a scan and the
// service items.

#include "analysis/corrections.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/ui/pano_scan_dialog.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/ui/logger_window.h"
#include "platform/inifile.h"
#include "tests/head/synthetic_panorama.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace calidarix {
namespace {

using test::QPath;

class MainWindowPanorama : public test::FileWindow {
protected:
  TCalidarix &StartWith(const QString &folder) {
    TCalidarix &w = Start();
    w.FPanorama.FChooseFolder = [this, folder](const QString &title, const QString &start) {
      asked << title << start;
      return folder;
    };
    return w;
  }
  QAction *Item(const char *name) { return window->findChild<QAction *>(name); }
  // A line of the log window holds `text`.
  static bool Logged(const QString &text) {
    for (const QString &line : logger->Lines())
      if (line.contains(text))
        return true;
    return false;
  }
  // A folder of two frames side by side, the left one at 20 degrees, the right one at 40.
  std::filesystem::path TwoFrames(const std::string &name) {
    const test::SynthCamera cam{80, 60, 20.0, 15.0, 0.0};
    const auto folder = test::MakeSynthFolder(dir.path(), name, cam, {}, {});
    test::WriteSynthFrame(folder, cam, {-6.0, 0.0}, [](double, double) { return 20.0; });
    test::WriteSynthFrame(folder, cam, {6.0, 0.0}, [](double, double) { return 40.0; });
    return folder;
  }
  void TearDown() override {
    test::FileWindow::TearDown();
    ResetHeadGlobals();
  }
  // The panorama file read back: the picture shown, with the left frame's 20 degrees on the left and
  // the right frame's 40 on the right.
  static void ExpectTwoFramesStitchedInto(const std::filesystem::path &file) {
    SCOPED_TRACE(file.string());
    TDTV back;
    ASSERT_TRUE(back.LoadDTV(QPath(file), 1));
    EXPECT_EQ(back.Width(), CurrentDTV->Width());
    EXPECT_EQ(back.Height(), CurrentDTV->Height());
    EXPECT_TRUE(back.FRaw == CurrentDTV->FRaw);
    const int y = back.Height() / 2;
    EXPECT_NEAR(back.TemperatureAt(back.Width() / 6, y), 20.0, 0.1);
    EXPECT_NEAR(back.TemperatureAt(back.Width() * 5 / 6, y), 40.0, 0.1);
  }
  QStringList asked;
};

TEST_F(MainWindowPanorama, MenuStitchesAChosenFolderAndShowsIt) {
  const auto folder = TwoFrames("IRPano-menu");
  TCalidarix &w = StartWith(QPath(folder));
  // "Blending" sits under "Panoram options" and is checked at start.
  QAction *blending = Item("Blending1");
  ASSERT_NE(blending, nullptr);
  EXPECT_TRUE(blending->isChecked());
  EXPECT_TRUE(window->findChild<QMenu *>("PanoramOptions1")->actions().contains(blending));

  Item("OpenPanFolder1")->trigger();
  EXPECT_EQ(asked.value(0), "Choose Folder with Panorama");
  EXPECT_TRUE(asked.value(1).endsWith("DATABASE.KVD/"));
  ASSERT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
  EXPECT_EQ(CurrentDTV->FFileName, QPath(dir.file("IRPano-menu_Blended.dtv")));
  EXPECT_GT(CurrentDTV->Width(), 80);
  EXPECT_EQ(w.FRegistrySettings.LastPanoPath, QPath(folder));
  EXPECT_TRUE(window->findChild<QMenu *>("Panoram1")->isEnabled());
  ExpectTwoFramesStitchedInto(dir.file("IRPano-menu_Blended.dtv"));

  // The run's lines reach the log window; its closing line and the saved log only in service mode.
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(Logged("panolimits  Vert: "));
  EXPECT_FALSE(Logged("all done @:"));
  EXPECT_TRUE(logger->FLogFileName.isEmpty());

  blending->setChecked(false);
  Item("OpenPanFolder1")->trigger();
  EXPECT_EQ(CurrentDTV->FFileName, QPath(dir.file("IRPano-menu.dtv")));
  ExpectTwoFramesStitchedInto(dir.file("IRPano-menu.dtv"));
}

// Stitching outside service mode leaves the user's logging as it was: on (switched on by "/userlog" or
// the log window) it stays on for the lines of the commands after it, off it stays off; the run's closing
// line and saved log stay service mode's.
TEST_F(MainWindowPanorama, AStitchLeavesTheUsersLoggingAsItWas) {
  const auto folder = TwoFrames("IRPano-log");
  TCalidarix &w = StartWith(QPath(folder));
  ASSERT_FALSE(w.ServiceMode);
  ASSERT_NE(logger, nullptr);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "logging on" : "logging off");
    logger->FUserLog = on;
    Item("OpenPanFolder1")->trigger();
    ASSERT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
    EXPECT_EQ(logger->FUserLog, on);
    EXPECT_EQ(UserLogOn(), on);
    EXPECT_FALSE(Logged("all done @:"));
  }
}

// A ring of frames round the whole turn: above and below the frames' scalloped edges the panorama
// holds raw 0, which means no data. The whole-frame labels and the range fit (Space) go by the pixels
// with data only, also when the panorama's file is read again.
TEST_F(MainWindowPanorama, AStitchedPanoramasEmptyPixelsStayOutOfItsStatistics) {
  const test::SynthCamera cam{80, 60, 39.6, 30.0, 0.0};
  std::vector<test::SynthFrame> ring;
  for (int i = 0; i < 10; ++i)
    ring.push_back({-180.0 + 36.0 * i, 0.0});
  const auto folder = test::MakeSynthFolder(dir.path(), "IRPano-ring", cam, ring, [](double az, double el) {
    return 25.0 + 3.0 * std::sin(az * 3.0) + el / test::kDeg * 0.1;
  });
  TCalidarix &w = StartWith(QPath(folder));
  Item("OpenPanFolder1")->trigger();
  ASSERT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
  const TDTV &p = *CurrentDTV;
  ASSERT_EQ(p.FFileName, QPath(dir.file("IRPano-ring_Blended.dtv")));

  std::uint16_t lo = 65535;
  std::uint16_t hi = 0;
  std::uint64_t sum = 0;
  std::int64_t counted = 0;
  for (const std::uint16_t raw : p.FRaw) {
    if (raw == 0)
      continue;
    lo = std::min(lo, raw);
    hi = std::max(hi, raw);
    sum += raw;
    ++counted;
  }
  ASSERT_GT(static_cast<std::int64_t>(p.FRaw.size()) - counted, 1000);
  const double tmin = p.RawToTemperature(lo);
  const double tmax = p.RawToTemperature(hi);
  const double mean = p.RawToTemperature(static_cast<int>(std::lround(static_cast<double>(sum) / counted)));
  ASSERT_GT(tmin, 20.0); // the scene never drops below 20 degrees
  const auto shows = [&](const char *what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(w.FMeasure.MinLabel->text().toDouble(), tmin, 0.011);
    EXPECT_NEAR(w.FMeasure.MaxLabel->text().toDouble(), tmax, 0.011);
    EXPECT_NEAR(w.FMeasure.AvgLabel->text().toDouble(), mean, 0.011);
    EXPECT_EQ(w.FMeasure.PtsLabel->text().toLongLong(), counted);
  };
  shows("stitched");

  QWidget *focused = w.focusWidget() ? w.focusWidget() : &w;
  test::PressKeyWithCode(*focused, Qt::Key_Space, 57);
  const TPaletteWindow fit =
      FitPaletteWindow(tmin, tmax, false, 0.0, 0.0, p.RawToTemperature(0), p.RawToTemperature(65535));
  EXPECT_GT(fit.Bottom, 0);
  EXPECT_EQ(p.PalBottom, fit.Bottom);
  EXPECT_EQ(p.PalTop, fit.Top);

  // The panorama's file read again, as a change of projection does.
  ASSERT_TRUE(w.ChangeDTV(true));
  shows("read again");
}

TEST_F(MainWindowPanorama, AFolderThatCannotBeStitchedKeepsTheImage) {
  const auto folder = dir.path() / "IRPano-empty";
  std::filesystem::create_directories(folder);
  const QString shown = Thermogram("shown.dtv", 5.0f);
  TCalidarix &w = StartWith(QPath(folder));
  CurrentDTV->FFileName = shown;
  ASSERT_TRUE(w.ChangeDTV(true));
  Item("OpenPanFolder1")->trigger();
  EXPECT_EQ(CurrentDTV->FFileName, shown);
  EXPECT_EQ(CurrentDTV->Width(), 4);
  EXPECT_TRUE(w.FStatusNotice.contains("there is no parameter file")) << w.FStatusNotice.toStdString();
  // Choosing no folder does nothing at all.
  w.FPanorama.FChooseFolder = [](const QString &, const QString &) { return QString(); };
  w.FStatusNotice.clear();
  Item("OpenPanFolder1")->trigger();
  EXPECT_TRUE(w.FStatusNotice.isEmpty());
}

TEST_F(MainWindowPanorama, RestitchInServiceModeTakesAndReturnsTheFormsSettings) {
  const auto folder = TwoFrames("IRPano-re");
  TQorCtrl form;
  QorCtrl = &form;
  TCalidarix &w = StartWith(QString());
  w.ServiceMode = true;
  // Nothing stitched yet: the user is asked for a folder (and chooses none here).
  Message restitch{WM_RESTITCH, 0, 0, 0};
  w.WndProc(restitch);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_FALSE(w.FHeadState.RestitchPending);

  w.FRegistrySettings.LastPanoPath = QPath(folder);
  form.FFromSettings = false;
  form.FHorArc = 3600;
  form.FVerArc = 2700;
  form.FTilt = 90; // half a degree
  form.FDrawFrameBorders = true;
  CurrentDTV->FZoom = 2.5;
  w.WndProc(restitch);
  ASSERT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
  EXPECT_NEAR(w.FPanorama.PanoFov->GetFrameTilt(), 90 / kPanoK, 1e-12);
  EXPECT_TRUE(w.FPanorama.PanoFov->FKeepGeometry);
  EXPECT_EQ(form.FTilt, 90);
  EXPECT_TRUE(form.FDrawFrameBorders);
  EXPECT_FALSE(w.FHeadState.RestitchPending);
  EXPECT_FALSE(form.FFromSettings);
  // The re-stitch keeps the zoom the user looked at.
  EXPECT_DOUBLE_EQ(CurrentDTV->FZoom, 2.5);
  EXPECT_EQ(CurrentDTV->FFileName, QPath(dir.file("IRPano-re_Blended.dtv")));
  // Service mode logs the run to its end and saves the log.
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(Logged("all done @:"));
  EXPECT_FALSE(logger->FLogFileName.isEmpty());
  QorCtrl = nullptr;
}

TEST_F(MainWindowPanorama, TryAllOrdersWritesEachOrderUnderItsOwnName) {
  const auto folder = TwoFrames("IRPano-all");
  TCalidarix &w = StartWith(QPath(folder));
  w.StartServiceMode();
  Item("AllOrdersStitch")->setChecked(true);
  Item("AllOrdersProject")->setChecked(true);
  Item("TryAllOrders1")->trigger();
  const char *names[] = {" by rows to left to top ",     " by columns to left to top ",
                         " by rows to right to top ",    " by columns to right to top ",
                         " by rows to left to bottom ",  " by columns to left to bottom ",
                         " by rows to right to bottom ", " by columns to right to bottom "};
  // Each order's panorama read back: the left frame's 20 degrees on the left, the right one's 40 on the
  // right, and in the overlap the frame stitched later, the left one when going left. Its picture, the
  // window's snapshot of it, is as large as the others, and the last one is what the window shows.
  QImage last;
  for (const char *name : names) {
    SCOPED_TRACE(name);
    const bool toLeft = std::string(name).find("to left") != std::string::npos;
    TDTV t;
    ASSERT_TRUE(t.LoadDTV(QPath(dir.file(std::string("IRPano-all") + name + ".dtv")), 1));
    const int y = t.Height() / 2;
    EXPECT_NEAR(t.TemperatureAt(t.Width() / 6, y), 20.0, 0.1);
    EXPECT_NEAR(t.TemperatureAt(t.Width() * 5 / 6, y), 40.0, 0.1);
    EXPECT_NEAR(t.TemperatureAt(t.Width() / 2, y), toLeft ? 20.0 : 40.0, 0.1);
    const QImage picture(QPath(dir.file(std::string("IRPano-all") + name + ".bmp")));
    ASSERT_FALSE(picture.isNull());
    if (!last.isNull()) {
      EXPECT_EQ(picture.size(), last.size());
    }
    last = picture;
  }
  EXPECT_EQ(CurrentDTV->FFileName, QPath(dir.file("IRPano-all by columns to right to bottom .dtv")));
  // The last picture is the window's snapshot of the panorama it shows.
  EXPECT_TRUE(last.convertToFormat(QImage::Format_RGB32) ==
              w.BuildSnapshot().convertToFormat(QImage::Format_RGB32));
}

TEST_F(MainWindowPanorama, ParameterFileOfAScanAndTheServiceItems) {
  TCalidarix &w = StartWith(QString());
  QorHead = std::make_unique<tQor>();
  QorHead->FQorType = 'M';
  QorHead->FQorVersion = "3b";
  QorHead->FQorSerial = 77;
  w.FHeadState.Geometry.ScanArcH = 3000;
  w.FHeadState.Geometry.TopToBottom = true;
  const auto file = dir.file("IRPano-1-01x01.ini");
  w.WriteHeadIni(QPath(file));
  const IniFile ini(file);
  EXPECT_EQ(ini.ReadString("HEAD", "HdType", ""), "M");
  EXPECT_EQ(ini.ReadString("HEAD", "HdVersion", ""), "3b");
  EXPECT_EQ(ini.ReadInteger("HEAD", "HdSerial", 0), 77);
  EXPECT_EQ(ini.ReadInteger("PARAMS", "ScanArcH", 0), 3000);
  EXPECT_EQ(ini.ReadInteger("PARAMS", "RatioHor", 0), w.FHeadState.Geometry.RatioHor);
  EXPECT_EQ(ini.ReadString("PARAMS", "TopToBottom", ""), "1");

  // The service presets of the stitching object and the dialog shown on its own.
  Item("CreateaDTVandappendDTV1")->trigger();
  ASSERT_TRUE(w.FPanorama.PanoFov);
  EXPECT_EQ(w.FPanorama.PanoFov->FHorArc, 3000);
  EXPECT_EQ(w.FPanorama.PanoFov->FRatioVer, w.FHeadState.Geometry.RatioVer);

  TPanoScanDialog dialog;
  PanoScanDialog = &dialog;
  Item("ShowPanDialog")->trigger();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NEAR(dialog.FHorStepAngle, 4.0 * 197 * 256 / 4049252 * 360, 1e-9);
  EXPECT_NEAR(dialog.FHorFov, 3000 / 180.0, 1e-12);
  EXPECT_EQ(dialog.FHorStep, 197);
  dialog.hide();
  PanoScanDialog = nullptr;
}

} // namespace
} // namespace calidarix
