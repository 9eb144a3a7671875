// Frame arrival in the main window: WM_FRAMEDONE turns the camera frame that the acquisition thread
// posted into the thermogram shown (or the two band thermograms of a dual-band camera), applies the
// calibration and the scan's row geometry, runs summation, film recording and the fixed-file save,
// sets the texts over the image, raises the temperature alarm and updates the view. WM_MODULEFRAME
// is the USB thermal module's frame, which this build has no module for.
//
// The handler works on the frame value its message names; it never reads a buffer the thread writes.

#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_log.h"
#include "acquisition/camera_state.h"
#include "acquisition/film_finish.h"
#include "acquisition/film_recording.h"
#include "acquisition/frame_arrival.h"
#include "acquisition/frame_grabbers.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "acquisition/ui/battery_gauge.h"
#include "acquisition/ui/calibr_form.h"
#include "acquisition/ui/focus_slider.h"
#include "acquisition/video_capture.h"
#include "head/head_frame.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/captions.h"
#include "mainwindow/film_recovery.h"
#include "mainwindow/jpeg_writer.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/paint_boxes.h"
#include "platform/atomic_file.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace calidarix {

namespace {

std::unique_ptr<TDTV> &Ensure(std::unique_ptr<TDTV> &dtv) {
  if (!dtv)
    dtv = std::make_unique<TDTV>();
  return dtv;
}

// The head control form's "Fix ThermoD": the camera is taken to be at 20 degrees.
bool FixThermoDChecked() {
  return QorCtrl && QorCtrl->FixThermoD->isChecked();
}

// The level and range requests the window has made of the running parallel-port level camera.
std::uint32_t LevelRequestsAsked() {
  auto *lpt = Scan ? dynamic_cast<TLptFrameGrabber *>(Scan->OtherLink.get()) : nullptr;
  return lpt ? lpt->LevelRequests().Asked.Get() : 0;
}

std::filesystem::path FilmDrive(const QString &letter) {
  return DriveFolder(letter.isEmpty() ? 'C' : letter.at(0).toLatin1()).value_or(HomeDir());
}

} // namespace

void TCalidarix::FrameDoneMessage(const Message &message) {
  if (!Scan || message.LParam != Scan->AsLParam())
    return;
  // A job works on the thermogram (the merge of a scan's frames runs inside the stop, while frames
  // posted before it are still queued): what the thread posts meanwhile waits in the mailbox, and the
  // window takes it once the job has ended (TakeFramesLeftByAJob).
  if (!FBusyJob.isEmpty())
    return;
  // A stop lets events run while it waits for the thread to pause: a frame handled inside it would be
  // recorded after the frame that ended the film, and would replace the picture the stop leaves (the
  // mean of a summation about to be saved, a timed frame about to be turned). The stop drops them.
  if (FAcquisition.FScanStopping)
    return;
  // Whatever the window changed of the camera settings since the last frame reaches the thread before
  // its next request; the frame below brings only what the thread changed itself.
  ScanRequests.CameraSettings.Publish(ScanUnit);
  const auto serial = static_cast<std::uint64_t>(message.WParam);
  const std::shared_ptr<const TCameraFrame> posted = Scan->Frames.TakeOrNext(serial);
  if (!posted)
    return; // taken already, by a message the window took first when it had fallen behind
  // Messages went untaken (a job held the window): what still waits at or before this one is taken
  // with messages of the window's own, one at a time, as the thread's would be.
  if (Scan->Frames.WaitingAtOrBefore(serial))
    PostMessage(AcquisitionWindowHandle(), WM_FRAMEDONE, message.WParam, message.LParam);
  TCameraFrame frame = *posted;
  // What this frame saves is the camera's asking (TellSaveFailure).
  const QScopedValueRollback handling(FWaits.HandlingFrame, true);
  SetCameraUserLog(UserLogOn());
  if (UserLogOn())
    LogLine(QStringLiteral("FrameDone Message"));
  TFrameResult result = frame.Result;

  // Panorama by frames: once the head's move to the cell has ended, the thread flags the next frame it
  // begins. Only a move whose track command has gone out is asked about: one still being sent has not
  // begun, and the head would report the end of the move before it. A frame delivered by the pump of
  // the head's own wait leaves the asking to that wait: asked again from inside it, every frame of the
  // camera would nest one more wait, without end.
  if (const std::uint32_t move = ScanRequests.PanMove.Get();
      ScanRequests.PanByFramesActive.Get() && move != 0 && FPanoSequence.HeadSentFor == move &&
      ScanRequests.PanHeadSettled.Get() != move && ScanRequests.HeadConnected.Get() && QorHead &&
      !QorHead->InWait() && QorHead->CheckDone())
    ScanRequests.PanHeadSettled.Set(move);

  if (ScanRequests.HeadConnected.Get() && ScanRequests.StripScanning.Get()) {
    const std::uint8_t step = ScanRequests.StripStep.Get();
    if (frame.StripFrame && step <= 6) {
      // The strip frame is known by its flag, whatever step the window finds as it takes it: a window
      // behind takes it after the thread has moved on, one ahead before the thread has finished its
      // pass.
      if (result.Kind == kFrameComplete) {
        LogLine(QStringLiteral("Strip: Waiting for blinds"));
        if (WaitForStripStep6()) {
          LogLine(QStringLiteral("Strip: Blinds done"));
          // The drift during the sweep: the references of the frame after the strip frame, which ended
          // the wait, against those latched as the strip started. The strip frame's own were read
          // before the sweep.
          const TBandReferences blinds =
              std::exchange(FAcquisition.StripBlindReferences, std::nullopt)
                  .value_or(TBandReferences{frame.BandReference1, frame.BandReference2});
          if (IsDualBandType(ScanUnit.CameraInterfaceType))
            CorrectStripDrift(
                frame, TStripDrift{blinds.Band1, blinds.Band2, frame.StripStartBand1, frame.StripStartBand2});
        } else {
          result = TFrameResult{kFrameStripLost, result.Line, kCodeStripLost};
        }
      } else {
        // The camera is asked for the strip frame once: without it the strip has nothing to save.
        HeadNotice(QStringLiteral("Strip: the strip frame was lost; nothing is saved"));
        ScanRequests.StripScanning.Set(false);
      }
    } else if (step == 6) {
      result = TFrameResult{kFrameStripLost, result.Line, kCodeStripLost};
      LogLine(QStringLiteral("Strip: hsProcessingFrame MSG.WParam"));
    } else if (step == 7) {
      // Not while the strip command still shapes and saves the strip frame: it ends the sequence.
      if (!FPanoSequence.Busy)
        ScanRequests.StripScanning.Set(false);
    }
  }

  if (FHideOnStart) {
    hide();
    FHideOnStart = false;
  }
  const bool stripNotReady = ScanRequests.HeadConnected.Get() && ScanRequests.StripScanning.Get() &&
                             ScanRequests.StripStep.Get() != 6;
  if (result.Kind != kFrameComplete || stripNotReady) {
    FrameResultHandling(frame, result);
    return;
  }
  ProcessFrame(frame);
}

void TCalidarix::TakeFramesLeftByAJob() {
  if (!Scan || !FBusyJob.isEmpty())
    return;
  const std::uint64_t last = Scan->Frames.LastSerial();
  if (Scan->Frames.WaitingAtOrBefore(last))
    PostMessage(AcquisitionWindowHandle(), WM_FRAMEDONE, static_cast<WPARAM>(last), Scan->AsLParam());
}

void TCalidarix::FrameResultHandling(const TCameraFrame &frame, const TFrameResult &result) {
  // A panorama cell's frame that is not shown leaves the cell to the next frame the thread begins.
  if (frame.PanCellMove != 0)
    ScanRequests.PanFrameReady.Advance(frame.PanCellMove, 0);
  if (result.Kind == kFrameMarked) {
    SaveDTVAuto();
    // The sweep's timed frame went to the save: the timing has no frame left to end it.
    if (frame.FrameTimed)
      CancelFrameTiming();
    return;
  }
  if (ScanUnit.CameraInterfaceType == CamIfUsb && Scan && Scan->FUsbConnected.load()) {
    StopScan();
    return;
  }
  ScanRequests.LineModeTimingRequest.Set(false);
  ScanRequests.LineModeShotRequest.Set(false);
  CancelFrameTiming();
  FAcquisition.LostNotice =
      LanguageText(QStringLiteral("Connecting to IR-Camera... Please wait."), FLanguage);
  ImagePBPaint(this);
  if (UserLogOn()) {
    if (frame.MergedFrames > 1)
      LogLine(
          QStringLiteral("%1 more frames were lost while the window was behind").arg(frame.MergedFrames - 1));
    LogLine(QStringLiteral("Scan frame lost. Error code:%1. Line:%2").arg(result.Code).arg(result.Line));
    logger->SaveLogAndTellFailure();
  }
}

struct TCalidarix::TFrameInWork {
  TDTV &Current;
  // The two band thermograms of a dual-band camera's frame; null for a single-band one.
  TDTV *Band35 = nullptr;
  TDTV *Band812 = nullptr;
  bool Dual = false;
  // The frame's drift correction was on.
  bool BlindOn = false;
  // The scan's automatic range as the frame was calibrated: a stop inside the frame turns it on
  // again, and the texts over the image still tell the frame's.
  bool AutoRange = false;
  // Where the markers stood on the screen as the frame came: they keep that place whatever the
  // frame's size or the layout becomes.
  TRect CurrentAreaOnScreen{};
  std::vector<TRect> AreasOnScreen{};
  TLineRecord ProfileLineOnScreen{};
  std::vector<TLineRecord> ProfileLinesOnScreen{};
};

void TCalidarix::ProcessFrame(const TCameraFrame &frame) {
  AdoptCameraFrame(ScanUnit, frame, LevelRequestsAsked());
  TFrameInWork work{*Ensure(CurrentDTV)};
  work.Dual = IsDualBandType(ScanUnit.CameraInterfaceType);
  work.BlindOn = frame.BlindCorrected;
  FAcquisition.LostNotice.clear();
  // The whole frame is shown now: the lines received on the way to it have done their part.
  FAcquisition.ReceivedLines.clear();
  RememberMarkersOnScreen(work);

  TakeFrameIntoThermograms(work, frame);
  CalibrateFrameThermograms(work);
  ApplyScanGeometry(work);
  if (work.Dual)
    ShowChosenBand(work.Current, *work.Band35, *work.Band812, ScanUnit.CalibrationBand, work.BlindOn);
  if (FAcquisition.Menu.TeleMetry->isChecked())
    WriteTelemetryRow(work.Current, ScanUnit.StatusWords);
  AdvanceSummation(work.Current);
  FitFrameAspect(work);
  RecordFilmFrame(work.Dual);
  ShowCameraLabels(work.BlindOn);
  FitFirstFrame(work.Current);
  MarkersBackToImage(work);
  UpdateLiveView(work.Current);
  SetLiveOverlay(work);
  FinishFrame(work, frame);
}

void TCalidarix::RememberMarkersOnScreen(TFrameInWork &work) {
  const TMarkerLists &m = FMarkers;
  const auto onScreen = [this](const TLineRecord &l) {
    const TPoint a1 = GetScreenPoint({l.X1, l.Y1});
    const TPoint a2 = GetScreenPoint({l.X2, l.Y2});
    return TLineRecord{a1.X, a1.Y, a2.X, a2.Y};
  };
  work.CurrentAreaOnScreen = m.FCurrentArea.IsEmpty() ? TRect{} : GetScreenRect(m.FCurrentArea.Rect());
  for (const TAreaRecord &area : m.FAreas)
    work.AreasOnScreen.push_back(GetScreenRect(area.Rect()));
  work.ProfileLineOnScreen = m.FProfileLine.IsNone() ? TLineRecord{} : onScreen(m.FProfileLine);
  for (const TLineRecord &line : m.FProfileLines)
    work.ProfileLinesOnScreen.push_back(onScreen(line));
}

void TCalidarix::MarkersBackToImage(const TFrameInWork &work) {
  const auto inImage = [this](const TLineRecord &l) {
    const TPoint a1 = GetRealPoint({l.X1, l.Y1});
    const TPoint a2 = GetRealPoint({l.X2, l.Y2});
    return TLineRecord{a1.X, a1.Y, a2.X, a2.Y};
  };
  TMarkerLists &m = FMarkers;
  if (!m.FCurrentArea.IsEmpty())
    m.FCurrentArea.SetRect(GetRealRect(work.CurrentAreaOnScreen));
  for (std::size_t i = 0; i < m.FAreas.size() && i < work.AreasOnScreen.size(); ++i)
    if (!m.FAreas[i].IsEmpty())
      m.FAreas[i].SetRect(GetRealRect(work.AreasOnScreen[i]));
  if (!m.FProfileLine.IsNone())
    m.FProfileLine = inImage(work.ProfileLineOnScreen);
  for (std::size_t i = 0; i < m.FProfileLines.size() && i < work.ProfileLinesOnScreen.size(); ++i)
    if (!m.FProfileLines[i].IsNone())
      m.FProfileLines[i] = inImage(work.ProfileLinesOnScreen[i]);
}

void TCalidarix::TakeFrameIntoThermograms(TFrameInWork &work, const TCameraFrame &frame) {
  TScanUnit &u = ScanUnit;
  TAcquisitionState &a = FAcquisition;
  TDTV &cur = work.Current;
  // The thermogram shown keeps the measured camera temperature; with "Fix ThermoD" everything after
  // this takes 20 degrees.
  cur.FCameraTemp = u.CameraTemperature;
  if (FixThermoDChecked())
    u.CameraTemperature = 20.0f;
  // The frame starts the live picture of this camera, stamped as it is taken, so that every save of it,
  // during the scan or after the stop, names the camera that took it. Of what was shown before only the
  // comment typed for the live picture of this scan stays: the picture is still this scan's while it
  // carries the date the last frame gave it (a file opened meanwhile carries its own).
  TLiveStamp stamp;
  stamp.CameraNo = u.CameraNo;
  stamp.CameraTemperature = u.CameraTemperature;
  stamp.TakenAt = PackDosDateTime(Now()).value_or(0);
  stamp.MetroAngles = FMetroMode;
  const bool stillLive = a.LivePictureShown && cur.FFileDate == a.LivePictureDate;
  if (stillLive) {
    stamp.Comment = cur.FHeader.Comment;
  } else {
    // The lines under the image go with the picture they told of: the live one has no file, and no
    // comment yet.
    FileInfoLabel->clear();
    FileNameLabel->clear();
  }
  a.LivePictureShown = true;
  a.LivePictureDate = stamp.TakenAt;
  if (StartLivePicture(cur, stamp))
    LockSB->setChecked(false);
  if (u.CameraBatteryPercent != 0 && FPeripherals.FCameraBattery)
    FPeripherals.FCameraBattery->SetLevel(u.CameraBatteryPercent);
  if (!work.Dual) {
    TakeFrame(cur, frame);
    return;
  }
  work.Band35 = Ensure(BandDTV35).get();
  work.Band812 = Ensure(BandDTV812).get();
  for (TDTV *band : {work.Band35, work.Band812}) {
    StartLivePicture(*band, stamp);
    band->FCameraTemp = u.CameraTemperature;
  }
  u.DisplayFrameWidth /= 2;
  SplitDualBandFrame(frame, *work.Band35, *work.Band812);
}

void TCalidarix::CalibrateFrameThermograms(TFrameInWork &work) {
  TAcquisitionState &a = FAcquisition;
  work.AutoRange = Scan && Scan->FAutoRange.load();
  a.BlindSignalShown = work.Dual ? CalibrateDualBand(ScanUnit, a.Bands, *work.Band35, *work.Band812,
                                                     work.AutoRange, work.BlindOn)
                                 : CalibrateSingleBand(ScanUnit, work.Current, work.AutoRange, work.BlindOn);
}

void TCalidarix::ApplyScanGeometry(const TFrameInWork &work) {
  const TScanUnit &u = ScanUnit;
  if (DoubleFrameWidth) {
    if (work.Dual) {
      work.Band35->DoubleWidth();
      work.Band812->DoubleWidth();
    } else {
      work.Current.DoubleWidth();
    }
  }
  if (FAcquisition.Menu.PureData1->isChecked())
    return;
  const TRowGeometry g =
      RowGeometryFor(u.DisplaySpeed, u.CameraInterfaceType, u.Sectors, ScanRequests.FrameTimingOn.Get());
  std::vector<TDTV *> targets;
  if (g.BothBands && work.Dual)
    targets = {work.Band35, work.Band812};
  else if (!g.BothBands)
    targets = {&work.Current};
  for (TDTV *t : targets) {
    if (g.What == TRowGeometry::Kind::DoubleHeight)
      t->DoubleHeight();
    else if (g.What == TRowGeometry::Kind::TripleHeight)
      t->TripleHeight(u.QuarterPhase);
  }
}

void TCalidarix::AdvanceSummation(TDTV &cur) {
  if (cur.FSumming) {
    cur.AccumulateFrame();
    if (!cur.FSumming)
      cur.FSumReady = true;
  }
  if (!cur.FSumReady || FAcquisition.PanoPaused)
    return;
  cur.FSumReady = false;
  if (ScanRequests.PanByFramesActive.Get()) {
    NextPanoFrame();
  } else {
    QApplication::beep();
    StopScan();
    SaveDTVAuto();
  }
}

void TCalidarix::FitFrameAspect(const TFrameInWork &work) {
  const TAcquisitionState &a = FAcquisition;
  const TScanUnit &u = ScanUnit;
  TDTV &cur = work.Current;
  // These two cameras at speed 0 give half-height fields.
  const bool fields = u.DisplaySpeed == 0 && (u.CameraNo == kCamera314 || u.CameraNo == kCamera339);
  if (fields) {
    cur.SetAspect(16.0 / 27.0);
  } else if (FMetroMode) {
    cur.SetAspect(static_cast<double>(AspectWidth) / std::max(AspectHeight, 1));
  } else if (!a.FScanSet2 && !a.FScanSetChanged) {
    cur.SetAspect(32.0 / 27.0);
  }
  if (work.Dual) {
    work.Band35->SetAspect(cur.FAspect);
    work.Band812->SetAspect(cur.FAspect);
  }
  const std::uint16_t fieldMode = fields ? 2 : 0;
  if (cur.FHeader.FieldMode != fieldMode)
    FitImageLayout(BoxRect(ImagePB), true);
  cur.FHeader.FieldMode = fieldMode;
}

void TCalidarix::ShowCameraLabels(bool blindOn) {
  const TScanUnit &u = ScanUnit;
  if (u.CameraInterfaceType == CamIfLptLevel) {
    FMeasure.LevelLabel->setText(QString::number(u.Level));
    FMeasure.RangeLabel->setText(QString::number(u.Range));
    PalEndLabel->setText(QString::number(u.VirtualZero));
  }
  FAcquisition.BlindLabel->setText(
      BlindLabelText(blindOn, u.BlindTemperature, u.BlindSignal, FAcquisition.BlindSignalShown));
}

void TCalidarix::FitFirstFrame(TDTV &cur) {
  if (!FAcquisition.FFirstFrame)
    return;
  FAcquisition.FFirstFrame = false;
  // Metro mode's angles are every live picture's (StartLivePicture).
  if (FMetroMode)
    cur.SetAspect(static_cast<double>(AspectWidth) / std::max(AspectHeight, 1));
  FitImageLayout(BoxRect(ImagePB), true);
  // The scan's picture replaces the one shown before; the frames after it are that picture going on.
  PictureReplaced();
}

void TCalidarix::UpdateLiveView(TDTV &cur) {
  TAcquisitionState &a = FAcquisition;
  const bool stripStep6 = ScanRequests.HeadConnected.Get() && ScanRequests.StripScanning.Get() &&
                          ScanRequests.StripStep.Get() == 6;
  if (!a.Menu.PanoInteractive->isChecked()) {
    if (!ManualPaletteWindow && !cur.FRangeLocked) {
      if (!FMarkers.FCurrentArea.IsEmpty())
        CountArray(FMarkers.FCurrentArea, true);
      FitPaletteWindowToRegion(!AcquisitionRunning());
      PalPBPaint(this);
    }
    if (ScanUnit.DisplaySpeed != a.LastDisplaySpeed)
      FitImageLayout(BoxRect(ImagePB), true);
    a.LastDisplaySpeed = ScanUnit.DisplaySpeed;
    if (!stripStep6)
      ChangeDTV(false);
  }
  if (stripStep6) {
    ScanRequests.StripStep.Advance(6, 7);
    LogLine(QStringLiteral("Strip: Advanced fm hsProcessingFrame"));
  }
}

void TCalidarix::SetLiveOverlay(const TFrameInWork &work) {
  if (FImagePainting)
    return;
  TAcquisitionState &a = FAcquisition;
  const TScanUnit &u = ScanUnit;
  TOverlayInput in;
  in.AutoRange = work.AutoRange;
  in.Summing = work.Current.FSumming;
  in.SumDone = work.Current.FSumDone;
  in.SumCount = work.Current.SumCount;
  in.CalibrationRange = u.CalibrationRange;
  in.Speed = u.Speed;
  in.LaserOn = ScanRequests.LaserOn.Get();
  in.ScanSet2 = a.FScanSet2;
  in.ScanSetChanged = a.FScanSetChanged;
  in.DualBand = work.Dual;
  in.CalibrationBand = u.CalibrationBand;
  in.PanoramaPaused = ScanRequests.PanByFramesActive.Get() && a.PanoPaused;
  a.Overlay = LiveOverlayTexts(in);
  // The texts go over the relief while it is shown instead of the image.
  if (FRelief.FReliefView)
    FMeasure.ThreeDPB->update();
  else
    ImagePB->update();
}

void TCalidarix::FinishFrame(const TFrameInWork &work, const TCameraFrame &frame) {
  TAcquisitionState &a = FAcquisition;
  TDTV &cur = work.Current;
  if (!FFixedFileName.isEmpty())
    SaveFixedFile(work.Dual);
  TemperatureAlarm(work.Dual);
  // The focus slider is redrawn with every frame of the USB camera.
  if (ScanUnit.CameraInterfaceType == CamIfUsb && FocusPB)
    FocusPB->update();
  if (ScanRequests.FilmRecording.Get() && FRegistrySettings.FilmFrames != 0 &&
      cur.FFrameIndex >= FRegistrySettings.FilmFrames)
    StopScan();
  EndFrameTiming(frame);
  StartLineSweep();
  PanoramaFrameStep(frame);
  if (CalibrForm)
    CalibrForm->OrvantPanel->setText(LanguageText(QStringLiteral("Deflector rate %1"), FLanguage)
                                         .arg(QString::fromStdString(FixedText(ScanUnit.LineRate, 2))));
  if (a.FScanSetChanged) {
    a.FScanSetChanged = false;
    cur.SetAspect(a.FScanSet2 ? 0.6574074074074074 : 1.1851851851851851);
    cur.FHeader.FieldMode = 1;
  }
  ++a.FramesShown;
}

void TCalidarix::RecordFilmFrame(bool dual) {
  TAcquisitionState &a = FAcquisition;
  TDTV &cur = *CurrentDTV;
  if (ScanRequests.GrabFrameRequest.Get())
    ScanRequests.FilmRecording.Set(true);
  if (!ScanRequests.FilmRecording.Get())
    return;
  const std::filesystem::path drive = FilmDrive(FDriveLetter);
  const QString single = QString::fromStdString((drive / kFilmTempName).string());
  const QString band35 = QString::fromStdString((drive / kFilmTemp35Name).string());
  const QString band812 = QString::fromStdString((drive / kFilmTemp812Name).string());
  const auto ticks = [] { return QDateTime::currentMSecsSinceEpoch(); };
  IoResult written = IoResult::Ok();
  if (ScanRequests.GrabFrameRequest.Get()) {
    // The film's header is the live picture's: the camera that took it, stamped as the frame was taken.
    cur.FHeader.FieldMode = ScanUnit.DisplaySpeed == 0 ? 255 : 0;
    // The information line under the image turns red, the file name's panel with it.
    SetBackground(FileInfoPanel, QColor(255, 0, 0));
    SetBackground(FileNamePanel, QColor(255, 0, 0));
    a.FLastFrameTicks = ticks();
    if (dual) {
      written = BandDTV35->StartFilm(band35);
      if (written)
        written = BandDTV812->StartFilm(band812);
      a.FilmLock = std::make_unique<FilmRecordingLock>(band35.toStdString());
      a.FilmLock812 = std::make_unique<FilmRecordingLock>(band812.toStdString());
      FramesLabel->setText(QString::number(BandDTV812->FHeader.FrameCount));
      FrameLabel->setText(QString::number(BandDTV812->FHeader.FrameCount));
    } else {
      written = cur.StartFilm(single);
      a.FilmLock = std::make_unique<FilmRecordingLock>(single.toStdString());
      FramesLabel->setText(QString::number(cur.FHeader.FrameCount));
      FrameLabel->setText(QString::number(cur.FHeader.FrameCount));
    }
    cur.FFrameIndex = 1;
    SaveFilmVideoFrame(drive, cur.FHeader.FrameCount);
    ScanRequests.GrabFrameRequest.Set(false);
  } else {
    const std::int64_t now = ticks();
    cur.FHeader.FrameInterval = static_cast<float>((now - a.FLastFrameTicks) / 1000.0);
    a.FLastFrameTicks = now;
    if (dual) {
      BandDTV35->FHeader.FrameInterval = cur.FHeader.FrameInterval;
      BandDTV812->FHeader.FrameInterval = cur.FHeader.FrameInterval;
      written = BandDTV35->AppendFilmFrame(band35);
      if (written)
        written = BandDTV812->AppendFilmFrame(band812);
      cur.FFrameIndex = BandDTV812->FFrameIndex;
      FramesLabel->setText(QString::number(BandDTV812->FHeader.FrameCount));
      FrameLabel->setText(QString::number(BandDTV812->FHeader.FrameCount));
    } else {
      written = cur.AppendFilmFrame(single);
      FramesLabel->setText(QString::number(cur.FHeader.FrameCount));
      FrameLabel->setText(QString::number(cur.FHeader.FrameCount));
    }
    // A full film is finished and the next frame begins a new one, for either band.
    const bool full = dual ? FilmFileIsFull(band35.toStdString(), BandDTV35->FHeader.FrameCount) ||
                                 FilmFileIsFull(band812.toStdString(), BandDTV812->FHeader.FrameCount)
                           : FilmFileIsFull(single.toStdString(), cur.FHeader.FrameCount);
    if (written && full) {
      SaveFilm();
      ScanRequests.FilmRecording.Set(true);
      ScanRequests.GrabFrameRequest.Set(true);
    }
    SaveFilmVideoFrame(drive, cur.FHeader.FrameCount);
  }
  if (!written) {
    // A film that cannot be written stops recording; what was written stays and is finished, and one
    // box says why, with anything the finishing could not do. The box outlasts the live frames, which
    // would take a text over the image away with the next one.
    const QString reason = QStringLiteral("Film recording stopped: %1").arg(written.message);
    LogLine(reason);
    SaveFilm(reason);
  }
}

void TCalidarix::SaveFilmVideoFrame(const std::filesystem::path &drive, int frameCount) {
  // With video on, each film frame has its visible-light picture beside it, numbered like the frame.
  if (!ScanRequests.VideoOn.Get() || FAcquisition.FVideoDisabled)
    return;
  const std::filesystem::path folder = drive / kVideoTempFolder;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const QString name = QString::fromStdString((folder / VideoFrameName(frameCount)).string());
  if (const IoResult saved = SaveVideoFrameJPEG(name); !saved)
    LogLine(QStringLiteral("Video frame not saved: ") + saved.message);
}

void TCalidarix::SaveFixedFile(bool dual) {
  const QString name = FFixedFileName;
  const QString extension = QFileInfo(name).suffix().toUpper();
  if (extension == QLatin1String("JPG")) {
    // The composite picture is made in memory and replaces the file only once whole.
    const QImage picture = BuildSnapshot();
    QString error;
    const QByteArray jpeg = EncodeJpeg(picture, 100, &error);
    std::string why;
    if (jpeg.isEmpty() ||
        !WriteFileAtomically(name.toStdString(),
                             std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())), &why))
      LogLine(QStringLiteral("Fixed file %1 not written: %2")
                  .arg(name, error.isEmpty() ? QString::fromStdString(why) : error));
  } else if (extension == QLatin1String("DTV") && !ScanRequests.FilmRecording.Get()) {
    IoResult written = IoResult::Ok();
    if (!dual) {
      written = CurrentDTV->SaveDTV(name);
    } else {
      written = BandDTV35->StartFilm(name);
      if (written)
        written = BandDTV812->AppendFilmFrame(name);
    }
    if (!written)
      LogLine(QStringLiteral("Fixed file %1 not written: %2").arg(name, written.message));
  }
}

bool TCalidarix::TemperatureAlarm(bool dual) {
  if (!FLimitOn || FLimit == 0.0)
    return false;
  TDTV &cur = *CurrentDTV;
  const QColor yellow(255, 255, 0);
  const QColor face = palette().color(QPalette::Button);
  bool alarm = false;
  if (dual) {
    alarm = BandDTV35->MaxTemperature() >= FLimit || BandDTV812->MaxTemperature() >= FLimit;
  } else {
    double t = cur.MaxTemperature();
    if (!FMarkers.FCurrentArea.IsEmpty()) {
      CountArray(FMarkers.FCurrentArea, true);
      t = cur.RawToTemperature(FMarkers.FCurrentArea.RawMax);
    }
    alarm = t >= FLimit;
  }
  for (QWidget *w : {static_cast<QWidget *>(ScalePanel), static_cast<QWidget *>(InfoPanel),
                     static_cast<QWidget *>(ToolPanel)})
    SetBackground(w, alarm ? yellow : face);
  SetBackground(MinPanel, alarm ? yellow : FMinPanelColor);
  SetBackground(PalBottomPanel, alarm ? yellow : FMinPanelColor);
  SetBackground(MaxPanel, alarm ? yellow : FMaxPanelColor);
  if (!dual)
    SetBackground(BigButtonsPanel, alarm ? yellow : face);
  if (!alarm)
    return false;
  if (!dual && isAutoSave)
    SaveDTVAuto();
  else
    QApplication::beep();
  return true;
}

void TCalidarix::CancelFrameTiming() {
  if (!ScanRequests.FrameTimingOn.Exchange(false))
    return;
  if (ScanRequests.HeadConnected.Get() && QorHead) {
    QorHead->ResetHead();
    QorHead->SendCommand(QorCmdSetSpeedLimit(255), true);
  }
  JobProgress().Hide();
}

void TCalidarix::EndFrameTiming(const TCameraFrame &frame) {
  if (!ScanRequests.FrameTimingOn.Get() || !frame.FrameTimed)
    return;
  StopScan();
  JobProgress().Hide();
  QApplication::processEvents();
  TDTV &cur = *CurrentDTV;
  cur.Rotate90(false);
  const int w = cur.Width();
  const int h = cur.Height();
  cur.FHeader.VertExtent = static_cast<std::uint16_t>(TruncToInt32(ScanUnit.Edge[0] * 10.125 / 2 * h));
  cur.FHeader.Elevation = static_cast<std::int16_t>(TruncToInt32(cur.FHeader.VertExtent * 800.0 / 2200.0));
  cur.FHeader.HorzExtent = static_cast<std::uint16_t>(
      TruncToInt32(h > 0 ? static_cast<double>(cur.FHeader.VertExtent) * w / h * 2 : 0.0));
  const double period = frame.FramePeriodMs;
  const double f = period > 0 ? FAcquisition.SweepCount * 1000.0 / period : 0.0;
  FAutoSaveState.SaveNameSuffix = QStringLiteral("_") + QString::fromStdString(FixedText(f, 2));
  SaveDTVAuto();
  FAutoSaveState.SaveNameSuffix.clear();
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  ChangeDTV(true);
  if (UserLogOn()) {
    LogLine(QStringLiteral("ButterFly Time:") + QString::fromStdString(FixedText(period / 1000.0, 2)));
    LogLine(QStringLiteral("ButterFly Freq:") + QString::fromStdString(FixedText(f, 2)));
  }
}

void TCalidarix::StartLineSweep() {
  // F4 asked for the sweep; the first frame after it starts it.
  if (!ScanRequests.LineModeTimingRequest.Exchange(false))
    return;
  JobProgress().SetProgress(0);
  JobProgress().Show();
  if (QorHead && QorHead->Identify()) {
    QorHead->PurgeInput();
    QorHead->SendCommand(QorCommand("$XSLmtL"), true);
    QorHead->SendHorTarget(4200);
  } else {
    ScanRequests.HeadConnected.Set(false);
    SetHeadMenuItems();
  }
  ScanRequests.LineModeShotRequest.Set(true);
}

void TCalidarix::PanoramaFrameStep(const TCameraFrame &frame) {
  if (!ScanRequests.PanByFramesActive.Get())
    return;
  // The cell's frame is the one the thread flagged for the head's move now ended, not whichever frame
  // the window takes while a flag is up: a frame flagged for an earlier move may have begun before the
  // head was sent on, and one taken late may have begun while the head still moved.
  const std::uint32_t move = ScanRequests.PanMove.Get();
  if (frame.PanCellMove == 0 || frame.PanCellMove != move)
    return;
  // The head's waits pump the message queue, so later frames are handled inside this step. The cell is
  // this step's: a nested one would save it again under the counters read before the head moved on and
  // send the head past the next cell before any frame was taken there. A cell frame of the next move
  // handled inside it leaves that cell to a later frame.
  if (FPanoSequence.FrameStepBusy) {
    ScanRequests.PanFrameReady.Advance(move, 0);
    return;
  }
  FPanoSequence.FrameStepBusy = true;
  const auto stepDone = qScopeGuard([this] { FPanoSequence.FrameStepBusy = false; });
  if (QorHead) {
    QorHead->RequestCounters(false);
    FAcquisition.StripHorCounterRaw = QorHead->FHorCounter + 0x800080;
    FAcquisition.StripVerCounterRaw = QorHead->FVerCounter + 0x800080;
  }
  TDTV &cur = *CurrentDTV;
  if (cur.SumCount >= 2) {
    cur.FSumDone = 0;
    cur.FSumming = true;
    cur.AccumulateFrame();
  } else if (!FAcquisition.PanoPaused) {
    NextPanoFrame();
  } else {
    // Paused: the cell is taken from a frame after the pause.
    ScanRequests.PanFrameReady.Advance(move, 0);
  }
}

void TCalidarix::DrawAcquisitionOverlay(QPainter &painter, QSize canvas) {
  const TAcquisitionState &a = FAcquisition;
  const bool live = AcquisitionRunning() && a.FramesShown > 0;
  if (!live && a.FilmSavedName.isEmpty() && a.LostNotice.isEmpty())
    return;
  painter.save();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(12);
  painter.setFont(font);
  const int w = canvas.width();
  const int h = canvas.height();
  const int fontHeight = painter.fontMetrics().height();
  // A text in black at (x, y) and in white `shift` pixels left of it and `rise` pixels up, so that it
  // reads on any colour of the picture.
  const auto twice = [&](int x, int y, const QString &text, int shift = 1, int rise = 1) {
    painter.setPen(Qt::black);
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
    painter.setPen(Qt::white);
    painter.drawText(x - shift, y - rise + painter.fontMetrics().ascent(), text);
  };
  if (live) {
    for (const TOverlayText &t : a.Overlay) {
      if (t.Bottom)
        twice(t.X, h - fontHeight - 3, t.Text);
      else if (t.Centred)
        // The centred text's white copy stands a pixel left of and below its black one.
        twice(w / 2 - 15, h / 2 - fontHeight / 2 - 1, t.Text, 1, -1);
      else
        twice(t.FromRight ? w + t.X : t.X, t.Y, t.Text);
    }
    // The mark's white copy stands a pixel right of its black one, where every other text's stands left.
    const int markX = w - font.pointSize() - 8;
    painter.setPen(Qt::black);
    painter.drawText(markX, 1 + painter.fontMetrics().ascent(), QStringLiteral("®"));
    painter.setPen(Qt::white);
    painter.drawText(markX + 1, painter.fontMetrics().ascent(), QStringLiteral("®"));
  }
  if (!a.LostNotice.isEmpty() && AcquisitionRunning())
    twice(4, h / 2, a.LostNotice);
  if (!a.FilmSavedName.isEmpty()) {
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    twice(4, 4, QStringLiteral("DTV FILM SAVED..."), 2, 2);
    twice(4, 20, a.FilmSavedName, 2, 2);
  }
  painter.restore();
}

} // namespace calidarix
