// Panorama by frames in the main window: the commands that start it ("Pano (P)", "Start Panoram"), the
// step from one finished cell to the next, and the menu switches that decide the end of a grid. The
// order of the cells and the end decisions are headless (head/pano_by_frames.h); the camera side
// (acquisition/ui/main_window_frames.cpp) marks a cell's frame complete and calls NextPanoFrame.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/ui/pano_scan_dialog.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/busy_flag.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

namespace calidarix {

namespace {

// Sends the head on (over `head` when it is linked). The move is numbered before its command goes out,
// however long the sending takes: from then on no frame the acquisition thread begins is a cell's until
// the window has found this move ended.
void SendHeadOn(TPanoSequenceState &state, tQor *head, const TPanoTarget &target) {
  std::uint32_t move = ScanRequests.PanMove.Get() + 1;
  if (move == 0)
    move = 1; // 0 names no move
  ScanRequests.PanMove.Set(move);
  if (head)
    head->TrackTo(target.Hor, target.Ver);
  state.HeadSentFor = move;
}

} // namespace

void TCalidarix::ConnectPanoSequenceCommands() {
  const THeadState::MenuItems &menu = FHeadState.Menu;
  connect(menu.PanByFrames, &QAction::triggered, this, &TCalidarix::PanByFramesClick);
  connect(menu.Strip1, &QAction::triggered, this, &TCalidarix::Strip1Click);
  connect(menu.PanByStrips, &QAction::triggered, this, &TCalidarix::PanByStripsClick);
  // What follows a finished panorama: stitch it, scan it again, or (for strips) keep on stripping.
  auto *ends = new QActionGroup(this);
  for (QAction *action : {menu.AutoStitch, menu.KeepOnPanning, menu.KeepOnStripping}) {
    action->setCheckable(true);
    ends->addAction(action);
  }
  menu.AutoStitch->setChecked(true);
  FPanoSequence.FRunPanoDialog = [] { return PanoScanDialog && PanoScanDialog->exec() == QDialog::Accepted; };
}

void TCalidarix::PanoPanelClick() {
  if (ScanToolPanel && ScanToolPanel->isVisible())
    ScanToolPanel->hide();
  if (PalToolPanel && PalToolPanel->isVisible())
    PalToolPanel->hide();
  if (!QorHead)
    return;
  if (!ScanRequests.HeadConnected.Get())
    ScanforPanHead1Click();
  ScanRequests.HeadConnected.Set(QorHead->FConnected);
  if (ScanRequests.HeadConnected.Get())
    PanByFramesClick();
}

void TCalidarix::PanByFramesClick() {
  if (FPanoSequence.Busy)
    return HeadNotice(QStringLiteral("Start Panoram: a panorama or strip is being started"));
  if (!ScanThreadRunning() || ScanRequests.FilmRecording.Get())
    return;
  QMenu *menu = FHeadState.Menu.Panoram1;
  menu->setEnabled(false);
  StartPanByFrames();
  menu->setEnabled(true);
}

void TCalidarix::HeadLostForSequence() {
  ScanRequests.HeadConnected.Set(false);
  SetHeadMenuItems();
}

void TCalidarix::StartPanByFrames() {
  if (!PanoScanDialog || !FPanoSequence.FRunPanoDialog)
    return NotAvailable(QStringLiteral("Start Panoram"));
  THeadGeometry &head = FHeadState.Geometry;
  bool accepted = false;
  {
    TBusyFlag busy(FPanoSequence.Busy);
    if (FAcquisition.Menu.PanoInteractive->isChecked() && !FPanorama.PanoFov)
      CreateaDTVandappendDTV1Click();
    FillPanDialog();
    accepted = FPanoSequence.FRunPanoDialog();
  }
  if (!accepted)
    return;
  const TPanoScanDialog &d = *PanoScanDialog;
  if (UserLogOn())
    logger->AppendLine(QStringLiteral("Pan request:%1x%2").arg(d.FCols).arg(d.FRows));
  if (!QorHead || !QorHead->Identify())
    return HeadLostForSequence();
  ScanRequests.HeadConnected.Set(true);

  if (d.FSpeed == 0) {
    // Thermo profile: one strip over the grid's height instead of frames. h is half a frame's height in
    // head target units.
    const double clicks = head.RatioVerTurns != 0
                              ? head.ScanArcV * 0.5 / 360.0 / 180.0 * head.RatioVer / head.RatioVerTurns
                              : 0.0;
    const std::int32_t h = TruncToInt32(clicks) >> 8;
    head.StripUp = h + ((d.FRows - d.FRise) - 1) * head.VerStep;
    head.StripDown = -d.FRise * head.VerStep - h;
    return Strip1Click();
  }

  TPanoGrid grid;
  grid.LastCol = d.FCols - 1;
  grid.LastRow = d.FRows - 1;
  grid.Rise = d.FRise;
  grid.HalfRowShift = d.FHalfRowShift;
  grid.HorStep = head.HorStep;
  grid.VerStep = head.VerStep;
  const std::optional<TPanoTarget> first = FPanoSequence.Sequence.Start(grid);
  if (!first)
    return;
  SendHeadOn(FPanoSequence, QorHead.get(), *first);
  ScanRequests.PanByFramesActive.Set(true);
}

void TCalidarix::NextPanoFrame() {
  TPanoByFrames &seq = FPanoSequence.Sequence;
  if (!ScanRequests.PanByFramesActive.Get() || !seq.Active() || !CurrentDTV)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  TDTV &cur = *CurrentDTV;
  // A plain frame: the stitching places it by the head's counters in its name.
  cur.FHeader.Version = 3;
  cur.FHeader.HorzExtent = head.ScanArcH;
  cur.FHeader.VertExtent = head.ScanArcV;
  cur.FHeader.Elevation = TDTVHeader::kElevationNotSet;
  SaveDTVAuto();
  cur.FSumming = false;
  cur.FSumDone = 0;
  if (FAcquisition.Menu.PanoInteractive->isChecked())
    ChangeDTV(false);

  tQor *const linked = ScanRequests.HeadConnected.Get() ? QorHead.get() : nullptr;
  if (const std::optional<TPanoTarget> next = seq.Advance()) {
    SendHeadOn(FPanoSequence, linked, *next);
    if (Scan)
      Scan->FAutoRange.store(true);
    if (LockSB && LockSB->isChecked()) {
      LockSB->setChecked(false);
      LockSBClick();
    }
    return;
  }

  // The grid is done: the head goes home, then the switches decide.
  ScanRequests.PanByFramesActive.Set(false);
  SendHeadOn(FPanoSequence, linked, TPanoTarget{0, 0});
  const THeadState::MenuItems &menu = FHeadState.Menu;
  const TPanoEnd end = PanoEndActions(menu.AutoStitch->isChecked(), menu.KeepOnPanning->isChecked(),
                                      FAcquisition.Menu.PanoInteractive->isChecked());
  if (end.StopScan && AcquisitionRunning())
    StopScan();
  if (end.Stitch && !FRegistrySettings.LastPanoPath.isEmpty())
    ProcessPanFolder(FRegistrySettings.LastPanoPath, false);
  if (end.Restart && AcquisitionRunning()) {
    const std::optional<TPanoTarget> first = seq.Restart();
    if (!first)
      return;
    SendHeadOn(FPanoSequence, linked, *first);
    ScanRequests.PanByFramesActive.Set(true);
  }
}

} // namespace calidarix
