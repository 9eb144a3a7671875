#pragma once
// What the main window keeps about the waits of its commands and jobs: the view while a job holds the
// window, a request of the database program that came meanwhile, and the failure of a save that the
// camera asked for, told once.

#include "mainwindow/ui/busy_job.h"

#include <QString>

namespace calidarix {

struct TWaitsState {
  // What the view does while the job named in FBusyJob holds the window.
  TJobView BusyJobView = TJobView::Frozen;
  // The database program asked for a file while a job held the window: the request runs once the last
  // job has ended, from the event loop, outside the command that held it.
  bool SiblingOpenDeferred = false;
  // A camera frame is being handled: a save it leads to (the alarm's, a marked frame's, the end of a
  // summation or of a sweep, a panorama cell's) is the camera's, not the user's.
  bool HandlingFrame = false;
  // The reason of the last failed save that a box told; the camera's saves that fail again for it are
  // logged and counted, not boxed, until a save succeeds or fails for another reason.
  QString SaveFailureTold;
  int SaveFailuresSinceTold = 0;
};

} // namespace calidarix
