// The mouse on the image box: the readout under the cursor, and the gestures of the marker tools, which
// the headless state machine decides and this file carries out on the window.

#include "mainwindow/ui/main_window.h"

#include "acquisition/scan_thread.h"
#include "analysis/coordinate_mapping.h"
#include "analysis/measure_texts.h"
#include "analysis/mouse_gestures.h"
#include "mainwindow/ui/logger_window.h"
#include "platform/numbers.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cstddef>
#include <optional>

namespace calidarix {

namespace {

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
  case Qt::LeftButton:
    return TMouseButton::Left;
  case Qt::RightButton:
    return TMouseButton::Right;
  case Qt::MiddleButton:
    return TMouseButton::Middle;
  default:
    return std::nullopt;
  }
}

void SetTextIfChanged(QLabel *label, const QString &text) {
  if (label->text() != text)
    label->setText(text);
}

} // namespace

TGestureContext TCalidarix::GatherGestureContext(Qt::KeyboardModifiers modifiers) {
  TGestureContext c;
  if (CurrentDTV)
    c.View = ImageViewOf(*CurrentDTV);
  c.BoxWidth = ImagePB->width();
  c.BoxHeight = ImagePB->height();
  c.ArrayType = ArrayType;
  c.ArrayStatisticAll = ArrayStatistic == 3;
  c.FocusTool = FFocusTool;
  c.AngleTool = FMeasure.FAngleTool;
  c.GridShown = FMeasure.GridOverlay;
  c.ProfileMode = FMeasure.FGraphShown;
  c.TimeGraphShown = FMeasure.FTimeGraphShown;
  c.CtrlDown = modifiers.testFlag(Qt::ControlModifier);
  c.PalDragActive = PalDragActive;
  c.ScanRunning = AcquisitionRunning();
  c.ResolutionOn = FMeasure.Menu.ResSwitch && FMeasure.Menu.ResSwitch->isChecked();
  c.MinMaxShown = FIsShowMinMax;
  return c;
}

void TCalidarix::RepaintOverlays() {
  // The frame's rendering is cached; the box's next paint draws it again with the markers. Like any
  // repaint of the image it ends the texts a command wrote over it once.
  FMeasure.EndViewTexts();
  ImagePB->update();
}

void TCalidarix::UpdateCursorReadout(int x, int y) {
  if (!CurrentDTV)
    return;
  const TDTV &dtv = *CurrentDTV;
  const TImageView view = ImageViewOf(dtv);
  const std::int32_t xp = calidarix::GetRealXPure(view, x);
  const std::int32_t yp = calidarix::GetRealYPure(view, y);
  if (xp >= 0 && yp >= 0 && xp < dtv.Width() && yp < dtv.Height()) {
    SetTextIfChanged(XLabel, QString::number(xp));
    SetTextIfChanged(YLabel, QString::number(yp));
    const double t = dtv.TemperatureAt(xp, yp);
    const bool difference = FMeasure.FPointDiffMode && !FMarkers.FPoints.empty();
    const double shown =
        difference ? t - dtv.TemperatureAt(FMarkers.FPoints.front().X, FMarkers.FPoints.front().Y) : t;
    const QString text = CursorTemperatureText(shown, FIsInteger, difference);
    SetTextIfChanged(TemperatureLabel, text);
    SetTextIfChanged(TemperatureLabelWhite, text);
    // The bar's cursor marks the pixel's own temperature, also while differences are shown.
    ShowPaletteCursor(t);
  } else {
    ClearCursorReadout();
  }
}

void TCalidarix::ShowPaletteCursor(double t) {
  const TDTV &dtv = *CurrentDTV;
  const double fraction = PaletteCursorFraction(t, dtv.FRangeLocked, dtv.LockMin, dtv.LockMax,
                                                dtv.FHeader.Offset, dtv.FHeader.Scale);
  if (fraction != PalCursorTemp && (fraction >= 0.0 || PalCursorTemp >= 0.0)) {
    PalCursorTemp = fraction;
    PalPB->update();
  }
}

void TCalidarix::RefreshCursorReadout() {
  if (!CurrentDTV)
    return;
  const TDTV &dtv = *CurrentDTV;
  if (dtv.Width() < 1 || dtv.Height() < 1 ||
      dtv.FRaw.size() != static_cast<std::size_t>(dtv.Width()) * static_cast<std::size_t>(dtv.Height()))
    return;
  // Every new picture is read at the last place the pointer had over the image, kept inside the frame:
  // during a live scan the readout follows the pixel last pointed at, frame after frame.
  const TPoint pixel = calidarix::GetRealPoint(ImageViewOf(dtv), FMeasure.Gesture.FMousePos);
  const double t = dtv.TemperatureAt(pixel.X, pixel.Y);
  SetTextIfChanged(XLabel, QString::number(pixel.X));
  SetTextIfChanged(YLabel, QString::number(pixel.Y));
  const QString text = ShortText(FIsInteger ? RoundHalfEven(t) : t);
  SetTextIfChanged(TemperatureLabel, text);
  SetTextIfChanged(TemperatureLabelWhite, text);
  // The bar marks the pixel as a move over it would, while the pointer is there.
  if (FMouseInImage && ImagePB->underMouse())
    ShowPaletteCursor(t);
}

void TCalidarix::ImagePBMouseEnter(QPoint boxPos) {
  FMeasure.Gesture.FMousePos = TPoint{boxPos.x(), boxPos.y()};
  UpdateCursorReadout(boxPos.x(), boxPos.y());
}

void TCalidarix::ClearCursorReadout() {
  for (QLabel *label : {XLabel, YLabel, TemperatureLabel, TemperatureLabelWhite})
    if (!label->text().isEmpty())
      label->clear();
  if (PalCursorTemp >= 0.0) {
    PalCursorTemp = -1.0;
    PalPB->update();
  }
}

void TCalidarix::ImagePBMouseDown(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
  const std::optional<TMouseButton> b = ButtonOf(button);
  if (!b || !CurrentDTV)
    return;
  TGestureContext context = GatherGestureContext(modifiers);
  const TGestureEffects effects =
      ImageMouseDown(FMeasure.Gesture, FMarkers, context, *b, x, y, ShiftStateOf(modifiers));
  CarryOutGesture(effects, context);
}

void TCalidarix::ImagePBMouseMove(int x, int y, Qt::KeyboardModifiers modifiers) {
  if (!CurrentDTV)
    return;
  UpdateCursorReadout(x, y);
  // A Ctrl let go while an edit had the keyboard never reached the window: the mouse tells.
  ShowCtrlCursor(modifiers.testFlag(Qt::ControlModifier));
  TGestureContext context = GatherGestureContext(modifiers);
  const TGestureEffects effects =
      ImageMouseMove(FMeasure.Gesture, FMarkers, context, x, y, ShiftStateOf(modifiers));
  CarryOutGesture(effects, context);
}

void TCalidarix::ImagePBMouseUp(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers) {
  const std::optional<TMouseButton> b = ButtonOf(button);
  if (!b || !CurrentDTV)
    return;
  TGestureContext context = GatherGestureContext(modifiers);
  const TGestureEffects effects =
      ImageMouseUp(FMeasure.Gesture, FMarkers, context, *b, x, y, ShiftStateOf(modifiers));
  CarryOutGesture(effects, context);
}

void TCalidarix::ImagePBDblClick() {
  TGestureContext context = GatherGestureContext(QGuiApplication::keyboardModifiers());
  CarryOutGesture(ImageDoubleClick(), context);
}

void TCalidarix::ResetAllFromMouse() {
  TDTV &dtv = *CurrentDTV;
  // The demo image and a thermogram made in memory (averaged frames) have no file to read again;
  // their data stay as they are.
  if (!dtv.FFileName.isEmpty()) {
    const IoResult read = dtv.LoadFromFile(dtv.FFileName, std::max(dtv.FFrameIndex, 1));
    if (!read && logger)
      logger->AppendLine(read.message);
  }
  dtv.UpdateStatistics();
  UpdateImageStatsLabels();
  if (!dtv.FFilmRangeLock) {
    dtv.FRangeLocked = false;
    LockSB->setChecked(false);
  }
  dtv.FZoom = 1.0;
  dtv.FViewOffsetX = 0.0;
  dtv.FViewOffsetY = 0.0;
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  ImagePBPaint(this);
  PalPBPaint(this);
  ScalePBPaint(this);
  // The window lays itself out again, as after a size change.
  WindowSized();
}

void TCalidarix::CarryOutGesture(const TGestureEffects &e, const TGestureContext &context) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  const TRect box{0, 0, ImagePB->width(), ImagePB->height()};
  if (e.RequestFocus)
    RequestCameraFocus(e.FocusPosition);
  if (e.HideFocusTool)
    FFocusTool = false;
  if (e.Crop) {
    dtv.CropToRect(e.CropRect);
    FitImageLayout(box, true);
    ChangeDTV(false);
  }
  if (e.ZoomToArea)
    CropSBClick();
  if (e.ResetAll)
    ResetAllFromMouse();
  if (e.ZoomReset) {
    dtv.FZoom = 1.0;
    dtv.FViewOffsetX = 0.0;
    dtv.FViewOffsetY = 0.0;
    FitImageLayout(box, true);
    ChangeDTV(false);
  }
  if (e.SidecarChanged)
    FSidecarState.FSidecarSaved = false;
  if (e.ShowResolutionRatio)
    ShowResolutionRatio();
  if (e.ViewChanged) {
    ApplyImageView(context.View, dtv);
    FZoomFitted = false;
    ImagePBPaint(this); // the view moved: the frame is rendered anew
  }
  if (e.CountArea) {
    CountArray(FMarkers.FCurrentArea, true);
    CountIso(FMarkers.FCurrentArea.Rect());
  }
  if (e.AreaTooSmall)
    for (QLabel *label : {FMeasure.MinLabel, FMeasure.MaxLabel, FMeasure.AvgLabel, FMeasure.PtsLabel})
      label->clear();
  if (e.AreaCleared) {
    dtv.UpdateStatistics();
    UpdateImageStatsLabels();
  }
  if (e.FitPalette) {
    FitPaletteWindowToRegion(false);
    ManualPaletteWindow = true;
    ImagePBPaint(this);
    PalPBPaint(this);
  }
  // The thermo profile along the line, the time profiles and the histogram of the area.
  CarryOutGraphGesture(e);
  // A marker drawn at once (a point or an area stored, a rubber band moved) is no repaint of the image:
  // the texts written over it stay. A gesture that ends with a repaint ends them.
  if (e.Repaint)
    RepaintOverlays();
  else if (e.OverlayChanged)
    ImagePB->update();
}

} // namespace calidarix
