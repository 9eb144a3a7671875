// The film review window: alarms, filter and check boxes, counters, the safe confirmation, comments,
// and its link to the main window (processing a film, picking rows, stepping frames).

#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/film_fixture.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/mainwindow/warm_film_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <linux/input-event-codes.h>
#include <string>
#include <utility>

namespace calidarix {
namespace {

using test::At10;

void EnterAlarm(QLineEdit *edit, const QString &text) {
  edit->setText(text);
  test::TypeKey(edit, Qt::Key_Return);
}

class FilmReview : public test::FileWindow {
protected:
  void SetUp() override {
    test::FileWindow::SetUp();
    form = std::make_unique<TFilmProcessForm>();
    FilmProcessForm = form.get();
  }
  void TearDown() override {
    FilmProcessForm = nullptr;
    form.reset();
    test::FileWindow::TearDown();
  }

  // Records of five frames whose lowest temperatures are 19.9, 20.0, 25.0, 18.0 and 20.1 and whose
  // highest are 30, 41, 30, 45, 30.
  void FiveRecords() {
    const float lows[] = {19.9f, 20.0f, 25.0f, 18.0f, 20.1f};
    const float highs[] = {30.0f, 41.0f, 30.0f, 45.0f, 30.0f};
    CurrentDTV->FFilmProcessTable.clear();
    for (int i = 0; i < 5; ++i) {
      TFilmProcessTable row;
      row.FrameNo = i + 1;
      row.MinTemp = lows[i];
      row.MaxTemp = highs[i];
      row.MeanTemp = 25.0f;
      row.Picket = 12;
      row.Metres = 40 + i;
      CurrentDTV->FFilmProcessTable.push_back(row);
    }
    form->TableFill();
  }

  QStringList Column0() const {
    QStringList numbers;
    for (int row = 1; row < form->RowCount(); ++row)
      numbers << form->CellText(0, row);
    return numbers;
  }

  // A processed film of six frames in the main window, its review window shown.
  QString ProcessedFilm(TCalidarix &w) {
    const QString film = Path("run.dtv");
    test::WriteFilm(film, 3, 2, test::NumberedFrames(6, 3, 2),
                    {At10(-1), At10(0), At10(5), At10(10), At10(15), At10(25)});
    test::WriteText(dir.file("run.dtv.sin"), "T: 10:00:00.000 P: 0012+40 N: abc V: 7\r\n"
                                             "T: 10:00:20.000 P: 13+5 N: bridge V: -2\r\n");
    EXPECT_TRUE(w.OpenInView(film));
    w.ProcessFilm();
    return film;
  }

  // Alt+Enter as the keyboard delivers it: to the main window's focus widget, or to the window itself
  // while none of its children holds the focus.
  static void AltEnter(TCalidarix &w) {
    QWidget *focused = w.focusWidget() ? w.focusWidget() : &w;
    test::PressKeyWithCode(*focused, Qt::Key_Return, KEY_ENTER, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::AltModifier,
                      static_cast<quint32>(KEY_ENTER + 8), 0, 0);
    QApplication::sendEvent(focused, &release);
  }

  // Types an alarm temperature into an emptied edit key by key and ends it with Enter.
  static void TypeAlarm(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    test::TypeKey(edit, Qt::Key_Backspace, QStringLiteral("\b"));
    for (const QChar c : text)
      test::TypeKey(edit, c == QLatin1Char('.') ? Qt::Key_Period : Qt::Key_0 + (c.unicode() - '0'),
                    QString(c));
    test::TypeKey(edit, Qt::Key_Return);
  }

  static void ClickCentre(QWidget *widget) {
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }

  // Every header and cell text of the grid fits the room the style gives it: a header's label area,
  // a cell's text area less the style's text margins (both as the style draws them, which cuts a text
  // with "…" when it does not fit), and for a frame marked safe the mark painted 2 pixels in.
  void ExpectEveryTextFits() {
    QTableWidget *grid = form->FilmProcessGrid;
    QHeaderView *header = grid->horizontalHeader();
    QStyle *style = grid->style();
    const QFontMetricsF cellMetrics(grid->font());
    const QFontMetricsF headerMetrics(header->font());
    for (int c = 0; c < grid->columnCount(); ++c) {
      QStyleOptionHeader option;
      option.initFrom(header);
      option.section = c;
      option.orientation = Qt::Horizontal;
      option.text = grid->horizontalHeaderItem(c)->text();
      option.rect = QRect(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
      const QRect label = style->subElementRect(QStyle::SE_HeaderLabel, &option, header);
      EXPECT_LE(headerMetrics.horizontalAdvance(option.text), label.width()) << option.text.toStdString();
    }
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int row = 0; row < grid->rowCount(); ++row) {
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QModelIndex index = grid->model()->index(row, c);
        QStyleOptionViewItem option;
        option.initFrom(grid);
        option.rect = grid->visualRect(index);
        option.font = grid->font();
        option.fontMetrics = grid->fontMetrics();
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = index.data().toString();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, grid);
        EXPECT_LE(cellMetrics.horizontalAdvance(option.text), text.width() - 2 * margin)
            << "row " << row << " column " << c << ": " << option.text.toStdString();
      }
      const int record = form->RecordOfRow(row + 1);
      if (record >= 0 && Records()[static_cast<std::size_t>(record)].MarkedSafe) {
        EXPECT_LE(2 + cellMetrics.horizontalAdvance(QStringLiteral("БЕЗОПАСНО")),
                  grid->visualRect(grid->model()->index(row, 6)).width());
      }
    }
  }

  std::vector<TFilmProcessTable> &Records() const { return CurrentDTV->FFilmProcessTable; }

  std::unique_ptr<TFilmProcessForm> form;
};

TEST_F(FilmReview, TheLowerAlarmFiltersTheFramesBelowItAndIsCounted) {
  Start();
  FiveRecords();
  EXPECT_EQ(Column0(), (QStringList{"0001", "0002", "0003", "0004", "0005"}));
  EXPECT_EQ(form->CellText(2, 1), "12пк+40м");
  EXPECT_EQ(form->CellText(3, 1), "19.9");
  EXPECT_FALSE(form->MinCB->isEnabled());
  EXPECT_FALSE(form->SafeBtn->isVisibleTo(form.get()));

  EnterAlarm(form->MinEdit, "20");
  EXPECT_TRUE(form->FMinAlarmOn);
  EXPECT_DOUBLE_EQ(form->FMinAlarm, 20.0);
  EXPECT_TRUE(form->MinCB->isEnabled());
  EXPECT_TRUE(form->SafeBtn->isVisibleTo(form.get()));
  EXPECT_EQ(form->MinEdit->palette().color(QPalette::Base), QColor(238, 238, 255));
  EXPECT_EQ(form->MinEdit->selectedText(), "20");

  form->FilterCB->setCurrentIndex(1);
  form->FilterCBChange();
  EXPECT_EQ(Column0(), (QStringList{"0001", "0004"})); // 20.0 itself is no alarm
  EXPECT_TRUE(form->MinCB->isChecked());
  EXPECT_EQ(form->FramesLabel->text(), "5");
  EXPECT_EQ(form->AlMinLabel->text(), "2");
  EXPECT_EQ(form->AlarmsLabel->text(), "2");
  EXPECT_EQ(form->AlMaxLabel->text(), "0");
  EXPECT_EQ(form->AlUnattended->text(), "2");

  // Typing drops everything but digits, "-" and the decimal point, which a comma types as well.
  for (const QStringList &typed :
       {QStringList{"4", "a", "0", ".", "5"}, QStringList{"4", "a", "0", ",", "5"}}) {
    form->MaxEdit->clear();
    form->MaxEdit->setFocus();
    for (const QString &c : typed)
      test::TypeKey(form->MaxEdit, c == "a" ? Qt::Key_A : c == "," ? Qt::Key_Comma : Qt::Key_0, c);
    EXPECT_EQ(form->MaxEdit->text(), "40.5") << typed.join(QString()).toStdString();
  }
}

TEST_F(FilmReview, FilterEntriesAndCheckBoxesFollowEachOther) {
  Start();
  FiveRecords();
  EnterAlarm(form->MinEdit, "20");
  EnterAlarm(form->MaxEdit, "40");
  form->MaxCB->click(); // only the upper box
  EXPECT_EQ(form->FilterCB->currentIndex(), 2);
  EXPECT_EQ(Column0(), (QStringList{"0002", "0004"}));
  // Picking "below" while only the upper box is checked checks the lower one: both alarms show.
  form->FilterCB->setCurrentIndex(1);
  form->FilterCBChange();
  EXPECT_TRUE(form->MinCB->isChecked());
  EXPECT_TRUE(form->MaxCB->isChecked());
  EXPECT_EQ(form->FilterCB->currentIndex(), 3);
  EXPECT_EQ(form->FilterCB->currentText(), "Все превышения ");
  EXPECT_EQ(Column0(), (QStringList{"0001", "0002", "0004"}));
  EXPECT_EQ(form->AlarmsLabel->text(), "3"); // frame 4 breaks both and counts once
  // With both checked, "below" changes neither box and shows the lower alarm's rows.
  form->FilterCB->setCurrentIndex(1);
  form->FilterCBChange();
  EXPECT_TRUE(form->MinCB->isChecked());
  EXPECT_TRUE(form->MaxCB->isChecked());
  EXPECT_EQ(Column0(), (QStringList{"0001", "0004"}));
  // "None" clears both.
  form->FilterCB->setCurrentIndex(0);
  form->FilterCBChange();
  EXPECT_FALSE(form->MinCB->isChecked());
  EXPECT_FALSE(form->MaxCB->isChecked());
  EXPECT_EQ(Column0().size(), 5);
}

TEST_F(FilmReview, EmptyingAnAlarmAndANumberThatIsNone) {
  Start();
  FiveRecords();
  EnterAlarm(form->MinEdit, "20");
  form->MinCB->click();
  EnterAlarm(form->MinEdit, "");
  EXPECT_FALSE(form->FMinAlarmOn);
  EXPECT_FALSE(form->SafeBtn->isVisibleTo(form.get()));
  EXPECT_FALSE(form->MinCB->isEnabled());
  EXPECT_TRUE(form->MinCB->isChecked()); // its mark stays
  EXPECT_EQ(form->MinEdit->palette().color(QPalette::Base), QColor(Qt::white));

  EnterAlarm(form->MaxEdit, "1-2");
  EXPECT_EQ(dialogs->Errors, QStringList{"'1-2' is not a valid floating point value"});
  EXPECT_FALSE(form->FMaxAlarmOn);
  EXPECT_FALSE(form->MaxCB->isEnabled());
}

// A lower alarm above the upper one would make every frame an alarm: whichever of the two comes second
// is refused, the edit keeps the focus, and the alarm in force stays as it was.
TEST_F(FilmReview, ALowerAlarmAboveTheUpperOneIsRefused) {
  Start();
  FiveRecords();
  form->show();
  EnterAlarm(form->MaxEdit, "20");
  form->MinEdit->setFocus();
  EnterAlarm(form->MinEdit, "30");
  EXPECT_EQ(dialogs->Errors, QStringList{"The lower alarm 30 lies above the upper alarm 20"});
  EXPECT_FALSE(form->FMinAlarmOn);
  EXPECT_EQ(form->AlMinLabel->text(), "0");
  EXPECT_EQ(form->focusWidget(), form->MinEdit);

  EnterAlarm(form->MinEdit, "19");
  EXPECT_TRUE(form->FMinAlarmOn);
  EnterAlarm(form->MaxEdit, "18.5");
  ASSERT_EQ(dialogs->Errors.size(), 2);
  EXPECT_EQ(dialogs->Errors[1], "The lower alarm 19 lies above the upper alarm 18.5");
  EXPECT_EQ(form->FMaxAlarm, 20.0);
  // With the other alarm out of force, any temperature goes.
  EnterAlarm(form->MaxEdit, "");
  EnterAlarm(form->MaxEdit, "5");
  EXPECT_EQ(dialogs->Errors.size(), 3);
  EnterAlarm(form->MinEdit, "");
  EnterAlarm(form->MaxEdit, "5");
  EXPECT_TRUE(form->FMaxAlarmOn);
  EXPECT_EQ(form->FMaxAlarm, 5.0);
}

TEST_F(FilmReview, SafeNeedsASecondClickWithinThreeSeconds) {
  Start();
  FiveRecords();
  form->SetCurrentRow(2);
  form->SafeBtnClick();
  EXPECT_EQ(form->SafeBtn->text(), "ПОДТВЕРДИТЕ (3)");
  EXPECT_TRUE(form->SafeTimer->isActive());
  EXPECT_EQ(form->SafeBtn->palette().color(QPalette::Window), QColor(255, 238, 238));
  form->SafeTimerTimer(); // one second
  EXPECT_EQ(form->SafeBtn->text(), "ПОДТВЕРДИТЕ (2)");
  form->SafeTimerTimer(); // two seconds
  form->SafeBtnClick();   // 2.5 seconds: confirmed
  EXPECT_EQ(CurrentDTV->FFilmProcessTable[1].MarkedSafe, 1);
  EXPECT_EQ(form->SafeBtn->text(), "БЕЗОПАСНО");
  EXPECT_FALSE(form->SafeTimer->isActive());
  EXPECT_EQ(form->FSafeCountdown, -1);

  form->SetCurrentRow(3);
  form->SafeBtnClick();
  for (int i = 0; i < 3; ++i)
    form->SafeTimerTimer(); // three seconds: back to idle, nothing marked
  EXPECT_FALSE(form->SafeTimer->isActive());
  EXPECT_EQ(form->SafeBtn->text(), "БЕЗОПАСНО");
  EXPECT_EQ(form->SafeBtn->palette().color(QPalette::Window), QColor(238, 255, 238));
  form->SafeBtnClick(); // a new count, no mark
  EXPECT_EQ(form->SafeBtn->text(), "ПОДТВЕРДИТЕ (3)");
  EXPECT_EQ(CurrentDTV->FFilmProcessTable[2].MarkedSafe, 0);
}

TEST_F(FilmReview, CommentsAreEditedInPlaceAndKept) {
  Start();
  FiveRecords();
  form->show();
  form->SetCurrentRow(2);
  form->EnterExecute();
  EXPECT_TRUE(form->Editing());
  EXPECT_EQ(form->FilmProcessGrid->currentColumn(), 7);
  auto *editor = form->FilmProcessGrid->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  editor->setText("crack at the joint");
  test::TypeKey(editor, Qt::Key_Return);
  QApplication::processEvents(); // the editor hands its text over from the event loop
  EXPECT_FALSE(form->Editing());
  EXPECT_EQ(form->FilmProcessGrid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(CurrentDTV->FFilmProcessTable[1].Note, "crack at the joint");
  form->TableFill();
  EXPECT_EQ(form->CellText(7, 2), "crack at the joint");
  // Esc closes the editor first, then the window.
  form->EnterExecute();
  form->EscapeExecute();
  EXPECT_FALSE(form->Editing());
  EXPECT_TRUE(form->isVisible());
  form->EscapeExecute();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FilmReview, AltEnterProcessesTheFilmShownAndFillsTheWindow) {
  TCalidarix &w = Start();
  const QString film = ProcessedFilm(w);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->FFilmFileName, film);
  EXPECT_EQ(form->RowCount(), 7);
  EXPECT_EQ(form->FramesLabel->text(), "6");
  EXPECT_EQ(form->CellText(2, 2), "-12пк+40м");
  EXPECT_EQ(form->CellText(2, 1), "0пк+0м");
  EXPECT_EQ(CurrentDTV->FFrameIndex, 1); // the frame shown stays
  // The film's report beside it, read back: a line for each frame with that frame's own figures (frame k
  // holds 1000 k everywhere at Offset 19 + k, so 19 + 2 k degrees) and the route it was at.
  const QStringList report =
      QString::fromLatin1(QByteArray::fromStdString(test::ReadText(dir.file("run.dtv.dat"))))
          .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(report.size(), 6) << report.join('|').toStdString();
  for (int k = 1; k <= 6; ++k) {
    const QStringList fields = report[k - 1].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 7) << report[k - 1].toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')));
    const QString degrees = QStringLiteral("%1.00").arg(19 + 2 * k);
    EXPECT_EQ(fields[2], degrees);
    EXPECT_EQ(fields[3], degrees);
    EXPECT_EQ(fields[4], QStringLiteral("%1.00").arg(29 + k)) << "the frame's camera temperature";
    EXPECT_EQ(fields[6], k >= 2 && k <= 5 ? QStringLiteral("(7)abc ") : QStringLiteral("(0)No Data"));
  }

  // A single image is no film: the reason shows, the window stays as it was.
  form->hide();
  ASSERT_TRUE(w.OpenInView(Thermogram("one.dtv", 5.0f)));
  w.ProcessFilm();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(w.FStatusNotice, "Film processing: the image shown is not a film");
}

TEST_F(FilmReview, RowsAndFramesFollowEachOther) {
  TCalidarix &w = Start();
  const QString film = ProcessedFilm(w);
  ASSERT_TRUE(form->isVisible());
  // Stepping frames in the main window moves the row and counts it viewed; the frame is loaded by
  // the step alone.
  const int renders = w.FRenderCount;
  ASSERT_TRUE(w.ChangeFrame(4));
  const int oneStep = w.FRenderCount - renders;
  EXPECT_EQ(form->CurrentRow(), 4);
  EXPECT_EQ(CurrentDTV->FFilmProcessTable[3].Viewed, 1);
  EXPECT_FALSE(form->FRowFromViewer);
  form->hide();
  const int hiddenRenders = w.FRenderCount;
  ASSERT_TRUE(w.ChangeFrame(5));
  EXPECT_EQ(w.FRenderCount - hiddenRenders, oneStep);
  EXPECT_EQ(form->CurrentRow(), 4); // a hidden window is not moved
  form->show();

  // Picking a row shows its frame, without the markers of the frame before.
  w.FMarkers.FPoints.push_back(TPointRecord{});
  form->SetCurrentRow(2);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 2);
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
  EXPECT_EQ(CurrentDTV->FFilmProcessTable[1].Viewed, 1);

  // A frame the filtered table does not list hides the safe button and leaves the row.
  EnterAlarm(form->MinEdit, "25.5"); // frames 1 to 3 are coolest at 21, 23 and 25 degrees
  form->FilterCB->setCurrentIndex(1);
  form->FilterCBChange();
  EXPECT_EQ(Column0(), (QStringList{"0001", "0002", "0003"}));
  form->SetCurrentRow(1);
  ASSERT_TRUE(form->SafeBtn->isVisibleTo(form.get()));
  ASSERT_TRUE(w.ChangeFrame(6));
  EXPECT_FALSE(form->SafeBtn->isVisibleTo(form.get()));
  EXPECT_EQ(form->CurrentRow(), 1);

  // Another file shown meanwhile: a row still picks a frame of the processed film.
  ASSERT_TRUE(w.OpenInView(Thermogram("other.dtv", 5.0f)));
  form->SetCurrentRow(3);
  EXPECT_EQ(CurrentDTV->FFileName, film);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 3);
}

// Alt+Enter on a film stored with Scale 0.01 and Offset 0 (every frame record holds 0 and 655.35
// degrees) whose pixels span 20.0 to 92.5 degrees: the rows show each frame's own extremes, so an
// upper alarm of 95 finds no frame and one of 90 finds the ten warmest.
TEST_F(FilmReview, AltEnterOnAFilmGivesEachRowItsFramesExtremesAndNoFalseAlarm) {
  TCalidarix &w = Start();
  const QString film = Path("warm.dtv");
  test::WriteWarmFilm(film);
  ASSERT_TRUE(w.OpenInView(film));
  AltEnter(w);
  ASSERT_TRUE(form->isVisible());
  ASSERT_EQ(form->RowCount(), test::kWarmFilmFrames + 1);
  for (int k = 0; k < test::kWarmFilmFrames; ++k) {
    TDTV one;
    ASSERT_TRUE(one.LoadFromFile(film, k + 1));
    const auto [lo, hi] = std::minmax_element(one.FRaw.begin(), one.FRaw.end());
    const auto shown = [&](int column, std::uint16_t raw) {
      return std::pair(form->CellText(column, k + 1).toStdString(),
                       FilmTemperatureText(static_cast<float>(one.RawToTemperature(raw))).toStdString());
    };
    const auto [minShown, minTrue] = shown(3, *lo);
    const auto [maxShown, maxTrue] = shown(4, *hi);
    EXPECT_EQ(minShown, minTrue) << k;
    EXPECT_EQ(maxShown, maxTrue) << k;
  }
  EXPECT_EQ(form->CellText(3, 1).toStdString(), "20.0");
  EXPECT_EQ(form->CellText(4, test::kWarmFilmFrames).toStdString(), "92.5");

  TypeAlarm(form->MaxEdit, "95");
  ClickCentre(form->MaxCB);
  ASSERT_TRUE(form->MaxCB->isChecked());
  EXPECT_EQ(form->FilterCB->currentIndex(), 2);
  EXPECT_EQ(form->AlarmsLabel->text().toStdString(), "0");
  EXPECT_EQ(form->AlMaxLabel->text().toStdString(), "0");
  EXPECT_EQ(form->RowCount(), 1); // no frame above the alarm

  TypeAlarm(form->MaxEdit, "90");
  EXPECT_EQ(form->AlMaxLabel->text().toStdString(), "10");
  EXPECT_EQ(Column0().value(0).toStdString(), "0041");
  EXPECT_EQ(Column0().size(), 10);
  if (const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOT_DIR"); !folder.isEmpty()) {
    QApplication::processEvents();
    form->grab().save(folder + QStringLiteral("/film_process_max_alarm.png"));
  }
}

// At the window's own font every text of the grid fits its cell and every header its section:
// the ordinary rows of a processed film, and rows of the widest texts the columns can meet.
TEST_F(FilmReview, NoTextOfTheGridIsWiderThanItsCell) {
  TCalidarix &w = Start();
  const QString film = Path("warm.dtv");
  test::WriteWarmFilm(film);
  ASSERT_TRUE(w.OpenInView(film));
  AltEnter(w);
  ASSERT_TRUE(form->isVisible());
  ExpectEveryTextFits();
  // The window opens wide enough for the columns: none hides behind a scroll bar.
  EXPECT_FALSE(form->FilmProcessGrid->horizontalScrollBar()->isVisible());

  TFilmProcessTable wide;
  wide.FrameNo = 12345;
  wide.Time = 86399 / 86400.0;
  wide.Picket = -12345;
  wide.Metres = 999;
  wide.MinTemp = -273.1f;
  wide.MaxTemp = 1234.5f;
  wide.MeanTemp = 655.3f;
  CurrentDTV->FFilmProcessTable.push_back(wide);
  Records().front().MarkedSafe = 1; // "БЕЗОПАСНО" painted over the status of frame 1
  form->TableFill();
  ASSERT_EQ(form->CellText(0, form->RowCount() - 1), "12345");
  ExpectEveryTextFits();

  // A comment typed into a row widens its column as it is kept.
  form->FilmProcessGrid->item(0, 7)->setText(
      QStringLiteral("Трещина у шва, нужен повторный обход с тепловизором на рассвете"));
  ExpectEveryTextFits();
}

// The review window active under a window manager, with the keyboard and the mouse as the user has
// them: the comment editor gets the keyboard, and a window manager's focus changes are real.
class FilmReviewUnderAWindowManager : public FilmReview {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    FilmReview::SetUp();
  }

  // The five frames' rows, each frame's note "old note", in the active window; row 2 picked with a
  // click, so the grid has the keyboard.
  void ShowActiveOnRow2() {
    FiveRecords();
    for (TFilmProcessTable &record : Records())
      record.Note = QStringLiteral("old note");
    form->TableFill();
    form->show();
    form->raise();
    test::ActivateWindow(*form);
    ASSERT_EQ(QApplication::activeWindow(), form.get());
    ClickRow(2);
    ASSERT_EQ(form->CurrentRow(), 2);
    ASSERT_EQ(test::FocusInActiveWindow(), form->FilmProcessGrid);
  }

  QPoint CellCentre(int row, int column) const {
    return form->FilmProcessGrid->visualRect(form->FilmProcessGrid->model()->index(row - 1, column)).center();
  }
  void ClickRow(int row) const {
    QTest::mouseClick(form->FilmProcessGrid->viewport(), Qt::LeftButton, {}, CellCentre(row, 1));
  }
  // A double-click as the mouse gives it: a click, then a second press that the system reports as a
  // double-click too, and its release. (QTest::mouseDClick sends the double-click event alone.)
  void DoubleClick(QPoint at) const {
    QWidget *viewport = form->FilmProcessGrid->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }

  // The comment editor, once it has the keyboard.
  QLineEdit *EditorWithTheKeyboard() const {
    QLineEdit *editor = nullptr;
    const bool found = QTest::qWaitFor(
        [&] {
          editor = qobject_cast<QLineEdit *>(test::FocusInActiveWindow());
          return editor && form->FilmProcessGrid->isAncestorOf(editor);
        },
        5000);
    return found ? editor : nullptr;
  }
};

// A double-click on the row, or Enter, opens the comment editor with the keyboard and the old note
// selected; "abc" typed and ended with Return or Esc stays in the cell and the frame's note. The grid
// then has the keyboard again, whole rows are picked, and an Esc more closes the window.
TEST_F(FilmReviewUnderAWindowManager, TheCommentEditorKeepsTheKeyboardAndWhatWasTyped) {
  struct Case {
    const char *name;
    bool doubleClick; // else Enter
    int endKey;
  };
  for (const Case c :
       {Case{"double-click, Return", true, Qt::Key_Return}, Case{"double-click, Esc", true, Qt::Key_Escape},
        Case{"Enter, Return", false, Qt::Key_Return}, Case{"Enter, Esc", false, Qt::Key_Escape}}) {
    SCOPED_TRACE(c.name);
    FileWindow::TearDown();
    Start();
    ShowActiveOnRow2();
    if (c.doubleClick)
      DoubleClick(CellCentre(2, 3));
    else
      test::ClickKeyInFocus(Qt::Key_Return);
    QLineEdit *editor = EditorWithTheKeyboard();
    if (!editor) {
      ADD_FAILURE() << "the editor did not get the keyboard";
      continue;
    }
    EXPECT_TRUE(form->Editing());
    EXPECT_EQ(form->FilmProcessGrid->currentColumn(), 7);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("old note"));
    test::TypeInFocus(QStringLiteral("abc"));
    EXPECT_TRUE(form->Editing()) << "the editor closed while the user typed";
    test::ClickKeyInFocus(c.endKey);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Editing(); }, 5000));
    EXPECT_EQ(form->CellText(7, 2), QStringLiteral("abc"));
    EXPECT_EQ(Records()[1].Note, QStringLiteral("abc"));
    EXPECT_EQ(Records()[0].Note, QStringLiteral("old note"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FilmProcessGrid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::FocusInActiveWindow() == form->FilmProcessGrid; }, 5000));
    test::ClickKeyInFocus(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
  }
}

// What the user does right after Enter, while the window lets the messages already queued run before
// the editor opens: Esc or a close ends the window and nothing is edited; a second Enter opens one
// editor; a click on another row edits that row's comment.
TEST_F(FilmReviewUnderAWindowManager, WhatIsQueuedBehindEnterCountsBeforeTheEditorOpens) {
  struct Case {
    const char *name;
    std::function<void()> queued;
    int editedRow; // 0: none, the window is closed
  };
  const Case cases[] = {
      {"Esc", [] { test::ClickKeyInFocus(Qt::Key_Escape); }, 0},
      {"close", [this] { form->windowHandle()->close(); }, 0},
      {"a second Enter", [] { test::ClickKeyInFocus(Qt::Key_Return); }, 2},
      {"a click on row 4", [this] { ClickRow(4); }, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FileWindow::TearDown();
    Start();
    ShowActiveOnRow2();
    QTimer::singleShot(0, form.get(), c.queued);
    test::ClickKeyInFocus(Qt::Key_Return);
    if (c.editedRow == 0) {
      EXPECT_FALSE(form->isVisible());
      EXPECT_FALSE(form->Editing());
      EXPECT_EQ(form->FilmProcessGrid->selectionBehavior(), QAbstractItemView::SelectRows);
      continue;
    }
    QLineEdit *editor = EditorWithTheKeyboard();
    if (!editor) {
      ADD_FAILURE() << "the editor did not get the keyboard";
      continue;
    }
    EXPECT_EQ(form->CurrentRow(), c.editedRow);
    EXPECT_EQ(form->FilmProcessGrid->viewport()->findChildren<QLineEdit *>().size(), 1);
    test::TypeInFocus(QStringLiteral("xyz"));
    test::ClickKeyInFocus(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Editing(); }, 5000));
    EXPECT_EQ(Records()[static_cast<std::size_t>(c.editedRow - 1)].Note, QStringLiteral("xyz"));
  }
}

// What is typed into an entry of the window and not yet ended goes by the entry's own rule when the
// window closes: an alarm limit is taken only by Enter, so the window shown again shows the limit it
// holds (Esc, the window manager's close, the program's); a comment is kept, as the end of its edit
// keeps it (the window manager's close, the program's).
TEST_F(FilmReviewUnderAWindowManager, WhatIsTypedWhenTheWindowClosesGoesByItsEntrysRule) {
  struct Way {
    const char *how;
    std::function<void()> close;
  };
  const Way esc{"Esc", [] { test::ClickKeyInFocus(Qt::Key_Escape); }};
  const Way manager{"the window manager's close",
                    [this] { EXPECT_TRUE(test::CloseByTheWindowManager(form->winId())); }};
  const Way program{"the program's close", [this] { form->close(); }};
  const auto showAgain = [this] {
    form->TableFill();
    form->show();
    form->raise();
  };
  for (const Way &way : {esc, manager, program}) {
    SCOPED_TRACE(std::string("an alarm limit, ") + way.how);
    FileWindow::TearDown();
    Start();
    ShowActiveOnRow2();
    EnterAlarm(form->MinEdit, "20");
    QTest::mouseClick(form->MinEdit, Qt::LeftButton);
    ASSERT_EQ(test::FocusInActiveWindow(), form->MinEdit);
    test::ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
    test::TypeInFocus(QStringLiteral("35"));
    way.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_DOUBLE_EQ(form->FMinAlarm, 20.0);
    showAgain();
    EXPECT_EQ(form->MinEdit->text().toStdString(), "20");
    EXPECT_TRUE(form->FMinAlarmOn);
  }
  for (const Way &way : {manager, program}) {
    SCOPED_TRACE(std::string("a comment, ") + way.how);
    FileWindow::TearDown();
    Start();
    ShowActiveOnRow2();
    test::ClickKeyInFocus(Qt::Key_Return);
    ASSERT_NE(EditorWithTheKeyboard(), nullptr) << "the editor did not get the keyboard";
    test::TypeInFocus(QStringLiteral("abc"));
    way.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000));
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(Records()[1].Note.toStdString(), "abc");
    showAgain();
    EXPECT_EQ(form->CellText(7, 2).toStdString(), "abc");
  }
}

} // namespace
} // namespace calidarix
