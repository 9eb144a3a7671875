// The thumbnail grid over the image area: showing and leaving it, the focus reading its file, leaving
// it without a choice, marks, deleting marked files, the scan's Tab, the big Previous and Next buttons,
// and a large folder.

#include "mainwindow/file_list.h"
#include "mainwindow/partial_film.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/path_text.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/text_recorder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <linux/input-event-codes.h>

namespace calidarix {
namespace {

class Thumbnails : public test::FileWindow {
protected:
  // n thermograms t00.dtv, t01.dtv ... whose Offset is their number; the comment names them.
  QStringList Folder(int n) {
    QStringList names;
    for (int i = 0; i < n; ++i) {
      const std::string name = QStringLiteral("t%1.dtv").arg(i, 2, 10, QLatin1Char('0')).toStdString();
      names << Thermogram(name, static_cast<float>(i));
    }
    return names;
  }

  TCalidarix &StartIn(const QStringList &files) {
    TCalidarix &w = Start();
    w.FOpenDirectory = Path("");
    if (!files.isEmpty()) {
      EXPECT_TRUE(w.OpenInView(files.front()));
    }
    return w;
  }

  void Press(TCalidarix &w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    w.MultyDGKeyDown(key, modifiers);
    w.MultyDGKeyUp(key);
  }

  // A key typed into the grid, which has the keyboard while it is shown.
  static void Key(TCalidarix &w, int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier);
      QApplication::sendEvent(w.MultyDG, &event);
    }
  }

  void RightClick(TCalidarix &w, int column, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const int x = column * w.MultyDG->DefaultColWidth() + 5;
    const int y = row * w.MultyDG->DefaultRowHeight() + 5;
    w.MultyDGMouseDown(Qt::RightButton, x, y, modifiers);
  }
};

// A file whose name is not UTF-8 goes by one spelling: under the image, in the caption and in its
// cell of the grid.
TEST_F(Thumbnails, ANameThatIsNotUtf8IsSpelledAlikeUnderTheImageAndInTheGrid) {
  Thermogram("b.dtv", 2.0f);
  Thermogram("c.dtv", 1.0f);
  const std::string latin1 = (dir.path() / std::string("caf\xE9_latin1.dtv")).string();
  std::filesystem::rename(dir.file("c.dtv"), latin1);
  TCalidarix &w = StartIn({PathTextFromNative(QByteArray::fromStdString(latin1))});
  ASSERT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 1.0f);
  const QString named = w.FileNameLabel->text();
  EXPECT_EQ(named, QStringLiteral("caf%E9_latin1"));
  EXPECT_EQ(w.windowTitle(), w.FBaseCaption + " [" + Path("") + "]");

  w.Multy1->trigger();
  ASSERT_TRUE(w.MultyDG->isVisible());
  ASSERT_EQ(FileList.size(), 2);
  test::TextRecorder grid(w.MultyDG->size());
  w.MultyDG->render(&grid);
  ASSERT_TRUE(grid.Texts().contains("b")) << grid.Texts().join('|').toStdString();
  EXPECT_TRUE(grid.Texts().contains(named)) << grid.Texts().join('|').toStdString();
  for (const QString &text : grid.Texts())
    EXPECT_TRUE(text == "b" || text == named) << text.toStdString();

  // Del on its cell asks by the same spelling, in the file's own folder; No keeps it.
  Key(w, Qt::Key_Right);
  ASSERT_EQ(FocusedThumbEntry(w.FFilms.FThumb), 1);
  Key(w, Qt::Key_Delete);
  ASSERT_EQ(dialogs->Questions.size(), 1);
  EXPECT_EQ(dialogs->Questions[0], "Delete file:\n" + Path("caf%E9_latin1.dtv") + "?");
  EXPECT_TRUE(std::filesystem::exists(latin1));
}

TEST_F(Thumbnails, TabShowsTheGridAndEnterLeavesItOnTheFileFocusedLast) {
  const QStringList files = Folder(6);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  ASSERT_TRUE(w.MultyDG->isVisible());
  EXPECT_TRUE(w.Multy1->isChecked());
  EXPECT_EQ(w.MultyDG->geometry(), w.ImagePanel->rect());
  EXPECT_EQ(w.FFilms.MultyIL.Count(), 6);
  EXPECT_EQ(CurrentDTV->FFileName, files[0]);

  Press(w, Qt::Key_Right);
  Press(w, Qt::Key_Down); // row 1, column 1: entry 5
  EXPECT_EQ(FocusedThumbEntry(w.FFilms.FThumb), 5);
  EXPECT_EQ(w.FFilms.FocusFile, files[5]);
  EXPECT_FALSE(w.FFilms.FocusPicture.isNull());
  EXPECT_EQ(CurrentDTV->FFileName, files[0]) << "the file shown stays until one is chosen";
  ASSERT_NE(w.KeyLabel, nullptr);
  EXPECT_EQ(w.KeyLabel->text(), QString::number(Qt::Key_Down));

  Press(w, Qt::Key_Return);
  EXPECT_FALSE(w.MultyDG->isVisible());
  EXPECT_FALSE(w.Multy1->isChecked());
  EXPECT_EQ(CurrentDTV->FFileName, files[5]);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_EQ(w.FileNameLabel->text(), "t05");

  // The menu item shows it again, from the same place; the thumbnails are not made again.
  w.Multy1->trigger();
  EXPECT_TRUE(w.MultyDG->isVisible());
  EXPECT_EQ(FocusedThumbEntry(w.FFilms.FThumb), 5);
  EXPECT_EQ(w.FFilms.MultyIL.Count(), 6);
  w.MultyDGDblClick();
  EXPECT_FALSE(w.MultyDG->isVisible());
}

TEST_F(Thumbnails, LeavingWithoutChoosingAFileKeepsTheFileFrameAndMarkers) {
  // The film sorts first, so the grid opens with the focus on it.
  const QString film = Film("a_film.dtv", 30, 0.0f);
  const QStringList files = Folder(3);
  TCalidarix &w = StartIn({film});
  ASSERT_TRUE(w.ChangeFrame(25));
  TAreaRecord area;
  area.SetRect(TRect{1, 0, 3, 1});
  w.FMarkers.FCurrentArea = area;
  w.FMarkers.FProfileLine = TLineRecord{0, 0, 3, 1};
  ASSERT_TRUE(w.AddPoint(2, 1, false));
  const TMarkerLists markers = w.FMarkers;
  const auto unchanged = [&](const char *after) {
    SCOPED_TRACE(after);
    EXPECT_FALSE(w.MultyDG->isVisible());
    EXPECT_EQ(CurrentDTV->FFileName, film);
    EXPECT_EQ(CurrentDTV->FFrameIndex, 25);
    EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 24.0f);
    EXPECT_EQ(w.FrameLabel->text(), "25");
    EXPECT_EQ(w.FMarkers.FCurrentArea.Rect(), markers.FCurrentArea.Rect());
    EXPECT_EQ(w.FMarkers.FProfileLine, markers.FProfileLine);
    EXPECT_EQ(w.FMarkers.FPoints.size(), markers.FPoints.size());
  };

  w.TabExecute();
  ASSERT_TRUE(w.MultyDG->isVisible());
  Key(w, Qt::Key_Escape);
  unchanged("Tab, Esc");

  // Looking at another file and giving up.
  w.TabExecute();
  Key(w, Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[0]);
  Key(w, Qt::Key_Escape);
  unchanged("Tab, Right, Esc");

  // Enter on the file shown is no new choice either.
  w.TabExecute();
  Key(w, Qt::Key_Left);
  ASSERT_EQ(w.FFilms.FocusFile, film);
  Key(w, Qt::Key_Return);
  unchanged("Tab, Enter on the same file");

  // Another file chosen opens at frame 1, without the film's markers.
  w.TabExecute();
  Key(w, Qt::Key_Right);
  Key(w, Qt::Key_Return);
  EXPECT_EQ(CurrentDTV->FFileName, files[0]);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1);
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
  EXPECT_TRUE(w.FMarkers.FCurrentArea.IsEmpty());
}

// A file chosen in the grid that can no longer be read leaves the film shown under its own name, on its
// frame, with its markers; the reason is over the image.
TEST_F(Thumbnails, ChoosingAFileThatCannotBeReadKeepsTheFileShown) {
  const QString film = Film("a_film.dtv", 30, 0.0f);
  const QStringList files = Folder(3);
  TCalidarix &w = StartIn({film});
  ASSERT_TRUE(w.ChangeFrame(25));
  ASSERT_TRUE(w.AddPoint(2, 1, false));
  const QString caption = w.windowTitle();
  w.TabExecute();
  Key(w, Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[0]);
  test::WriteFile(dir.file("t00.dtv"), {'g', 'o', 'n', 'e'});
  w.FStatusNotice.clear();
  Key(w, Qt::Key_Return);
  EXPECT_FALSE(w.MultyDG->isVisible());
  EXPECT_EQ(CurrentDTV->FFileName, film);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 25);
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 24.0f);
  EXPECT_EQ(w.FrameLabel->text(), "25");
  EXPECT_EQ(w.FileNameLabel->text(), "a_film");
  EXPECT_EQ(w.windowTitle(), caption);
  EXPECT_EQ(w.FMarkers.FPoints.size(), 1u);
  EXPECT_TRUE(w.FStatusNotice.contains("t00.dtv")) << w.FStatusNotice.toStdString();
  // The next step goes on from the frame shown.
  ASSERT_TRUE(w.ChangeFrame(26));
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 25.0f);
}

// The figures under the grid are the focused file's, and so are the name beside them and the caption;
// leaving the grid without a choice names the file shown again. The keys go to the focused widget.
TEST_F(Thumbnails, TheFileNameLabelNamesTheFocusedFileWithItsFigures) {
  const QStringList files = Folder(3); // their hottest pixels: 10, 11 and 12 degrees
  TCalidarix &w = StartIn({files[1]});
  const QString caption = w.windowTitle();
  const auto key = [&w](Qt::Key k) {
    QWidget *focus = w.focusWidget();
    QTest::keyClick(focus ? focus : &w, k);
  };
  const auto named = [&](const char *name, const char *hottest) {
    EXPECT_EQ(w.FileNameLabel->text().toStdString(), name);
    EXPECT_EQ(w.FMeasure.MaxLabel->text().toStdString(), hottest);
    EXPECT_EQ(w.windowTitle(), caption);
  };
  named("t01", "11.00");

  key(Qt::Key_Tab);
  ASSERT_TRUE(w.MultyDG->isVisible());
  ASSERT_EQ(w.FFilms.FocusFile, files[0]);
  named("t00", "10.00");
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[2]);
  named("t02", "12.00");

  key(Qt::Key_Escape);
  ASSERT_FALSE(w.MultyDG->isVisible());
  EXPECT_EQ(CurrentDTV->FFileName, files[1]);
  named("t01", "11.00");
}

// Past the last file the cells are empty; the focus goes there too, but an empty cell reads no file:
// the labels go on naming the file focused last, and Enter opens that one. Every label under the grid
// names the focused file: its frames and its date as well.
TEST_F(Thumbnails, AnEmptyCellKeepsTheFileFocusedLastAndEveryLabelNamesIt) {
  QStringList files = Folder(3);
  files << Film("t03.dtv", 3, 3.0f);
  for (qsizetype i = 0; i < files.size(); ++i)
    ASSERT_TRUE(
        SetFileModificationTime(files[i], QDateTime(QDate(2020, 1, 1 + static_cast<int>(i)), QTime(10, 0))));
  TCalidarix &w = StartIn({files[0]});
  const auto key = [&w](Qt::Key k) {
    QWidget *focus = w.focusWidget();
    QTest::keyClick(focus ? focus : &w, k);
  };
  key(Qt::Key_Tab);
  ASSERT_TRUE(w.MultyDG->isVisible());
  for (int i = 0; i < 2; ++i)
    key(Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[2]);
  EXPECT_EQ(w.FrameRealDateLabel->text(), ShortDateText(QDate(2020, 1, 3)));
  EXPECT_EQ(w.FramesLabel->text(), "1");
  key(Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[3]);
  EXPECT_EQ(w.FileNameLabel->text(), "t03");
  EXPECT_EQ(w.FramesLabel->text(), "3");
  EXPECT_EQ(w.FrameLabel->text(), "1");
  EXPECT_EQ(w.FrameRealDateLabel->text(), ShortDateText(QDate(2020, 1, 4)));

  key(Qt::Key_Down); // the four files fill one row: the cell below is empty
  EXPECT_EQ(w.FFilms.FThumb.FocusRow, 1);
  EXPECT_EQ(FocusedThumbEntry(w.FFilms.FThumb), 7);
  EXPECT_EQ(w.FFilms.FocusFile, files[3]);
  EXPECT_EQ(w.FileNameLabel->text(), "t03");
  EXPECT_EQ(w.FramesLabel->text(), "3");
  // A click puts the focus on an empty cell as well.
  const QPoint emptyCell(2 * w.MultyDG->DefaultColWidth() + 5, 2 * w.MultyDG->DefaultRowHeight() + 5);
  QTest::mouseClick(w.MultyDG, Qt::LeftButton, Qt::NoModifier, emptyCell);
  EXPECT_EQ(w.FFilms.FThumb.FocusColumn, 2);
  EXPECT_EQ(w.FFilms.FThumb.FocusRow, 2);
  EXPECT_EQ(w.FFilms.FocusFile, files[3]);

  key(Qt::Key_Return);
  EXPECT_FALSE(w.MultyDG->isVisible());
  EXPECT_EQ(CurrentDTV->FFileName, files[3]);
}

// F2 and the Save button write a file into the folder on show; the grid, shown again, holds it.
TEST_F(Thumbnails, AFileSavedIntoTheFolderShownIsInTheGridWhenItIsShownAgain) {
  SetClockForTests(QDateTime(QDate(2024, 5, 31), QTime(9, 5, 7)));
  std::filesystem::create_directories(dir.path() / "DATABASE.KVD" / "24-05-31.KVD");
  const QString first = Thermogram("DATABASE.KVD/24-05-31.KVD/08_00_00.dtv", 1.0f);
  TCalidarix &w = Start();
  dialogs->OpenAnswers.push_back({first});
  w.OpenSBClick();
  const auto key = [&w](Qt::Key k) {
    QWidget *focus = w.focusWidget();
    QTest::keyClick(focus ? focus : &w, k);
  };
  key(Qt::Key_Tab);
  ASSERT_TRUE(w.MultyDG->isVisible());
  ASSERT_EQ(FileList.size(), 1);
  key(Qt::Key_Escape);
  ASSERT_FALSE(w.MultyDG->isVisible());

  test::PressKeyWithCodeInFocus(w, Qt::Key_F2, KEY_F2);
  SetClockForTests(QDateTime(QDate(2024, 5, 31), QTime(9, 5, 8)));
  QTest::mouseClick(w.findChild<QToolButton *>("SaveSB"), Qt::LeftButton);
  ASSERT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("; ").toStdString();

  key(Qt::Key_Tab);
  ASSERT_TRUE(w.MultyDG->isVisible());
  EXPECT_EQ(FileList.size(), 3);
  EXPECT_EQ(w.FFilms.MultyIL.Count(), 3);
}

TEST_F(Thumbnails, TheFileShownDeletedFromTheGridGivesWayToTheFocusedOne) {
  const QStringList files = Folder(3);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  dialogs->ConfirmAnswers = {true};
  Key(w, Qt::Key_Delete); // the focused file, which is the one shown
  ASSERT_EQ(w.FFilms.FocusFile, files[1]);
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(CurrentDTV->FFileName, files[1]);
}

TEST_F(Thumbnails, PreviousAndNextPageTheGridAndFoldTheToolPanels) {
  const QStringList files = Folder(20);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  w.PalToolPanel->show();
  w.NextPanelClick();
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 1) << "as PgDn: 20 files, 4 columns";
  EXPECT_EQ(w.FFilms.FocusFile, files[4]);
  EXPECT_FALSE(w.PalToolPanel->isVisible());
  EXPECT_EQ(CurrentDTV->FFileName, files[0]) << "no file was stepped to";
  w.PalToolPanel->show();
  w.PrevPanelClick();
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 0);
  EXPECT_EQ(w.FFilms.FocusFile, files[0]);
  EXPECT_FALSE(w.PalToolPanel->isVisible());
  EXPECT_TRUE(w.MultyDG->isVisible());

  // Without the grid they step through the list.
  Key(w, Qt::Key_Escape);
  w.NextPanelClick();
  EXPECT_EQ(CurrentDTV->FFileName, files[1]);
  w.PrevPanelClick();
  EXPECT_EQ(CurrentDTV->FFileName, files[0]);
}

// From a later page Previous goes back one page, not to the top.
TEST_F(Thumbnails, PreviousPagesBackOnePageFromALaterRow) {
  const QStringList files = Folder(48); // 12 rows of 4
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  w.NextPanelClick();
  w.NextPanelClick();
  ASSERT_EQ(w.FFilms.FThumb.FThumbTopRow, 8) << "the last page: 12 rows, 4 shown";
  ASSERT_EQ(w.FFilms.FocusFile, files[32]);
  w.PrevPanelClick();
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 4);
  EXPECT_EQ(w.FFilms.FocusFile, files[16]);
  w.PrevPanelClick();
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 0);
  EXPECT_EQ(w.FFilms.FocusFile, files[0]);
  EXPECT_TRUE(w.MultyDG->isVisible());
  EXPECT_EQ(CurrentDTV->FFileName, files[0]) << "no file was stepped to";
}

TEST_F(Thumbnails, PaintingDrawsWhatIsReadyAndNeverReadsAFile) {
  const QStringList files = Folder(3);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  Press(w, Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[1]);
  const QImage focused = w.FFilms.FocusPicture;
  ASSERT_EQ(focused.size(), QSize(4, 2));
  // The file changes on disk: a paint shows the picture already made and reads nothing.
  Thermogram("t01.dtv", 50.0f, 8, 4);
  const QImage shot = w.MultyDG->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  EXPECT_EQ(w.FFilms.FocusPicture, focused);
  // The next focus change reads it, and the next page rendering makes its thumbnail again.
  Press(w, Qt::Key_Left);
  Press(w, Qt::Key_Right);
  EXPECT_EQ(w.FFilms.FocusPicture.size(), QSize(8, 4));
  Press(w, Qt::Key_Return);
  EXPECT_FLOAT_EQ(CurrentDTV->FHeader.Offset, 50.0f);
}

TEST_F(Thumbnails, MarksBySpaceAndTheRightButton) {
  const QStringList files = Folder(6);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  Press(w, Qt::Key_Space);
  RightClick(w, 2, 0);
  RightClick(w, 1, 1);
  EXPECT_EQ(FileMarks, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1}));
  RightClick(w, 1, 1); // again: unmarked
  RightClick(w, 3, 3); // below the last thumbnail: nothing
  EXPECT_EQ(FileMarks, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0}));
  RightClick(w, 0, 0, Qt::AltModifier);
  EXPECT_EQ(FileMarks, std::vector<std::uint8_t>(6, 0));
}

TEST_F(Thumbnails, DeleteTheMarkedFilesOrTheFocusedOne) {
  const QStringList files = Folder(6);
  test::WriteText(dir.file("t02.dti"), "[PALETTE]\n");
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  for (int column : {1, 2, 3})
    RightClick(w, column, 0);
  dialogs->ConfirmAnswers = {false};
  Press(w, Qt::Key_Delete);
  EXPECT_EQ(dialogs->Questions, QStringList{"Delete 3 file(s)?"});
  EXPECT_EQ(FileList.size(), 6);
  dialogs->ConfirmAnswers = {true};
  Press(w, Qt::Key_Delete);
  EXPECT_EQ(FileList, (QStringList{files[0], files[4], files[5]}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("t02.dti"))); // the sidecar went with its image
  EXPECT_TRUE(w.MultyDG->isVisible());
  EXPECT_EQ(FileMarks, std::vector<std::uint8_t>(3, 0));

  // Nothing marked: the focused file, by its own question.
  Press(w, Qt::Key_Right);
  ASSERT_EQ(w.FFilms.FocusFile, files[4]);
  dialogs->ConfirmAnswers = {true};
  Press(w, Qt::Key_Delete);
  EXPECT_EQ(dialogs->Questions.last(), "Delete file:\n" + files[4] + "?");
  EXPECT_EQ(FileList, (QStringList{files[0], files[5]}));
  EXPECT_EQ(w.FFilms.FocusFile, files[5]); // the focus now rests on the next file
}

TEST_F(Thumbnails, ColumnsAndPagesMoveTheFocusedFile) {
  const QStringList files = Folder(20);
  TCalidarix &w = StartIn(files);
  w.TabExecute();
  Press(w, Qt::Key_PageDown); // 20 files, 4 columns: rows 1 .. 4
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 1);
  EXPECT_EQ(w.FFilms.FocusFile, files[4]);
  EXPECT_EQ(w.MultyDG->ScrollBar->value(), 1);
  EXPECT_EQ(w.MultyDG->ScrollBar->maximum(), 1);
  Press(w, Qt::Key_Equal); // plus: 5 columns, from the top
  EXPECT_EQ(w.FFilms.FThumb.FThumbColumns, 5);
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 0);
  EXPECT_EQ(w.MultyDG->DefaultColWidth(), std::max(w.MultyDG->CellsArea().width() / 5, 1));
  EXPECT_EQ(w.FFilms.FocusFile, files[0]);
  w.MultyDGMouseWheelDown();
  EXPECT_EQ(w.FFilms.FocusFile, files[5]);
  // The scroll bar moves the page too.
  w.MultyDG->ScrollBar->setValue(0);
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 0);
}

TEST_F(Thumbnails, TabWhileScanningLocksTheFixedRangeInstead) {
  const QStringList files = Folder(2);
  TCalidarix &w = StartIn(files);
  w.FRegistrySettings.FixedMin = 18.0;
  w.FRegistrySettings.FixedMax = 42.0;
  fakes.acquisition->scanRunning = true;
  w.TabExecute();
  EXPECT_FALSE(w.MultyDG->isVisible());
  EXPECT_TRUE(w.LockSB->isChecked());
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 18.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 42.0);
}

TEST_F(Thumbnails, AThousandFilesOpenWithoutReadingThemAll) {
  const QString first = Thermogram("f0000.dtv", 1.0f, 64, 48);
  for (int i = 1; i < 1000; ++i)
    std::filesystem::copy_file(
        dir.file("f0000.dtv"),
        dir.file(QStringLiteral("f%1.dtv").arg(i, 4, 10, QLatin1Char('0')).toStdString()));
  TCalidarix &w = StartIn({first});
  w.TabExecute();
  EXPECT_EQ(FileList.size(), 1000);
  EXPECT_EQ(w.FFilms.MultyIL.Count(), 16);
  Press(w, Qt::Key_End); // no command
  for (int i = 0; i < 30; ++i)
    Press(w, Qt::Key_PageDown);
  EXPECT_EQ(w.FFilms.FThumb.FThumbTopRow, 120);
  EXPECT_LE(w.FFilms.MultyIL.Count(), 512 + 16);
}

} // namespace
} // namespace calidarix
