/*
 * Plans a panorama by frames on a painted net of cells, with the head's cell in green and a chosen
 * go-to cell in red, and shows the plan's arcs, speed and summation beside it. Arrow buttons and
 * keys call the Plan functions on the dialog's own fields, and GridChanged then repaints the net
 * and recomputes the estimate shown under it. Clicking the net picks a cell; GOTO sends the head
 * there, and a 500 ms timer reads the counters until the head reports done. Speed and summation
 * changes go to the acquisition through ScanRequests and CurrentDTV. showEvent and done work
 * together so that a close taken while the show reads the head takes effect only once the dialog
 * waits.
 */
#include "head/ui/pano_scan_dialog.h"

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "head/head_frame.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "mainwindow/ui/paint_boxes.h"
#include "platform/scancodes.h"
#include "thermogram/thermogram_globals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace calidarix {

// Shared pointer to the dialog. The main window checks it for null before filling or showing it.
TPanoScanDialog *PanoScanDialog = nullptr;

namespace {

// The net's size in pixels is fixed, and the cells are laid out from these.
constexpr int kNetWidth = 400;
constexpr int kNetHeight = 220;
// The go-to timer polls the head twice a second.
constexpr int kGoingToMs = 500;

// Turns each carriage return into a newline so that the text breaks lines in a label; "\r\n"
// becomes "\n\n", a blank line.
QString Lines(QString text) {
  return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The camera takes a speed or summation request whenever its acquisition thread exists: a paused
// thread applies it with its next frame.
bool AcquisitionThreadExists() {
  return Scan != nullptr;
}

} // namespace

TPanoScanDialog::TPanoScanDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PanoScanDialog"));
  setWindowTitle(QStringLiteral("Panning settings"));
  setFocusPolicy(Qt::StrongFocus);
  const auto label = [this](const char *name) {
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  const auto button = [this](const char *name, const char *text) {
    auto *b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons never take focus, so the arrow keys, Enter and Esc always reach the dialog's
    // keyPressEvent.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  NetPB = new TPaintBox(this);
  NetPB->setObjectName(QStringLiteral("NetPB"));
  NetPB->setFixedSize(kNetWidth, kNetHeight);
  // Only the left button picks a go-to cell.
  NetPB->OnMouseDown = [this](QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
      NetPBMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  };
  HorizontalLabel = label("HorizontalLabel");
  VerticalLabel = label("VerticalLabel");
  RiseLabel = label("RiseLabel");
  SpeedLabel = label("SpeedLabel");
  SumLabel = label("SumLabel");
  Comments = label("Comments");
  NoticeLabel = label("NoticeLabel");
  OkBtn = button("OkBtn", "Ok");
  CancelBtn = button("CancelBtn", "Cancel");
  GotoPanel = button("GotoPanel", "GOTO");
  CancelPanel = button("CancelPanel", "CANCEL");
  // GOTO and CANCEL stay hidden until a cell is clicked.
  GotoPanel->hide();
  CancelPanel->hide();

  // The ten arrow images, each running its action.
  const std::pair<const char *, void (TPanoScanDialog::*)()> images[] = {
      {"\u25B6", &TPanoScanDialog::RightAction},     {"\u21D1", &TPanoScanDialog::ShiftUpAction},
      {"\u21D3", &TPanoScanDialog::ShiftDownAction}, {"\u25C0", &TPanoScanDialog::CtrlLeftAction},
      {"\u25B6", &TPanoScanDialog::CtrlRightAction}, {"\u25C0", &TPanoScanDialog::LeftAction},
      {"\u25C0", &TPanoScanDialog::SpeedDownAction}, {"\u25B6", &TPanoScanDialog::SpeedUpAction},
      {"\u25B2", &TPanoScanDialog::UpAction},        {"\u25BC", &TPanoScanDialog::DownAction}};
  // The loop runs over Images.size() and indexes the ten-entry table, so the two must stay the
  // same length.
  for (std::size_t i = 0; i < Images.size(); ++i) {
    auto *image = new QToolButton(this);
    image->setObjectName(QStringLiteral("Image%1").arg(i + 1));
    image->setText(QString::fromUtf8(images[i].first));
    image->setAutoRaise(true);
    image->setFocusPolicy(Qt::NoFocus);
    connect(image, &QToolButton::clicked, this, images[i].second);
    Images[i] = image;
  }

  auto *controls = new QGridLayout;
  // Each row puts its minus button in column 0, its plus button in column 1 and the label in
  // column 2.
  const auto row = [&](int r, QLabel *text, QToolButton *minus, QToolButton *plus) {
    controls->addWidget(minus, r, 0);
    controls->addWidget(plus, r, 1);
    controls->addWidget(text, r, 2);
  };
  // Horizontal uses left and right, vertical down and up, rise shift down and shift up, speed down
  // and up, and sum Ctrl-left and Ctrl-right.
  row(0, HorizontalLabel, Images[5], Images[0]);
  row(1, VerticalLabel, Images[9], Images[8]);
  row(2, RiseLabel, Images[2], Images[1]);
  row(3, SpeedLabel, Images[6], Images[7]);
  row(4, SumLabel, Images[3], Images[4]);
  controls->setRowStretch(5, 1);
  auto *top = new QHBoxLayout;
  top->addWidget(NetPB, 0, Qt::AlignTop);
  top->addLayout(controls, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(GotoPanel);
  buttons->addWidget(CancelPanel);
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  auto *column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(NoticeLabel);
  column->addWidget(Comments);
  column->addLayout(buttons);

  // The timer is created stopped; only GotoPanelClick starts it.
  GoingToTimer = new QTimer(this);
  GoingToTimer->setObjectName(QStringLiteral("GoingToTimer"));
  GoingToTimer->setInterval(kGoingToMs);
  connect(GoingToTimer, &QTimer::timeout, this, &TPanoScanDialog::GoingToTimerTimer);
  connect(OkBtn, &QPushButton::clicked, this, &TPanoScanDialog::EnterAction);
  connect(CancelBtn, &QPushButton::clicked, this, &TPanoScanDialog::EscAction);
  connect(GotoPanel, &QPushButton::clicked, this, &TPanoScanDialog::GotoPanelClick);
  connect(CancelPanel, &QPushButton::clicked, this, &TPanoScanDialog::CancelPanelClick);

  // The head starts in the middle column on the horizon row. With 10 columns, 8 rows and 2 below
  // the horizon, that is cell (5, 6).
  FHeadCell = TPoint{FMaxCols / 2, FMaxRows - FRowsBelowHorizon};
  // Runs last, once every label and image exists, because PanChanged writes to them.
  PanChanged();
}

// FRussian is set by the main window's FillPanDialog from its language box.
QString TPanoScanDialog::Text(const char *english, const char *russian) const {
  return QString::fromUtf8(FRussian ? russian : english);
}

// Repaints before re-estimating; PanChanged paints once more when the speed is 0.
void TPanoScanDialog::GridChanged() {
  NetPBPaint();
  PanChanged();
}

void TPanoScanDialog::LeftAction() {
  PlanLeft(*this);
  GridChanged();
}

void TPanoScanDialog::RightAction() {
  PlanRight(*this);
  GridChanged();
}

void TPanoScanDialog::UpAction() {
  PlanUp(*this);
  GridChanged();
}

void TPanoScanDialog::DownAction() {
  PlanDown(*this);
  GridChanged();
}

void TPanoScanDialog::ShiftUpAction() {
  PlanShiftUp(*this);
  GridChanged();
}

void TPanoScanDialog::ShiftDownAction() {
  PlanShiftDown(*this);
  GridChanged();
}

void TPanoScanDialog::SumChanged() {
  SumLabel->setText(SumText(FSumCount, false, FRussian));
  // The sum reaches the current thermogram only while an acquisition thread exists; Ok writes it
  // in any case.
  if (AcquisitionThreadExists() && CurrentDTV)
    CurrentDTV->SumCount = FSumCount;
  GridChanged();
}

void TPanoScanDialog::CtrlRightAction() {
  PlanSumUp(*this);
  SumChanged();
}

void TPanoScanDialog::CtrlLeftAction() {
  PlanSumDown(*this);
  SumChanged();
}

void TPanoScanDialog::SpeedChosen(TSpeedTextSource source) {
  SpeedLabel->setText(SpeedText(FSpeed, source, FRussian));
  // Function keys always send their speed, 0 included, while the image buttons send only a
  // non-zero one. Lowering to 0 with a button therefore changes only the label. Nothing is sent
  // while a film is recorded.
  const bool request = source == TSpeedTextSource::FunctionKeys || FSpeed != 0;
  if (request && AcquisitionThreadExists() && !ScanRequests.FilmRecording.Get())
    ScanRequests.PendingSpeed.Set(FSpeed);
  GridChanged();
}

void TPanoScanDialog::F9Action() {
  FSpeed = 3;
  SpeedChosen(TSpeedTextSource::FunctionKeys);
}

void TPanoScanDialog::F10Action() {
  FSpeed = 2;
  SpeedChosen(TSpeedTextSource::FunctionKeys);
}

void TPanoScanDialog::F11Action() {
  FSpeed = 1;
  SpeedChosen(TSpeedTextSource::FunctionKeys);
}

void TPanoScanDialog::F12Action() {
  FSpeed = 0;
  SpeedChosen(TSpeedTextSource::FunctionKeys);
}

void TPanoScanDialog::SpeedUpAction() {
  PlanSpeedUp(*this);
  SpeedChosen(TSpeedTextSource::Images);
}

void TPanoScanDialog::SpeedDownAction() {
  PlanSpeedDown(*this);
  SpeedChosen(TSpeedTextSource::Images);
}

void TPanoScanDialog::EnterAction() {
  // The sum is written before accept, which goes through done and so also ends a running go-to.
  if (CurrentDTV)
    CurrentDTV->SumCount = FSumCount;
  accept();
}

void TPanoScanDialog::EscAction() {
  reject();
}

void TPanoScanDialog::PanChanged() {
  const TPanoEstimate e = calidarix::PanChanged(*this);
  if (FSpeed == 0)
    NetPBPaint();
  // At speed 0 the controls for frames are disabled: the left and right buttons (Images 5 and 0),
  // the sum buttons (3 and 4), and the horizontal and sum labels.
  const bool frames = FSpeed != 0;
  for (std::size_t i : {std::size_t{0}, std::size_t{3}, std::size_t{4}, std::size_t{5}})
    Images[i]->setEnabled(frames);
  HorizontalLabel->setEnabled(frames);
  SumLabel->setEnabled(frames);
  Comments->setText(Lines(e.Comments));
}

// Draws into an image that the paint box then shows. The layers are grid in blue, head cell in
// green, go-to cell in red, grey cell lines, and finally the red centre and horizon lines on top.
// The three labels are refreshed at the end.
void TPanoScanDialog::NetPBPaint() {
  const int w = NetPB->width();
  const int h = NetPB->height();
  QImage picture(w, h, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  const auto fill = [&p](const TRect &r, const QColor &colour) {
    // TRect's Right and Bottom are exclusive, QRect's corners inclusive, so {0, 0, 10, 10} fills
    // pixels 0 to 9.
    p.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), colour);
  };
  const TNetGeometry g = NetGeometry(*this, w, h);
  fill(g.Grid, QColor(0, 0, 255));
  fill(NetCellRect(*this, FHeadCell, w, h), QColor(0, 255, 0));
  // A go-to cell with a negative coordinate, such as (-1, -1), means none is chosen.
  if (FGotoCell.X >= 0 && FGotoCell.Y >= 0)
    fill(NetCellRect(*this, FGotoCell, w, h), QColor(255, 0, 0));
  p.setPen(QColor(128, 128, 128));
  for (int c = 0; c <= FMaxCols; ++c) {
    // Lines fall on cell left edges from 0 to FMaxCols; clamping to w - 1 keeps the last one
    // inside the picture.
    const int x = std::min(w - 1, NetCellRect(*this, TPoint{c, 0}, w, h).Left);
    p.drawLine(x, 0, x, h - 1);
  }
  for (int r = 0; r <= FMaxRows; ++r) {
    const int y = std::min(h - 1, NetCellRect(*this, TPoint{0, r}, w, h).Top);
    p.drawLine(0, y, w - 1, y);
  }
  p.setPen(QPen(QColor(255, 0, 0), 2));
  p.drawLine(g.CentreX, 0, g.CentreX, h - 1);
  p.drawLine(0, g.HorizonY, w - 1, g.HorizonY);
  p.end();
  NetPB->Picture = picture;
  NetPB->update();
  HorizontalLabel->setText(HorizontalText(*this));
  VerticalLabel->setText(Lines(VerticalText(*this)));
  RiseLabel->setText(RiseText(*this));
}

void TPanoScanDialog::NetPBMouseDown(int x, int y) {
  // Any click shows GOTO and CANCEL and moves the red cell, even while a go-to runs.
  GotoPanel->show();
  CancelPanel->show();
  FGotoCell = NetCellAt(*this, x, y, NetPB->width(), NetPB->height());
  NetPBPaint();
}

void TPanoScanDialog::GotoPanelClick() {
  // A second GOTO is ignored while one is running.
  if (FGoingTo)
    return;
  if (!HeadLinkConnected()) {
    NoticeLabel->setText(Text("GOTO: no head connected", "Переход: головка не подключена"));
    return;
  }
  NoticeLabel->clear();
  FGoingTo = true;
  // The cell is turned into counter targets with the current horizontal and vertical steps.
  const TPoint target = GotoTargetOf(*this, FGotoCell, FHorStep, FVerStep);
  QorHead->TrackTo(target.X, target.Y);
  GoingToTimer->start();
}

void TPanoScanDialog::ReadHeadCell() {
  if (!HeadLinkConnected())
    return;
  // Counters are requested fresh before the head's position is mapped to a cell with the same
  // steps as the target.
  QorHead->RequestCounters(false);
  FHeadCell = HeadCellOf(*this, QorHead->FHorCounter, QorHead->FVerCounter, FHorStep, FVerStep);
}

void TPanoScanDialog::GoingToTimerTimer() {
  // Reading the head lets the event loop run; a tick that comes meanwhile waits for the next.
  if (FTicking)
    return;
  FTicking = true;
  ReadHeadCell();
  // A lost link also ends the go-to, so the timer never polls a missing head.
  if (!HeadLinkConnected() || QorHead->CheckDone()) {
    GoingToTimer->stop();
    FGoingTo = false;
    GotoPanel->hide();
    CancelPanel->hide();
    // The red cell is cleared once the head has arrived or the link is gone.
    FGotoCell = TPoint{-1, -1};
  }
  NetPBPaint();
  FTicking = false;
}

void TPanoScanDialog::CancelPanelClick() {
  if (FGoingTo) {
    // Ended before the head is told: a send may let events run, and a second Cancel, or a close of the
    // dialog, handled then finds the go-to over and stops the head no second time.
    GoingToTimer->stop();
    FGoingTo = false;
    FGotoCell = TPoint{-1, -1};
    if (HeadLinkConnected()) {
      QorHead->StopHead();
      QorHead->SendCommand(QorCmdAutotrackSet, true);
    }
  }
  // Without a running go-to, CANCEL only hides the buttons.
  GotoPanel->hide();
  CancelPanel->hide();
  NetPBPaint();
}

void TPanoScanDialog::FormShow() {
  setWindowTitle(Text("Panning settings", "Настройки панорамы"));
  // Every show starts with a sum of 1, and the texts follow the language set before the show.
  FSumCount = 1;
  SpeedLabel->setText(SpeedText(FSpeed, TSpeedTextSource::Show, FRussian));
  SumLabel->setText(SumText(FSumCount, true, FRussian));
  SumLabel->setToolTip(Text("use Up and Down keys holding <Ctrl>", "клавиши вверх и вниз с <Ctrl>"));
  SpeedLabel->setToolTip(
      Text("frame scan speed\nuse <F9> <F10> <F11>", "скорость кадра\nклавиши <F9> <F10> <F11>"));
  HorizontalLabel->setToolTip(Text("horizontal arc of panorama at horizon", "горизонтальный угол панорамы"));
  VerticalLabel->setToolTip(Text("Vertical arc of panorama", "вертикальный угол панорамы"));
  RiseLabel->setToolTip(Text("Vertical arc of panorama under horizon", "угол панорамы под горизонтом"));
  OkBtn->setText(Text("Ok", "Ок"));
  CancelBtn->setText(Text("Cancel", "Отмена"));
  GotoPanel->setText(Text("GOTO", "ПЕРЕЙТИ"));
  CancelPanel->setText(Text("CANCEL", "ОТМЕНА"));
  NoticeLabel->clear();
  PanChanged();
  // Reads the head, which may let events run; showEvent guards this call with FShowing.
  ReadHeadCell();
  NetPBPaint();
}

void TPanoScanDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // FShowing is set for the length of FormShow so that done() records the result instead of
  // closing.
  FShowing = true;
  FormShow();
  FShowing = false;
  setFocus();
  // An Ok, Esc or close taken while the show read the head ends the dialog now that it is shown. Taken
  // inside the show, it would hide the dialog before exec() waits, and exec() would wait for good on a
  // hidden dialog; the call queued here comes once exec() waits.
  if (FDoneWhileShowing >= 0)
    QMetaObject::invokeMethod(
        this, [this, result = std::exchange(FDoneWhileShowing, -1)] { done(result); }, Qt::QueuedConnection);
}

void TPanoScanDialog::done(int result) {
  if (FShowing) {
    FDoneWhileShowing = result;
    return;
  }
  // A go-to still running ends with the dialog, whichever way it closes: Ok, Enter, Cancel, Esc and the
  // window's close button all come here. Left running, its timer would take the done of the head's next
  // move, the panorama's first cell.
  if (FGoingTo)
    CancelPanelClick();
  QDialog::done(result);
}

void TPanoScanDialog::keyPressEvent(QKeyEvent *event) {
  // Arrows are matched by the low byte of the scan code. Shift applies only to up and down, Ctrl
  // only to left and right.
  const ScanCode code = KeyScanCode(*event) & 0xFF;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (code) {
  case kScanUp:
    return shift ? ShiftUpAction() : UpAction();
  case kScanDown:
    return shift ? ShiftDownAction() : DownAction();
  case kScanLeft:
    return ctrl ? CtrlLeftAction() : LeftAction();
  case kScanRight:
    return ctrl ? CtrlRightAction() : RightAction();
  default:
    break;
  }
  switch (event->key()) {
  case Qt::Key_F9:
    return F9Action();
  case Qt::Key_F10:
    return F10Action();
  case Qt::Key_F11:
    return F11Action();
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return EnterAction();
  case Qt::Key_Escape:
    return EscAction();
  // Alt is swallowed here and not passed to QDialog.
  case Qt::Key_Alt:
    return; // keeps Alt from reaching a menu
  default:
    QDialog::keyPressEvent(event);
  }
}

} // namespace calidarix
