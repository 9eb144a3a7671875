// The calibration form's right half: the scanner controls, the live camera values and the camera
// exchange, and what activating and closing the window does with them.

#include "acquisition/ui/calibr_form.h"

#include "acquisition/calibration_sets.h"
#include "acquisition/camera_ini.h"
#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/calibr_geometry_panel.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/main_window.h"
#include "platform/checked_number.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace calidarix {

namespace {

bool IsExchangeType(std::int32_t type) {
  return type == CamIfUsb || type == CamIfLan2 || type == CamIfLan2Dual || type == CamIfLan3;
}

// A spin box keeps to its range by refusing what is typed beyond it; this one says so beside itself.
// A decimal separator typed into it stays in the text, and a text with one is never taken: Qt would
// read "12,5" as 125 (the comma as a thousands separator) or drop the separator, and with keyboard
// tracking the "12" typed before it would already be the value. The box takes its value on Enter, when
// it loses the focus or when the form closes, so a refused text leaves the value it had. Escape is
// the form's: it closes the form, as anywhere outside an editor of its lists.
class TSpinBoxWithHint : public QSpinBox {
public:
  explicit TSpinBoxWithHint(QWidget *parent) : QSpinBox(parent) { setKeyboardTracking(false); }

protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->key() == Qt::Key_Escape) {
      event->ignore();
      return;
    }
    QSpinBox::keyPressEvent(event);
  }
  QValidator::State validate(QString &text, int &pos) const override {
    const bool separator = text.contains(u',') || text.contains(u'.');
    const QValidator::State state = separator ? QValidator::Intermediate : QSpinBox::validate(text, pos);
    if ((state == QValidator::Invalid || separator) && hasFocus()) {
      const TNumberRange range{static_cast<double>(minimum()), static_cast<double>(maximum()), true};
      ShowEntryHint(const_cast<TSpinBoxWithHint *>(this),
                    QString::fromStdString(NumberRangeMessage(range, '.')));
    }
    return state;
  }
  // QSpinBox's fixup takes the separators out, which would turn "12,5" into 125.
  void fixup(QString &text) const override {
    if (!text.contains(u',') && !text.contains(u'.'))
      QSpinBox::fixup(text);
  }
};

QSpinBox *NumberBox(QWidget *parent, const char *name, int value) {
  auto *box = new TSpinBoxWithHint(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(0, 100000);
  box->setValue(value);
  return box;
}

} // namespace

QScrollBar *TCalibrForm::AddBarRow(QGridLayout *grid, const QString &name, const QString &caption, int max) {
  QWidget *parent = grid->parentWidget();
  const int row = grid->rowCount();
  auto *bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(0, max);
  bar->setMinimumWidth(160);
  auto *value = new QLabel(parent);
  QString stem = name;
  stem.chop(2); // "SB"
  value->setObjectName(stem + QStringLiteral("ValueLabel"));
  // Wide enough for the largest position, so the bar does not move as the number grows.
  value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QString::number(max)) + 4);
  // The caption is named after its bar, so that the language rows find it.
  auto *label = new QLabel(caption, parent);
  label->setObjectName(stem + QStringLiteral("Label"));
  grid->addWidget(label, row, 0);
  grid->addWidget(bar, row, 1);
  grid->addWidget(value, row, 2);
  FBarLabels.emplace_back(bar, value);
  connect(bar, &QScrollBar::valueChanged, this, &TCalibrForm::ShowBarValues);
  return bar;
}

void TCalibrForm::ShowBarValues() {
  // The Edge bar without its lock stands for no value: its label is empty.
  for (const auto &[bar, label] : FBarLabels)
    label->setText(bar == EdgeSB && !bar->isEnabled() ? QString() : QString::number(bar->value()));
}

QWidget *TCalibrForm::BuildRightHalf() {
  auto *right = new QWidget(this);
  auto *column = new QVBoxLayout(right);
  column->setContentsMargins(0, 0, 0, 0);

  OrvantPanel = new QLabel(QStringLiteral("Orvant"), right);
  OrvantPanel->setObjectName(QStringLiteral("OrvantPanel"));
  OrvantPanel->setAlignment(Qt::AlignCenter);
  OrvantPanel->setFrameShape(QFrame::Panel);
  OrvantPanel->setFrameShadow(QFrame::Raised);
  OrvantPanel->setMinimumHeight(28);
  OrvantPanel->setToolTip(QStringLiteral("Click: copy the point table"));
  OrvantPanel->installEventFilter(this);
  column->addWidget(OrvantPanel);

  GamePB = new QWidget(right);
  GamePB->setObjectName(QStringLiteral("GamePB"));
  GamePB->setMinimumHeight(40);
  column->addWidget(GamePB);

  // Live values of the scanning mechanism and the exchange buttons.
  LivePanel = new QWidget(right);
  LivePanel->setObjectName(QStringLiteral("LivePanel"));
  auto *live = new QGridLayout(LivePanel);
  live->setContentsMargins(0, 0, 0, 0);
  const char *names[] = {"SpeedSB", "ResSB", "AmpSB", "UK1SB", "UK2SB", "UK3SB"};
  const char *captions[] = {"Speed:", "Resonans:", "Amplitude:", "UKadr1:", "UKadr2:", "UKadr3:"};
  for (int i = 0; i < 6; ++i) {
    // The camera knows four speeds; the other values are bytes.
    QScrollBar *bar =
        AddBarRow(live, QString::fromLatin1(names[i]), QString::fromLatin1(captions[i]), i == 0 ? 3 : 255);
    const auto which = static_cast<TLiveBar>(i);
    connect(bar, &QScrollBar::valueChanged, this, [this, which](int v) {
      FExchange.LiveBarChanged(which, static_cast<std::uint8_t>(v));
      if (FExchange.TimerOn && !TimerUSB->isActive())
        TimerUSB->start();
      SyncLiveBars();
    });
    LiveBars.push_back(bar);
  }
  column->addWidget(LivePanel);

  // Several moves within one interval go to the camera as one block with the latest values.
  TimerUSB = new QTimer(this);
  TimerUSB->setObjectName(QStringLiteral("TimerUSB"));
  TimerUSB->setInterval(kLiveTimerMs);
  TimerUSB->setSingleShot(true);
  connect(TimerUSB, &QTimer::timeout, this, [this] {
    const TExchangeOutcome outcome = FExchange.TimerTick();
    if (outcome != TExchangeOutcome::Done && outcome != TExchangeOutcome::Busy)
      ReportExchange(outcome);
  });

  auto *exchange = new QGridLayout;
  USBConnectSB = new QPushButton(ProgramText(FExchange.ConnectLabel), right);
  USBConnectSB->setObjectName(QStringLiteral("USBConnectSB"));
  USBConnectSB->setCheckable(true);
  connect(USBConnectSB, &QPushButton::clicked, this, [this](bool down) {
    FExchange.Connect(down);
    SyncLiveBars();
  });
  ReadBtn = new QPushButton(QStringLiteral("Read"), right);
  ReadBtn->setObjectName(QStringLiteral("ReadBtn"));
  connect(ReadBtn, &QPushButton::clicked, this, &TCalibrForm::ReadBtnClick);
  WriteBtn = new QPushButton(QStringLiteral("Write"), right);
  WriteBtn->setObjectName(QStringLiteral("WriteBtn"));
  connect(WriteBtn, &QPushButton::clicked, this, [this] {
    const TExchangeOutcome outcome = FExchange.Write();
    SyncLiveBars();
    ReportExchange(outcome);
  });
  // The button has no caption; its tool tip names it.
  WriteShortBtn = new QPushButton(right);
  WriteShortBtn->setObjectName(QStringLiteral("WriteShortBtn"));
  WriteShortBtn->setToolTip(QStringLiteral("WriteShort"));
  connect(WriteShortBtn, &QPushButton::clicked, this, [this] {
    const TExchangeOutcome outcome = FExchange.WriteShort();
    SyncLiveBars();
    ReportExchange(outcome);
  });
  exchange->addWidget(USBConnectSB, 0, 0, 1, 3);
  exchange->addWidget(ReadBtn, 1, 0);
  exchange->addWidget(WriteBtn, 1, 1);
  exchange->addWidget(WriteShortBtn, 1, 2);
  column->addLayout(exchange);

  // Battery thresholds: shown for the service technician; nothing reads them.
  auto *battery = new QFormLayout;
  MinBatSE = NumberBox(right, "MinBatSE", 575);
  LimBatSE = NumberBox(right, "LimBatSE", 600);
  MaxBatSE = NumberBox(right, "MaxBatSE", 680);
  for (auto [caption, name, box] :
       {std::tuple{"Min Bat", "MinBatLabel", MinBatSE}, std::tuple{"Lim Bat", "LimBatLabel", LimBatSE},
        std::tuple{"Max Bat", "MaxBatLabel", MaxBatSE}}) {
    auto *label = new QLabel(QString::fromLatin1(caption), right);
    label->setObjectName(QString::fromLatin1(name));
    battery->addRow(label, box);
  }
  column->addLayout(battery);

  auto *scannerBox = new QWidget(right);
  auto *scanner = new QGridLayout(scannerBox);
  scanner->setContentsMargins(0, 0, 0, 0);
  DelaySB = AddBarRow(scanner, QStringLiteral("DelaySB"), QStringLiteral("Delay:"), 255);
  EdgeSB = AddBarRow(scanner, QStringLiteral("EdgeSB"), QStringLiteral("Edge:"), 255);
  CenterSB = AddBarRow(scanner, QStringLiteral("CenterSB"), QStringLiteral("Center:"), 255);
  connect(DelaySB, &QScrollBar::valueChanged, this, [this](int v) { FExchange.SetDelay(v); });
  connect(EdgeSB, &QScrollBar::valueChanged, this, [this](int v) { FExchange.SetEdge(v); });
  connect(CenterSB, &QScrollBar::valueChanged, this, [this](int v) { FExchange.SetCenter(v); });
  SectorsSE = new TSpinBoxWithHint(scannerBox);
  SectorsSE->setObjectName(QStringLiteral("SectorsSE"));
  SectorsSE->setRange(0, kMaxSectors);
  connect(SectorsSE, &QSpinBox::valueChanged, this, [this](int v) {
    const std::int32_t stored = FExchange.SetSectors(v);
    if (stored != v) {
      const bool blocked = SectorsSE->blockSignals(true);
      SectorsSE->setValue(stored);
      SectorsSE->blockSignals(blocked);
    }
  });
  const int sectorsRow = scanner->rowCount();
  auto *sectorsLabel = new QLabel(QStringLiteral("Sectors:"), scannerBox);
  sectorsLabel->setObjectName(QStringLiteral("SectorsLabel"));
  scanner->addWidget(sectorsLabel, sectorsRow, 0);
  scanner->addWidget(SectorsSE, sectorsRow, 1);
  column->addWidget(scannerBox);

  AutoSaveCB = new QCheckBox(QStringLiteral("AutoSave"), right);
  AutoSaveCB->setObjectName(QStringLiteral("AutoSaveCB"));
  connect(AutoSaveCB, &QCheckBox::toggled, this, [this](bool on) { FExchange.AutoSave = on; });
  ShowGeoCB = new QCheckBox(QStringLiteral("ShowGeo"), right);
  ShowGeoCB->setObjectName(QStringLiteral("ShowGeoCB"));
  ShowGeoCB->setToolTip(QStringLiteral("Show the mirror sector geometry in place of the chart"));
  column->addWidget(AutoSaveCB);
  column->addWidget(ShowGeoCB);

  // Export and import of the calibration: the buttons are made disabled and nothing enables them, so
  // the commands cannot be started from the window.
  auto *files = new QHBoxLayout;
  CalibrSaveBB = new QPushButton(QStringLiteral("Save"), right);
  CalibrSaveBB->setObjectName(QStringLiteral("CalibrSaveBB"));
  CalibrSaveBB->setEnabled(false);
  connect(CalibrSaveBB, &QPushButton::clicked, this, &TCalibrForm::CalibrSaveBBClick);
  CalibrLoadBB = new QPushButton(QStringLiteral("Load"), right);
  CalibrLoadBB->setObjectName(QStringLiteral("CalibrLoadBB"));
  CalibrLoadBB->setEnabled(false);
  connect(CalibrLoadBB, &QPushButton::clicked, this, &TCalibrForm::CalibrLoadBBClick);
  files->addWidget(CalibrSaveBB);
  files->addWidget(CalibrLoadBB);
  column->addLayout(files);
  column->addStretch(1);

  SyncLiveBars();
  return right;
}

void TCalibrForm::BuildGeometryLinks() {
  GeomPanel->Init(ScanUnit.FrameWidth, ScanUnit.Edge[0], ScanUnit.Center[0]);
  connect(ShowGeoCB, &QCheckBox::toggled, this, [this](bool on) {
    GeomPanel->SetSectors(SectorsSE->value());
    CalChart->setVisible(!on);
    ChartSB->setVisible(!on);
    GeomPanel->setVisible(on);
  });
  connect(EdgeSB, &QScrollBar::valueChanged, GeomPanel, &TCalibrGeometryPanel::EdgeChanged);
  connect(CenterSB, &QScrollBar::valueChanged, GeomPanel, &TCalibrGeometryPanel::CenterChanged);
  connect(SectorsSE, &QSpinBox::valueChanged, GeomPanel,
          [this] { GeomPanel->SetSectors(SectorsSE->value()); });
  // Moving the preview's bars moves the form's own, which store the geometry.
  GeomPanel->OnLinked = [this](const TGeometryPreview::TLinked &linked) {
    if (linked.Edge)
      EdgeSB->setValue(*linked.Edge);
    if (linked.Center)
      CenterSB->setValue(*linked.Center);
  };
  // With the edge lock cleared the two side bars differ, and the Edge bar is disabled until the lock is
  // checked again, whether or not the preview is shown meanwhile.
  GeomPanel->OnLockEdge = [this](bool on) {
    EdgeSB->setEnabled(on);
    ShowBarValues();
  };
}

void TCalibrForm::SyncLiveBars() {
  for (int i = 0; i < 6; ++i) {
    QScrollBar *bar = LiveBars[static_cast<std::size_t>(i)];
    const bool blocked = bar->blockSignals(true);
    bar->setValue(FExchange.LiveValue(static_cast<TLiveBar>(i)));
    bar->setEnabled(FExchange.LiveControlsEnabled);
    bar->blockSignals(blocked);
  }
  for (QPushButton *button : {ReadBtn, WriteBtn, WriteShortBtn})
    button->setEnabled(FExchange.ExchangeButtonsEnabled);
  // Every use of Connect unchecks "AutoSave", the one run by closing the window too.
  AutoSaveCB->setChecked(FExchange.AutoSave);
  const bool blocked = USBConnectSB->blockSignals(true);
  USBConnectSB->setChecked(FExchange.Connected);
  USBConnectSB->setText(ProgramText(FExchange.ConnectLabel));
  USBConnectSB->blockSignals(blocked);
  // The timer runs exactly while the exchange has live values waiting: an exchange that sent them
  // first (Read, Write, WriteShort) or a Connect that read them stops it.
  if (!FExchange.TimerOn)
    TimerUSB->stop();
  else if (!TimerUSB->isActive())
    TimerUSB->start();
  ShowBarValues();
}

void TCalibrForm::ReadBtnClick() {
  const TExchangeOutcome outcome = FExchange.Read(FIniFile.get());
  SyncLiveBars();
  ReportExchange(outcome);
  // A first-band set on show takes what was read: the next save of the set (a tab change, closing)
  // writes the form's curve over the set's values.
  const int tab = ExpTC->currentIndex();
  if (outcome == TExchangeOutcome::Done && tab >= 0 && tab <= 2) {
    const TCalibrationSetData read = CalibrationSetData(ScanUnit, tab);
    CalibrAmplification = read.Amplification;
    CalibrExpA = read.ExpA;
    CalibrExpB = read.ExpB;
    CalibrSignal0 = read.Signal0;
  }
  UpDateAll();
}

void TCalibrForm::ReportExchange(TExchangeOutcome outcome) {
  if (outcome != TExchangeOutcome::Done)
    ShowError(ExchangeOutcomeText(outcome));
}

void TCalibrForm::FormActivated() {
  // An editor the hotkey opened before showing the form keeps the keyboard, so that the temperature
  // typed next goes into it.
  if (QWidget *editor = CalibrSG->OpenEditor())
    editor->setFocus();
  else
    CalibrSG->setFocus();
  DrawCalibrChart();
  ChartSBTag = 1;
  ChartSB->setValue(static_cast<int>(std::clamp(std::trunc(CalibrSignal0), -2.0e9, 2.0e9)));
  ChartSBTag = 0;
  const bool exchange = IsExchangeType(ScanUnit.CameraInterfaceType);
  USBConnectSB->setVisible(exchange);
  LivePanel->setVisible(exchange);
  if (exchange) {
    USBConnectSB->setEnabled(!AcquisitionRunning());
    FExchange.Activate();
  }
  SyncLiveBars();
}

namespace {

// A window the form opened itself (a message box, a file dialog), found by its parents.
bool IsOwnWindow(const QWidget *form, const QWindow *window) {
  for (const QWidget *top : QApplication::topLevelWidgets()) {
    if (top == form || top->windowHandle() != window)
      continue;
    for (const QWidget *w = top->parentWidget(); w; w = w->parentWidget())
      if (w == form)
        return true;
  }
  return false;
}

} // namespace

void TCalibrForm::WatchActivation() {
  // Which window had the activation before the form, its own or another; a moment without any
  // (between two windows) changes nothing.
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
    if (window && window != windowHandle())
      FOwnWindowActive = IsOwnWindow(this, window);
  });
}

void TCalibrForm::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Only an activation from outside is one: coming back from a box of its own (an error after Read,
  // say) leaves the connection and the live controls as they were.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !FOwnWindowActive)
    FormActivated();
}

void TCalibrForm::closeEvent(QCloseEvent *event) {
  CommitPendingEdit();
  if (AutoSaveCB->isChecked() && FIniFile) {
    QString error;
    bool ok = SaveParamsData(FIniFile.get(), ScanUnit, FExchange.Live, FExchange.LiveValuesChanged, &error);
    // The table is the loaded set's; the tab has moved on ahead of it while a Tab waits.
    if (ok)
      ok = SaveCalibrData(FIniFile.get(), FLoadedTab, ScanUnit, FTable, &error);
    if (!ok)
      ShowError(QStringLiteral("The calibration was not saved: ") + error);
  }
  if (IsExchangeType(ScanUnit.CameraInterfaceType) && FExchange.Connected) {
    TimerUSB->stop();
    if (FExchange.TimerOn)
      FExchange.TimerTick();
    FExchange.Connect(false);
    SyncLiveBars();
  }
  event->accept();
}

} // namespace calidarix
