/*
 * Tests the step that finishes a recording: temporary films in the drive folder move into a
 * per-day folder under "DATABASE.KVD", named after the capture time, with their header range and
 * comment replaced. Each fixture test gets its own temporary drive folder and a fixed moment from
 * Input, so the expected folder and file names never change. The cases cover name clashes,
 * dual-band pairs, an empty drive, something other than a film at the temporary path, a
 * cross-file-system move, a blocked database folder and moving video frames. The last test checks
 * the rollover limits of a film being recorded.
 */
#include "acquisition/film_finish.h"
#include "acquisition/film_recording.h"
#include "tests/support/test_support.h"
#include "thermogram/formats/dtv_format.h"
#include "thermogram/tdtv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

namespace calidarix {
namespace {

namespace fs = std::filesystem;

// A small recorded film at `path`: three frames of 4 x 2.
void RecordFilm(const fs::path &path, float offset) {
  // StartFilm writes the first frame and each AppendFilmFrame adds one more; the Offset given here
  // differs from every patched value, so a header that kept it would fail the checks.
  TDTV dtv;
  dtv.FHeader.Width = 4;
  dtv.FHeader.Height = 2;
  dtv.FRaw.assign(8, 1000);
  dtv.FHeader.Scale = 0.01f;
  dtv.FHeader.Offset = offset;
  const QString name = QString::fromStdString(path.string());
  ASSERT_TRUE(dtv.StartFilm(name).ok);
  ASSERT_TRUE(dtv.AppendFilmFrame(name).ok);
  ASSERT_TRUE(dtv.AppendFilmFrame(name).ok);
}

// Only the fixed-size header at the start of the file is read; any bytes the read misses stay
// zero.
TDTVHeader HeaderOf(const fs::path &film) {
  DtvHeaderBytes bytes{};
  std::ifstream in(film, std::ios::binary);
  in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return DecodeDtvHeader(bytes);
}

// The zeroed array pads any text shorter than 64 characters with terminating zeros.
std::array<char, 64> Comment(const char *text) {
  std::array<char, 64> c{};
  std::strncpy(c.data(), text, c.size());
  return c;
}

class FilmFinish : public ::testing::Test {
protected:
  fs::path Drive() const { return dir.path().toStdString(); }
  TFilmFinishInput Input(bool dual) const {
    TFilmFinishInput in;
    in.DriveFolder = Drive();
    // A fixed moment gives the day folder and the time-based film name the tests expect.
    in.Now = QDateTime(QDate(2026, 12, 8), QTime(9, 5, 7));
    in.DualBand = dual;
    // The patch's low end becomes Offset and its span spreads over 65535 steps: here (90 - -10) /
    // 65535, as checked below.
    in.Single = FilmHeaderPatch(-10.0, 90.0, Comment("single"));
    in.Band35 = FilmHeaderPatch(0.0, 50.0, Comment("band 35"));
    in.Band812 = FilmHeaderPatch(-20.0, 120.0, Comment("band 812"));
    return in;
  }
  QTemporaryDir dir;
};

TEST_F(FilmFinish, SingleBandFilmLandsInTheDayFolderWithItsRangeAndComment) {
  // The single-band temporary name is used, so FinishFilm must remove it once the film is in
  // place.
  RecordFilm(Drive() / kFilmTempName, 5.0f);
  const TFilmFinishResult r = FinishFilm(Input(false));
  ASSERT_TRUE(r.Ok()) << r.Problems.join('\n').toStdString();
  const fs::path expected = Drive() / "DATABASE.KVD" / "26-12-08.KVD" / "09_05_07.dtv";
  EXPECT_EQ(r.MainFilm, expected);
  EXPECT_TRUE(fs::exists(expected));
  EXPECT_FALSE(fs::exists(Drive() / kFilmTempName));
  const TDTVHeader h = HeaderOf(expected);
  EXPECT_FLOAT_EQ(h.Offset, -10.0f);
  EXPECT_FLOAT_EQ(h.Scale, static_cast<float>(100.0 / 65535.0));
  EXPECT_STREQ(h.Comment.data(), "single");
  EXPECT_EQ(h.FrameCount, 3);
  // The film still reads, frames and all.
  TDTV film;
  EXPECT_TRUE(film.LoadDTV(QString::fromStdString(expected.string()), 3).ok);
}

TEST_F(FilmFinish, AFilmOfTheSameSecondGetsANumberAndNothingIsReplaced) {
  // Every pass finishes at the same moment, so the second and third films take the suffixes _1 and
  // _2 rather than replacing the first.
  for (int i = 0; i < 3; ++i) {
    RecordFilm(Drive() / kFilmTempName, static_cast<float>(i));
    ASSERT_TRUE(FinishFilm(Input(false)).Ok());
  }
  const fs::path day = DatabaseDayFolder(Drive(), Input(false).Now);
  for (const char *name : {"09_05_07.dtv", "09_05_07_1.dtv", "09_05_07_2.dtv"})
    EXPECT_TRUE(fs::exists(day / name)) << name;
}

TEST_F(FilmFinish, DualBandFilmsKeepTheirOwnRangesAndAMissingBandIsSkipped) {
  RecordFilm(Drive() / kFilmTemp35Name, 1.0f);
  RecordFilm(Drive() / kFilmTemp812Name, 2.0f);
  TFilmFinishResult r = FinishFilm(Input(true));
  ASSERT_TRUE(r.Ok());
  const fs::path day = DatabaseDayFolder(Drive(), Input(true).Now);
  // Each band's header gets its own patch: 0 for the 35 band and -20 for the 812 band.
  EXPECT_FLOAT_EQ(HeaderOf(day / "09_05_07_35.dtv").Offset, 0.0f);
  EXPECT_FLOAT_EQ(HeaderOf(day / "09_05_07_812.dtv").Offset, -20.0f);
  EXPECT_STREQ(HeaderOf(day / "09_05_07_812.dtv").Comment.data(), "band 812");

  // Only the first band's temporary film is there: it alone moves.
  RecordFilm(Drive() / kFilmTemp35Name, 1.0f);
  // The number is chosen for the pair as a whole: the 35 film becomes "_1_35" although no 812 film
  // moves with it.
  r = FinishFilm(Input(true));
  ASSERT_EQ(r.Films.size(), 1u);
  EXPECT_EQ(r.Films[0].Target, day / "09_05_07_1_35.dtv");
  EXPECT_FALSE(fs::exists(day / "09_05_07_1_812.dtv"));
}

TEST_F(FilmFinish, NothingRecordedLeavesEverythingAlone) {
  // With no temporary film present, not even the database folder is created.
  const TFilmFinishResult r = FinishFilm(Input(false));
  EXPECT_TRUE(r.Films.empty());
  EXPECT_FALSE(fs::exists(Drive() / "DATABASE.KVD"));
}

// A film that could not be written leaves at its temporary path whatever stood in the way (a folder, a
// link): that is no film, and it stays where it is, out of the database and the result; a band's film
// beside it is finished as usual.
TEST_F(FilmFinish, OnlyAFilmIsMovedAndWhatElseStandsAtTheTemporaryPathStays) {
  struct Case {
    const char *name;
    bool dual;
    const char *inTheWay; // the temporary path that holds something else
    // A link is made to a real film elsewhere, so only the kind of entry, not its content, tells
    // it apart from a film.
    bool link;            // a link to a film elsewhere; else a folder
    const char *film;     // the temporary film beside it, or nullptr
  };
  const Case cases[] = {
      {"single band, a folder", false, kFilmTempName, false, nullptr},
      {"single band, a link", false, kFilmTempName, true, nullptr},
      {"second band", true, kFilmTemp812Name, false, kFilmTemp35Name},
      {"first band", true, kFilmTemp35Name, false, kFilmTemp812Name},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses a drive folder of its own, so what one case leaves behind cannot affect the
    // next.
    QTemporaryDir drive;
    TFilmFinishInput in = Input(c.dual);
    in.DriveFolder = drive.path().toStdString();
    const fs::path inTheWay = in.DriveFolder / c.inTheWay;
    const fs::path elsewhere = in.DriveFolder / "elsewhere";
    if (c.link) {
      RecordFilm(elsewhere, 4.0f);
      fs::create_symlink(elsewhere, inTheWay);
    } else {
      fs::create_directory(inTheWay);
      std::ofstream(inTheWay / "inside") << "not a film";
    }
    if (c.film)
      RecordFilm(in.DriveFolder / c.film, 4.0f);

    const TFilmFinishResult r = FinishFilm(in);
    EXPECT_TRUE(r.Ok()) << r.Problems.join('\n').toStdString();
    EXPECT_EQ(fs::is_symlink(inTheWay), c.link);
    EXPECT_TRUE(fs::exists(c.link ? elsewhere : inTheWay / "inside"));
    const fs::path day = DatabaseDayFolder(in.DriveFolder, in.Now);
    std::vector<fs::path> finished;
    std::error_code listed;
    // The error_code overload does not throw when the day folder was never made; the loop then
    // simply lists nothing.
    for (const auto &entry : fs::directory_iterator(day, listed))
      finished.push_back(entry.path());
    if (!c.film) {
      EXPECT_TRUE(r.Films.empty());
      EXPECT_TRUE(r.MainFilm.empty());
      EXPECT_TRUE(finished.empty());
      continue;
    }
    ASSERT_EQ(r.Films.size(), 1u);
    EXPECT_EQ(r.Films[0].Temporary, in.DriveFolder / c.film);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], r.Films[0].Target);
    TDTV film;
    ASSERT_TRUE(film.LoadDTV(QString::fromStdString(r.Films[0].Target.string()), 3).ok);
    EXPECT_EQ(film.Width(), 4);
    EXPECT_EQ(film.FRaw, std::vector<std::uint16_t>(8, 1000));
  }
}

TEST_F(FilmFinish, MoveAcrossFileSystemsCopiesThenRemoves) {
  RecordFilm(Drive() / kFilmTempName, 3.0f);
  const std::uintmax_t size = fs::file_size(Drive() / kFilmTempName);
  TFilmFinishInput in = Input(false);
  // ForceCopy takes the copy-then-remove path; the ".part" check shows that the copy's working
  // file does not survive.
  in.ForceCopy = true;
  const TFilmFinishResult r = FinishFilm(in);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(fs::file_size(r.MainFilm), size);
  EXPECT_FALSE(fs::exists(Drive() / kFilmTempName));
  EXPECT_FALSE(fs::exists(fs::path(r.MainFilm.string() + ".part")));
}

TEST_F(FilmFinish, AFilmThatCannotReachTheDatabaseIsSetAsideAndReported) {
  RecordFilm(Drive() / kFilmTempName, 3.0f);
  // A file where the database folder should be.
  std::ofstream(Drive() / "DATABASE.KVD") << "in the way";
  const TFilmFinishResult r = FinishFilm(Input(false));
  ASSERT_EQ(r.Films.size(), 1u);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.Films[0].InDatabase);
  EXPECT_EQ(r.Films[0].Target, Drive() / "UnsavedFilm_26-12-08_09_05_07.dtv");
  EXPECT_TRUE(fs::exists(r.Films[0].Target));
  EXPECT_FALSE(fs::exists(Drive() / kFilmTempName)); // the next recording cannot write over it
  EXPECT_TRUE(r.Problems.join(' ').contains("UnsavedFilm_26-12-08_09_05_07.dtv"));
}

TEST_F(FilmFinish, VideoFramesMoveBesideTheFilmOnlyOnceCopied) {
  RecordFilm(Drive() / kFilmTempName, 3.0f);
  fs::create_directories(Drive() / kVideoTempFolder);
  for (int k = 1; k <= 3; ++k)
    std::ofstream(Drive() / kVideoTempFolder / VideoFrameName(k)) << "jpeg " << k;
  TFilmFinishInput in = Input(false);
  in.VideoOn = true;
  in.VideoFrames = 3;
  const TFilmFinishResult r = FinishFilm(in);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.VideoFramesMoved, 3);
  fs::path folder = r.MainFilm;
  // The video folder is the film's path without its extension.
  folder.replace_extension();
  EXPECT_TRUE(fs::exists(folder / "vid00002.jpg"));
  EXPECT_FALSE(fs::exists(Drive() / kVideoTempFolder));
}

TEST(FilmRecording, RollsOverAtTheFrameCountOrTheSize) {
  // A film is full at kFilmRolloverBytes bytes or 65535 frames; one byte or one frame under either
  // limit is not full.
  EXPECT_FALSE(FilmIsFull(kFilmRolloverBytes - 1, 65534));
  EXPECT_TRUE(FilmIsFull(kFilmRolloverBytes, 10));
  EXPECT_TRUE(FilmIsFull(1000, 65535));
  // A film file that does not exist counts as not full.
  EXPECT_FALSE(FilmFileIsFull("/nonexistent/film.dt~", 3));
  EXPECT_EQ(VideoFrameName(42), "vid00042.jpg");
}

} // namespace
} // namespace calidarix
