/*
 * Builds and runs the film review window on a QTableWidget whose rows are rebuilt from the current
 * thermogram's processing records by TableFill, filtered by the two alarm limits and the filter
 * box. A cell delegate paints the alarm, status and temperature-bar colours over the items and
 * routes Esc in the comment editor to the form. Picking a row marks its record viewed and asks the
 * main window for that frame, unless FRowFromViewer says the main window moved the row itself.
 * Comments are edited only through EnterExecute, and FEditing must be cleared through CloseEditor
 * or the delegate's closeEditor signal. Every write to a record (Viewed, MarkedSafe, Note) goes
 * through Records(), so it reaches the thermogram's own table.
 */
#include "mainwindow/ui/film_process_form.h"

#include "mainwindow/film_alarms.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/checked_number.h"
#include "thermogram/temperature_limits.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace calidarix {

TFilmProcessForm *FilmProcessForm = nullptr;

namespace {

// Column count and the two columns the delegate and the edit code single out; columns 3 and 4 hold
// the lowest and highest temperatures.
constexpr int kColumns = 8;
constexpr int kStatusColumn = 6;
constexpr int kCommentColumn = 7;
// Used as both the default and the least row height, so every row stays 16 pixels high.
constexpr int kRowHeight = 16;

// The green of an idle safe button and of a record marked safe; kCountingSafe is the button's
// colour while it waits for the second click.
const QColor kIdleSafe(238, 255, 238);
const QColor kCountingSafe(255, 238, 238);
const QColor kMinColour(238, 238, 255);
const QColor kMaxColour(255, 238, 238);
const QString kSafeCaption = QStringLiteral("БЕЗОПАСНО");

// The rectangle is shrunk by one pixel on the right and bottom because a pen outline is drawn one
// pixel past the rectangle's size and would spill into the next cell.
void FillCell(QPainter &painter, const QRect &cell, const QColor &outline, const QColor &fill) {
  painter.setPen(outline);
  painter.setBrush(fill);
  painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

// The width a column of `grid` needs to show a text `advance` pixels wide whole: the margin the
// style keeps on either side of an item's text, one pixel for the rounding of the advance, and the
// grid line the cell gives up.
int CellWidthForText(const QTableWidget &grid, int advance) {
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  // Example: an advance of 60 with a style margin metric of 2 gives a margin of 3 and a width of
  // 60 + 6 + 1 + 1 = 68 while the grid lines are shown.
  return advance + 2 * margin + 1 + (grid.showGrid() ? 1 : 0);
}

// Sets both Base, which a line edit fills its background with, and Window, which a label fills
// with once autoFillBackground is on.
void SetBaseColour(QWidget *widget, const QColor &colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// The empty table Records() hands out when there is no current thermogram; it is emptied on each
// call, so anything written through an earlier reference is gone by the next call.
std::vector<TFilmProcessTable> &NoRecords() {
  static std::vector<TFilmProcessTable> none;
  none.clear();
  return none;
}

// The cells' colours over the text the view has drawn: alarms, the status and the temperature bar.
class TFilmCellDelegate : public QStyledItemDelegate {
public:
  // The delegate is parented to the form, which deletes it with the window.
  explicit TFilmCellDelegate(TFilmProcessForm &form) : QStyledItemDelegate(&form), FForm(form) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    // The open editor is remembered so that eventFilter knows which widget's Esc to take, and so
    // that CloseOpenEditor can end it from outside.
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    FEditor = editor;
    return editor;
  }

  void destroyEditor(QWidget *editor, const QModelIndex &index) const override {
    // Only the remembered editor clears the pointer; FEditor is a QPointer, so an editor deleted
    // some other way also reads as null.
    if (editor == FEditor)
      FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  // Esc in the editor is the window's Esc, which ends the edit and keeps what was typed; Qt's own
  // would drop it.
  bool eventFilter(QObject *watched, QEvent *event) override {
    // QStyledItemDelegate installs itself as the editor's event filter, so the editor's key
    // presses pass through here first.
    if (watched == FEditor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      FForm.EscapeExecute();
      return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

  // Closes the open editor, keeping what was typed.
  void CloseOpenEditor() {
    if (!FEditor)
      return;
    // The editor is copied first because closeEditor can destroy it, and destroyEditor then clears
    // FEditor. commitData comes before closeEditor so the typed text reaches the item, whose
    // itemChanged then stores it in the record.
    QWidget *editor = FEditor;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // RecordOfRow counts rows from 1, the view from 0. The header rows and columns 0 to 2 are left
    // to Qt.
    const int record = FForm.RecordOfRow(index.row() + 1);
    const int column = index.column();
    if (record < 0 || column < 3) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const TFilmProcessTable &row = FForm.Records()[static_cast<std::size_t>(record)];
    const TFilmAlarms alarms = FForm.Alarms();
    const QRect cell = option.rect;
    const QString text = index.data().toString();
    painter->save();
    // Each colour branch first fills the whole cell, hiding Qt's own drawing of it, and then
    // writes the text itself. A temperature cell that breaks no alarm, and column 5, go to the
    // last branch and are drawn by Qt.
    if (column == 3 && BreaksMinAlarm(row, alarms)) {
      FillCell(*painter, cell, kMinColour, kMinColour);
      painter->setPen(QColor(0, 0, 255));
      TextOut(*painter, cell.left() + 2, cell.top() + 2, text);
    } else if (column == 4 && BreaksMaxAlarm(row, alarms)) {
      FillCell(*painter, cell, kMaxColour, kMaxColour);
      painter->setPen(QColor(255, 0, 0));
      TextOut(*painter, cell.left() + 2, cell.top() + 2, text);
    } else if (column == kStatusColumn) {
      // A record marked safe is green with the safe caption; a record only viewed is a stronger
      // pink than one never viewed. The status column's own text is not drawn.
      const QColor colour = row.MarkedSafe ? kIdleSafe
                            : row.Viewed   ? QColor(255, 204, 204)
                                           : QColor(255, 238, 238);
      FillCell(*painter, cell, colour, colour);
      if (row.MarkedSafe) {
        painter->setPen(Qt::black);
        TextOut(*painter, cell.left() + 2, cell.top() + 2, kSafeCaption);
      }
    } else if (column == kCommentColumn) {
      PaintTemperatureBar(*painter, cell, row);
      // The comment stays readable over its bar.
      painter->setPen(Qt::black);
      TextOut(*painter, cell.left() + 2, cell.top() + 2, text);
    } else {
      // The state saved above is restored before Qt draws the cell.
      painter->restore();
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    // The fill hides Qt's selection highlight, so a selected cell gets a dotted outline in the
    // highlight colour instead.
    if (option.state & QStyle::State_Selected) {
      painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

private:
  void PaintTemperatureBar(QPainter &painter, const QRect &cell, const TFilmProcessTable &row) const {
    // The bar measures the record's temperatures against the current thermogram's locked range.
    // Without a thermogram both ends are 0.
    const double lo = CurrentDTV ? static_cast<float>(CurrentDTV->LockMin) : 0.0f;
    const double hi = CurrentDTV ? static_cast<float>(CurrentDTV->LockMax) : 0.0f;
    const int left = cell.left();
    const int right = cell.left() + cell.width();
    const std::optional<int> xMin = TemperatureBarX(row.MinTemp, lo, hi, left, right);
    const std::optional<int> xMean = TemperatureBarX(row.MeanTemp, lo, hi, left, right);
    const std::optional<int> xMax = TemperatureBarX(row.MaxTemp, lo, hi, left, right);
    if (!xMin || !xMean || !xMax) {
      // No locked range to measure against: the plain cell.
      FillCell(painter, cell, Qt::white, Qt::white);
      return;
    }
    // A band is drawn only when its right edge lies past its left, so an empty or reversed stretch
    // draws nothing.
    const auto part = [&](int from, int to, const QColor &outline, const QColor &fill) {
      if (to > from)
        FillCell(painter, QRect(from, cell.top(), to - from, cell.height()), outline, fill);
    };
    // Four bands from left to right: the cell's left edge to the lowest temperature, lowest to
    // mean, mean to highest, and highest to the right edge.
    part(left, *xMin, QColor(221, 221, 255), QColor(238, 238, 255));
    part(*xMin, *xMean, QColor(221, 255, 221), QColor(238, 255, 238));
    part(*xMean, *xMax, QColor(255, 255, 221), QColor(255, 255, 238));
    part(*xMax, right, QColor(255, 221, 221), QColor(255, 238, 238));
  }

  TFilmProcessForm &FForm;
  mutable QPointer<QWidget> FEditor;
};

// The cast holds because the constructor gives the grid a TFilmCellDelegate and nothing shown
// replaces it.
TFilmCellDelegate *DelegateOf(QTableWidget *grid) {
  return static_cast<TFilmCellDelegate *>(grid->itemDelegate());
}

QLabel *ValueLabel(QWidget *parent, const char *name) {
  // Each counter shows the placeholder "000" until StatsUpdate writes its number.
  auto *label = new QLabel(QStringLiteral("000"), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

void ShowAlarmError(QWidget *parent, const QString &message) {
  // Without the main window object, the error falls back to a plain Qt message box.
  if (Calidarix)
    Calidarix->Dialogs().ShowError(parent, message);
  else
    QMessageBox::critical(parent, QStringLiteral("Film Process"), message);
}

} // namespace

TFilmProcessForm::TFilmProcessForm(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FilmProcessForm"));
  setWindowTitle(QStringLiteral("Film Process"));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  setFont(font);
  resize(586, 480);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(32);
  auto *top = new QHBoxLayout(Panel1);
  top->setContentsMargins(6, 4, 6, 4);
  const auto addCheck = [this](const char *name) {
    auto *box = new QCheckBox(Panel1);
    box->setObjectName(QString::fromLatin1(name));
    box->setFixedSize(17, 17);
    box->setEnabled(false);
    return box;
  };
  // Each limit edit's keys pass through the form's eventFilter, which takes Enter and filters the
  // characters typed.
  const auto addEdit = [this](const char *name) {
    auto *edit = new QLineEdit(Panel1);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(96);
    edit->installEventFilter(this);
    return edit;
  };
  top->addWidget(new QLabel(QStringLiteral("Т мин:"), Panel1));
  MinEdit = addEdit("MinEdit");
  top->addWidget(MinEdit);
  MinCB = addCheck("MinCB");
  top->addWidget(MinCB);
  top->addSpacing(8);
  top->addWidget(new QLabel(QStringLiteral("Т макс:"), Panel1));
  MaxEdit = addEdit("MaxEdit");
  top->addWidget(MaxEdit);
  MaxCB = addCheck("MaxCB");
  top->addWidget(MaxCB);
  top->addSpacing(8);
  top->addWidget(new QLabel(QStringLiteral("Фильтр:"), Panel1));
  FilterCB = new QComboBox(Panel1);
  FilterCB->setObjectName(QStringLiteral("FilterCB"));
  FilterCB->setFixedWidth(161);
  FilterCB->addItems({QStringLiteral("Нет"), QStringLiteral("Только ниже Тмин"),
                      QStringLiteral("Только выше Тмакс"), QStringLiteral("Все превышения ")});
  FilterCB->setCurrentIndex(0);
  top->addWidget(FilterCB);
  top->addStretch(1);
  column->addWidget(Panel1);

  // The grid starts with no rows; TableFill sets the row count. NoEditTriggers means a comment
  // editor opens only through EnterExecute's editItem, never by Qt's own clicks or typing.
  FilmProcessGrid = new QTableWidget(0, kColumns, this);
  FilmProcessGrid->setObjectName(QStringLiteral("FilmProcessGrid"));
  FilmProcessGrid->setItemDelegate(new TFilmCellDelegate(*this));
  FilmProcessGrid->verticalHeader()->hide();
  FilmProcessGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  FilmProcessGrid->verticalHeader()->setMinimumSectionSize(kRowHeight);
  FilmProcessGrid->setShowGrid(true);
  FilmProcessGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FilmProcessGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FilmProcessGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FilmProcessGrid->setWordWrap(false);
  QHeaderView *header = FilmProcessGrid->horizontalHeader();
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  const std::pair<const char *, int> columns[kColumns] = {
      {"№", 28},     {"Время", 48}, {"Привязка", 64},   {"Мин.", 32},
      {"Макс.", 32}, {"Сред.", 32}, {"Обработано", 72}, {"Комментарий", 256}};
  for (int c = 0; c < kColumns; ++c) {
    FilmProcessGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(columns[c].first)));
    FilmProcessGrid->setColumnWidth(c, columns[c].second);
  }
  // The widths above are each column's least; a header, and the safe mark painted over the status,
  // get what the font needs.
  for (int c = 0; c < kColumns; ++c)
    FilmProcessGrid->setColumnWidth(c, std::max(FilmProcessGrid->columnWidth(c), header->sectionSizeHint(c)));
  FilmProcessGrid->setColumnWidth(
      kStatusColumn,
      std::max(FilmProcessGrid->columnWidth(kStatusColumn),
               CellWidthForText(*FilmProcessGrid,
                                FilmProcessGrid->fontMetrics().horizontalAdvance(kSafeCaption))));
  // The frame number column stays the first: only the others can be dragged to other places.
  connect(header, &QHeaderView::sectionMoved, this, [header](int logical, int, int) {
    // The handler runs after any move. When column 0 was the one moved, or another move pushed it
    // from the first place, it is moved back. The signal blocker keeps that move from re-entering
    // the handler.
    if (logical == 0 || header->visualIndex(0) != 0) {
      const QSignalBlocker block(header);
      header->moveSection(header->visualIndex(0), 0);
    }
  });
  FilmProcessGrid->installEventFilter(this);
  column->addWidget(FilmProcessGrid, 1);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFixedHeight(64);
  // The safe "button" is a raised label. Its clicks arrive through eventFilter as mouse presses,
  // and it stays hidden until a limit is taken or a row is picked.
  SafeBtn = new QLabel(kSafeCaption, Panel2);
  SafeBtn->setObjectName(QStringLiteral("SafeBtn"));
  SafeBtn->setGeometry(6, 6, 185, 51);
  SafeBtn->setAlignment(Qt::AlignCenter);
  SafeBtn->setFrameShape(QFrame::Panel);
  SafeBtn->setFrameShadow(QFrame::Raised);
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setPixelSize(16);
  bold.setBold(true);
  SafeBtn->setFont(bold);
  SafeBtn->setCursor(Qt::PointingHandCursor);
  SafeBtn->installEventFilter(this);
  SetBaseColour(SafeBtn, kIdleSafe);
  SafeBtn->hide();
  auto *counters = new QGridLayout;
  counters->setContentsMargins(200, 4, 6, 4);
  counters->setVerticalSpacing(0);
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(13);
  FramesLabel = ValueLabel(Panel2, "FramesLabel");
  AlarmsLabel = ValueLabel(Panel2, "AlarmsLabel");
  AlMaxLabel = ValueLabel(Panel2, "AlMaxLabel");
  AlMinLabel = ValueLabel(Panel2, "AlMinLabel");
  AlUnattended = ValueLabel(Panel2, "AlUnattended");
  const std::pair<const char *, QLabel *> values[] = {{"Кадров:", FramesLabel},
                                                      {"Тревог всего:", AlarmsLabel},
                                                      {"Тревог Тмакс:", AlMaxLabel},
                                                      {"Тревог Тмин:", AlMinLabel},
                                                      {"Тревог без внимания:", AlUnattended}};
  int r = 0;
  for (auto [caption, value] : values) {
    auto *label = new QLabel(QString::fromUtf8(caption), Panel2);
    label->setFont(small);
    value->setFont(small);
    // The five counters fill three rows and then move on: pairs 0 to 2 take grid columns 0 and 1
    // in rows 0 to 2, and pairs 3 and 4 take columns 2 and 3 in rows 0 and 1. Column 4 takes the
    // spare width.
    counters->addWidget(label, r % 3, (r / 3) * 2);
    counters->addWidget(value, r % 3, (r / 3) * 2 + 1);
    ++r;
  }
  counters->setColumnStretch(4, 1);
  Panel2->setLayout(counters);
  column->addWidget(Panel2);

  SafeTimer = new QTimer(this);
  SafeTimer->setObjectName(QStringLiteral("SafeTimer"));
  // With a one-second interval, SafeTimerTimer steps the countdown once a second.
  SafeTimer->setInterval(1000);
  connect(SafeTimer, &QTimer::timeout, this, &TFilmProcessForm::SafeTimerTimer);

  Enter = new QAction(QStringLiteral("Enter"), this);
  Enter->setObjectName(QStringLiteral("Enter"));
  connect(Enter, &QAction::triggered, this, &TFilmProcessForm::EnterExecute);
  Escape = new QAction(QStringLiteral("Escape"), this);
  Escape->setObjectName(QStringLiteral("Escape"));
  Escape->setShortcut(QKeySequence(Qt::Key_Escape));
  // Esc works wherever the focus is inside this window, including its child widgets.
  Escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(Escape, &QAction::triggered, this, &TFilmProcessForm::EscapeExecute);
  addAction(Enter);
  addAction(Escape);

  connect(FilterCB, &QComboBox::activated, this, [this] { FilterCBChange(); });
  connect(MinCB, &QCheckBox::clicked, this, [this] { MinMaxCBClick(); });
  connect(MaxCB, &QCheckBox::clicked, this, [this] { MinMaxCBClick(); });
  connect(FilmProcessGrid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            // Moving only between columns of the same row is not a row pick, so the frame is not
            // shown again.
            if (row != previousRow)
              FilmProcessGridSelectCell(row + 1);
          });
  connect(FilmProcessGrid, &QTableWidget::cellDoubleClicked, this, [this] { FilmProcessGridDblClick(); });
  // Signals are blocked while TableFill rebuilds the rows, so only a comment the user edits
  // reaches FilmProcessGridSetEditText.
  connect(FilmProcessGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
    if (item->column() == kCommentColumn)
      FilmProcessGridSetEditText(item->row() + 1, item->text());
  });
  // However an editor ends, whether through Esc, Enter, a click away or CloseOpenEditor, the form
  // leaves edit mode and the whole current row is selected again.
  connect(DelegateOf(FilmProcessGrid), &QAbstractItemDelegate::closeEditor, this, [this] {
    FEditing = false;
    SetRowSelection(true);
  });
}

std::vector<TFilmProcessTable> &TFilmProcessForm::Records() const {
  return CurrentDTV ? CurrentDTV->FFilmProcessTable : NoRecords();
}

int TFilmProcessForm::RowCount() const {
  // The +1 counts the header row, matching the 1-based rows used throughout, so the frame rows are
  // 1 to RowCount() - 1.
  return FilmProcessGrid->rowCount() + 1;
}

int TFilmProcessForm::CurrentRow() const {
  // No current row (-1) becomes 0, the header.
  return FilmProcessGrid->currentRow() + 1;
}

QString TFilmProcessForm::CellText(int column, int row) const {
  if (row < 1)
    return FilmProcessGrid->horizontalHeaderItem(column)
               ? FilmProcessGrid->horizontalHeaderItem(column)->text()
               : QString();
  const QTableWidgetItem *item = FilmProcessGrid->item(row - 1, column);
  return item ? item->text() : QString();
}

void TFilmProcessForm::SetCurrentRow(int row) {
  // The current column is kept, or column 0 when there is none. The signal is not blocked, so the
  // move runs FilmProcessGridSelectCell.
  if (row < 1 || row >= RowCount())
    return;
  FilmProcessGrid->setCurrentCell(row - 1, std::max(FilmProcessGrid->currentColumn(), 0));
}

int TFilmProcessForm::RecordOfRow(int row) const {
  if (row < 1 || row >= RowCount())
    return -1;
  bool ok = false;
  // Column 0 holds the frame number. A text such as "0007" parses to 7 and names record 6; a
  // number of 0, one past the records' size, or text that does not parse gives -1.
  const int number = CellText(0, row).toInt(&ok);
  if (!ok || number < 1 || static_cast<std::size_t>(number) > Records().size())
    return -1;
  return number - 1;
}

void TFilmProcessForm::FillFilmRow(int row, int record) {
  const TFilmProcessTable &r = Records()[static_cast<std::size_t>(record)];
  // Time is scaled by the milliseconds of a day and wrapped to one day. For example, 1.25 gives
  // 108000000 ms, wrapped to 21600000, which is 06:00:00. A negative time wraps to a negative
  // value, and the max below shows it as midnight.
  const int ms = static_cast<int>(std::fmod(std::round(r.Time * 86400000.0), 86400000.0));
  const QString texts[kColumns] = {
      IntToStrZ(r.FrameNo, 4),           LongTimeText(QTime::fromMSecsSinceStartOfDay(std::max(ms, 0))),
      FilmRouteText(r.Picket, r.Metres), FilmTemperatureText(r.MinTemp),
      FilmTemperatureText(r.MaxTemp),    FilmTemperatureText(r.MeanTemp),
      QString::number(r.Viewed),         r.Note};
  for (int c = 0; c < kColumns; ++c) {
    auto *item = new QTableWidgetItem(texts[c]);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the comment cell can be edited; the other cells can be selected but not edited.
    if (c == kCommentColumn)
      flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    FilmProcessGrid->setItem(row - 1, c, item);
  }
}

void TFilmProcessForm::TableFill() {
  // An open editor is closed first, keeping its text, because clearContents would delete the item
  // it edits.
  if (FEditing)
    CloseEditor();
  const std::vector<TFilmProcessTable> &records = Records();
  const std::vector<int> rows = FilteredFilmRows(records, FilterCB->currentIndex(), Alarms());
  {
    // Blocking the grid's signals keeps the rebuild from running a row pick (which would mark a
    // record viewed and show its frame) and from firing itemChanged for each cell written.
    const QSignalBlocker block(FilmProcessGrid);
    const int current = FilmProcessGrid->currentRow();
    FilmProcessGrid->clearContents();
    FilmProcessGrid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
      FillFilmRow(static_cast<int>(i) + 1, rows[i]);
    // The old current row is kept within the new row count. For example, row 9 with 5 rows left
    // becomes 4, and no current row (-1) becomes 0.
    if (!rows.empty())
      FilmProcessGrid->setCurrentCell(std::clamp(current, 0, static_cast<int>(rows.size()) - 1), 0);
  }
  FitColumnsToTexts();
  FilmProcessGrid->viewport()->update();
  StatsUpdate();
}

void TFilmProcessForm::FitColumnsToTexts() {
  const QFontMetrics metrics = FilmProcessGrid->fontMetrics();
  // The widest text of each column over every row, in pixels.
  int widest[kColumns] = {};
  // Temperatures and route positions repeat from frame to frame: each text is measured once.
  QHash<QString, int> advances;
  for (int row = 0; row < FilmProcessGrid->rowCount(); ++row) {
    for (int c = 0; c < kColumns; ++c) {
      const QTableWidgetItem *item = FilmProcessGrid->item(row, c);
      if (!item)
        continue;
      const QString text = item->text();
      auto found = advances.constFind(text);
      if (found == advances.constEnd())
        found = advances.insert(text, metrics.horizontalAdvance(text));
      widest[c] = std::max(widest[c], *found);
    }
  }
  // A column only grows: one the user widened keeps its width.
  for (int c = 0; c < kColumns; ++c) {
    const int needed = CellWidthForText(*FilmProcessGrid, widest[c]);
    // A column that holds no text at all is left as it is.
    if (widest[c] > 0 && FilmProcessGrid->columnWidth(c) < needed)
      FilmProcessGrid->setColumnWidth(c, needed);
  }
  // A window not on the screen yet opens wide enough for every column (as far as the screen allows);
  // one on the screen keeps the size the user gave it.
  if (!isVisible()) {
    // The width every column needs: the header's full length, the grid's frame on both sides, and
    // room for a vertical scroll bar. For example, 700 + 2 + 16 = 718 on a 1366-pixel screen makes
    // the window at least 718 wide.
    const int columns =
        FilmProcessGrid->horizontalHeader()->length() + 2 * FilmProcessGrid->frameWidth() +
        FilmProcessGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FilmProcessGrid);
    const int room = screen() ? screen()->availableGeometry().width() : columns;
    resize(std::max(width(), std::min(columns, room)), height());
  }
}

void TFilmProcessForm::StatsUpdate() {
  // The counters are counted over every record, not only over the rows the filter leaves.
  const TFilmAlarmCounts counts = CountFilmAlarms(Records(), Alarms());
  FramesLabel->setText(QString::number(counts.Frames));
  AlarmsLabel->setText(QString::number(counts.Alarms));
  AlMaxLabel->setText(QString::number(counts.MaxAlarms));
  AlMinLabel->setText(QString::number(counts.MinAlarms));
  AlUnattended->setText(QString::number(counts.Unattended));
}

void TFilmProcessForm::AlarmEditEnter(QLineEdit *edit, bool lower) {
  const QString text = edit->text();
  double &value = lower ? FMinAlarm : FMaxAlarm;
  bool &on = lower ? FMinAlarmOn : FMaxAlarmOn;
  // Whether the other limit was on is read before this one changes, for the order check and for
  // hiding the safe button.
  const bool otherOn = lower ? FMaxAlarmOn : FMinAlarmOn;
  if (!text.isEmpty()) {
    QString refusal;
    const std::optional<double> typed = ParseAlarmText(text, &refusal);
    // A number that parses is checked against the other limit only while that limit is on, so a
    // limit switched off does not bind the one being typed.
    if (typed && otherOn)
      refusal = lower ? AlarmOrderProblem(*typed, FMaxAlarm) : AlarmOrderProblem(FMinAlarm, *typed);
    // On refusal nothing changes, and the edit keeps the focus with its text selected for
    // retyping.
    if (!refusal.isEmpty()) {
      ShowAlarmError(this, refusal);
      edit->setFocus();
      edit->selectAll();
      return;
    }
    value = *typed;
    (lower ? FMinAlarmText : FMaxAlarmText) = text;
    edit->selectAll();
    SetBaseColour(edit, lower ? kMinColour : kMaxColour);
    on = true;
    SafeBtn->show();
  } else {
    (lower ? FMinAlarmText : FMaxAlarmText).clear();
    SetBaseColour(edit, Qt::white);
    on = false;
    if (!otherOn)
      SafeBtn->hide();
  }
  (lower ? MinCB : MaxCB)->setEnabled(on);
  TableFill();
}

void TFilmProcessForm::MinEditKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    AlarmEditEnter(MinEdit, true);
}

void TFilmProcessForm::MaxEditKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    AlarmEditEnter(MaxEdit, false);
}

void TFilmProcessForm::FilterCBChange() {
  // The table is refilled for the new filter first. Then each check box that does not match the
  // filter is set and followed by MinMaxCBClick, because setChecked does not emit clicked. That
  // call sets the filter box again from both boxes and refills the table.
  TableFill();
  const TAlarmChecks now{MinCB->isChecked(), MaxCB->isChecked()};
  const TAlarmChecks wanted = ChecksForFilter(FilterCB->currentIndex(), now);
  if (wanted.Min != now.Min) {
    MinCB->setChecked(wanted.Min);
    MinMaxCBClick();
  }
  if (wanted.Max != now.Max) {
    MaxCB->setChecked(wanted.Max);
    MinMaxCBClick();
  }
}

void TFilmProcessForm::MinMaxCBClick() {
  // The filter follows the check boxes. The box's own activated signal fires only for user picks,
  // so this does not loop back into FilterCBChange.
  FilterCB->setCurrentIndex(FilterForChecks(MinCB->isChecked(), MaxCB->isChecked()));
  TableFill();
}

void TFilmProcessForm::FilmProcessGridSelectCell(int row) {
  // With no records there is nothing to mark or show, and an open editor is left alone.
  if (Records().empty())
    return;
  if (FEditing)
    CloseEditor();
  const int record = RecordOfRow(row);
  // Any frame row, even one whose number names no record, shows the safe button.
  if (row >= 1 && row < RowCount()) {
    SafeBtn->show();
    if (record >= 0) {
      // Marking the record viewed changes its status colour, so the cells are repainted.
      Records()[static_cast<std::size_t>(record)].Viewed = 1;
      FilmProcessGrid->viewport()->update();
    }
  }
  // The flag covers one pick only and is cleared here.
  if (FRowFromViewer) {
    // The main window is showing the frame itself.
    FRowFromViewer = false;
    return;
  }
  if (record >= 0 && Calidarix)
    Calidarix->ShowReviewedFrame(FFilmFileName, record + 1);
}

void TFilmProcessForm::FilmProcessGridDblClick() {
  EnterExecute();
}

void TFilmProcessForm::FilmProcessGridKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    EnterExecute();
}

void TFilmProcessForm::FilmProcessGridSetEditText(int row, const QString &text) {
  // The comment is kept with its frame, so a new fill of the table shows it again.
  const int record = RecordOfRow(row);
  if (record >= 0)
    Records()[static_cast<std::size_t>(record)].Note = text;
  const int needed =
      CellWidthForText(*FilmProcessGrid, FilmProcessGrid->fontMetrics().horizontalAdvance(text));
  // The comment column only grows to fit the new text, as in FitColumnsToTexts.
  if (FilmProcessGrid->columnWidth(kCommentColumn) < needed)
    FilmProcessGrid->setColumnWidth(kCommentColumn, needed);
  // An edit that ended without FEditing being set gets the whole-row selection back here;
  // otherwise the closeEditor handler restores it.
  if (!FEditing)
    SetRowSelection(true);
}

void TFilmProcessForm::EnterExecute() {
  // A second Enter or double-click while an editor is open or about to open does nothing.
  if (FEditing || FOpeningEditor)
    return;
  if (!CommentItemOfCurrentRow())
    return;
  // Single-cell selection while editing, so only the comment cell is highlighted, not the whole
  // row.
  SetRowSelection(false);
  FilmProcessGrid->viewport()->update();
  PlaceOnCommentColumn();
  // The repaint shows before the editor opens. Whatever the user did meanwhile counts: an Esc or a
  // close ends the window and nothing is edited, a row picked is the row whose comment is edited, and
  // a second Enter or double-click opens no second editor.
  FOpeningEditor = true;
  QCoreApplication::processEvents();
  FOpeningEditor = false;
  // The row is read again because events handled above may have moved the current row or ended the
  // window.
  QTableWidgetItem *item = CommentItemOfCurrentRow();
  if (!isVisible() || FEditing || !item) {
    SetRowSelection(true);
    return;
  }
  // Placed again, since a row picked during processEvents reset the current column.
  PlaceOnCommentColumn();
  FEditing = true;
  // The editor takes the keyboard itself, with its text selected: the grid must not take it back, since
  // an editor that loses the keyboard ends the edit.
  FilmProcessGrid->editItem(item);
}

QTableWidgetItem *TFilmProcessForm::CommentItemOfCurrentRow() const {
  const int row = FilmProcessGrid->currentRow();
  return row >= 0 ? FilmProcessGrid->item(row, kCommentColumn) : nullptr;
}

void TFilmProcessForm::PlaceOnCommentColumn() {
  // Moving to the comment column is no row pick.
  const QSignalBlocker block(FilmProcessGrid);
  FilmProcessGrid->setCurrentCell(FilmProcessGrid->currentRow(), kCommentColumn);
}

void TFilmProcessForm::EscapeExecute() {
  // During an edit, Esc only ends the edit and keeps the text; otherwise it closes the window.
  if (FEditing) {
    CloseEditor();
    return;
  }
  close();
}

void TFilmProcessForm::CloseEditor() {
  // Goes through the delegate so the typed text is committed before the editor closes.
  DelegateOf(FilmProcessGrid)->CloseOpenEditor();
  FEditing = false;
  SetRowSelection(true);
}

void TFilmProcessForm::SetRowSelection(bool wholeRow) {
  FilmProcessGrid->setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows
                                                 : QAbstractItemView::SelectItems);
  // Selects the whole current row again, since switching the behaviour back does not widen the
  // selection by itself.
  if (wholeRow && FilmProcessGrid->currentRow() >= 0)
    FilmProcessGrid->selectRow(FilmProcessGrid->currentRow());
}

void TFilmProcessForm::SetSafeLook(bool counting) {
  SetBaseColour(SafeBtn, counting ? kCountingSafe : kIdleSafe);
  // The caption is reset only when the countdown ends; while counting, SafeTimerTimer writes it.
  if (!counting)
    SafeBtn->setText(kSafeCaption);
}

void TFilmProcessForm::SafeBtnClick() {
  // A click while the countdown runs is the confirmation: the current row's record is marked safe
  // and the button goes back to idle.
  if (SafeTimer->isActive()) {
    SafeTimer->stop();
    FSafeCountdown = -1;
    SetSafeLook(false);
    const int record = RecordOfRow(CurrentRow());
    if (record >= 0) {
      Records()[static_cast<std::size_t>(record)].MarkedSafe = 1;
      FilmProcessGrid->viewport()->update();
    }
    return;
  }
  // The first click shows "(3)" at once and counts down to 2. The next ticks show 2, 1 and 0, a
  // second apart, and the tick that shows 0 brings the count to -1, which stops the timer and
  // resets the button. That gives about three seconds for the second click.
  FSafeCountdown = 3;
  SafeTimerTimer();
  SetBaseColour(SafeBtn, kCountingSafe);
  SafeTimer->start();
}

void TFilmProcessForm::SafeTimerTimer() {
  SafeBtn->setText(QStringLiteral("ПОДТВЕРДИТЕ (") + QString::number(FSafeCountdown) + QStringLiteral(")"));
  --FSafeCountdown;
  if (FSafeCountdown <= -1) {
    SetSafeLook(false);
    SafeTimer->stop();
  }
}

void TFilmProcessForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The grid takes the keyboard on show, so Enter and Esc act on its rows straight away.
  FilmProcessGrid->setFocus();
}

void TFilmProcessForm::hideEvent(QHideEvent *event) {
  // A window the window manager minimises (a hide of its own) keeps what is being typed.
  if (!event->spontaneous()) {
    MinEdit->setText(FMinAlarmText);
    MaxEdit->setText(FMaxAlarmText);
  }
  QWidget::hideEvent(event);
}

bool TFilmProcessForm::eventFilter(QObject *watched, QEvent *event) {
  // Any mouse button pressed on the safe label counts as a click, and the event goes no further.
  if (watched == SafeBtn && event->type() == QEvent::MouseButtonPress) {
    SafeBtnClick();
    return true;
  }
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  if (watched == MinEdit || watched == MaxEdit) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == MinEdit)
        MinEditKeyDown(key->key());
      else
        MaxEditKeyDown(key->key());
      return true;
    }
    // A key handled as a decimal separator, or a character the alarm text refuses, is consumed
    // here. A refused character is dropped with a hint that names the accepted range.
    if (TypeSeparator(static_cast<QLineEdit *>(watched), *key, kTemperatureEntry))
      return true;
    const QString text = key->text();
    if (TypesCharacter(*key) && !AlarmKeyAllowed(text[0])) {
      ShowEntryHint(static_cast<QWidget *>(watched),
                    DroppedCharacterHint(text, NumberRangeMessage(kTemperatureEntry, '.')));
      return true; // dropped
    }
    // Other keys in the limit edits, such as arrows and Backspace, reach the edit as usual.
    return false;
  }
  // While a comment is being edited, Enter is left to the editor, so it does not start a new edit.
  if (watched == FilmProcessGrid && !FEditing &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    FilmProcessGridKeyDown(key->key());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace calidarix
