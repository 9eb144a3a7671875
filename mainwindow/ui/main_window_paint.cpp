// Image layout and the image paint. The frame is rendered into the thermogram's cached bitmap only on
// a relayout (a direct call with the window as sender, or the first paint after sizing); every paint
// composes that bitmap and the overlays into the box's picture, which the box copies to the screen and
// draws the screen's own layers over.

#include "acquisition/scan_thread.h"
#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/paint_boxes.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "thermogram/image_layout.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>
#include <numbers>

namespace calidarix {

namespace {

// Draws text in black at the four diagonal neighbours and then in white, readable on any colour.
void TextOutOutlined(QPainter &painter, int x, int y, const QString &text) {
  painter.setPen(Qt::black);
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
    TextOut(painter, x + dx, y + dy, text);
  painter.setPen(Qt::white);
  TextOut(painter, x, y, text);
}

} // namespace

void TCalidarix::FitImageLayout(const TRect &box, bool fit) {
  if (!CurrentDTV)
    return;
  // An empty box (a hidden or collapsed image) or an empty frame leaves the layout as it was.
  TImageView view = ImageViewOf(*CurrentDTV);
  bool fitted = FZoomFitted;
  if (calidarix::FitImageLayout(view, box, fit, fitted)) {
    ApplyImageView(view, *CurrentDTV);
    FZoomFitted = fitted;
    FLayoutFrameSize = QSize(view.Width, view.Height);
  }
}

void TCalidarix::FitLayoutToNewFrameSize() {
  if (!CurrentDTV || FLayoutFrameSize.isEmpty())
    return;
  // The zoom and offsets of a frame of another size (a crop's, before the film's next frame) would show
  // a part of this one, or leave it small in a corner.
  if (FLayoutFrameSize != QSize(CurrentDTV->Width(), CurrentDTV->Height()))
    FitImageLayout(BoxRect(ImagePB), true);
}

void TCalidarix::ZoomToImageRect(const TRect &imageRect, const TRect &viewRect, bool fitAspect) {
  if (!CurrentDTV)
    return;
  TImageView view = ImageViewOf(*CurrentDTV);
  if (calidarix::ZoomToImageRect(view, imageRect, viewRect, fitAspect)) {
    ApplyImageView(view, *CurrentDTV);
    FZoomFitted = false;
    FLayoutFrameSize = QSize(view.Width, view.Height);
  }
}

void TCalidarix::ImagePBResize() {
  // A fitted view follows the box; a zoomed one keeps its zoom and is centred again. The next paint
  // renders the frame at the new size.
  FResized = true;
  FitImageLayout(BoxRect(ImagePB), FZoomFitted);
}

void TCalidarix::ImagePBPaint(QObject *sender) {
  // A running job works on the thermogram: the picture on screen stays the last one shown.
  if (ViewHeldByJob())
    return;
  if (FExportState.FViewPaintDeferred) {
    FExportState.FViewPaintPending = true;
    return;
  }
  if (FImagePainting) {
    if (logger)
      logger->AppendLine(QStringLiteral("Drawing collision"));
    return;
  }
  // The relief view stands in for the image while it is shown.
  if (FRelief.FReliefView) {
    ThreeDPBPaint();
    return;
  }
  FImagePainting = true;
  const auto release = qScopeGuard([this] { FImagePainting = false; });
  const bool relayout = sender == this || FResized;
  // A view change ends the texts that commands wrote over the last view; a repaint of the same view
  // keeps them.
  if (sender == this)
    EndViewNotices();
  if (FRenderAtFirstPaint) {
    FResized = true;
    return;
  }
  // While the video is shown the image box holds its frames, not the thermogram.
  if (VideoShownOnImage()) {
    DrawVideoOnImage();
    return;
  }

  QImage picture = ImagePB->NewPicture();
  {
    QPainter painter(&picture);
    ImagePBPaintTo(painter, BoxRect(ImagePB), relayout);
    FResized = false;
    DrawViewOverlays(painter);
  }
  ImagePB->Picture = picture;
  if (sender != ImagePB)
    ImagePB->update();
}

void TCalidarix::DrawScreenLayers(QPainter &painter) {
  // After the picture was brought up to date: a rendering of the frame ends the M key's picture.
  const bool overlayPicture = KeepOverlayPicture();
  // The layers go over whatever picture the box holds, also the last one while a job runs or an export
  // holds the view, or the video's frame. They are drawn on the screen at every paint and never into the
  // picture, so a layer that changed leaves nothing of its old self behind; the snapshot and the print
  // never show them.
  if (ImagePB->Picture.isNull())
    return;
  const auto layer = [this, &painter](void (TCalidarix::*draw)(QPainter &)) {
    painter.save();
    (this->*draw)(painter);
    painter.restore();
  };
  // Bottom to top.
  layer(&TCalidarix::DrawReceivedScanLines);
  layer(&TCalidarix::DrawMeasureTexts);
  layer(&TCalidarix::DrawImageNotices);
  if (overlayPicture)
    layer(&TCalidarix::DrawOverlayPicture);
}

void TCalidarix::DrawViewOverlays(QPainter &painter) {
  const int boxW = ImagePB->width();
  const int boxH = ImagePB->height();
  const int w2 = boxW / 2;
  const int h2 = boxH / 2;

  if (CurrentDTV && CurrentDTV->FShowIsolines) {
    // Contour segments as fractions of the frame's width and height, four numbers each.
    const TDTV &dtv = *CurrentDTV;
    const std::vector<double> &s = dtv.FIsoPoints;
    painter.setPen(QPen(Qt::black, 0));
    for (std::size_t i = 0; i + 3 < s.size(); i += 4) {
      const auto at = [&](double fx, double fy) {
        return QPoint(GetScreenX(RoundToInt32(dtv.Width() * fx)),
                      GetScreenY(RoundToInt32(dtv.Height() * fy)));
      };
      painter.drawLine(at(s[i], s[i + 1]), at(s[i + 2], s[i + 3]));
    }
  }
  if (RowEditMode) {
    const int y = GetScreenY(RowEditIndex);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, y, 2, 2);
    painter.drawRect(boxW - 3, y, 2, 2);
    painter.restore();
  }
  if (BadgeOverlay) {
    DrawBadgeLarge(painter, QPoint(12, 5), Qt::black);
    DrawBadgeLarge(painter, QPoint(11, 4), Qt::white);
  }
  painter.setPen(QPen(Qt::white, 0));
  if (CenterCross) {
    painter.drawLine(w2, 0, w2, boxH);
    painter.drawLine(0, h2, boxW, h2);
  }
  const TGestureState &gesture = FMeasure.Gesture;
  if (FMeasure.FAngleTool) {
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (int arm : gesture.FAngleArms) {
      const double a = arm * std::numbers::pi / 180.0;
      const int dx = RoundToInt32(std::sin(a) * 128.0);
      const int dy = RoundToInt32(std::cos(a) * 128.0);
      painter.drawLine(w2 + gesture.FAnglePos.X + dx, h2 + gesture.FAnglePos.Y + dy,
                       w2 + gesture.FAnglePos.X - dx, h2 + gesture.FAnglePos.Y - dy);
    }
    painter.restore();
    painter.save();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    painter.setFont(font);
    const QString angle = QString::number(gesture.FAngleArms[1] - gesture.FAngleArms[0]) + QChar(0x00B0);
    painter.setPen(Qt::black);
    TextOut(painter, w2 + gesture.FAnglePos.X + 4, h2 + gesture.FAnglePos.Y + 4, angle);
    painter.setPen(Qt::white);
    TextOut(painter, w2 + gesture.FAnglePos.X + 3, h2 + gesture.FAnglePos.Y + 3, angle);
    painter.restore();
  }
  if (FMeasure.GridOverlay) {
    const int step = gesture.FGridStep == 0 ? 1 : std::abs(gesture.FGridStep);
    const int n = boxW / step - 1;
    for (int i = 1; i <= n; ++i) {
      for (int x : {w2 + i * step + gesture.FGridOffset.X, w2 - i * step + gesture.FGridOffset.X})
        painter.drawLine(x, 0, x, boxH);
      for (int y : {h2 + i * step + gesture.FGridOffset.Y, h2 - i * step + gesture.FGridOffset.Y})
        painter.drawLine(0, y, boxW, y);
    }
    painter.fillRect(
        QRect(QPoint(0, h2 - 1 + gesture.FGridOffset.Y), QPoint(boxW, h2 + 1 + gesture.FGridOffset.Y)),
        Qt::white);
    painter.fillRect(
        QRect(QPoint(w2 - 1 + gesture.FGridOffset.X, 0), QPoint(w2 + 1 + gesture.FGridOffset.X, boxH)),
        Qt::white);
  }
  if (FSubtraction && !AcquisitionRunning()) {
    painter.save();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    TextOut(painter, 5, 5, QStringLiteral("Subtraction"));
    painter.setPen(Qt::white);
    TextOut(painter, 4, 4, QStringLiteral("Subtraction"));
    painter.restore();
  }
  if (FFocusTool && CurrentDTV && CurrentDTV->Height() > 0) {
    TDTV &dtv = *CurrentDTV;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setBrush(Qt::NoBrush);
    // Outlines of the rectangles (1, 1) - (26, height - 1) and (2, 2) - (25, height - 2), their right and
    // bottom edges excluded: a one-pixel pen draws a QRect's outline one pixel beyond its right().
    painter.drawRect(QRect(1, 1, 24, boxH - 3));
    painter.drawRect(QRect(2, 2, 22, boxH - 5));
    dtv.FindSharpestRow(TRect{0, 0, dtv.Width(), dtv.Height()});
    const auto rowY = [&](int row) {
      return TruncToInt32(static_cast<double>(row) / dtv.Height() * (boxH - 8));
    };
    for (int peak : dtv.FPeakRows)
      painter.drawLine(5, rowY(peak) + 4, 21, rowY(peak) + 4);
    for (int d : {3, 4, 5})
      painter.drawLine(5, rowY(dtv.FBestPeak) + d, 21, rowY(dtv.FBestPeak) + d);
    painter.restore();
  }
  DrawJoystickPosition(painter);
  if (!FRelief.FReliefView)
    DrawAcquisitionOverlay(painter, ImagePB->size());
}

void TCalidarix::ImagePBPaintTo(QPainter &painter, const TRect &r, bool relayout) {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  if (!TrueColorRender) {
    dtv.RenderPalettedBitmap();
    ++FRenderCount;
  } else if (FStretchView) {
    dtv.RenderAnaglyph();
    ++FRenderCount;
  } else if (relayout) {
    dtv.RenderToBitmap(r, 0, 0);
    ++FRenderCount;
  }
  if (FStretchView)
    painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), dtv.FBitmap);
  else
    painter.drawImage(0, 0, dtv.FBitmap);

  DrawMarkers(painter, r);

  if (DateTimeMode) {
    painter.save();
    QFont font(QStringLiteral("DejaVu Sans"));
    const int size = (r.Right - r.Left) / 48;
    font.setPointSize(std::max(size, 1));
    font.setBold(true);
    painter.setFont(font);
    const int h = painter.fontMetrics().height();
    const int x = r.Left + size;
    if (dtv.FFrameIndex > 1)
      TextOutOutlined(painter, x, r.Bottom - 4 * h, QString::number(dtv.FFrameIndex));
    if (const std::optional<QDateTime> date = UnpackDosDateTime(dtv.FFileDate)) {
      TextOutOutlined(painter, x, r.Bottom - 3 * h, ShortDateText(date->date()));
      TextOutOutlined(painter, x, r.Bottom - 2 * h, LongTimeText(date->time()));
    }
    painter.restore();
  }

  DrawMinMaxMarkers(painter, r);
}

} // namespace calidarix
