/*
 * Builds the calibration form's sector preview: two drawing boxes, each over its own bottom bar,
 * with side bars outside them, a middle bar between them and a value panel holding the two locks.
 * A moved bar or lock goes to FPreview, then Sync writes every bar's range and position and both
 * locks back from it, with signals blocked, and repaints the boxes. The form feeds Edge and Center
 * changes in through EdgeChanged and CenterChanged, and gets positions back through OnLinked.
 * resizeEvent places the parts by hand rather than through a layout.
 */
#include "acquisition/ui/calibr_geometry_panel.h"

#include <QCheckBox>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace calidarix {

namespace {

// The middle bar fills the 16 pixels the width rule keeps between the two box panels.
constexpr int kMiddleBarWidth = 16;
// The smallest side of a drawing box, used both by each box's minimum size and by the panel's
// minimumSizeHint.
constexpr int kSmallestBox = 80;

} // namespace

TGeometryBox::TGeometryBox(QWidget *parent, std::function<TGeometryLines(int, int)> lines)
    : QWidget(parent), FLines(std::move(lines)) {
  setMinimumSize(kSmallestBox, kSmallestBox);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TGeometryBox::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The lines are asked for at the present size on every paint, so a resize needs no other
  // bookkeeping.
  PaintGeometryBox(painter, FLines(width(), height()));
}

namespace {

// A box over its bottom bar, with nothing between them.
QWidget *BoxPanel(QWidget *parent, const char *name, QWidget *box, QWidget *bar) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  box->setParent(panel);
  bar->setParent(panel);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(box, 1);
  column->addWidget(bar);
  return panel;
}

} // namespace

TCalibrGeometryPanel::TCalibrGeometryPanel(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GeomPanel"));
  // The lambdas read FPreview and FSectors at paint time, which is why SetSectors and Sync only
  // call update().
  LPB = new TGeometryBox(this, [this](int w, int h) { return FPreview.LeftBox(w, h, FSectors); });
  LPB->setObjectName(QStringLiteral("LPB"));
  RPB = new TGeometryBox(this, [this](int w, int h) { return FPreview.RightBox(w, h, FSectors); });
  RPB->setObjectName(QStringLiteral("RPB"));

  // The bars in the order of their tags: the handler tells them apart by it.
  const struct {
    QScrollBar **bar;
    const char *name;
    Qt::Orientation orientation;
  } bars[] = {{&BLeftSB, "BLeftSB", Qt::Horizontal},
              {&BRightSB, "BRightSB", Qt::Horizontal},
              {&LeftSB, "LeftSB", Qt::Vertical},
              {&RightSB, "RightSB", Qt::Vertical},
              {&CentSB, "CentSB", Qt::Vertical}};
  // The tag is the index in bars[]; reordering the array changes which bar BarMoved reports for
  // each tag.
  for (int tag = 0; tag < 5; ++tag) {
    auto *bar = new QScrollBar(bars[tag].orientation, this);
    bar->setObjectName(QString::fromLatin1(bars[tag].name));
    connect(bar, &QScrollBar::valueChanged, this, [this, tag](int v) { BarMoved(tag, v); });
    *bars[tag].bar = bar;
  }
  LeftBoxPanel = BoxPanel(this, "LeftBoxPanel", LPB, BLeftSB);
  RightBoxPanel = BoxPanel(this, "RightBoxPanel", RPB, BRightSB);

  ValuePanel = new QWidget(this);
  ValuePanel->setObjectName(QStringLiteral("ValuePanel"));
  LockCenterCB = new QCheckBox(QStringLiteral("Lock center"), ValuePanel);
  LockCenterCB->setObjectName(QStringLiteral("LockCenterCB"));
  connect(LockCenterCB, &QCheckBox::toggled, this, [this](bool on) {
    FPreview.SetLockCenter(on);
    Sync();
  });
  LockEdgeCB = new QCheckBox(QStringLiteral("Lock edge"), ValuePanel);
  LockEdgeCB->setObjectName(QStringLiteral("LockEdgeCB"));
  connect(LockEdgeCB, &QCheckBox::toggled, this, [this](bool on) {
    // Sync runs before the callbacks, so the panel already shows the new lock state when the form
    // reacts; OnLinked is only called when the lock gave the Edge a position.
    const TGeometryPreview::TLinked linked = FPreview.SetLockEdge(on);
    Sync();
    if (OnLockEdge)
      OnLockEdge(on);
    if (OnLinked && linked.Edge)
      OnLinked(linked);
  });
  auto *locks = new QVBoxLayout(ValuePanel);
  locks->setContentsMargins(4, 0, 0, 0);
  locks->addWidget(LockCenterCB);
  locks->addWidget(LockEdgeCB);
  locks->addStretch(1);

  // Gives the bars ranges and positions before the form calls Init with the scanner's values;
  // OnLinked is not yet set here.
  Init(0, 0, 0);
}

QSize TCalibrGeometryPanel::sizeHint() const {
  return minimumSizeHint() + QSize(2 * 120, 80);
}

QSize TCalibrGeometryPanel::minimumSizeHint() const {
  // For example, side bars 16 wide each and a 100-wide value panel give 16+16+16+100+2×80 = 308.
  const int bars = LeftSB->sizeHint().width() + RightSB->sizeHint().width() + kMiddleBarWidth;
  return {bars + ValuePanel->sizeHint().width() + 2 * kSmallestBox,
          std::max(kSmallestBox + BLeftSB->sizeHint().height(), ValuePanel->sizeHint().height())};
}

void TCalibrGeometryPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const int h = height();
  const int sideLeft = LeftSB->sizeHint().width();
  const int sideRight = RightSB->sizeHint().width();
  const int values = ValuePanel->sizeHint().width();
  const auto [left, right] = GeometryBoxWidths(width(), values, sideLeft, sideRight);
  // The side and middle bars stand beside the boxes, above the bottom bars.
  const int boxHeight = std::max(h - BLeftSB->sizeHint().height(), 0);
  int x = 0;
  LeftSB->setGeometry(x, 0, sideLeft, boxHeight);
  x += sideLeft;
  LeftBoxPanel->setGeometry(x, 0, left, h);
  x += left;
  CentSB->setGeometry(x, 0, kMiddleBarWidth, boxHeight);
  x += kMiddleBarWidth;
  RightBoxPanel->setGeometry(x, 0, right, h);
  x += right;
  RightSB->setGeometry(x, 0, sideRight, boxHeight);
  // Kept at the right edge but never over the right bar: at width 300, values 100 and x+sideRight
  // 250 it starts at 250, past the edge.
  ValuePanel->setGeometry(std::max(width() - values, x + sideRight), 0, values, h);
}

void TCalibrGeometryPanel::Init(std::int32_t frameWidth, std::int32_t edge, std::int32_t center) {
  FPreview.Init(frameWidth, edge, center);
  Sync();
}

void TCalibrGeometryPanel::EdgeChanged(std::int32_t edge) {
  FPreview.EdgeChanged(edge);
  Sync();
}

void TCalibrGeometryPanel::CenterChanged(std::int32_t center) {
  FPreview.CenterChanged(center);
  Sync();
}

// The sector count moves no bar, so a repaint is enough here and Sync is not needed.
void TCalibrGeometryPanel::SetSectors(std::int32_t sectors) {
  FSectors = sectors;
  LPB->update();
  RPB->update();
}

void TCalibrGeometryPanel::BarMoved(int tag, int position) {
  const TGeometryPreview::TLinked linked = FPreview.BarChanged(tag, position);
  Sync();
  if (OnLinked && (linked.Edge || linked.Center))
    OnLinked(linked);
}

void TCalibrGeometryPanel::Sync() {
  const std::pair<QScrollBar *, const TGeometryBar *> bars[] = {{BLeftSB, &FPreview.BLeftSB},
                                                                {BRightSB, &FPreview.BRightSB},
                                                                {LeftSB, &FPreview.LeftSB},
                                                                {RightSB, &FPreview.RightSB},
                                                                {CentSB, &FPreview.CentSB}};
  for (auto [bar, state] : bars) {
    // blockSignals returns the earlier state, which is restored, so an outer block survives. The
    // range is set before the value so the position is not clamped to the old range, and no
    // valueChanged comes back into BarMoved.
    const bool blocked = bar->blockSignals(true);
    bar->setRange(0, state->Max);
    bar->setValue(state->Position);
    bar->blockSignals(blocked);
  }
  for (auto [box, on] :
       {std::pair{LockCenterCB, FPreview.LockCenter}, std::pair{LockEdgeCB, FPreview.LockEdge}}) {
    const bool blocked = box->blockSignals(true);
    box->setChecked(on);
    box->blockSignals(blocked);
  }
  LPB->update();
  RPB->update();
}

} // namespace calidarix
