// "Save Picture" through the window: the file types of a single image, a film exported frame by frame,
// and the files checked by readers that no one here wrote.

#include "mainwindow/gif_picture.h"
#include "mainwindow/ui/logger_window.h"
#include "tests/mainwindow/external_tools.h"
#include "tests/mainwindow/film_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/scale_pane_check.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/mainwindow/ui/snapshot_texts.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <QAction>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <linux/input-event-codes.h>

#include <memory>
#include <utility>

namespace calidarix {
namespace {

using test::FileWindow;

class ExportWindow : public FileWindow {
protected:
  void Export(const QString &fileName, int filterIndex, std::optional<TFramesChoice> frames = std::nullopt) {
    dialogs->SaveAnswers.push_back({fileName, filterIndex});
    if (frames)
      dialogs->FramesAnswers.push_back(frames);
    window->findChild<QToolButton *>(QStringLiteral("SaveBMPSB"))->click();
  }
  QStringList Files(const QString &pattern) const {
    return QDir(Path("")).entryList({pattern}, QDir::Files, QDir::Name);
  }
  static QString Identify(const QString &file) {
    const test::ToolRun run = test::RunTool(QStringLiteral("identify"), {file});
    return run.Installed ? run.Output : QString();
  }
  // The GIF written for the frame shown is that frame's paletted picture, pixel for pixel outside the
  // corner the badge is drawn in.
  static void ExpectGifOfTheFrameShown(const QString &file) {
    const QImage written = QImage(file).convertToFormat(QImage::Format_RGB32);
    QImage expected = PalettedGifPicture(*CurrentDTV).convertToFormat(QImage::Format_RGB32);

    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(written.size(), expected.size()) << file.toStdString();
    QImage shown = written;
    for (QImage *picture : {&shown, &expected}) {
      QPainter corner(picture);
      corner.fillRect(0, 0, 48, 40, Qt::black);
    }
    const test::PictureDifference d = test::ComparePictures(shown, expected);
    EXPECT_EQ(d.Max, 0) << file.toStdString() << ": " << d;
  }
  // A JPEG written for the frame shown is that frame's snapshot, as closely as the JPEG keeps it, and
  // closer to it than to the snapshot of `other`, a frame next to it.
  static void ExpectJpegOfTheFrameShown(TCalidarix &w, const QString &file, int other, int height = 0) {
    const int frame = CurrentDTV->FFrameIndex;
    QImage own = w.BuildSnapshot();
    ASSERT_TRUE(w.ChangeFrame(other));
    QImage next = w.BuildSnapshot();
    ASSERT_TRUE(w.ChangeFrame(frame));
    QImage written(file);
    ASSERT_FALSE(written.isNull()) << file.toStdString();
    // A report picture is the snapshot with a strip below it.
    if (height > 0) {
      ASSERT_EQ(written.height(), own.height() + height);
      written = written.copy(0, 0, own.width(), own.height());
    }
    const test::PictureDifference mine = test::ComparePictures(written, own);
    const test::PictureDifference neighbour = test::ComparePictures(written, next);
    EXPECT_TRUE(mine.SameSize) << file.toStdString();
    EXPECT_LT(mine.Mean, 3.0) << file.toStdString() << ": " << mine;
    EXPECT_LT(mine.Mean, neighbour.Mean)
        << file.toStdString() << ": own frame " << mine << ", frame " << other << " " << neighbour;
  }
};

TFramesChoice Range(const char *from, const char *to) {
  TFramesChoice c;
  c.Option = TFramesOption::Numbers;
  c.NumbersFrom = QString::fromLatin1(from);
  c.NumbersTo = QString::fromLatin1(to);
  return c;
}

TEST_F(ExportWindow, ThePictureSavedLeavesItsSnapshotOnTheClipboardWhateverItsType) {
  TCalidarix &w = Start();
  w.BMPLook = 2;
  QGuiApplication::clipboard()->setText(QStringLiteral("replaced"));
  Export(Path("demo.jpg"), 1);
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_TRUE(dialogs->SaveRequests[0].Folder.isEmpty()); // the demo image has no file
  EXPECT_TRUE(dialogs->SaveRequests[0].FileName.isEmpty());
  EXPECT_EQ(dialogs->SaveRequests[0].FilterIndex, 1);
  EXPECT_TRUE(dialogs->Errors.isEmpty());
  const QImage written(Path("demo.jpg"));
  EXPECT_EQ(written.size(), QSize(576, 434));
  const QString identified = Identify(Path("demo.jpg"));
  if (!identified.isEmpty()) {
    EXPECT_TRUE(identified.contains(QStringLiteral("JPEG 576x434"))) << identified.toStdString();
  }
  const QImage snapshot = w.BuildSnapshot().convertToFormat(QImage::Format_RGB32);
  const auto copied = [] {
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_TRUE(copied() == snapshot) << "the snapshot is on the clipboard";
  // The dialog starts on the file type chosen last.
  Export(Path("demo.bmp"), 3);
  Export(QString(), 1);
  EXPECT_EQ(dialogs->SaveRequests.last().FilterIndex, 3);
  const QImage bmp = QImage(Path("demo.bmp")).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(bmp.size(), QSize(576, 434));
  EXPECT_TRUE(bmp == snapshot);
  // A GIF or a 16-bit PNG is no snapshot, but the snapshot goes to the clipboard all the same.
  for (const auto &[file, type] : {std::pair{"demo.gif", 4}, std::pair{"demo.png", 5}}) {
    SCOPED_TRACE(file);
    QGuiApplication::clipboard()->setText(QStringLiteral("replaced"));
    Export(Path(file), type);
    EXPECT_TRUE(copied() == snapshot);
  }
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  // Read back: the GIF is the thermogram's paletted picture, badge aside; the 16-bit PNG reads as the
  // thermogram's temperatures.
  ExpectGifOfTheFrameShown(Path("demo.gif"));
  // A reader no one here wrote decodes them to the same pixels (a JPEG decoder may round otherwise).
  for (const auto &[file, largest] :
       {std::pair{"demo.bmp", 0}, std::pair{"demo.gif", 0}, std::pair{"demo.jpg", 8}}) {
    SCOPED_TRACE(file);
    const QString decoded = Path(file) + QStringLiteral(".ppm");
    const test::ToolRun converted = test::RunTool(QStringLiteral("convert"), {Path(file), decoded});
    if (!converted.Installed)
      break;
    ASSERT_EQ(converted.ExitCode, 0) << converted.Output.toStdString();
    const test::PictureDifference d = test::ComparePictures(QImage(decoded), QImage(Path(file)));
    EXPECT_LE(d.Max, largest) << d;
    EXPECT_LT(d.Mean, 1.0) << d;
  }
  TDTV png;
  ASSERT_TRUE(png.LoadPNG(Path("demo.png")));
  EXPECT_FLOAT_EQ(png.FHeader.Scale, CurrentDTV->FHeader.Scale);
  EXPECT_FLOAT_EQ(png.FHeader.Offset, CurrentDTV->FHeader.Offset);
  png.UpdateStatistics();
  CurrentDTV->UpdateStatistics();
  EXPECT_EQ(png.FRawMin, CurrentDTV->FRawMin);
  EXPECT_EQ(png.FRawMax, CurrentDTV->FRawMax);
  EXPECT_NEAR(png.FRawMean, CurrentDTV->FRawMean, 0.01 * (CurrentDTV->FRawMax - CurrentDTV->FRawMin));
}

// The data of a picture matches its name: an extension of one of the picture types chooses that type,
// any other gives way to the extension of the type chosen.
TEST_F(ExportWindow, AnExtensionTypedChoosesItsPictureTypeAndAnyOtherGivesWay) {
  TCalidarix &w = Start();
  const struct {
    const char *typed;
    int filter;
    const char *written;
    QByteArray magic;
    const char *format; // as ImageMagick names it
    int type;
  } cases[] = {
      {"a.bmp", 1, "a.bmp", "BM", "BMP3", 3},
      {"b.GIF", 1, "b.GIF", "GIF8", "GIF", 4},
      {"c.png", 2, "c.png", "\x89PNG", "PNG", 5},
      {"d.jpg", 5, "d.jpg", "\xFF\xD8\xFF", "JPEG", 1},
      {"e.JPG", 2, "e.JPG", "\xFF\xD8\xFF", "JPEG", 2}, // the low quality has the extension too
      {"f.v2", 3, "f.bmp", "BM", "BMP3", 3},
      {"g", 4, "g.gif", "GIF8", "GIF", 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    Export(Path(c.typed), c.filter);
    EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("; ").toStdString();
    QFile written(Path(c.written));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(8).startsWith(c.magic));
    const QString identified = Identify(Path(c.written));
    if (!identified.isEmpty()) {
      EXPECT_TRUE(identified.contains(QLatin1String(" ") + QLatin1String(c.format) + QLatin1String(" ")))
          << identified.toStdString();
    }
    EXPECT_EQ(w.FExportState.BMPFilterIndex, c.type) << "the next dialog starts on the type written";
  }
  EXPECT_FALSE(QFileInfo::exists(Path("f.v2")));
}

// In the save dialog itself: the type follows the extension typed before the dialog asks about
// replacing a file, so it asks about the file that would really be replaced.
TEST_F(ExportWindow, TheSaveDialogTakesTheTypeOfTheExtensionTypedBeforeItAsksToReplace) {
  TCalidarix &w = Start();
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  CurrentDTV->FFileName = Thermogram("shown.dtv", 1.0f);
  w.ChangeDTV(true);
  QToolButton *button = w.findChild<QToolButton *>(QStringLiteral("SaveBMPSB"));

  test::AnswerModal<QFileDialog>(
      [](QFileDialog &box) { test::TypeAndEnter(box, QStringLiteral("pic.bmp")); });
  button->click();
  QFile bmp(Path("pic.bmp"));
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  EXPECT_TRUE(bmp.read(2).startsWith("BM"));
  EXPECT_EQ(w.FExportState.BMPFilterIndex, 3);

  // "old.v2" with the BMP type is "old.bmp", which exists: that is the file the dialog asks about.
  test::WriteText(dir.file("old.bmp"), "keep");
  QString asked;
  test::AnswerModal<QFileDialog>([&asked](QFileDialog &box) {
    test::AnswerModal<QMessageBox>([&asked, &box](QMessageBox &question) {
      asked = question.text();
      question.reject();
      QTimer::singleShot(0, &box, [&box] { box.reject(); });
    });
    test::TypeAndEnter(box, QStringLiteral("old.v2"));
  });
  button->click();
  EXPECT_TRUE(asked.contains(QStringLiteral("old.bmp"))) << asked.toStdString();
  EXPECT_EQ(test::ReadText(dir.file("old.bmp")), "keep");
  EXPECT_FALSE(QFileInfo::exists(Path("old.v2")));
}

// The exported picture's size follows the frame, never the temperatures it shows: the scale pane is 64
// columns wide and its texts are narrowed into it.
TEST_F(ExportWindow, TheScalePaneOfAnExportedPictureHoldsWholeTemperaturesAtItsOwnWidth) {
  TCalidarix &w = Start();
  ASSERT_TRUE(test::WriteHotThermogram(Path("hot.dtv")));
  ASSERT_TRUE(w.OpenInView(Path("hot.dtv")));
  // The pane alone, as a bitmap: every pixel as written.
  w.BMPLook = 3;
  Export(Path("pane.bmp"), 3);
  const QImage pane = QImage(Path("pane.bmp")).convertToFormat(QImage::Format_RGB32);
  test::ExpectScalePaneTextsWhole(pane, "Max", "655.3", "Min", "-20");
  // Beside the 256 x 248 image, in a JPEG, whatever the range: 512 x 432 and the pane's 64 columns.
  w.BMPLook = 1;
  const struct {
    double low, high;
  } ranges[] = {{20.0, 30.0}, {20.0, 36.46}, {-20.25, -3.79}, {-273.15, 655.35}};
  for (const auto &range : ranges) {
    SCOPED_TRACE(range.high);
    const std::string name = "range" + std::to_string(&range - ranges);
    ASSERT_TRUE(test::WriteRangeThermogram(dir.file(name + ".dtv"), range.low, range.high));
    ASSERT_TRUE(w.OpenInView(Path(name + ".dtv")));
    Export(Path(name + ".jpg"), 1);
    EXPECT_EQ(QImage(Path(name + ".jpg")).size(), QSize(576, 434));
  }
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
}

TEST_F(ExportWindow, EveryTextOfAnExportedScalePaneStandsWholeInItsBox) {
  TCalidarix &w = Start();
  w.BMPLook = 3;
  // Ranges whose panes and scales write the widest texts: the extreme temperatures, ticks of five
  // digits, ticks with a decimal (beside short temperatures, so that the ticks need the room), and the
  // zero tick.
  const struct {
    double low, high;
  } ranges[] = {{-273.15, 655.35}, {0.0, 65535.0}, {-14.0, -12.0}, {-13.55, -11.45}, {-1.05, 1.05}};
  for (const auto &range : ranges) {
    SCOPED_TRACE(range.high);
    const std::string name = "range" + std::to_string(&range - ranges) + ".dtv";
    ASSERT_TRUE(test::WriteRangeThermogram(dir.file(name), range.low, range.high));
    ASSERT_TRUE(w.OpenInView(Path(name)));
    Export(Path("pane.bmp"), 3);
    const QImage pane = QImage(Path("pane.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(pane.isNull());
    test::ExpectScalePaneTextsWholeInBoxes(w, pane);
  }
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
}

TEST_F(ExportWindow, TheInfoLinesOfTheWidestNameAndCommentStandWholeInTheImage) {
  TCalidarix &w = Start();
  const QString widest = test::WriteWidestThermogram(dir.path());
  ASSERT_FALSE(widest.isEmpty());
  ASSERT_TRUE(w.OpenInView(widest));
  EXPECT_EQ(w.SnapshotRequest().FontSize, 14) << "the default font";
  w.BMPLook = 1;
  Export(Path("plain.bmp"), 3);
  w.BMPLook = 2;
  Export(Path("info.bmp"), 3);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  const QImage info = QImage(Path("info.bmp")).convertToFormat(QImage::Format_RGB32);
  const QImage plain = QImage(Path("plain.bmp")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(info.isNull());
  test::ExpectInfoLinesWholeInTheImage(w, info, plain);
}

TEST_F(ExportWindow, GifIsMadeFromACopyAndTheThermogramKeepsItsState) {
  TCalidarix &w = Start();
  CurrentDTV->FFileName = Thermogram("small.dtv", 20.0f, 256, 248);
  w.ChangeDTV(true);
  CurrentDTV->FRaw[10] = 4321; // an edit not in the file
  const std::vector<std::uint16_t> before = CurrentDTV->FRaw;
  Export(Path("small.gif"), 4);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  EXPECT_EQ(CurrentDTV->FRaw, before);
  EXPECT_EQ(CurrentDTV->Width(), 256);
  EXPECT_EQ(QImage(Path("small.gif")).size(), QSize(512, 432));
  // The dialog offered the thermogram's folder and name without its extension.
  EXPECT_EQ(dialogs->SaveRequests[0].FileName, QStringLiteral("small"));
  EXPECT_EQ(QDir::cleanPath(dialogs->SaveRequests[0].Folder), QDir::cleanPath(Path("")));
  const QString identified = Identify(Path("small.gif"));
  if (!identified.isEmpty()) {
    EXPECT_TRUE(identified.contains(QStringLiteral("GIF 512x432"))) << identified.toStdString();
  }
}

TEST_F(ExportWindow, SixteenBitPngPassesPngcheck) {
  Start();
  Export(Path("demo.png"), 5);
  ASSERT_TRUE(QFileInfo::exists(Path("demo.png")));
  const test::ToolRun run =
      test::RunTool(QStringLiteral("pngcheck"), {QStringLiteral("-v"), Path("demo.png")});
  if (!run.Installed)
    GTEST_SKIP() << "pngcheck is not installed";
  EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("48-bit RGB")))
      << run.Output.toStdString(); // 16 bits a channel
}

TEST_F(ExportWindow, AFilmWritesTheChosenFramesEachUnderItsTimeAndNumber) {
  TCalidarix &w = Start();
  CurrentDTV->FFileName = Film("film.dtv", 6, 10.0f);
  w.ChangeDTV(true);
  QDir().mkpath(Path("out"));
  Export(Path("out/report.jpg"), 2, Range("2", "4"));
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  const QStringList written = QDir(Path("out")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(written.size(), 3) << written.join(' ').toStdString();
  const QRegularExpression name(QStringLiteral("^report-\\d\\d_\\d\\d_\\d\\d-000([234])\\.jpg$"));
  for (int i = 0; i < 3; ++i) {
    const QRegularExpressionMatch m = name.match(written[i]);
    ASSERT_TRUE(m.hasMatch()) << written[i].toStdString();
    EXPECT_EQ(m.captured(1).toInt(), i + 2);
  }
  // The last frame written is shown; the next dialog starts in the export's folder.
  EXPECT_EQ(CurrentDTV->FFrameIndex, 4);
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 13.0f);
  // Each picture holds its own frame.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(w.ChangeFrame(i + 2));
    ExpectJpegOfTheFrameShown(w, Path("out/") + written[i], i + 2 == 4 ? 3 : i + 3);
  }
  EXPECT_EQ(w.FExportState.LastPictureDir, QDir::cleanPath(Path("out")));
  Export(QString(), 1);
  EXPECT_EQ(dialogs->SaveRequests.last().Folder, QDir::cleanPath(Path("out")));

  // GIF frames are named by number only; the film's metro report is a JPEG with a strip below.
  TFramesChoice every;
  every.Option = TFramesOption::Every;
  every.EveryStep = QStringLiteral("5");
  every.EveryFrom = QStringLiteral("1");
  Export(Path("out/g.gif"), 4, every);
  EXPECT_EQ(QDir(Path("out")).entryList({QStringLiteral("g*.gif")}, QDir::Files, QDir::Name),
            (QStringList{"g0001.gif", "g0006.gif"}));
  for (const int k : {1, 6}) {
    ASSERT_TRUE(w.ChangeFrame(k));
    ExpectGifOfTheFrameShown(Path("out/g000%1.gif").arg(k));
  }
  TFramesChoice current;
  current.Option = TFramesOption::Current;
  Export(Path("out/m.bmp"), 3, current);
  const QStringList reports = QDir(Path("out")).entryList({QStringLiteral("m-*-0006.jpg")}, QDir::Files);
  ASSERT_EQ(reports.size(), 1);
  ASSERT_TRUE(w.ChangeFrame(6));
  ExpectJpegOfTheFrameShown(w, Path("out/") + reports[0], 5, 34);

  // The snapshot of the last frame written stays on the clipboard, also for GIF frames.
  QGuiApplication::clipboard()->setText(QStringLiteral("replaced"));
  Export(Path("out/h.gif"), 4, Range("3", "5"));
  EXPECT_EQ(CurrentDTV->FFrameIndex, 5);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) ==
              w.BuildSnapshot().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
}

// In metro mode a film's BMP entry writes a report per frame with its pick; a pick line that cannot be
// read ends the export at the frame that reaches it, with the reason, and the reports written stay.
TEST_F(ExportWindow, AMetroReportStopsAtAPickLineThatCannotBeReadAndKeepsTheReportsWritten) {
  TCalidarix &w = Start();
  const test::ScopedEnv programDir("CALIDARIX_PROGRAM_DIR", dir.path().string());
  test::WriteText(dir.file("metropick.txt"), "Time: 10:00:00.000 Pk: 1+10 Name: A Line: 1\n"
                                             "Time: 10:00:10.000 Pk: 2+20 Name: B Line: 2\n"
                                             "Time: 10:00:20.000 Pk: 3+x Name: C Line: 3\n"
                                             "Time: 10:00:30.000 Pk: 4+40 Name: D Line: 4\n");
  const QString film = Path("metro.dtv");
  test::WriteFilm(film, 4, 2, test::NumberedFrames(3, 4, 2), {test::At10(5), test::At10(8), test::At10(15)});
  CurrentDTV->FFileName = film;
  w.ChangeDTV(true);
  w.FMetroMode = true;
  QDir().mkpath(Path("out"));
  TFramesChoice all;
  all.Option = TFramesOption::All;
  Export(Path("out/m.bmp"), 3, all);
  // Frames 1 and 2 lie between the first two picks; frame 3 passes the second and reads the third line.
  EXPECT_EQ(QDir(Path("out")).entryList({QStringLiteral("m-*.jpg")}, QDir::Files, QDir::Name).size(), 2);
  EXPECT_EQ(QDir(Path("out")).entryList({QStringLiteral("m-*-0003.jpg")}, QDir::Files).size(), 0);
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("Line 3 of the pick file")))
      << dialogs->Errors[0].toStdString();
}

// The report picture of a frame writes that frame's own lowest, highest and mean temperature, also
// outside metro mode, whatever area was measured last.
TEST_F(ExportWindow, AReportPictureWritesTheFramesOwnTemperaturesNotThoseOfTheLastArea) {
  TCalidarix &w = Start();
  const QString film = Path("ramp.dtv");
  const std::vector<std::uint16_t> ramp{0, 1000, 2000, 3000, 4000, 5000, 6000, 7000};
  test::WriteFilm(film, 4, 2, {{ramp, 20.0f}, {ramp, 21.0f}}, {test::At10(5), test::At10(8)});
  dialogs->OpenAnswers.push_back({film});
  w.OpenSBClick();
  ASSERT_TRUE(w.ChangeFrame(2));
  ASSERT_FALSE(w.FMetroMode);
  // The left half measured last: 21 .. 26 degrees.
  TAreaRecord left;
  left.SetRect(TRect{0, 0, 1, 1});
  w.CountArray(left, false);
  ASSERT_LT(CurrentDTV->RawToTemperature(w.FMeasure.FAreaRawMax), 26.5);
  TPickTrack noPicks;
  const TMetroFrame frame = w.MetroReportFrame(noPicks);
  EXPECT_EQ(frame.FrameIndex, 2);
  EXPECT_NEAR(frame.MaxTemp, 28.0, 1e-3);
  EXPECT_NEAR(frame.MinTemp, 21.0, 1e-3);
  EXPECT_NEAR(frame.AvgTemp, 24.5, 1e-3);
  EXPECT_FALSE(frame.Pick.has_value());
}

TEST_F(ExportWindow, AFilmStopsAtThePictureThatCannotBeWrittenAndWritesNoneAfterIt) {
  TCalidarix &w = Start();
  CurrentDTV->FFileName = Film("film.dtv", 6, 10.0f);
  w.ChangeDTV(true);
  QDir().mkpath(Path("first"));
  Export(Path("first/report.jpg"), 2, Range("2", "5"));
  const QStringList names = QDir(Path("first")).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(names.size(), 4) << names.join(' ').toStdString();
  // A folder holds the name of the second frame's picture.
  QDir().mkpath(Path("out/") + names[1]);
  Export(Path("out/report.jpg"), 2, Range("2", "5"));
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains(names[1])) << dialogs->Errors[0].toStdString();
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files, QDir::Name), QStringList{names[0]});
}

// The film export lets the window's events run between its frames. A command given meanwhile waits for
// its end: a second export, a deletion of the frame shown (which would shift the frames still to be
// written under their numbers), a step to another file, Esc and closing the window. Every picture holds
// the frame its number names, and the film stays as it was.
TEST_F(ExportWindow, CommandsGivenWhileAFilmIsExportedWaitForItsEnd) {
  TCalidarix &w = Start();
  const QString film = Path("film.dtv");
  Thermogram("next.dtv", 50.0f);
  struct Case {
    const char *name;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"a second export", [&] { w.findChild<QToolButton *>(QStringLiteral("SaveBMPSB"))->click(); }},
      {"Del, confirmed",
       [&] {
         dialogs->ConfirmAnswers.push_back(true);
         test::PressKeyWithCodeInFocus(w, Qt::Key_Delete, KEY_DELETE);
       }},
      {"Page Down", [&] { test::PressKeyWithCodeInFocus(w, Qt::Key_PageDown, KEY_PAGEDOWN); }},
      {"Esc", [&] { test::PressKeyWithCodeInFocus(w, Qt::Key_Escape, KEY_ESC); }},
      {"closing the window", [&] { w.close(); }},
  };
  int run = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Film("film.dtv", 8, 10.0f);
    ASSERT_TRUE(w.OpenInView(film));
    dialogs->ConfirmAnswers.clear();
    const qsizetype asked = dialogs->SaveRequests.size();
    // The command comes once the export has loaded its first frame and lets events run.
    bool given = false;
    QString refusal; // what the window said to the command
    const int framesAsked = dialogs->FramesAsked;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
      if (!given && w.FBusyJob == QStringLiteral("the picture export") &&
          dialogs->FramesAsked > framesAsked) {
        given = true;
        w.FStatusNotice.clear();
        c.command();
        refusal = w.FStatusNotice;
      }
    });
    poll.start();
    const QString folder = QStringLiteral("run%1").arg(run++);
    QDir().mkpath(Path(folder.toStdString()));
    TFramesChoice all;
    all.Option = TFramesOption::All;
    Export(Path(folder.toStdString()) + QStringLiteral("/f.gif"), 4, all);
    poll.stop();
    ASSERT_TRUE(given) << "the export let no events run";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs->SaveRequests.size(), asked + 1) << "one export asked for its file";
    EXPECT_TRUE(refusal.contains(QStringLiteral("not now, the picture export is running")))
        << refusal.toStdString();
    EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
    dialogs->Errors.clear();
    const auto readBack = [&] {
      ASSERT_EQ(test::ReadSavedFrames(film).size(), 8u) << "the film keeps its frames";
      const QStringList pictures = QDir(Path(folder.toStdString())).entryList(QDir::Files, QDir::Name);
      ASSERT_EQ(pictures.size(), 8) << pictures.join(' ').toStdString();
      for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w.OpenInView(film));
        ASSERT_TRUE(w.ChangeFrame(k));
        ExpectGifOfTheFrameShown(Path(folder.toStdString()) +
                                 QStringLiteral("/f%1.gif").arg(k, 4, 10, QLatin1Char('0')));
      }
    };
    readBack();
    if (!w.isVisible())
      ShowWindow();
  }
}

// A film playing stands still while its frames are chosen and written, each picture holding the frame
// its number names, and plays on afterwards.
TEST_F(ExportWindow, AFilmPlayingStandsStillWhileItIsExportedAndPlaysOnAfterwards) {
  TCalidarix &w = Start();
  const QString film = Film("film.dtv", 6, 10.0f);
  ASSERT_TRUE(w.OpenInView(film));
  test::PressKeyWithCodeInFocus(w, Qt::Key_Right, KEY_RIGHT, Qt::AltModifier); // as fast as it can
  ASSERT_TRUE(w.FKeys.FilmTimer->isActive());
  const auto stepsOn = [&] {
    const int from = CurrentDTV->FFrameIndex;
    const QDeadlineTimer deadline(10000);
    while (CurrentDTV->FFrameIndex == from && !deadline.hasExpired())
      QTest::qWait(5);
    return CurrentDTV->FFrameIndex != from;
  };
  ASSERT_TRUE(stepsOn());
  // The user takes a moment over each dialog.
  dialogs->WhileOpen = [] { QTest::qWait(100); };
  QDir().mkpath(Path("out"));
  TFramesChoice all;
  all.Option = TFramesOption::All;
  Export(Path("out/f.gif"), 4, all);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join(';').toStdString();
  EXPECT_TRUE(w.FKeys.FilmTimer->isActive()) << "the playback was not stopped";
  EXPECT_TRUE(stepsOn()) << "the playback goes on";
  w.FKeys.FilmTimer->stop();
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(w.ChangeFrame(k));
    ExpectGifOfTheFrameShown(Path("out/f%1.gif").arg(k, 4, 10, QLatin1Char('0')));
  }
}

TEST_F(ExportWindow, CancelledOrBadFrameChoicesWriteNothing) {
  TCalidarix &w = Start();
  CurrentDTV->FFileName = Film("film.dtv", 4, 10.0f);
  w.ChangeDTV(true);
  Export(Path("x.jpg"), 1); // no answer in the frames dialog: cancelled
  EXPECT_EQ(dialogs->FramesAsked, 1);
  TFramesChoice zero;
  zero.Option = TFramesOption::Every;
  zero.EveryStep = QStringLiteral("0");
  Export(Path("x.jpg"), 1, zero);
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("at least 1")));
  EXPECT_TRUE(Files(QStringLiteral("x*")).isEmpty());
  Export(QString(), 1); // a cancelled save dialog does not even ask for frames
  EXPECT_EQ(dialogs->FramesAsked, 2);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  // A film whose file went away is not exported as demo frames.
  QFile::remove(Path("film.dtv"));
  TFramesChoice all;
  Export(Path("x.jpg"), 1, all);
  ASSERT_EQ(dialogs->Errors.size(), 2);
  EXPECT_TRUE(dialogs->Errors[1].contains(QStringLiteral("no longer"))) << dialogs->Errors[1].toStdString();
  EXPECT_TRUE(Files(QStringLiteral("x*")).isEmpty());
}

TEST_F(ExportWindow, TheCompanionPhotoFillsItsBoxOnlyWhenThereIsOne) {
  TCalidarix &w = Start();
  ASSERT_NE(w.PhotoPB, nullptr);
  EXPECT_FALSE(w.PhotoPB->isVisible());
  w.PhotoPB->show();
  QApplication::processEvents();
  w.PhotoPBPaint();
  EXPECT_TRUE(w.PhotoPB->Picture.isNull());
  w.FExportState.CompanionPhoto = QImage(4, 3, QImage::Format_RGB32);
  w.FExportState.CompanionPhoto.fill(Qt::green);
  w.PhotoPBPaint();
  EXPECT_EQ(w.PhotoPB->Picture.size(), w.PhotoPB->size());
  EXPECT_EQ(w.PhotoPB->Picture.pixel(w.PhotoPB->width() - 1, w.PhotoPB->height() - 1), qRgb(0, 255, 0));
  EXPECT_EQ(w.PhotoPB->size(), w.ImagePanel->contentsRect().size()); // over the whole panel
}

TEST_F(ExportWindow, AWriteFailureIsShown) {
  Start();
  Export(Path("no/such/folder/x.jpg"), 1);
  ASSERT_EQ(dialogs->Errors.size(), 1);
  EXPECT_TRUE(dialogs->Errors[0].contains(QStringLiteral("x.jpg")));
}

} // namespace
} // namespace calidarix
