// The heat panel: the object's distance, thickness, density and specific heat for the heat figures, and
// the reference copy of the heat map. Its button is hidden and no command shows the panel; it is built
// in full all the same, and its handlers work when driven directly.

#include "mainwindow/ui/main_window.h"

#include "analysis/ui/measure_state.h"
#include "analysis/value_entry.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/entry_hint.h"
#include "platform/checked_number.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace calidarix {

namespace {

// The panel's edits: caption, object name, its field, opening text and the range of the value.
struct HeatEntry {
  const char *caption;
  const char *name;
  QLineEdit *TMeasureState::*edit;
  const char *text;
  TNumberRange range;
};
constexpr HeatEntry kHeatEntries[] = {
    {"Distance", "DistanceEdit", &TMeasureState::DistanceEdit, "0.5", kHeatDistanceEntry},
    {"Thickness", "ThicknessEdit", &TMeasureState::ThicknessEdit, "0.004", kHeatThicknessEntry},
    {"Density", "DensityEdit", &TMeasureState::DensityEdit, "1200", kHeatDensityEntry},
    {"SpecificHeat", "SpecificHeatEdit", &TMeasureState::SpecificHeatEdit, "1200", kHeatSpecificHeatEntry},
};

// Enter is OK and Esc Cancel in every edit of the panel; only digits and the point are typed, and a
// character dropped is said beside the edit.
class HeatKeys : public QObject {
public:
  HeatKeys(TCalidarix &window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      window_.HeatOkBtnClick();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      window_.HeatCancelBtnClick();
      return true;
    }
    const QString text = key->text();
    if (!TypesCharacter(*key) || text[0].isDigit())
      return false;
    for (const HeatEntry &entry : kHeatEntries) {
      QLineEdit *edit = window_.FMeasure.*entry.edit;
      if (watched != edit)
        continue;
      if (TypeSeparator(edit, *key, entry.range))
        return true;
      ShowEntryHint(edit, DroppedCharacterHint(text, NumberRangeMessage(entry.range, '.')));
    }
    return true;
  }

private:
  TCalidarix &window_;
};

} // namespace

void TCalidarix::BuildHeatPanel() {
  // Hidden and outside the tool bar: nothing shows it.
  FMeasure.HeatSB = new QToolButton(this);
  FMeasure.HeatSB->setObjectName(QStringLiteral("HeatSB"));
  FMeasure.HeatSB->setCheckable(true);
  FMeasure.HeatSB->hide();
  connect(FMeasure.HeatSB, &QToolButton::clicked, this, &TCalidarix::HeatSBClick);

  FMeasure.HeatPanel = new QFrame(ImagePanel);
  FMeasure.HeatPanel->setObjectName(QStringLiteral("HeatPanel"));
  FMeasure.HeatPanel->setFrameShape(QFrame::StyledPanel);
  FMeasure.HeatPanel->setAutoFillBackground(true);
  auto *grid = new QGridLayout(FMeasure.HeatPanel);
  auto *keys = new HeatKeys(*this);
  for (int row = 0; row < 4; ++row) {
    const HeatEntry &entry = kHeatEntries[row];
    auto *label = new QLabel(QString::fromLatin1(entry.caption), FMeasure.HeatPanel);
    label->setObjectName(QStringLiteral("Heat%1Label").arg(QString::fromLatin1(entry.caption)));
    grid->addWidget(label, row, 0);
    QLineEdit *&edit = FMeasure.*entry.edit;
    edit = new QLineEdit(QString::fromLatin1(entry.text), FMeasure.HeatPanel);
    edit->setObjectName(QString::fromLatin1(entry.name));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setBold(true);
    edit->setFont(font);
    edit->installEventFilter(keys);
    grid->addWidget(edit, row, 1);
  }
  int row = 4;
  FMeasure.CountHeatCB = new QCheckBox(QStringLiteral("Count Heat"), FMeasure.HeatPanel);
  FMeasure.CountHeatCB->setObjectName(QStringLiteral("CountHeatCB"));
  FMeasure.ReferenceCB = new QCheckBox(QStringLiteral("Reference"), FMeasure.HeatPanel);
  FMeasure.ReferenceCB->setObjectName(QStringLiteral("ReferenceCB"));
  grid->addWidget(FMeasure.CountHeatCB, row, 0);
  grid->addWidget(FMeasure.ReferenceCB, row++, 1);
  auto *ok = new QPushButton(QStringLiteral("&Ok"), FMeasure.HeatPanel);
  ok->setObjectName(QStringLiteral("HeatOkBtn"));
  auto *cancel = new QPushButton(QStringLiteral("&Cancel"), FMeasure.HeatPanel);
  cancel->setObjectName(QStringLiteral("HeatCancelBtn"));
  grid->addWidget(ok, row, 0);
  grid->addWidget(cancel, row, 1);
  connect(ok, &QPushButton::clicked, this, &TCalidarix::HeatOkBtnClick);
  connect(cancel, &QPushButton::clicked, this, &TCalidarix::HeatCancelBtnClick);
  FMeasure.HeatPanel->hide();
}

void TCalidarix::HeatSBClick() {
  if (!FMeasure.HeatPanel->isHidden()) {
    HideEntry(FMeasure.HeatPanel);
    FMeasure.HeatSB->setChecked(false);
    return;
  }
  FMeasure.HeatSB->setChecked(true);
  if (!ReferenceDTV) {
    FMeasure.ReferenceCB->setChecked(true);
    FMeasure.CountHeatCB->setChecked(true);
  }
  FMeasure.HeatPanel->adjustSize();
  FMeasure.HeatPanel->move(4, 4);
  FMeasure.HeatPanel->show();
  FMeasure.HeatPanel->raise();
  FocusEntry(FMeasure.DistanceEdit);
}

void TCalidarix::HeatCancelBtnClick() {
  HideEntry(FMeasure.HeatPanel);
  FMeasure.HeatSB->setChecked(false);
}

void TCalidarix::HeatOkBtnClick() {
  if (FMeasure.HeatPanel->isHidden() || !CurrentDTV)
    return;
  // Every entry must be a value of its range; otherwise nothing is taken, the panel stays and says why.
  std::array<double, 4> values{};
  for (std::size_t i = 0; i < 4; ++i) {
    QLineEdit *edit = FMeasure.*kHeatEntries[i].edit;
    const TCheckedNumber v = CheckNumber(edit->text().toStdString(), '.', kHeatEntries[i].range);
    if (!v.Ok()) {
      EntryRefusal(FMeasure.HeatPanel,
                   QStringLiteral("%1: %2").arg(QString::fromLatin1(kHeatEntries[i].caption),
                                                QString::fromStdString(v.Message)));
      FocusEntry(edit);
      return;
    }
    values[i] = v.Value;
  }
  HideEntry(FMeasure.HeatPanel);
  FMeasure.HeatSB->setChecked(false);
  TDTV &dtv = *CurrentDTV;
  dtv.SetDistance(values[0]);
  dtv.FThickness = values[1];
  dtv.FDensity = values[2];
  dtv.FSpecificHeat = values[3];
  if (FMeasure.ReferenceCB->isChecked()) {
    ReferenceDTV = std::make_unique<TDTV>();
    ReferenceDTV->Assign(dtv);
    FMeasure.ReferenceCB->setChecked(false);
  }
  HeatMode = FMeasure.CountHeatCB->isChecked() ? 1 : 0;
  for (QLabel *label :
       {FMeasure.AnswerLabel, FMeasure.LevLabel, FMeasure.RngLabel, FMeasure.LevelLabel, FMeasure.RangeLabel})
    label->setVisible(HeatMode != 0);
  RefreshAreaStatistics();
}

} // namespace calidarix
