// Region statistics on the main window: the headless counts of the selected or a stored area written
// into the area, the window's result fields and the statistics labels; the whole-frame labels.

#include "mainwindow/ui/main_window.h"

#include "analysis/measure_texts.h"
#include "analysis/region_statistics.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QLabel>

namespace calidarix {

namespace {

// The heat figures: the heat of the region, the area of one pixel and of the region on the object.
void ShowHeatFigures(TCalidarix &w, const TDTV &dtv, double averageTemperature, double pixels) {
  w.FMeasure.AnswerLabel->setText(Fixed2(averageTemperature * pixels) + QStringLiteral(" J"));
  w.FMeasure.LevelLabel->setText(Fixed2(dtv.FPixelArea * 1000000.0) + QStringLiteral("*10(-6) m"));
  w.FMeasure.RangeLabel->setText(Fixed2(pixels * dtv.FPixelArea * 1000.0) + QStringLiteral("*10(-3) m(2)"));
}

// The region statistics of the area into the area record and the window's result fields.
TRegionStatistics MeasureInto(TCalidarix &w, TAreaRecord &area, bool ellipse) {
  const TDTV &dtv = *CurrentDTV;
  const TStatisticsSettings settings = CurrentStatisticsSettings(dtv);
  const TRegionStatistics st = CountRegion(dtv, area.Rect(), ellipse, settings);
  TMeasureState &m = w.FMeasure;
  m.FAreaRawMin = st.RawMin;
  m.FAreaRawMax = st.RawMax;
  m.FAreaRawAvg = st.RawAvg;
  // With no pixel counted (none in the isotherm band) there is no extreme to point at: the places stay
  // as they were, and the min/max markers with them.
  if (st.Count > 0) {
    m.FAreaMinPos = st.MinPos;
    m.FAreaMaxPos = st.MaxPos;
  }
  m.AreaRIn = st.RIn;
  m.AreaQIn = st.QIn;
  m.AreaROut = st.ROut;
  m.AreaQOut = st.QOut;
  if (settings.SigmaRefSet) {
    m.SigmaRefMeanSquare = st.SigmaMeanSquare;
    m.SigmaRefRms = st.SigmaRms;
  }
  area.MinPos = m.FAreaMinPos;
  area.MaxPos = m.FAreaMaxPos;
  area.RawMin = st.RawMin;
  area.RawMax = st.RawMax;
  area.RawAvg = st.RawAvg;
  area.Count = static_cast<std::int32_t>(st.Count);
  return st;
}

} // namespace

void TCalidarix::CountArray(TAreaRecord &area, bool useShape) {
  if (!CurrentDTV || area.IsEmpty())
    return;
  const TDTV &dtv = *CurrentDTV;
  const TRegionStatistics st = MeasureInto(*this, area, useShape && ArrayType == 1);
  const TMeasureState &m = FMeasure;

  FMeasure.MinLabel->setText(ShortText(dtv.RawToTemperature(st.RawMin)));
  FMeasure.MaxLabel->setText(ShortText(dtv.RawToTemperature(st.RawMax)));
  FMeasure.AvgLabel->setText(m.FAvgShowsSpan
                                 ? ShortText((st.RawMax - st.RawMin) * static_cast<double>(dtv.FHeader.Scale))
                                 : ShortText(dtv.RawToTemperature(st.RawAvg)));

  if (HeatMode)
    ShowHeatFigures(*this, dtv, dtv.RawToTemperature(st.RawAvg), static_cast<double>(st.Count));

  if (m.FSigmaMode) {
    const double deviation = RegionRawDeviation(dtv, area.Rect(), ArrayType, st.RawAvg);
    const double shown = ShownDeviation(deviation, st.RawMin, st.RawMax, dtv.FHeader.Scale);
    FMeasure.PtsLabel->setText(QString::fromStdString(FloatToText(RoundHalfEven(shown * 100.0) / 100.0)));
  } else {
    FMeasure.PtsLabel->setText(QString::number(st.Count));
  }
}

void TCalidarix::CountFreeArray(const TPolygon &polygon) {
  if (!CurrentDTV || polygon.size() < 3 || FPolygonDrawing)
    return;
  const TDTV &dtv = *CurrentDTV;
  const TStatisticsSettings settings = CurrentStatisticsSettings(dtv);
  const TRegionStatistics st = CountPolygon(dtv, polygon, settings);
  FMeasure.FAreaRawMin = st.RawMin;
  FMeasure.FAreaRawMax = st.RawMax;
  FMeasure.FAreaRawAvg = st.RawAvg;
  FMeasure.MinLabel->setText(ShortText(dtv.RawToTemperature(st.RawMin)));
  FMeasure.MaxLabel->setText(ShortText(dtv.RawToTemperature(st.RawMax)));
  FMeasure.AvgLabel->setText(FMeasure.FAvgShowsSpan
                                 ? ShortText((st.RawMax - st.RawMin) * static_cast<double>(dtv.FHeader.Scale))
                                 : ShortText(dtv.RawToTemperature(st.RawAvg)));
  FMeasure.PtsLabel->setText(QString::number(st.Count));
  if (settings.SigmaRefSet) {
    FMeasure.SigmaRefMeanSquare = st.SigmaMeanSquare;
    FMeasure.SigmaRefRms = st.SigmaRms;
  }
  if (HeatMode)
    ShowHeatFigures(*this, dtv, dtv.RawToTemperature(st.RawAvg), static_cast<double>(st.Count));
}

void TCalidarix::CountIso(const TRect &rect) {
  FMeasure.AIsoLabel->clear();
  if (!CurrentDTV)
    return;
  const TDTV &dtv = *CurrentDTV;
  const bool allZero = rect.Left == 0 && rect.Top == 0 && rect.Right == 0 && rect.Bottom == 0;
  if (dtv.isIso && !allZero)
    FMeasure.FIsoShare = IsoShare(dtv, rect, dtv.IsoBottom, dtv.IsoTop);
  FMeasure.AIsoLabel->setText(ShortText(FMeasure.FIsoShare) + QStringLiteral("%"));
}

void TCalidarix::CountArrayAlt(const TDTV &dtv, const TRect &rect) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
    return;
  const TRegionStatistics st =
      calidarix::CountRegionAlt(dtv, rect, ArrayType, ArrayStatistic, CurrentStatisticsSettings(dtv));
  FMeasure.FAreaRawMin = st.RawMin;
  FMeasure.FAreaRawMax = st.RawMax;
  FMeasure.FAreaRawAvg = st.RawAvg;
  if (st.Count > 0) {
    FMeasure.FAreaMinPos = st.MinPos;
    FMeasure.FAreaMaxPos = st.MaxPos;
  }
  if (ArrayStatistic == 4) {
    FMeasure.AreaRIn = st.RIn;
    FMeasure.AreaQIn = st.QIn;
  }
  if (ArrayStatistic == 5) {
    FMeasure.AreaROut = st.ROut;
    FMeasure.AreaQOut = st.QOut;
  }
}

void TCalidarix::UpdateImageStatsLabels() {
  if (!CurrentDTV)
    return;
  ShowFrameStatistics(*CurrentDTV);
}

void TCalidarix::ShowFrameStatistics(const TDTV &dtv) {
  const double lo = dtv.MinTemperature();
  const double hi = dtv.MaxTemperature();
  FMeasure.MinLabel->setText(FrameFigureText(lo));
  FMeasure.MaxLabel->setText(FrameFigureText(hi));
  FMeasure.AvgLabel->setText(
      FrameFigureText(FMeasure.FAvgShowsSpan ? hi - lo : dtv.RawToTemperature(dtv.FRawMean)));
  // The pixels the statistics counted: a picture whose raw 0 means no data counts only the others.
  FMeasure.PtsLabel->setText(QString::number(dtv.FRawCount));
  if (HeatMode)
    ShowHeatFigures(*this, dtv, dtv.RawToTemperature(dtv.FRawMean), static_cast<double>(dtv.FRawCount));
  // Without an area the share is the whole frame's, like the other labels; without the band there is
  // no share to show.
  if (dtv.isIso && dtv.Width() > 0 && dtv.Height() > 0) {
    FMeasure.FIsoShare =
        IsoShare(dtv, TRect{0, 0, dtv.Width() - 1, dtv.Height() - 1}, dtv.IsoBottom, dtv.IsoTop);
    FMeasure.AIsoLabel->setText(ShortText(FMeasure.FIsoShare) + QStringLiteral("%"));
  } else {
    FMeasure.AIsoLabel->clear();
  }
}

void TCalidarix::RefreshAreaStatistics() {
  if (!CurrentDTV)
    return;
  TAreaRecord &area = FMarkers.FCurrentArea;
  if (!area.IsEmpty()) {
    if (!FMarkers.FFreePolygon.empty()) {
      CountFreeArray(FMarkers.FFreePolygon);
      CountIso(area.Rect());
      CountArray(area, true);
    } else {
      CountArray(area, true);
      CountIso(area.Rect());
    }
    return;
  }
  // The frame may have changed since its statistics were last taken.
  CurrentDTV->UpdateStatistics();
  UpdateImageStatsLabels();
}

} // namespace calidarix
