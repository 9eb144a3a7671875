// The commands around the markers: the statistic, shape and text-size menus, removing the markers, the
// double-click switches of the statistics labels, fitting the palette window to the measured region
// and the column level correction of the service menu.

#include "mainwindow/ui/main_window.h"

#include "analysis/ui/graph_form.h"

#include "analysis/corrections.h"
#include "analysis/measure_texts.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace calidarix {

// Pops the statistic menu up just right of the button, one pixel above its top edge.
void TCalidarix::MinMaxAvgSBClick() {
  QToolButton *button = FMeasure.MinMaxAvgSB;
  ArrayPopupMenu->popup(button->mapToGlobal(QPoint(button->width() + 1, -1)));
}

void TCalidarix::ArrayMenuItemClick(int tag) {
  // Stored before anything is redrawn, because both the time profile and the area labels read
  // ArrayStatistic.
  ArrayStatistic = tag;
  if (FMeasure.FTimeGraphShown && TimeProfileForm) {
    // The time profile shows the chosen statistic of the area.
    TimeProfileForm->ClearProfiles();
    // With no area marked, the profiles stay cleared and the three boxes are repainted empty.
    if (!FMarkers.FCurrentArea.IsEmpty())
      BuildTimeProfile(FMarkers.FCurrentArea.Rect());
    TimeProfileForm->GraphPBPaint();
    TimeProfileForm->ScalePBPaint();
    TimeProfileForm->PalPBPaint();
  }
  // The labels of the stored areas change with the statistic.
  RepaintOverlays();
}

void TCalidarix::ArrayRMenuItemClick(int tag) {
  // The statistic is stored first, then value panel 3 opens with the current TIn and TOut filled
  // in.
  ArrayStatistic = tag;
  OpenValue2Panel(3, QStringLiteral("T In:"), QStringLiteral("Out:"),
                  QString::fromStdString(FloatToText(TIn)), QString::fromStdString(FloatToText(TOut)));
}

void TCalidarix::ArraySigmaMIClick() {
  // Statistic 7 is the one DrawArray shows as the "D:" and "S:" lines of each area.
  ArrayStatistic = 7;
  // Without a thermogram the panel opens at 0.00.
  const double average = CurrentDTV ? CurrentDTV->RawToTemperature(FMeasure.FAreaRawAvg) : 0.0;
  OpenValuePanel(7, QStringLiteral("Average Value"), Fixed2(average));
  // Until a value is confirmed the figures are measured against the reference entered last.
  SigmaRefSet = 1;
}

void TCalidarix::ArrayTypeClick(int tag) {
  // ArrayType 1 makes areas ellipses, both in their outlines and in the statistics DrawArray
  // measures.
  ArrayType = tag;
  ChangeDTV(false);
}

void TCalidarix::FontNSBClick() {
  QToolButton *button = FMeasure.FontNSB;
  // This menu opens 86 pixels above the button's top edge, so it rises beside the button.
  FontPopupMenu->popup(button->mapToGlobal(QPoint(button->width() + 1, -86)));
}

void TCalidarix::FontNClick(int tag) {
  // FontN sets the marker font size as FontN / 432 of the target height, so every overlay is
  // repainted.
  FontN = tag;
  RepaintOverlays();
}

void TCalidarix::DelSBClick() {
  // The tool panels are hidden before the markers go, so none is left open on a marker that no
  // longer exists.
  HideToolPanels();
  ClearAllMarkers();
}

void TCalidarix::MaxLabelDblClick() {
  // Off, single, double, off again.
  if (!FIsShowMinMax) {
    FIsShowMinMax = true;
    FIsDoubleMinMax = false;
  } else if (!FIsDoubleMinMax) {
    FIsDoubleMinMax = true;
  } else {
    FIsShowMinMax = false;
    FIsDoubleMinMax = false;
  }
  // The menu check marks follow the cycle, so the menu and the double-click always agree.
  FPanels.Menu.ShowMinMax1->setChecked(FIsShowMinMax);
  FPanels.Menu.DoubleMinMax1->setChecked(FIsDoubleMinMax);
  RepaintOverlays();
}

void TCalidarix::AvgLabelDblClick() {
  if (!CurrentDTV)
    return;
  const TDTV &dtv = *CurrentDTV;
  TMeasureState &m = FMeasure;
  m.FAvgShowsSpan = !m.FAvgShowsSpan;
  // With no area marked, the label shows the whole frame's figures instead of the area's.
  const bool frame = FMarkers.FCurrentArea.IsEmpty();
  double value = 0.0;
  // The area's span is the raw difference times the header scale, with no offset, e.g. raws 1200
  // and 1000 at scale 0.01 give 2.00.
  if (m.FAvgShowsSpan)
    value = frame ? dtv.MaxTemperature() - dtv.MinTemperature()
                  : (m.FAreaRawMax - m.FAreaRawMin) * static_cast<double>(dtv.FHeader.Scale);
  else
    value = dtv.RawToTemperature(frame ? dtv.FRawMean : m.FAreaRawAvg);
  FMeasure.AvgLabel->setText(Fixed2(value));
}

void TCalidarix::PtsLabelDblClick() {
  FMeasure.FSigmaMode = !FMeasure.FSigmaMode;
  // After the mode flips, the current area is counted again so the label shows the figures of the
  // new mode.
  CountArray(FMarkers.FCurrentArea, true);
}

void TCalidarix::TLabDblClick() {
  FMeasure.FPointDiffMode = !FMeasure.FPointDiffMode;
  // The label text shows the mode: "D:" for differences to the first point, "T:" for plain
  // temperatures.
  FMeasure.TLab->setText(FMeasure.FPointDiffMode ? QStringLiteral("D:") : QStringLiteral("T:"));
  RepaintOverlays();
}

void TCalidarix::FitPaletteWindowToRegion(bool fixedRange) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  const bool frame = FMarkers.FCurrentArea.IsEmpty();
  // Either the whole frame's extremes or the marked area's raw minimum and maximum, converted to
  // temperatures.
  const double tmin = frame ? dtv.MinTemperature() : dtv.RawToTemperature(FMeasure.FAreaRawMin);
  const double tmax = frame ? dtv.MaxTemperature() : dtv.RawToTemperature(FMeasure.FAreaRawMax);
  if (fixedRange) {
    // A fixed range takes the region's extremes as the temperature range, and the palette window
    // is left alone.
    SetTempRange(tmin, tmax);
    return;
  }
  // Otherwise the window is fitted inside the full raw scale 0 .. 65535 expressed in temperatures,
  // honouring the locked range when FRangeLocked is set.
  const TPaletteWindow window = FitPaletteWindow(tmin, tmax, dtv.FRangeLocked, dtv.LockMin, dtv.LockMax,
                                                 dtv.RawToTemperature(0), dtv.RawToTemperature(65535));
  // Bottom and top are stored as 8-bit palette positions.
  dtv.PalBottom = static_cast<std::uint8_t>(window.Bottom);
  dtv.PalTop = static_cast<std::uint8_t>(window.Top);
}

void TCalidarix::ArrayHorLevelCorrectionClick() {
  // Nothing happens without a thermogram and a marked area.
  if (!CurrentDTV || FMarkers.FCurrentArea.IsEmpty())
    return;
  ColumnLevelCorrection(*CurrentDTV, FMarkers.FCurrentArea);
  ChangeDTV(false);
}

} // namespace calidarix
