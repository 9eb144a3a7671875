/*
 * Tests joining thermograms and films into one film file. JoinFilesToFilm reads the sources in the
 * order given, writes every frame to the target and reports progress once per frame through a
 * Progress object that can cancel. It leaves the last frame loaded in the work thermogram, with a
 * temperature lock covering all frames. A refused or cancelled join leaves the target's bytes
 * unchanged and no extra file behind. The fixture builds sources on disk with SaveDTV, StartFilm
 * and AppendFilmFrame, and reads films back frame by frame.
 */
#include "mainwindow/film_join.h"

#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include "tests/support/test_support.h"
#include "tests/support/thermogram_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

using test::Bytes;
using test::QPath;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Resets the header, then sets size, scale and offset and fills all w × h pixels with value, the
// count computed in size_t.
void MakeUniformFrame(TDTV &t, int w, int h, std::uint16_t value, float scale, float offset) {
  t.ResetHeader();
  t.FHeader.Width = static_cast<std::uint16_t>(w);
  t.FHeader.Height = static_cast<std::uint16_t>(h);
  t.FHeader.Scale = scale;
  t.FHeader.Offset = offset;
  t.FRaw.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), value);
}

// Hands each percentage the join reports to `step`; its false asks the join to stop.
class StepProgress : public SilentProgress {
public:
  explicit StepProgress(std::function<bool(int)> step) : step_(std::move(step)) {}
  // The step's answer to each percentage decides Cancelled, so a false stops the join after that
  // report.
  void SetProgress(int percent) override { going_ = step_(percent); }
  bool Cancelled() const override { return !going_; }

private:
  std::function<bool(int)> step_;
  // Starts true, so a join that checks Cancelled before its first report carries on.
  bool going_ = true;
};

class FilmJoinTest : public test::ThermogramTest {
protected:
  // A single thermogram of one value.
  QString Single(const char *name, std::uint16_t value, float scale = 0.001f, float offset = 10.0f, int w = 3,
                 int h = 2) {
    TDTV t;
    MakeUniformFrame(t, w, h, value, scale, offset);
    EXPECT_TRUE(t.SaveDTV(QPath(dir.file(name))));
    return QPath(dir.file(name));
  }

  // A film whose frame k holds the value first + k.
  QString Film(const char *name, int frames, std::uint16_t first) {
    TDTV t;
    for (int k = 0; k < frames; ++k) {
      MakeUniformFrame(t, 3, 2, static_cast<std::uint16_t>(first + k), 0.001f, 10.0f);
      // The first frame creates the film and each later one is appended to the same file, reusing
      // one TDTV.
      EXPECT_TRUE(k == 0 ? t.StartFilm(QPath(dir.file(name))) : t.AppendFilmFrame(QPath(dir.file(name))));
    }
    return QPath(dir.file(name));
  }

  // The first pixel of every frame of a film.
  std::vector<std::uint16_t> FirstPixels(const QString &film) {
    TDTV t;
    // Frame 1 is loaded first only to learn FrameCount; frames are numbered from 1.
    EXPECT_TRUE(t.LoadDTV(film, 1));
    std::vector<std::uint16_t> values;
    const int count = t.FHeader.FrameCount;
    for (int f = 1; f <= count; ++f) {
      EXPECT_TRUE(t.LoadDTV(film, f));
      values.push_back(t.FRaw.at(0));
    }
    return values;
  }

  int FolderEntries() const {
    // Counts every entry in the temp folder, used to show that no temporary or leftover file
    // remains.
    return static_cast<int>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  }

  TempDir dir;
  TDTV work;
  SilentProgress silent;
};

TEST_F(FilmJoinTest, CommonRangeSpansEveryFrameAndLocksTheLastFrame) {
  const QString a = Single("a.dtv", 1000, 0.001f, 10.0f);
  const QString b = Single("b.dtv", 2000, 0.0005f, 20.0f);
  const QString target = QPath(dir.file("joined.dtv"));
  const JoinResult r = JoinFilesToFilm({a, b}, target, work, silent);
  ASSERT_TRUE(r.Result) << r.Result.message.toStdString();
  EXPECT_EQ(r.FramesWritten, 2);
  // 10 .. the larger of 10 + 65.536 and 20 + 32.768.
  EXPECT_NEAR(work.LockMin, 10.0, 1e-6);
  EXPECT_NEAR(work.LockMax, 75.536, 1e-4);
  EXPECT_EQ(work.FFileName, target);
  // The last frame, b at 2000, stays loaded in work, and work now names the target.
  EXPECT_EQ(work.FRaw.at(0), 2000);

  // Each frame keeps its own scale in the film.
  TDTV back;
  ASSERT_TRUE(back.LoadDTV(target, 2));
  EXPECT_NEAR(back.FHeader.Offset, 20.0, 1e-4);
  EXPECT_NEAR(back.FHeader.Scale, 0.0005, 1e-8);
}

TEST_F(FilmJoinTest, OldEightBitFilesCountWithTheirLoadedScale) {
  // Version 2 keeps Scale per 8-bit step in its header; loaded it is per 16-bit step.
  Bytes v2;
  v2.u8(110).u8(2).zeros(8).u16(3).u16(2).zeros(2).u16(1).zeros(16).f32(0.5f).f32(-5.0f).zeros(68);
  v2.raw({10, 20, 30, 40, 50, 60});
  WriteFile(dir.file("old.dtv"), v2.data());
  const QString b = Single("b.dtv", 7, 0.001f, 10.0f);
  const JoinResult r =
      JoinFilesToFilm({QPath(dir.file("old.dtv")), b}, QPath(dir.file("joined.dtv")), work, silent);
  ASSERT_TRUE(r.Result) << r.Result.message.toStdString();
  // Low -5 and High 0.5 × 256 − 5 = 123 follow the same rule as the common range, offset plus
  // 65536 steps of the loaded scale.
  EXPECT_NEAR(r.Range.Low, -5.0, 1e-6);
  EXPECT_NEAR(r.Range.High, 0.5 * 256 - 5.0, 1e-4);
}

TEST_F(FilmJoinTest, FilmsJoinFrameByFrameInTheOrderGiven) {
  const QString film = Film("film.dtv", 3, 100);
  const QString single = Single("single.dtv", 900);
  const QString target = QPath(dir.file("joined.dtv"));
  std::vector<int> percents;
  StepProgress progress([&percents](int p) {
    percents.push_back(p);
    return true;
  });
  const JoinResult r = JoinFilesToFilm({film, single}, target, work, progress);
  ASSERT_TRUE(r.Result) << r.Result.message.toStdString();
  // The three film frames (100, 101, 102) come first, then the single 900, in the order of the
  // source list.
  EXPECT_EQ(FirstPixels(target), (std::vector<std::uint16_t>{100, 101, 102, 900}));
  // Four frames written give one report per frame: 100 × k / 4 for k = 1..4.
  EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
  // FFrameIndex ends on the fourth frame, the last one written.
  EXPECT_EQ(work.FFrameIndex, 4);
}

TEST_F(FilmJoinTest, AJoinThatIncludesItsOwnTargetReadsItWholeFirst) {
  const QString target = Film("joined.dtv", 2, 500);
  const QString single = Single("single.dtv", 900);
  const JoinResult r = JoinFilesToFilm({target, single, target}, target, work, silent);
  ASSERT_TRUE(r.Result) << r.Result.message.toStdString();
  // The target's two frames appear at both places it is listed, showing it was read in full before
  // being overwritten.
  EXPECT_EQ(FirstPixels(target), (std::vector<std::uint16_t>{500, 501, 900, 500, 501}));
  // Only joined.dtv and single.dtv remain.
  EXPECT_EQ(FolderEntries(), 2); // no temporary file left behind
}

TEST_F(FilmJoinTest, RefusedJoinsLeaveTheTargetUntouched) {
  const QString target = Film("joined.dtv", 2, 500);
  const std::vector<std::uint8_t> before = ReadFile(dir.file("joined.dtv"));
  const QString small = Single("small.dtv", 1);
  const QString large = Single("large.dtv", 2, 0.001f, 10.0f, 4, 2);

  // Frames of 3 × 2 and 4 × 2 cannot share a film; the message names the size that does not fit.
  const JoinResult sizes = JoinFilesToFilm({small, large}, target, work, silent);
  EXPECT_FALSE(sizes.Result);
  EXPECT_TRUE(sizes.Result.message.contains(QStringLiteral("4 x 2"))) << sizes.Result.message.toStdString();

  const JoinResult missing = JoinFilesToFilm({small, QPath(dir.file("gone.dtv"))}, target, work, silent);
  EXPECT_FALSE(missing.Result);

  // An empty source list is refused.
  const JoinResult none = JoinFilesToFilm({}, target, work, silent);
  EXPECT_FALSE(none.Result);

  int calls = 0;
  StepProgress stopAtTheSecond([&calls](int) { return ++calls < 2; });
  // The second report returns false, and calls stays at 2, so the join asks no further after
  // cancelling.
  const JoinResult cancelled = JoinFilesToFilm({small, small, small}, target, work, stopAtTheSecond);
  EXPECT_FALSE(cancelled.Result);
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_EQ(calls, 2);

  // After every refusal above, the target holds its original bytes and the folder still holds only
  // joined, small and large.
  EXPECT_EQ(ReadFile(dir.file("joined.dtv")), before);
  EXPECT_EQ(FolderEntries(), 3);
}

// The joined film is an ordinary saved file: the permissions any new file gets, through the one
// temporary name of its target, which the next join takes over after a kill. The hidden random files
// earlier versions left behind go too.
TEST_F(FilmJoinTest, TheJoinedFilmHasThePermissionsOfANormalSaveAndLeavesNothingBehind) {
  const QString a = Single("a.dtv", 1000);
  const QString b = Single("b.dtv", 2000);
  WriteFile(dir.file("joined.dtv.tmp"), {1, 2, 3});
  WriteFile(dir.file(".join-Ab12Cd.dt~"), {4, 5});
  const QString target = QPath(dir.file("joined.dtv"));
  // umask 022 makes the normal new-file mode 0644, which the film must end up with; the mask is
  // restored at once so it does not reach later tests.
  const mode_t mask = umask(022);
  const JoinResult r = JoinFilesToFilm({a, b}, target, work, silent);
  umask(mask);
  ASSERT_TRUE(r.Result) << r.Result.message.toStdString();
  EXPECT_EQ(fs::status(dir.file("joined.dtv")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(FirstPixels(target), (std::vector<std::uint16_t>{1000, 2000}));
  EXPECT_EQ(FolderEntries(), 3) << "a.dtv, b.dtv and the film";
}

TEST(JoinRangeTest, NonFiniteFramesDoNotCount) {
  TDTV frame;
  MakeUniformFrame(frame, 1, 1, 0, 0.001f, 10.0f);
  JoinRange range;
  // The first frame spans 10 to 10 + 65536 × 0.001 = 75.536; the frames with a NaN offset and an
  // infinite scale leave that span unchanged.
  WidenJoinRange(range, frame);
  frame.FHeader.Offset = std::numeric_limits<float>::quiet_NaN();
  WidenJoinRange(range, frame);
  frame.FHeader.Offset = 0.0f;
  frame.FHeader.Scale = std::numeric_limits<float>::infinity();
  WidenJoinRange(range, frame);
  ASSERT_TRUE(range.Valid());
  EXPECT_NEAR(range.Low, 10.0, 1e-6);
  EXPECT_NEAR(range.High, 75.536, 1e-4);
  // A range widened by no frame is not valid.
  EXPECT_FALSE(JoinRange{}.Valid());
}

TEST(JoinedFilmNameTest, LivesOnDriveC) {
  TempDir dir;
  // JoinedFilmFileName builds its path under the folder in CALIDARIX_DRIVE_C. Only EXPECT is used
  // before unsetenv, so the variable is always removed.
  setenv("CALIDARIX_DRIVE_C", dir.path().c_str(), 1);
  EXPECT_EQ(JoinedFilmFileName(), QPath(dir.file("tempdtv.dtv")));
  unsetenv("CALIDARIX_DRIVE_C");
}

TEST_F(FilmJoinTest, AppendingAMissingFileChangesNothing) {
  const QString other = Single("other.dtv", 40000, 0.001f, 10.0f, 3, 2);
  TDTV current;
  MakeUniformFrame(current, 3, 2, 1000, 0.001f, 10.0f);
  current.UpdateStatistics();

  // A missing file returns false and leaves the current image, its size and its pixels untouched.
  EXPECT_FALSE(AppendDTVFile(current, QPath(dir.file("gone.dtv")), TRect{0, 0, 600, 200}));
  EXPECT_EQ(current.Width(), 3);
  EXPECT_EQ(current.FRaw, std::vector<std::uint16_t>(6, 1000));

  // A readable file of the same size is appended, so the image grows beyond its 6 pixels.
  ASSERT_TRUE(AppendDTVFile(current, other, TRect{0, 0, 600, 200}));
  EXPECT_GT(current.Width() * current.Height(), 6);
}

} // namespace
} // namespace calidarix
