/*
 * Builds and runs the head's control form, which has three tabs: stitching settings typed into a
 * grid, the head's registers read and written in a key/value table, and a live status page driven
 * from the keyboard. Key presses on the settings grid and on the status list are caught by
 * eventFilter, which passes them to GridKey and StatusListKey; those edit stored settings, move
 * the head by hand or send head commands through QorHead. A 500 ms timer re-reads the head's
 * counters and status while the "update all" item is checked. Three globals hold state shared
 * beyond the form: PushToTrack, the last manual speed word sent, and the flag that stops the
 * reporting loop.
 */
#include "head/ui/qor_ctrl.h"

#include "head/head_control.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/head_registers.h"
#include "mainwindow/captions.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/number_cell_delegate.h"
#include "mainwindow/ui/widget_names.h"
#include "platform/checked_number.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace calidarix {

// Read by SendManualSpeeds when it works out the bars, and kept in step with the list's
// PushToTrack item by Qor_Status_CLBClickCheck.
bool PushToTrack = true;
// The last manual speed word sent to the head; SendManualSpeeds sends only when the new word
// differs from it.
std::uint16_t LastManualSpeeds = 0;
// Ends the read loop in urnDownReprtng1Click; that handler treats it as a toggle, and the
// destructor sets it too.
bool ReportLoopStopped = false;
TQorCtrl *QorCtrl = nullptr;

// Puts the three shared flags back to the same values they are given at definition.
void ResetQorCtrlGlobals() {
  PushToTrack = true;
  LastManualSpeeds = 0;
  ReportLoopStopped = false;
}

namespace {

// The sixteen status bits fill list items 0..15, so the two items the user may check come right
// after them.
constexpr int kPushToTrackItem = 16;
constexpr int kUpdateAllItem = 17;

// Without ItemIsEditable the cell cannot be edited in place; its text changes only through code.
QTableWidgetItem *ReadOnlyItem(const QString &text) {
  auto *item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// The keys that drive the head by hand; their releases count as well as their presses, because
// FKeysHeld must know which keys are still down.
bool IsManualDriveKey(int key) {
  return key == Qt::Key_Backspace || key == Qt::Key_Shift || key == Qt::Key_Left || key == Qt::Key_Right ||
         key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

TQorCtrl::TQorCtrl(QWidget *parent) : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("QorCtrl"));
  setWindowTitle(QStringLiteral("Qor Ctrl Form"));
  auto *column = new QVBoxLayout(this);
  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  column->addWidget(PageControl1, 1);
  StatusBar1 = Named(new QLabel(this), "StatusBar1");
  StatusBar1->setFrameShape(QFrame::StyledPanel);
  column->addWidget(StatusBar1);
  Timer1 = Named(new QTimer(this), "Timer1");
  // Fires only while the "update all" item is checked (Qor_Status_CLBClickCheck starts and stops
  // it), and re-reads the head's state each time.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TQorCtrl::UpdateQorStateExecute);

  BuildStitchingPage();
  BuildValuesPage();
  BuildQorPage();

  // Returns nullopt when the user cancels, which rackTo1Click takes as keeping the proposed value.
  FInputQuery = [this](const QString &title, const QString &prompt, const QString &proposed) {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, ProgramText(title), ProgramText(prompt),
                                                 QLineEdit::Normal, proposed, &ok);
    return ok ? std::optional<QString>(answer) : std::nullopt;
  };
  FShowError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), ProgramText(text)); };

  // The creation handler.
  FFromSettings = true;
  FCamPosLimits = {-180, -90, 180, 90};
  FFrameCuts = {};
  UpdateLanguage(ProgramLanguage());
  // Checking the item emits itemChanged, so Qor_Status_CLBClickCheck runs: the timer stays stopped
  // because "update all" is unchecked, and PushToTrack is read from the item.
  Qor_Status_CLB->item(kPushToTrackItem)->setCheckState(Qt::Checked);
  PushToTrack = true;
  resize(560, 520);
}

// Setting the flag lets a reporting loop that is still running leave at its next test; the global
// pointer is cleared only if it still points at this form.
TQorCtrl::~TQorCtrl() {
  // A report loop still running ends with the form.
  ReportLoopStopped = true;
  if (QorCtrl == this)
    QorCtrl = nullptr;
}

void TQorCtrl::BuildStitchingPage() {
  auto *page = Named(new QWidget, "StitchingSettingsTS");
  PageControl1->addTab(page, QStringLiteral("Stitching Settings"));
  auto *layout = new QVBoxLayout(page);
  // Columns are the caption, the value as shown, and the raw value, which is the only one typed
  // into.
  StitchingSettingsSG = Named(new QTableWidget(kSettingsRows, 3, page), "StitchingSettingsSG");
  StitchingSettingsSG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StitchingSettingsSG->setSelectionMode(QAbstractItemView::SingleSelection);
  StitchingSettingsSG->horizontalHeader()->setVisible(false);
  StitchingSettingsSG->verticalHeader()->setVisible(false);
  StitchingSettingsSG->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StitchingSettingsSG->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  StitchingSettingsSG->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < kSettingsRows; ++row) {
    StitchingSettingsSG->setItem(row, 0, ReadOnlyItem(QString()));
    StitchingSettingsSG->setItem(row, 1, ReadOnlyItem(QString()));
    StitchingSettingsSG->setItem(row, 2, ReadOnlyItem(QString()));
  }
  StitchingSettingsSG->setCurrentCell(0, 2);
  // Key events on the grid go through eventFilter first, which sends editing keys to GridKey and
  // lets only navigation keys through.
  StitchingSettingsSG->installEventFilter(this);
  // The value column is the one that is typed into, whichever cell was clicked. Only Enter stores: a
  // row left without it shows its stored value again, so that the grid never shows a value the form
  // does not hold and a later step starts from the stored one.
  connect(StitchingSettingsSG, &QTableWidget::currentCellChanged, this,
          [this](int row, int column, int previousRow, int) {
            // Leaving a row drops any unstored typing by showing the stored values again; moving
            // within the same row does not.
            if (row != previousRow)
              RefreshTable();
            FTypingRow = -1;
            // This call emits currentCellChanged again with the same row, so it does not refresh a
            // second time.
            if (row >= 0 && column != 2)
              StitchingSettingsSG->setCurrentCell(row, 2);
          });
  layout->addWidget(StitchingSettingsSG);
}

void TQorCtrl::BuildValuesPage() {
  auto *page = Named(new QWidget, "QorValuesTS");
  PageControl1->addTab(page, QStringLiteral("Qor values"));
  auto *layout = new QVBoxLayout(page);
  VLE = Named(new QTableWidget(kRegisterRows, 2, page), "VLE");
  VLE->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
  VLE->verticalHeader()->setVisible(false);
  VLE->horizontalHeader()->setStretchLastSection(true);
  // AnyKeyPressed lets typing start editing a value cell straight away, without a double click
  // first.
  VLE->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
  for (int row = 0; row < kRegisterRows; ++row) {
    VLE->setItem(row, 0, ReadOnlyItem(QString()));
    VLE->setItem(row, 1, new QTableWidgetItem(QString()));
  }
  // The angles take a typed "," as their decimal point, as every entry of fractions does.
  VLE->setItemDelegateForColumn(1, new TNumberCellDelegate(VLE, &RegisterRowRange));
  layout->addWidget(VLE);

  VLEPopup = Named(new QMenu(this), "VLEPopup");
  Refrsh_Qor_Values = Named(VLEPopup->addAction(QStringLiteral("Refresh Qor Values")), "Refrsh_Qor_Values");
  PreWrite_Qor_Values =
      Named(VLEPopup->addAction(QStringLiteral("PreWrite Qor Values")), "PreWrite_Qor_Values");
  Write_Qor_Values = Named(VLEPopup->addAction(QStringLiteral("Write Qor Values")), "Write_Qor_Values");
  RewriteBTname = Named(VLEPopup->addAction(QStringLiteral("Rewrite BT name")), "RewriteBTname");
  // The writing steps unlock in order: Refresh enables PreWrite, a PreWrite that parses enables
  // Write, and a second PreWrite while Write is enabled shows RewriteBTname.
  PreWrite_Qor_Values->setEnabled(false);
  Write_Qor_Values->setEnabled(false);
  RewriteBTname->setVisible(false);
  connect(Refrsh_Qor_Values, &QAction::triggered, this, &TQorCtrl::Refrsh_Qor_ValuesExecute);
  connect(PreWrite_Qor_Values, &QAction::triggered, this, &TQorCtrl::PreWrite_Qor_ValuesExecute);
  connect(Write_Qor_Values, &QAction::triggered, this, &TQorCtrl::WriteQorValues1Click);
  VLE->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(VLE, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { VLEPopup->popup(VLE->viewport()->mapToGlobal(at)); });
}

void TQorCtrl::BuildQorPage() {
  auto *page = Named(new QWidget, "QorTS");
  PageControl1->addTab(page, QStringLiteral("Qor"));
  auto *grid = new QGridLayout(page);
  int row = 0;
  // Six help labels fill grid rows 0..5, so row is 6 after the loop.
  for (const char *text : {"[K] - toggles PushToTrack", "[BkSps] stops turning", "[R] restarts Qor",
                           "[A] toggles Autotrack mode", "[T] tracks to...", "[U] starts update"}) {
    auto *help = new QLabel(QString::fromLatin1(text), page);
    help->setObjectName(QStringLiteral("KeyHelp%1").arg(row + 1));
    grid->addWidget(help, row++, 0);
  }
  Qor_Status_CLB = Named(new QListWidget(page), "Qor_Status_CLB");
  const QStringList names = QorStatusItemNames();
  for (int i = 0; i < names.size(); ++i) {
    auto *item = new QListWidgetItem(names[i], Qor_Status_CLB);
    item->setCheckState(Qt::Unchecked);
    // The status bits are shown, not set: only the last two items are the user's.
    item->setFlags(i < kPushToTrackItem ? Qt::ItemFlags(Qt::NoItemFlags)
                                        : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
  }
  Qor_Status_CLB->installEventFilter(this);
  connect(Qor_Status_CLB, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
    if (Qor_Status_CLB->row(item) >= kPushToTrackItem)
      Qor_Status_CLBClickCheck();
  });
  // The list sits in column 1 and spans rows 0..7 (row + 2 = 8 rows).
  grid->addWidget(Qor_Status_CLB, 0, 1, row + 2, 1);

  HorSpeedSB = Named(new QScrollBar(Qt::Horizontal, page), "HorSpeedSB");
  VerSpeedSB = Named(new QScrollBar(Qt::Vertical, page), "VerSpeedSB");
  for (QScrollBar *bar : {HorSpeedSB, VerSpeedSB}) {
    // One range for both directions: the sign gives the direction and the size gives the speed,
    // with 0 meaning still.
    bar->setRange(-127, 127);
    bar->setValue(0);
    bar->setEnabled(false); // they show the speed; the keys set it
  }
  VerSpeedSB->setInvertedAppearance(true); // up is positive
  // HorSpeedSB takes row 6; VerSpeedSB then spans rows 0..7 in column 2, beside the list.
  grid->addWidget(HorSpeedSB, row++, 0);
  grid->addWidget(VerSpeedSB, 0, 2, row + 1, 1);
  FixThermoD = Named(new QCheckBox(QStringLiteral("Fix ThermoD"), page), "FixThermoD");
  grid->addWidget(FixThermoD, row++, 0);
  QorStatusBar1 = Named(new QLabel(page), "QorStatusBar1");
  QorStatusBar2 = Named(new QLabel(page), "QorStatusBar2");
  QorStatusBar3 = Named(new QLabel(page), "QorStatusBar3");
  for (QLabel *bar : {QorStatusBar1, QorStatusBar2, QorStatusBar3}) {
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The pre-increment puts the three bars on rows 9, 10 and 11, each spanning all three columns.
    grid->addWidget(bar, ++row, 0, 1, 3);
  }

  QorPopup = Named(new QMenu(this), "QorPopup");
  UpdateQorState = Named(QorPopup->addAction(QStringLiteral("Update Qor State")), "UpdateQorState");
  TrackTo = Named(QorPopup->addAction(QStringLiteral("Track To")), "TrackTo");
  TurnDownReprtng = Named(QorPopup->addAction(QStringLiteral("TurnDownReprtng")), "TurnDownReprtng");
  // Track To is reached with the key T; the menu item has no command of its own.
  TrackTo->setEnabled(false);
  connect(UpdateQorState, &QAction::triggered, this, &TQorCtrl::UpdateQorStateExecute);
  connect(TurnDownReprtng, &QAction::triggered, this, &TQorCtrl::urnDownReprtng1Click);
  page->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(page, &QWidget::customContextMenuRequested, this,
          [this, page](const QPoint &at) { QorPopup->popup(page->mapToGlobal(at)); });
  // Focusing the list on this tab sends the drive and command keys to it, and so through
  // eventFilter.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this, page](int index) {
    if (PageControl1->widget(index) == page)
      Qor_Status_CLB->setFocus();
  });
}

bool TQorCtrl::HeadConnected() const {
  return HeadLinkConnected();
}

void TQorCtrl::ShowStatus(const QString &text) {
  StatusBar1->setText(ProgramText(text));
}

// Captions and register keys are set in the chosen language first; ShowSettingsValues then refills
// the two value columns.
void TQorCtrl::UpdateLanguage(int language) {
  for (int row = 0; row < kSettingsRows; ++row)
    StitchingSettingsSG->item(row, 0)->setText(LanguageText(SettingsCaption(row), language));
  const QStringList keys = RegisterKeys();
  for (int row = 0; row < kRegisterRows; ++row)
    VLE->item(row, 0)->setText(LanguageText(keys[row], language));
  ShowSettingsValues(language);
}

// ---- Stitching settings ----

void TQorCtrl::RefreshTable() {
  ShowSettingsValues(ProgramLanguage());
}

void TQorCtrl::ShowSettingsValues(int language) {
  // Whatever was being typed is replaced by the stored value; the next digit starts a new number.
  FTypingRow = -1;
  for (int row = 0; row < kSettingsRows; ++row) {
    // Column 1 always shows the translated text; column 2 keeps the raw text that is typed into.
    StitchingSettingsSG->item(row, 1)->setText(LanguageText(SettingsShownText(*this, row), language));
    // A switch's raw value is a word too; a number is typed into and stays as it is.
    const QString raw = SettingsRawText(*this, row);
    StitchingSettingsSG->item(row, 2)->setText(IsBooleanSettingsRow(row) ? LanguageText(raw, language) : raw);
  }
}

// Stores the current row's value column, then shows the stored values again whether or not they
// were accepted, so a refused entry goes back to what is stored; the error is shown only after
// that.
void TQorCtrl::UpdateValue() {
  const int row = StitchingSettingsSG->currentRow();
  FTypingRow = -1;
  if (row < 0)
    return;
  const QString problem = StoreSettingsText(*this, row, StitchingSettingsSG->item(row, 2)->text());
  RefreshTable();
  if (!problem.isEmpty() && FShowError)
    FShowError(problem);
}

void TQorCtrl::GridKey(int key, Qt::KeyboardModifiers modifiers, const QString &text) {
  const int row = StitchingSettingsSG->currentRow();
  if (row < 0)
    return;
  QTableWidgetItem *cell = StitchingSettingsSG->item(row, 2);
  const bool booleanRow = IsBooleanSettingsRow(row);
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Ctrl+Enter also asks FNotifyWnd to re-stitch; if there is no window or the post fails, the
    // status bar says so. The value is stored either way.
    if ((modifiers & Qt::ControlModifier) != 0 &&
        !(FNotifyWnd != 0 && PostMessage(FNotifyWnd, WM_RESTITCH, 0, reinterpret_cast<LPARAM>(this))))
      ShowStatus(QStringLiteral("Re-stitching: the main window cannot be reached"));
    UpdateValue();
    return;
  case Qt::Key_Escape:
    // Hiding the form hides the grid too, and eventFilter's Hide handling then shows the stored
    // values.
    hide();
    return;
  case Qt::Key_Minus:
    if (!booleanRow) {
      // The minus key negates the whole value and stores it at once, so a minus is never typed
      // into a number.
      cell->setText(NegatedSettingsText(cell->text()));
      UpdateValue();
    }
    return;
  case Qt::Key_Left:
  case Qt::Key_Right:
    if (booleanRow) {
      ToggleSettingsRow(*this, row);
      RefreshTable();
    } else {
      // Shift gives the fine step: Left on a number row sends -10 to SteppedSettingsText, and
      // Shift+Left sends -1; the result is stored at once.
      const int step = (modifiers & Qt::ShiftModifier) != 0 ? 1 : 10;
      cell->setText(SteppedSettingsText(cell->text(), key == Qt::Key_Left ? -step : step));
      UpdateValue();
    }
    return;
  default:
    break;
  }
  // Only digits and decimal separators are typed; a minus comes from the minus key. Any other character
  // is dropped, and a number row says so with what it takes. Most true/false rows take no typing; the
  // frame-order rows take digits, which Enter does not store.
  if (TakesNoTypingSettingsRow(row) || text.isEmpty() || !text.at(0).isPrint() ||
      (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return;
  // isDigit also accepts digits from other scripts; those have codes above '9', so this keeps just
  // ASCII 0..9.
  const bool digit = text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() <= '9';
  if (booleanRow) {
    if (digit) {
      // The first digit replaces the cell and later ones add to it while FTypingRow stays on this
      // row: typing 1 then 2 gives "1", then "12".
      cell->setText(FTypingRow == row ? cell->text() + text : text);
      FTypingRow = row;
    }
    return;
  }
  // A separator is kept, so that the row refuses "12,5" instead of running the digits together.
  const std::optional<char> separator =
      text.size() == 1 ? TypedSeparator(text.at(0).unicode(), '.', SettingsRowRange(row)) : std::nullopt;
  if (!separator && !digit) {
    // The hint appears over the cell and names the row's range, so the user sees why the character
    // was dropped.
    ShowEntryHint(StitchingSettingsSG,
                  DroppedCharacterHint(text, NumberRangeMessage(SettingsRowRange(row), '.')),
                  StitchingSettingsSG->visualItemRect(cell));
    return;
  }
  cell->setText(FTypingRow == row ? cell->text() + text : text);
  FTypingRow = row;
}

// ---- Register values ----

void TQorCtrl::Refrsh_Qor_ValuesExecute() {
  if (!HeadConnected())
    return;
  // Reads every row's text from the head, then puts the writing steps back to their start, with
  // only PreWrite enabled.
  const QStringList texts = RegisterValueTexts(*QorHead);
  for (int row = 0; row < kRegisterRows; ++row)
    VLE->item(row, 1)->setText(texts[row]);
  Write_Qor_Values->setEnabled(false);
  RewriteBTname->setVisible(false);
  PreWrite_Qor_Values->setEnabled(true);
}

void TQorCtrl::PreWrite_Qor_ValuesExecute() {
  if (!HeadConnected())
    return;
  QStringList texts;
  for (int row = 0; row < kRegisterRows; ++row)
    texts << VLE->item(row, 1)->text();
  // All rows are parsed together; on an error nothing is copied into the head and Write stays as
  // it was.
  const RegisterEdits edits = ParseRegisterEdits(texts, *QorHead);
  if (!edits.error.isEmpty()) {
    if (FShowError)
      FShowError(edits.error);
    return;
  }
  // Only the register part of the head is overwritten with the parsed values; its other fields
  // stay as they are.
  static_cast<TQorRegisters &>(*QorHead) = edits.values;
  if (Write_Qor_Values->isEnabled())
    RewriteBTname->setVisible(true);
  Write_Qor_Values->setEnabled(true);
}

void TQorCtrl::WriteQorValues1Click() {
  if (!HeadConnected())
    return;
  // A refused write leaves the list as it was, so that nothing looks written that was not.
  if (!QorHead->WriteQorValues()) {
    ShowStatus(QStringLiteral("The registers were not written (see the log)"));
    return;
  }
  // The first sixteen value cells read "updt" until a refresh shows what the head now holds.
  for (int row = 0; row < 16; ++row)
    VLE->item(row, 1)->setText(QStringLiteral("updt"));
  Write_Qor_Values->setEnabled(false);
  PreWrite_Qor_Values->setEnabled(false);
  RewriteBTname->setVisible(false);
  // Asks the head for its registers again right after the write.
  QorHead->ReadQorValues();
}

// ---- Head state ----

void TQorCtrl::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  FormShow();
}

void TQorCtrl::closeEvent(QCloseEvent *event) {
  // Closing only hides the form; it is kept for the whole run.
  QWidget::closeEvent(event);
}

// Without a head the status bar and the state labels keep their last text.
void TQorCtrl::FormShow() {
  if (!HeadConnected())
    return;
  const tQor &head = *QorHead;
  // Each part is put into the language before its values go in: a value can hold anything.
  QString where;
  if (head.FUseUdp) {
    const HeadAddress address = HeadNetworkAddress();
    where = ProgramText(QStringLiteral(" found at %1:%2"))
                .arg(QString::fromStdString(address.host), QString::number(address.port));
  } else {
    where = ProgramText(QStringLiteral(" found on COM%1")).arg(head.FComPort);
  }
  StatusBar1->setText(ProgramText(QStringLiteral("Qor type  %1, Ver.%2, Ser#%3"))
                          .arg(head.FQorType != 0 ? QString(QLatin1Char(head.FQorType)) : QString(),
                               QString::fromLatin1(head.FQorVersion.c_str()),
                               QString::asprintf("%5.0d", static_cast<int>(head.FQorSerial))) +
                      where);
  UpdateQorStateExecute();
}

void TQorCtrl::UpdateQorStateExecute() {
  // The timer fires again inside the waits of an update; one update at a time.
  if (FStateUpdating || !HeadConnected())
    return;
  FStateUpdating = true;
  // Old input is purged before the counters are asked for, so the reply read is the one to this
  // request.
  QorHead->PurgeInput();
  QorHead->RequestCounters(true);
  FStateUpdating = false;
  // Events run during the request's waits, so the head is checked again before it is read.
  if (!QorHead)
    return;
  const QorStatusTexts texts = FormatQorStatus(*QorHead);
  QorStatusBar1->setText(texts.bar1);
  QorStatusBar2->setText(texts.bar2);
  QorStatusBar3->setText(texts.bar3);
  // Setting the sixteen status items would otherwise emit itemChanged once for each of them.
  const QSignalBlocker quiet(Qor_Status_CLB);
  for (int bit = 0; bit < 16; ++bit) {
    // Bits 0..7 come from FStatus1 and bits 8..15 from FStatus2: item 10 shows bit 2 of FStatus2.
    const std::uint8_t status = bit < 8 ? QorHead->FStatus1 : QorHead->FStatus2;
    Qor_Status_CLB->item(bit)->setCheckState((status >> (bit % 8)) & 1 ? Qt::Checked : Qt::Unchecked);
  }
}

void TQorCtrl::Qor_Status_CLBClickCheck() {
  if (Qor_Status_CLB->item(kUpdateAllItem)->checkState() == Qt::Checked)
    Timer1->start();
  else
    Timer1->stop();
  PushToTrack = Qor_Status_CLB->item(kPushToTrackItem)->checkState() == Qt::Checked;
}

void TQorCtrl::StatusListKey(int key, Qt::KeyboardModifiers modifiers, bool down) {
  if (IsManualDriveKey(key)) {
    if (down)
      FKeysHeld.insert(key);
    else
      FKeysHeld.remove(key);
    // Shift is taken from the event's modifiers, not just from its own key events, so a Shift
    // released elsewhere is dropped with the next arrow event: Left pressed with Shift held gives
    // {Left, Shift}.
    if ((modifiers & Qt::ShiftModifier) != 0 && key != Qt::Key_Shift && down)
      FKeysHeld.insert(Qt::Key_Shift);
    else if ((modifiers & Qt::ShiftModifier) == 0 && key != Qt::Key_Shift)
      FKeysHeld.remove(Qt::Key_Shift);
    // Called on releases too, so letting go of a key can change the speed.
    SendManualSpeeds();
    return;
  }
  if (!down)
    return;
  const auto toggle = [this](int item) {
    QListWidgetItem *it = Qor_Status_CLB->item(item);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  };
  switch (key) {
  case Qt::Key_A:
    // Flips between tracking mode 0 and mode 3.
    if (QorHead)
      QorHead->SetTrackingMode(QorHead->FTrackingMode != 0 ? 0 : 3);
    break;
  case Qt::Key_K:
    toggle(kPushToTrackItem);
    break;
  case Qt::Key_R:
    if (QorHead)
      QorHead->SendCommand(QorCmdRestart, true);
    break;
  case Qt::Key_T:
    rackTo1Click();
    break;
  case Qt::Key_U:
    toggle(kUpdateAllItem);
    break;
  default:
    break;
  }
}

void TQorCtrl::SendManualSpeeds() {
  // Nothing is sent while tracking mode is 0, and the bars then stay as they are.
  if (!QorHead || QorHead->FTrackingMode == 0)
    return;
  ManualKeys keys;
  keys.left = FKeysHeld.contains(Qt::Key_Left);
  keys.right = FKeysHeld.contains(Qt::Key_Right);
  keys.up = FKeysHeld.contains(Qt::Key_Up);
  keys.down = FKeysHeld.contains(Qt::Key_Down);
  keys.shift = FKeysHeld.contains(Qt::Key_Shift);
  keys.backspace = FKeysHeld.contains(Qt::Key_Backspace);
  // The new bars are worked out from the keys held, PushToTrack and the bars' current values, so
  // each call steps from where the bars stand.
  const ManualBars bars = NextManualBars(keys, PushToTrack, {HorSpeedSB->value(), VerSpeedSB->value()});
  HorSpeedSB->setValue(bars.hor);
  VerSpeedSB->setValue(bars.ver);
  const std::uint16_t word = ManualSpeedsWord(bars);
  // An unchanged word is not sent again, which keeps key repeats that change nothing off the link.
  if (word == LastManualSpeeds)
    return;
  // The high byte goes first: word 0x1234 is sent as 0x12 then 0x34.
  QorHead->SendCommand(
      QorCmdManualSpeeds(static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)), true);
  LastManualSpeeds = word;
}

void TQorCtrl::rackTo1Click() {
  if (!HeadConnected())
    return;
  // Tracking is switched off before new targets are asked for.
  if (QorHead->FTrackingMode != 0)
    QorHead->SetTrackingMode(0);
  const auto ask = [this](const QString &title, std::int32_t counter) -> std::int32_t {
    // The head's current counter, in target units, is offered as the answer and is also what a
    // cancel keeps.
    const std::int16_t proposed = QorTargetUnits(counter);
    const std::optional<QString> answer =
        FInputQuery ? FInputQuery(title, QStringLiteral("Give counter reading to track to"),
                                  QString::number(proposed))
                    : std::nullopt;
    if (!answer)
      return proposed; // cancelled: the proposed value stands
    // Targets are 16 bits on the wire; a larger number would wrap to some other place. Anything else
    // keeps the head where it is, and says so.
    const TCheckedNumber target = CheckNumber(answer->toStdString(), '.', {-32768, 32767, true});
    if (target.Ok())
      return static_cast<std::int32_t>(target.Value);
    if (FShowError)
      FShowError(title + QStringLiteral(": ") + QString::fromStdString(target.Message));
    return proposed;
  };
  // The horizontal target is asked for and set first, then the vertical; the head tracks only once
  // both are set.
  QorHead->SetHorTarget(ask(QStringLiteral("Horizontal"), QorHead->FHorCounter));
  QorHead->SetVerTarget(ask(QStringLiteral("Vertical"), QorHead->FVerCounter));
  QorHead->TrackToTargets();
}

void TQorCtrl::urnDownReprtng1Click() {
  // While the flag is false (its start value, or while a loop is running) a click only sets it,
  // which ends a running loop; the next click starts a loop.
  if (!ReportLoopStopped) {
    ReportLoopStopped = true;
    return;
  }
  if (!HeadConnected())
    return;
  QorHead->SendCommand(QorCmdTurnDownReporting(), true);
  ReportLoopStopped = false;
  // Reads until a later click stops it, or the link goes, or the form or the program closes.
  while (!ReportLoopStopped && HeadConnected() && isVisible()) {
    // Processing events lets a later click, a lost link or a closed form reach the loop's test.
    QCoreApplication::processEvents();
    if (!HeadConnected())
      break;
    QorHead->ReceiveFrame();
    QCoreApplication::processEvents();
  }
  // Left set so that the next click starts a new loop.
  ReportLoopStopped = true;
}

bool TQorCtrl::eventFilter(QObject *watched, QEvent *event) {
  // The grid is hidden with its page or with the form (Escape, the form's close, the window manager's):
  // the row being typed into is left, and shows what is stored.
  if (watched == StitchingSettingsSG && event->type() == QEvent::Hide)
    RefreshTable();
  const bool press = event->type() == QEvent::KeyPress;
  const bool release = event->type() == QEvent::KeyRelease;
  if (!press && !release)
    return QWidget::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (watched == StitchingSettingsSG) {
    // Up, Down and paging move between rows as usual; everything else is the grid's editing.
    const int k = key->key();
    // Returning false lets the grid handle these keys itself; currentCellChanged then refreshes
    // the rows.
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
        k == Qt::Key_Tab || k == Qt::Key_Home || k == Qt::Key_End)
      return false;
    if (press)
      GridKey(k, key->modifiers(), key->text());
    // Every other key, press or release, is consumed, and only presses reach GridKey.
    return true;
  }
  if (watched == Qor_Status_CLB) {
    if (IsManualDriveKey(key->key())) {
      // A held key repeats its press (each repeat steps the speed); only the real release counts.
      if (press || !key->isAutoRepeat())
        StatusListKey(key->key(), key->modifiers(), press);
      return true;
    }
    // Space is swallowed so that the list does not toggle its current item.
    if (key->text() == QStringLiteral(" "))
      return true;
    const int k = key->key();
    if (k == Qt::Key_A || k == Qt::Key_K || k == Qt::Key_R || k == Qt::Key_T || k == Qt::Key_U) {
      // Auto-repeats are skipped here, so holding A switches the tracking mode only once.
      if (press && !key->isAutoRepeat())
        StatusListKey(k, key->modifiers(), true);
      return true;
    }
    // Keys not handled here go on to the list as usual.
    return false;
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace calidarix
