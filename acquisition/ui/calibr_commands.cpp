// The calibration form's commands: editing the point table, the signal offset, the two value
// lists, switching the set, copying the table and the emissivity and ambient corrections.

#include "acquisition/ui/calibr_form.h"

#include "acquisition/calibration_entries.h"
#include "acquisition/calibration_sets.h"
#include "acquisition/camera_ini.h"
#include "acquisition/camera_state.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/number_cell_delegate.h"
#include "platform/checked_number.h"
#include "platform/numbers.h"
#include "platform/path_text.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

namespace calidarix {

namespace {

// A typed value of a row by its range; a refusal names the row and the range.
std::optional<double> RowValue(const QString &row, const QString &text, const TNumberRange &range,
                               QString &refusal) {
  const TCheckedNumber checked = CheckNumber(text.toStdString(), '.', range);
  if (!checked.Ok())
    refusal = row + QStringLiteral(": ") + QString::fromStdString(checked.Message);
  return checked.Taken();
}

// The range of a row of the curve list.
std::optional<TNumberRange> CurveRowRange(int row) {
  if (row < 0 || row >= static_cast<int>(std::size(kCurveRowEntries)))
    return std::nullopt;
  return kCurveRowEntries[row];
}

// The curve list takes digits and the decimal separator (as `TypeSeparator` has it): every other
// printable key is dropped.
class TDigitsDelegate : public TNumberCellDelegate {
public:
  explicit TDigitsDelegate(QObject *parent) : TNumberCellDelegate(parent, &CurveRowRange) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto *key = static_cast<QKeyEvent *>(event);
      const std::optional<TNumberRange> range = EditorRange(watched);
      if (range && TypeSeparator(qobject_cast<QLineEdit *>(watched), *key, *range))
        return true;
      const QString text = key->text();
      const bool passes = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
                          key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
                          (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'));
      if (!passes && TypesCharacter(*key)) {
        // Dropped, and said beside the cell with what the row takes.
        if (range)
          ShowEntryHint(static_cast<QWidget *>(watched),
                        DroppedCharacterHint(text, NumberRangeMessage(*range, '.')));
        return true;
      }
    }
    // The separator was taken above: the base would take it a second time.
    return QStyledItemDelegate::eventFilter(watched, event);
  }
};

// The parameter list's rows that are read back, with the range of each ("Speed", row 2, is not read).
struct ParamsRow {
  int Row;
  const char *Name;
  TNumberRange Range;
};
constexpr ParamsRow kParamsRows[] = {{0, "CameraNo", kCameraNumberEntry},
                                     {1, "CameraType", kCameraTypeEntry},
                                     {3, "Width", kScanSideEntry},
                                     {4, "Height", kScanSideEntry},
                                     {5, "Set", kSetEntry},
                                     {6, "ThermoDelta", kTemperatureShiftEntry},
                                     {7, "RefPoint", kTemperatureEntry},
                                     {8, "Emissivity", kEmissivityEntry},
                                     {9, "Ambient", kTemperatureEntry}};

std::optional<TNumberRange> ParamsRowRange(int row) {
  for (const ParamsRow &p : kParamsRows)
    if (p.Row == row)
      return p.Range;
  return std::nullopt;
}

QString Cell(const QTableWidget *list, int row) {
  const QTableWidgetItem *item = list->item(row, 1);
  return item ? item->text() : QString();
}

} // namespace

// ---- Actions of the form ----

void TCalibrForm::BuildCommandHandlers() {
  struct Key {
    const char *name;
    QKeySequence keys;
    int step;
    bool up;
  };
  const Key keys[] = {{"AltDown", QKeySequence(Qt::ALT | Qt::Key_Down), 100, false},
                      {"CtrlAltDown", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Down), 1, false},
                      {"AltUp", QKeySequence(Qt::ALT | Qt::Key_Up), 100, true},
                      {"CtrlAltUp", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up), 1, true}};
  for (const Key &k : keys) {
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(k.name));
    action->setShortcut(k.keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, step = k.step, up = k.up] { OffsetKey(step, up); });
    addAction(action);
  }
  ExpLE->setItemDelegateForColumn(1, new TDigitsDelegate(ExpLE));
  // The point temperatures and the parameters take a typed separator as every entry does.
  CalibrSG->setItemDelegateForColumn(3, new TNumberCellDelegate(CalibrSG, [](int) {
                                       return std::optional<TNumberRange>(kTemperatureEntry);
                                     }));
  ParamsLE->setItemDelegateForColumn(1, new TNumberCellDelegate(ParamsLE, &ParamsRowRange));
}

// ---- The point grid ----

void TCalibrForm::BeginTemperatureEdit(int row) {
  if (FTable.FPointCount == 0)
    return;
  const int r = row > 0 ? std::min(row, FTable.FPointCount) - 1 : std::max(CalibrSG->currentRow(), 0);
  CalibrSG->setSelectionBehavior(QAbstractItemView::SelectItems);
  CalibrSG->setFocus();
  CalibrSG->setCurrentCell(r, 3);
  // The editor opens at once: keys typed right after Enter go into it, not to the grid.
  CalibrSG->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FEditedPoint = r + 1;
  CalibrSG->editItem(CalibrSG->item(r, 3));
}

void TCalibrForm::GridEditClosed(QAbstractItemDelegate::EndEditHint hint) {
  RowSelection();
  if (hint == QAbstractItemDelegate::RevertModelCache) {
    FEditedPoint = 0;
    UpDateAll();
    return;
  }
  TakeEditedTemperature();
}

void TCalibrForm::CommitPendingEdit() {
  // Taking an entry refreshes the form, which puts the stored values back into the spin boxes and the
  // lists: every typed text is read before the first one is taken. The spin boxes take theirs without
  // a refresh; the curve list's texts are kept aside while the grid's and the parameter list's editors,
  // of which only the one with the keyboard can be open, are taken.
  for (QAbstractSpinBox *box : findChildren<QAbstractSpinBox *>())
    box->interpretText();
  ExpLE->CommitOpenEdit(); // only Enter takes the list: this puts the editor's text into its row
  QStringList curve;
  for (int r = 0; r < ExpLE->rowCount(); ++r)
    curve << Cell(ExpLE, r);
  const bool curveTyped = curve != FShownCurve;
  CalibrSG->CommitOpenEdit();
  ParamsLE->CommitOpenEdit();
  if (curveTyped)
    ApplyCurveTexts(curve);
}

void TCalibrForm::TakeEditedTemperature() {
  const int row = std::exchange(FEditedPoint, 0);
  // Where the key that ended the edit went, when it left the row.
  const int movedTo = CalibrSG->currentRow() + 1;
  if (row < 1 || row > FTable.FPointCount) {
    UpDateAll();
    return;
  }
  const QString text = CalibrSG->item(row - 1, 3) ? CalibrSG->item(row - 1, 3)->text() : QString();
  QString refusal;
  const std::optional<double> t = RowValue(QStringLiteral("T°C"), text, kTemperatureEntry, refusal);
  if (!t) {
    // The grid goes back to what the table holds.
    UpDateAll();
    ShowError(refusal);
    return;
  }
  FTable.FCalibrPoints[static_cast<std::size_t>(row)].Temperature = *t;
  // Two points at one temperature cannot both stand: the other one goes.
  int kept = row;
  int current = movedTo >= 1 ? movedTo : row;
  for (int i = FTable.FPointCount; i >= 1; --i)
    if (i != kept && FTable.FCalibrPoints[static_cast<std::size_t>(i)].Temperature == *t) {
      FTable.DeleteCalibr(i);
      if (i < kept)
        --kept;
      if (i < current)
        --current;
    }
  UpDateAll();
  CalibrSG->setCurrentCell(std::clamp(current, 1, FTable.FPointCount) - 1, 0);
}

void TCalibrForm::DeleteSelectedPoint() {
  const int row = CalibrSG->currentRow() + 1;
  if (row < 1 || row > FTable.FPointCount)
    return;
  FTable.DeleteCalibr(row);
  UpDateAll();
  if (FTable.FPointCount > 0)
    CalibrSG->setCurrentCell(std::min(row, FTable.FPointCount) - 1, 0);
}

bool TCalibrForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == OrvantPanel && event->type() == QEvent::MouseButtonRelease) {
    CopyTable();
    return true;
  }
  if (event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  const auto *key = static_cast<QKeyEvent *>(event);
  if (watched == CalibrSG && !CalibrSG->Editing()) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      BeginTemperatureEdit();
      return true;
    case Qt::Key_Delete:
      DeleteSelectedPoint();
      return true;
    case Qt::Key_Tab:
      NextTab();
      return true;
    case Qt::Key_Escape:
      close();
      return true;
    default:
      break;
    }
  }
  if (watched == ExpLE && !ExpLE->Editing() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    ApplyCurveValues();
    return true;
  }
  // Enter in the parameter list reads it back and gives the grid the focus, as Enter in its editor.
  if (watched == ParamsLE && !ParamsLE->Editing() &&
      (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    if (ApplyParamsValues())
      CalibrSG->setFocus();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TCalibrForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- Signal offset ----

void TCalibrForm::ChartSBChange() {
  if (FTable.FPointCount <= 1)
    return;
  if (ChartSBTag == 0)
    CalibrSignal0 = ChartSB->value();
  RecomputeNetSignals(FTable);
  UpDateAll();
}

void TCalibrForm::OffsetKey(int step, bool up) {
  if (FTable.FPointCount <= 1)
    return;
  const double lowest = ChartSB->minimum();
  const double highest = ChartSB->maximum();
  double s0 = CalibrSignal0;
  if (!up) {
    const double floorMargin = step == 100 ? 101.0 : 1.0;
    s0 = lowest + floorMargin >= s0 ? lowest : s0 - step;
  } else {
    if (highest - step > s0)
      s0 += step;
    else
      s0 = step == 100 ? highest : 1.0;
    if (FTable.FCalibrPoints[1].RawSignal < s0)
      return;
  }
  CalibrSignal0 = s0;
  RecomputeNetSignals(FTable);
  const int before = ChartSB->value();
  ChartSB->setValue(static_cast<int>(std::trunc(s0)));
  // The bar's own handler refreshes when it moves; when it stays, the refresh is done here.
  if (ChartSB->value() == before)
    UpDateAll();
  QApplication::processEvents();
  if (FOffsetKeyPauseMs > 0)
    QThread::msleep(static_cast<unsigned long>(FOffsetKeyPauseMs));
}

// ---- Curve list ----

void TCalibrForm::ApplyCurveValues() {
  QStringList texts;
  for (int r = 0; r < ExpLE->rowCount(); ++r)
    texts << Cell(ExpLE, r);
  ApplyCurveTexts(texts);
}

void TCalibrForm::ApplyCurveTexts(const QStringList &texts) {
  // Every row is read before any value is taken, so a bad row changes nothing.
  const char *const names[] = {"Amplification", "Signal0", "Exp_A", "Exp_B"};
  double values[4] = {};
  for (int i = 0; i < 4; ++i) {
    QString refusal;
    const std::optional<double> v =
        RowValue(QString::fromLatin1(names[i]), texts.value(i), kCurveRowEntries[i], refusal);
    if (!v) {
      ShowCurveValues();
      ShowError(refusal);
      return;
    }
    values[i] = *v;
  }
  CalibrAmplification = static_cast<std::uint8_t>(values[0]);
  // The offset bar ends at the first point's raw signal - 1, so that its net signal stays at 1 or
  // above; a typed offset is held to that end as well, keeping a fraction below it.
  CalibrSignal0 =
      FTable.FPointCount > 0 ? std::min(values[1], FTable.FCalibrPoints[1].RawSignal - 1.0) : values[1];
  CalibrExpA = values[2];
  CalibrExpB = values[3];
  TScanUnit &u = ScanUnit;
  // The curve is the loaded set's: while a set change waits, the tab has already moved on.
  const int tab = FLoadedTab;
  if (tab == u.CalibrationRange + 3 * u.CalibrationBand) {
    if (tab >= 3) {
      u.Working.CurAmplificationBand2 = CalibrAmplification;
      u.Working.CurBand2ExpA = CalibrExpA;
      u.Working.CurBand2ExpB = CalibrExpB;
      u.Working.CurBand2Signal0 = CalibrSignal0;
    } else {
      u.Working.CurAmplificationBand1 = CalibrAmplification;
      u.Working.CurBand1ExpA = CalibrExpA;
      u.Working.CurBand1ExpB = CalibrExpB;
      u.Working.CurBand1Signal0 = CalibrSignal0;
    }
  }
  if (IsCalibrationSet(tab)) {
    TCalibrationSetValues set = CalibrationSetValues(u, tab);
    set.Amplification = CalibrAmplification;
    set.ExpA = CalibrExpA;
    set.ExpB = CalibrExpB;
    set.Signal0 = CalibrSignal0;
  }
  RecomputeNetSignals(FTable);
  ChartSBTag = 1;
  ChartSB->setValue(static_cast<int>(std::clamp(std::trunc(CalibrSignal0), -2.0e9, 2.0e9)));
  ChartSBTag = 0;
  CalibrSG->setFocus();
  UpDateAll();
}

// ---- Parameter list ----

bool TCalibrForm::ApplyParamsValues() {
  QString texts[10];
  for (int r = 0; r < 10; ++r)
    texts[r] = Cell(ParamsLE, r);
  const auto fail = [this](const QString &message) {
    ShowParamsValues();
    ShowError(message);
    return false;
  };
  // Every row is read before any value is taken, so a bad row changes nothing ("Speed" is not read).
  // A row left as the refresh wrote it keeps its value: the list shows most values rounded (one
  // decimal for ThermoDelta, RefPoint and Ambient), and taking that text back would round a stored
  // value nobody edited.
  std::optional<double> values[10];
  for (const ParamsRow &p : kParamsRows) {
    if (p.Row < FShownParams.size() && texts[p.Row] == FShownParams[p.Row])
      continue;
    QString refusal;
    const std::optional<double> v = RowValue(QString::fromLatin1(p.Name), texts[p.Row], p.Range, refusal);
    if (!v)
      return fail(refusal);
    values[p.Row] = v;
  }
  TScanUnit &u = ScanUnit;
  const auto take = [&values](int row, auto &field) {
    if (values[row])
      field = static_cast<std::remove_reference_t<decltype(field)>>(*values[row]);
  };
  take(0, u.CameraNo);
  take(1, u.CameraInterfaceType);
  take(3, u.ScanWidth);
  take(4, u.ScanHeight);
  take(5, u.Set[0]);
  take(6, u.TermoDelta);
  take(7, u.RefPoint);
  take(8, u.Emissivity);
  take(9, u.Ambient);
  UpDateAll();
  return true;
}

void TCalibrForm::RefCBClick() {
  ScanUnit.isRefPoint = RefCB->isChecked();
  UpDateAll();
}

// ---- Switching the set ----

void TCalibrForm::SelectSet(int set) {
  if (!IsCalibrationSet(set))
    return;
  FChangingTab = true;
  ExpTC->setCurrentIndex(set);
  FChangingTab = false;
  FLoadedTab = set;
}

void TCalibrForm::LoadParams() {
  QStringList told;
  LoadParamsData(FIniFile.get(), ScanUnit, &told);
  TellFileValues(told);
}

void TCalibrForm::LoadSet(int set) {
  QStringList told;
  LoadCalibrData(FIniFile.get(), set, ScanUnit, FTable, &told);
  TellFileValues(told);
}

void TCalibrForm::TellFileValues(const QStringList &told) {
  if (!told.isEmpty())
    ShowError(told.join(QLatin1Char('\n')));
}

bool TCalibrForm::SaveLoadedSet() {
  if (!FIniFile)
    return true;
  QString error;
  if (SaveCalibrData(FIniFile.get(), FLoadedTab, ScanUnit, FTable, &error))
    return true;
  ShowError(QStringLiteral("The set was not saved, so it stays open: ") + error);
  return false;
}

void TCalibrForm::TabClicked(int index) {
  if (FChangingTab)
    return;
  CommitPendingEdit();
  if (!SaveLoadedSet()) {
    SelectSet(FLoadedTab);
    return;
  }
  FLoadedTab = index;
  LoadSet(index);
  UpDateAll();
}

void TCalibrForm::NextTab() {
  FChangingTab = true;
  ExpTC->setCurrentIndex((ExpTC->currentIndex() + 1) % kCalibrationSetCount);
  FChangingTab = false;
  // The table stays the loaded set's until the next one is loaded, and the pause lets keys and clicks
  // act on it (a second Tab, a tab click, an edit, closing the window): it is saved after them, under
  // its own set.
  QApplication::processEvents();
  CommitPendingEdit();
  if (!SaveLoadedSet()) {
    SelectSet(FLoadedTab);
    return;
  }
  FLoadedTab = ExpTC->currentIndex();
  LoadSet(FLoadedTab);
  UpDateAll();
}

// ---- Export and import ----

namespace {

constexpr const char *kCalibrationFileFilter = "INI file|*.ini";

} // namespace

void TCalibrForm::CalibrSaveBBClick() {
  CommitPendingEdit();
  SaveDialogRequest request;
  request.Filter = QString::fromLatin1(kCalibrationFileFilter);
  request.DefaultSuffix = QStringLiteral("ini");
  const QString chosen = FDialogs->SaveFile(this, request).FileName;
  if (chosen.isEmpty() || !FIniFile) {
    UpDateAll();
    return;
  }
  IniFile file(QtFileSystemPath(chosen));
  QString error;
  if (ExportCalibration(*FIniFile, file, ScanUnit, FExchange.Live, FExchange.LiveValuesChanged, &error) !=
      TIniTransfer::Done)
    ShowError(error);
  UpDateAll();
}

void TCalibrForm::CalibrLoadBBClick() {
  CommitPendingEdit();
  OpenDialogRequest request;
  request.Filter = QString::fromLatin1(kCalibrationFileFilter);
  request.DefaultSuffix = QStringLiteral("ini");
  const QStringList chosen = FDialogs->OpenFiles(this, request);
  if (chosen.isEmpty() || !FIniFile) {
    UpDateAll();
    return;
  }
  const IniFile file(QtFileSystemPath(chosen.front()));
  QString error;
  QStringList told;
  const TIniTransfer result = ImportCalibration(*FIniFile, file, ExpTC->currentIndex(), ScanUnit, FTable,
                                                FExchange.Live, FExchange.LiveValuesChanged, &error, &told);
  TellFileValues(told);
  // A file that is no camera file of this program is refused as it stands, the form untouched.
  if (result == TIniTransfer::WrongDriver) {
    ShowError(QStringLiteral("Wrong Driver"));
    return;
  }
  if (result == TIniTransfer::WriteFailed)
    ShowError(error);
  FLoadedTab = ExpTC->currentIndex();
  UpDateAll();
}

// ---- Copy, emissivity, ambient ----

void TCalibrForm::CopyTable() {
  QString text;
  for (int i = 1; i <= FTable.FPointCount; ++i) {
    const TCalibrPoint &p = FTable.FCalibrPoints[static_cast<std::size_t>(i)];
    text += QString::fromStdString(FixedText(p.Temperature, 2, ','));
    text += QLatin1Char('\t');
    text += QString::number(p.RawSignal);
    text += QLatin1Char('\r');
  }
  QApplication::clipboard()->setText(text);
}

namespace {

void UseUp(QPushButton *button) {
  button->setEnabled(false);
  QPalette p = button->palette();
  p.setColor(QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  button->setPalette(p);
}

} // namespace

void TCalibrForm::EmissivityClick(bool altHeld) {
  if (!Ask(QStringLiteral("Proceed with Emissivity?")))
    return;
  if (const std::optional<QString> refused =
          ApplyEmissivity(FTable, !altHeld, ScanUnit.Ambient, ScanUnit.Emissivity)) {
    ShowError(*refused);
    return;
  }
  UpDateAll();
  UseUp(EmissivityBtn);
}

void TCalibrForm::AmbientClick() {
  if (!Ask(QStringLiteral("Proceed with Ambient?")))
    return;
  const std::optional<double> reference =
      AmbientCB->isChecked() ? std::optional<double>(ScanUnit.Ambient) : MeanBodyTemperature(FTable);
  // Without points there is no mean body temperature to refer to: nothing changes.
  if (!reference)
    return;
  ApplyAmbient(FTable, *reference);
  UpDateAll();
  UseUp(AmbientBtn);
}

// ---- After the form closes ----

void SelectCurrentCalibration(TScanUnit &unit) {
  if (unit.CalibrationRange > 2 || unit.CalibrationBand > 1)
    return;
  const TCalibrationSetData set = CalibrationSetData(unit, unit.CalibrationRange + 3 * unit.CalibrationBand);
  unit.Working.CurAmplification = set.Amplification;
  unit.Working.CurSignal0 = set.Signal0;
  unit.Working.CurExpA = set.ExpA;
  unit.Working.CurExpB = set.ExpB;
  if (unit.CalibrationBand == 0) {
    unit.Working.CurAmplificationBand1 = set.Amplification;
    unit.Working.CurBand1Signal0 = set.Signal0;
    unit.Working.CurBand1ExpA = set.ExpA;
    unit.Working.CurBand1ExpB = set.ExpB;
  } else {
    unit.Working.CurAmplificationBand2 = set.Amplification;
    unit.Working.CurBand2Signal0 = set.Signal0;
    unit.Working.CurBand2ExpA = set.ExpA;
    unit.Working.CurBand2ExpB = set.ExpB;
  }
}

} // namespace calidarix
