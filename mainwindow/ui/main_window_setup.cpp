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

namespace calidarix {

namespace {

// A printable character an edit does not take; editing keys always pass.
// A typed character the edit's filter drops; the edit says so, with the range of its value.
bool Refused(QLineEdit *edit, const QKeyEvent &key, bool (*accepts)(QChar), const TNumberRange &range) {
  if (TypeSeparator(edit, key, range))
    return true;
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

  // The captions in the first column; OK names the caption of a bad edit.
  const std::tuple<const char *, const char *, QLabel **> labels[] = {
      {"SetupFilmFramesLabel", "Film frames", &p.SetupFilmFramesLabel},
      {"SetupFrameTimeLabel", "Frame time", &p.SetupFrameTimeLabel},
      {"SetupSumCountLabel", "Sum count", &p.SetupSumCountLabel},
      {"SetupLanguageLabel", "Language", nullptr},
      {"SetupPointsLabel", "Points Count", nullptr},
      {"SetupFixedMinLabel", "Fixed Min", &p.SetupFixedMinLabel},
      {"SetupFixedMaxLabel", "Fixed Max", &p.SetupFixedMaxLabel},
      {"SetupLimitLabel", "Limit", &p.SetupLimitLabel}};
  int row = 0;
  for (auto [name, text, field] : labels) {
    auto *label = Named(new QLabel(QString::fromLatin1(text), SetupPanel), name);
    grid->addWidget(label, row++, 0);
    if (field)
      *field = label;
  }

  const auto edit = [&](const char *name, int at) {
    auto *e = Named(new QLineEdit(SetupPanel), name);
    e->setMaximumWidth(90);
    grid->addWidget(e, at, 1);
    return e;
  };
  p.FilmFramesEdit = edit("FilmFramesEdit", 0);
  p.FrameTimeEdit = edit("FrameTimeEdit", 1);
  p.SumCountEdit = edit("SumCountEdit", 2);
  LanguageCB = Named(new QComboBox(SetupPanel), "LanguageCB");
  LanguageCB->addItems({QStringLiteral("English"), QString::fromUtf8("Русский")});
  grid->addWidget(LanguageCB, 3, 1);
  p.PointsCB = Named(new QComboBox(SetupPanel), "PointsCB");
  p.PointsCB->addItems({QStringLiteral("Off"), QStringLiteral("On")});
  p.PointsCB->setCurrentIndex(0);
  grid->addWidget(p.PointsCB, 4, 1);
  p.FixedMinEdit = edit("FixedMinEdit", 5);
  p.FixedMaxEdit = edit("FixedMaxEdit", 6);
  p.LimitEdit = edit("LimitEdit", 7);

  row = 0;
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

  QLineEdit *const edits[] = {p.FilmFramesEdit, p.FrameTimeEdit, p.SumCountEdit,
                              p.FixedMinEdit,   p.FixedMaxEdit,  p.LimitEdit};
  auto *keys = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    PanelsState &s = FPanels;
    if (event->type() == QEvent::MouseButtonRelease) {
      static_cast<QLineEdit *>(watched)->selectAll();
      return false;
    }
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // Enter and Esc confirm and cancel in every edit but the limit's.
    if (watched != s.LimitEdit && IsEnter(key.key())) {
      SetupOkBtnClick();
      return true;
    }
    if (watched != s.LimitEdit && key.key() == Qt::Key_Escape) {
      SetupCancelBtnClick();
      return true;
    }
    if (watched == s.FilmFramesEdit)
      return Refused(s.FilmFramesEdit, key, &DigitOrBackspace, SettingRange(&RegistrySettings::FilmFrames));
    if (watched == s.FixedMinEdit || watched == s.FixedMaxEdit)
      return Refused(static_cast<QLineEdit *>(watched), key, &FloatEditAccepts,
                     SettingRange(watched == s.FixedMinEdit ? &RegistrySettings::FixedMin
                                                            : &RegistrySettings::FixedMax));
    return false;
  });
  for (QLineEdit *e : edits)
    keys->Watch(e);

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
  PanelsState &p = FPanels;
  QFrame *panel = FMeasure.FixedLevelPanel;
  if (!panel)
    return;
  // The value-entry panel may already carry its edit and spin panels; only missing ones are made.
  if (!FMeasure.FixedLevelEdit) {
    FMeasure.FixedLevelEdit = Named(new QLineEdit(QStringLiteral("0.00"), panel), "FixedLevelEdit");
    if (auto *row = qobject_cast<QBoxLayout *>(panel->layout()))
      row->insertWidget(0, FMeasure.FixedLevelEdit);
  }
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
  const std::tuple<const char *, const char *, int, QFrame **> spins[] = {
      {"UpPanel", "Up", 1, &p.UpPanel}, {"DownPanel", "Down", 2, &p.DownPanel}};
  for (auto [name, caption, tag, field] : spins) {
    // The value-entry panel's builder keeps the faces it made when it laid the panel out.
    QFrame *face = *field;
    if (!face) {
      auto *label = new QLabel(QString::fromLatin1(caption), panel);
      label->setObjectName(QString::fromLatin1(name));
      label->setFrameShape(QFrame::Panel);
      label->setFrameShadow(QFrame::Raised);
      label->setAlignment(Qt::AlignCenter);
      label->setMinimumWidth(36);
      if (auto *row = qobject_cast<QBoxLayout *>(panel->layout()))
        row->insertWidget(tag, label);
      face = label;
    }
    face->setProperty("Tag", tag);
    *field = face;
    spin->Watch(face);
  }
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
  SetupNumbers now;
  now.FilmFrames = FRegistrySettings.FilmFrames;
  now.FrameTime = FRegistrySettings.FrameTime;
  now.SumCount = FRegistrySettings.SumCount;
  now.FixedMin = FRegistrySettings.FixedMin;
  now.FixedMax = FRegistrySettings.FixedMax;
  now.FLimit = FLimit;
  const SetupTexts texts = SetupTextsFor(now);
  p.FilmFramesEdit->setText(texts.FilmFrames);
  p.FrameTimeEdit->setText(texts.FrameTime);
  p.SumCountEdit->setText(texts.SumCount);
  p.FixedMinEdit->setText(texts.FixedMin);
  p.FixedMaxEdit->setText(texts.FixedMax);
  p.LimitEdit->setText(texts.Limit);
  p.ReadDTICB->setChecked(FIsReadDTI);
  SetupPanel->adjustSize();
  SetupPanel->move(4, 4);
  SetupPanel->raise();
  SetupPanel->show();
  p.FilmFramesEdit->setFocus();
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
  const SetupTexts texts{p.FilmFramesEdit->text(), p.FrameTimeEdit->text(), p.SumCountEdit->text(),
                         p.FixedMinEdit->text(),   p.FixedMaxEdit->text(),  p.LimitEdit->text()};
  const SetupCheck check = CheckSetupTexts(texts);
  if (!check.Values) {
    const std::pair<QLineEdit *, const QLabel *> fields[] = {
        {p.FilmFramesEdit, p.SetupFilmFramesLabel}, {p.FrameTimeEdit, p.SetupFrameTimeLabel},
        {p.SumCountEdit, p.SetupSumCountLabel},     {p.FixedMinEdit, p.SetupFixedMinLabel},
        {p.FixedMaxEdit, p.SetupFixedMaxLabel},     {p.LimitEdit, p.SetupLimitLabel}};
    const auto [bad, label] = fields[static_cast<int>(check.Field)];
    const QString caption = label->text();
    if (logger)
      logger->AppendLine(QStringLiteral("Setup not applied: ") + caption + QStringLiteral(": ") +
                         check.Error);
    FDialogs->ShowError(this, caption + QStringLiteral(": ") + LanguageText(check.Error, FLanguage));
    bad->setFocus();
    bad->selectAll();
    return;
  }
  const SetupNumbers &v = *check.Values;

  HideEntry(SetupPanel);
  p.SetupSB->setChecked(false);
  FRegistrySettings.FilmFrames = v.FilmFrames;
  FRegistrySettings.FrameTime = v.FrameTime;
  FRegistrySettings.SumCount = v.SumCount;
  ApplySumCount();
  FIsFullScreen = p.FullScreenCB->isChecked(); // takes effect at the next start
  FRegistrySettings.FixedMin = v.FixedMin;
  FRegistrySettings.FixedMax = v.FixedMax;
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
  FLimit = v.FLimit;
  FLimitOn = v.FLimitOn;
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
