#include "acquisition/frame_arrival.h"
#include "acquisition/signal_model.h"
#include "thermogram/tdtv.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace calidarix {
namespace {

TCameraFrame CountingFrame(std::int32_t width, std::int32_t height) {
  TCameraFrame f;
  f.Width = width;
  f.Height = height;
  for (std::int32_t i = 0; i < width * height; ++i)
    f.Pixels.push_back(static_cast<std::uint16_t>(i));
  f.FrameMinBand1 = 1;
  f.FrameMaxBand1 = 2;
  f.FrameMinBand2 = 3;
  f.FrameMaxBand2 = 4;
  return f;
}

TEST(FrameArrival, DualBandFrameSplitsIntoTwoHalfWidthThermograms) {
  TDTV b35;
  TDTV b812;
  b35.FReferenceSubtracted = true;
  SplitDualBandFrame(CountingFrame(640, 3), b35, b812);
  EXPECT_FALSE(b35.FReferenceSubtracted) << "a camera frame is corrected for nothing";
  EXPECT_EQ(b35.Width(), 320);
  EXPECT_EQ(b812.Height(), 3);
  EXPECT_EQ(b35.FRaw[0], 0);
  EXPECT_EQ(b35.FRaw[319], 319);
  EXPECT_EQ(b812.FRaw[0], 320);
  EXPECT_EQ(b35.FRaw[320], 640); // row 1 starts at the frame's row 1
  EXPECT_EQ(b812.FRaw.back(), 3 * 640 - 1);
  EXPECT_EQ(b35.FRawMax, 2);
  EXPECT_EQ(b812.FRawMin, 3);

  // An odd width: each band takes half of it rounded down, the last column belongs to neither.
  SplitDualBandFrame(CountingFrame(7, 2), b35, b812);
  EXPECT_EQ(b35.Width(), 3);
  EXPECT_EQ(b35.FRaw, (std::vector<std::uint16_t>{0, 1, 2, 7, 8, 9}));
  EXPECT_EQ(b812.FRaw, (std::vector<std::uint16_t>{3, 4, 5, 10, 11, 12}));
}

TEST(FrameArrival, LowEndOfTheAutomaticRange) {
  TScanUnit unit;
  unit.Working.CurExpA = 6.0e7;
  unit.Working.CurExpB = 3000.0;
  unit.Working.CurSignal0 = 1000.0;
  TDTV dtv;
  const auto lowestSignal = [&](double t) {
    return static_cast<std::uint16_t>(TemperatureToSignal(unit, t) + unit.Working.CurSignal0);
  };
  // A raw minimum of 1000 is the offset itself: far colder than -60 degrees.
  dtv.FRawMin = 1000;
  ApplyAutoRangeLowEnd(unit, dtv, unit.Working.CurSignal0, 0.0, true, true, AutoRangeLowest(unit));
  EXPECT_EQ(dtv.FRawMin, lowestSignal(-60.0));
  // In the third range the low end follows the camera.
  unit.CalibrationRange = 2;
  unit.CameraTemperature = 31.0f;
  dtv.FRawMin = 1000;
  ApplyAutoRangeLowEnd(unit, dtv, unit.Working.CurSignal0, 0.0, true, true, AutoRangeLowest(unit));
  EXPECT_EQ(dtv.FRawMin, lowestSignal(31.0));
  // Without the automatic range or the drift correction nothing is raised.
  for (auto [autoRange, correction] : {std::pair{false, true}, std::pair{true, false}}) {
    dtv.FRawMin = 1000;
    ApplyAutoRangeLowEnd(unit, dtv, unit.Working.CurSignal0, 0.0, autoRange, correction,
                         AutoRangeLowest(unit));
    EXPECT_EQ(dtv.FRawMin, 1000);
  }
}

// The curve S = A exp(-B / (T - AbsoluteZero)) and its inverse, written out here so that the
// expectations below do not come from the code they check.
double CurveSignal(double a, double b, double temperature) {
  return a * std::exp(-b / (temperature - AbsoluteZero));
}
double CurveTemperature(double a, double b, double netSignal) {
  return b / std::log(a / netSignal) + AbsoluteZero;
}

struct BandCurve {
  double A;
  double B;
  double Signal0;
  std::uint16_t Blind;
};

// A band linearized with the drift correction: the blind's net signal and temperature, the
// correction that brings the blind to the camera's temperature, and the thermogram's Offset and
// Scale over its raw window.
struct Linearized {
  double Net;
  float BlindTemperature;
  double Correction;
  float Offset;
  float Scale;
};
Linearized LinearizedWithCorrection(const BandCurve &c, double cameraTemperature, int rawMin, int rawMax) {
  Linearized l{};
  l.Net = c.Blind - c.Signal0;
  l.BlindTemperature = static_cast<float>(CurveTemperature(c.A, c.B, l.Net));
  l.Correction = CurveSignal(c.A, c.B, cameraTemperature) - l.Net;
  const auto temperature = [&](int raw) {
    return CurveTemperature(c.A, c.B, raw - c.Signal0 + l.Correction);
  };
  l.Offset = static_cast<float>(temperature(rawMin));
  l.Scale = static_cast<float>((temperature(rawMax) - l.Offset) / 65535.0);
  return l;
}

const BandCurve kCurve1{6.0e7, 3000.0, 1000.0, 3000};
const BandCurve kCurve2{4.0e7, 2500.0, 800.0, 8500};

void PutCurve(const BandCurve &c, double &a, double &b, double &signal0) {
  a = c.A;
  b = c.B;
  signal0 = c.Signal0;
}

TEST(FrameArrival, EachBandIsCalibratedWithItsOwnCurveBlindAndCarriedCorrection) {
  struct Case {
    std::uint8_t calibrationBand;
    bool correction;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{0, false}, Case{1, false}}) {
    SCOPED_TRACE(testing::Message() << "band " << int(c.calibrationBand) << " correction " << c.correction);
    TScanUnit unit;
    unit.CameraTemperature = 25.0f;
    unit.CalibrationBand = c.calibrationBand;
    PutCurve(kCurve1, unit.Working.CurBand1ExpA, unit.Working.CurBand1ExpB, unit.Working.CurBand1Signal0);
    PutCurve(kCurve2, unit.Working.CurBand2ExpA, unit.Working.CurBand2ExpB, unit.Working.CurBand2Signal0);
    unit.BlindSignalBand1 = kCurve1.Blind;
    unit.BlindSignalBand2 = kCurve2.Blind;
    unit.BandReference1 = 3100;
    unit.BandReference2 = 8600;
    unit.Set = {2500, 2000, 2200};
    TBandBlindValues bands; // the previous frame's corrections
    bands.Band1BlindCorrection = 40.0;
    bands.Band2BlindCorrection = -30.0;
    TDTV band35;
    TDTV band812;
    band35.FRawMin = 1000;
    band35.FRawMax = 9000;
    band812.FRawMin = 900;
    band812.FRawMax = 12000;

    const std::uint16_t shown = CalibrateDualBand(unit, bands, band35, band812, true, c.correction);

    if (c.correction) {
      // Both minimums are below -60 degrees by their band's curve and carried correction (-62.2 and
      // -84.6) and rise to that band's signal of -60 degrees: trunc(46.3 + 1000 - 40) = 1006 and
      // trunc(322.3 + 800 + 30) = 1152.
      const Linearized l1 = LinearizedWithCorrection(kCurve1, 25.0, 1006, 9000);
      const Linearized l2 = LinearizedWithCorrection(kCurve2, 25.0, 1152, 12000);
      EXPECT_FLOAT_EQ(band35.FHeader.Offset, l1.Offset);
      EXPECT_FLOAT_EQ(band35.FHeader.Scale, l1.Scale);
      EXPECT_FLOAT_EQ(band812.FHeader.Offset, l2.Offset);
      EXPECT_FLOAT_EQ(band812.FHeader.Scale, l2.Scale);
      EXPECT_NEAR(bands.Band1BlindCorrection, l1.Correction, 1e-6);
      EXPECT_NEAR(bands.Band2BlindCorrection, l2.Correction, 1e-6);
      EXPECT_NEAR(bands.Band1BlindNetSignal, 2000.0, 1e-9);
      EXPECT_NEAR(bands.Band2BlindNetSignal, 7700.0, 1e-9);
      EXPECT_FLOAT_EQ(bands.Band1BlindTemperature, l1.BlindTemperature);
      EXPECT_FLOAT_EQ(bands.Band2BlindTemperature, l2.BlindTemperature);
    } else {
      // Without the correction the raw window itself is the scale and no low end is applied.
      EXPECT_FLOAT_EQ(band35.FHeader.Offset, 1000.0f);
      EXPECT_FLOAT_EQ(band35.FHeader.Scale, 8000.0f / 65535.0f);
      EXPECT_FLOAT_EQ(band812.FHeader.Offset, 900.0f);
      EXPECT_FLOAT_EQ(band812.FHeader.Scale, 11100.0f / 65535.0f);
      EXPECT_EQ(bands.Band1BlindCorrection, 0.0);
      EXPECT_EQ(bands.Band2BlindNetSignal, 0.0);
      EXPECT_EQ(bands.Band1BlindTemperature, 3000.0f);
      EXPECT_EQ(bands.Band2BlindTemperature, 8500.0f);
    }
    // The unit is left with the chosen band's blind values, the second band's curve and the first
    // band's set-point.
    const bool first = c.calibrationBand == 0;
    EXPECT_EQ(shown, first ? 3100 : 8600);
    EXPECT_EQ(unit.BlindSignal, first ? 3000 : 8500);
    EXPECT_EQ(unit.BlindCorrection, first ? bands.Band1BlindCorrection : bands.Band2BlindCorrection);
    EXPECT_EQ(unit.BlindNetSignal, first ? bands.Band1BlindNetSignal : bands.Band2BlindNetSignal);
    EXPECT_EQ(unit.BlindTemperature, first ? bands.Band1BlindTemperature : bands.Band2BlindTemperature);
    EXPECT_EQ(unit.Working.CurExpA, kCurve2.A);
    EXPECT_EQ(unit.Working.CurSignal0, kCurve2.Signal0);
    EXPECT_EQ(unit.Set[0], 2000);
  }
}

TEST(FrameArrival, ASingleBandFrameIsRaisedLinearizedAndStampedWithTheCameraTemperature) {
  TScanUnit unit;
  unit.CameraTemperature = 25.0f;
  PutCurve(kCurve1, unit.Working.CurExpA, unit.Working.CurExpB, unit.Working.CurSignal0);
  unit.BlindSignal = kCurve1.Blind;
  unit.BlindCorrection = 40.0;
  TDTV dtv;
  dtv.FReferenceSubtracted = true;
  TakeFrame(dtv, CountingFrame(24, 14));
  EXPECT_FALSE(dtv.FReferenceSubtracted) << "a camera frame is no difference: subtraction mode takes it";
  dtv.FRawMin = 1000;
  dtv.FRawMax = 9000;
  dtv.FStampCameraTemp = true;

  EXPECT_EQ(CalibrateSingleBand(unit, dtv, true, true), kCurve1.Blind);
  // The low end as for the first band above, then the correction of this frame.
  const Linearized l = LinearizedWithCorrection(kCurve1, 25.0, 1006, 9000);
  EXPECT_FLOAT_EQ(dtv.FHeader.Offset, l.Offset);
  EXPECT_FLOAT_EQ(dtv.FHeader.Scale, l.Scale);
  EXPECT_NEAR(unit.BlindCorrection, l.Correction, 1e-6);
  // The stamp is made on the linearized frame: it reads the camera's 25 degrees.
  EXPECT_NEAR(dtv.RawToTemperature(dtv.FRaw[4 * 24 + 4]), 25.0, dtv.FHeader.Scale);
  EXPECT_EQ(dtv.FRaw[11 * 24 + 19], dtv.FRaw[4 * 24 + 4]);
  EXPECT_EQ(dtv.FRaw[1], 0); // a raw value below the window
}

TEST(FrameArrival, TheBandShownTakesTheChosenBandWithinTheBandsCommonRange) {
  // The first band spans 10 .. 20 degrees, the second 15 .. 35.
  const auto fill = [](TDTV &band, const char *name, float offset, std::uint16_t lo, std::uint16_t hi) {
    band.FFileName = QString::fromLatin1(name);
    band.FHeader.Width = 2;
    band.FHeader.Height = 1;
    band.FRaw = {lo, hi};
    band.FHeader.Offset = offset;
    band.FHeader.Scale = 0.01f;
    band.FRawMin = lo;
    band.FRawMax = hi;
    band.FRawMean = (lo + hi) / 2;
    band.LockMin = -5.0;
    band.LockMax = 5.0;
  };
  for (const std::uint8_t chosen : {0, 1, 2})
    for (const bool correction : {true, false}) {
      SCOPED_TRACE(testing::Message() << "band " << int(chosen) << " correction " << correction);
      TDTV band35;
      TDTV band812;
      fill(band35, "b35", 10.0f, 0, 1000);
      fill(band812, "b812", 5.0f, 1000, 3000);
      TDTV shown;
      shown.FReferenceSubtracted = true; // the picture shown before: the band's pixels are not
      ShowChosenBand(shown, band35, band812, chosen, correction);
      EXPECT_FALSE(shown.FReferenceSubtracted);
      for (const TDTV *band : {&band35, &band812}) {
        EXPECT_NEAR(band->LockMin, correction ? 10.0 : -5.0, 1e-4);
        EXPECT_NEAR(band->LockMax, correction ? 35.0 : 5.0, 1e-4);
      }
      const TDTV &from = chosen == 1 ? band812 : band35;
      EXPECT_EQ(shown.FFileName, from.FFileName);
      EXPECT_EQ(shown.FRaw, from.FRaw);
      EXPECT_EQ(shown.Width(), 2);
      EXPECT_EQ(shown.FHeader.Offset, from.FHeader.Offset);
      EXPECT_EQ(shown.FRawMax, from.FRawMax);
      EXPECT_EQ(shown.FRawMean, from.FRawMean);
      EXPECT_EQ(shown.LockMax, from.LockMax);
    }
}

TEST(FrameArrival, RowGeometryBySpeedAndCamera) {
  using K = TRowGeometry::Kind;
  struct Case {
    std::uint8_t speed;
    std::int32_t type;
    std::int32_t sectors;
    bool timing;
    K kind;
    bool both;
  };
  const Case cases[] = {
      {0, 64, 15, false, K::None, false},         {1, 64, 15, false, K::DoubleHeight, true},
      {3, 64, 15, false, K::DoubleHeight, true},  {0, 257, 4, false, K::TripleHeight, true},
      {2, 257, 15, false, K::None, false},        {0, 256, 4, false, K::TripleHeight, false},
      {1, 512, 4, false, K::TripleHeight, false}, {0, 256, 15, false, K::None, false},
      {1, 256, 15, true, K::DoubleHeight, false}, {2, 32, 15, false, K::DoubleHeight, false},
      {2, 32, 15, true, K::None, false},
  };
  for (const Case &c : cases) {
    const TRowGeometry g = RowGeometryFor(c.speed, c.type, c.sectors, c.timing);
    EXPECT_EQ(g.What, c.kind) << int(c.speed) << " " << c.type << " " << c.sectors;
    EXPECT_EQ(g.BothBands, c.both) << int(c.speed) << " " << c.type;
  }
}

TEST(FrameArrival, OverlayTextsOfTheLiveImage) {
  TOverlayInput in;
  EXPECT_TRUE(LiveOverlayTexts(in).empty());
  in.AutoRange = false;
  in.Summing = true;
  in.SumDone = 3;
  in.SumCount = 8;
  in.CalibrationRange = 1;
  in.Speed = 0;
  in.LaserOn = true;
  in.DualBand = true;
  in.CalibrationBand = 1;
  QStringList texts;
  for (const TOverlayText &t : LiveOverlayTexts(in))
    texts << t.Text;
  EXPECT_EQ(texts, (QStringList{"AUTO OFF", "SUMM 3/8", "BAND 2", "SPEED 0", "LASER ON", "8-12 micron"}));
  EXPECT_EQ(LiveOverlayTexts(in)[3].X, -295);

  EXPECT_EQ(BlindLabelText(false, 0.0f, 2980, 3001), "2980 / 3001");
}

// The blind temperature is written fixed with two decimals within seven significant digits.
TEST(FrameArrival, BlindLabelHasTwoDecimalsWithinSevenDigits) {
  const std::pair<float, const char *> cases[] = {
      {23.456f, "23.46"}, {-5.0f, "-5.00"}, {123456.79f, "123456.80"}, {12345678.0f, "1.234568E7"}};
  for (auto [temperature, text] : cases)
    EXPECT_EQ(BlindLabelText(true, temperature, 0, 0).toStdString(), text) << temperature;
}

TEST(FrameArrival, TelemetryAndTemperatureStamp) {
  TDTV dtv;
  TakeFrame(dtv, CountingFrame(24, 14));
  WriteTelemetryRow(dtv, {1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(std::vector<std::uint16_t>(dtv.FRaw.begin(), dtv.FRaw.begin() + 10),
            (std::vector<std::uint16_t>{0, 65535, 1, 2, 3, 4, 5, 6, 7, 9}));
  dtv.FHeader.Scale = 0.5f;
  dtv.FHeader.Offset = 10.0f;
  StampCameraTemperature(dtv, 30.0);
  EXPECT_EQ(dtv.FRaw[4 * 24 + 4], 40);
  EXPECT_EQ(dtv.FRaw[11 * 24 + 19], 40);
  EXPECT_EQ(dtv.FRaw[12 * 24 + 19], 12 * 24 + 19);
  EXPECT_EQ(dtv.FRaw[4 * 24 + 20], 4 * 24 + 20);
}

// Whatever the thermogram showed, the live picture takes nothing of it but the comment the window hands
// over: a film's frame count, version, file and range lock, a file's angles, camera, date, companions and
// corrections all go; a lock the user set stays, and metro mode gives its fixed angles.
TEST(FrameArrival, TheLivePictureTakesNothingOfTheThermogramShownBefore) {
  struct Case {
    const char *name;
    bool filmLock; // the lock came with a film, not from the user
    bool metro;
  };
  const Case cases[] = {{"a film with its own lock", true, false},
                        {"a picture the user locked", false, false},
                        {"in metro mode", true, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TDTV dtv;
    dtv.FHeader.Version = 5;
    dtv.FHeader.FrameCount = 5;
    dtv.FHeader.Width = 3;
    dtv.FHeader.Height = 2;
    dtv.FHeader.FieldMode = 2;
    dtv.FHeader.HorzExtent = 64800;
    dtv.FHeader.VertExtent = 10800;
    dtv.FHeader.Elevation = 5400;
    dtv.FHeader.ModelHigh = 12;
    dtv.FHeader.ModelLow = 34;
    dtv.FHeader.CameraTemp = 99.5f;
    dtv.SetCommentText(QStringLiteral("old transformer A"));
    dtv.FFileName = QStringLiteral("/films/old.dtv");
    dtv.FFrameIndex = 4;
    dtv.FFileDate = 0x50220000;
    dtv.FCountedFrames = 7;
    dtv.FFrameRec.TimeStamp = 12345;
    dtv.FFilmMin = 25.0;
    dtv.FFilmMax = 39.0;
    dtv.FRangeLocked = true;
    dtv.FFilmRangeLock = c.filmLock;
    dtv.FZeroIsNoData = true;
    dtv.FReferenceSubtracted = true;
    dtv.FScanReconstructed = true;
    dtv.FAspectFromAngles = true;
    dtv.FSkewCorrect = true;
    dtv.FSmoothed = true;
    dtv.FProcessedFlag = true;
    dtv.FIsoPoints = {1.0, 2.0, 3.0, 4.0};
    dtv.FOverlay = QImage(3, 2, QImage::Format_RGB888);
    dtv.FHasVoiceNote = true;

    TLiveStamp stamp;
    stamp.CameraNo = 777;
    stamp.CameraTemperature = 31.0f;
    stamp.TakenAt = 0x5A6B1234;
    stamp.MetroAngles = c.metro;
    stamp.Comment[0] = 'L';
    EXPECT_EQ(StartLivePicture(dtv, stamp), c.filmLock);

    EXPECT_EQ(dtv.FHeader.Version, 3);
    EXPECT_EQ(dtv.FHeader.FrameCount, 1);
    EXPECT_EQ(dtv.FHeader.HeaderSize, 110);
    EXPECT_EQ(dtv.FHeader.FieldMode, 2) << "the frame handler compares the field mode with the last frame's";
    EXPECT_EQ(dtv.FHeader.HorzExtent, c.metro ? 3833 : 0);
    EXPECT_EQ(dtv.FHeader.VertExtent, c.metro ? 2430 : 0);
    EXPECT_EQ(dtv.FHeader.Elevation, 0);
    EXPECT_EQ(dtv.FHeader.ModelHigh * 100 + dtv.FHeader.ModelLow, 777);
    EXPECT_FLOAT_EQ(dtv.FHeader.CameraTemp, 31.0f);
    EXPECT_EQ(dtv.CommentText(), QStringLiteral("L"));
    EXPECT_TRUE(dtv.FFileName.isEmpty());
    EXPECT_EQ(dtv.FFrameIndex, 1);
    EXPECT_EQ(dtv.FFileDate, 0x5A6B1234u);
    EXPECT_EQ(dtv.FCountedFrames, 0);
    EXPECT_EQ(dtv.FFrameRec.TimeStamp, 0u);
    EXPECT_EQ(dtv.FFilmMin, 0.0);
    EXPECT_EQ(dtv.FFilmMax, 0.0);
    EXPECT_EQ(dtv.FRangeLocked, !c.filmLock);
    EXPECT_FALSE(dtv.FFilmRangeLock);
    EXPECT_FALSE(dtv.FZeroIsNoData);
    EXPECT_FALSE(dtv.FReferenceSubtracted);
    EXPECT_FALSE(dtv.FScanReconstructed);
    EXPECT_FALSE(dtv.FAspectFromAngles);
    EXPECT_FALSE(dtv.FSkewCorrect);
    EXPECT_FALSE(dtv.FSmoothed);
    EXPECT_FALSE(dtv.FProcessedFlag);
    EXPECT_TRUE(dtv.FIsoPoints.empty());
    EXPECT_TRUE(dtv.FOverlay.isNull());
    EXPECT_FALSE(dtv.FHasVoiceNote);
  }
}

} // namespace
} // namespace calidarix
