// ".bmp" pictures as thermograms: each byte of a picture row is one pixel, byte x 255 its raw value,
// on the fixed range 10 .. 20 degrees. In an 8-bit picture the bytes are the colour indices; in a
// picture of more bits per pixel each stored byte counts as a pixel of its own, the fourth byte of a
// 32-bit pixel too, as the file's rows hold them (pixel x takes byte x of its row). Pictures of fewer
// than 8 bits per pixel, and run-length coded ones, give their colour index per pixel, so no row is
// read past its end.

#include "thermogram/formats/bitmap_file.h"
#include "thermogram/formats/decoded_frame.h"
#include "thermogram/tdtv.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calidarix {

namespace {

// The picture's colour indices, one byte per pixel, for a picture whose rows are not stored plain
// or hold fewer than 8 bits per pixel.
QImage ColourIndices(const QImage &picture, int bits) {
  return bits <= 8 ? picture.convertToFormat(QImage::Format_Indexed8) : QImage();
}

} // namespace

IoResult TDTV::LoadBMP(const QString &fileName) {
  const CheckedBitmap bitmap = ReadCheckedBitmap(fileName);
  const QImage &picture = bitmap.Picture;
  if (picture.isNull()) {
    return IoResult::Error(QStringLiteral("\"%1\" is not a readable bitmap").arg(fileName));
  }
  const std::optional<std::uint16_t> width = FrameSide(static_cast<std::uint64_t>(picture.width()));
  const std::optional<std::uint16_t> height = FrameSide(static_cast<std::uint64_t>(picture.height()));
  // The stored rows count as the picture's only while they cover it as the loader read it.
  const bool stored = width && height && bitmap.StoredRowBytes >= *width &&
                      bitmap.StoredRows.size() / bitmap.StoredRowBytes >= *height;
  const QImage indices = stored ? QImage() : ColourIndices(picture, bitmap.Bits);
  if (!width || !height || (!stored && indices.isNull())) {
    return IoResult::Error(QStringLiteral("\"%1\" is not a readable bitmap").arg(fileName));
  }

  const std::size_t w = *width;
  DecodedFrame decoded{*width, *height, std::vector<std::uint16_t>(w * *height)};
  for (std::size_t y = 0; y < *height; ++y) {
    const std::uint8_t *row = stored ? bitmap.StoredRows.data() + y * bitmap.StoredRowBytes
                                     : indices.constScanLine(static_cast<int>(y));
    for (std::size_t x = 0; x < w; ++x) {
      decoded.Raw[y * w + x] = static_cast<std::uint16_t>(row[x] * 255);
    }
  }
  InstallFrame(*this, std::move(decoded));
  FHeader.Version = 3;
  FHeader.Offset = 10.0f;
  FHeader.Scale = static_cast<float>((20.0 - 10.0) / 65535.0);
  FHeader.HorzExtent = FHeader.Width;
  FHeader.VertExtent = FHeader.Height;
  SetAspect(static_cast<double>(FHeader.Width) / FHeader.Height);
  return IoResult::Ok();
}

} // namespace calidarix
