// The keyboard commands of the main window that take more than a line or two: Esc, the palette window
// keys, the value entries, the save keys, the arrows (split shifts, panning, the head jog, range steps
// of a live scan, row alignment, film frames, photo and video), the aspect keys, the scan-set swap, the
// fixed scan line and the context-menu key.

#include "acquisition/camera_settings.h"
#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "head/head_frame.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "mainwindow/key_steps.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/scancodes.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <filesystem>

namespace calidarix {

namespace {

bool IsDualBand(int cameraInterfaceType) {
  return cameraInterfaceType == CamIfLanDual || cameraInterfaceType == CamIfLan2Dual;
}

// The photo taken with the thermogram: a JPEG of the same name beside it, whatever the case of its name.
std::optional<QString> CompanionPhotoFile(const QString &thermogram) {
  if (thermogram.isEmpty())
    return std::nullopt;
  const std::filesystem::path file(NativeFromPathText(thermogram).toStdString());
  for (const char *extension : {".jpg", ".jpeg"}) {
    const std::optional<std::filesystem::path> photo = FindCompanionFile(file, extension);
    // A radiometric JPEG is its own thermogram, not its photo.
    if (photo && !SameFile(*photo, file))
      return PathTextFromNative(QByteArray::fromStdString(photo->string()));
  }
  return std::nullopt;
}

} // namespace

void TCalidarix::EscapeKey() {
  PalTimer->stop();
  // A playback stopped here keeps its speed: the next Alt+Left or Alt+Right goes on from it.
  FKeys.FilmTimer->stop();
  // The file list has no timer of its own that steps through it: there is none to stop here.
  FMeasure.Timer3D->stop();
  if (CenterCross) {
    CenterCross = false;
    ImagePBPaint(this);
  }
  if (RowEditMode) {
    RowEditMode = false;
    ImagePBPaint(this);
  }
  FPolygonDrawing = false;
  FMarkers.FFreePolygon.clear();
  ImagePBPaint(this);
  if (AcquisitionRunning())
    CameraServiceCommand(FServices.acquisition->StopScan(), QStringLiteral("Stop [Esc]"));
  HideToolPanels();
  // The window manager's maximise button cannot be told from a double-click on the title, so it does not
  // switch full screen off as the system's maximise command would: Esc does.
  if (FullScreenOn)
    ToggleFullScreen();
}

void TCalidarix::PaletteWindowKey(char key) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  if (dtv.isIso)
    StepPaletteWindow(key, dtv.IsoBottom, dtv.IsoTop);
  else
    StepPaletteWindow(key, dtv.PalBottom, dtv.PalTop);
  // Live frames keep a window set by hand.
  ManualPaletteWindow = true;
  PalPBPaint(this);
  ImagePBPaint(this);
}

void TCalidarix::PaletteWindowResetKey() {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  ManualPaletteWindow = false;
  if (dtv.PalBottom == 0 && dtv.PalTop == 255) {
    // The window is whole already: a second Q releases a locked range.
    if (dtv.FRangeLocked) {
      dtv.FRangeLocked = false;
      LockSB->setChecked(false);
      ChangeDTV(false);
    }
    return;
  }
  dtv.PalBottom = 0;
  dtv.PalTop = 255;
  ImagePBPaint(this);
  PalPBPaint(this);
}

void TCalidarix::IsothermBandKey() {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  dtv.isIso = !dtv.isIso;
  SetBackground(PalBottomPanel, dtv.isIso ? QColor(255, 255, 0) : FMinPanelColor);
  // The band decides which pixels an area counts, and the share is the whole frame's without one.
  RefreshAreaStatistics();
  ImagePBPaint(this);
  PalPBPaint(this);
}

void TCalidarix::RotateKey(double degrees) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  dtv.FRotateAfterLoad = false;
  dtv.FRotateAngle = WrapDegrees(degrees);
  dtv.RotateByAngle(dtv.FRotateAngle);
  PixelsChanged();
}

void TCalidarix::ValueEntryKey(int tag) {
  const auto number = [](double v) { return QString::fromStdString(FixedTextWithPrecision(v, 2, 7)); };
  switch (tag) {
  case 1:
    return OpenValuePanel(1, QStringLiteral("Fixed Level"), number(FixedLevel));
  case 3:
    return OpenValuePanel(3, QStringLiteral("Enter Repper Value"), number(FixedLevel));
  case 4:
    if (CurrentDTV)
      OpenValuePanel(4, QStringLiteral("Sum Count:"), number(CurrentDTV->SumCount));
    return;
  case 5:
    return OpenValuePanel(5, QStringLiteral("Focus"), number(FixedLevel));
  case 6:
    return OpenValuePanel(6, QStringLiteral("Time Delta"), number(FixedLevel));
  default:
    return;
  }
}

void TCalidarix::SaveKey(bool f2Choice, bool emptyThumbnails) {
  // The grid is rendered anew with the file about to be written; Space while scanning leaves it.
  if (emptyThumbnails)
    FFilms.MultyIL.Clear();
  const bool withComment = f2Choice == isSaveByF2;
  if (withComment)
    SaveWithComment();
  else
    SaveDTVAuto();
}

void TCalidarix::ArrowKey(int scan, bool ctrl) {
  const bool sideways = scan == kScanLeft || scan == kScanRight;
  if (ctrl && FKeys.SplitMode)
    return SplitShiftKey(scan);
  if (ctrl && CurrentDTV) {
    // The view pans by 10 image pixels, within the frame's bounds: a zoomed view over the frame, an image
    // smaller than the box from its centre to an edge. At a zoom of exactly 1 there is no view to pan:
    // Left and Right do nothing then, Up and Down act as without Ctrl.
    if (CurrentDTV->FZoom != 1.0) {
      TDTV &dtv = *CurrentDTV;
      const PanLimits limits{dtv.Width(),       dtv.Height(), ImagePB->width(),
                             ImagePB->height(), dtv.FZoom,    dtv.FPixelAspect};
      PanView(scan, limits, dtv.FViewOffsetX, dtv.FViewOffsetY);
      return ImagePBPaint(this);
    }
    if (sideways)
      return;
  }
  if (sideways && FKeys.FilmTimer->isActive())
    FKeys.FilmTimer->stop();
  if (CenterCross)
    return JogKey(scan);
  if (AcquisitionRunning() && !ScanRequests.FilmRecording.Get())
    return RangeStepKey(scan);
  if (RowEditMode) {
    if (scan == kScanLeft || scan == kScanRight) {
      ShiftImageRow(scan == kScanRight);
    } else {
      const int height = CurrentDTV ? CurrentDTV->Height() : 0;
      // The selected row stays inside the frame.
      if (scan == kScanUp && RowEditIndex > 1)
        RowEditIndex -= 2;
      else if (scan == kScanDown && RowEditIndex + 2 <= height - 1)
        RowEditIndex += 2;
      RowNoise(RowEditIndex - 1);
      KeyLabel->setText(QString::number(RowEditIndex));
    }
    return ImagePBPaint(this);
  }
  if (sideways) {
    if (CurrentDTV && CurrentDTV->FHeader.FrameCount >= 2)
      StepFilmFrame(scan == kScanRight);
    return;
  }
  PhotoOrVideoKey(scan == kScanUp);
}

void TCalidarix::JogKey(int scan) {
  FKeys.FJogKeys |= JogBit(scan);
  // A held arrow repeats its key-down; the head hears only changes.
  if (FKeys.FJogKeys == FKeys.FJogSent)
    return;
  if (logger)
    logger->AppendLine(QString::fromLatin1(ArrowName(scan)));
  const JogSpeeds speeds = JogSpeedsFor(scan);
  if (QorHead)
    QorHead->SendCommand(QorCmdManualSpeeds(speeds.pan, speeds.tilt), true);
  FKeys.FJogSent = FKeys.FJogKeys;
}

void TCalidarix::JogKeyUp(int scan) {
  FKeys.FJogKeys &= static_cast<std::uint8_t>(~JogBit(scan));
  FKeys.FJogSent = FKeys.FJogKeys;
  // A head not connected sends nothing, but leaves its tracking mode as a stop does.
  if (QorHead)
    QorHead->StopHead();
}

void TCalidarix::RangeStepKey(int scan) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  // The steps move a locked range: a range that follows the frames is locked where it stands first. The
  // button tells, as it covers the band thermograms of the dual-band camera too.
  if (!LockSB->isChecked()) {
    LockSB->setChecked(true);
    LockSBClick();
  }
  const RangeStep step = scan == kScanLeft    ? RangeStep::Narrow
                         : scan == kScanRight ? RangeStep::Widen
                         : scan == kScanDown  ? RangeStep::ShiftDown
                                              : RangeStep::ShiftUp;
  if (IsDualBand(ScanUnit.CameraInterfaceType)) {
    for (TDTV *band : {BandDTV35.get(), BandDTV812.get()})
      if (band)
        StepLockedRange(step, band->LockMin, band->LockMax);
  } else {
    StepLockedRange(step, dtv.LockMin, dtv.LockMax);
  }
  ScalePBPaint(this);
}

void TCalidarix::PhotoOrVideoKey(bool up) {
  if (IsDualBand(ScanUnit.CameraInterfaceType)) {
    if (up && !ScanRequests.VideoOn.Get())
      return VideoSBClick();
    if (VideoSB->isCheckable())
      VideoSB->setChecked(up);
    VideoPanel->setVisible(up);
    return;
  }
  if (!up) {
    PhotoPB->hide();
    ImagePB->show();
    FMeasure.ThreeDPB->hide();
    return;
  }
  if (AcquisitionRunning())
    return VideoSBClick();
  const QString thermogram = CurrentDTV ? CurrentDTV->FFileName : QString();
  const std::optional<QString> photo = CompanionPhotoFile(thermogram);
  if (!photo)
    return ShowViewNotice(QStringLiteral("No photo beside \"%1\" (a .jpg of the same name)")
                              .arg(QFileInfo(thermogram).fileName()));
  QImage picture(*photo);
  if (picture.isNull())
    return ShowViewNotice(QStringLiteral("The photo \"%1\" cannot be read").arg(*photo), *photo);
  FExportState.CompanionPhoto = picture;
  ImagePB->hide();
  FMeasure.ThreeDPB->hide();
  PhotoPB->show();
  PhotoPB->raise();
  PhotoPB->update();
}

void TCalidarix::SplitViewKey() {
  if (!CurrentDTV)
    return;
  FKeys.SplitMode = true;
  FKeys.SplitHor = 224;
  FKeys.SplitVer = -57;
  CurrentDTV->UnfoldHalves(FKeys.SplitHor, FKeys.SplitVer);
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  PixelsChanged();
}

void TCalidarix::SplitShiftKey(int scan) {
  if (!CurrentDTV)
    return;
  switch (scan) {
  case kScanLeft:
    ++FKeys.SplitHor;
    break;
  case kScanRight:
    --FKeys.SplitHor;
    break;
  case kScanUp:
    ++FKeys.SplitVer;
    break;
  case kScanDown:
    --FKeys.SplitVer;
    break;
  default:
    return;
  }
  if (UserLogOn())
    logger->AppendLine(QStringLiteral("SplitHor %1SplitVer %2").arg(FKeys.SplitHor).arg(FKeys.SplitVer));
  TDTV &dtv = *CurrentDTV;
  // The halves are unfolded from the frame as read: unfolding an unfolded frame again would be wrong.
  if (const IoResult read = dtv.LoadFromFile(dtv.FFileName, 1); !read)
    return ShowViewNotice(read.message, dtv.FFileName);
  dtv.UnfoldHalves(FKeys.SplitHor, FKeys.SplitVer);
  PixelsChanged();
}

void TCalidarix::AspectKey(bool up) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  dtv.SetAspect(up ? dtv.FAspect / 1.1 : dtv.FAspect * 1.1);
  // Angular extents that match the new aspect.
  dtv.FHeader.VertExtent = 180;
  dtv.FHeader.HorzExtent = HorzExtentForAspect(dtv.FAspect);
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  ChangeDTV(false);
}

void TCalidarix::SwapScanSetKey() {
  TScanUnit &unit = ScanUnit;
  const auto use = [&unit = unit](int set) {
    unit.Delay[0] = unit.Delay[set];
    unit.Edge[0] = unit.Edge[set];
    unit.Center[0] = unit.Center[set];
  };
  TAcquisitionState &a = FAcquisition;
  if (a.FScanSet2) {
    use(1);
    a.FScanSet2 = false;
    a.FScanSetChanged = true;
  } else if (unit.Center[2] >= 1 && unit.Edge[2] >= 1) {
    use(2);
    a.FScanSet2 = true;
    a.FScanSetChanged = true;
  }
}

void TCalidarix::FixedLineFromMouseKey() {
  ScanRequests.FixedLineMode.Set(false);
  const QPoint at = ImagePB->mapFromGlobal(QCursor::pos());
  ScanRequests.FixedLinePosition.Set(FixedLineFromRow(at.y(), ImagePB->height()));
  ScanRequests.PendingSpeed.Set(0);
}

void TCalidarix::CalibrationBandKey(int band) {
  ScanUnit.CalibrationBand = static_cast<std::uint8_t>(band);
  RequestCalibrationRange(ScanRequests, ScanUnit, ScanUnit.CalibrationRange);
  VideoPanel->hide();
}

void TCalidarix::ContextMenuKey(bool down) {
  // Held down, the key repeats its key-down: only the first press counts.
  if (down == FKeys.ContextKeyDown)
    return;
  const QPoint at = ImagePanel->mapFromGlobal(QCursor::pos());
  FKeys.ContextKeyPos = TPoint{at.x(), at.y()};
  // The right button goes to the control under the cursor, as a click on the image panel would.
  QWidget *target = ImagePanel->childAt(at);
  if (!target)
    target = ImagePanel;
  const QPointF local = target->mapFrom(ImagePanel, QPointF(at));
  const QPointF global = ImagePanel->mapToGlobal(QPointF(at));
  const QEvent::Type type = down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
  QApplication::postEvent(target, new QMouseEvent(type, local, global, Qt::RightButton,
                                                  down ? Qt::RightButton : Qt::NoButton, Qt::NoModifier));
  KeyLabel->setText(
      QStringLiteral("%1%2%3").arg(at.x()).arg(down ? QStringLiteral("x") : QStringLiteral("X")).arg(at.y()));
  FKeys.ContextKeyDown = down;
}

} // namespace calidarix
