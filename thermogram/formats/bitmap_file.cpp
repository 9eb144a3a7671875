#include "thermogram/formats/bitmap_file.h"

#include "thermogram/formats/byte_reader.h"
#include "thermogram/formats/file_reading.h"

#include <QFile>

#include <cstdint>
#include <optional>
#include <vector>

namespace calidarix {

namespace {

constexpr std::uint64_t kBmpHeadBytes = 34; // file header and the info header through its compression
// One run of a run-length coded picture gives at most 255 pixels for its two bytes. A picture that
// claims more pixels than its bytes could code so would be made (and filled) by the picture loader
// from a file of a few bytes; it is refused instead.
constexpr std::uint64_t kMaxRunPixels = 255;
constexpr std::uint64_t kRunBytes = 2;

// Bits per pixel from the file's info header, when the file holds every row that header promises.
std::optional<int> StoredBitsPerPixel(const ByteReader &head, std::uint64_t fileSize) {
  if (!head.Has(0, kBmpHeadBytes) || *head.U8(0) != 'B' || *head.U8(1) != 'M') {
    return std::nullopt;
  }
  const std::uint64_t pixelsAt = *head.U32LE(10);
  const bool coreHeader = *head.U32LE(14) == 12; // the small OS/2 header
  const int bits = coreHeader ? *head.U16LE(24) : *head.U16LE(28);
  const std::int64_t width = coreHeader ? *head.U16LE(18) : static_cast<std::int32_t>(*head.U32LE(18));
  const std::int64_t height = coreHeader ? *head.U16LE(20) : static_cast<std::int32_t>(*head.U32LE(22));
  const std::uint32_t compression = coreHeader ? 0 : *head.U32LE(30);
  if (width < 1 || height == 0 || bits < 1 || bits > 32) {
    return std::nullopt;
  }
  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  const bool packed = compression == 1 || compression == 2; // run-length coded: the size varies
  if (pixelsAt > fileSize || (!packed && rowBytes * rows > fileSize - pixelsAt) ||
      (packed &&
       static_cast<std::uint64_t>(width) * rows * kRunBytes > (fileSize - pixelsAt) * kMaxRunPixels)) {
    return std::nullopt;
  }
  return bits;
}

} // namespace

CheckedBitmap ReadCheckedBitmap(const QString &fileName) {
  QFile file;
  if (!OpenForReading(file, fileName)) {
    return {};
  }
  std::vector<std::uint8_t> headBytes;
  const std::optional<int> bits =
      ReadRange(file, 0, kBmpHeadBytes, headBytes)
          ? StoredBitsPerPixel(ByteReader(headBytes), static_cast<std::uint64_t>(file.size()))
          : std::nullopt;
  file.close();
  CheckedBitmap bitmap;
  if (bits && bitmap.Picture.load(fileName, "BMP")) {
    bitmap.Bits = *bits;
  }
  return bitmap;
}

} // namespace calidarix
