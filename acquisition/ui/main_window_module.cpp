// The USB thermal module in the main window: the driver is created only in module mode (FSeekMode),
// which this program never enters, and each image it posts replaces the current thermogram, calibrated
// like a camera frame, recorded into a film and watched by the alarm. Its display
// gain and level have two scroll bars that nothing shows, for the same reason.

#include "acquisition/camera_state.h"
#include "acquisition/signal_model.h"
#include "acquisition/thermal_module.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/paint_boxes.h"
#include "platform/inifile.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QCoreApplication>
#include <QFrame>
#include <QScopeGuard>
#include <QScrollBar>

#include <algorithm>

namespace calidarix {

void TCalidarix::StartThermalModule() {
  if (!FSeekMode || FPeripherals.SeekThermal)
    return;
  // The shutter's COM number and the filter come from the program INI ("USB MODULE").
  const IniFile ini(ProgramIniPath());
  TModuleSettings settings;
  settings.ShutterPortNumber = ini.ReadInteger("USB MODULE", "ShutterCom", 0);
  settings.MedianFilterOn = ini.ReadBool("USB MODULE", "MedianFilter", false);
  // The driver logs from its own thread; the log window takes the lines on the GUI thread.
  auto log = [this](const QString &line) {
    QMetaObject::invokeMethod(
        this,
        [line] {
          if (logger)
            logger->AppendLine(line);
        },
        Qt::QueuedConnection);
  };
  FPeripherals.SeekThermal =
      std::make_unique<TSeekThermal>(FPublishedHandle, MakeLibUsbModuleDevice(), settings, std::move(log));
  // Its first frame lays the image out anew.
  FAcquisition.FSeekStarted = true;
}

void TCalidarix::BuildModuleControls() {
  // Positions are hundredths, and the bars start where the module starts: gain 1, level 0.
  const auto bar = [this](QScrollBar *&scrollBar, const char *name, int position,
                          void (TCalidarix::*change)(int)) {
    scrollBar = new QScrollBar(Qt::Horizontal, ImagePanel);
    scrollBar->setObjectName(QString::fromLatin1(name));
    scrollBar->setRange(0, 100);
    scrollBar->setValue(position);
    scrollBar->hide();
    connect(scrollBar, &QScrollBar::valueChanged, this, change);
    (this->*change)(position);
  };
  bar(FPeripherals.ScrollBar1, "ScrollBar1", 100, &TCalidarix::ScrollBar1Change);
  bar(FPeripherals.ScrollBar2, "ScrollBar2", 0, &TCalidarix::ScrollBar2Change);
}

void TCalidarix::ScrollBar1Change(int position) {
  const double gain = position / 100.0;
  if (FPeripherals.SeekThermal)
    FPeripherals.SeekThermal->FGain = gain;
  FPeripherals.ScrollBar1->setToolTip(QString::fromStdString(FloatToText(gain)));
}

void TCalidarix::ScrollBar2Change(int position) {
  const double level = position / 100.0;
  if (FPeripherals.SeekThermal)
    FPeripherals.SeekThermal->FLevel = level;
  FPeripherals.ScrollBar2->setToolTip(QString::fromStdString(FloatToText(level)));
}

void TCalidarix::StopThermalModule() {
  // Ends the thread and shuts the module down.
  FPeripherals.SeekThermal.reset();
}

void TCalidarix::ModuleFrameArrived(const Message &message) {
  TAcquisitionState &a = FAcquisition;
  if (a.FScanStopping)
    return;
  // Only the module this window runs is listened to: a stale or foreign pointer is never followed.
  TSeekThermal *module = FPeripherals.SeekThermal.get();
  if (!module || message.WParam != reinterpret_cast<WPARAM>(module) || message.LParam != kModuleImageFrame)
    return;
  // A frame that comes while the last one is handled (the alarm lets events run) is dropped, and so is
  // one that comes while a job or a command's dialog holds the thermogram shown.
  if (a.FSeekFrameBusy || !CurrentDTV || !FBusyJob.isEmpty())
    return;
  a.FSeekFrameBusy = true;
  const auto release = qScopeGuard([this] { FAcquisition.FSeekFrameBusy = false; });
  const TModulePicture picture = module->PostedImage();
  TDTV &dtv = *CurrentDTV;
  if (dtv.Width() != SeekImageWidth || dtv.Height() != SeekImageHeight) {
    dtv.FHeader.Width = SeekImageWidth;
    dtv.FHeader.Height = SeekImageHeight;
    dtv.FRaw.assign(SeekImagePixels, 0);
  }
  if (picture.Opened) {
    if (picture.Pixels.size() >= dtv.FRaw.size())
      std::copy_n(picture.Pixels.begin(), dtv.FRaw.size(), dtv.FRaw.begin());
    dtv.FRawMin = picture.Minimum;
    dtv.FRawMax = picture.Maximum;
    ScanUnit.BlindSignal = picture.BlindLevel;
    LogLine(QStringLiteral("Blind_D = %1").arg(picture.BlindLevel));
    ScanUnit.CameraTemperature = static_cast<float>(picture.BlindTemperature);
    LinearizeThermogram(ScanUnit, dtv, ScanRequests.BlindCorrectionOn.Get());
  }
  // A camera frame: no correction applies to it yet, and subtraction mode takes it.
  dtv.ClearCorrectionFlags();
  // The module's picture is 4:3, 32 by 24 degrees.
  dtv.SetAspect(4.0 / 3.0);
  dtv.FHeader.HorzExtent = 32;
  dtv.FHeader.VertExtent = static_cast<std::uint16_t>(TruncToInt32(32.0 / dtv.FAspect));
  dtv.FHeader.FieldMode = 3;
  if (a.FSeekStarted) {
    a.FSeekStarted = false;
    FitImageLayout(BoxRect(ImagePB), true);
  }
  // The module sees the scene mirrored.
  dtv.MirrorRect(TRect{0, 0, dtv.Width() - 1, dtv.Height() - 1});
  ChangeDTV(false);
  RecordFilmFrame(false);
  // The save or the beep of an alarm is followed by what waited meanwhile.
  if (TemperatureAlarm(false))
    QCoreApplication::processEvents();
}

} // namespace calidarix
