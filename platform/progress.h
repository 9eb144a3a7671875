#pragma once
// The one progress and cancel interface. Long jobs report to it: the film join, the folder conversions,
// film processing, stitching, strip scans and merging scans; while it is shown, the scan display puts a
// timed frame's lines or the progressive scan's noise figure in it. The progress window implements it,
// the main window hands it out (its progress window, or a silent one where there is none), and tests
// answer it without a window.
//
// Protocol of a job: optionally SetProgressPrefix; SetProgress(0); Show; for each step: do it,
// SetProgress, let pending events run (so a Cancel click is seen), stop when Cancelled(); then Hide.
// A job whose steps cannot stop halfway (merging scans) reports its steps and does not ask.

#include <QString>

namespace calidarix {

class Progress {
public:
  virtual ~Progress() = default;
  // The caption prefix of the next SetProgress; empty means "Progress". Hiding forgets it.
  virtual void SetProgressPrefix(const QString &prefix) = 0;
  virtual void SetProgress(int position) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // The user asked to stop since the last Show.
  virtual bool Cancelled() const = 0;
  // On the screen: what only follows a job that shows it (the scan display) moves it only then.
  virtual bool Showing() const { return false; }
  // Raises the top of the range to the given maximum when it is lower; hiding puts the top of 100 back.
  virtual void RaiseMaximum(int) {}
};

// Stands in for the progress window where there is none: shows nothing and never cancels.
class SilentProgress : public Progress {
public:
  void SetProgressPrefix(const QString &) override {}
  void SetProgress(int) override {}
  void Show() override {}
  void Hide() override {}
  bool Cancelled() const override { return false; }
};

// The progress caption: prefix (or "Progress") + ": " + the integer part of position / (maximum - minimum)
// x 100 + "%". Positions outside the range give percentages outside 0..100 ("Progress: 150%"); an empty
// range gives 0%.
QString ProgressCaption(const QString &prefix, int position, int minimum, int maximum);

} // namespace calidarix
