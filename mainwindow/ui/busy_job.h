#pragma once
// A job that waits with the window alive (it lets the event loop run: the film join, the film
// processing, the folder conversions, the stitching and the merge of scans) makes the window busy while
// it runs. So does a command that acts on the thermogram shown after its dialogs and boxes (Save As,
// Delete, Save Picture, the failure box of a save): their modal loops let the event loop run too. Every
// command that could run inside such a wait and would touch what the job works on asks
// TCalidarix::RefusedWhileBusy first; while a job runs the command does nothing and says why over the
// image. The camera's frames wait meanwhile, and the window takes them once the last job has ended; a
// request of the database program waits as well, and runs then.

#include <QString>

namespace calidarix {

class TCalidarix;

// What the view does while a job holds the window.
enum class TJobView {
  // The job loads its own work into the thermogram as it goes (a join, a merge): the screen keeps the
  // last picture shown until the job has ended.
  Frozen,
  // A command waits on its dialogs and boxes, and then shows its own outcome (the frame left after a
  // deletion, the film written): the view follows the thermogram as at any other time.
  Live,
};

// Marks the window busy with a job for as long as it lives. Jobs may nest; the outer one stays
// named, and says what the view does, until it ends.
class TBusyJob {
public:
  TBusyJob(TCalidarix &window, const QString &job, TJobView view = TJobView::Frozen);
  ~TBusyJob();
  TBusyJob(const TBusyJob &) = delete;
  TBusyJob &operator=(const TBusyJob &) = delete;

private:
  TCalidarix &FWindow;
  QString FPrevious;
  TJobView FPreviousView;
};

} // namespace calidarix
