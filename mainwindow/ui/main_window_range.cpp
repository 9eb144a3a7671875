// The display range commands of the main window: a click on a range panel opens an edit over it, Enter
// applies the typed range (as the locked display range, or by re-scaling the thermogram), Esc cancels;
// the lock button freezes or releases the range, the crop button zooms to the selected area. The
// headless range functions check and apply the values; the window shows the result.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/signal_model.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/entry_hint.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/key_state.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/numbers.h"
#include "thermogram/image_layout.h"
#include "thermogram/scale_ticks.h"
#include "thermogram/temperature_limits.h"
#include "thermogram/thermogram_globals.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <utility>

namespace calidarix {

namespace {

// The key's code as the key messages of the design number keys: letters and digits by their
// character, the editing keys by their virtual-key numbers.
int VirtualKeyCode(int key) {
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return 13;
  case Qt::Key_Escape:
    return 27;
  case Qt::Key_Backspace:
    return 8;
  case Qt::Key_Minus:
    return 189;
  case Qt::Key_Period:
    return 190;
  default:
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z) ? key : 0;
  }
}

// Only the characters of a decimal number reach the range edits; editing keys pass.
bool DropsCharacter(const QKeyEvent &event) {
  return TypesCharacter(event) && !FloatEditAccepts(event.text().at(0));
}

} // namespace

void TCalidarix::BuildRangeControls() {
  MaxEdit = new QLineEdit(PalBasePanel);
  MaxEdit->setObjectName(QStringLiteral("MaxEdit"));
  MaxEdit->hide();
  MinEdit = new QLineEdit(PalBasePanel);
  MinEdit->setObjectName(QStringLiteral("MinEdit"));
  MinEdit->hide();
  KeyLabel = new QLabel(ScalePanel);
  KeyLabel->setObjectName(QStringLiteral("KeyLabel"));
  KeyLabel->hide();

  auto *keys = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
      return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // A typed "," is the decimal point, as in every entry of fractions: dropped, "12,5" would be 125.
    if (TypeSeparator(static_cast<QLineEdit *>(watched), key, kTemperatureEntry))
      return true;
    const bool ends = IsEnter(key.key()) || key.key() == Qt::Key_Escape;
    if (watched == MinEdit)
      MinEditKeyDown(key.key());
    else if (ends)
      MaxEditKeyDown(key.key());
    if (ends)
      return true;
    if (!DropsCharacter(key))
      return false;
    ShowEntryHint(static_cast<QLineEdit *>(watched),
                  DroppedCharacterHint(key.text(), "Type a number with \".\" as the decimal separator"));
    return true;
  });
  keys->Watch(MaxEdit);
  keys->Watch(MinEdit);
  WatchRangeEditFocus();

  auto *clicks = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonRelease)
      return false;
    if (watched == MaxPanel || watched == MaximumLabel || watched == PalMaxLabel)
      MaxClick();
    else
      MinClick();
    return true;
  });
  for (QObject *part : {static_cast<QObject *>(MaxPanel), static_cast<QObject *>(MaximumLabel),
                        static_cast<QObject *>(PalMaxLabel), static_cast<QObject *>(MinPanel),
                        static_cast<QObject *>(MinimumLabel), static_cast<QObject *>(PalMinLabel)})
    clicks->Watch(part);

  connect(LockSB, &QToolButton::clicked, this, &TCalidarix::LockSBClick);
  connect(CropSB, &QToolButton::clicked, this, &TCalidarix::CropSBClick);
}

namespace {

// The edit lies over its panel while it is open.
void OpenOver(QLineEdit *edit, const QWidget *panel) {
  edit->setGeometry(panel->geometry());
  edit->raise();
  edit->show();
  edit->setFocus();
  edit->selectAll();
}

} // namespace

void TCalidarix::MaxClick() {
  if (MinEdit->isVisible() || !CurrentDTV || RefusedWhileBusy(QStringLiteral("Range")))
    return;
  const RangeEditTexts texts = RangeEditTextsFor(*CurrentDTV);
  MaxEdit->setText(texts.Max);
  MinEdit->setText(texts.Min);
  FRangeEntry.MaxEditTag = 1;
  OpenOver(MaxEdit, MaxPanel);
}

void TCalidarix::MinClick() {
  if (MaxEdit->isVisible() || !CurrentDTV || RefusedWhileBusy(QStringLiteral("Range")))
    return;
  MinEdit->setText(RangeEditTextsFor(*CurrentDTV).Min);
  FRangeEntry.PendingMax.clear();
  OpenOver(MinEdit, MinPanel);
}

void TCalidarix::OpenRangeEntry(bool rescale) {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Range")))
    return;
  const TDTV &dtv = *CurrentDTV;
  const auto text = [](double v) { return QString::fromStdString(FixedTextWithPrecision(v, 2, 7)); };
  MaxEdit->setText(text(dtv.FRangeLocked ? dtv.LockMax : dtv.RawToTemperature(kFullScaleRaw)));
  MinEdit->setText(text(dtv.FRangeLocked ? dtv.LockMin : dtv.RawToTemperature(0)));
  FRangeEntry.MaxEditTag = 0;
  FRangeEntry.MinEditTag = rescale ? 1 : 0;
  FRangeEntry.PendingMax.clear();
  HideEntry(MinEdit);
  OpenOver(MaxEdit, MaxPanel);
}

double TCalidarix::RangeLabelValue(const QLabel *label, bool upper) const {
  // The labels hold numbers; one that does not (it never should) stands for the end shown.
  if (const std::optional<double> v = RangeTextValue(RangeFieldText(label->text())))
    return *v;
  const TTemperatureRange shown = DisplayedRange(*CurrentDTV, false);
  return upper ? shown.High : shown.Low;
}

void TCalidarix::MaxEditKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    HideEntry(MaxEdit);
    return;
  }
  if (!IsEnter(key) || !CurrentDTV)
    return;
  HideEntry(MaxEdit);
  // A text that is no number gives way to the frame's own maximum, which is then used.
  if (!RangeTextValue(MaxEdit->text()))
    MaxEdit->setText(RangeFieldText(QString::fromStdString(FixedText(CurrentDTV->MaxTemperature(), 2))));
  PalMaxLabel->setText(RangeFieldText(MaxEdit->text()));
  if (FRangeEntry.MaxEditTag == 0) {
    // The upper end waits for the lower one, shown on its panel until then.
    FRangeEntry.PendingMax = PalMaxLabel->text();
    OpenOver(MinEdit, MinPanel);
    return;
  }
  // Both ends as the labels show them: the upper end just typed, the lower end in force.
  SetTempRange(RangeLabelValue(PalMinLabel, false), RangeLabelValue(PalMaxLabel, true));
}

void TCalidarix::MinEditKeyDown(int key) {
  KeyLabel->setText(QString::number(VirtualKeyCode(key)));
  if (!CurrentDTV)
    return;
  if (key == Qt::Key_Escape) {
    FMeasure.MaxLabel->setText(QString::fromStdString(FixedText(CurrentDTV->MaxTemperature(), 2)));
    HideEntry(MinEdit);
    // An upper end typed before was never applied: the range panels show the range in force again,
    // so that a later entry does not read the cancelled end back from its label.
    FRangeEntry.PendingMax.clear();
    UpDateScaleMinMax();
    return;
  }
  if (!IsEnter(key))
    return;
  PalMinLabel->setText(MinEdit->text());
  HideEntry(MinEdit);
  // A text that is no number gives way to the frame's own minimum, which is then used.
  if (!RangeTextValue(MinEdit->text()))
    MinEdit->setText(QString::fromStdString(FixedText(CurrentDTV->MinTemperature(), 2)));
  const std::optional<double> lo = RangeTextValue(RangeFieldText(MinEdit->text()));
  // The upper end typed before this one; alone, the upper end in force.
  const std::optional<double> typedHi = RangeTextValue(std::exchange(FRangeEntry.PendingMax, QString()));
  SetTempRange(lo.value_or(CurrentDTV->MinTemperature()),
               typedHi.value_or(RangeLabelValue(PalMaxLabel, true)));
}

void TCalidarix::SetTempRange(double lo, double hi) {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Range")))
    return;
  TDTV &dtv = *CurrentDTV;
  const bool rescale = FRangeEntry.MinEditTag != 0;
  const auto refuse = [this](const QString &message) {
    // Nothing changed; the labels show the range in force again.
    ShowViewNotice(message);
    ScalePBPaint(this);
  };
  if (!rescale) {
    // The thermogram's own range rule puts ends typed the wrong way round, or below absolute zero,
    // in order; only what it cannot use at all (an end that is not a number) is refused.
    const double lockMin = dtv.LockMin;
    const double lockMax = dtv.LockMax;
    if (!dtv.SetTemperatureRange(false, lo, hi)) {
      dtv.LockMin = lockMin;
      dtv.LockMax = lockMax;
      refuse(QStringLiteral("The range %1 .. %2 cannot be shown")
                 .arg(QString::fromStdString(FloatToText(lo)), QString::fromStdString(FloatToText(hi))));
      return;
    }
    lo = dtv.LockMin;
    hi = dtv.LockMax;
  }
  const RangeScanState scan{AcquisitionRunning(), ScanUnit.CameraInterfaceType};
  const SetTempRangeResult applied = calidarix::SetTempRange(dtv, rescale, lo, hi, scan);
  if (!applied.Result) {
    refuse(applied.Result.message);
    return;
  }
  // A film's lock stays the film's with a typed range: the next single image releases it.
  if (applied.LockPressed)
    LockSB->setChecked(true);
  if (applied.StopAutoRange)
    FServices.acquisition->SetAutoRange(false);
  if (applied.CameraRangeFollows) {
    // The camera's analogue settings follow the range, so that its 8-bit samples cover it.
    const TLptConverters converters =
        LptConvertersForRange(ScanUnit, applied.Low, applied.High, applied.Middle);
    ScanUnit.Level = converters.Level;
    ScanUnit.Range = converters.Range;
    Note(FServices.acquisition->RequestLevelRange(converters.Level, converters.Range),
         "Camera level and range");
  }
  // The view update repaints the scale and the bar, whose temperatures follow the new range.
  ChangeDTV(false);
}

void TCalidarix::LockSBClick() {
  if (!CurrentDTV)
    return;
  if (RefusedWhileBusy(QStringLiteral("Lock"))) {
    LockSB->setChecked(CurrentDTV->FRangeLocked); // the click toggled the button
    return;
  }
  TDTV &dtv = *CurrentDTV;
  const bool wasLocked = dtv.FRangeLocked;
  LockContext context;
  context.FilmRecording = Scan != nullptr && ScanRequests.FilmRecording.Get();
  context.ScanRunning = AcquisitionRunning();
  context.ThreadExists = Scan != nullptr;
  context.CameraInterfaceType = ScanUnit.CameraInterfaceType;
  // Band thermograms exist only for the dual-band camera; the headless command checks them.
  const LockResult result = calidarix::LockSBClick(dtv, BandDTV35.get(), BandDTV812.get(), context);
  if (result.KeepPressed) {
    LockSB->setChecked(true);
    return;
  }
  if (!result.Result) {
    if (logger)
      logger->AppendLine(result.Result.message);
    LockSB->setChecked(wasLocked);
    return;
  }
  if (dtv.FRangeLocked != wasLocked)
    LockSB->setChecked(dtv.FRangeLocked);
  if (result.AutoRange)
    FServices.acquisition->SetAutoRange(*result.AutoRange);
  if (result.Redraw) {
    ChangeDTV(false); // repaints the scale and the bar too
  } else {
    ScalePBPaint(this);
    PalPBPaint(this);
  }
}

void TCalidarix::CropSBClick() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Zoom")))
    return;
  TDTV &dtv = *CurrentDTV;
  const bool fit = FMarkers.FCurrentArea.IsEmpty();
  TImageView view = ImageViewOf(dtv);
  if (CropView(view, FMarkers.FCurrentArea.Rect(), TRect{0, 0, ImagePB->width(), ImagePB->height()})) {
    ApplyImageView(view, dtv);
    FZoomFitted = fit;
  }
  FMarkers.FCurrentArea.SetRect(TRect{});
  FMarkers.FFreePolygon.clear();
  ImagePBPaint(this);
}

} // namespace calidarix
