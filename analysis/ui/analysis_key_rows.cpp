// The key rows of the measurement's commands: point and area markers and their labels, the graph windows,
// the value entries, corrections, the relief view, the angle tool, the grid and the row alignment.

#include "mainwindow/ui/key_rows.h"
#include "mainwindow/ui/main_window.h"
#include "thermogram/thermogram_globals.h"

#include <QTimer>
#include <QToolButton>

namespace calidarix {

std::span<const KeyCommandRow> AnalysisKeyRows() {
  using P = const TKeyPress &;
  using W = KeyWhen;
  constexpr KeyTable A = KeyTable::KeyDown;
  constexpr KeyTable B = KeyTable::SysKeyDown;
  static const KeyCommandRow rows[] = {
      // ---- Key-down without Alt ----
      {A, 14, W::PointsExist, "Backspace",
       [](TCalidarix &w, P) {
         w.FMarkers.FPoints.pop_back();
         w.ImagePBPaint(&w);
       }},
      {A, 18, W::Always, "E", [](TCalidarix &w, P) { w.EmissivityActionExecute(); }},
      {A, 21, W::Always, "Y",
       [](TCalidarix &w, P) {
         FixedLevelShift = false;
         w.ValueEntryKey(w.FFocusTool ? 5 : 6);
       }},
      {A, 34, W::Always, "G", [](TCalidarix &w, P) { w.GraphSBClick(); }},
      {A, 35, W::Always, "H", [](TCalidarix &w, P) { w.HistogramSBClick(); }},
      {A, 36, W::Always, "J", [](TCalidarix &w, P) { w.TimeGraphSBClick(); }},
      {A, 44, W::Ctrl, "Ctrl+Z", [](TCalidarix &w, P) { w.SaveSelectionRect(); }},
      // N lets go of Ctrl first: with Ctrl held too it toggles the relief, never the OpenGL view.
      {A, 49, W::Always, "N",
       [](TCalidarix &w, P) {
         w.SetCtrlDown(false);
         if (w.FMeasure.View3dSB->isCheckable())
           w.FMeasure.View3dSB->toggle();
         w.View3DSBClick(false);
       }},
      {A, 53, W::Always, "/", [](TCalidarix &w, P) { w.StoreGraphProfiles(); }},
      // Home without areas has nothing to move.
      {A, 71, W::Always, "Home",
       [](TCalidarix &w, P) {
         if (w.FMarkers.FAreas.empty())
           return;
         TAreaRecord &area = w.FMarkers.FAreas.back();
         area.Direction = static_cast<std::uint8_t>((area.Direction + 1) % 4);
         w.ImagePBPaint(&w);
       }},
      {A, 82, W::PointsExist, "Ins",
       [](TCalidarix &w, P) {
         TPointRecord &point = w.FMarkers.FPoints.back();
         point.Direction = static_cast<std::uint8_t>((point.Direction + 1) % 4);
         w.ImagePBPaint(&w);
       }},

      // ---- Key-down with Alt ----
      {B, 14, W::AreasExist, "Alt+Backspace",
       [](TCalidarix &w, P) {
         w.FMarkers.FAreas.pop_back();
         w.ImagePBPaint(&w);
       }},
      {B, 18, W::Always, "Alt+E", [](TCalidarix &w, P) { w.RealTemperatureActionExecute(); }},
      {B, 19, W::ScanAreaSelected, "Alt+R", [](TCalidarix &w, P) { w.ValueEntryKey(3); }},
      {B, 21, W::Always, "Alt+Y",
       [](TCalidarix &w, P) {
         FixedLevelShift = true;
         w.ValueEntryKey(1);
       }},
      {B, 22, W::Always, "Alt+U",
       [](TCalidarix &w, P) {
         RowEditIndex = 1;
         RowEditMode = true;
         w.ImagePBPaint(&w);
       }},
      {B, 30, W::Always, "Alt+A",
       [](TCalidarix &w, P) {
         w.FMeasure.FAngleTool = !w.FMeasure.FAngleTool;
         if (w.FMeasure.FAngleTool) {
           w.FMeasure.Gesture.FAnglePos = TPoint{0, 0};
           w.FMeasure.Gesture.FAngleArms = {0, 90};
         }
         w.ImagePBPaint(&w);
       }},
      {B, 31, W::FilmOfTwoFrames, "Alt+S",
       [](TCalidarix &w, P) {
         if (!CurrentDTV)
           return;
         const int frame = CurrentDTV->FFrameIndex;
         w.OpenValue2Panel(2, QStringLiteral("F1:"), QStringLiteral("F2:"), QString::number(frame),
                           QString::number(frame + 1));
       }},
      {B, 44, W::Always, "Alt+Z", [](TCalidarix &w, P) { w.RestoreSelectionRect(); }},
      {B, 48, W::Always, "Alt+B", [](TCalidarix &w, P) { w.NoiseVsReference(); }},
      {B, 49, W::Always, "Alt+N",
       [](TCalidarix &w, P) {
         w.FMeasure.GridOverlay = !w.FMeasure.GridOverlay;
         w.FMeasure.Gesture.FGridOffset = TPoint{0, 0};
         w.FMeasure.Gesture.FGridStep = 32;
         w.ImagePBPaint(&w);
       }},
  };
  return rows;
}

} // namespace calidarix
