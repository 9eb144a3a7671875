// The thumbnail grid over the image area: the files of the folder list as small pictures, a focus
// cell moved with the keys, the wheel and the mouse, marks for deleting, and the column count. The
// pictures are rendered when their page is first shown and kept (TThumbnailCache); the focused file
// is read and rendered at full size when the focus reaches it. The thermogram shown is not touched
// while the grid is open: leaving it opens the focused file, and Esc goes back to the work as it was.
// Painting only draws what is ready.

#include "acquisition/scan_thread.h"
#include "analysis/measure_texts.h"
#include "mainwindow/file_list.h"
#include "mainwindow/scratch_thermogram.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace calidarix {

namespace {

// More thumbnails than this are not kept once their page is left.
constexpr int kThumbnailsKept = 512;

TThumbKey ThumbKeyOf(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier)
    return key == Qt::Key_X ? TThumbKey::AltX : TThumbKey::Other;
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return TThumbKey::Enter;
  case Qt::Key_Escape:
    return TThumbKey::Escape;
  case Qt::Key_Space:
    return TThumbKey::Space;
  case Qt::Key_PageUp:
    return TThumbKey::PageUp;
  case Qt::Key_PageDown:
    return TThumbKey::PageDown;
  case Qt::Key_Left:
    return TThumbKey::Left;
  case Qt::Key_Right:
    return TThumbKey::Right;
  case Qt::Key_Up:
    return TThumbKey::Up;
  case Qt::Key_Down:
    return TThumbKey::Down;
  case Qt::Key_Delete:
    return TThumbKey::Delete;
  case Qt::Key_Plus:
  case Qt::Key_Equal:
    return TThumbKey::Plus;
  case Qt::Key_Minus:
    return TThumbKey::Minus;
  default:
    return TThumbKey::Other;
  }
}

// The mark sign of a marked file: a 16 x 16 white box with a red tick.
void DrawMarkSign(QPainter &painter, int x, int y) {
  painter.save();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(x, y, 15, 15);
  painter.setPen(QPen(QColor(220, 0, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygon({QPoint(x + 3, y + 8), QPoint(x + 6, y + 12), QPoint(x + 13, y + 3)}));
  painter.restore();
}

QString ListedName(int entry) {
  QString name = FileList.value(entry);
  if (name.endsWith(QLatin1Char('*')))
    name.chop(1);
  return name;
}

bool Marked(int entry) {
  return entry >= 0 && static_cast<std::size_t>(entry) < FileMarks.size() &&
         FileMarks[static_cast<std::size_t>(entry)] != 0;
}

bool SameFileName(const QString &a, const QString &b) {
  return SameFile(std::filesystem::path(QFile::encodeName(a).toStdString()),
                  std::filesystem::path(QFile::encodeName(b).toStdString()));
}

} // namespace

void TCalidarix::BuildFilmsControls() {
  MultyDG = new TMultyGrid(*this, ImagePanel);
  MultyDG->setGeometry(ImagePanel->rect());
  connect(MultyDG->ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
    if (value == FFilms.FThumb.FThumbTopRow)
      return;
    FFilms.FThumb.FThumbTopRow = value;
    ThumbPageChanged();
  });
  auto *resize = new TEventHook(this, [this](QObject *, QEvent *event) {
    if (event->type() == QEvent::Resize)
      ImagePanelResize();
    return false;
  });
  resize->Watch(ImagePanel);

  Multy1->setCheckable(true);
  connect(Multy1, &QAction::triggered, this, [this] { TabExecute(); });
  connect(FPanels.Menu.FolderToFilm, &QAction::triggered, this, &TCalidarix::FolderToFilmClick);
  connect(FPanels.Menu.FolderToJPG2, &QAction::triggered, this, &TCalidarix::FoldertoJPGClick);
  ImageWithScalePopupMenu->addSeparator();
  FoldertoJPG = ImageWithScalePopupMenu->addAction(QStringLiteral("Folder to JPG"));
  FoldertoJPG->setObjectName(QStringLiteral("FoldertoJPG"));
  connect(FoldertoJPG, &QAction::triggered, this, &TCalidarix::FoldertoJPGClick);
}

void TCalidarix::ImagePanelResize() {
  if (!MultyDG)
    return;
  MultyDG->setGeometry(ImagePanel->rect());
  if (MultyDG->isVisible())
    ThumbPageChanged();
}

void TCalidarix::TabExecute() {
  if (!CurrentDTV || !MultyDG || RefusedWhileBusy(QStringLiteral("Multy Screen")))
    return;
  TDTV &dtv = *CurrentDTV;
  if (AcquisitionRunning()) {
    // While scanning Tab locks the view to the fixed range instead.
    LockSB->setChecked(true);
    dtv.LockMin = FRegistrySettings.FixedMin;
    dtv.LockMax = FRegistrySettings.FixedMax;
    dtv.FRangeLocked = true;
    FServices.acquisition->SetAutoRange(false);
    return;
  }
  if (MultyDG->isHidden()) {
    if (FileList.isEmpty() || FFilms.MultyIL.Empty()) {
      UpDateFilesList(FOpenDirectory);
      FFilms.FThumb.FThumbTopRow = 0;
    }
    CopyLoadOptions(dtv, *FThumbDTV);
    MultyDG->setGeometry(ImagePanel->rect());
    MultyDG->show();
    MultyDG->raise();
    FFilms.FocusFile.clear();
    ThumbPageChanged();
    MultyDG->setFocus();
    Multy1->setChecked(true);
    return;
  }
  LeaveThumbnailGrid(true);
}

void TCalidarix::HideThumbnailGrid() {
  if (!MultyDG || MultyDG->isHidden())
    return;
  HideEntry(MultyDG);
  Multy1->setChecked(false);
  FFilms.FocusFile.clear();
  FFilms.FocusPicture = QImage();
}

void TCalidarix::LeaveThumbnailGrid(bool open) {
  if (!CurrentDTV || !MultyDG || MultyDG->isHidden())
    return;
  const QString focused = FFilms.FocusFile;
  HideThumbnailGrid();
  TDTV &dtv = *CurrentDTV;
  const QString shown = dtv.FFileName;
  // A file deleted from the grid cannot be gone back to.
  const bool shownExists = shown.isEmpty() || QFileInfo::exists(shown);
  const bool another = !focused.isEmpty() && !SameFileName(focused, shown);
  if ((open && another) || (!shownExists && !focused.isEmpty())) {
    // The labels name the thermogram shown again first: a file that cannot be read leaves it in place,
    // with the reason over it.
    ChangeDTV(false);
    ChangeDTVToFile(focused);
    return;
  }
  if (!shownExists) {
    // The file shown was deleted and no file of the list was focused since: it is read again, which
    // shows that it is gone.
    ChangeDTV(true);
    return;
  }
  // The thermogram shown was never touched: the view only shows it, and its comment, again.
  ChangeDTV(false);
}

void TCalidarix::ThumbPageChanged() {
  if (!MultyDG || !CurrentDTV)
    return;
  TThumbGrid &grid = FFilms.FThumb;
  const int count = static_cast<int>(FileList.size());
  grid.FThumbTopRow =
      std::clamp(grid.FThumbTopRow, 0, std::max(LastThumbTopRow(count, grid.FThumbColumns), 0));

  // The page's thumbnails, rendered where missing or where the file changed since.
  const QSize size(MultyDG->DefaultColWidth(), MultyDG->DefaultRowHeight());
  std::vector<QString> page;
  for (int row = 0; row < grid.FThumbColumns; ++row) {
    for (int column = 0; column < grid.FThumbColumns; ++column) {
      const int entry = ThumbEntry(grid, column, row);
      if (entry >= count)
        continue;
      const QString name = ListedName(entry);
      page.push_back(name);
      if (FFilms.MultyIL.Find(name).isNull())
        FFilms.MultyIL.Store(name, RenderThumbnail(*FThumbDTV, name, size, FPaletteSlots.FPalettes[0],
                                                   MultyDG->palette().color(QPalette::Button)));
    }
  }
  FFilms.MultyIL.Trim(page, kThumbnailsKept);

  // The focused file becomes the current file, so that leaving the grid shows it. An empty cell reads
  // nothing: the file focused last stays the one named and opened.
  const int focused = FocusedThumbEntry(grid);
  const QString focusName = focused < count ? ListedName(focused) : QString();
  if (!focusName.isEmpty() && focusName != FFilms.FocusFile) {
    TDTV &scratch = *FThumbDTV;
    FFilms.FocusFile = focusName;
    FFilms.FocusPicture = QImage();
    FFilms.FocusFrames = 0;
    // The name, the comment and the figures under the grid are all the focused file's.
    ShowFileName(focusName);
    if (const IoResult read = scratch.LoadFromFile(focusName, 1); !read) {
      FileInfoLabel->setText(read.message);
      if (logger)
        logger->AppendLine(read.message);
      // No figures, frames or times of another file beside the message.
      for (QLabel *label : {FMeasure.MinLabel, FMeasure.MaxLabel, FMeasure.AvgLabel, FMeasure.PtsLabel,
                            FMeasure.AIsoLabel, FrameLabel, FramesLabel, TimeLabel, FrameTimeLabel,
                            FrameRealDateLabel, FrameRealTimeLabel, ThermoLabel})
        label->clear();
    } else {
      // Its figures as the view will show them once it is opened: the same whole-frame statistics.
      scratch.UpdateStatistics();
      // In the view's palette, as the file will look when it is opened.
      CopyPaletteView(*CurrentDTV, scratch);
      scratch.RenderPalettedBitmap();
      FFilms.FocusPicture = std::exchange(scratch.FBitmap, QImage());
      FFilms.FocusAspect = scratch.FAspect;
      FFilms.FocusFrames = scratch.FHeader.FrameCount;
      FileInfoLabel->setText(scratch.CommentText());
      ShowFrameStatistics(scratch);
      ShowFrameLabels(scratch);
      ThermoLabel->setText(CameraTemperatureText(0.0, scratch.FHeader.CameraTemp, false));
    }
  }

  QScrollBar *bar = MultyDG->ScrollBar;
  {
    const QSignalBlocker block(bar);
    bar->setRange(0, LastThumbTopRow(count, grid.FThumbColumns));
    bar->setPageStep(grid.FThumbColumns);
    bar->setValue(grid.FThumbTopRow);
  }
  MultyDG->update();
}

void TCalidarix::MultyDGDrawCell(QPainter &painter, int column, int row, const QRect &r) {
  const TThumbGrid &grid = FFilms.FThumb;
  const bool focused = column == grid.FocusColumn && row == grid.FocusRow;
  const QRect r1 = r.adjusted(1, 1, -1, -1);
  const QRect r2 = r.adjusted(2, 2, -2, -2);
  const QPalette &colours = MultyDG->palette();
  const QColor face = colours.color(QPalette::Button);
  painter.save();
  if (!focused) {
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    painter.setPen(face);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r1.adjusted(0, 0, -1, -1));
  }
  const auto focusFrame = [&] {
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    QRect frame = r1;
    for (int i = 0; i < 5 && frame.width() > 1 && frame.height() > 1; ++i) {
      painter.drawRect(frame.adjusted(0, 0, -1, -1));
      frame.adjust(1, 1, -1, -1);
    }
  };

  const int entry = ThumbEntry(grid, column, row);
  if (entry >= static_cast<int>(FileList.size()) || r2.width() < 1 || r2.height() < 1) {
    painter.fillRect(r2, face);
    if (focused)
      focusFrame();
    painter.restore();
    return;
  }
  const QString name = ListedName(entry);
  if (focused && name == FFilms.FocusFile && !FFilms.FocusPicture.isNull()) {
    const TRect fitted = FitThumbPicture(
        TRect{r2.left(), r2.top(), r2.left() + r2.width(), r2.top() + r2.height()}, FFilms.FocusAspect, true);
    painter.fillRect(r2, face);
    painter.drawImage(QRect(fitted.Left, fitted.Top, fitted.Right - fitted.Left, fitted.Bottom - fitted.Top),
                      FFilms.FocusPicture);
  } else {
    const QImage thumbnail = FFilms.MultyIL.Cached(name);
    if (thumbnail.isNull())
      painter.fillRect(r2, face);
    else
      painter.drawImage(r2, thumbnail);
  }
  if (Marked(entry))
    DrawMarkSign(painter, r2.left() + 4, r2.top() + r2.height() - 20);

  QFont font(QStringLiteral("DejaVu Sans"));
  if (focused) {
    focusFrame();
    if (FFilms.FocusFrames > 1 && name == FFilms.FocusFile) {
      font.setPointSize(8);
      painter.setFont(font);
      const QString frames = QStringLiteral("Fr: ") + QString::number(FFilms.FocusFrames);
      const int y = r.top() + 2 + QFontMetrics(font).height();
      painter.setPen(Qt::black);
      TextOut(painter, r.left() + 3, y, frames);
      painter.setPen(Qt::white);
      TextOut(painter, r.left() + 2, y - 1, frames);
      DrawFilmMark(painter, r.left(), r.top() + r.height());
    }
  }
  // The file's name without its extension, spelled as the labels under the image spell it.
  const QString label = BareFileNameText(name);
  font.setPointSize(std::max(RoundToInt32((FontN + 8) / 432.0 * r.width()), 1));
  painter.setFont(font);
  painter.setPen(Qt::black);
  TextOut(painter, r.left() + 3, r.top() + 2, label);
  painter.setPen(Qt::white);
  TextOut(painter, r.left() + 2, r.top() + 1, label);
  painter.restore();
}

void TCalidarix::MultyDGKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (KeyLabel)
    KeyLabel->setText(QString::number(key));
  if (key == Qt::Key_Tab && !(modifiers & (Qt::AltModifier | Qt::ControlModifier))) {
    TabExecute();
    return;
  }
  const int count = static_cast<int>(FileList.size());
  const TThumbKeyResult result = ThumbKeyDown(FFilms.FThumb, ThumbKeyOf(key, modifiers), count);
  switch (result.Command) {
  case TThumbCommand::Leave:
    // Enter chooses the focused file; Esc chooses none.
    LeaveThumbnailGrid(key != Qt::Key_Escape);
    return;
  case TThumbCommand::ToggleMark: {
    const auto k = static_cast<std::size_t>(FocusedThumbEntry(FFilms.FThumb));
    if (k < FileMarks.size())
      FileMarks[k] = FileMarks[k] ? 0 : 1;
    MultyDG->update();
    return;
  }
  case TThumbCommand::DeleteMarked:
    DeleteMarkedFiles();
    return;
  case TThumbCommand::CloseWindow:
    close();
    return;
  case TThumbCommand::None:
    break;
  }
  if (result.Changed)
    ThumbPageChanged();
}

void TCalidarix::MultyDGKeyUp(int key) {
  if (ThumbKeyUp(FFilms.FThumb, ThumbKeyOf(key, Qt::NoModifier)))
    ThumbPageChanged();
}

void TCalidarix::MultyDGMouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
  TThumbGrid &grid = FFilms.FThumb;
  const std::optional<TThumbCell> cell =
      ThumbCellAt(grid, x, y, MultyDG->DefaultColWidth(), MultyDG->DefaultRowHeight());
  if (button == Qt::LeftButton) {
    MultyDG->setFocus();
    if (cell && (cell->Column != grid.FocusColumn || cell->Row != grid.FocusRow)) {
      grid.FocusColumn = cell->Column;
      grid.FocusRow = cell->Row;
      ThumbPageChanged();
    }
    return;
  }
  if (button != Qt::RightButton)
    return;
  if (modifiers & Qt::AltModifier) {
    FileMarks.assign(static_cast<std::size_t>(FileList.size()), 0);
  } else if (cell) {
    const auto k = static_cast<std::size_t>(ThumbEntry(grid, cell->Column, cell->Row));
    if (k < static_cast<std::size_t>(FileList.size()) && k < FileMarks.size())
      FileMarks[k] = FileMarks[k] ? 0 : 1;
  }
  MultyDG->update();
}

void TCalidarix::MultyDGMouseWheelUp() {
  if (ThumbWheel(FFilms.FThumb, true, static_cast<int>(FileList.size())))
    ThumbPageChanged();
}

void TCalidarix::MultyDGMouseWheelDown() {
  if (ThumbWheel(FFilms.FThumb, false, static_cast<int>(FileList.size())))
    ThumbPageChanged();
}

void TCalidarix::MultyDGDblClick() {
  TabExecute();
}

} // namespace calidarix
