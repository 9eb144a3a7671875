// The key rows of the head's commands: panoramas and strips while a scan runs, the centre cross's reset
// and the release of a jogging arrow, and merging the frames of a scan.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "head/head_frame.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "mainwindow/ui/key_rows.h"
#include "mainwindow/ui/main_window.h"
#include "platform/scancodes.h"

#include <QToolButton>

namespace calidarix {

std::span<const KeyCommandRow> HeadKeyRows() {
  using P = const TKeyPress &;
  using W = KeyWhen;
  constexpr KeyTable A = KeyTable::KeyDown;
  constexpr KeyTable B = KeyTable::SysKeyDown;
  constexpr KeyTable C = KeyTable::KeyUp;
  static const KeyCommandRow rows[] = {
      // ---- Key-down without Alt ----
      {A, 25, W::ScanRuns, "P", [](TCalidarix &w, P) { w.PanoPanelClick(); }},
      {A, 28, W::CenterCrossShown, "Enter",
       [](TCalidarix &w, P) {
         CenterCross = false;
         w.FKeys.FJogKeys = 0;
         w.ImagePBPaint(&w);
         if (QorHead)
           QorHead->SendCommand(QorCmdReset, true);
       }},
      {A, 31, W::ScanRuns, "S",
       [](TCalidarix &w, P) {
         if (ScanRequests.HeadConnected.Get())
           w.Strip1Click();
       }},
      // Ctrl+F lets go of Ctrl. In a line scan the frame is asked for, and merged once it is taken.
      {A, 33, W::Ctrl, "Ctrl+F",
       [](TCalidarix &w, P) {
         w.FKeys.FCtrlDown = false;
         if (AcquisitionRunning() && ScanUnit.Speed == 0) {
           w.FAcquisition.FMergeScansPending = true;
           QToolButton *frame = w.FAcquisition.FrameSB;
           if (frame->isCheckable())
             frame->setChecked(true);
           return w.FrameSBClick();
         }
         w.MergeMultiScan();
       }},

      // ---- Key-down with Alt ----
      {B, 31, W::ScanRuns, "Alt+S", [](TCalidarix &w, P) { w.Strip1Click(); }},

      // ---- Key-up ----
      {C, 72, W::CenterCrossShown, "Up", [](TCalidarix &w, P) { w.JogKeyUp(kScanUp); }},
      {C, 75, W::CenterCrossShown, "Left", [](TCalidarix &w, P) { w.JogKeyUp(kScanLeft); }},
      {C, 77, W::CenterCrossShown, "Right", [](TCalidarix &w, P) { w.JogKeyUp(kScanRight); }},
      {C, 80, W::CenterCrossShown, "Down", [](TCalidarix &w, P) { w.JogKeyUp(kScanDown); }},
  };
  return rows;
}

} // namespace calidarix
