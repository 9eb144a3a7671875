// The view that a re-stitch of the last panorama keeps when the stitched picture is loaded.

#include "head/ui/qor_ctrl.h"
#include "mainwindow/ui/main_window.h"

namespace calidarix {

bool TCalidarix::RestitchKeepsView() const {
  // Once the head control form has stitched, a re-stitch from it is a correction of the same picture:
  // the user goes on looking at the place they were looking at.
  return FHeadState.RestitchPending && QorCtrl && !QorCtrl->FFromSettings;
}

} // namespace calidarix
