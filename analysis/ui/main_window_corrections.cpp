// Temperature corrections on the current thermogram: the window gathers the area and its statistics,
// the headless corrections change the frame, and the view is brought up to date.

#include "mainwindow/ui/main_window.h"

#include "analysis/corrections.h"
#include "mainwindow/ui/logger_window.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QScrollBar>

namespace calidarix {

void TCalidarix::MeasureNotice(const QString &text) {
  if (logger)
    logger->AppendLine(text);
  FStatusNotice = text;
  ImagePB->update();
}

void TCalidarix::EmissivityCorrect(double e, double ta) {
  if (!CurrentDTV)
    return;
  TAreaRecord &area = FMarkers.FCurrentArea;
  const bool whole = area.IsEmpty();
  if (!whole)
    CountArray(area, true);
  if (!calidarix::EmissivityCorrect(*CurrentDTV, e, ta, whole ? nullptr : &area, FMeasure.FAreaRawMin,
                                    FMeasure.FAreaRawMax))
    MeasureNotice(QStringLiteral("Emissivity: a frame of one temperature is left as it is"));
}

void TCalidarix::SetEmissivity(double tm, double tr, double ta) {
  if (!CurrentDTV)
    return;
  const std::optional<double> e = EmissivityFromRealTemperature(tm, tr, ta);
  if (!e) {
    MeasureNotice(QStringLiteral("Real temperature: it equals the ambient temperature; nothing changed"));
    return;
  }
  CurrentDTV->FEmissivity = *e;
  EmissivityCorrect(*e, ta);
}

bool TCalidarix::ApplyFixedLevel(double level) {
  if (CurrentDTV && !ShiftLevel(*CurrentDTV, level)) {
    MeasureNotice(
        QStringLiteral("Fixed Level: a shift of %1 degrees would overflow the temperature rule; nothing "
                       "changed")
            .arg(QString::fromStdString(FloatToText(level))));
    return false;
  }
  FixedLevel = level;
  return true;
}

void TCalidarix::TwoArraysCorrectClick() {
  if (!CurrentDTV || FMarkers.FAreas.size() < 2)
    return;
  if (!TwoAreaCorrection(*CurrentDTV, FMarkers.FAreas[0], FMarkers.FAreas[1]))
    return;
  ChangeDTV(false);
}

void TCalidarix::AverageFilmFrames(int f1, int f2) {
  if (!CurrentDTV)
    return;
  const IoResult done = calidarix::AverageFilmFrames(*CurrentDTV, f1, f2);
  if (!done)
    MeasureNotice(QStringLiteral("Average frames: ") + done.message);
}

void TCalidarix::ShiftImageRow(bool right) {
  if (!CurrentDTV)
    return;
  calidarix::ShiftImageRow(*CurrentDTV, RowEditIndex, right);
  PixelsChanged();
}

void TCalidarix::BuildFilmScrollBar(QAction *decodeDualScan) {
  // The sub-row position of the decoded rows in hundredths of a row, under the image; it matters only
  // to frames decoded from a scan in both directions, so it is there only while the decoding is on.
  auto *bar = new QScrollBar(Qt::Horizontal, ImagePanel);
  bar->setObjectName(QStringLiteral("FilmScrollBar"));
  bar->setRange(0, 100);
  bar->setValue(25);
  bar->hide();
  if (auto *grid = qobject_cast<QGridLayout *>(ImagePanel->layout()))
    grid->addWidget(bar, grid->rowCount(), 0, 1, grid->columnCount());
  connect(bar, &QScrollBar::valueChanged, this, &TCalidarix::FilmScrollBarChange);
  connect(decodeDualScan, &QAction::toggled, bar, &QWidget::setVisible);
}

void TCalidarix::FilmScrollBarChange(int position) {
  if (!CurrentDTV)
    return;
  SetSkewFromPosition(*CurrentDTV, position);
  ChangeDTV(false);
}

} // namespace calidarix
