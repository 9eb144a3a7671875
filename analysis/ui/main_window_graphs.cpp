// The main window's side of the graph windows: showing and docking them, filling their data from the
// thermogram shown (analysis/graph_data.h), the view update's step for them, their part of the mouse
// gestures on the image, and their panes in the composite snapshot.

#include "mainwindow/ui/main_window.h"

#include "analysis/graph_data.h"
#include "analysis/graph_docking.h"
#include "analysis/region_statistics.h"
#include "analysis/ui/graph_form.h"
#include "mainwindow/ui/window_placement.h"
#include "platform/messages.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QScreen>
#include <QToolButton>

#include <tuple>
#include <utility>

namespace calidarix {

namespace {

QToolButton *GraphButton(const TCalidarix &w, int tag) {
  const TMeasureState &m = w.FMeasure;
  return tag == 0 ? m.GraphSB : tag == 1 ? m.TimeGraphSB : m.HistogramSB;
}

TGraphForm *FormOf(int tag) {
  return tag == 0 ? GraphForm : tag == 1 ? TimeProfileForm : HistogramForm;
}

void RepaintAll(TGraphForm *form) {
  form->GraphPBPaint();
  form->ScalePBPaint();
  form->PalPBPaint();
}

// The live profile of a window (its slot 0), keeping the slots the window always has.
void SetLiveProfile(TGraphForm &form, TProfile profile) {
  if (form.FProfiles.size() < 2)
    form.FProfiles.resize(2);
  form.FProfiles[0] = std::move(profile);
}

// ---- Showing and hiding ----

bool &ShownFlag(TCalidarix &w, int tag) {
  return tag == 0   ? w.FMeasure.FGraphShown
         : tag == 1 ? w.FMeasure.FTimeGraphShown
                    : w.FMeasure.FHistogramShown;
}

// The graphs shown, by the side of the main window they take.
TGraphDock DockOf(const TCalidarix &w) {
  return TGraphDock{w.FMeasure.FGraphShown || w.FMeasure.FHistogramShown,
                    w.FMeasure.FTimeGraphShown || w.FMeasure.FHistogramShown, w.FMeasure.FGraphHeight,
                    w.FMeasure.FTimeGraphWidth};
}

// The screen the main window docks its graphs on. Full screen covers the whole screen, the desktop's
// panels included; otherwise the window keeps to the room they leave.
QRect DockingScreen(const TCalidarix &w) {
  const QScreen *screen = w.screen();
  if (!screen)
    return QRect(0, 0, 1280, 1024);
  return w.FullScreenOn ? screen->geometry() : screen->availableGeometry();
}

bool FillsTheScreen(const TCalidarix &w) {
  return w.isMaximized() || w.isFullScreen() || w.FullScreenOn;
}

// The main window beside the graphs shown. A window that filled the screen shares that area with them
// and, when the last one has gone, gets its bounds and its state back; being at the screen's corner
// does not say it filled the screen: a window of any size may sit there.
void PlaceBesideGraphs(TCalidarix &w) {
  // A full screen that ended meanwhile gave the window its bounds from before.
  if (w.FFilledScreenBeforeGraphs && w.FFilledScreenBeforeGraphs->FullScreen && !w.FullScreenOn)
    w.FFilledScreenBeforeGraphs.reset();
  if (!w.FFilledScreenBeforeGraphs) {
    PlaceWindowFrame(&w, RoomForGraphs(WindowFrame(w), DockingScreen(w), DockOf(w)));
    return;
  }
  const TGraphDock dock = DockOf(w);
  if (dock.Below || dock.Right) {
    PlaceWindowFrame(&w, FilledBesideGraphs(w.FFilledScreenBeforeGraphs->Frame, dock));
    return;
  }
  const TCalidarix::TScreenFill fill = *w.FFilledScreenBeforeGraphs;
  w.FFilledScreenBeforeGraphs.reset();
  RestoreWindow(&w, fill.Bounds, fill.State, fill.Normal);
}

void ToggleGraphWindow(TCalidarix &w, int tag) {
  TGraphForm *form = FormOf(tag);
  QToolButton *button = GraphButton(w, tag);
  bool &shown = ShownFlag(w, tag);
  if (!form || !CurrentDTV) {
    if (button)
      button->setChecked(false);
    w.NotAvailable(QStringLiteral("Graph window"));
    return;
  }
  if (shown) {
    if (button)
      button->setChecked(false);
    shown = false;
    form->hide();
    if (w.FFilledScreenBeforeGraphs)
      PlaceBesideGraphs(w);
    w.ImagePB->update();
    return;
  }

  // A window that fills the screen (and did not give room to a graph already) shares it from now on.
  if (FillsTheScreen(w) && !(w.FullScreenOn && w.FFilledScreenBeforeGraphs)) {
    const QRect frame = WindowFrame(w).intersected(DockingScreen(w));
    // The bounds before the window was maximised: those it was last given back, else Qt's.
    const QRect kept = KeptNormalBounds(w);
    w.FFilledScreenBeforeGraphs = TCalidarix::TScreenFill{
        w.geometry(), frame, w.windowState(), w.FullScreenOn, kept.isValid() ? kept : w.normalGeometry()};
    if (w.isMaximized() || w.isFullScreen())
      w.showNormal();
  }
  if (button)
    button->setChecked(true);
  shown = true;
  TDTV &dtv = *CurrentDTV;
  if (tag == 0)
    form->SetRange(FullRawRange(dtv));
  if (tag == 1)
    form->SetRange(TimeProfileRange(TimeProfileSourceOf(dtv)));
  PlaceBesideGraphs(w);
  if (tag == 2) {
    const TAreaRecord &area = w.FMarkers.FCurrentArea;
    w.BuildHistogram(area.IsEmpty() ? TRect{0, 0, dtv.Width(), dtv.Height()} : area.Rect());
  }
  // The window lays itself out again, which also docks the graph windows beside it.
  if (!PostMessage(w.FPublishedHandle, WM_SIZE, 0, 0)) {
    Message size{WM_SIZE, 0, 0, 0};
    w.WndProc(size);
  }
  w.DockCompanionWindows(false);
  RepaintAll(form);
  form->show();
  w.activateWindow();
  w.ImagePB->update();
}

} // namespace

void TCalidarix::GraphSBClick() {
  ToggleGraphWindow(*this, 0);
}

void TCalidarix::TimeGraphSBClick() {
  ToggleGraphWindow(*this, 1);
}

void TCalidarix::HistogramSBClick() {
  ToggleGraphWindow(*this, 2);
}

void TCalidarix::GraphFormClosed(int tag) {
  if (tag < 0 || tag > 2)
    return;
  if (QToolButton *button = GraphButton(*this, tag))
    button->setChecked(false);
  bool &shown = ShownFlag(*this, tag);
  // A window hidden by the main window's own command has given the room back already.
  if (shown) {
    shown = false;
    if (FFilledScreenBeforeGraphs)
      PlaceBesideGraphs(*this);
  }
  ImagePB->update();
}

void TCalidarix::BuildGraphControls() {
  // Tag order: thermo profile, time profile, histogram; the button and the Tools item of each.
  const TMeasureState &m = FMeasure;
  const std::tuple<QToolButton *, QAction *, void (TCalidarix::*)()> commands[] = {
      {m.GraphSB, m.Menu.ThermoProfile1, &TCalidarix::GraphSBClick},
      {m.TimeGraphSB, m.Menu.TimeProfile1, &TCalidarix::TimeGraphSBClick},
      {m.HistogramSB, m.Menu.Histogram1, &TCalidarix::HistogramSBClick},
  };
  for (auto [button, item, command] : commands) {
    button->setCheckable(true);
    connect(button, &QToolButton::clicked, this, command);
    connect(item, &QAction::triggered, this, command);
  }
}

// ---- Data ----

void TCalidarix::BuildThermoProfile(const TLineRecord &line) {
  if (!GraphForm || !CurrentDTV)
    return;
  TProfile profile = ThermoProfile(*CurrentDTV, line);
  if (profile.empty())
    return; // a line of no length keeps the profile shown
  SetLiveProfile(*GraphForm, std::move(profile));
  GraphForm->SetRange(FullRawRange(*CurrentDTV));
}

void TCalidarix::BuildTimeProfile(const TRect &region) {
  if (!TimeProfileForm || !CurrentDTV)
    return;
  TTimeProfile profile = RegionTimeProfile(TimeProfileSourceOf(*CurrentDTV), region, ArrayStatistic);
  if (profile.Built) {
    if (profile.Slots.size() > 1)
      TimeProfileForm->FProfiles = std::move(profile.Slots);
    else
      SetLiveProfile(*TimeProfileForm, std::move(profile.Slots[0]));
  }
  TimeProfileForm->SetRange(profile.Range);
  if (!profile.Problem.isEmpty())
    GraphNotice(profile.Problem);
}

void TCalidarix::BuildPointTimeProfile(std::int32_t x, std::int32_t y) {
  if (!TimeProfileForm || !CurrentDTV)
    return;
  TTimeProfile profile = PointTimeProfile(TimeProfileSourceOf(*CurrentDTV), x, y);
  if (!profile.Built)
    return;
  SetLiveProfile(*TimeProfileForm, std::move(profile.Slots[0]));
  TimeProfileForm->SetRange(profile.Range);
  if (!profile.Problem.isEmpty())
    GraphNotice(profile.Problem);
}

void TCalidarix::BuildHistogram(const TRect &region) {
  if (!HistogramForm || !CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  // The bins divide the range of the region's statistics; without an area those are taken of the whole
  // frame now, with its labels.
  const TAreaRecord &area = FMarkers.FCurrentArea;
  std::int32_t rawMin = 0;
  std::int32_t rawMax = 0;
  if (area.IsEmpty()) {
    FMarkers.FFrameArea.SetRect(TRect{0, 0, dtv.Width() - 1, dtv.Height() - 1});
    CountArray(FMarkers.FFrameArea, false);
    rawMin = FMeasure.FAreaRawMin;
    rawMax = FMeasure.FAreaRawMax;
  } else {
    // The selected area's own: the last statistics need not be its (the resolution ratio measures the
    // stored areas after it), and the labels keep whatever they show.
    const TRegionStatistics st =
        CountRegion(dtv, area.Rect(), ArrayType == 1, CurrentStatisticsSettings(dtv));
    rawMin = st.RawMin;
    rawMax = st.RawMax;
  }
  const THistogram histogram = RegionHistogram(dtv, region, rawMin, rawMax);
  SetLiveProfile(*HistogramForm, histogram.Counts);
  HistogramForm->UpdateRange();
  HistogramForm->FLowLimitTemp = histogram.LowLimitTemp;
  HistogramForm->FHighLimitTemp = histogram.HighLimitTemp;
}

void TCalidarix::GraphNotice(const QString &text) {
  if (text == FMeasure.FLastGraphNotice)
    return;
  FMeasure.FLastGraphNotice = text;
  ShowViewNotice(text);
}

// ---- The view update ----

void TCalidarix::RefreshGraphWindows(bool reload) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  if (reload) {
    FMeasure.FLastGraphNotice.clear();
    // A live curve is that of the line, area or pixel of the file left behind, which the reload
    // dropped: no window shows it with this thermogram, shown now or later. The curves the user stored
    // go from the windows shown; a hidden window keeps what it holds until it is shown again.
    const std::pair<TGraphForm *, bool> windows[] = {{GraphForm, FMeasure.FGraphShown},
                                                     {TimeProfileForm, FMeasure.FTimeGraphShown},
                                                     {HistogramForm, FMeasure.FHistogramShown}};
    for (const auto &[form, shown] : windows)
      if (form) {
        form->ClearCurrentProfile();
        if (shown)
          form->ClearProfiles();
      }
  }
  if (FMeasure.FGraphShown && GraphForm) {
    GraphForm->SetRange(FullRawRange(dtv));
    BuildThermoProfile(FMarkers.FProfileLine);
    RepaintAll(GraphForm);
  }
  if (FMeasure.FTimeGraphShown && TimeProfileForm) {
    TimeProfileForm->SetRange(TimeProfileRange(TimeProfileSourceOf(dtv)));
    if (dtv.FFrameIndex == 1 && !FMarkers.FCurrentArea.IsEmpty())
      BuildTimeProfile(FMarkers.FCurrentArea.Rect());
    TimeProfileForm->FCursor = TPoint{dtv.FFrameIndex - 1, 0};
    RepaintAll(TimeProfileForm);
  }
  if (FMeasure.FHistogramShown && HistogramForm) {
    HistogramForm->SetRange(MakeRange(dtv.MinTemperature(), dtv.MaxTemperature()));
    const TAreaRecord &area = FMarkers.FCurrentArea;
    BuildHistogram(area.IsEmpty() ? TRect{0, 0, dtv.Width(), dtv.Height()} : area.Rect());
    RepaintAll(HistogramForm);
  }
}

void TCalidarix::PaintGraphScales() {
  if (FMeasure.FGraphShown && GraphForm)
    GraphForm->ScalePBPaint();
  if (FMeasure.FTimeGraphShown && TimeProfileForm)
    TimeProfileForm->ScalePBPaint();
}

void TCalidarix::ClearThermoProfiles() {
  if (!GraphForm)
    return;
  GraphForm->ClearCurrentProfile();
  GraphForm->ClearProfiles();
}

// ---- Mouse gestures on the image ----

void TCalidarix::CarryOutGraphGesture(const TGestureEffects &e) {
  if (!CurrentDTV)
    return;
  const TDTV &dtv = *CurrentDTV;
  const TRect wholeFrame{0, 0, dtv.Width(), dtv.Height()};
  if (e.Crop || e.ResetAll)
    for (TGraphForm *form : {GraphForm, TimeProfileForm})
      if (form) {
        form->ClearCurrentProfile();
        form->ClearProfiles();
      }
  if (e.StoreTimeProfile != 0 && FMeasure.FTimeGraphShown && TimeProfileForm)
    TimeProfileForm->StoreProfile(e.StoreTimeProfile);
  if (FMeasure.FGraphShown && GraphForm) {
    if (e.ProfileStarted) {
      GraphForm->FCursor = TPoint{0, 0};
      GraphForm->ClearCurrentProfile();
    }
    if (e.ProfileChanged) {
      // The builder sets the range the curve is drawn against; the scale must show the same.
      BuildThermoProfile(FMarkers.FProfileLine);
      GraphForm->GraphPBPaint();
      GraphForm->ScalePBPaint();
    }
    if (e.ProfileCleared)
      GraphForm->ClearCurrentProfile();
  }
  if (e.PixelTimeProfile && FMeasure.FTimeGraphShown && TimeProfileForm) {
    BuildPointTimeProfile(e.Pixel.X, e.Pixel.Y);
    TimeProfileForm->GraphPBPaint();
  }
  if (e.CountArea) {
    const TRect area = FMarkers.FCurrentArea.Rect();
    if (FMeasure.FTimeGraphShown && TimeProfileForm && dtv.FHeader.FrameCount > 1) {
      BuildTimeProfile(area);
      RepaintAll(TimeProfileForm);
    }
    if (FMeasure.FHistogramShown && HistogramForm) {
      BuildHistogram(area);
      RepaintAll(HistogramForm);
    }
  }
  if ((e.AreaTooSmall || e.AreaCleared) && FMeasure.FHistogramShown && HistogramForm) {
    BuildHistogram(wholeFrame);
    HistogramForm->GraphPBPaint();
    HistogramForm->ScalePBPaint();
  }
}

// ---- Snapshot panes ----

QImage TCalidarix::GraphPanePicture(TGraphPane pane, QSize size) {
  TGraphForm *form = pane == TGraphPane::ThermoProfile ? GraphForm : TimeProfileForm;
  return form ? form->Picture(size) : QImage();
}

// ---- Stored profiles ----

void TCalidarix::StoreGraphProfiles() {
  if (FMeasure.FGraphShown && GraphForm)
    GraphForm->StoreProfile(1);
  if (FMeasure.FHistogramShown && HistogramForm)
    HistogramForm->StoreProfile(1);
}

} // namespace calidarix
