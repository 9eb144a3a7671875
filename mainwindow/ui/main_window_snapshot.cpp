// The composite snapshot and the copy commands. The snapshot is composed in memory by
// ComposeSnapshot from the painting functions of the screen: the image is rendered again at the
// snapshot's size around the centre of the view, and the view is put back afterwards. The copy command,
// the picture export, the print list and "Folder to JPG" leave it on the clipboard for the user
// (SnapshotToClipboard); none of them reads the clipboard back.

#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/print_form.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolButton>

namespace calidarix {

TSnapshotRequest TCalidarix::SnapshotRequest() const {
  TSnapshotRequest request;
  if (!CurrentDTV)
    return request;
  const TDTV &dtv = *CurrentDTV;
  request.Look = SnapshotLookOf(BMPLook);
  request.Base = SnapshotBaseSize(dtv.Width(), dtv.Height(), dtv.FAspect);
  request.MaxLabel = FStatTexts[1].isEmpty() ? QStringLiteral("Max") : FStatTexts[1];
  request.MinLabel = FStatTexts[0].isEmpty() ? QStringLiteral("Min") : FStatTexts[0];
  const double lower = dtv.FRangeLocked ? dtv.LockMin : dtv.FHeader.Offset;
  const double upper = dtv.FRangeLocked
                           ? dtv.LockMax
                           : static_cast<double>(kFullScaleRaw) * dtv.FHeader.Scale + dtv.FHeader.Offset;
  request.UpperValue = ScalePaneValueText(upper, FIsInteger);
  request.LowerValue = ScalePaneValueText(lower, FIsInteger);
  const std::optional<QDateTime> date = UnpackDosDateTime(dtv.FFileDate);
  request.InfoLines =
      SnapshotInfoLines(dtv.FFileName, dtv.CommentText(), date ? ShortDateText(date->date()) : QString(),
                        date ? LongTimeText(date->time()) : QString(), FLanguage);
  request.FontSize = FontN;
  request.ThermoProfilePane = FMeasure.FGraphShown;
  request.TimeProfilePane = FMeasure.FTimeGraphShown;
  return request;
}

TSnapshotPainters TCalidarix::SnapshotPainters(const TSnapshotRequest &request) {
  const bool framed = request.Look != TSnapshotLook::ImageOnly;
  const QSize canvas(request.Base.width(), request.Base.height() + (framed ? 2 : 0));
  TSnapshotPainters painters;
  painters.Image = [this, framed, canvas](QPainter &painter, QSize area) {
    if (!CurrentDTV)
      return;
    // The relief view, while shown, is the picture part.
    if (FRelief.FReliefView) {
      ThreeDPBPaintTo(painter, TRect{0, 0, area.width(), area.height()});
      return;
    }
    // The view is rendered at the snapshot's size and put back. The snapshot renders into a bitmap of
    // its own, kept for the next snapshot, so the screen's cached rendering stays as it is and neither
    // bitmap is allocated again for every frame of a film export.
    TDTV &dtv = *CurrentDTV;
    const TImageView screen = ImageViewOf(dtv);
    std::swap(dtv.FBitmap, FExportState.SnapshotRender);
    const auto restore = qScopeGuard([&] {
      ApplyImageView(screen, dtv);
      std::swap(dtv.FBitmap, FExportState.SnapshotRender);
    });
    ApplyImageView(SnapshotImageView(screen, ImagePB->size(), canvas, framed), dtv);
    ImagePBPaintTo(painter, TRect{0, 0, area.width(), area.height()}, true);
  };
  painters.PaletteBar = [this](QPainter &painter, const TRect &r) { PalPBPaintTo(painter, r); };
  painters.Scale = [this](QPainter &painter, const TRect &r) { ScalePBPaintTo(painter, r); };
  painters.Badge = [](QPainter &painter, QPoint p, const QColor &colour) {
    DrawBadgeGlyph(painter, p, colour);
  };
  painters.GraphPane = [this](TGraphPane pane, QSize size) { return GraphPanePicture(pane, size); };
  return painters;
}

QImage TCalidarix::BuildSnapshot() {
  if (!CurrentDTV)
    return QImage();
  const TSnapshotRequest request = SnapshotRequest();
  const QImage snapshot = ComposeSnapshot(request, SnapshotPainters(request));
  // The bar's limit labels were filled for the snapshot's bar; the screen's bar fills them again.
  PalPB->update();
  return snapshot;
}

QImage TCalidarix::SnapshotToClipboard() {
  const QImage snapshot = BuildSnapshot();
  if (!snapshot.isNull())
    QGuiApplication::clipboard()->setImage(snapshot);
  return snapshot;
}

void TCalidarix::CtrlCExecute() {
  // Ctrl+C in the print window's comment copies its text, not a picture.
  if (PrintForm && PrintForm->RichEdit->hasFocus())
    return;
  if (FExportState.FSnapshotBusy)
    return;
  FExportState.FSnapshotBusy = true;
  const auto release = qScopeGuard([this] { FExportState.FSnapshotBusy = false; });
  if (SnapshotToClipboard().isNull()) {
    NotAvailable(QStringLiteral("Snapshot of this image"));
    return;
  }
  // What waits meanwhile runs now and finds the snapshot on the clipboard; a copy among it is refused
  // by the guard, since the snapshot it would take is the one just made.
  QApplication::processEvents();
}

void TCalidarix::CopySBClick() {
  CtrlCExecute();
}

void TCalidarix::CopyInfoSBClick() {
  if (CurrentDTV)
    QGuiApplication::clipboard()->setText(CurrentDTV->CommentText());
}

void TCalidarix::BMPFrameSBClick() {
  const QToolButton *button = FExportState.BMPFrameSB;
  ImageWithScalePopupMenu->popup(button->mapToGlobal(QPoint(button->width() + 1, -1)));
}

void TCalidarix::ImageWithScaleClick(int tag) {
  BMPLook = static_cast<int>(SnapshotLookOf(tag));
  const PanelsState::MenuItems &m = FPanels.Menu;
  for (QAction *item : {m.ImageOnly1, m.ImageOnly2, m.ImageOnly3, m.ScaleOnly1, m.ImageOnly4, m.ImageOnly5,
                        m.ImageOnly6, m.ImageOnly7})
    item->setChecked(item->property("Tag").toInt() == BMPLook);
}

} // namespace calidarix
