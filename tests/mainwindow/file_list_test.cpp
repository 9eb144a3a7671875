/*
 * Tests the folder listing behind stepping between thermograms, the next free save name and the
 * side list. UpDateFilesList fills the shared globals FileList and FileMarks from a folder and the
 * mask in FileListMask. StepTargetIndex and CurrentFileIndex then find positions in such a list by
 * full path. NextFreeSaveName counts numbered names up from zero until one is free, probing either
 * a folder or a supplied predicate. Because these globals outlive a test, the fixture resets them
 * before and after every test.
 */
#include "mainwindow/file_list.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace calidarix {
namespace {

using test::QPath;
using test::TempDir;
using test::WriteFile;

class FileListTest : public ::testing::Test {
protected:
  // Reset on both sides so that a mask or list left by one test, such as the *.img mask set below,
  // cannot leak into the next.
  void SetUp() override { ResetFileListGlobals(); }
  void TearDown() override { ResetFileListGlobals(); }

  // Creates a one-byte file; only its name matters to the listing.
  void Touch(const std::string &name) const { WriteFile(dir.file(name), {1}); }
  // The full path as the list stores it, for comparing with FileList entries.
  QString Name(const std::string &name) const { return QPath(dir.file(name)); }

  TempDir dir;
};

TEST_F(FileListTest, RebuildListsMatchingFilesSortedWithoutRegardToCaseAndClearsMarks) {
  Touch("c.dtv");
  Touch("D.DTV");
  Touch("a.dtv");
  Touch("b.Dtv");
  Touch("notes.txt");
  Touch("e.img");
  std::filesystem::create_directory(dir.file("sub.dtv")); // a folder is never listed

  FileMarks = {1, 1};
  // All four .dtv files match whatever the case of their extension and come back sorted ignoring
  // case: a, b.Dtv, c, D.DTV. The files notes.txt and e.img and the folder are left out.
  UpDateFilesList(QPath(dir.path())); // no final separator
  EXPECT_EQ(FileList, (QStringList{Name("a.dtv"), Name("b.Dtv"), Name("c.dtv"), Name("D.DTV")}));
  // The marks are replaced by one cleared entry per listed file, discarding the two stale marks
  // set above.
  EXPECT_EQ(FileMarks, std::vector<std::uint8_t>(4, 0));

  // After a foreign file was opened the list holds the files of that type.
  FileListMask = QStringLiteral("*.img");
  UpDateFilesList(QPath(dir.path()) + QLatin1Char('/'));
  EXPECT_EQ(FileList, QStringList{Name("e.img")});
  EXPECT_EQ(FileMarks.size(), 1u);

  // A folder that does not exist gives an empty list and no marks rather than an error.
  UpDateFilesList(QPath(dir.file("missing")));
  EXPECT_TRUE(FileList.isEmpty());
  EXPECT_TRUE(FileMarks.empty());
}

TEST_F(FileListTest, SteppingFollowsTheTable) {
  const QStringList files{Name("a.dtv"), Name("b.dtv"), Name("c.dtv"), Name("d.dtv")};
  struct Case {
    const char *what;
    QString current;
    bool next;
    // nullopt means there is nowhere to step.
    std::optional<int> target;
  };
  const std::vector<Case> cases = {
      {"first, next", Name("a.dtv"), true, 1},
      {"first, previous", Name("a.dtv"), false, std::nullopt},
      {"middle, previous", Name("c.dtv"), false, 1},
      {"last, next: no wrap-around", Name("d.dtv"), true, std::nullopt},
      {"last, previous", Name("d.dtv"), false, 2},
      // Another folder: the entry of the same name, whatever its case, is the position.
      {"namesake elsewhere, next", QStringLiteral("/elsewhere/B.DTV"), true, 2},
      {"namesake elsewhere, previous", QStringLiteral("/elsewhere/B.DTV"), false, 0},
      // No match (other folder, or unnamed): the last position.
      {"not listed, next", QStringLiteral("/elsewhere/zz.dtv"), true, std::nullopt},
      {"not listed, previous", QStringLiteral("/elsewhere/zz.dtv"), false, 2},
      {"unnamed, previous", QString(), false, 2},
  };
  // For the namesake cases, B.DTV matches b.dtv at index 1 ignoring case, so next is 2 and
  // previous is 0. An unmatched name counts as position 3, so next has nowhere to go and previous
  // gives 2.
  for (const Case &c : cases) {
    EXPECT_EQ(StepTargetIndex(files, c.current, c.next), c.target) << c.what;
  }

  const QStringList one{Name("a.dtv")};
  // A single entry has no neighbour either way, and an empty list has no position at all:
  // CurrentFileIndex gives -1.
  EXPECT_EQ(StepTargetIndex(one, Name("a.dtv"), true), std::nullopt);
  EXPECT_EQ(StepTargetIndex(one, Name("a.dtv"), false), std::nullopt);
  EXPECT_EQ(StepTargetIndex(QStringList{}, Name("a.dtv"), true), std::nullopt);
  EXPECT_EQ(CurrentFileIndex(QStringList{}, Name("a.dtv")), -1);
}

TEST_F(FileListTest, CaseTwinsInOneFolderAreToldApartByPath) {
  Touch("x.dtv");
  Touch("X.DTV");
  UpDateFilesList(QPath(dir.path()));
  // The two names are equal ignoring case; the assertion fixes X.DTV first so the indexes below
  // are known.
  ASSERT_EQ(FileList, (QStringList{Name("X.DTV"), Name("x.dtv")}));
  // A comparison of names alone would take X.DTV (index 0) for x.dtv and step to x.dtv itself.
  EXPECT_EQ(CurrentFileIndex(FileList, Name("x.dtv")), 1);
  EXPECT_EQ(StepTargetIndex(FileList, Name("x.dtv"), true), std::nullopt);
  EXPECT_EQ(StepTargetIndex(FileList, Name("x.dtv"), false), 0);
  EXPECT_EQ(StepTargetIndex(FileList, Name("X.DTV"), true), 1);
}

TEST_F(FileListTest, SameFileReachedThroughALinkedFolderKeepsItsPosition) {
  Touch("a.dtv");
  Touch("b.dtv");
  Touch("c.dtv");
  std::filesystem::create_directory_symlink(dir.path(), dir.file("link"));
  const QStringList files = ListMatchingFiles(QPath(dir.path()), QStringLiteral("*.dtv"));
  // The path through the link names the same file as the listed b.dtv, so it keeps index 1 instead
  // of counting as not listed.
  EXPECT_EQ(CurrentFileIndex(files, QPath(dir.file("link") / "b.dtv")), 1);
}

TEST_F(FileListTest, NextFreeSaveNameSkipsTakenNamesWithoutRegardToCase) {
  const SaveNameCamera plain;
  EXPECT_EQ(NextFreeSaveName(QPath(dir.path()), QStringLiteral("kvd"), plain),
            QStringLiteral("kvd00000.dtv"));
  Touch("kvd00000.dtv");
  Touch("kvd00001.dtv");
  // With kvd00000 and kvd00001 taken, the search stops at the first free number, 2.
  EXPECT_EQ(NextFreeSaveName(QPath(dir.path()), QStringLiteral("kvd"), plain),
            QStringLiteral("kvd00002.dtv"));
  Touch("KVD00002.DTV");
  std::filesystem::create_directory(dir.file("kvd00003.dtv"));
  // KVD00002.DTV takes number 2 despite its case, and a folder named kvd00003.dtv takes 3 as well,
  // so 4 is next.
  EXPECT_EQ(NextFreeSaveName(QPath(dir.path()), QStringLiteral("kvd"), plain),
            QStringLiteral("kvd00004.dtv"));
  // A missing folder has nothing taken, so numbering starts at 0.
  EXPECT_EQ(NextFreeSaveName(QPath(dir.file("missing")), QStringLiteral("kvd"), plain),
            QStringLiteral("kvd00000.dtv"));
}

TEST_F(FileListTest, TwoBandCamerasProbeTheFirstBandButReturnThePlainName) {
  Touch("kvd00000.dtv"); // a plain name does not block a two-band probe
  Touch("kvd00001_35.dtv");
  const QString folder = QPath(dir.path());
  // This camera probes the band name kvd00000_35.dtv, which is free, so the plain kvd00000.dtv is
  // returned even though that file exists.
  EXPECT_EQ(NextFreeSaveName(folder, QStringLiteral("kvd"), SaveNameCamera{64, false, false}),
            QStringLiteral("kvd00000.dtv"));
  Touch("kvd00000_35.dtv");
  // Now kvd00000_35 and kvd00001_35 are both taken, so the first free band name is number 2.
  EXPECT_EQ(NextFreeSaveName(folder, QStringLiteral("kvd"), SaveNameCamera{64, false, false}),
            QStringLiteral("kvd00002.dtv"));
  // Interface 257 probes the band name only while a film is recorded during a scan.
  EXPECT_EQ(NextFreeSaveName(folder, QStringLiteral("kvd"), SaveNameCamera{257, true, true}),
            QStringLiteral("kvd00002.dtv"));
  // Without the last flag the plain names are probed: kvd00000.dtv is taken and kvd00001.dtv is
  // free.
  EXPECT_EQ(NextFreeSaveName(folder, QStringLiteral("kvd"), SaveNameCamera{257, true, false}),
            QStringLiteral("kvd00001.dtv"));
}

TEST_F(FileListTest, SaveNumbersRollOverToSixDigitsUnpadded) {
  EXPECT_EQ(SaveNameForNumber(QStringLiteral("kvd"), 42, QStringLiteral(".dtv")),
            QStringLiteral("kvd00042.dtv"));
  EXPECT_EQ(SaveNameForNumber(QStringLiteral("kvd"), 99999, QStringLiteral(".dtv")),
            QStringLiteral("kvd99999.dtv"));
  // The predicate counts its calls and treats every 5-digit name as taken. Numbers 0 to 99999 are
  // each probed once and 100000 is free on the next probe, giving 100001 probes and a six-digit
  // number written unpadded.
  int probes = 0;
  const auto everyFiveDigitNameTaken = [&probes](const QString &name) {
    ++probes;
    return name.size() == QStringLiteral("kvd00000.dtv").size();
  };
  EXPECT_EQ(NextFreeSaveName(everyFiveDigitNameTaken, QStringLiteral("kvd"), SaveNameCamera{}),
            QStringLiteral("kvd100000.dtv"));
  EXPECT_EQ(probes, 100001);
}

TEST_F(FileListTest, SideListShowsFoldersFirstThenLowerCaseFiles) {
  Touch("B.DTV");
  Touch("a.dtv");
  Touch("c.txt");
  Touch(".hidden.dtv");
  std::filesystem::create_directory(dir.file("zeta"));
  std::filesystem::create_directory(dir.file("Alpha"));
  std::filesystem::create_directory(dir.file(".cache"));
  // The way up is listed like any folder; a hidden folder is not, a hidden file is.
  EXPECT_EQ(SideListItems(QPath(dir.path()), QStringLiteral("*.dtv")),
            (QStringList{QChar(1) + QStringLiteral(".."), QChar(1) + QStringLiteral("ALPHA"),
                         QChar(1) + QStringLiteral("ZETA"), QStringLiteral(".hidden.dtv"),
                         QStringLiteral("a.dtv"), QStringLiteral("b.dtv")}));
  // The root of the file system has no way up.
  EXPECT_FALSE(
      SideListItems(QStringLiteral("/"), QStringLiteral("*.dtv")).contains(QChar(1) + QStringLiteral("..")));

  // With width 200 the side list sits just left of the main window at 500, starting at 300. At 100
  // there is no room on the left, so the side list goes to 0 and the main window is moved to 300.
  EXPECT_EQ(DockSideList(500, 200).SideLeft, 300);
  EXPECT_EQ(DockSideList(500, 200).MainLeft, 500);
  EXPECT_EQ(DockSideList(100, 200).SideLeft, 0);
  EXPECT_EQ(DockSideList(100, 200).MainLeft, 300);
}

} // namespace
} // namespace calidarix
