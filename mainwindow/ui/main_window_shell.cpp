// The shell of the main window: first show, close, full screen, the image-only view, the colour schemes,
// the main menu's visibility, the service menu, the clock and battery timers and the tray icon.
// The task bar of Windows has no counterpart here, so hiding and showing it is left out.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/activate_tcp_server_form.h"
#include "acquisition/ui/battery_gauge.h"
#include "acquisition/ui/calibr_form.h"
#include "acquisition/ui/interface_form.h"
#include "acquisition/ui/video_form.h"
#include "analysis/ui/gl_view.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/qor_ctrl.h"
#include "head/ui/set0_dialog.h"
#include "mainwindow/captions.h"
#include "mainwindow/qt_translation.h"
#include "mainwindow/registry_settings.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/open_form.h"
#include "mainwindow/ui/palette_form.h"
#include "mainwindow/ui/print_form.h"
#include "mainwindow/ui/progress_form.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/progress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdint>
#include <optional>
#include <utility>

namespace calidarix {

namespace {

const char *kSiblingKey = "dtvimage\\Quillmere_Interface";

// A tab bar has no property for the captions of its tabs, so they are composed texts of their window:
// the bar keeps their English from the first time and shows them in the language.
void SetTabCaptions(QWidget &window, int language) {
  for (QTabBar *tabs : window.findChildren<QTabBar *>()) {
    QStringList english = tabs->property("EnglishTabCaptions").toStringList();
    if (english.size() != tabs->count()) {
      english.clear();
      for (int i = 0; i < tabs->count(); ++i)
        english << tabs->tabText(i);
      tabs->setProperty("EnglishTabCaptions", english);
    }
    for (int i = 0; i < tabs->count(); ++i)
      tabs->setTabText(i, LanguageText(english[i], language));
  }
}

// A bound the sibling program asks for, as a window coordinate, or nothing when the stored value lies
// outside lowest .. the largest size of a window: further out it is on no screen, and the window's far
// edge would no longer fit an int.
std::optional<int> SiblingWindowBound(std::optional<std::int64_t> value, std::int64_t lowest) {
  if (!value || *value < lowest || *value > QWIDGETSIZE_MAX)
    return std::nullopt;
  return static_cast<int>(*value);
}

} // namespace

// The program's icon: a small palette ramp, cold to hot.
QIcon ProgramIcon() {
  QPixmap pixmap(32, 32);
  QPainter painter(&pixmap);
  QLinearGradient ramp(0, 32, 0, 0);
  ramp.setColorAt(0.0, QColor(0, 0, 96));
  ramp.setColorAt(0.4, QColor(160, 0, 160));
  ramp.setColorAt(0.7, QColor(255, 96, 0));
  ramp.setColorAt(1.0, QColor(255, 255, 160));
  painter.fillRect(pixmap.rect(), ramp);
  return QIcon(pixmap);
}

int ProgramLanguage() {
  return Calidarix ? Calidarix->FLanguage : 0;
}

QString ProgramText(const QString &text) {
  return LanguageText(text, ProgramLanguage());
}

void TCalidarix::SetLanguageCaptions(int language) {
  // Qt's own texts first: the change of translation asks Qt's widgets to take their texts anew.
  if (!UseQtTranslation(language))
    Note(ServiceStatus::NotAvailable, "Qt's translation of the language");
  const LanguageTexts texts = calidarix::SetLanguageCaptions(*this, language);
  FBaseCaption = texts.baseCaption;
  FStatTexts = texts.statTexts;
  if (FMeasure.Menu.ResSwitch)
    ShowResSwitchCaption(language);
  SetOtherWindowsCaptions(language);
  // A notice over the image is drawn in the window's language; the picture shows the new one.
  if (ImagePB && !FStatusNotice.isEmpty())
    ImagePB->update();
}

void TCalidarix::SetOtherWindowsCaptions(int language) {
  // In the order they are made; the panning dialog chooses its texts each time it is shown.
  for (QWidget *window : {static_cast<QWidget *>(QorCtrl), static_cast<QWidget *>(GraphForm),
                          static_cast<QWidget *>(CalibrForm), static_cast<QWidget *>(InterfaceForm),
                          static_cast<QWidget *>(InfoForm), static_cast<QWidget *>(ProgressForm),
                          static_cast<QWidget *>(Set0Dialog), static_cast<QWidget *>(FilmProcessForm),
                          static_cast<QWidget *>(GLview), static_cast<QWidget *>(TimeProfileForm),
                          static_cast<QWidget *>(HistogramForm), static_cast<QWidget *>(FilmSaveForm),
                          static_cast<QWidget *>(PrintForm), static_cast<QWidget *>(PaletteForm),
                          static_cast<QWidget *>(ActivateTCPServerForm), static_cast<QWidget *>(OpenForm),
                          static_cast<QWidget *>(FormVideo), static_cast<QWidget *>(logger)})
    if (window) {
      SetWindowCaptions(*window, language);
      SetTabCaptions(*window, language);
    }
  if (QorCtrl)
    QorCtrl->UpdateLanguage(language);
  // The three graph windows are one kind of window; their captions tell them apart.
  const std::pair<QWidget *, const char *> graphs[] = {
      {GraphForm, "Thermo Profile"}, {TimeProfileForm, "Time Profile"}, {HistogramForm, "Histogram"}};
  for (auto [graph, caption] : graphs)
    if (graph)
      graph->setWindowTitle(LanguageText(QString::fromLatin1(caption), language));
  if (PrintForm)
    PrintForm->UpdateCaption(language);
}

QString TCalidarix::StatusNoticeText() const {
  return LanguageText(FStatusNotice, FLanguage);
}

void TCalidarix::SetTrayIcon() {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    Note(ServiceStatus::NotAvailable, "Tray icon");
    return;
  }
  FTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
  FTrayIcon->setObjectName("FTrayIcon");
  FTrayIcon->setToolTip("Calidarix");
  FTrayIcon->show();
  ConnectTrayIcon();
}

void TCalidarix::FormDestroy() {
  if (FTrayIcon)
    FTrayIcon->hide();
}

void TCalidarix::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  FRenderAtFirstPaint = false; // the boxes have their sizes now
  if (!event->spontaneous())
    FormShow();
}

void TCalidarix::FormShow() {
  if (!FirstShowPending)
    return;
  FirstShowPending = false;

  if (FServices.registry->OpenKey(kSiblingKey)) {
    if (auto handle = FServices.registry->ReadInteger(kSiblingKey, "ExplorerWindow_Handle")) {
      SiblingWindowHandle = *handle;
      if (SiblingWindowHandle != 0)
        Note(FServices.sibling->SendNotify(SiblingWindowHandle), "Sibling notification");
    }
  }
  if (FullScreenStart) {
    ImageOnlyMode();
    QCoreApplication::processEvents();
  }
  if (AutoStartScan)
    Note(FServices.acquisition->ScanSBClick(), "Scan");
  if (FullVideoStart) {
    PalBasePanel->hide();
    FileInfoPanel->hide();
    VideoSBClick();
  }
  if (FixedFileStart)
    FHideOnStart = true;
  if (PolyFormLeft || PolyFormRight) {
    // With both switches the right half is taken: it is set up last and so holds the window at the end.
    // There is one video window for the one main window.
    const QRect m = QGuiApplication::screens().value(0)->geometry();
    const int left = PolyFormRight ? m.left() + m.width() / 2 : m.left();
    setGeometry(left, m.top() + m.height() / 2, m.width() / 2, m.height() / 2);
    FormVideo = new TFormVideo(this);
    FormVideo->setGeometry(left, m.top(), m.width() / 2, m.height() / 2);
    FormVideo->show();
    VideoSBClick();
  }
}

void TCalidarix::closeEvent(QCloseEvent *event) {
  // Closing inside a job's wait would tear down what the job still works on.
  if (RefusedWhileBusy(QStringLiteral("Close"))) {
    event->ignore();
    return;
  }
  FormClose();
  QMainWindow::closeEvent(event);
  if (event->isAccepted())
    emit Closed();
}

void TCalidarix::FormClose() {
  // The calibration form shown over the window closes first, as its own close does: it takes what is
  // being typed into it and saves (AutoSave) before the program ends.
  if (CalibrForm && CalibrForm->isVisible())
    CalibrForm->close();
  StopThermalModule();
  FServices.joystick->Release();
  if (AcquisitionRunning())
    Note(FServices.acquisition->StopScan(), "Stop scan");
  // A registry write that fails here is logged and the close goes on. A registry that refused its first
  // write at start-up is not written to again, and the log says the settings were not stored.
  if (!FRegistryFailed) {
    Note(FServices.settings->ParamsRegister(*this), "Registry settings");
    RestoreSiblingHandle();
  } else {
    Note(ServiceStatus::Failed, "Registry settings");
  }
  // The docked windows close with the main window.
  for (QWidget *docked : {static_cast<QWidget *>(GraphForm), static_cast<QWidget *>(TimeProfileForm),
                          static_cast<QWidget *>(HistogramForm), static_cast<QWidget *>(PrintForm)})
    if (docked && docked->isVisible())
      docked->close();
  setGeometry(1, 1, 1, 1);
}

void TCalidarix::RestoreSiblingHandle() {
  KeyValueStore &registry = *FServices.registry;
  if (FPublishedHandle == 0 || !registry.OpenKey(kInterfaceKey))
    return;
  // An instance started after this one has published itself there since; the value is its own.
  if (registry.ReadInteger(kInterfaceKey, "Active_Handle") != std::optional<std::int64_t>(FPublishedHandle))
    return;
  if (!registry.WriteInteger(kInterfaceKey, "Active_Handle", PrevActiveHandle))
    Note(ServiceStatus::Failed, "Restoring Active_Handle");
}

void TCalidarix::SiblingOpenRequest() {
  // A command or job that holds the window works on the thermogram shown until it ends: the file asked
  // for replaces it then (AfterTheLastJob), not under the command.
  if (!FBusyJob.isEmpty()) {
    FWaits.SiblingOpenDeferred = true;
    const QString text =
        QStringLiteral("Open from the database program: waits until %1 has ended").arg(FBusyJob);
    if (logger)
      logger->AppendLine(text);
    FStatusNotice = text;
    if (ImagePB)
      ImagePB->update();
    return;
  }
  KeyValueStore &registry = *FServices.registry;
  if (registry.OpenKey(kInterfaceKey)) {
    // The width follows from the height at the window's present ratio; the sibling's width is not
    // used. A height below one pixel, or a bound no window can have, leaves the bounds alone.
    const std::optional<int> left =
        SiblingWindowBound(registry.ReadInteger(kInterfaceKey, "Desirable_Left"), -QWIDGETSIZE_MAX);
    const std::optional<int> top =
        SiblingWindowBound(registry.ReadInteger(kInterfaceKey, "Desirable_Top"), -QWIDGETSIZE_MAX);
    const std::optional<int> height =
        SiblingWindowBound(registry.ReadInteger(kInterfaceKey, "Desirable_Height"), 1);
    const bool widthGiven = registry.ReadInteger(kInterfaceKey, "Desirable_Width").has_value();
    if (left && top && height && widthGiven) {
      const QRect bounds = geometry();
      const int newWidth = bounds.height() > 0
                               ? TruncToInt32(double(bounds.width()) / bounds.height() * *height)
                               : bounds.width();
      move(*left, *top);
      resize(newWidth, *height);
    }
  }
  if (registry.OpenKey(kSiblingKey)) {
    if (FIsReadDTI)
      SaveImageSidecar();
    // A missing value reads as an empty name, which shows the demo image.
    const QString stored = registry.ReadString(kSiblingKey, "FileName_To_Open").value_or(QString());
    const QString text = LocalPathText(stored);
    const std::optional<QString> name = OpenablePathText(text);
    if (!name) {
      ShowViewNotice(QStringLiteral("\"%1\" cannot be opened: it does not exist or cannot be reached")
                         .arg(DisplayPathText(text)));
      return;
    }
    const QString previous = FServices.view->FileName();
    FServices.view->SetFileName(*name);
    const ServiceStatus shown = FServices.view->ChangeDTV(true);
    Note(shown, "Thermogram view");
    // An unreadable file leaves the image shown, and so its name.
    if (shown == ServiceStatus::Failed)
      FServices.view->SetFileName(previous);
  }
}

void TCalidarix::RemoveQorRegClick() {
  Note(FServices.settings->RemoveHeadComPort(), "Remove Qor from Reg");
}

void TCalidarix::ShowWithoutFrame(bool frameless) {
  if (windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
    return;
  const bool shown = isVisible();
  const QRect bounds = geometry();
  setWindowFlag(Qt::FramelessWindowHint, frameless);
  setGeometry(bounds);
  if (shown)
    show(); // changing the flags hides a window
}

void TCalidarix::ToggleFullScreen() {
  FullScreenOn = !FullScreenOn;
  if (FullScreenOn) {
    SavedWindowRect = geometry();
    if (!isMinimized()) {
      const QRect s = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
      if (FIsMenuVisible)
        setGeometry(s.left() - 2, s.top() - 2, s.width() + 4, s.height() + 4);
      else
        setGeometry(s);
    }
    if (!FIsMenuVisible) {
      FileInfoPanel->show();
      ShowWithoutFrame(true);
      // Black side panels take the width the image does not need, which centres it. Only panels that
      // are shown take room beside the image.
      const std::optional<double> aspect = FServices.view->Aspect();
      if (!aspect)
        Note(ServiceStatus::NotAvailable, "Image aspect for the black side panels");
      auto shownWidth = [](QWidget *w) { return w->isVisible() ? w->width() : 0; };
      // The info panel takes width as the side column and height as the strip at the bottom.
      const bool column = FPanels.FInfoSideColumn;
      const int strip = column || !InfoBasePanel->isVisible() ? 0 : InfoBasePanel->height();
      const int d = aspect ? width() - TruncToInt32((height() - FileInfoPanel->height() - strip) * *aspect) -
                                 shownWidth(PalBasePanel) - shownWidth(BigButtonsPanel) -
                                 (column ? shownWidth(InfoBasePanel) : 0)
                           : 0;
      if (d > 0) {
        BlackPanelLeft->setFixedWidth(d / 2);
        BlackPanelRight->setFixedWidth(d / 2 + d % 2);
        BlackPanelLeft->show();
        BlackPanelRight->show();
      }
      // On the side column the close button lies across its top, on the strip at its right end.
      PlaceClosePanel();
      ClosePanel->show();
    }
    QCoreApplication::processEvents();
    Note(FServices.view->FitImageLayout(), "Image layout");
    ImagePB->update();
  } else {
    setGeometry(SavedWindowRect);
    if (!FIsMenuVisible) {
      ShowWithoutFrame(false);
      BlackPanelLeft->hide();
      BlackPanelRight->hide();
      QCoreApplication::processEvents();
      Note(FServices.view->FitImageLayout(), "Image layout");
      ImagePB->update();
    }
  }
  QCoreApplication::processEvents();
}

void TCalidarix::ImageOnlyMode() {
  FImageOnly = !FImageOnly;
  if (!FIsBigButtons)
    ToolPanel->setVisible(!FImageOnly);
  InfoBasePanel->setVisible(!FImageOnly);
  FileInfoPanel->setVisible(!FImageOnly);
  // The palette column stays in both views; a start beside the video that hid it gets it back here.
  PalBasePanel->show();
  SetMenuItemsVisible(!FImageOnly && FIsMenuVisible);
  if (FImageOnly) {
    ShowWithoutFrame(true);
  } else {
    ShowWithoutFrame(false);
    BlackPanelLeft->hide();
    BlackPanelRight->hide();
    Note(FServices.view->FitImageLayout(), "Image layout");
    ImagePB->update();
  }
}

void TCalidarix::SetBackground(QWidget *widget, const QColor &colour) {
  if (!widget)
    return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void TCalidarix::SetNightColours(bool night) {
  FIsNightMode = night;
  const QPalette system = QApplication::palette();
  const QColor face = system.color(QPalette::Button);
  const QColor shadow = system.color(QPalette::Dark);
  FMinPanelColor = night ? QColor(96, 96, 127) : QColor(224, 224, 255);
  FMaxPanelColor = night ? QColor(127, 96, 96) : QColor(255, 224, 224);
  for (QWidget *panel : {static_cast<QWidget *>(ToolPanel), static_cast<QWidget *>(BigButtonsPanel),
                         static_cast<QWidget *>(FileInfoPanel), static_cast<QWidget *>(InfoPanel),
                         static_cast<QWidget *>(PalSpacerPanel), static_cast<QWidget *>(ScalePanel)})
    SetBackground(panel, night ? shadow : face);
  for (QWidget *panel : BigButtonPanels)
    SetBackground(panel, night ? QColor(128, 128, 128) : face);
  SetBackground(MinPanel, FMinPanelColor);
  SetBackground(MaxPanel, FMaxPanelColor);
  SetBackground(PalBottomPanel, FMinPanelColor);
  update();
}

void TCalidarix::SetMenuItemsVisible(bool visible) {
  const QList<QAction *> items = menuBar()->actions();
  for (QAction *item : items)
    if (item != ServiceFunctions->menuAction())
      item->setVisible(visible);
}

void TCalidarix::StartServiceMode() {
  ServiceMode = true;
  ServiceFunctions->menuAction()->setVisible(true);
}

void TCalidarix::RealTimeTimerTimer() {
  // The user's Cancel in the progress window of a timed frame.
  if (JobProgress().Cancelled() && ScanRequests.HeadConnected.Get() && ScanRequests.FrameTimingOn.Get() &&
      !FAcquisition.FScanStopping)
    Note(FServices.acquisition->StopScan(), "Stop scan");
  if (RealTimeLabel->isVisible())
    RealTimeLabel->setText(LongTimeText(Now().time()));
}

void TCalidarix::RefreshTimerTimer() {
  if (FPeripherals.FPCBattery)
    FPeripherals.FPCBattery->Refresh();
}

void TCalidarix::LogMemoClick() {
  if (!logger)
    return;
  logger->show();
  logger->FUserLog = true;
}

void TCalidarix::ShowProgressFormClick() {
  JobProgress().SetProgress(50);
  JobProgress().Show();
}

void TCalidarix::ColorClick() {
  // The custom colours offered are the sixteen standard ones, whatever another dialog left there.
  const QRgb standard[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                           0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i,
                                 QColor(i < static_cast<int>(std::size(standard)) ? standard[i] : 0xFFFFFF));
  const QColor chosen =
      QColorDialog::getColor(FTextColor, this, QString(), QColorDialog::DontUseNativeDialog);
  if (chosen.isValid())
    FTextColor = chosen;
  ImagePB->update();
}

} // namespace calidarix
