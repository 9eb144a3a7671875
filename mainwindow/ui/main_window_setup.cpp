// The setup panel over the image and the small commands beside it: the two layouts of the info panel,
// the Up and Down panels of the fixed-level entry, "Ping Camera..." and the resolution-ratio switch.
// OK checks every edit before it applies anything; a bad one keeps the panel open with that edit
// selected and says what is wrong.

#include "mainwindow/captions.h"
#include "mainwindow/info_panel_layout.h"
#include "mainwindow/settings_table.h"
#include "mainwindow/setup_values.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/key_state.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/widget_names.h"
#include "platform/checked_number.h"
#include "platform/network_policy.h"
#include "thermogram/display_range.h"
#include "thermogram/temperature_limits.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace calidarix {

namespace {

// A typed character the edit's filter drops; the edit says so, with the range of its value. Editing keys
// always pass.
bool Refused(QLineEdit *edit, const QKeyEvent &key, bool (*accepts)(QChar), const TNumberRange &range) {
  if (!TypesCharacter(key) || accepts(key.text().at(0)))
    return false;
  ShowEntryHint(edit, DroppedCharacterHint(key.text(), NumberRangeMessage(range, '.')));
  return true;
}

bool DigitOrBackspace(QChar c) {
  return c == QChar(8) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The terminal that shows the continuous ping: CALIDARIX_TERMINAL, else the system's choice.
QString TerminalProgram() {
  const QString chosen = qEnvironmentVariable("CALIDARIX_TERMINAL").trimmed();
  return chosen.isEmpty() ? QStringLiteral("x-terminal-emulator") : chosen;
}

// The widgets of each setup edit, in the order of SetupEdits(): its caption in the first column and
// the edit beside it, at its row of the grid (the language and points choices take rows 3 and 4).
struct SetupEditWidgets {
  SetupField Field;
  const char *LabelName;
  const char *Caption;
  const char *EditName;
  int GridRow;
  QLabel *PanelsState::*Label;
  QLineEdit *PanelsState::*Edit;
  bool (*Accepts)(QChar); // the characters the edit takes as typed; null takes any
  bool ConfirmKeys;       // Enter and Esc confirm and cancel the panel
};

const SetupEditWidgets kSetupEditWidgets[] = {
    {SetupField::FilmFrames, "SetupFilmFramesLabel", "Film frames", "FilmFramesEdit", 0,
     &PanelsState::SetupFilmFramesLabel, &PanelsState::FilmFramesEdit, &DigitOrBackspace, true},
    {SetupField::FrameTime, "SetupFrameTimeLabel", "Frame time", "FrameTimeEdit", 1,
     &PanelsState::SetupFrameTimeLabel, &PanelsState::FrameTimeEdit, nullptr, true},
    {SetupField::SumCount, "SetupSumCountLabel", "Sum count", "SumCountEdit", 2,
     &PanelsState::SetupSumCountLabel, &PanelsState::SumCountEdit, nullptr, true},
    {SetupField::FixedMin, "SetupFixedMinLabel", "Fixed Min", "FixedMinEdit", 5,
     &PanelsState::SetupFixedMinLabel, &PanelsState::FixedMinEdit, &FloatEditAccepts, true},
    {SetupField::FixedMax, "SetupFixedMaxLabel", "Fixed Max", "FixedMaxEdit", 6,
     &PanelsState::SetupFixedMaxLabel, &PanelsState::FixedMaxEdit, &FloatEditAccepts, true},
    // The limit's edit leaves Enter and Esc alone.
    {SetupField::Limit, "SetupLimitLabel", "Limit", "LimitEdit", 7, &PanelsState::SetupLimitLabel,
     &PanelsState::LimitEdit, nullptr, false},
};

// The setting of an edit, from the same place in SetupEdits().
const SetupEdit &SettingOf(const SetupEditWidgets &widgets) {
  const SetupEdit &edit = SetupEdits()[static_cast<std::size_t>(&widgets - kSetupEditWidgets)];
  Q_ASSERT(edit.Field == widgets.Field);
  return edit;
}

} // namespace

// ---- Building ----

void TCalidarix::BuildSetupPanel() {
  PanelsState &p = FPanels;
  SetupPanel = Named(new QFrame(ImagePanel), "SetupPanel");
  SetupPanel->setFrameShape(QFrame::StyledPanel);
  SetupPanel->setAutoFillBackground(true);
  auto *grid = new QGridLayout(SetupPanel);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);

  // The captions in the first column, in the grid's order; OK names the caption of a bad edit.
  const auto caption = [&](const char *name, const char *text, int at) {
    auto *label = Named(new QLabel(QString::fromLatin1(text), SetupPanel), name);
    grid->addWidget(label, at, 0);
    return label;
  };
  const auto *edits = std::begin(kSetupEditWidgets);
  for (; edits != std::end(kSetupEditWidgets) && edits->GridRow < 3; ++edits)
    p.*edits->Label = caption(edits->LabelName, edits->Caption, edits->GridRow);
  caption("SetupLanguageLabel", "Language", 3);
  caption("SetupPointsLabel", "Points Count", 4);
  for (; edits != std::end(kSetupEditWidgets); ++edits)
    p.*edits->Label = caption(edits->LabelName, edits->Caption, edits->GridRow);

  const auto edit = [&](const SetupEditWidgets &widgets) {
    auto *e = Named(new QLineEdit(SetupPanel), widgets.EditName);
    e->setMaximumWidth(90);
    grid->addWidget(e, widgets.GridRow, 1);
    p.*widgets.Edit = e;
  };
  edits = std::begin(kSetupEditWidgets);
  for (; edits != std::end(kSetupEditWidgets) && edits->GridRow < 3; ++edits)
    edit(*edits);
  LanguageCB = Named(new QComboBox(SetupPanel), "LanguageCB");
  LanguageCB->addItems({QStringLiteral("English"), QString::fromUtf8("Русский")});
  grid->addWidget(LanguageCB, 3, 1);
  p.PointsCB = Named(new QComboBox(SetupPanel), "PointsCB");
  p.PointsCB->addItems({QStringLiteral("Off"), QStringLiteral("On")});
  p.PointsCB->setCurrentIndex(0);
  grid->addWidget(p.PointsCB, 4, 1);
  for (; edits != std::end(kSetupEditWidgets); ++edits)
    edit(*edits);

  int row = 0;
  const std::tuple<const char *, const char *, QCheckBox **> switches[] = {
      {"AutoSaveCB", "AutoSave", &p.AutoSaveCB},
      {"FullScreenCB", "FullScreen", &p.FullScreenCB},
      {"FixedRangeCB", "FixedRange", &p.FixedRangeCB},
      {"BigButtonsCB", "BigButtons", &p.BigButtonsCB},
      {"AutoIsothermCB", "Auto Isotherm", &p.AutoIsothermCB},
      {"MenuVisibleCB", "MenuVisible", &p.MenuVisibleCB},
      {"IntegerCB", "Integer", &p.IntegerCB},
      {"SavebyF2CB", "Save by F2", &p.SavebyF2CB},
      {"ReadDTICB", "Read DTI", &p.ReadDTICB},
      {"NightModeCB", "Night mode", &p.NightModeCB}};
  for (auto [name, text, field] : switches) {
    *field = Named(new QCheckBox(QString::fromLatin1(text), SetupPanel), name);
    grid->addWidget(*field, row++, 2);
  }
  // "Save by F2" is switched off in the design: F2 saves as chosen at start-up.
  p.SavebyF2CB->setEnabled(false);

  // The video panel's controls, enabled while video runs.
  p.VideoSetupSB = Named(new QPushButton(QStringLiteral("Video..."), SetupPanel), "VideoSetupSB");
  p.VideoSetupCB = Named(new QComboBox(SetupPanel), "VideoSetupCB");
  p.VideoSetupCB->addItem(QStringLiteral("640x480"));
  p.VideoSetupSB->setEnabled(false);
  p.VideoSetupCB->setEnabled(false);
  grid->addWidget(p.VideoSetupSB, 8, 0);
  grid->addWidget(p.VideoSetupCB, 8, 1);

  auto *buttons = new QHBoxLayout;
  p.SetupOkBtn = Named(new QPushButton(QStringLiteral("&Ok"), SetupPanel), "SetupOkBtn");
  p.SetupCancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), SetupPanel), "SetupCancelBtn");
  buttons->addStretch(1);
  buttons->addWidget(p.SetupOkBtn);
  buttons->addWidget(p.SetupCancelBtn);
  grid->addLayout(buttons, 10, 0, 1, 3);
  SetupPanel->hide();
}

void TCalidarix::ConnectSetupPanel() {
  PanelsState &p = FPanels;
  p.SetupSB->setCheckable(true);
  connect(p.SetupSB, &QToolButton::clicked, this, &TCalidarix::SetupSBClick);
  connect(p.Menu.Setup1, &QAction::triggered, this, &TCalidarix::SetupSBClick);
  connect(p.SetupOkBtn, &QPushButton::clicked, this, &TCalidarix::SetupOkBtnClick);
  connect(p.SetupCancelBtn, &QPushButton::clicked, this, &TCalidarix::SetupCancelBtnClick);

  auto *keys = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    auto *edit = static_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::MouseButtonRelease) {
      edit->selectAll();
      return false;
    }
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    for (const SetupEditWidgets &widgets : kSetupEditWidgets) {
      if (FPanels.*widgets.Edit != edit)
        continue;
      if (widgets.ConfirmKeys && IsEnter(key.key())) {
        SetupOkBtnClick();
        return true;
      }
      if (widgets.ConfirmKeys && key.key() == Qt::Key_Escape) {
        SetupCancelBtnClick();
        return true;
      }
      // Every edit takes a typed decimal separator by the rule of its value, the filtered ones and the
      // limit's alike.
      const TNumberRange range = SettingRange(SettingOf(widgets).Setting);
      if (TypeSeparator(edit, key, range))
        return true;
      return widgets.Accepts && Refused(edit, key, widgets.Accepts, range);
    }
    return false;
  });
  for (const SetupEditWidgets &widgets : kSetupEditWidgets)
    keys->Watch(p.*widgets.Edit);

  auto *doubleClick = new TEventHook(this, [this](QObject *, QEvent *event) {
    if (event->type() == QEvent::Resize) {
      PlaceClosePanel(); // the strip's right end moves with the window
      return false;
    }
    if (event->type() != QEvent::MouseButtonDblClick)
      return false;
    InfoPanelDblClick();
    return true;
  });
  doubleClick->Watch(InfoPanel);

  connect(p.Menu.Ping1, &QAction::triggered, this, &TCalidarix::Ping1Click);
  ConnectFixedLevelSpin();
  if (!p.StartDetached)
    p.StartDetached = [](const QString &program, const QStringList &arguments) -> std::int64_t {
      qint64 pid = 0;
      return QProcess::startDetached(program, arguments, QString(), &pid) ? pid : 0;
    };
}

void TCalidarix::ConnectFixedLevelSpin() {
  // The value-entry panel's builder, which runs first, made the spin faces with its edit.
  auto *spin = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    auto *face = static_cast<QFrame *>(watched);
    if (event->type() == QEvent::MouseButtonPress) {
      UpDownPanelMouseDown(face);
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      UpDownPanelMouseUp(face);
      return true;
    }
    return false;
  });
  for (QFrame *face : {FPanels.UpPanel, FPanels.DownPanel})
    spin->Watch(face);
}

// ---- The panel ----

void TCalidarix::SetupSBClick() {
  PanelsState &p = FPanels;
  if (SetupPanel->isVisible()) {
    HideEntry(SetupPanel);
    p.SetupSB->setChecked(false);
    return;
  }
  p.SetupSB->setChecked(true);
  // The summation count is the current thermogram's: a panorama's own count shows as it runs.
  SetupNumbers shown = FRegistrySettings;
  if (CurrentDTV)
    shown.SumCount = CurrentDTV->SumCount;
  const SetupTexts texts = SetupTextsFor(shown);
  for (const SetupEditWidgets &widgets : kSetupEditWidgets)
    (p.*widgets.Edit)->setText(texts.*SettingOf(widgets).Text);
  p.ReadDTICB->setChecked(FIsReadDTI);
  SetupPanel->adjustSize();
  SetupPanel->move(4, 4);
  SetupPanel->raise();
  SetupPanel->show();
  FocusEntry(p.FilmFramesEdit);
}

bool TCalidarix::IsoAuto() const {
  return CurrentDTV ? CurrentDTV->isIsoAuto : FRegistrySettings.isIsoAuto;
}

void TCalidarix::SetIsoAuto(bool on) {
  if (CurrentDTV)
    CurrentDTV->isIsoAuto = on;
  else
    FRegistrySettings.isIsoAuto = on;
}

void TCalidarix::ApplySumCount() {
  if (CurrentDTV)
    CurrentDTV->SumCount = FRegistrySettings.SumCount;
}

void TCalidarix::SetupOkBtnClick() {
  PanelsState &p = FPanels;
  SetupTexts texts;
  for (const SetupEditWidgets &widgets : kSetupEditWidgets)
    texts.*SettingOf(widgets).Text = (p.*widgets.Edit)->text();
  const SetupCheck check = CheckSetupTexts(texts);
  if (!check.Values) {
    const auto bad =
        std::find_if(std::begin(kSetupEditWidgets), std::end(kSetupEditWidgets),
                     [&](const SetupEditWidgets &widgets) { return widgets.Field == check.Field; });
    QLineEdit *edit = p.*bad->Edit;
    const QString caption = (p.*bad->Label)->text();
    if (logger)
      logger->AppendLine(QStringLiteral("Setup not applied: ") + caption + QStringLiteral(": ") +
                         check.Error);
    FDialogs->ShowError(this, caption + QStringLiteral(": ") + LanguageText(check.Error, FLanguage));
    FocusEntry(edit);
    return;
  }
  const SetupNumbers &v = *check.Values;

  HideEntry(SetupPanel);
  p.SetupSB->setChecked(false);
  ApplySetupNumbers(v, FRegistrySettings);
  ApplySumCount();
  FIsFullScreen = p.FullScreenCB->isChecked(); // takes effect at the next start
  if (LanguageCB->currentIndex() >= 0 && LanguageCB->currentIndex() != FLanguage) {
    FLanguage = LanguageCB->currentIndex();
    SetLanguageCaptions(FLanguage);
  }
  if (p.PointsCB->currentIndex() >= 0)
    FMeasure.FPointsCount = static_cast<std::uint8_t>(p.PointsCB->currentIndex());
  isAutoSave = p.AutoSaveCB->isChecked();
  FIsFixedRange = p.FixedRangeCB->isChecked();
  const bool big = p.BigButtonsCB->isChecked();
  if (big && !FIsBigButtons) {
    ToolPanel->hide();
    BigButtonsPanel->show();
  } else if (!big && FIsBigButtons) {
    BigButtonsPanel->hide();
    ToolPanel->show();
  }
  SetIsoAuto(p.AutoIsothermCB->isChecked());
  FIsBigButtons = big;
  FIsInteger = p.IntegerCB->isChecked();
  FIsReadDTI = p.ReadDTICB->isChecked();
  FIsMenuVisible = p.MenuVisibleCB->isChecked();
  isSaveByF2 = p.SavebyF2CB->isChecked();
  SetMenuItemsVisible(FIsMenuVisible);
  if (p.NightModeCB->isChecked() != FIsNightMode)
    SetNightColours(p.NightModeCB->isChecked());

  const ServiceStatus stored = FServices.settings->ParamsRegister(*this);
  Note(stored, "Storing the settings");
  if (stored == ServiceStatus::Failed)
    FDialogs->ShowError(
        this, QStringLiteral("The settings could not be stored; they hold until the program ends."));
  ChangeDTV(false);
  PalPB->update();
}

void TCalidarix::SetupCancelBtnClick() {
  LanguageCB->setCurrentIndex(FLanguage == 0 || FLanguage == 1 ? FLanguage : -1);
  HideEntry(SetupPanel);
  FPanels.SetupSB->setChecked(false);
}

// ---- Info panel layouts ----

void TCalidarix::SetInfoPanelLayout(bool sideColumn) {
  ApplyInfoPanelLayout(sideColumn);
  // The window lays itself out anew, as after a size change.
  Message size{WM_SIZE, 0, 0, 0};
  if (!PostMessage(FPublishedHandle, WM_SIZE, 0, 0))
    WndProc(size);
  QCoreApplication::processEvents();
}

void TCalidarix::ApplyInfoPanelLayout(bool sideColumn) {
  FPanels.FInfoSideColumn = sideColumn;
  auto *column = qobject_cast<QVBoxLayout *>(centralWidget()->layout());
  QBoxLayout *row = nullptr;
  for (int i = 0; column && i < column->count() && !row; ++i)
    if (auto *inner = qobject_cast<QBoxLayout *>(column->itemAt(i)->layout());
        inner && inner->indexOf(ImagePanel) >= 0)
      row = inner;
  if (!column || !row)
    return;
  column->removeWidget(InfoBasePanel);
  row->removeWidget(InfoBasePanel);
  if (sideColumn) {
    InfoBasePanel->setMinimumSize(kInfoColumnWidth, 0);
    InfoBasePanel->setMaximumSize(kInfoColumnWidth, QWIDGETSIZE_MAX);
    row->insertWidget(row->indexOf(PalBasePanel) + 1, InfoBasePanel);
  } else {
    InfoBasePanel->setMinimumSize(0, kInfoStripHeight);
    InfoBasePanel->setMaximumSize(QWIDGETSIZE_MAX, kInfoStripHeight);
    column->insertWidget(column->indexOf(FileInfoPanel), InfoBasePanel);
  }

  // The labels sit where the layout's table puts them, moved right as far as their texts need; the grid
  // of the window's design goes. The strip uses a 10-pixel face, as small as its rows allow.
  delete InfoPanel->layout();
  QFont face = font();
  if (!sideColumn)
    face.setPixelSize(10);
  InfoPanel->setFont(face);
  for (const InfoLabelPlace &place : InfoLabelPlaces(sideColumn))
    if (QLabel *label = FPanels.InfoPanelLabels.value(QString::fromLatin1(place.Name))) {
      label->setMinimumWidth(0);
      if (!place.Shown)
        label->hide();
    }
  PlaceInfoLabels();
  // The caption of the free info line has no place on the strip.
  FPanels.InfoLabel->setGeometry(4, 320, kInfoColumnWidth - 4, 16);
  FPanels.InfoLabel->setVisible(sideColumn);
  PlaceClosePanel();
  PlaceBatteryGauges();
  // The clock stands at the top of the side column; the strip leaves it as it is.
  if (sideColumn) {
    RealTimeLabel->move(0, 40);
    QFont clock = RealTimeLabel->font();
    clock.setPointSize(17);
    RealTimeLabel->setFont(clock);
    RealTimeLabel->setStyleSheet(QStringLiteral("color: black;"));
    // The time now, so that it is not empty until the clock's next tick.
    RealTimeLabel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    RealTimeLabel->adjustSize();
    RealTimeLabel->show();
    RealTimeLabel->raise();
  }
}

void TCalidarix::PlaceClosePanel() {
  ClosePanel->setFixedSize(FPanels.FInfoSideColumn ? QSize(kInfoColumnWidth, 32)
                                                   : QSize(64, kInfoStripHeight));
  ClosePanel->move(FPanels.FInfoSideColumn ? 0 : std::max(InfoPanel->width() - 64, 0), 0);
  ClosePanel->raise();
}

void TCalidarix::InfoPanelDblClick() {
  if (!FIsMenuVisible && FullScreenOn)
    return;
  SetInfoPanelLayout(!FPanels.FInfoSideColumn);
}

// ---- Fixed-level spin panels ----

void TCalidarix::UpDownPanelMouseDown(QFrame *panel) {
  panel->setFrameShadow(QFrame::Sunken);
  QCoreApplication::processEvents();
  if (FMeasure.FixedLevelEdit)
    FMeasure.FixedLevelEdit->setText(
        FixedLevelStep(FMeasure.FixedLevelEdit->text(), panel->property("Tag").toInt()));
}

void TCalidarix::UpDownPanelMouseUp(QFrame *panel) {
  panel->setFrameShadow(QFrame::Raised);
}

// ---- Ping and resolution ratio ----

void TCalidarix::Ping1Click() {
  const QString address = QString::fromLatin1(kCameraPingAddress);
  if (!NetworkAllowed(address.toStdString(), "camera ping")) {
    NotAvailable(QStringLiteral("Ping Camera (%1 refused: CALIDARIX_NETWORK=loopback)").arg(address));
    return;
  }
  const QString terminal = TerminalProgram();
  if (FPanels.StartDetached(terminal, {QStringLiteral("-e"), QStringLiteral("ping"), address}) == 0)
    NotAvailable(QStringLiteral("Ping Camera (no terminal program \"%1\")").arg(terminal));
}

} // namespace calidarix
