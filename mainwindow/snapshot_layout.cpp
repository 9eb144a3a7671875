#include "mainwindow/snapshot_layout.h"

#include "analysis/coordinate_mapping.h"
#include "mainwindow/captions.h"
#include "platform/numbers.h"
#include "platform/text_fit.h"

#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace calidarix {

namespace {

const QColor kSilver(192, 192, 192);

// Columns between the image's edges and its info lines.
constexpr int kInfoMargin = 4;

// No side of a snapshot grows beyond this, so a frame with a freak aspect cannot ask for a picture
// that cannot be allocated.
constexpr int kMaxSide = 16384;

int Side(double v) {
  return std::clamp(RoundToInt32(v), 1, kMaxSide);
}

// The scale pane's texts: the design's "Terminal" face is a fixed-pitch screen font.
QFont PaneFont(bool bold) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  font.setBold(bold);
  return font;
}

// The rectangle the scale is painted over, as the pane places it.
constexpr TRect kPaneScaleRect{17, 17, 63, 417};
// Room beyond the pane in which the scale's drawing is looked for.
constexpr int kScaleTextRoom = 192;
// Where the pane's texts go: the labels from column 2, the temperatures from column 30, each keeping a
// column clear before what follows it (the temperature, the boxes' right edge at column 63).
constexpr int kLabelColumn = 2;
constexpr int kValueColumn = 30;
constexpr int kLabelRoom = kValueColumn - 1 - kLabelColumn;
constexpr int kValueRoom = kScalePaneWidth - 2 - kValueColumn;
// The last column the scale may draw on, a column clear of the frame's right edge.
constexpr int kScaleLastColumn = kScalePaneWidth - 3;

// The rightmost column the scale paints when it is given its rectangle; -1 when it paints nothing.
// Its texts are drawn by the window's scale painting in a face that follows the scale's width, so they
// are measured where they are drawn.
int ScaleInkRight(const TSnapshotPainters &painters) {
  if (!painters.Scale)
    return -1;
  QImage scratch(kScalePaneWidth + kScaleTextRoom, kScalePaneHeight, QImage::Format_RGB32);
  if (scratch.isNull())
    return -1;
  scratch.fill(Qt::white);
  {
    QPainter painter(&scratch);
    painters.Scale(painter, kPaneScaleRect);
  }
  int right = -1;
  for (int y = 0; y < scratch.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
    for (int x = scratch.width() - 1; x > right; --x)
      if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) {
        right = x;
        break;
      }
  }
  return right;
}

void PaneText(QPainter &painter, int x, int y, int room, const QString &text, const QColor &colour,
              bool bold) {
  painter.setFont(PaneFont(bold));
  painter.setPen(colour);
  DrawTextInWidth(painter, x, y, text, room);
}

QImage WhitePicture(int w, int h) {
  QImage picture(w, h, QImage::Format_RGB32);
  if (!picture.isNull())
    picture.fill(Qt::white);
  return picture;
}

// Grows a picture by white columns at the right and rows at the bottom.
QImage Grown(const QImage &picture, int extraW, int extraH) {
  QImage grown = WhitePicture(picture.width() + extraW, picture.height() + extraH);
  if (grown.isNull())
    return grown;
  QPainter painter(&grown);
  painter.drawImage(0, 0, picture);
  return grown;
}

void DrawGraphPanes(QImage &picture, const TSnapshotRequest &request, const TSnapshotPainters &painters) {
  const auto pane = [&](TGraphPane which, QSize size) {
    return painters.GraphPane ? painters.GraphPane(which, size) : QImage();
  };
  if (request.ThermoProfilePane) {
    picture = Grown(picture, 0, kThermoProfilePaneHeight);
    const QSize size(picture.width(), kThermoProfilePaneHeight);
    const QImage graph = pane(TGraphPane::ThermoProfile, size);
    if (!graph.isNull() && !picture.isNull()) {
      QPainter painter(&picture);
      painter.drawImage(QRect(QPoint(0, picture.height() - size.height()), size), graph);
    }
  }
  if (request.TimeProfilePane) {
    picture = Grown(picture, kTimeProfilePaneWidth, 0);
    const int h = picture.height() - (request.ThermoProfilePane ? kThermoProfilePaneHeight : 0);
    const QSize size(kTimeProfilePaneWidth, h);
    const QImage graph = pane(TGraphPane::TimeProfile, size);
    if (!graph.isNull() && !picture.isNull()) {
      QPainter painter(&picture);
      painter.drawImage(QRect(QPoint(picture.width() - kTimeProfilePaneWidth, 0), size), graph);
    }
  }
}

} // namespace

TSnapshotLook SnapshotLookOf(int bmpLook) {
  switch (bmpLook) {
  case 0:
    return TSnapshotLook::ImageOnly;
  case 2:
    return TSnapshotLook::ImageScaleInfo;
  case 3:
    return TSnapshotLook::ScaleOnly;
  default:
    return TSnapshotLook::ImageScale;
  }
}

QSize SnapshotBaseSize(int width, int height, double aspect) {
  if (width < 1 || height < 1) {
    width = 4;
    height = 3;
    aspect = 4.0 / 3.0;
  }
  if (!std::isfinite(aspect) || aspect <= 0.0)
    aspect = static_cast<double>(width) / height;
  if (width > height) {
    const int sw = std::clamp(std::max(width, 512), 1, kMaxSide);
    return QSize(sw, Side(sw / aspect));
  }
  const int sh = std::clamp(std::max(height, 432), 1, kMaxSide);
  return QSize(Side(sh * aspect), sh);
}

int ScalePaneWidth(int height) {
  return static_cast<int>(static_cast<std::int64_t>(height) * kScalePaneWidth / kScalePaneHeight);
}

QSize SnapshotSize(TSnapshotLook look, QSize base, bool thermoProfilePane, bool timeProfilePane) {
  QSize size = base;
  if (look == TSnapshotLook::ScaleOnly)
    size = QSize(kScalePaneWidth, kScalePaneHeight);
  else if (look != TSnapshotLook::ImageOnly)
    size = QSize(base.width() + ScalePaneWidth(base.height() + 2), base.height() + 2);
  if (thermoProfilePane)
    size.rheight() += kThermoProfilePaneHeight;
  if (timeProfilePane)
    size.rwidth() += kTimeProfilePaneWidth;
  return size;
}

TImageView SnapshotImageView(const TImageView &screen, QSize box, QSize canvas, bool framed) {
  TImageView view = screen;
  const int inset = framed ? 2 : 0;
  const QSize area(std::max(canvas.width() - inset, 1), std::max(canvas.height() - inset, 1));
  const bool screenUsable = box.width() > 0 && box.height() > 0 && std::isfinite(screen.Zoom) &&
                            screen.Zoom > 0.0 && std::isfinite(screen.PixelAspect) &&
                            screen.PixelAspect > 0.0;
  if (!screenUsable) {
    bool fitted = false;
    FitImageLayout(view, TRect{0, 0, area.width(), area.height()}, true, fitted);
    return view;
  }
  const int pw = box.width();
  const int ph = box.height();
  const double cx = framed ? GetRealXPure(screen, pw / 2) : GetRealX(screen, pw / 2);
  const double cy = framed ? GetRealYPure(screen, ph / 2) : GetRealY(screen, ph / 2);
  if (static_cast<double>(pw) / ph > static_cast<double>(canvas.width()) / canvas.height())
    view.Zoom = screen.Zoom * area.height() / ph;
  else
    view.Zoom = screen.Zoom * area.width() / pw;
  const int centreX = canvas.width() / 2 - (framed ? 1 : 0);
  const int centreY = canvas.height() / 2 - (framed ? 1 : 0);
  view.ViewOffsetX = cx - centreX / view.Zoom;
  view.ViewOffsetY = cy - centreY / view.Zoom / view.PixelAspect;
  return view;
}

QString ScalePaneValueText(double value, bool isInteger) {
  if (isInteger)
    return QString::number(RoundToInt64(value));
  return QString::fromStdString(FloatToText(RoundHalfEven(value * 100.0) / 100.0));
}

QStringList SnapshotInfoLines(const QString &fileName, const QString &comment, const QString &dateText,
                              const QString &timeText, int language) {
  QString name = QFileInfo(fileName).fileName();
  name.chop(4); // the extension with its dot
  const auto label = [language](const char *english) {
    return LanguageText(QString::fromLatin1(english), language);
  };
  return {label("Name: ") + name, label("Info: ") + comment, label("Date: ") + dateText,
          label("Time: ") + timeText};
}

void DrawFrameBox(QPainter &painter, const TRect &r, bool fill) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (fill && r.Right - r.Left > 1 && r.Bottom - r.Top > 1)
    painter.fillRect(QRect(QPoint(r.Left + 1, r.Top + 1), QPoint(r.Right - 1, r.Bottom - 1)), Qt::white);
  painter.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Left, r.Bottom)), kSilver);           // left
  painter.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Top)), kSilver);         // top
  painter.fillRect(QRect(QPoint(r.Right, r.Top), QPoint(r.Right, r.Bottom)), Qt::black);       // right
  painter.fillRect(QRect(QPoint(r.Left + 1, r.Bottom), QPoint(r.Right, r.Bottom)), Qt::black); // bottom
  painter.restore();
}

void PaintScalePane(QPainter &painter, const TSnapshotRequest &request, const TSnapshotPainters &painters) {
  const int right = kScalePaneWidth - 1;
  DrawFrameBox(painter, TRect{0, 17, 15, 416}, false);    // palette bar
  DrawFrameBox(painter, TRect{16, 17, right, 416}, true); // scale
  DrawFrameBox(painter, TRect{0, 0, right, 16}, true);    // upper value
  DrawFrameBox(painter, TRect{0, 417, right, 433}, true); // lower value
  PaneText(painter, kLabelColumn, 0, kLabelRoom, request.MaxLabel + QLatin1Char(':'), kSilver, false);
  PaneText(painter, kLabelColumn, 417, kLabelRoom, request.MinLabel + QLatin1Char(':'), kSilver, false);
  PaneText(painter, kValueColumn, 0, kValueRoom, request.UpperValue, Qt::black, true);
  PaneText(painter, kValueColumn, 417, kValueRoom, request.LowerValue, Qt::black, true);
  if (painters.PaletteBar) {
    painter.save();
    painters.PaletteBar(painter, TRect{1, 18, 15, 416});
    painter.restore();
  }
  if (painters.Scale) {
    painter.save();
    // Tick texts wider than the pane leaves them are narrowed across, from the scale's left edge, so
    // that the pane keeps its width whatever the temperatures.
    if (const int ink = ScaleInkRight(painters); ink > kScaleLastColumn) {
      const double left = kPaneScaleRect.Left;
      painter.translate(left, 0.0);
      painter.scale((kScaleLastColumn + 1 - left) / (ink + 1 - left), 1.0);
      painter.translate(-left, 0.0);
    }
    painters.Scale(painter, kPaneScaleRect);
    painter.restore();
  }
}

QImage ComposeScalePane(const TSnapshotRequest &request, const TSnapshotPainters &painters) {
  QImage pane = WhitePicture(kScalePaneWidth, kScalePaneHeight);
  if (pane.isNull())
    return pane;
  QPainter painter(&pane);
  PaintScalePane(painter, request, painters);
  return pane;
}

void PaintInfoLines(QPainter &painter, const TSnapshotRequest &request, int imageWidth) {
  painter.save();
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(std::max(request.FontSize, 1));
  painter.setFont(font);
  const QFontMetrics metrics = painter.fontMetrics();
  const int lineHeight = metrics.height();
  const int ascent = metrics.ascent();
  // The lines begin 4 columns in from the image's edge and keep as much room at its right; their
  // shadow lies one column further right. A longer line goes on below.
  const int room = imageWidth - 2 * kInfoMargin - 1;
  int k = 0;
  for (const QString &infoLine : request.InfoLines) {
    for (const QString &line : WrapText(infoLine, metrics, room)) {
      painter.setPen(Qt::black);
      painter.drawText(kInfoMargin + 1, kInfoMargin + 1 + k * lineHeight + ascent, line);
      painter.setPen(Qt::white);
      painter.drawText(kInfoMargin, kInfoMargin + k * lineHeight + ascent, line);
      ++k;
    }
  }
  painter.restore();
}

QImage ComposeSnapshot(const TSnapshotRequest &request, const TSnapshotPainters &painters) {
  const int sw = request.Base.width();
  const int sh = request.Base.height();
  if (sw < 1 || sh < 1)
    return QImage();
  QImage picture;
  if (request.Look == TSnapshotLook::ImageOnly) {
    picture = WhitePicture(sw, sh);
    if (picture.isNull())
      return picture;
    if (painters.Image) {
      QPainter painter(&picture);
      painters.Image(painter, QSize(sw, sh));
    }
  } else if (request.Look == TSnapshotLook::ScaleOnly) {
    picture = ComposeScalePane(request, painters);
  } else {
    const int sh2 = sh + 2;
    const QImage pane = ComposeScalePane(request, painters);
    const int d = ScalePaneWidth(sh2);
    picture = WhitePicture(sw + d, sh2);
    if (picture.isNull())
      return picture;
    QPainter painter(&picture);
    if (painters.Image) {
      painter.save();
      painter.setClipRect(1, 1, sw - 2, sh2 - 2);
      painter.translate(1, 1);
      painters.Image(painter, QSize(sw - 2, sh2 - 2));
      painter.restore();
    }
    DrawFrameBox(painter, TRect{0, 0, sw - 1, sh2 - 1}, false);
    // The pane's pixels are stretched as they are, without smoothing, as the screen shows them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(sw, 0, d, sh2), pane);
    if (request.Look == TSnapshotLook::ImageScaleInfo) {
      PaintInfoLines(painter, request, sw);
    } else if (painters.Badge) {
      painters.Badge(painter, QPoint(3, 3), Qt::black);
      painters.Badge(painter, QPoint(2, 2), Qt::white);
    }
  }
  DrawGraphPanes(picture, request, painters);
  return picture;
}

} // namespace calidarix
