// The main window's acquisition commands: the Scan button and its start and stop, film finishing,
// the speed, range, laser, sum, film and frame controls of the scan tool panel and their keys, the
// Options panel, the auto-focus item and film playback.
//
// The commands work only through the requests the acquisition thread takes between frames
// (ScanRequests); most act only while acquisition runs.

#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_commands.h"
#include "acquisition/camera_log.h"
#include "acquisition/camera_settings.h"
#include "acquisition/camera_state.h"
#include "acquisition/film_finish.h"
#include "acquisition/frame_grabbers.h"
#include "acquisition/lan_reception.h"
#include "acquisition/scan_thread.h"
#include "acquisition/tcp_remote_server.h"
#include "acquisition/ui/acquisition_state.h"
#include "acquisition/ui/focus_slider.h"
#include "acquisition/ui/main_window_remote.h"
#include "mainwindow/file_list.h"
#include "mainwindow/film_recovery.h"
#include "mainwindow/tone.h"
#include "mainwindow/ui/desktop_pictures.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/tool_button_panel.h"
#include "platform/datetime.h"
#include "platform/inifile.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace calidarix {

namespace {

const QColor kMarkedColour(0xC0, 0xC0, 0xC0);

QColor ButtonFace(const QWidget *window) {
  return window->palette().color(QPalette::Button);
}

// The pictures of the head's tool panels, 64 x 16 like every picture of the panel.
QPixmap ToolPicture(void (*draw)(QPainter &)) {
  QImage picture(64, 16, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  painter.end();
  return QPixmap::fromImage(picture);
}

// A warm-to-cold band as a thermogram would show it.
QLinearGradient ThermalBand(QPointF from, QPointF to) {
  QLinearGradient band(from, to);
  band.setColorAt(0.0, QColor(255, 255, 160));
  band.setColorAt(0.35, QColor(230, 60, 20));
  band.setColorAt(0.7, QColor(120, 0, 140));
  band.setColorAt(1.0, QColor(10, 10, 60));
  return band;
}

// A tall narrow frame swept downwards.
void DrawStripPicture(QPainter &painter) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(ThermalBand(QPointF(0, 1), QPointF(0, 15)));
  painter.drawRect(QRectF(24.5, 0.5, 9, 15));
  painter.setBrush(Qt::black);
  painter.drawLine(QPointF(40, 2), QPointF(40, 11));
  painter.drawPolygon(QPolygonF({QPointF(37, 10), QPointF(43, 10), QPointF(40, 15)}));
}

// Frames side by side along the horizon.
void DrawPanoPicture(QPainter &painter) {
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(ThermalBand(QPointF(0, 2), QPointF(0, 14)));
  for (int cell = 0; cell < 4; ++cell)
    painter.drawRect(QRectF(4.5 + cell * 14, 2.5, 13, 11));
}

// A magnifying glass: the head is still to be found.
void DrawSearchHeadPicture(QPainter &painter) {
  painter.setPen(QPen(Qt::black, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(29, 6.5), 5, 5);
  painter.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(32.5, 10), QPointF(37, 14.5));
}

// Speed s (0 the slowest): s + 1 arrow heads, as a player's fast forward.
QPixmap SpeedPicture(int speed) {
  QImage picture(64, 16, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 90, 20));
  const int heads = speed + 1;
  const double left = 32.0 - heads * 4.5;
  for (int k = 0; k < heads; ++k) {
    const double x = left + k * 9.0;
    painter.drawPolygon(QPolygonF({QPointF(x, 2), QPointF(x + 9, 8), QPointF(x, 14)}));
  }
  painter.end();
  return QPixmap::fromImage(picture);
}

// Calibration range r (0 the lowest temperatures): a thermometer filled to r + 1 thirds.
QPixmap RangePicture(int range) {
  QImage picture(64, 16, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(14.5, 4.5, 36, 7));
  painter.setBrush(QColor(220, 30, 20));
  painter.drawEllipse(QPointF(12, 8), 5, 5);
  painter.setPen(Qt::NoPen);
  painter.drawRect(QRectF(15, 5, 12.0 * (range + 1), 6));
  painter.end();
  return QPixmap::fromImage(picture);
}

// A summing sign: the frames of a sum are added up.
void DrawSumPicture(QPainter &painter) {
  painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(
      QPolygonF({QPointF(38, 3), QPointF(26, 3), QPointF(33, 8), QPointF(26, 13), QPointF(38, 13)}));
}

// A strip of film with its perforations.
void DrawFilmPicture(QPainter &painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  painter.drawRect(QRectF(12, 1, 40, 14));
  painter.setBrush(Qt::white);
  for (int k = 0; k < 6; ++k) {
    painter.drawRect(QRectF(14 + k * 6.5, 2, 3, 2));
    painter.drawRect(QRectF(14 + k * 6.5, 12, 3, 2));
  }
  painter.setBrush(ThermalBand(QPointF(0, 5), QPointF(0, 11)));
  painter.drawRect(QRectF(15, 5, 15, 6));
  painter.drawRect(QRectF(34, 5, 15, 6));
}

// A red beam from the camera to its spot.
void DrawLaserPicture(QPainter &painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 60));
  painter.drawRect(QRectF(8, 4, 10, 8));
  painter.setPen(QPen(QColor(230, 0, 0), 2));
  painter.drawLine(QPointF(18, 8), QPointF(50, 8));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 40, 40));
  painter.drawEllipse(QPointF(53, 8), 4, 4);
}

} // namespace

TAcquisitionState::TAcquisitionState() = default;
TAcquisitionState::~TAcquisitionState() {
  if (OwnedScan && Scan == OwnedScan.get())
    Scan = nullptr;
}

// ---- State ----

bool TCalidarix::IdleScan() const {
  return ScanThreadRunning() && !ScanRequests.FilmRecording.Get() && !(CurrentDTV && CurrentDTV->FSumming);
}

void TCalidarix::ScanOnlyNotice(const QString &command) {
  ShowViewNotice(command + QStringLiteral(": only while a scan runs, without a film or a sum"));
}

WindowHandle TCalidarix::AcquisitionWindowHandle() {
  if (FAcquisition.OwnerHandle == 0 || !IsWindow(FAcquisition.OwnerHandle))
    FAcquisition.OwnerHandle = RegisterWindow(this, [this](Message &message) { WndProc(message); });
  return FAcquisition.OwnerHandle;
}

std::unique_ptr<TScan> TCalidarix::NewAcquisitionThread(const TScanUnit &unit) {
  const WindowHandle owner = AcquisitionWindowHandle();
  auto scan = std::make_unique<TScan>(
      [owner](MessageId msg, WPARAM w, LPARAM l) { PostMessage(owner, msg, w, l); }, ScanRequests, unit);
  // The device outlives the thread: the program's own, or the one a test handed the window.
  scan->Tone = [device = &SoundOutput()](int hz, int ms) {
    QString error;
    if (!PlayTone(*device, hz, ms, error))
      CameraUserLog(QStringLiteral("Tone of %1 Hz not played: %2").arg(hz).arg(error));
  };
  return scan;
}

TScan &TCalidarix::StartAcquisitionThread(const TScanUnit &unit, std::uint16_t cameraPort,
                                          const TLanTimings &timings) {
  StopAcquisitionThread();
  ScanRequests.FPauseRequest.Set(false);
  SetCameraUserLog(UserLogOn());
  std::unique_ptr<TScan> scan = NewAcquisitionThread(unit);
  scan->CameraPort = cameraPort;
  scan->Timings = timings;
  // The USB and parallel-port cameras; null for the network ones, which the thread serves itself.
  TFrameGrabberBackends backends = ProgramFrameGrabberBackends(unit, IniFile(ProgramIniPath()));
  backends.AutoRange = [thread = scan.get()] { return thread->FAutoRange.load(); };
  scan->OtherLink = MakeFrameGrabber(unit, std::move(backends));
  FAcquisition.OwnedScan = std::move(scan);
  Scan = FAcquisition.OwnedScan.get();
  FAcquisition.FFirstFrame = true;
  // The first frame starts the live picture afresh, with nothing typed for it yet.
  FAcquisition.LivePictureShown = false;
  // A film left playing would put its frames between the camera's.
  StopFilmPlayback();
  ScanSB->setChecked(true);
  FAcquisition.Menu.Stop1->setEnabled(true);
  Start1->setEnabled(false);
  Scan->Resume();
  return *Scan;
}

void TCalidarix::StopAcquisitionThread() {
  if (!FAcquisition.OwnedScan)
    return;
  if (Scan == FAcquisition.OwnedScan.get())
    Scan = nullptr;
  FAcquisition.OwnedScan->Terminate();
  FAcquisition.OwnedScan->WaitFor();
  FAcquisition.OwnedScan.reset();
}

// ---- Scan button, start and stop ----

void TCalidarix::ScanSBClick() {
  HideToolPanels();
  FrameRealDateLabel->hide();
  FrameRealTimeLabel->hide();
  setWindowTitle(FBaseCaption + QStringLiteral(" [") + DisplayPathText(FSaveDirectory) + QStringLiteral("]"));
  if (!AcquisitionRunning()) {
    FAcquisition.ScanImage->hide();
    FAcquisition.StopItImage->show();
    FPanels.OpenPanel->hide();
    ScanSB->setChecked(true);
    QApplication::processEvents();
    StartScan();
    // Nothing was started: a button left pressed with its stop face would claim a running scan.
    if (!AcquisitionRunning())
      RestoreScanButton();
  } else {
    FAcquisition.ScanImage->show();
    FAcquisition.StopItImage->hide();
    QApplication::processEvents();
    StopScan();
    FPanels.OpenPanel->show();
  }
}

void TCalidarix::StartScan() {
  // Acquisition is not started from the window: the button keeps its stop face and says so.
  NotAvailable(QStringLiteral("Starting acquisition from the Scan button"));
}

void TCalidarix::RestoreScanButton() {
  ScanSB->setChecked(false);
  FAcquisition.ScanImage->show();
  FAcquisition.StopItImage->hide();
  FPanels.OpenPanel->show();
}

void TCalidarix::StopScan() {
  TAcquisitionState &a = FAcquisition;
  if (a.FScanStopping || !AcquisitionRunning() || a.FScanStarting) {
    RestoreScanButton();
    return;
  }
  if (UserLogOn())
    LogLine(QStringLiteral("Scan stopping"));
  if (!Scan)
    return;
  a.FScanStopping = true;

  // The pause handshake: the thread acknowledges at the head of its loop, at the latest after its
  // longest receive time-out.
  ScanRequests.FPostEnabled.Set(false);
  Scan->SetPause(true);
  const int limitMs = Scan->LongestReceiveTimeoutMs() + a.StopMarginMs;
  QElapsedTimer waited;
  waited.start();
  a.StopTimedOut = false;
  while (!ScanRequests.FPostEnabled.Get()) {
    if (waited.elapsed() > limitMs) {
      a.StopTimedOut = true;
      LogLine(QStringLiteral("Scan stop: the acquisition thread did not answer within %1 ms").arg(limitMs));
      break;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ScanRequests.FSkipNextFrame.Set(true);
  Scan->Suspend();
  // Frames the thread handed over before it paused have their messages still queued: once the scan
  // is stopped none of them may replace the picture the user stopped on.
  Scan->Frames.Take();
  if (Scan->FUnit.CameraInterfaceType == CamIfUsb && Scan->FUsbConnected.load()) {
    ScanRequests.FPauseRequest.Set(false);
    SendUsbStopCommand();
  }

  if (!ScanRequests.StripScanning.Get())
    ImagePBPaint(this);
  Scan->FAutoRange.store(true);
  if (CurrentDTV) {
    CurrentDTV->FSumming = false;
    CurrentDTV->FSumDone = 0;
  }
  if (ScanRequests.FilmRecording.Get())
    SaveFilm();
  if (FLimitOn && FLimit != 0.0) {
    for (QWidget *w : {static_cast<QWidget *>(ScalePanel), static_cast<QWidget *>(InfoPanel),
                       static_cast<QWidget *>(ToolPanel)})
      SetBackground(w, ButtonFace(this));
    SetBackground(MinPanel, FMinPanelColor);
    SetBackground(MaxPanel, FMaxPanelColor);
    SetBackground(PalBottomPanel, FMinPanelColor);
  }
  ScanRequests.StripScanning.Set(false);
  ScanRequests.PanByFramesActive.Set(false);

  RestoreScanButton();
  SetBackground(FileInfoPanel, ButtonFace(this));
  SetBackground(FileNamePanel, ButtonFace(this));
  for (QToolButton *button : {FPanels.OpenSB, FExportState.PrintSB, FMeasure.ExcelSB})
    button->setEnabled(true);
  if (CurrentDTV)
    CurrentDTV->FRangeLocked = false;
  LockSB->setChecked(false);

  ScanRequests.LineModeTimingRequest.Set(false);
  ScanRequests.LineModeShotRequest.Set(false);
  CancelFrameTiming();
  FAcquisition.FrameSB->setChecked(false);
  Start1->setEnabled(true);
  FAcquisition.Menu.Stop1->setEnabled(false);
  ScanRequests.ScanRunning.Set(false);
  a.Overlay.clear();
  a.ReceivedLines.clear();
  a.FScanStopping = false;
  if (UserLogOn()) {
    LogLine(QStringLiteral("Scan stopped"));
    logger->SaveLogAndTellFailure();
  }
}

void TCalidarix::PrepareFilmSaveDialog() {
  // The name a remote client started the recording under, else the next free automatic name in the
  // save folder. The finished film is named by the time it ends, whatever the dialog holds.
  if (!FAcquisition.FTcpFileName.isEmpty()) {
    DTVSaveDialog.FileName = FAcquisition.FTcpFileName;
    return;
  }
  SaveNameCamera camera;
  camera.InterfaceType = ScanUnit.CameraInterfaceType;
  camera.ScanRunning = AcquisitionRunning();
  camera.FilmRecording = false; // the recording has just ended
  DTVSaveDialog.Folder = FSaveDirectory;
  DTVSaveDialog.FileName =
      QDir(FSaveDirectory).filePath(NextFreeSaveName(FSaveDirectory, FSaveNameBase, camera));
}

void TCalidarix::SendUsbStopCommand() {
  // The pipe is the thread's: it may be used here only while the handshake holds the thread still.
  auto *usb = dynamic_cast<TUsbFrameGrabber *>(Scan->OtherLink.get());
  if (FAcquisition.StopTimedOut || !usb) {
    LogLine(QStringLiteral("Scan stop: the USB camera's stop command was not sent"));
    return;
  }
  if (usb->SendStop(Scan->FUnit) != 0)
    LogLine(QStringLiteral("Scan stop: the USB camera did not take its stop command"));
}

void TCalidarix::SaveFilm(const QString &stopped) {
  if (!ScanRequests.FilmRecording.Exchange(false)) {
    if (!stopped.isEmpty())
      ShowErrorHoldingTheWindow(stopped);
    return;
  }
  PrepareFilmSaveDialog();
  const bool dual = IsDualBandType(ScanUnit.CameraInterfaceType);
  const std::optional<std::filesystem::path> drive =
      DriveFolder(FDriveLetter.isEmpty() ? 'C' : FDriveLetter.at(0).toLatin1());
  if (!drive) {
    const QString problem = QStringLiteral("The film drive %1 is not a drive letter").arg(FDriveLetter);
    ShowErrorHoldingTheWindow(stopped.isEmpty() ? problem : stopped + QLatin1Char('\n') + problem);
    return;
  }
  TFilmFinishInput in;
  in.DriveFolder = *drive;
  in.Now = Now();
  in.DualBand = dual;
  const std::array<char, 64> comment = CurrentDTV ? CurrentDTV->FHeader.Comment : std::array<char, 64>{};
  if (CurrentDTV)
    in.Single = FilmHeaderPatch(CurrentDTV->FFilmMin, CurrentDTV->FFilmMax, comment);
  if (BandDTV35)
    in.Band35 = FilmHeaderPatch(BandDTV35->FFilmMin, BandDTV35->FFilmMax, comment);
  if (BandDTV812)
    in.Band812 = FilmHeaderPatch(BandDTV812->FFilmMin, BandDTV812->FFilmMax, comment);
  in.VideoOn = ScanRequests.VideoOn.Get();
  in.VideoFrames = CurrentDTV ? CurrentDTV->FHeader.FrameCount : 0;
  const TFilmFinishResult result = FinishFilm(in);
  FAcquisition.FilmLock.reset();
  FAcquisition.FilmLock812.reset();

  for (const TFinishedFilm &film : result.Films) {
    const QString name = QString::fromStdString(film.Target.string());
    const bool second = film.Temporary.filename() == kFilmTemp812Name;
    if (second && BandDTV812)
      BandDTV812->FFileName = name;
    if (!second) {
      if (CurrentDTV)
        CurrentDTV->FFileName = name;
      if (dual && BandDTV35)
        BandDTV35->FFileName = name;
    }
  }
  for (const QString &problem : result.Problems)
    LogLine(problem);
  // One message says everything: why the recording stopped, then what finishing could not do, each
  // line in the window's language.
  QStringList message = result.Problems;
  if (!stopped.isEmpty())
    message.prepend(stopped);
  for (QString &line : message)
    line = ProgramText(line);
  if (!message.isEmpty())
    ShowErrorHoldingTheWindow(message.join(QLatin1Char('\n')));
  if (!result.MainFilm.empty()) {
    FAcquisition.FilmSavedName = QString::fromStdString(result.MainFilm.filename().string());
    FSaveDirectory = QString::fromStdString(result.MainFilm.parent_path().string());
    FOpenDirectory = FSaveDirectory;
    LogLine(QStringLiteral("Film saved: %1").arg(QString::fromStdString(result.MainFilm.string())));
  }
  SetBackground(FileInfoPanel, ButtonFace(this));
  ImagePB->update();
  if (FAcquisition.FMergeScansPending) {
    FAcquisition.FMergeScansPending = false;
    MergeMultiScan();
  }
}

// ---- Keyboard actions ----

void TCalidarix::RequestSpeedKey(std::uint8_t speed, const QString &key) {
  if (!IdleScan()) {
    ScanOnlyNotice(key);
    return;
  }
  ScanRequests.FixedLineMode.Set(false);
  if (speed == 0)
    ScanRequests.FixedLinePosition.Set(60);
  ScanRequests.PendingSpeed.Set(speed);
}

void TCalidarix::F9Execute() {
  RequestSpeedKey(3, QStringLiteral("F9"));
}
void TCalidarix::F10Execute() {
  RequestSpeedKey(2, QStringLiteral("F10"));
}
void TCalidarix::F11Execute() {
  RequestSpeedKey(1, QStringLiteral("F11"));
}
void TCalidarix::F12Execute() {
  RequestSpeedKey(0, QStringLiteral("F12"));
}

void TCalidarix::CtrlF12Execute() {
  if (!IdleScan()) {
    ScanOnlyNotice(QStringLiteral("Ctrl+F12"));
    return;
  }
  const int width = ImagePB->width();
  if (width <= 0)
    return;
  const int x = ImagePB->mapFromGlobal(QCursor::pos()).x();
  const int column = std::clamp(static_cast<int>(static_cast<std::int64_t>(x) * 120 / width), 1, 119);
  ScanRequests.FixedLineMode.Set(true);
  ScanRequests.FixedLinePosition.Set(column);
  ScanRequests.PendingSpeed.Set(0);
}

void TCalidarix::RequestRangeKey(std::uint8_t range, const QString &key) {
  if (!IdleScan()) {
    ScanOnlyNotice(key);
    return;
  }
  RequestCalibrationRange(ScanRequests, ScanUnit, range);
}

void TCalidarix::Alt1Execute() {
  RequestRangeKey(0, QStringLiteral("Alt+1"));
}
void TCalidarix::Alt2Execute() {
  RequestRangeKey(1, QStringLiteral("Alt+2"));
}
void TCalidarix::Alt3Execute() {
  RequestRangeKey(2, QStringLiteral("Alt+3"));
}

void TCalidarix::AltFExecute() {
  if (!AcquisitionRunning()) {
    ScanOnlyNotice(QStringLiteral("Alt+F"));
    return;
  }
  FAcquisition.FrameSB->setChecked(true);
  FrameSBClick();
}

void TCalidarix::AltF6Execute() {
  if (!ScanThreadRunning()) {
    ScanOnlyNotice(QStringLiteral("Alt+F6"));
    return;
  }
  const TAcquisitionState &a = FAcquisition;
  for (QLabel *label : {a.BlLab, a.ThLab, a.BlindLabel, ThermoLabel})
    label->show();
  ScanRequests.BlindCorrectionOn.Set(!ScanRequests.BlindCorrectionOn.Get());
}

// ---- Panels, buttons and menu items ----

void TCalidarix::SpeedChangeActionExecute(QObject *control) {
  HideToolPanels();
  bool ok = false;
  const int speed = control ? control->property("Tag").toInt(&ok) : -1;
  if (ok && speed >= 0 && speed <= 3 && AcquisitionRunning() && !ScanRequests.FilmRecording.Get())
    ScanRequests.PendingSpeed.Set(static_cast<std::uint8_t>(speed));
}

void TCalidarix::SumPanelClick() {
  HideToolPanels();
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  if (Scan && dtv.FSumming) {
    dtv.FSumming = false;
    dtv.FSumDone = 0;
    return;
  }
  OpenValuePanel(4, QStringLiteral("Sum Count:"),
                 QString::fromStdString(FixedTextWithPrecision(dtv.SumCount, 2, 7)));
}

void TCalidarix::LaserPanelClick() {
  HideToolPanels();
  if (AcquisitionRunning())
    ScanRequests.LaserOn.Set(!ScanRequests.LaserOn.Get());
}

void TCalidarix::FrameSBClick() {
  if (AcquisitionRunning()) {
    if (!ScanRequests.FilmRecording.Get() && !ScanRequests.StripScanning.Get())
      ScanRequests.GrabFrameRequest.Set(true);
    else
      StopScan();
    return;
  }
  if (FAcquisition.FrameSB->isChecked()) {
    OpenValuePanel(2, QStringLiteral("Frame"), QString::number(CurrentDTV ? CurrentDTV->FFrameIndex : 0));
  } else {
    HideEntry(FMeasure.FixedLevelPanel);
  }
}

void TCalidarix::ButterAutoFocus1Click() {
  if (ScanThreadRunning())
    ScanRequests.FAutoFocusRequest.Set(true);
  else
    ScanOnlyNotice(QStringLiteral("Auto focus"));
}

void TCalidarix::Focus1Click() {
  FFocusTool = !FFocusTool;
  ImagePB->update();
}

void TCalidarix::RequestCameraFocus(double fraction) {
  if (ScanThreadRunning())
    RequestFocusPosition(ScanRequests, fraction);
}

void TCalidarix::OptionsPanelClick() {
  QWidget *scanTool = ScanToolPanel;
  if (PalToolPanel->isVisible()) {
    scanTool->hide();
    PalToolPanel->hide();
    return;
  }
  TAcquisitionState &a = FAcquisition;
  const QColor face = ButtonFace(this);
  const auto mark = [&](const TAcquisitionState::MarkedButton &button, bool marked) {
    SetBackground(button.Panel, marked ? kMarkedColour : face);
    SetBackground(button.NamePanel, marked ? kMarkedColour : face);
  };
  for (int s = 0; s <= 3; ++s)
    mark(a.Speed[static_cast<std::size_t>(s)], ScanUnit.Speed == s);
  for (int r = 0; r <= 2; ++r)
    mark(a.Range[static_cast<std::size_t>(r)], ScanUnit.CalibrationRange == r);
  const bool iso = CurrentDTV && CurrentDTV->isIso;
  mark(a.PalIso, iso);
  const int slot = iso ? FPaletteSlots.IsoNumber : FPaletteSlots.PalNumber;
  for (int k = 0; k < 8; ++k)
    mark(a.Pal[static_cast<std::size_t>(k)], slot == k);
  if (Scan) {
    mark(a.Sum, CurrentDTV && CurrentDTV->FSumming);
    mark(a.Film, ScanRequests.FilmRecording.Get());
    mark(a.Laser, ScanRequests.LaserOn.Get());
  }
  const bool headLinked = ScanRequests.HeadConnected.Get();
  a.StripPanel->setVisible(headLinked);
  a.PanoImage->setVisible(headLinked);
  a.SearchHeadImage->setVisible(!headLinked);
  if (FSeekMode)
    a.PanoNamePanel->setText(QStringLiteral("Blinds (F6)"));

  scanTool->adjustSize();
  PalToolPanel->adjustSize();
  scanTool->move(0, 60);
  PalToolPanel->move(0, scanTool->y() + scanTool->height() + 40);
  if (ScanThreadRunning()) {
    scanTool->show();
    scanTool->raise();
  } else {
    const int top = a.OptionsPanel->mapTo(centralWidget(), QPoint(0, 0)).y();
    PalToolPanel->move(0, std::max(top - 4, 0));
  }
  PalToolPanel->show();
  PalToolPanel->raise();
}

// ---- Controls ----

void TCalidarix::BuildAcquisitionControls() {
  TAcquisitionState &a = FAcquisition;
  TAcquisitionState::MenuItems &menu = a.Menu;
  // The camera module's log reaches the log window on the GUI thread, whichever thread wrote it.
  SetCameraLogSink([](const QString &line) {
    if (QCoreApplication *app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [line] { LogLine(line); }, Qt::QueuedConnection);
  });

  ScanSB->setCheckable(true);
  a.FrameSB->setCheckable(true);
  connect(Start1, &QAction::triggered, this, [this] { ScanSBClick(); });
  menu.Stop1->setEnabled(false);
  connect(menu.Stop1, &QAction::triggered, this, [this] { StopScan(); });

  // The Scan big button's two faces: the start picture, and the stop picture while a start is asked for.
  auto *faces = new QHBoxLayout(a.ScanPanel);
  faces->setContentsMargins(0, 0, 0, 0);
  const std::tuple<QLabel **, const char *, const char *, QStyle::StandardPixmap> scanFaces[] = {
      {&a.ScanImage, "ScanImage", "media-playback-start", QStyle::SP_MediaPlay},
      {&a.StopItImage, "StopItImage", "media-playback-stop", QStyle::SP_MediaStop}};
  for (auto [field, name, icon, fallback] : scanFaces) {
    auto *face = new QLabel(a.ScanPanel);
    face->setObjectName(QString::fromLatin1(name));
    face->setAlignment(Qt::AlignCenter);
    face->setPixmap(DesktopPicture(*face, icon, fallback, kBigButtonPictureSize));
    faces->addWidget(face);
    *field = face;
  }
  a.StopItImage->hide();

  FocusPB = new TFocusSlider(centralWidget());
  FocusPB->hide();
  BuildModuleControls();
  BuildRemoteControl();

  // The scan tool panel: a picture and a caption per button, both acting as the button.
  const auto press = [this](QObject *part, const QString &kind) {
    if (kind == QLatin1String("speed"))
      SpeedChangeActionExecute(part);
    else if (kind == QLatin1String("range"))
      RangeChangeActionExecute(part);
    else if (kind == QLatin1String("sum"))
      SumPanelClick();
    else if (kind == QLatin1String("film"))
      FilmPanelClick();
    else if (kind == QLatin1String("laser"))
      LaserPanelClick();
    else if (kind == QLatin1String("strip"))
      Strip1Click();
    else if (kind == QLatin1String("pano"))
      PanoPanelClick();
  };
  TToolButtonPanel tools(centralWidget(), QStringLiteral("ScanToolPanel"), press);
  ScanToolPanel = tools.Panel();
  // A button the Options panel marks, kept with its caption, and its picture.
  const auto marked = [&tools](TAcquisitionState::MarkedButton &button, int index, const QString &base,
                               const QString &caption, const QString &kind, int tag, const QPixmap &face) {
    QLabel *picture = nullptr;
    button.Panel = tools.AddButton(index, base, caption, kind, tag, &picture, &button.NamePanel);
    picture->setPixmap(face);
  };
  const char *speedCaptions[] = {"Spd0 (F12)", "Spd1 (F11)", "Spd2 (F10)", "Spd3 (F9)"};
  for (int s = 0; s <= 3; ++s)
    marked(a.Speed[static_cast<std::size_t>(s)], s, QStringLiteral("Speed%1").arg(s),
           QString::fromLatin1(speedCaptions[s]), QStringLiteral("speed"), s, SpeedPicture(s));
  for (int r = 0; r <= 2; ++r)
    marked(a.Range[static_cast<std::size_t>(r)], 4 + r, QStringLiteral("Range%1").arg(r + 1),
           QStringLiteral("R%1 (Alt+%1)").arg(r + 1), QStringLiteral("range"), r, RangePicture(r));
  marked(a.Sum, 8, QStringLiteral("Sum"), QStringLiteral("Sum"), QStringLiteral("sum"), 0,
         ToolPicture(DrawSumPicture));
  marked(a.Film, 9, QStringLiteral("Film"), QStringLiteral("Film (F)"), QStringLiteral("film"), 0,
         ToolPicture(DrawFilmPicture));
  marked(a.Laser, 10, QStringLiteral("Laser"), QStringLiteral("Laser"), QStringLiteral("laser"), 0,
         ToolPicture(DrawLaserPicture));
  // The head's two panels. "Strip (S)" is there only while a head is linked; "Pano (P)" shows the
  // panorama picture then, and the search picture while there is none, as its press looks for the head
  // first. The Options panel sets both each time it opens them.
  QLabel *stripImage = nullptr;
  a.StripPanel = tools.AddButton(11, QStringLiteral("Strip"), QStringLiteral("Strip (S)"),
                                 QStringLiteral("strip"), 0, &stripImage);
  stripImage->setPixmap(ToolPicture(DrawStripPicture));
  QFrame *pano = tools.AddButton(12, QStringLiteral("Pano"), QStringLiteral("Pano (P)"),
                                 QStringLiteral("pano"), 0, &a.PanoImage, &a.PanoNamePanel);
  a.PanoImage->setPixmap(ToolPicture(DrawPanoPicture));
  a.SearchHeadImage = tools.AddImage(pano, QStringLiteral("SearchHeadImage"));
  a.SearchHeadImage->setPixmap(ToolPicture(DrawSearchHeadPicture));
  const bool headLinked = ScanRequests.HeadConnected.Get();
  a.StripPanel->setVisible(headLinked);
  a.PanoImage->setVisible(headLinked);
  a.SearchHeadImage->setVisible(!headLinked);
  ScanToolPanel->adjustSize();
  ScanToolPanel->hide();

  // The big buttons of this part: a release on any part of one is its press.
  const auto release = [this](void (TCalidarix::*command)()) {
    return new TEventHook(this, [this, command](QObject *, QEvent *event) {
      if (event->type() != QEvent::MouseButtonRelease)
        return false;
      (this->*command)();
      return true;
    });
  };
  TEventHook *scan = release(&TCalidarix::ScanSBClick);
  for (QLabel *part : {a.ScanPanel, a.ScanNamePanel, a.ScanImage, a.StopItImage})
    scan->Watch(part);
  TEventHook *options = release(&TCalidarix::OptionsPanelClick);
  for (QLabel *part : {a.OptionsPanel, a.OptionsNamePanel})
    options->Watch(part);

  // The frame button.
  connect(a.FrameSB, &QToolButton::clicked, this, [this] { FrameSBClick(); });

  // The keyboard actions (F9 ... Alt+Insert) are the key table's; they call the commands above.

  // The service menu's acquisition items; the window puts the whole menu in order once every part has
  // added its items.
  const auto check = [](QMenu *parent, const char *name, const char *text) {
    auto *item = new QAction(QString::fromLatin1(text), parent);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    parent->addAction(item);
    return item;
  };
  menu.Calibrating1 = check(ServiceFunctions, "Calibrating1", "Calibrating");
  menu.PanoInteractive = check(ServiceFunctions, "PanoInteractive", "Pano Interactive");
  menu.ProgressiveScan = check(ServiceFunctions, "ProgressiveScan", "Scan Progressive");
  menu.PureData1 = check(ServiceFunctions, "PureData1", "Scan Pure Data");
  menu.TeleMetry = check(ServiceFunctions, "TeleMetry", "TeleMetry");
  menu.ButterFly1 = new QMenu(QStringLiteral("Butter Fly"), ServiceFunctions);
  menu.ButterFly1->setObjectName(QStringLiteral("ButterFly1"));
  ServiceFunctions->addMenu(menu.ButterFly1);
  menu.ButterAutoFocus1 = menu.ButterFly1->addAction(QStringLiteral("AutoFocus"));
  menu.ButterAutoFocus1->setObjectName(QStringLiteral("ButterAutoFocus1"));
  connect(menu.ButterAutoFocus1, &QAction::triggered, this, &TCalidarix::ButterAutoFocus1Click);
  menu.Focus1 = menu.ButterFly1->addAction(QStringLiteral("Focus"));
  menu.Focus1->setObjectName(QStringLiteral("Focus1"));
  connect(menu.Focus1, &QAction::triggered, this, &TCalidarix::Focus1Click);
  menu.ButterShaker = check(menu.ButterFly1, "ButterShaker", "Shaker");
}

} // namespace calidarix
