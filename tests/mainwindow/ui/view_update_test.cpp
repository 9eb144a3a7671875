// What a view update does to the markers, the range of a metro film, the camera temperature, the
// projection item and the sound button.

#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_state.h"
#include "analysis/markers.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/support/test_support.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace calidarix {
namespace {

class ViewUpdate : public test::RealViewWindow {
protected:
  TCalidarix &Start() {
    CreateWindow();
    return ShowWindow();
  }

  // A film of 4 x 2 even frames, 0.01 degree per raw step: 25 degrees, then 40 degrees.
  QString SaveEvenFilm(const char *name) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FHeader.Scale = 0.01f;
    t.FHeader.Offset = 0.0f;
    t.FRaw.assign(8, 2500);
    const QString path = QString::fromStdString(dir.file(name).string());
    EXPECT_TRUE(t.StartFilm(path));
    t.FHeader.Offset = 15.0f;
    EXPECT_TRUE(t.AppendFilmFrame(path));
    return path;
  }

  QString SaveImage(const char *name) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FRaw.assign(8, 100);
    const QString path = QString::fromStdString(dir.file(name).string());
    EXPECT_TRUE(t.SaveDTV(path));
    return path;
  }

  test::TempDir dir;
};

TEST_F(ViewUpdate, AReloadDropsTheImagesMarkersAndAFailedOneGivesThemAndTheFrameStateBack) {
  TCalidarix &w = Start();
  const QString image = SaveImage("image.dtv");
  test::WriteFile(dir.file("broken.dtv"), {1, 2, 3});
  const TPolygon finished{{0, 0}, {3, 0}, {3, 1}};
  const TPolygon unfinished{{1, 1}, {2, 1}};
  const auto mark = [&] {
    TMarkerLists &m = w.FMarkers;
    m.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
    TAreaRecord stored;
    stored.SetRect(TRect{0, 0, 2, 1});
    m.FAreas = {stored};
    m.FCurrentArea.SetRect(TRect{0, 0, 3, 1});
    m.FProfileLine = TLineRecord{0, 0, 3, 1};
    m.FProfileLines = {TLineRecord{}, TLineRecord{0, 1, 3, 1}};
    m.FPolygons = {finished};
    m.FFreePolygon = unfinished;
    w.FPolygonDrawing = true;
    CurrentDTV->FFrameIndex = 3;
    CurrentDTV->FSmoothed = true;
    CurrentDTV->FProcessedFlag = true;
  };

  mark();
  CurrentDTV->FFileName = QString::fromStdString(dir.file("broken.dtv").string());
  EXPECT_FALSE(w.ChangeDTV(true));
  EXPECT_TRUE(w.FPolygonDrawing);
  EXPECT_EQ(w.FMarkers.FFreePolygon, unfinished);
  EXPECT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_EQ(w.FMarkers.FAreas.size(), 1u);
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{0, 0, 3, 1}));
  EXPECT_EQ(w.FMarkers.FProfileLine, (TLineRecord{0, 0, 3, 1}));
  EXPECT_EQ(w.FMarkers.FProfileLines.size(), 2u);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 3);
  EXPECT_TRUE(CurrentDTV->FSmoothed);
  EXPECT_TRUE(CurrentDTV->FProcessedFlag);

  CurrentDTV->FFileName = image;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_FALSE(w.FPolygonDrawing);
  EXPECT_TRUE(w.FMarkers.FFreePolygon.empty());
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
  EXPECT_TRUE(w.FMarkers.FAreas.empty());
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsAllZero());
  EXPECT_TRUE(w.FMarkers.FProfileLine.IsNone());
  EXPECT_TRUE(w.FMarkers.FProfileLines.empty());
  EXPECT_EQ(w.FMarkers.FPolygons, std::vector<TPolygon>{finished}) << "a closed polygon stays";
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_FALSE(CurrentDTV->FSmoothed);
  EXPECT_FALSE(CurrentDTV->FProcessedFlag);

  // Without a reload the markers stay; only an unfinished polygon goes.
  mark();
  w.ChangeDTV(false);
  EXPECT_FALSE(w.FPolygonDrawing);
  EXPECT_TRUE(w.FMarkers.FFreePolygon.empty());
  EXPECT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{0, 0, 3, 1}));
  EXPECT_EQ(CurrentDTV->FFrameIndex, 3);
}

// A reload that brings a half-height field picture after a full one gives it half the standard aspect;
// one field picture after another keeps the aspect its file gives.
TEST_F(ViewUpdate, AReloadGivesAFieldPictureAfterAFullOneHalfTheStandardAspect) {
  TCalidarix &w = Start();
  TDTV field;
  field.ResetHeader();
  field.FHeader.Width = 4;
  field.FHeader.Height = 2;
  field.FHeader.FieldMode = 2;
  field.FRaw.assign(8, 100);
  const QString film = QString::fromStdString(dir.file("field.dtv").string());
  ASSERT_TRUE(field.StartFilm(film)); // a film's reader takes no aspect from the field mode
  ASSERT_TRUE(w.ChangeDTVToFile(SaveImage("full.dtv")));
  ASSERT_EQ(CurrentDTV->FHeader.FieldMode, 0);
  ASSERT_TRUE(w.ChangeDTVToFile(film));
  EXPECT_DOUBLE_EQ(CurrentDTV->FAspect, 16.0 / 27.0);
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_DOUBLE_EQ(CurrentDTV->FAspect, 32.0 / 27.0);
}

// While the heat figures are on, a reload shows the heat of the frame read against the reference, taken
// once: an update without a reload leaves it as it is.
TEST_F(ViewUpdate, AReloadInHeatModeShowsTheHeatMapOfTheFrameRead) {
  TCalidarix &w = Start();
  const QString image = SaveImage("image.dtv");
  ReferenceDTV = std::make_unique<TDTV>();
  ReferenceDTV->ResetHeader();
  ReferenceDTV->FHeader.Width = 4;
  ReferenceDTV->FHeader.Height = 2;
  ReferenceDTV->FRaw = {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
  const auto restore = qScopeGuard([] { HeatMode = 0; });
  HeatMode = 1;
  ASSERT_TRUE(w.ChangeDTVToFile(image));
  const TDTV &dtv = *CurrentDTV;
  TDTV expected;
  ASSERT_TRUE(expected.LoadFromFile(image, 1));
  expected.FDensity = dtv.FDensity;
  expected.FThickness = dtv.FThickness;
  expected.FSpecificHeat = dtv.FSpecificHeat;
  expected.FPixelArea = dtv.FPixelArea;
  expected.MakeHeatMap(*ReferenceDTV, TRect{0, 0, 4, 2});
  ASSERT_NE(expected.FRaw, std::vector<std::uint16_t>(8, 100));
  EXPECT_EQ(dtv.FRaw, expected.FRaw);
  EXPECT_EQ(dtv.FHeader.Scale, expected.FHeader.Scale);
  EXPECT_EQ(dtv.FHeader.Offset, expected.FHeader.Offset);
  w.ChangeDTV(false);
  EXPECT_EQ(dtv.FRaw, expected.FRaw);

  HeatMode = 0;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_EQ(dtv.FRaw, std::vector<std::uint16_t>(8, 100));
}

TEST_F(ViewUpdate, MetroModeShowsEachFilmFrameFromTenBelowToThirtyAboveItsMean) {
  TCalidarix &w = Start();
  w.FMetroMode = true;
  CurrentDTV->FFileName = SaveEvenFilm("metro.dtv");
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_NEAR(CurrentDTV->LockMin, 15.0, 1e-4);
  EXPECT_NEAR(CurrentDTV->LockMax, 55.0, 1e-4);
  EXPECT_EQ(w.PalMinLabel->text(), "15");
  EXPECT_EQ(w.PalMaxLabel->text(), "55");

  ASSERT_TRUE(w.ChangeFrame(2));
  EXPECT_NEAR(CurrentDTV->LockMin, 30.0, 1e-4);
  EXPECT_NEAR(CurrentDTV->LockMax, 70.0, 1e-4);

  // Each frame of a metro film starts without markers; a frame that cannot be read takes none away.
  w.FMarkers.FCurrentArea.SetRect(TRect{0, 0, 1, 1});
  w.FMarkers.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
  EXPECT_FALSE(w.ChangeFrame(3));
  EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), (TRect{0, 0, 1, 1}));
  EXPECT_EQ(w.FMarkers.FPoints.size(), 1u);
  ASSERT_TRUE(w.ChangeFrame(1));
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsEmpty());
  EXPECT_TRUE(w.FMarkers.FPoints.empty());

  // While the camera delivers, the film's own range stays.
  fakes.acquisition->scanRunning = true;
  ASSERT_TRUE(w.ChangeDTV(true));
  EXPECT_EQ(CurrentDTV->LockMin, CurrentDTV->FFilmMin);
  EXPECT_EQ(CurrentDTV->LockMax, CurrentDTV->FFilmMax);
  EXPECT_NE(CurrentDTV->LockMin, 15.0);
}

TEST_F(ViewUpdate, TheCameraTemperatureProjectionItemAndSoundButtonFollowTheThermogram) {
  TCalidarix &w = Start();
  TDTV &dtv = *CurrentDTV;
  w.SetMenuItemsVisible(true); // a hidden menu is disabled whatever the update says
  auto *projection = w.findChild<QMenu *>(QStringLiteral("Projection1"));
  ASSERT_NE(projection, nullptr);
  // The frame record holds the header's camera temperature, or while the camera delivers its body
  // temperature plus the offset to its reference shutter. With the blind correction on the label shows
  // that value alone; without it the camera's own temperature comes first.
  struct Case {
    bool scanning;
    bool blindCorrection;
    bool reconstructed;
    bool voiceNote;
    double frameCamera; // what the frame record holds after the update
    const char *thermo;
  };
  const auto restore = qScopeGuard([] { ResetCameraState(); });
  const Case cases[] = {
      {false, false, true, true, 31.25678, "31.26 / 31.2568"},
      {false, true, false, false, 31.25678, "31.26"},
      {true, true, false, true, 30.9, "30.9"},
      {true, false, true, false, 30.9, "30.5 / 30.9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "scanning " << c.scanning << ", blind correction "
                                    << c.blindCorrection);
    fakes.acquisition->scanRunning = c.scanning;
    ScanRequests.BlindCorrectionOn.Set(c.blindCorrection);
    ScanUnit.CameraTemperature = c.scanning ? 30.5f : 31.256f;
    ScanUnit.TermoDelta = 0.4f;
    dtv.FHeader.CameraTemp = 31.25678f;
    dtv.FFrameRec.CameraTemp = 20.5;
    dtv.FScanReconstructed = c.reconstructed;
    dtv.FHasVoiceNote = c.voiceNote;
    w.ChangeDTV(false);
    EXPECT_NEAR(dtv.FFrameRec.CameraTemp, c.frameCamera, 1e-5);
    EXPECT_EQ(w.ThermoLabel->text(), c.thermo);
    EXPECT_EQ(projection->menuAction()->isEnabled(), c.reconstructed);
    EXPECT_EQ(w.SoundBtn->isVisible(), c.voiceNote);
    if (c.voiceNote) {
      // In the image's lower left corner.
      const QRect image = w.ImagePB->geometry();
      const QRect sound = w.SoundBtn->geometry();
      EXPECT_EQ(sound.left(), image.left() + 4);
      EXPECT_EQ(sound.width(), 34);
      EXPECT_EQ(sound.bottom(), image.bottom() - 4);
    }
  }
}

} // namespace
} // namespace calidarix
