// The view update hub: every change of the current thermogram ends in ChangeDTV, which brings the
// views up to date in a fixed order; the thermograms and palette slots of the run; image and box
// coordinates; the marker lists.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "analysis/coordinate_mapping.h"
#include "analysis/markers.h"
#include "analysis/measure_texts.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "thermogram/builtin_palettes.h"
#include "thermogram/image_layout.h"
#include "thermogram/palette_commands.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace calidarix {

bool ChangeDTVBusy = false;
bool TrueColorRender = true;
bool PalDragActive = false;
bool ManualPaletteWindow = false;
double PalCursorTemp = -1.0;
bool DateTimeMode = false;
bool BadgeOverlay = false;
bool CenterCross = false;
bool RowEditMode = false;
int RowEditIndex = 0;

void ResetViewGlobals() {
  ChangeDTVBusy = false;
  TrueColorRender = true;
  PalDragActive = false;
  ManualPaletteWindow = false;
  PalCursorTemp = -1.0;
  DateTimeMode = false;
  BadgeOverlay = false;
  CenterCross = false;
  RowEditMode = false;
  RowEditIndex = 0;
}

namespace {

// Frames of the film written on one day were stamped 80 seconds late by the recorder of that day.
const QDate kLateStampDay(2013, 7, 22);

TImageView ViewOfCurrent() {
  return CurrentDTV ? ImageViewOf(*CurrentDTV) : TImageView{};
}

} // namespace

// ---- Thermograms and palettes of the run ----

void TCalidarix::CreateThermograms(bool dualBand) {
  CurrentDTV = std::make_unique<TDTV>();
  PreviewDTV = std::make_unique<TDTV>();
  if (dualBand) {
    BandDTV35 = std::make_unique<TDTV>();
    BandDTV812 = std::make_unique<TDTV>();
  }
  FThumbDTV = std::make_unique<TDTV>();
}

void TCalidarix::SetUpPalettes(bool metroMode) {
  // Slots 1, 5 and 7 have other palettes in metro mode; slot 8 is the palette editor's, grey at start.
  // The isotherm palette starts reversed: hot is dark.
  FPaletteSlots = StartupPaletteSlots(metroMode);
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  dtv.isIso = false;
  dtv.PalBottom = 0;
  dtv.PalTop = 255;
  dtv.IsoBottom = 0;
  dtv.IsoTop = 96;
  SetStartupPalettes(FPaletteSlots, dtv);
}

// ---- The hub ----

void TCalidarix::ApplyLoadedRangeLock() {
  TDTV &dtv = *CurrentDTV;
  if (dtv.FHeader.Version == 5) {
    // A film is shown over its own range, frame after frame.
    dtv.LockMin = dtv.FFilmMin;
    dtv.LockMax = dtv.FFilmMax;
    dtv.SetTemperatureRange(false, dtv.LockMin, dtv.LockMax);
    dtv.FRangeLocked = true;
    dtv.FFilmRangeLock = true;
  } else if (dtv.FRangeLocked) {
    if (dtv.FFilmRangeLock) {
      // The lock came with the previous film, not from the user.
      dtv.FRangeLocked = false;
      dtv.FFilmRangeLock = false;
    } else {
      dtv.SetTemperatureRange(false, dtv.LockMin, dtv.LockMax);
    }
  }
  LockSB->setChecked(dtv.FRangeLocked);
}

void TCalidarix::UpdateFrameTimeLabels(const TDTV &dtv) {
  FrameRealDateLabel->show();
  FrameRealTimeLabel->show();
  const std::optional<QDateTime> fileDate = UnpackDosDateTime(dtv.FFileDate);
  if (!fileDate) {
    FrameRealDateLabel->clear();
    return;
  }
  FrameRealDateLabel->setText(ShortDateText(fileDate->date()));
  const double interval = dtv.FHeader.FrameInterval;
  if (!(interval > -1000000.0 && interval < 1000000.0))
    return; // also not a number
  // The file's time is that of the last frame; earlier frames lie one interval apart before it.
  const double secondsBefore = (static_cast<double>(dtv.FHeader.FrameCount) - dtv.FFrameIndex) * interval;
  QDateTime t = fileDate->addMSecs(-RoundToInt64(secondsBefore * 1000.0));
  if (fileDate->date() == kLateStampDay)
    t = t.addSecs(-80);
  FrameRealTimeLabel->setText(LongTimeText(t.time()));
}

void TCalidarix::ShowViewNotice(const QString &text, const QString &fileName) {
  if (logger)
    logger->AppendLine(text);
  // Over the image the file's own folder goes without saying; the log keeps the whole path.
  QString shown = text;
  if (!fileName.isEmpty()) {
    const QString folder = DisplayPathText(QFileInfo(fileName).path()) + QLatin1Char('/');
    shown.replace(folder, QString());
    shown.replace(QFileInfo(fileName).path() + QLatin1Char('/'), QString());
  }
  FStatusNotice = shown;
  ImagePB->update();
}

void TCalidarix::ShowFileLabels() {
  const TDTV &dtv = *CurrentDTV;
  // A thermogram of no file (New, a missing file's demo image, averaged frames, the live picture)
  // leaves the comment line, the file name and the caption as they are.
  if (dtv.FFileName.isEmpty())
    return;
  FileInfoLabel->setText(dtv.CommentText());
  ShowFileName(dtv.FFileName);
}

void TCalidarix::ShowFileName(const QString &file) {
  setWindowTitle(FBaseCaption + QStringLiteral(" [") + FolderCaptionText(file) + QStringLiteral("]"));
  FileNameLabel->setText(BareFileNameText(file));
}

bool TCalidarix::ChangeDTV(bool reload) {
  if (!reload || !CurrentDTV)
    return RefreshViews(std::nullopt);
  return RefreshViews(TFileRead{CurrentDTV->FFileName});
}

bool TCalidarix::ChangeDTVToFile(const QString &fileName, bool panorama) {
  return RefreshViews(TFileRead{.FileName = fileName, .ZeroIsNoData = panorama});
}

bool TCalidarix::RefreshViews(const std::optional<TFileRead> &read) {
  // While a job works on the thermogram (a join loads its frames into it) nothing of it is shown.
  if (ChangeDTVBusy || !CurrentDTV || ViewHeldByJob())
    return true;
  ChangeDTVBusy = true;
  // Released on every way out, so that a failed step cannot block every later view update.
  const auto release = qScopeGuard([] { ChangeDTVBusy = false; });

  const bool reload = read.has_value();
  if (!reload)
    DropUnfinishedPolygon();
  else if (!ReloadFile(*read))
    return false;
  ApplyImageDifferences();
  ApplyMetroFilmRange();
  FrameLabel->setText(QString::number(CurrentDTV->FFrameIndex));
  ShowPixelFigures(reload);
  ShowFrameLabels(*CurrentDTV);
  ShowFrameCameraTemperature();
  ShowFileLabels();
  EnableProjectionMenu();
  RefreshView3D();
  PlaceSoundButton();
  if (FMeasure.Menu.ResSwitch && FMeasure.Menu.ResSwitch->isChecked())
    ShowResolutionRatio();
  if (reload)
    ShowReloadNotices();
  return true;
}

void TCalidarix::PixelsChanged() {
  if (ChangeDTVBusy || !CurrentDTV || ViewHeldByJob())
    return;
  ChangeDTVBusy = true;
  const auto release = qScopeGuard([] { ChangeDTVBusy = false; });
  // A frame read again by the operation (a stack, the halves unfolded) is a frame as read.
  SubtractReference();
  // The operations leave the whole-frame figures as they were before them; Space, the labels and the
  // markers of the minimum and maximum read them.
  CurrentDTV->UpdateStatistics();
  ShowPixelFigures(false);
  RefreshView3D();
}

void TCalidarix::ShowPixelFigures(bool reload) {
  ForgetAreaStatistics(FMarkers.FAreas);
  RepaintThermogramBoxes();
  RefreshAreaStatistics();
  // The readout of the pixel last pointed at, read from the new picture.
  RefreshCursorReadout();
  RefreshGraphWindows(reload);
}

void TCalidarix::DropUnfinishedPolygon() {
  if (!FPolygonDrawing)
    return;
  FPolygonDrawing = false;
  FMarkers.FFreePolygon.clear();
}

bool TCalidarix::ReloadFile(const TFileRead &read) {
  TDTV &dtv = *CurrentDTV;
  const int fieldMode = dtv.FHeader.FieldMode;
  if (!ReadFileForView(read))
    return false;
  // The file's picture is in temperatures: a lock set aside for a difference is the one the file's
  // own lock rules start from.
  FOwnPicture.reset();
  PutBackTemperatureLock();
  ApplyLoadedRangeLock();
  ResetViewForNewFile();
  // How the user last looked at this image, when sidecars are in use.
  if (FIsReadDTI && dtv.FFrameIndex == 1 && LoadImageSidecar()) {
    ScalePBPaint(this);
    PalPBPaint(this);
  }
  if (dtv.FHeader.FieldMode != fieldMode && dtv.FHeader.FieldMode == 2)
    dtv.SetAspect(0.5925925925925926); // a field holds every other row: half the frame's 32/27
  if (HeatMode && ReferenceDTV)
    dtv.MakeHeatMap(*ReferenceDTV, TRect{0, 0, dtv.Width(), dtv.Height()});
  return true;
}

bool TCalidarix::ReadFileForView(TFileRead read) {
  TDTV &dtv = *CurrentDTV;
  // A file opened (again) looks for its companions afresh; its frames then reuse what was found.
  read.Frame = 1;
  read.LookAgain = true;
  const IoResult result = dtv.LoadFromFile(read);
  if (!result) {
    // The reader changed nothing: the image shown, its file, frame and markers and a polygon being
    // drawn stay, and the update stops here with the reason over the image.
    ShowViewNotice(result.message, read.FileName);
    return false;
  }
  DropUnfinishedPolygon();
  DropImageMarkers(FMarkers);
  PictureReplaced();
  dtv.FSmoothed = false;
  dtv.FProcessedFlag = false;
  // A reload without a file read gives the demo image (New, a missing file); it keeps the comment, which
  // the comment line goes on showing.
  FMissingFile = !read.FileName.isEmpty() && dtv.FFileName.isEmpty() ? read.FileName : QString();
  return true;
}

void TCalidarix::ResetViewForNewFile() {
  TDTV &dtv = *CurrentDTV;
  if (RestitchKeepsView()) {
    FLayoutFrameSize = QSize(dtv.Width(), dtv.Height()); // the kept view is the one for this frame
    return;
  }
  dtv.FZoom = 1.0;
  dtv.FViewOffsetX = 0.0;
  dtv.FViewOffsetY = 0.0;
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
}

void TCalidarix::ApplyImageDifferences() {
  SubtractReference();
  if (FMeasure.AreaSumMode)
    BuildDifferenceImage();
}

void TCalidarix::SubtractReference() {
  // Once, from the frame as read: a view update after a command on the difference (Space, a crop, a
  // correction) shows that difference, not the difference of it from the reference.
  if (!FSubtraction || !ReferenceDTV || CurrentDTV->FReferenceSubtracted)
    return;
  TDTV &dtv = *CurrentDTV;
  FOwnPicture = dtv.OwnPicture();
  if (!FTemperatureLock) {
    // A lock in temperatures (a film's, or the user's) would show differences of a few degrees as the
    // bottom of a range of tens: the differences are shown over their own range until the user locks
    // one of theirs.
    FTemperatureLock = RangeLockOf(dtv);
    dtv.FRangeLocked = false;
    dtv.FFilmRangeLock = false;
    LockSB->setChecked(false);
  }
  dtv.MakeAbsDifference(*ReferenceDTV);
}

void TCalidarix::PutBackTemperatureLock() {
  if (!FTemperatureLock)
    return;
  ApplyRangeLock(*CurrentDTV, *FTemperatureLock);
  FTemperatureLock.reset();
  LockSB->setChecked(CurrentDTV->FRangeLocked);
}

void TCalidarix::ToggleSubtraction() {
  if (!FSubtraction) {
    if (!CurrentDTV)
      return;
    ReferenceDTV = std::make_unique<TDTV>();
    ReferenceDTV->Assign(*CurrentDTV);
    // The picture shown is the new reference's own: the next view update subtracts it.
    CurrentDTV->FReferenceSubtracted = false;
    FSubtraction = true;
    ImagePBPaint(this);
    return;
  }
  ReferenceDTV.reset();
  FSubtraction = false;
  if (!CurrentDTV)
    return;
  // No figure, no saved file and no export may take the difference for temperatures: the frame's own
  // picture and its lock come back at once, and every view with them.
  TDTV &dtv = *CurrentDTV;
  const bool difference = dtv.FReferenceSubtracted && FOwnPicture;
  if (difference)
    dtv.RestoreOwnPicture(*FOwnPicture);
  FOwnPicture.reset();
  const bool locked = FTemperatureLock.has_value();
  PutBackTemperatureLock();
  if (difference || locked)
    ChangeDTV(false);
  else
    ImagePBPaint(this);
}

void TCalidarix::ApplyMetroFilmRange() {
  TDTV &dtv = *CurrentDTV;
  if (!FMetroMode || AcquisitionRunning() || dtv.FHeader.Version != 5)
    return;
  // Every film frame is shown from 10 degrees below to 30 above its own mean.
  FMarkers.FFrameArea.SetRect(TRect{0, 0, dtv.Width() - 1, dtv.Height() - 1});
  CountArray(FMarkers.FFrameArea, false);
  dtv.LockMin = dtv.RawToTemperature(FMeasure.FAreaRawAvg) - 10.0;
  dtv.LockMax = dtv.LockMin + 40.0;
  dtv.SetTemperatureRange(false, dtv.LockMin, dtv.LockMax);
}

void TCalidarix::RepaintThermogramBoxes() {
  FitLayoutToNewFrameSize();
  ImagePBPaint(this);
  ScalePBPaint(this);
  // The temperatures under the bar belong to this thermogram's range, which a new file or a released
  // film lock changes without touching the palette.
  PalPBPaint(this);
}

void TCalidarix::ShowFrameLabels(const TDTV &dtv) {
  FramesLabel->setText(QString::number(dtv.FHeader.FrameCount));
  FrameLabel->setText(QString::number(dtv.FFrameIndex));
  const double interval = dtv.FHeader.FrameInterval;
  TimeLabel->setText(QString::fromStdString(Cut5(FloatToText(dtv.FHeader.FrameCount * interval))));
  FrameTimeLabel->setText(QString::fromStdString(Cut5(FloatToText(dtv.FFrameIndex * interval))));
  UpdateFrameTimeLabels(dtv);
}

void TCalidarix::ShowFrameCameraTemperature() {
  TDTV &dtv = *CurrentDTV;
  const TScanUnit &camera = ScanUnit;
  // A live frame was taken at the camera's body temperature plus its offset to the reference shutter;
  // a frame from a file carries the temperature it was recorded with.
  if (AcquisitionRunning())
    dtv.FFrameRec.CameraTemp = static_cast<double>(camera.CameraTemperature) + camera.TermoDelta;
  else
    dtv.FFrameRec.CameraTemp = dtv.FHeader.CameraTemp;
  ThermoLabel->setText(CameraTemperatureText(camera.CameraTemperature, dtv.FFrameRec.CameraTemp,
                                             ScanRequests.BlindCorrectionOn.Get()));
}

void TCalidarix::EnableProjectionMenu() {
  FHeadState.Menu.Projection1->menuAction()->setEnabled(CurrentDTV->FScanReconstructed);
}

void TCalidarix::ShowReloadNotices() {
  const TDTV &dtv = *CurrentDTV;
  if (!FMissingFile.isEmpty())
    ShowViewNotice(
        QStringLiteral("\"%1\" does not exist: the demo image is shown").arg(DisplayPathText(FMissingFile)),
        FMissingFile);
  // Said once, when the film is opened: its frames are then stepped through without a word.
  if (dtv.FCountedFrames > dtv.FHeader.FrameCount)
    ShowViewNotice(QStringLiteral("\"%1\" holds %2 of %3 frames")
                       .arg(DisplayPathText(dtv.FFileName))
                       .arg(dtv.FHeader.FrameCount)
                       .arg(dtv.FCountedFrames),
                   dtv.FFileName);
}

bool TCalidarix::ChangeFrame(int frameNo) {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Frame")))
    return false;
  TDTV &dtv = *CurrentDTV;
  // A picture of no file (the live picture a scan stopped on, New) has no frame to read: the loader
  // would put the demo image in its place.
  if (dtv.FFileName.isEmpty()) {
    ShowViewNotice(QStringLiteral("Frame %1: the image shown is not from a file").arg(frameNo));
    return false;
  }
  const IoResult read = dtv.LoadFromFile(dtv.FFileName, frameNo);
  if (!read) {
    // The frame shown stays, and with it its markers and the frame number the labels and the stepping
    // go by.
    ShowViewNotice(read.message, dtv.FFileName);
    return false;
  }
  PictureReplaced();
  if (FMetroMode) {
    FMarkers.FAreas.clear();
    FMarkers.FPoints.clear();
    FMarkers.FCurrentArea.SetRect(TRect{});
  }
  FilmReviewFollowFrame(frameNo);
  return ChangeDTV(false);
}

// ---- Coordinates ----

std::int32_t TCalidarix::GetRealXPure(std::int32_t sx) const {
  return calidarix::GetRealXPure(ViewOfCurrent(), sx);
}

std::int32_t TCalidarix::GetRealYPure(std::int32_t sy) const {
  return calidarix::GetRealYPure(ViewOfCurrent(), sy);
}

std::uint16_t TCalidarix::GetRealX(std::int32_t sx) const {
  return calidarix::GetRealX(ViewOfCurrent(), sx);
}

std::uint16_t TCalidarix::GetRealY(std::int32_t sy) const {
  return calidarix::GetRealY(ViewOfCurrent(), sy);
}

std::int32_t TCalidarix::GetScreenX(std::int32_t x) const {
  return calidarix::GetScreenX(ViewOfCurrent(), x);
}

std::int32_t TCalidarix::GetScreenY(std::int32_t y) const {
  return calidarix::GetScreenY(ViewOfCurrent(), y);
}

TPoint TCalidarix::GetRealPoint(TPoint p) const {
  return calidarix::GetRealPoint(ViewOfCurrent(), p);
}

TPoint TCalidarix::GetScreenPoint(TPoint p) const {
  return calidarix::GetScreenPoint(ViewOfCurrent(), p);
}

TRect TCalidarix::GetRealRect(const TRect &r) const {
  return calidarix::GetRealRect(ViewOfCurrent(), r);
}

TRect TCalidarix::GetScreenRect(const TRect &r) const {
  return calidarix::GetScreenRect(ViewOfCurrent(), r);
}

double TCalidarix::T_XY(std::int32_t x, std::int32_t y) const {
  return CurrentDTV ? CurrentDTV->TemperatureAt(x, y) : 0.0;
}

// ---- Markers ----

bool TCalidarix::AddPoint(std::int32_t x, std::int32_t y, bool screen) {
  if (!CurrentDTV)
    return false;
  if (screen) {
    x = GetRealX(x);
    y = GetRealY(y);
  }
  if (!calidarix::AddPoint(FMarkers.FPoints, x, y, CurrentDTV->Width(), CurrentDTV->Height()))
    return false;
  ImagePB->update();
  return true;
}

void TCalidarix::ClearAllMarkers() {
  ClearMarkerLists(FMarkers);
  ClearThermoProfiles();
  if (CurrentDTV)
    CurrentDTV->UpdateStatistics();
  UpdateImageStatsLabels();
  ImagePBPaint(this);
}

void TCalidarix::SaveSelectionRect() {
  calidarix::SaveSelectionRect(FMarkers);
  ChangeDTV(false);
}

void TCalidarix::RestoreSelectionRect() {
  calidarix::RestoreSelectionRect(FMarkers);
  ChangeDTV(false);
}

} // namespace calidarix
