// Strip scanning in the main window: "Start Strip" and its repetition with "Keep on stripping", the
// columns of a panorama of strips ("Pan by Strips"), the window's side of the sequence (the head link,
// the step shared with the acquisition thread, the progress window and the event queue) and the
// shaping, saving and signalling of the finished strip frame. The sequence itself and its arithmetic
// are headless (head/strip_scan.h).

#include "acquisition/camera_state.h"
#include "acquisition/frame_arrival.h"
#include "acquisition/scan_thread.h"
#include "acquisition/sector_tables.h"
#include "acquisition/ui/acquisition_state.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/strip_scan.h"
#include "mainwindow/tone.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/busy_flag.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QThread>

#include <algorithm>
#include <optional>

namespace calidarix {

namespace {

constexpr double kStripSavedLowHz = 250.0;
constexpr double kStripSavedHighHz = 500.0;
constexpr int kStripSavedToneMs = 200;

// Four lines for each line requested on these network cameras when they run with four sectors.
bool QuarterLines(const TScanUnit &unit) {
  const std::int32_t type = unit.CameraInterfaceType;
  return (type == CamIfLan2 || type == CamIfLan2Dual || type == CamIfLan3) && unit.Sectors == kQuarterSectors;
}

// Whether the frame handler makes three rows of each line of the strip frame, which comes at speed 0.
bool StripRowsTripled(const TScanUnit &unit, bool pureData) {
  return !pureData && RowGeometryFor(0, unit.CameraInterfaceType, unit.Sectors, false).What ==
                          TRowGeometry::Kind::TripleHeight;
}

// The window, the head link and the acquisition as the strip sequence sees them; its progress is the
// window's JobProgress. The step is the acquisition's, which its thread and the window's message
// handlers advance as well.
class WindowStripActor final : public TStripActor {
public:
  WindowStripActor(TCalidarix &window, tQor &head) : w_(window), head_(head) { clock_.start(); }

  std::int64_t NowMs() override { return clock_.elapsed(); }
  void ProcessEvents() override {
    Step();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Nothing was waiting: give the processor back for a moment rather than spin.
    QThread::msleep(2);
    Step();
  }
  std::uint8_t Step() override { return ScanRequests.StripStep.Get(); }
  void SetStep(std::uint8_t step) override { ScanRequests.StripStep.Set(step); }
  bool Scanning() override { return ScanRequests.StripScanning.Get(); }
  void SetScanning(bool on) override { ScanRequests.StripScanning.Set(on); }
  void SetLineCount(std::int32_t lines) override { ScanRequests.StripLineCount.Set(lines); }
  void RequestCameraSpeed(std::uint8_t speed) override { ScanRequests.PendingSpeed.Set(speed); }
  std::int32_t ScanLineNumber() override { return w_.FAcquisition.ScanLineNumber; }
  bool AcquisitionRunning() override { return calidarix::AcquisitionRunning(); }
  void StopScan() override { w_.StopScan(); }
  bool KeepOnStripping() override { return w_.FHeadState.Menu.KeepOnStripping->isChecked(); }

  bool HeadIdentify() override { return head_.Identify(); }
  void HeadPurge() override { head_.PurgeInput(); }
  void HeadSendVerTarget(std::int32_t target) override { head_.SendVerTarget(target); }
  void HeadSend(const QorCommand &command) override { head_.SendCommand(command, true); }
  bool HeadCheckDone() override { return head_.CheckDone(); }
  std::int32_t HeadHorCounter(bool request) override {
    if (request)
      head_.RequestCounters(false);
    return head_.FHorCounter;
  }
  std::int32_t HeadVerCounter() override { return head_.FVerCounter; }
  std::optional<TStripReply> HeadReadReply() override {
    if (!head_.ReceiveFrame() || head_.FBadFrame || head_.FNoData)
      return std::nullopt;
    return TStripReply{static_cast<char>(head_.FRxFrame[1]),
                       static_cast<std::int32_t>(QorLE24(head_.FRxFrame.data() + 4))};
  }
  void HeadStop() override { head_.StopHead(); }
  bool HeadWaitDone(int timeoutMs) override { return head_.WaitDone(timeoutMs); }

  void Log(const QString &line, bool service) override {
    if (logger && (!service || w_.ServiceMode))
      logger->AppendLine(line);
  }

private:
  TCalidarix &w_;
  tQor &head_;
  QElapsedTimer clock_;
};

// The strip frame's header and height (StripFrameHeight: 1 .. kStripMaxRows).
void ShapeStrip(TDTV &dtv, const TStripExtents &extents, std::uint16_t scanArcH, std::int32_t height) {
  dtv.FHeader.VertExtent = extents.VertExtent;
  dtv.FHeader.HorzExtent = scanArcH;
  dtv.FHeader.Elevation = extents.Elevation;
  dtv.FHeader.Height = static_cast<std::uint16_t>(height);
  dtv.FRaw.resize(static_cast<std::size_t>(dtv.FHeader.Width) * static_cast<std::size_t>(height), 0);
  dtv.FHeader.Version = 4;
}

// A saved strip sounds a low tone and a high one, unlike every other save. Without a sound device the
// plain beep still says that something was saved.
void SignalStripSaved(SoundDevice &sound) {
  for (const double hz : {kStripSavedLowHz, kStripSavedHighHz}) {
    QString error;
    if (!PlayTone(sound, hz, kStripSavedToneMs, error)) {
      QApplication::beep();
      return;
    }
  }
}

void ResetStripHeader(TDTV &dtv, const THeadGeometry &head) {
  dtv.FHeader.Version = 3;
  dtv.FHeader.HorzExtent = head.ScanArcH;
  dtv.FHeader.VertExtent = head.ScanArcV;
  dtv.FHeader.Elevation = TDTVHeader::kElevationNotSet;
}

} // namespace

void TCalidarix::Strip1Click() {
  // The joystick's button reaches the window past a command's dialogs: a strip started inside their wait
  // would take frames that wait for the command, and replace the thermogram it acts on.
  if (RefusedWhileBusy(QStringLiteral("Start Strip")))
    return;
  if (FPanoSequence.Busy)
    return HeadNotice(QStringLiteral("Start Strip: a strip is running"));
  if (ScanToolPanel && ScanToolPanel->isVisible())
    ScanToolPanel->hide();
  if (PalToolPanel && PalToolPanel->isVisible())
    PalToolPanel->hide();
  const THeadGeometry &head = FHeadState.Geometry;
  // Whether a strip ran or not, the head is sent back to the horizon at its strip speed limit.
  do {
    if (!AcquisitionRunning() || ScanRequests.FilmRecording.Get())
      break;
    TStripRequest request;
    request.StripUp = head.StripUp;
    request.StripDown = head.StripDown;
    request.LineRate = ScanUnit.LineRate;
    request.CounterRate = StripCounterRate;
    request.UdpLink = QorHead && QorHead->FUseUdp;
    request.QuarterLines = QuarterLines(ScanUnit);
    request.TripledRows = StripRowsTripled(ScanUnit, FAcquisition.Menu.PureData1->isChecked());
    const TStripLineCount lines = StripLineCountFor(request);
    if (!lines.Ok) {
      HeadNotice(QStringLiteral("Start Strip refused: ") + lines.Message);
      break;
    }
    if (UserLogOn())
      logger->AppendLine(QString::asprintf("Rqst_ScanLinesCount: %d; DefRate %f; StripCounterRate %f",
                                           lines.Count, request.LineRate,
                                           static_cast<double>(StripCounterRate)));
    StripActionExecute(lines);
    FAcquisition.FFirstFrame = true;
  } while (FHeadState.Menu.KeepOnStripping->isChecked() && AcquisitionRunning() &&
           ScanRequests.StripScanning.Get());
  if (ScanRequests.HeadConnected.Get() && QorHead) {
    QorHead->SendCommand(QorCmdSetSpeedLimit(static_cast<std::uint8_t>(head.StripHiSpeed & 0xFF)), true);
    QorHead->SendVerTarget(0);
  }
}

void TCalidarix::PanByStripsClick() {
  FPanoSequence.Sequence.PlanStripColumns(3);
  // The strips come from a running acquisition; a film being recorded keeps the camera for itself.
  if (!Scan || ScanRequests.FilmRecording.Get())
    return;
  OpenValue2Panel(6, QStringLiteral("Hor:"), QStringLiteral("Lns:"),
                  QString::number(FPanoSequence.Sequence.Grid().LastCol + 1),
                  QString::number(ScanRequests.StripLineCount.Get()));
}

void TCalidarix::StripActionExecute(const TStripLineCount &lines) {
  if (!ScanRequests.HeadConnected.Get() || !QorHead)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  TStripSetup setup;
  setup.StripUp = head.StripUp;
  setup.StripDown = head.StripDown;
  setup.LineCount = lines.Count;
  setup.InterfaceType = ScanUnit.CameraInterfaceType;
  setup.UdpLink = QorHead->FUseUdp;
  setup.CounterRate = StripCounterRate;
  setup.HiSpeed = static_cast<std::uint8_t>(head.StripHiSpeed & 0xFF);
  setup.ReplyMs = FPanoSequence.StripReplyMs;
  setup.WaitMs = StripWaitMs(lines.SweepMs, FPanoSequence.StripReplyMs, FPanoSequence.StripMarginMs);

  TStripOutcome out;
  {
    TBusyFlag busy(FPanoSequence.Busy);
    WindowStripActor actor(*this, *QorHead);
    out = RunStripSequence(setup, actor, JobProgress());
    if (out.End == TStripEnd::NoHead) {
      HeadLostForSequence();
      ScanforPanHead1Click();
      if (ScanRequests.HeadConnected.Get() && QorHead)
        out = RunStripSequence(setup, actor, JobProgress());
    }
  }
  FPanoSequence.LastStrip = out;
  if (out.End != TStripEnd::Done) {
    // A strip that ran out of time failed on its own; one cancelled or ended from outside was ended
    // by the user or by the acquisition, and simply is not saved.
    if (out.End == TStripEnd::TimedOut)
      HeadNotice(out.Message);
    return;
  }

  SaveStripFrame(out);
}

void TCalidarix::SaveStripFrame(const TStripOutcome &out) {
  if (!CurrentDTV)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  // The lines are kept whatever the counters say; angles the header cannot hold are saved as not known.
  const TStripExtents extents =
      StripExtents(out.StartVerRaw, out.EndVerRaw, head.RatioVer, head.RatioVerTurns);
  const bool tripled = StripRowsTripled(ScanUnit, FAcquisition.Menu.PureData1->isChecked());
  const std::int32_t height = StripFrameHeight(out.Lines(), tripled);
  const bool dual = IsDualBandType(ScanUnit.CameraInterfaceType);
  ShapeStrip(*CurrentDTV, extents, head.ScanArcH, height);
  if (dual)
    for (TDTV *band : {BandDTV35.get(), BandDTV812.get()})
      if (band)
        ShapeStrip(*band, extents, head.ScanArcH, height);

  FAcquisition.StripHorCounterRaw = out.HorRaw;
  FAcquisition.StripVerCounterRaw = out.VerRaw;
  // The tone says the strip was saved: a save that was refused or failed has told why instead.
  if (TrySaveDTVAuto())
    SignalStripSaved(SoundOutput());

  ResetStripHeader(*CurrentDTV, head);
  if (dual)
    for (TDTV *band : {BandDTV35.get(), BandDTV812.get()})
      if (band)
        ResetStripHeader(*band, head);
  // Saved: on to the next step. The frame handling may have moved it on already; the GUI thread alone
  // moves the step from here on.
  const std::uint8_t step = ScanRequests.StripStep.Get();
  ScanRequests.StripStep.Advance(step, static_cast<std::uint8_t>(step + 1));
  ChangeDTV(true);
  // After the refresh, which ends the notices of the picture before.
  if (!extents.Unfit.isEmpty())
    HeadNotice(QStringLiteral("Strip saved without its vertical angles: ") + extents.Unfit);
}

} // namespace calidarix
