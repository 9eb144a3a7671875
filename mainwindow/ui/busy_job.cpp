#include "mainwindow/ui/busy_job.h"

#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"

namespace calidarix {

TBusyJob::TBusyJob(TCalidarix &window, const QString &job, TJobView view)
    : FWindow(window), FPrevious(window.FBusyJob), FPreviousView(window.FWaits.BusyJobView) {
  if (FPrevious.isEmpty()) {
    FWindow.FBusyJob = job;
    FWindow.FWaits.BusyJobView = view;
  }
}

TBusyJob::~TBusyJob() {
  FWindow.FBusyJob = FPrevious;
  FWindow.FWaits.BusyJobView = FPreviousView;
  if (FWindow.FBusyJob.isEmpty())
    FWindow.AfterTheLastJob();
}

void TCalidarix::AfterTheLastJob() {
  // The camera's frames and results left waiting while the job held the window are taken now.
  TakeFramesLeftByAJob();
  // The database program's request runs from the event loop, once the command that held the window has
  // returned; a job that holds the window again by then keeps it waiting.
  if (FWaits.SiblingOpenDeferred)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!FWaits.SiblingOpenDeferred)
            return;
          FWaits.SiblingOpenDeferred = false;
          SiblingOpenRequest();
        },
        Qt::QueuedConnection);
}

bool TCalidarix::RefusedWhileBusy(const QString &command) {
  if (FBusyJob.isEmpty())
    return false;
  const QString text = command + QStringLiteral(": not now, ") + FBusyJob + QStringLiteral(" is running");
  if (logger)
    logger->AppendLine(text);
  FStatusNotice = text;
  if (ImagePB)
    ImagePB->update();
  return true;
}

} // namespace calidarix
