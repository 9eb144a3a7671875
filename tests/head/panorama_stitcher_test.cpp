// The stitching object's parameter file, frame list, temperature range, frame order and the outcomes
// of a run: nothing to do, cancelled, too large, several film frames.

#include "head/panorama_stitcher.h"
#include "tests/head/synthetic_panorama.h"
#include "thermogram/thermogram_globals.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

namespace calidarix {
namespace {

using namespace test;

// A frame file of w x h with the given range; the pixels hold raw 1000.
void WriteFrame(const std::filesystem::path &file, int w, int h, float scale, float offset, int version = 3) {
  TDTV t;
  t.FHeader.Version = 3;
  t.FHeader.Width = static_cast<std::uint16_t>(w);
  t.FHeader.Height = static_cast<std::uint16_t>(h);
  t.FHeader.Scale = scale;
  t.FHeader.Offset = offset;
  t.FRaw.assign(static_cast<std::size_t>(w) * h, 1000);
  const IoResult written = version == 5 ? t.StartFilm(QPath(file)) : t.SaveDTV(QPath(file));
  ASSERT_TRUE(written) << written.message.toStdString();
}

void WriteParams(const std::filesystem::path &file, const std::string &params) {
  WriteText(file, "[HEAD]\nHdType=M\n[PARAMS]\n" + params);
}

const std::string kGoodParams = "RatioHor=36000\nRatioHorTurns=1\nRatioVer=36000\nRatioVerTurns=1\n"
                                "ScanArcH=3600\nScanArcV=2700\n";

TEST(PanoramaStitcher, ParameterFileIsReadOrRefusedAtItsFirstFault) {
  TempDir dir;
  const auto file = dir.file("p.ini");
  struct Case {
    std::string params;
    bool ok;
    const char *why;
  };
  const Case cases[] = {
      {kGoodParams, true, ""},
      {"RatioHorTurns=1\nRatioVer=1\nRatioVerTurns=1\nScanArcH=1\nScanArcV=1\n", false, "RatioHor"},
      {"RatioHor=5\nRatioVer=1\nRatioVerTurns=1\nScanArcH=1\nScanArcV=1\n", false, "RatioHorTurns"},
      {"RatioHor=5\nRatioHorTurns=99\nRatioVer=1\nRatioVerTurns=1\nScanArcH=1\nScanArcV=1\n", false,
       "RatioHorTurns"},
      {"RatioHor=5\nRatioHorTurns=0\nRatioVer=1\nRatioVerTurns=1\nScanArcH=1\nScanArcV=1\n", false,
       "RatioHorTurns"},
      {"RatioHor=5\nRatioHorTurns=1\nRatioVer=0\nRatioVerTurns=1\nScanArcH=1\nScanArcV=1\n", false,
       "RatioVer"},
      {"RatioHor=5\nRatioHorTurns=1\nRatioVer=5\nScanArcH=1\nScanArcV=1\n", false, "RatioVerTurns"},
      {"RatioHor=5\nRatioHorTurns=1\nRatioVer=5\nRatioVerTurns=1\nScanArcH=1\n", false, "ScanArcV"},
      {"RatioHor=5\nRatioHorTurns=1\nRatioVer=5\nRatioVerTurns=1\nScanArcV=1\n", false, "ScanArcH"},
      {"RatioHor=5\nRatioHorTurns=1\nRatioVer=5\nRatioVerTurns=1\nScanArcH=-5\nScanArcV=1\n", false,
       "ScanArcH"},
  };
  for (const Case &c : cases) {
    WriteParams(file, c.params);
    TFOV fov;
    EXPECT_EQ(fov.LoadPanoParams(QPath(file)), c.ok) << c.params;
    EXPECT_TRUE(fov.FParamsError.contains(QString::fromLatin1(c.why))) << fov.FParamsError.toStdString();
  }

  WriteParams(file,
              kGoodParams + "FrameTilt=90\nNonorthogonality=-180\nHorizonCorrection=-25\nLeftToRight=1\n");
  TFOV fov;
  ASSERT_TRUE(fov.LoadPanoParams(QPath(file)));
  EXPECT_DOUBLE_EQ(fov.FScanArcH, 20.0 * kDeg);
  EXPECT_DOUBLE_EQ(fov.FScanArcV, 15.0 * kDeg);
  EXPECT_NEAR(fov.FHorArc, 3600, 1);
  EXPECT_DOUBLE_EQ(fov.GetFrameTilt(), 0.5 * kDeg);
  EXPECT_DOUBLE_EQ(fov.GetNonorthogonality(), -1.0 * kDeg);
  EXPECT_EQ(fov.FHorizonCorrection, -25);
  EXPECT_TRUE(fov.FColumnPriority);
  EXPECT_TRUE(fov.FLeftToRight);
  EXPECT_FALSE(fov.FTopToBottom);

  // Keeping the caller's geometry: only the ratios come from the file.
  TFOV kept;
  kept.FKeepGeometry = true;
  kept.FHorArc = 1800;
  kept.FVerArc = 900;
  kept.FHorizonCorrection = 7;
  kept.SetFrameTilt(0.25);
  ASSERT_TRUE(kept.LoadPanoParams(QPath(file)));
  EXPECT_DOUBLE_EQ(kept.FScanArcH, 10.0 * kDeg);
  EXPECT_DOUBLE_EQ(kept.FScanArcV, 5.0 * kDeg);
  EXPECT_EQ(kept.FHorizonCorrection, 7);
  EXPECT_DOUBLE_EQ(kept.GetFrameTilt(), 0.25);
  EXPECT_EQ(kept.FRatioHor, 36000);
}

TEST(PanoramaStitcher, QuietListingGivesAnglesLimitsRangeAndOrder) {
  TempDir dir;
  WriteParams(dir.file("p.ini"), "RatioHor=40000\nRatioHorTurns=1\nRatioVer=36000\nRatioVerTurns=1\n"
                                 "ScanArcH=3600\nScanArcV=2700\nHorizonCorrection=0\n");
  // Listed in name order; stitching orders them column by column, each column from the top.
  WriteFrame(dir.file("PF_800100_800000.dtv"), 512, 32, 40.0f / 65535, 0.0f);
  WriteFrame(dir.file("PF_800000_800100.dtv"), 512, 32, 50.0f / 65535, 10.0f);
  WriteFrame(dir.file("PF_800000_800000.dtv"), 512, 32, 40.0f / 65535, 0.0f);
  for (const int counter : {10000, 20000, -20000}) // 90, 180 and -180 degrees
    WriteFrame(dir.file(PanoFrameName(counter, 0).toStdString()), 512, 32, 40.0f / 65535, 0.0f);
  WriteText(dir.file("PF_broken.dtv"), "x");
  WriteText(dir.file("PF_800080_800081.dtv"), "too short for a header");

  RecordingProgress progress;
  TFOV fov;
  fov.FProgress = &progress;
  const TStitchResult r = fov.ProcessPanoFolder(QPath(dir.path()), 9999, true);
  EXPECT_EQ(r.Outcome, TStitchOutcome::Listed);
  EXPECT_EQ(progress.shown, 0);
  EXPECT_FALSE(std::filesystem::exists(QPath(dir.path()).toStdString() + ".dtv"));
  EXPECT_EQ(r.Warnings.size(), 2);
  EXPECT_TRUE(r.Warnings.join(' ').contains("PF_broken.dtv"));
  EXPECT_TRUE(r.Warnings.join(' ').contains("PF_800080_800081.dtv"));

  ASSERT_EQ(fov.FFrames.size(), 6u);
  // Pixel doubling of the elongated frames.
  EXPECT_EQ(fov.GetFrameWidth(), 512);
  EXPECT_EQ(fov.GetFrameHeight(), 64);
  EXPECT_DOUBLE_EQ(fov.FVerAnglePerPixel, fov.FScanArcV / 64);
  // The plain union of the ranges.
  EXPECT_NEAR(fov.FMaxTemp, 60.0, 1e-4);
  EXPECT_DOUBLE_EQ(fov.FMinTemp, 0.0);

  std::vector<std::pair<int, int>> ordered;
  for (int i : fov.FSortIndex)
    ordered.emplace_back(fov.FFrames[static_cast<std::size_t>(i)].HorCounter,
                         fov.FFrames[static_cast<std::size_t>(i)].VerCounter);
  const std::vector<std::pair<int, int>> expected{{-20000, 0}, {-128, 128}, {-128, -128},
                                                  {128, -128}, {10000, 0},  {20000, 0}};
  EXPECT_EQ(ordered, expected);

  for (const TPanoFrame &f : fov.FFrames) {
    if (f.HorCounter == 10000) {
      EXPECT_EQ(f.HorDeg, 90);
      EXPECT_TRUE(f.InLimits);
    }
    if (f.HorCounter == 20000) { // 180 degrees: the right edge of the limits is left out
      EXPECT_EQ(f.HorDeg, 180);
      EXPECT_FALSE(f.InLimits);
    }
    if (f.HorCounter == -20000) {
      EXPECT_EQ(f.HorDeg, -180);
      EXPECT_TRUE(f.InLimits);
    }
  }
}

TEST(PanoramaStitcher, EightOrdersWhenAskedOtherwiseTheFixedOne) {
  TFOV fov;
  for (auto [h, v] : {std::pair{0, 0}, {0, 100}, {100, 0}, {100, 100}}) {
    TPanoFrame f;
    f.HorCounter = h;
    f.VerCounter = v;
    fov.FFrames.push_back(f);
  }
  const auto order = [&fov] {
    std::vector<int> o;
    for (int i : fov.FSortIndex)
      o.push_back(i);
    return o;
  };
  // Switches a caller set do not change the fixed order ...
  fov.FLeftToRight = false;
  fov.SortPanoFrames();
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_TRUE(fov.FLeftToRight);
  // ... unless the order is asked for.
  fov.FApplyOrderSwitches = true;
  struct Case {
    bool columns, toRight, toBottom;
    std::vector<int> order;
  };
  const Case cases[] = {
      {true, true, true, {1, 0, 3, 2}},   {true, true, false, {0, 1, 2, 3}},
      {true, false, true, {3, 2, 1, 0}},  {true, false, false, {2, 3, 0, 1}},
      {false, true, true, {1, 3, 0, 2}},  {false, true, false, {0, 2, 1, 3}},
      {false, false, true, {3, 1, 2, 0}}, {false, false, false, {2, 0, 3, 1}},
  };
  for (const Case &c : cases) {
    fov.FColumnPriority = c.columns;
    fov.FLeftToRight = c.toRight;
    fov.FTopToBottom = c.toBottom;
    fov.SortPanoFrames();
    EXPECT_EQ(order(), c.order) << c.columns << c.toRight << c.toBottom;
  }
}

TEST(PanoramaStitcher, RunsThatWriteNothingSayWhy) {
  TempDir dir;
  const auto folder = dir.path() / "IRPano-x";
  std::filesystem::create_directories(folder);
  RecordingProgress progress;
  const auto run = [&] {
    TFOV fov;
    fov.FProgress = &progress;
    return fov.ProcessPanoFolder(QPath(folder) + "/", 9999, false);
  };
  TStitchResult r = run();
  EXPECT_EQ(r.Outcome, TStitchOutcome::NoParameterFile);
  EXPECT_EQ(progress.shown, 0);
  EXPECT_EQ(r.OutputFile, QPath(dir.file("IRPano-x.dtv")));

  WriteParams(folder / "p.ini", "RatioHor=0\n");
  r = run();
  EXPECT_EQ(r.Outcome, TStitchOutcome::BadParameterFile);
  EXPECT_TRUE(r.Message.contains("RatioHor"));

  WriteParams(folder / "p.ini", kGoodParams);
  r = run();
  EXPECT_EQ(r.Outcome, TStitchOutcome::NoFrames);
  EXPECT_EQ(progress.shown, 1);
  EXPECT_EQ(progress.hidden, 1);

  // 100 degrees of tilt lies beyond the limits.
  WriteFrame(folder / PanoFrameName(0, 10000).toStdString(), 32, 24, 0.01f, 0.0f);
  r = run();
  EXPECT_EQ(r.Outcome, TStitchOutcome::NothingInLimits);
  EXPECT_FALSE(std::filesystem::exists(dir.file("IRPano-x.dtv")));
  EXPECT_EQ(progress.hidden, 2);
}

TEST(PanoramaStitcher, CancelOrFailureLeavesTheOldPanoramaAlone) {
  TempDir dir;
  const SynthCamera cam{64, 48, 20.0, 15.0, 0.0};
  const auto folder = MakeSynthFolder(dir.path(), "IRPano-c", cam, {{-10.0, 0.0}, {10.0, 0.0}},
                                      [](double, double) { return 30.0; });
  WriteText(dir.file("IRPano-c.dtv"), "old panorama");

  RecordingProgress progress;
  progress.cancelAfter = 1;
  const Stitched cancelled = Stitch(folder, {}, &progress);
  EXPECT_EQ(cancelled.result.Outcome, TStitchOutcome::Cancelled);
  EXPECT_EQ(ReadText(dir.file("IRPano-c.dtv")), "old panorama");
  EXPECT_EQ(progress.hidden, 1);

  // A panorama beyond what a thermogram may hold is refused before anything is allocated.
  const std::uint64_t budget = FramePixelBudget;
  FramePixelBudget = 1000;
  const Stitched tooLarge = Stitch(folder);
  FramePixelBudget = budget;
  EXPECT_EQ(tooLarge.result.Outcome, TStitchOutcome::Failed);
  EXPECT_TRUE(tooLarge.result.Message.contains("more than a thermogram can hold"));
  EXPECT_EQ(ReadText(dir.file("IRPano-c.dtv")), "old panorama");

  const Stitched done = Stitch(folder);
  ASSERT_TRUE(done.result.Written());
  EXPECT_NE(ReadText(dir.file("IRPano-c.dtv")), "old panorama");
}

// Two frames of 6 x 4 pixels, 6 units of arc wide and 15 degrees tall: at the frames' own 1 unit a
// pixel the panorama would be millions of pixels, nearly all of them empty. It is refused before
// anything is made, as a panorama beyond what a thermogram may hold is.
TEST(PanoramaStitcher, PanoramaFarLargerThanItsFramesIsRefused) {
  TempDir dir;
  const SynthCamera cam{6, 4, 6.0 / 180.0, 15.0, 0.0};
  const auto folder = MakeSynthFolder(dir.path(), "IRPano-s", cam, {{0.0, 0.0}, {6.0, 0.0}},
                                      [](double, double) { return 30.0; });
  const Stitched s = Stitch(folder);
  EXPECT_EQ(s.result.Outcome, TStitchOutcome::Failed);
  EXPECT_TRUE(s.result.Message.contains("far more than its 2 frames can fill"))
      << s.result.Message.toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir.file("IRPano-s.dtv")));
}

TEST(PanoramaStitcher, EachFilmFrameIsStitchedFromClearedAccumulators) {
  TempDir dir;
  const SynthCamera cam{64, 48, 20.0, 15.0, 0.0};
  // Film frame 2 of every file is 10 degrees warmer than film frame 1.
  const auto folder = MakeSynthFolder(
      dir.path(), "IRPano-film", cam, {{-8.0, 0.0, 2}, {8.0, 0.0, 2}}, [](double, double) { return 30.0; },
      10.0);
  for (const std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{2}}) {
    const Stitched s = Stitch(folder, [mode](TFOV &f) { f.FMergeMode = mode; });
    ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
    EXPECT_EQ(s.result.FilmFrames, 2);
    TDTV film;
    ASSERT_TRUE(film.LoadDTV(s.result.OutputFile, 2));
    EXPECT_EQ(film.FHeader.FrameCount, 2);
    EXPECT_FALSE(std::filesystem::exists(s.result.OutputFile.toStdString() + ".stitching"));
    const PanoPosition centre = PanoPositionOf(*s.fov, 0.0, 0.0);
    const std::size_t q = static_cast<std::size_t>(std::lround(centre.y)) * film.Width() +
                          static_cast<std::size_t>(std::lround(centre.x));
    EXPECT_NEAR(film.RawToTemperature(film.FRaw[q]), 40.0, 0.05) << int(mode);
    TDTV first;
    ASSERT_TRUE(first.LoadDTV(s.result.OutputFile, 1));
    EXPECT_NEAR(first.RawToTemperature(first.FRaw[q]), 30.0, 0.05) << int(mode);
  }
}

TEST(PanoramaStitcher, TemperatureRangeOfFilmsAndTheCommonScale) {
  TempDir dir;
  // The panorama is written beside its folder: a folder inside the temporary one keeps it there.
  const std::filesystem::path folder = dir.path() / "pano";
  std::filesystem::create_directory(folder);
  WriteParams(folder / "p.ini", kGoodParams);
  WriteFrame(folder / PanoFrameName(0, 0).toStdString(), 32, 24, 40.0f / 65535, 0.0f);
  WriteFrame(folder / PanoFrameName(500, 0).toStdString(), 32, 24, 50.0f / 65535, 10.0f, 5);
  TFOV listed;
  listed.ProcessPanoFolder(QPath(folder), 9999, true);
  // A film's maximum is its full 16-bit scale too.
  EXPECT_NEAR(listed.FMaxTemp, 60.0, 1e-4);
  const Stitched s = Stitch(folder);
  ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
  // Raw 0 stays one step below every frame's data.
  EXPECT_NEAR(s.fov->FMinTemp, 0.0 - 60.0 / 65535, 1e-6);
  EXPECT_NEAR(s.pano().FHeader.Offset, s.fov->FMinTemp, 1e-6);
  EXPECT_NEAR(s.pano().FHeader.Scale, (60.0 - s.fov->FMinTemp) / 65535, 1e-9);
}

// Frames that all stand for one temperature (a Scale of 0) give a range of no width: the panorama gets a
// range one degree wide above it, and every pixel with data reads that temperature.
TEST(PanoramaStitcher, FramesOfOneTemperatureGiveAPanoramaOfIt) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "pano";
  std::filesystem::create_directory(folder);
  WriteParams(folder / "p.ini", kGoodParams);
  WriteFrame(folder / PanoFrameName(0, 0).toStdString(), 32, 24, 0.0f, 20.0f);
  WriteFrame(folder / PanoFrameName(500, 0).toStdString(), 32, 24, 0.0f, 20.0f);
  const Stitched s = Stitch(folder);
  ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
  const TDTV &pano = s.pano();
  EXPECT_NEAR(pano.FHeader.Scale, (1.0 + 1.0 / 65535) / 65535, 1e-9);
  int data = 0;
  for (std::uint16_t raw : pano.FRaw) {
    if (raw == 0)
      continue;
    ++data;
    ASSERT_NEAR(pano.RawToTemperature(raw), 20.0, 1e-3) << raw;
  }
  EXPECT_GT(data, 32 * 24);
}

// Frame files that hold films of unequal length: the film frames they all hold are stitched, and the
// longer files are named.
TEST(PanoramaStitcher, FilmsOfUnequalLengthGiveTheFramesTheyAllHold) {
  TempDir dir;
  const SynthCamera cam{64, 48, 20.0, 15.0, 0.0};
  const auto folder = MakeSynthFolder(
      dir.path(), "IRPano-films", cam, {{-8.0, 0.0, 2}, {8.0, 0.0, 3}}, [](double, double) { return 30.0; },
      10.0);
  const Stitched s = Stitch(folder);
  ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
  EXPECT_EQ(s.result.FilmFrames, 2);
  TDTV film;
  ASSERT_TRUE(film.LoadDTV(s.result.OutputFile, 2));
  EXPECT_EQ(film.FHeader.FrameCount, 2);
  ASSERT_EQ(s.result.Warnings.size(), 1);
  EXPECT_TRUE(s.result.Warnings.front().contains("holds 3 film frames; 2 are stitched"))
      << s.result.Warnings.front().toStdString();
}

// The panorama starts from a reset header, as a new picture does: the header bytes it does not compute
// are a new picture's, the comment is the shown thermogram's.
TEST(PanoramaStitcher, PanoramaFileStartsFromTheResetHeader) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "pano";
  std::filesystem::create_directory(folder);
  WriteParams(folder / "p.ini", kGoodParams);
  WriteFrame(folder / PanoFrameName(0, 0).toStdString(), 32, 24, 40.0f / 65535, 0.0f);
  WriteFrame(folder / PanoFrameName(500, 0).toStdString(), 32, 24, 40.0f / 65535, 0.0f);
  ResetThermogramGlobals();
  CurrentDTV = std::make_unique<TDTV>();
  CurrentDTV->SetCommentText(QStringLiteral("roof"));
  const Stitched s = Stitch(folder);
  ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
  const std::vector<std::uint8_t> bytes = ReadFile(s.result.OutputFile.toStdString());
  ASSERT_GE(bytes.size(), 110u);
  // Header size, version, the reserved bytes of a new picture; then, after the size, the reserved
  // word, one frame, no field mode, no camera model.
  const std::vector<std::uint8_t> start = {110, 3, 0, 0, 44, 18, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 10), start);
  const std::vector<std::uint8_t> middle = {0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 14, bytes.begin() + 22), middle);
  EXPECT_EQ(s.pano().CommentText(), QStringLiteral("roof"));
  ResetThermogramGlobals();
}

// The diagnostic lines of a run, in their order and form: timing lines end in the milliseconds since
// the run began, real numbers have two decimals. A run with logging on ends with "all done" and has
// its log saved, also when it writes nothing; without logging neither.
TEST(PanoramaStitcher, LogLinesOfARun) {
  TempDir dir;
  const SynthCamera cam{80, 60, 20.0, 15.0, 0.0};
  const auto folder =
      MakeSynthFolder(dir.path(), "IRPano-log", cam, {{0.0, 0.0}}, [](double, double) { return 25.0; });
  struct Run {
    QStringList lines;
    int saves = 0;
    Stitched stitched;
  };
  const auto run = [](const std::filesystem::path &f, bool logging) {
    Run r;
    r.stitched = Stitch(f, [&r, logging](TFOV &fov) {
      fov.FLog = [&r](const QString &line) { r.lines << line; };
      fov.FSaveLog = [&r] { ++r.saves; };
      fov.FLogging = logging;
    });
    return r;
  };
  const auto matches = [](const QStringList &lines, const QStringList &patterns) {
    if (lines.size() != patterns.size())
      return ::testing::AssertionFailure() << lines.join('\n').toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (!QRegularExpression(QRegularExpression::anchoredPattern(patterns[i])).match(lines[i]).hasMatch())
        return ::testing::AssertionFailure()
               << lines[i].toStdString() << " against " << patterns[i].toStdString();
    }
    return ::testing::AssertionSuccess();
  };

  const Run quiet = run(folder, false);
  ASSERT_TRUE(quiet.stitched.result.Written());
  const TDTV &p = quiet.stitched.pano();
  const QStringList expected = {
      R"(Time one:\d+)",
      R"(<PredProcess9points> called 16 x 2)",
      R"(Time pred process:\d+)",
      R"(Coords Processed:\d+)",
      R"(panolimits  Vert: 7\.5\d -7\.5\dHor : -10\.\d\d 10\.\d\d)",
      QStringLiteral(R"(Panorama estmtd @:\d+ _ size:%1 x %2)").arg(p.Width()).arg(p.Height()),
      R"(<PredProcess> called size:80 x 60 tilt=0\.00  heel=0\.00  yaw=0\.00  nonOrth=0\.00  hor=20\.00  ver=15\.00)",
      R"(b4 PredProcess frame:\d+)",
      R"(b4 0 frame:\d+)",
      R"(frame processed:\d+)",
      QRegularExpression::escape(QStringLiteral("Panorama:") + quiet.stitched.result.OutputFile),
  };
  EXPECT_TRUE(matches(quiet.lines, expected));
  EXPECT_EQ(quiet.saves, 0);

  const Run logged = run(folder, true);
  EXPECT_TRUE(matches(logged.lines, expected + QStringList{R"(all done @:\d+)"}));
  EXPECT_EQ(logged.saves, 1);

  // A folder without frames: nothing is written, the logged run still ends with its line.
  const std::filesystem::path empty = dir.path() / "IRPano-empty";
  std::filesystem::create_directory(empty);
  WriteParams(empty / "p.ini", kGoodParams);
  const Run none = run(empty, true);
  EXPECT_EQ(none.stitched.result.Outcome, TStitchOutcome::NoFrames);
  EXPECT_TRUE(matches(none.lines, {R"(Time one:\d+)", R"(all done @:\d+)"}));
  EXPECT_EQ(none.saves, 1);
}

// A frame's maximum temperature is a single-precision value, and the common range follows from it: a
// double-precision maximum moves the panorama's Scale by one step of its last bit, and with it the
// re-quantized raw values of half the frame's range (raw 32768 becomes 32768 instead of 32769).
TEST(PanoramaStitcher, FrameMaximumIsHeldInSinglePrecision) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "pano";
  std::filesystem::create_directory(folder);
  WriteParams(folder / "p.ini", kGoodParams);
  TDTV frame;
  frame.FHeader.Version = 3;
  frame.FHeader.Width = 32;
  frame.FHeader.Height = 24;
  frame.FHeader.Scale = 0.0123f;
  frame.FHeader.Offset = -40.5f;
  frame.FRaw.assign(32 * 24, 32768);
  ASSERT_TRUE(frame.SaveDTV(QPath(folder / PanoFrameName(0, 0).toStdString())));

  const Stitched s = Stitch(folder);
  ASSERT_TRUE(s.result.Written()) << s.result.Message.toStdString();
  EXPECT_EQ(s.fov->FMaxTemp, 765.5804443359375); // 0.0123f x 65535 - 40.5, as a Single
  // Scale and Offset of the file, byte for byte.
  const std::string bytes = ReadText(dir.file("pano.dtv"));
  ASSERT_GE(bytes.size(), 42u);
  const auto singleAt = [&bytes](std::size_t offset) {
    float v = 0.0f;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  };
  EXPECT_EQ(singleAt(34), 0.0123001868f);
  EXPECT_EQ(singleAt(38), -40.512298584f);
  std::size_t covered = 0;
  for (const std::uint16_t raw : s.pano().FRaw) {
    if (raw == 0)
      continue;
    ++covered;
    ASSERT_EQ(raw, 32769);
  }
  EXPECT_GT(covered, 32u * 24u / 2);
}

} // namespace
} // namespace calidarix
