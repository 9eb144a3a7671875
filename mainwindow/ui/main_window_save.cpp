// The save commands of the main window: the automatic save into the dated database folders, the save
// with a comment, and the buttons and menu items that lead to them. The files are named and written
// by the automatic-save code; a failure is shown to the user and never followed by the confirmation.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/video_capture.h"
#include "mainwindow/file_list.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "platform/datetime.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace calidarix {

namespace {

// A save asked for while a film is recorded is not made: the frame shown is one of the film's. The user
// who asked is told so, over the image and in the log.
void TellTheFilmKeepsTheFrame(TCalidarix &window) {
  const QString text = QStringLiteral("Save: not now, a film is being recorded; the frame is kept in it");
  if (logger)
    logger->AppendLine(text);
  window.FStatusNotice = text;
  if (window.ImagePB)
    window.ImagePB->update();
}

} // namespace

void TCalidarix::SaveDTVAuto() {
  TrySaveDTVAuto();
}

bool TCalidarix::TrySaveDTVAuto() {
  if (RefusedWhileBusy(QStringLiteral("Save")))
    return false;
  AutoSaveContext context;
  const QChar drive = FDriveLetter.isEmpty() ? QLatin1Char('C') : FDriveLetter.front();
  context.DriveLetter = drive.toLatin1() != 0 ? drive.toLatin1() : 'C';
  context.ScanRunning = AcquisitionRunning();
  context.FilmRecording = ScanRequests.FilmRecording.Get();
  context.CameraInterfaceType = ScanUnit.CameraInterfaceType;
  context.CameraNo = ScanUnit.CameraNo;
  context.CameraTemperature = ScanUnit.CameraTemperature;
  context.VideoOn = ScanRequests.VideoOn.Get();
  context.Sectors = ScanUnit.Sectors;
  context.PolyFormLeft = PolyFormLeft;
  context.PolyFormRight = PolyFormRight;
  context.HeadConnected = ScanRequests.HeadConnected.Get();
  context.StripScanning = ScanRequests.StripScanning.Get();
  context.PanByFramesActive = ScanRequests.PanByFramesActive.Get() && FPanoSequence.Sequence.Active();
  context.PanoCol = FPanoSequence.Sequence.Col();
  context.PanoRow = FPanoSequence.Sequence.Row();
  context.PanoLastCol = FPanoSequence.Sequence.Grid().LastCol;
  context.PanoLastRow = FPanoSequence.Sequence.Grid().LastRow;
  context.StripHorCounterRaw = static_cast<std::uint32_t>(FAcquisition.StripHorCounterRaw);
  context.StripVerCounterRaw = static_cast<std::uint32_t>(FAcquisition.StripVerCounterRaw);
  const AutoSaveThermograms thermograms{CurrentDTV.get(), BandDTV35.get(), BandDTV812.get()};
  const AutoSaveResult saved = calidarix::SaveDTVAuto(thermograms, context, FAutoSaveState, Now());
  if (saved.Skipped) {
    // The camera's asking (an alarm during the recording) is answered by the film itself, frame by frame.
    if (!FWaits.HandlingFrame)
      TellTheFilmKeepsTheFrame(*this);
    return false;
  }
  if (!saved.Result) {
    TellSaveFailure(saved.Result.message);
    return false;
  }
  FWaits.SaveFailureTold.clear();
  if (!FAutoSaveState.LastPanoPath.isEmpty())
    FRegistrySettings.LastPanoPath = FAutoSaveState.LastPanoPath;
  if (!saved.HeadIniFile.isEmpty())
    WriteHeadIni(saved.HeadIniFile);
  // The video frame beside the thermogram; a frame that could not be written costs the save nothing.
  if (!saved.VideoFrameFile.isEmpty())
    if (const IoResult frame = SaveVideoFrameJPEG(saved.VideoFrameFile); !frame && logger)
      logger->AppendLine(QStringLiteral("Video frame not saved: ") + frame.message);
  if (saved.ShowDayFolder && QDir::cleanPath(FOpenDirectory) != QDir::cleanPath(saved.DayFolder)) {
    FOpenDirectory = QDir::cleanPath(saved.DayFolder);
    UpDateFilesList(saved.DayFolder);
  }
  // A single image is now the saved file, and the window names it; a film frame leaves the film open,
  // and the live picture of a scan stands for no file.
  if (!context.ScanRunning)
    ShowFileLabels();
  if (!FImagePainting && !FRelief.FReliefPainting)
    ShowSaveConfirmation(QFileInfo(saved.FileName).fileName());
  if (UserLogOn())
    logger->AppendLine(QStringLiteral("DTV saved:") + saved.FileName);
  QApplication::beep();
  return true;
}

void TCalidarix::TellSaveFailure(const QString &reason) {
  TWaitsState &w = FWaits;
  // The camera asks again with its next frame (an alarm lasts, every frame may be marked): a box for
  // each would stand in the user's way for good. The first says why; the log counts the others.
  if (w.HandlingFrame && reason == w.SaveFailureTold) {
    ++w.SaveFailuresSinceTold;
    if (logger)
      logger->AppendLine(
          QStringLiteral("DTV not saved (%1 more since the message): ").arg(w.SaveFailuresSinceTold) +
          reason);
    return;
  }
  if (logger)
    logger->AppendLine(QStringLiteral("DTV not saved: ") + reason);
  w.SaveFailureTold = reason;
  w.SaveFailuresSinceTold = 0;
  // Handled inside the box's wait, each frame that comes would save, fail and open its own box over it.
  ShowErrorHoldingTheWindow(reason);
}

void TCalidarix::ShowErrorHoldingTheWindow(const QString &text) {
  const TBusyJob box(*this, QStringLiteral("the message of a failure"), TJobView::Live);
  FDialogs->ShowError(this, text);
}

void TCalidarix::SaveWithComment() {
  if (RefusedWhileBusy(QStringLiteral("Save")))
    return;
  // What is saved is the picture shown when the user asked for the save, with the comment typed for it:
  // the window stays busy from the comment dialog to the last box, so that the camera's frames wait in
  // the mailbox, a film's playback stands still, and another file asked for by the database program is
  // opened only afterwards. A running acquisition thread also parks before its next frame.
  const TBusyJob hold(*this, QStringLiteral("the save with a comment"), TJobView::Live);
  SaveWithCommentSteps steps;
  steps.SuspendScan = [] {
    if (Scan)
      Scan->Suspend();
  };
  steps.ResumeScan = [] {
    // A scan stopped while the dialogs were open stays stopped.
    if (ScanThreadRunning())
      Scan->Resume();
  };
  steps.AskComment = [this] {
    if (!InfoFormExecute())
      return false;
    // The grid is rendered anew with the file about to be written.
    FFilms.MultyIL.Clear();
    return true;
  };
  steps.SaveAs = [this] { return SaveDTVAs(); };
  const SaveWithCommentResult result =
      calidarix::SaveWithComment(AcquisitionRunning(), ScanRequests.FilmRecording.Get(), steps);
  if (result.Outcome == SaveWithCommentOutcome::Skipped)
    TellTheFilmKeepsTheFrame(*this);
  if (result.Outcome == SaveWithCommentOutcome::Failed && !result.Result.message.isEmpty())
    FDialogs->ShowError(this, result.Result.message);
}

void TCalidarix::SaveSBClick() {
  // The grid is rendered anew with the file about to be written.
  FFilms.MultyIL.Clear();
  if (isSaveByF2)
    SaveWithComment();
  else
    SaveDTVAuto();
}

bool TCalidarix::BigSaveButtonSaves() {
  HideToolPanels();
  // The thumbnail grid shows no one picture to save.
  return !(MultyDG && MultyDG->isVisible());
}

void TCalidarix::SavePanelClick() {
  if (BigSaveButtonSaves())
    SaveSBClick();
}

void TCalidarix::SaveCommentPanelClick() {
  if (BigSaveButtonSaves())
    SaveWithComment();
}

} // namespace calidarix
