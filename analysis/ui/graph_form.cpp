/*
 * Implements a stay-on-top window that plots stored value profiles, with a tool column, a value
 * scale with a draggable sub-range bar, a ruler with cursor read-outs and an editable profile
 * length. Several instances share this code, and Tag picks their behaviour: 0 mirrors stored
 * profile lines onto the main image, 1 ignores clicks on the graph and reads the cursor out as a
 * clock time, and 2 refuses StoreProfile. Profile data and range logic come from the TGraphState
 * base, and drawing goes to PaintGraph, PaintValueScale and SubRangeBar. Each paint box keeps a
 * rendered Picture. Its OnPaint re-renders only when that Picture's size no longer fits, while the
 * *Paint methods render at once and then schedule an update. Input that moves the sub-range
 * repaints the bar, the scale and the graph, in that order.
 */
#include "analysis/ui/graph_form.h"

#include "analysis/graph_export.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/paint_boxes.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/checked_number.h"
#include "platform/numbers.h"
#include "platform/scancodes.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

namespace calidarix {

TGraphForm *GraphForm = nullptr;
TGraphForm *TimeProfileForm = nullptr;
TGraphForm *HistogramForm = nullptr;

namespace {

// The bottom panel holds the ruler on its top 8 rows and then two 13-row read-outs, so it is 8 + 2
// * 13 = 34 high, and the labels sit at y = 8 and y = 21.
constexpr int kRuleHeight = 8;
constexpr int kReadoutHeight = 13;
// The form's own colour, behind the scale and the read-outs.
const QColor kFace(0xF0, 0xF0, 0xF0);

// No button takes focus, so keys pressed after a click still reach this form's keyPressEvent and
// KeyDown; down is the starting state of a toggle button.
QToolButton *NewToolButton(QWidget *parent, const char *name, const char *face, const char *hint, bool toggle,
                           bool down) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(QString::fromLatin1(face));
  button->setToolTip(QString::fromLatin1(hint));
  button->setAutoRaise(true);
  button->setCheckable(toggle);
  button->setChecked(down);
  button->setFocusPolicy(Qt::NoFocus);
  // As wide as its caption in the language of the run ("Del" is "Удал"), never narrower than 26; the
  // column of buttons takes the width of the widest.
  button->setMinimumSize(26, 22);
  button->setFixedHeight(22);
  button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  return button;
}

TPaintBox *Box(QWidget *parent, const char *name) {
  auto *box = new TPaintBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QLabel *Label(QWidget *parent, const char *name, const char *text) {
  auto *label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(GraphFont());
  return label;
}

} // namespace

// A separate top-level window kept above the others, with a starting size of 640 by 225.
TGraphForm::TGraphForm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("GraphForm"));
  setWindowTitle(QStringLiteral("Thermoprofile"));
  BuildComponents();
  resize(640, 225);
}

void TGraphForm::BuildComponents() {
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  auto *buttons = new QVBoxLayout(Panel2);
  buttons->setContentsMargins(1, 1, 1, 1);
  buttons->setSpacing(1);
  GraphCopySB = NewToolButton(Panel2, "GraphCopySB", "Cp", "Copy", false, false);
  BkGroundSB = NewToolButton(Panel2, "BkGroundSB", "Inv", "Invert Background", true, false);
  HorSB = NewToolButton(Panel2, "HorSB", "H", "Horizontal lines", true, true);
  VerSB = NewToolButton(Panel2, "VerSB", "V", "Vertical lines", true, true);
  GraphRemoveSB = NewToolButton(Panel2, "GraphRemoveSB", "Del", "Remove profiles", false, false);
  GraphColorSB = NewToolButton(Panel2, "GraphColorSB", "Pal", "Rainbow palette", true, false);
  SaveGraphSLKBtn = NewToolButton(Panel2, "SaveGraphSLKBtn", "XL", "Excel", false, false);
  for (QToolButton *b : {GraphCopySB, BkGroundSB, HorSB, VerSB, GraphRemoveSB, GraphColorSB, SaveGraphSLKBtn})
    buttons->addWidget(b);
  buttons->addStretch(1);
  connect(GraphCopySB, &QToolButton::clicked, this, &TGraphForm::GraphCopySBClick);
  connect(SaveGraphSLKBtn, &QToolButton::clicked, this, &TGraphForm::SaveGraphSLKBtnClick);
  connect(GraphRemoveSB, &QToolButton::clicked, this, &TGraphForm::GraphRemoveSBClick);
  // The four toggles share one handler, which reads all their states again on each click, so the
  // order of clicks doesn't matter.
  for (QToolButton *b : {BkGroundSB, HorSB, VerSB, GraphColorSB})
    connect(b, &QToolButton::clicked, this, &TGraphForm::OptionButtonClick);

  GraphPB = Box(this, "GraphPB");
  GraphPB->setMinimumSize(40, 40);
  GraphPB->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Right column: the sub-range bar beside the value scale and the two ends of the visible range.
  auto *right = new QWidget(this);
  auto *rightGrid = new QGridLayout(right);
  rightGrid->setContentsMargins(0, 0, 0, 0);
  rightGrid->setSpacing(0);
  PalPB = Box(right, "PalPB");
  PalPB->setFixedWidth(8);
  MaxPB = Box(right, "MaxPB");
  MinPB = Box(right, "MinPB");
  ScalePB = Box(right, "ScalePB");
  for (TPaintBox *box : {MaxPB, MinPB})
    box->setFixedSize(64, 18);
  ScalePB->setFixedWidth(64);
  ScalePB->setFont(GraphFont());
  // The 8-pixel sub-range bar spans all three rows, running beside Max, the scale and Min.
  rightGrid->addWidget(PalPB, 0, 0, 3, 1);
  rightGrid->addWidget(MaxPB, 0, 1);
  rightGrid->addWidget(ScalePB, 1, 1);
  rightGrid->addWidget(MinPB, 2, 1);

  // Bottom: the ruler under the graph, the cursor read-outs and the length of the profile.
  BottomPanel = new QFrame(this);
  BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  BottomPanel->setFixedHeight(kRuleHeight + 2 * kReadoutHeight);
  BScalePB = Box(BottomPanel, "BScalePB");
  MarkerLabel0 = Label(BottomPanel, "MarkerLabel0", "0.00");
  MarkerLabel1 = Label(BottomPanel, "MarkerLabel1", "1.11");
  QFont bold = GraphFont();
  bold.setBold(true);
  MarkerLabel0->setFont(bold);
  // The length shows in a label that acts as a button: the event filter turns a press on it into
  // DistancePanelClick.
  DistancePanel = Label(this, "DistancePanel", "");
  DistancePanel->setAlignment(Qt::AlignCenter);
  DistancePanel->setFrameShape(QFrame::StyledPanel);
  DistancePanel->setToolTip(QStringLiteral("Length of the profile: click to calibrate"));
  DistancePanel->setFixedSize(72, kRuleHeight + 2 * kReadoutHeight);
  // The edit is a child of the panel and lies over it at (2, 4). It stays hidden until the panel
  // is clicked, and keys typed into it pass through eventFilter first.
  DistanceEdit = new QLineEdit(DistancePanel);
  DistanceEdit->setObjectName(QStringLiteral("DistanceEdit"));
  QFont terminal(QStringLiteral("DejaVu Sans Mono"));
  terminal.setBold(true);
  terminal.setPixelSize(12);
  DistanceEdit->setFont(terminal);
  DistanceEdit->setText(QStringLiteral("256"));
  DistanceEdit->setGeometry(2, 4, 68, 24);
  DistanceEdit->hide();
  DistanceEdit->installEventFilter(this);
  DistancePanel->installEventFilter(this);
  KeyLabel = Label(this, "KeyLabel", "");
  KeyLabel->hide();
  ProfileNamePanel = Label(this, "ProfileNamePanel", "");
  ProfileNamePanel->hide();

  // The tool column spans both rows. Only column 1 and row 0 stretch, so the graph takes any extra
  // space and the bottom and right strips keep their fixed sizes.
  grid->addWidget(Panel2, 0, 0, 2, 1);
  grid->addWidget(GraphPB, 0, 1);
  grid->addWidget(right, 0, 2);
  grid->addWidget(BottomPanel, 1, 1);
  grid->addWidget(DistancePanel, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(0, 1);

  // The graph is redrawn only when the box changed size or the scale's rows no longer match
  // FRenderedRows, because the curves are laid on those rows; otherwise the cached Picture stands.
  GraphPB->OnPaint = [this] {
    if (GraphPB->Picture.size() != GraphPB->size() || FRenderedRows != ValueRows())
      RenderGraph();
  };
  // The curves are drawn on the scale's rows: a scale that moved or changed its height moves them.
  ScalePB->OnResize = [this] { GraphPB->update(); };
  ScalePB->OnPaint = [this] {
    if (ScalePB->Picture.size() != ScalePB->size())
      RenderScale();
  };
  // Max and Min have their pictures made by RenderScale, so a resize of either redraws the scale
  // as well.
  for (TPaintBox *box : {MaxPB, MinPB})
    box->OnPaint = [this, box] {
      if (box->Picture.size() != box->size())
        RenderScale();
    };
  PalPB->OnPaint = [this] {
    if (PalPB->Picture.size() != PalPB->size())
      RenderPal();
  };
  // The ruler is cheap, so it is rebuilt on every paint at the width the box has now.
  BScalePB->OnPaint = [this] {
    QImage ruler = BScalePB->NewPicture();
    ruler.fill(kFace);
    QPainter painter(&ruler);
    PaintRuler(painter, ruler.width());
    painter.end();
    BScalePB->Picture = ruler;
  };
  BottomPanel->installEventFilter(this); // the ruler follows the panel's width
  GraphPB->OnMouseDown = [this](QMouseEvent *e) {
    GraphPBMouseDown(e->button(), e->position().toPoint().x());
  };
  GraphPB->OnMouseMove = [this](QMouseEvent *e) {
    GraphPBMouseMove(e->buttons(), e->position().toPoint().x());
  };
  GraphPB->OnMouseUp = [this](QMouseEvent *e) { GraphPBMouseUp(e->button()); };
  GraphPB->OnResize = [this] { RenderGraph(); };
  PalPB->OnMouseDown = [this](QMouseEvent *e) {
    PalPBMouseDown(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
  };
  PalPB->OnMouseMove = [this](QMouseEvent *e) {
    PalPBMouseMove(e->buttons(), e->position().toPoint().x(), e->position().toPoint().y());
  };
  PalPB->OnMouseUp = [this](QMouseEvent *e) {
    PalPBMouseUp(e->position().toPoint().x(), e->position().toPoint().y());
  };
}

// With no Calidarix, or no current DTV, the look keeps TGraphLook's defaults for whole degrees and
// palette; the palette-bars flag always follows the Pal button.
TGraphLook TGraphForm::Look() const {
  TGraphLook look;
  look.PaletteBars = GraphColorSB && GraphColorSB->isChecked();
  if (Calidarix) {
    look.WholeDegrees = Calidarix->FIsInteger;
    if (CurrentDTV)
      look.Palette = CurrentDTV->FPalette;
  }
  return look;
}

// ---- Profiles ----

void TGraphForm::StoreProfile(int n) {
  if (Tag == 2)
    return;
  // The profile line is recorded only when the base actually stores a profile on a Tag 0 form. If
  // FStoredCount is 2 after the store, the list is cut or grown to 3 entries and entry 2 takes the
  // current line. The graph is repainted in every case.
  if (TGraphState::StoreProfile(n) && Tag == 0 && Calidarix) {
    // Stored line k belongs to stored profile k; the image shows them all.
    std::vector<TLineRecord> &lines = Calidarix->FMarkers.FProfileLines;
    lines.resize(static_cast<std::size_t>(FStoredCount) + 1);
    lines[static_cast<std::size_t>(FStoredCount)] = Calidarix->FMarkers.FProfileLine;
    RepaintMainImage();
  }
  GraphPBPaint();
}

void TGraphForm::ClearProfiles() {
  TGraphState::ClearProfiles();
  GraphPBPaint();
}

void TGraphForm::ClearCurrentProfile() {
  TGraphState::ClearCurrentProfile();
  GraphPBPaint();
}

// ---- Painting ----

void TGraphForm::RenderGraph() {
  // FPainting makes a nested call return without drawing while a render is under way.
  if (FPainting)
    return;
  FPainting = true;
  QImage picture = GraphPB->NewPicture();
  QPainter painter(&picture);
  // The rows are recorded so that GraphPB's OnPaint can tell when the scale has moved since this
  // render.
  FRenderedRows = ValueRows();
  PaintGraph(painter, BoxRect(GraphPB), *this, Look(), FRenderedRows);
  painter.end();
  GraphPB->Picture = picture;
  DistancePanel->setText(DistanceText());
  PlaceMarkerLabels();
  FPainting = false;
}

TValueRows TGraphForm::ValueRows() const {
  // The offset of the scale's top below the graph's top, both mapped to form coordinates. For
  // example, a scale 18 px lower and 150 px tall gives rows 18 to 167 of the graph.
  const int top = ScalePB->mapTo(this, QPoint(0, 0)).y() - GraphPB->mapTo(this, QPoint(0, 0)).y();
  return TValueRows{top, top + ScaleRect().Bottom};
}

TRect TGraphForm::ScaleRect() const {
  // The ends of the range lie on the box's first and last rows, both in sight.
  return TRect{0, 0, ScalePB->width(), ScalePB->height() - 1};
}

void TGraphForm::GraphPBPaint() {
  RenderGraph();
  GraphPB->update();
}

void TGraphForm::RenderScale() {
  // hi and lo are computed once and feed both the scale and the two end boxes, so the three always
  // agree.
  const bool whole = Look().WholeDegrees;
  const double hi = ScaleHigh(whole);
  const double lo = ScaleLow(whole);
  QImage scale = ScalePB->NewPicture();
  scale.fill(kFace);
  QPainter painter(&scale);
  painter.setFont(GraphFont());
  PaintValueScale(painter, ScaleRect(), hi, lo, Tag, whole);
  painter.end();
  ScalePB->Picture = scale;
  for (auto [box, caption, value] : {std::tuple{MaxPB, "Max:", hi}, std::tuple{MinPB, "Min:", lo}}) {
    QImage end = box->NewPicture();
    end.fill(kFace);
    QPainter p(&end);
    p.setFont(GraphFont());
    p.setPen(QColor(0x80, 0x80, 0x80));
    // In each end box the grey caption takes x 4 to 32 and the value starts at 32.
    p.drawText(QRect(4, 4, 28, 14), Qt::AlignLeft | Qt::AlignTop, QString::fromLatin1(caption));
    p.setPen(Qt::black);
    p.drawText(QRect(32, 4, 32, 14), Qt::AlignLeft | Qt::AlignTop, RangeEndText(value, Tag, whole));
    p.end();
    box->Picture = end;
  }
}

void TGraphForm::ScalePBPaint() {
  RenderScale();
  for (TPaintBox *box : {ScalePB, MaxPB, MinPB})
    box->update();
}

void TGraphForm::RenderPal() {
  QImage bar = PalPB->NewPicture();
  QPainter painter(&bar);
  // The bar image from SubRangeBar is stretched to whatever size the box has.
  painter.drawImage(QRect(QPoint(0, 0), bar.size()), SubRangeBar(*this));
  painter.end();
  PalPB->Picture = bar;
}

void TGraphForm::PalPBPaint() {
  RenderPal();
  PalPB->update();
}

void TGraphForm::UpdateReadouts() {
  const int n = SampleCount();
  if (n <= 1) {
    // Without a curve there is nothing to read out; the texts of the last one would belong to it.
    MarkerLabel0->clear();
    MarkerLabel1->clear();
    return;
  }
  QString first = CursorIndexText();
  // On a Tag 1 form the first read-out becomes the clock time of the cursor's frame, worked out
  // from the file date, frame count and interval; an invalid time leaves it empty.
  if (Tag == 1 && CurrentDTV) {
    const TDTV &dtv = *CurrentDTV;
    const QDateTime t =
        FrameClockTime(dtv.FFileDate, CursorIndex(), dtv.FHeader.FrameCount, dtv.FHeader.FrameInterval);
    first = t.isValid() ? LongTimeText(t.time()) : QString();
  }
  MarkerLabel0->setText(first);
  MarkerLabel1->setText(CursorValueText());
}

void TGraphForm::PlaceMarkerLabels() {
  UpdateReadouts();
  const int n = SampleCount();
  if (n <= 1)
    return;
  // The cursor's x on the graph: index 50 of 200 samples on a 400-wide box gives 50 / 200 * 400 =
  // 100.
  const int x = TruncToInt32(static_cast<double>(CursorIndex()) / n * GraphPB->width());
  int top = kRuleHeight;
  for (QLabel *label : {MarkerLabel0, MarkerLabel1}) {
    label->adjustSize();
    // Centred under the cursor, but kept whole inside the panel at both ends of the graph.
    const int left =
        std::clamp(x - label->width() / 2, 0, std::max(BottomPanel->width() - label->width(), 0));
    label->move(left, top);
    top += kReadoutHeight;
  }
}

QImage TGraphForm::Picture(QSize size) {
  // The read-outs are refreshed first, so the exported image carries the texts for the current
  // cursor even when the labels haven't been placed yet.
  UpdateReadouts();
  return GraphPicture(size, *this, Look(), ScalePB->font(), MarkerLabel0->text(), MarkerLabel1->text());
}

// ---- Copy and export ----

void TGraphForm::CopyToClipboard(const TRect &r) {
  // The image takes the rectangle's width and height only; a null picture leaves the clipboard as
  // it was.
  const QImage picture = Picture(QSize(r.Right - r.Left, r.Bottom - r.Top));
  if (!picture.isNull())
    QGuiApplication::clipboard()->setImage(picture);
}

void TGraphForm::GraphCopySBClick() {
  CopyToClipboard(TRect{0, 0, 576, 201});
}

void TGraphForm::ClipboardSLK() {
  // The clipboard text gets a frame interval of 0.0, while the saved file takes the current DTV's
  // interval, or 0.0 when there is no DTV.
  TGraphExport graph{Tag, &FProfiles, FLowLimitTemp, FHighLimitTemp, 0.0};
  QGuiApplication::clipboard()->setText(GraphClipboardText(graph));
}

void TGraphForm::SaveGraphSLKBtnClick() {
  ClipboardSLK();
}

IoResult TGraphForm::SaveGraphSLK(const QString &fileName) {
  const double interval = CurrentDTV ? CurrentDTV->FHeader.FrameInterval : 0.0;
  return SaveGraphSylk(fileName, TGraphExport{Tag, &FProfiles, FLowLimitTemp, FHighLimitTemp, interval});
}

// ---- Buttons ----

void TGraphForm::GraphRemoveSBClick() {
  // RepaintMainImage then drops the stored lines from the main image, which happens only for Tag
  // 0.
  ClearProfiles();
  RepaintMainImage();
}

void TGraphForm::OptionButtonClick() {
  FInvertBackground = BkGroundSB->isChecked();
  FHorLines = HorSB->isChecked();
  FVerLines = VerSB->isChecked();
  GraphPBPaint();
}

// ---- Mouse ----

void TGraphForm::SetCursorFromMouse(int x) {
  // The width is at least 1 so the division can't be by zero, and x is clamped so the index stays
  // below SampleCount. With 200 samples and a width of 400, x = 399 gives 199.5, truncated to 199,
  // and x = -5 gives 0.
  const int width = std::max(GraphPB->width(), 1);
  x = std::clamp(x, 0, width - 1);
  FCursor.X = TruncToInt32(static_cast<double>(SampleCount()) * x / width);
  RepaintMainImage();
  GraphPBPaint();
}

void TGraphForm::GraphPBMouseDown(Qt::MouseButton button, int x) {
  // Either the left or the right button sets the cursor; a Tag 1 form ignores both.
  if (Tag == 1 || (button != Qt::LeftButton && button != Qt::RightButton))
    return;
  SetCursorFromMouse(x);
}

void TGraphForm::GraphPBMouseMove(Qt::MouseButtons buttons, int x) {
  if (Tag == 1 || !(buttons & (Qt::LeftButton | Qt::RightButton)))
    return;
  SetCursorFromMouse(x);
}

void TGraphForm::GraphPBMouseUp(Qt::MouseButton button) {
  const int n = SampleCount();
  if (Tag != 0 || button != Qt::RightButton || n == 0 || !Calidarix)
    return;
  // The point of the cursor on the profile line.
  const TLineRecord &line = Calidarix->FMarkers.FProfileLine;
  // The point lies the same fraction along the profile line. For the line (10, 20) to (110, 20)
  // with the cursor at 50 of 100, t = 0.5 and the point is (60, 20).
  const double t = static_cast<double>(CursorIndex()) / n;
  Calidarix->AddPoint(line.X1 + RoundToInt32(t * (line.X2 - line.X1)),
                      line.Y1 + RoundToInt32(t * (line.Y2 - line.Y1)), false);
}

void TGraphForm::PalPBMouseDown(Qt::MouseButton button, int x, int y) {
  // A left press records where a drag starts; a right press puts the sub-range back to its default
  // and redraws the three views.
  if (button == Qt::LeftButton) {
    FPalDragPos = TPoint{x, y};
  } else if (button == Qt::RightButton) {
    ResetSubRange();
    PalPBPaint();
    ScalePBPaint();
    GraphPBPaint();
  }
}

void TGraphForm::PalPBMouseMove(Qt::MouseButtons buttons, int x, int y) {
  // Only moves with the left button held change the sub-range, and each step redraws the bar, then
  // the scale, then the graph.
  if (!(buttons & Qt::LeftButton))
    return;
  DragSubRange(x, y, PalPB->height());
  PalPBPaint();
  ScalePBPaint();
  GraphPBPaint();
}

void TGraphForm::PalPBMouseUp(int x, int y) {
  FPalDragPos = TPoint{x, y};
}

// ---- Length entry ----

void TGraphForm::DistancePanelClick() {
  // The edit opens on the length now shown, with all of it selected, so typing replaces it.
  DistanceEdit->setText(DistancePanel->text());
  DistanceEdit->show();
  DistanceEdit->setFocus();
  DistanceEdit->selectAll();
}

void TGraphForm::DistanceEditEnter() {
  // AcceptDistance returns a reason when it refuses the text and nothing when it takes it; only
  // then does the edit close and the panel show the new length.
  if (const std::optional<QString> refused = AcceptDistance(DistanceEdit->text())) {
    // The entry stays open so the user can correct it; the reason shows beside it.
    ShowEntryHint(DistanceEdit, *refused);
    return;
  }
  HideEntry(DistanceEdit);
  DistancePanel->setText(DistanceText());
}

// ---- Keys ----

bool TGraphForm::KeyDown(int scanCode) {
  // Scan codes are PC set-1 codes cut to their low byte. Every case returns true except R when
  // ResolutionStep has no caption to offer.
  switch (scanCode) {
  case 1: // Esc
    if (DistanceEdit->isVisible())
      HideEntry(DistanceEdit);
    else
      close();
    return true;
  case 19: { // R
    const std::optional<QString> caption = ResolutionStep(windowTitle());
    if (!caption)
      return false;
    setWindowTitle(*caption);
    return true;
  }
  case 29: // Ctrl
    // Ctrl stores the current profile, which a Tag 2 form refuses.
    StoreProfile(1);
    return true;
  case 34: // G
  case 35: // H
  case 36: // J
    // Each form closes on its own key (G on Tag 0, H on Tag 2, J on Tag 1); the other two keys are
    // still taken as handled.
    if ((scanCode == 34 && Tag == 0) || (scanCode == 35 && Tag == 2) || (scanCode == 36 && Tag == 1))
      close();
    return true;
  default:
    if (SubRangeKey(scanCode)) {
      // The scale and the range ends follow the curves, as they do when the bar is dragged.
      PalPBPaint();
      ScalePBPaint();
      GraphPBPaint();
    }
    return true;
  }
}

void TGraphForm::keyPressEvent(QKeyEvent *event) {
  // Only keys that KeyDown handled go on to QWidget's handler; a false return stops the event
  // here.
  if (!KeyDown(KeyScanCode(*event) & 0xFF))
    return;
  QWidget::keyPressEvent(event);
}

bool TGraphForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == BottomPanel && event->type() == QEvent::Resize) {
    // The ruler is laid out by hand across the panel's full width; returning false lets the panel
    // still handle its own resize.
    BScalePB->setGeometry(0, 0, BottomPanel->width(), kRuleHeight);
    return false;
  }
  if (watched == DistanceEdit && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      DistanceEditEnter();
      return true;
    case Qt::Key_Escape:
      HideEntry(DistanceEdit);
      return true;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
      // Editing and cursor keys go to the edit unchanged.
      return false;
    default:
      // Digits only; another character is dropped, and the edit says so. Ctrl+A and the like work as
      // always.
      if ((key->modifiers() & Qt::ControlModifier) || (key->text().size() == 1 && key->text()[0].isDigit()))
        return false;
      // TypeSeparator gets the key first for the length entry; when it takes it, the key goes no
      // further.
      if (TypeSeparator(DistanceEdit, *key, kDistanceLengthEntry))
        return true;
      if (TypesCharacter(*key))
        ShowEntryHint(DistanceEdit,
                      DroppedCharacterHint(key->text(), NumberRangeMessage(kDistanceLengthEntry, '.')));
      // Any other key is swallowed, and only keys that type a character show the hint.
      return true;
    }
  }
  if (watched == DistancePanel && event->type() == QEvent::MouseButtonPress) {
    DistancePanelClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TGraphForm::closeEvent(QCloseEvent *event) {
  QWidget::closeEvent(event);
  // Calidarix hears of the close only when the close went through.
  if (event->isAccepted() && Calidarix)
    Calidarix->GraphFormClosed(Tag);
}

void TGraphForm::hideEvent(QHideEvent *event) {
  // A window the window manager minimises (a hide of its own) keeps the entry for the user's return.
  if (!event->spontaneous() && !DistanceEdit->isHidden())
    HideEntry(DistanceEdit);
  QWidget::hideEvent(event);
}

void TGraphForm::RepaintMainImage() {
  // Only a Tag 0 form has lines on the main image, so only it repaints that image.
  if (Calidarix && Tag == 0)
    Calidarix->ImagePB->update();
}

} // namespace calidarix
