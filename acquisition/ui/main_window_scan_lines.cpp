// Scan lines, strips and sweeps in the main window: WM_SCANLINE as each line of a frame arrives (the
// progress of a timed frame, the shaker's head swings, the live line profile) and the wait of a
// strip frame for its blind step.

#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_state.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "analysis/graph_data.h"
#include "analysis/ui/graph_form.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "mainwindow/ui/paint_boxes.h"
#include "platform/numbers.h"
#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <span>

namespace calidarix {

namespace {

// Where a received line lies on the screen in the view shown now.
QRect ReceivedLineScreenBox(const TCalidarix &window, const TAcquisitionState::ReceivedLine &line) {
  const std::int32_t left = window.GetScreenX(0);
  const std::int32_t top = window.GetScreenY(line.Top);
  return QRect(left, top, window.GetScreenX(line.Pixels.width()) - left,
               window.GetScreenY(line.Bottom) - top);
}

// The line's values, no more than the frame is wide.
std::span<const std::uint16_t> LineValues(const TScanLineCopy &copy) {
  const std::size_t width =
      std::min(copy.Values.size(), static_cast<std::size_t>(std::max(0, ScanUnit.FrameWidth)));
  return {copy.Values.data(), width};
}

} // namespace

void TCalidarix::ScanLineMessage(const Message &message) {
  if (!Scan || message.LParam != Scan->AsLParam())
    return;
  Scan->LineMessageTaken();
  TAcquisitionState &a = FAcquisition;
  a.ScanLineNumber = static_cast<std::int32_t>(message.WParam);
  const std::int32_t line = a.ScanLineNumber;
  const bool progressive = a.Menu.ProgressiveScan->isChecked();
  const bool counting = ScanRequests.FrameTimingOn.Get() && JobProgress().Showing();
  const bool profiled = FMeasure.FGraphShown &&
                        (ScanUnit.Speed == 0 || ScanUnit.Sectors == kLineModeSectors) &&
                        !ScanRequests.SuppressLineMessages.Get();
  // The thread keeps copies of the last lines it posted, this message's among them; the line is copied
  // once, and only for a use that reads it.
  const TScanLineCopy copy = progressive || counting || profiled ? Scan->LineCopy(line) : TScanLineCopy{};
  if (progressive)
    ShowScanLine(line, copy);
  if (counting) {
    // Of the frame being received, as the thread noted it with the line: the frame handed over last is
    // the short line-mode shot before the sweep, not the timed frame these lines belong to. A line whose
    // copy went is left out: its frame's height is not known any more.
    if (copy.Line == line && copy.FrameHeight > 0)
      JobProgress().SetProgress(TruncToInt32(static_cast<double>(line) / copy.FrameHeight * 100.0));
  }
  if (a.Menu.ButterShaker->isChecked())
    if (const std::optional<std::int32_t> target = ShakerTarget(line);
        target && QorHead && ScanRequests.HeadConnected.Get())
      QorHead->TrackTo(*target, 0);
  if (profiled) {
    ScanRequests.SuppressLineMessages.Set(true);
    // The line just received becomes the thermo profile's only profile (the graph's last slot stays
    // empty, as it always is), so the window follows the scanner's line as it sweeps.
    TProfile profile;
    for (const double v : LiveLineProfile(LineValues(copy), SpikeRepairOn))
      profile.push_back(static_cast<float>(v));
    if (GraphForm) {
      const bool shown = profile.size() > 1;
      GraphForm->FProfiles = {std::move(profile), TProfile()};
      if (shown) {
        GraphForm->UpdateRange();
        GraphForm->GraphPBPaint();
      }
    }
    ScanRequests.SuppressLineMessages.Set(false);
  }
}

void TCalidarix::ShowScanLineBMP(std::int32_t lineNo) {
  if (Scan)
    ShowScanLine(lineNo, Scan->LineCopy(lineNo));
}

void TCalidarix::ShowScanLine(std::int32_t lineNo, const TScanLineCopy &copy) {
  if (!CurrentDTV || !ImagePB || ImagePB->Picture.isNull())
    return;
  // A line the thread no longer keeps is not shown.
  if (copy.Line != lineNo || copy.Values.empty())
    return;
  const std::span<const std::uint16_t> line = LineValues(copy);
  const std::size_t width = line.size();
  const TAreaRecord &area = FMarkers.FCurrentArea;
  const bool whole = area.IsEmpty();
  const TScanLineColours row = ScanLineColours(line, ScanUnit.SignalLut, *CurrentDTV, whole ? 0 : area.Left,
                                               whole ? static_cast<std::int32_t>(width) - 1 : area.Right);
  QImage pixels(static_cast<int>(width), 1, QImage::Format_RGB32);
  for (std::size_t x = 0; x < width; ++x)
    pixels.setPixel(static_cast<int>(x), 0, qRgb(row.Colours[x].R, row.Colours[x].G, row.Colours[x].B));
  // The line is kept with the image rows it covers; the paint stretches it over them as the view
  // shows them then.
  const std::int32_t k = ScanLineDisplayRows(ScanUnit.Speed, ScanUnit.Sectors);
  TAcquisitionState::ReceivedLine &kept = FAcquisition.ReceivedLines[lineNo];
  kept = {lineNo * k, (lineNo + 1) * k, pixels};
  if (const QRect box = ReceivedLineScreenBox(*this, kept); box.isValid())
    ImagePB->update(box);
  const std::optional<std::int32_t> noise = LineNoiseFigure(row.NoiseSum);
  Progress &progress = JobProgress();
  if (noise && progress.Showing()) {
    progress.RaiseMaximum(*noise);
    progress.SetProgress(*noise);
  }
}

void TCalidarix::DrawReceivedScanLines(QPainter &painter) {
  if (!CurrentDTV)
    return;
  for (const auto &[lineNo, line] : FAcquisition.ReceivedLines)
    if (const QRect box = ReceivedLineScreenBox(*this, line); box.isValid())
      painter.drawImage(box, line.Pixels);
}

bool TCalidarix::WaitForStripStep6() {
  TAcquisitionState &a = FAcquisition;
  // The head's step message, taken inside this wait, moves the strip on and leaves the references of
  // its frame. The strip frame may be taken before the thread has moved the strip from step 4 to 5: it
  // waits for both.
  a.StripWaiting = true;
  a.StripBlindReferences.reset();
  QElapsedTimer waited;
  waited.start();
  while (ScanRequests.StripStep.Get() < 6 && ScanRequests.StripScanning.Get()) {
    if (!AcquisitionRunning() || waited.elapsed() > a.StripWaitMs) {
      // The strip frame goes the way of a lost frame. The strip ends here, so that a step message that
      // comes after all cannot have the picture shown then saved as the strip.
      HeadNotice(QStringLiteral(
          "Strip: the blind step did not come; the strip frame is dropped and nothing is saved"));
      ScanRequests.StripScanning.Set(false);
      break;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  a.StripWaiting = false;
  return ScanRequests.StripStep.Get() >= 6 && ScanRequests.StripScanning.Get();
}

} // namespace calidarix
