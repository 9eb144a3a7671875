#include "mainwindow/ui/busy_job.h"

#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"

namespace calidarix {

TBusyJob::TBusyJob(TCalidarix &window, const QString &job) : FWindow(window), FPrevious(window.FBusyJob) {
  if (FPrevious.isEmpty())
    FWindow.FBusyJob = job;
}

TBusyJob::~TBusyJob() {
  FWindow.FBusyJob = FPrevious;
  // The camera's frames and results left waiting while the job held the window are taken now.
  if (FWindow.FBusyJob.isEmpty())
    FWindow.TakeFramesLeftByAJob();
}

bool TCalidarix::RefusedWhileBusy(const QString &command) {
  // The film export of Save Picture works on the thermogram between its frames as a job does, though it
  // lets the view show them: a frame deleted or another file opened meanwhile would shift or replace the
  // frames still to be written under their numbers.
  const QString job = !FBusyJob.isEmpty()        ? FBusyJob
                      : FExportState.FExportBusy ? QStringLiteral("the picture export")
                                                 : QString();
  if (job.isEmpty())
    return false;
  const QString text = command + QStringLiteral(": not now, ") + job + QStringLiteral(" is running");
  if (logger)
    logger->AppendLine(text);
  FStatusNotice = text;
  if (ImagePB)
    ImagePB->update();
  return true;
}

} // namespace calidarix
