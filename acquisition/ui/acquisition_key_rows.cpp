// The key rows of the camera's commands: the frame button, the laser, the line sweep, Scan, the scan
// geometry set, summation, the calibration bands, the fixed line and Space while a scan runs.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "mainwindow/ui/key_rows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/shell_services.h"
#include "thermogram/thermogram_globals.h"

#include <QToolButton>

namespace calidarix {

std::span<const KeyCommandRow> AcquisitionKeyRows() {
  using P = const TKeyPress &;
  using W = KeyWhen;
  constexpr KeyTable A = KeyTable::KeyDown;
  constexpr KeyTable B = KeyTable::SysKeyDown;
  static const KeyCommandRow rows[] = {
      // ---- Key-down without Alt ----
      {A, 33, W::NotCtrl, "F",
       [](TCalidarix &w, P) {
         QToolButton *frame = w.FAcquisition.FrameSB;
         if (frame->isCheckable())
           frame->toggle();
         w.FrameSBClick();
       }},
      {A, 57, W::ScanRuns, "Space",
       [](TCalidarix &w, P) {
         if (ScanRequests.PanByFramesActive.Get()) {
           w.FAcquisition.PanoPaused = !w.FAcquisition.PanoPaused;
           return;
         }
         // The save of F2, leaving the thumbnails as they are.
         w.SaveKey(true, false);
       }},
      {A, 59, W::ScanRuns, "F1",
       [](TCalidarix &, P) { ScanRequests.LaserOn.Set(!ScanRequests.LaserOn.Get()); }},
      // In line mode the sweep starts with the next frame, unless one is asked for or timing runs.
      {A, 62, W::ScanRuns, "F4",
       [](TCalidarix &, P) {
         if (ScanUnit.Sectors == kLineModeSectors && !ScanRequests.LineModeTimingRequest.Get() &&
             !ScanRequests.FrameTimingOn.Get()) {
           ScanRequests.LineModeShotRequest.Set(false);
           ScanRequests.LineModeTimingRequest.Set(true);
         }
       }},
      {A, 63, W::CameraTypeSet, "F5",
       [](TCalidarix &w, P) {
         w.CameraServiceCommand(w.Services().acquisition->ScanSBClick(), QStringLiteral("Scan [F5]"));
       }},
      {A, 64, W::ScanRuns, "F6", [](TCalidarix &w, P) { w.SwapScanSetKey(); }},
      {A, 65, W::ScanRuns, "F7",
       [](TCalidarix &w, P) {
         if (!CurrentDTV)
           return;
         TDTV &dtv = *CurrentDTV;
         if (dtv.FSumming) {
           dtv.FSumming = false;
           dtv.FSumDone = 0;
           return;
         }
         w.ValueEntryKey(4);
       }},
      {A, 71, W::DualBandCamera, "Home", [](TCalidarix &w, P) { w.CalibrationBandKey(0); }},
      {A, 79, W::DualBandCamera, "End", [](TCalidarix &w, P) { w.CalibrationBandKey(1); }},

      // ---- Key-down with Alt ----
      {B, 88, W::ScanIdleForCommand, "Alt+F12", [](TCalidarix &w, P) { w.FixedLineFromMouseKey(); }},
  };
  return rows;
}

} // namespace calidarix
