#pragma once
// Reading back what a flow saved, down to what it holds: thermograms and films frame by frame with the
// program's own reader, pictures decoded to their pixels, printed pages drawn by a reader no one here
// wrote (poppler's pdftoppm). A file that exists, or has the right size and header, may still hold the
// wrong frame, the wrong comment or no picture at all.

#include "tests/mainwindow/external_tools.h"
#include "thermogram/tdtv.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace calidarix::test {

// One frame of a saved thermogram or film as the program's reader gives it back.
struct SavedFrame {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint16_t> Raw;
  float Scale = 0.0f;
  float Offset = 0.0f;
  QString Comment;

  double Temperature(std::size_t i) const { return Raw.at(i) * static_cast<double>(Scale) + Offset; }
};

// Every frame of `file`, in order; empty when its first frame cannot be read. A later frame that cannot
// be read ends the list, so a film cut short shows as fewer frames than its header counts.
inline std::vector<SavedFrame> ReadSavedFrames(const QString &file) {
  std::vector<SavedFrame> frames;
  TDTV t;
  for (int k = 1; t.LoadDTV(file, k); ++k) {
    frames.push_back(
        SavedFrame{t.Width(), t.Height(), t.FRaw, t.FHeader.Scale, t.FHeader.Offset, t.CommentText()});
    if (k >= t.FHeader.FrameCount)
      break;
  }
  return frames;
}

// How far two pictures lie apart: the largest difference of one colour channel of one pixel, and the
// mean difference over all channels. Pictures of different sizes are as far apart as can be.
struct PictureDifference {
  bool SameSize = false;
  int Max = 255;
  double Mean = 255.0;
};

inline std::ostream &operator<<(std::ostream &out, const PictureDifference &d) {
  if (!d.SameSize)
    return out << "pictures of different sizes";
  return out << "largest channel difference " << d.Max << ", mean " << d.Mean;
}

inline PictureDifference ComparePictures(const QImage &a, const QImage &b) {
  PictureDifference d;
  if (a.isNull() || b.isNull() || a.size() != b.size())
    return d;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  d.SameSize = true;
  d.Max = 0;
  double sum = 0.0;
  for (int row = 0; row < x.height(); ++row) {
    const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
    const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col) {
      for (const int diff : {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col]))}) {
        d.Max = std::max(d.Max, diff);
        sum += diff;
      }
    }
  }
  d.Mean = sum / (3.0 * x.width() * x.height());
  return d;
}

// A page of a printed PDF as poppler draws it; Installed is false when pdftoppm is not.
struct RenderedPage {
  bool Installed = false;
  QImage Page;
  QString Output; // what pdftoppm said
};

// Draws the first page of `pdf` at `dpi` into "<stem>.png" and reads it.
inline RenderedPage RenderPdfPage(const QString &pdf, int dpi, const QString &stem) {
  RenderedPage rendered;
  const ToolRun run =
      RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), pdf, stem});
  rendered.Installed = run.Installed;
  rendered.Output = run.Output;
  if (run.ExitCode == 0)
    rendered.Page = QImage(stem + QStringLiteral(".png"));
  return rendered;
}

// The part of a drawn page that a rectangle given in points from the sheet's corner covers, and the
// picture printed there scaled to it, as the page stretches each picture over its cell. A margin of
// `inset` pixels is left out all round, where the reader's and the printer's rounding of the cell's
// edge differ. Both are compared in blocks of `block` x `block` pixels, the mean colour of each: two
// programs that scale a picture down differ in single pixels along every edge, not in what a part of the
// picture shows.
inline PictureDifference ComparePrintedCell(const QImage &page, int dpi, const QRectF &cellPoints,
                                            const QImage &picture, int inset = 2, int block = 4) {
  const double perPoint = dpi / 72.0;
  const QRect cell(QPoint(static_cast<int>(std::ceil(cellPoints.left() * perPoint)),
                          static_cast<int>(std::ceil(cellPoints.top() * perPoint))),
                   QPoint(static_cast<int>(std::floor(cellPoints.right() * perPoint)) - 1,
                          static_cast<int>(std::floor(cellPoints.bottom() * perPoint)) - 1));
  const QRect inner = cell.adjusted(inset, inset, -inset, -inset);
  if (inner.isEmpty() || !page.rect().contains(inner))
    return PictureDifference{};
  const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                            .scaled(cell.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .copy(inner.translated(-cell.topLeft()));
  const QSize blocks(std::max(inner.width() / block, 1), std::max(inner.height() / block, 1));
  const auto coarse = [&](const QImage &image) {
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  return ComparePictures(coarse(page.copy(inner)), coarse(scaled));
}

} // namespace calidarix::test
