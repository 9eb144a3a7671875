#include "thermogram/formats/bitmap_file.h"

#include "thermogram/formats/byte_reader.h"
#include "thermogram/formats/file_reading.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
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

// Where and how the file stores its pixel rows.
struct RowLayout {
  int Bits = 0;
  std::uint64_t PixelsAt = 0;
  std::uint64_t RowBytes = 0;
  std::uint64_t Rows = 0;
  bool TopDown = false;
  bool Coded = false; // run-length, JPEG or PNG coded: the rows are not stored as they are shown
};

// The layout from the file's info header, when the file holds every row that header promises.
std::optional<RowLayout> StoredRowLayout(const ByteReader &head, std::uint64_t fileSize) {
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
  // 0 plain rows, 3 and 6 plain rows with colour masks; every other kind codes its rows.
  const bool coded = compression != 0 && compression != 3 && compression != 6;
  return RowLayout{bits, pixelsAt, rowBytes, rows, height < 0, coded};
}

} // namespace

CheckedBitmap ReadCheckedBitmap(const QString &fileName) {
  QFile file;
  if (!OpenForReading(file, fileName)) {
    return {};
  }
  const std::uint64_t fileSize = static_cast<std::uint64_t>(file.size());
  std::vector<std::uint8_t> headBytes;
  const std::optional<RowLayout> layout = ReadRange(file, 0, kBmpHeadBytes, headBytes)
                                              ? StoredRowLayout(ByteReader(headBytes), fileSize)
                                              : std::nullopt;
  if (!layout) {
    return {};
  }
  const RowLayout rows = *layout;
  std::vector<std::uint8_t> stored;
  const bool keepStored = !rows.Coded && rows.Bits >= 8;
  if (keepStored && !ReadRange(file, rows.PixelsAt, rows.RowBytes * rows.Rows, stored)) {
    return {};
  }
  file.close();
  CheckedBitmap bitmap;
  if (!bitmap.Picture.load(fileName, "BMP")) {
    return {};
  }
  bitmap.Bits = rows.Bits;
  if (keepStored) {
    bitmap.StoredRowBytes = static_cast<std::size_t>(rows.RowBytes);
    bitmap.StoredRows.resize(stored.size());
    // The file keeps its bottom row first unless its height is negative.
    for (std::uint64_t r = 0; r < rows.Rows; ++r) {
      const std::uint64_t from = rows.TopDown ? r : rows.Rows - 1 - r;
      std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(from * rows.RowBytes), rows.RowBytes,
                  bitmap.StoredRows.begin() + static_cast<std::ptrdiff_t>(r * rows.RowBytes));
    }
  }
  return bitmap;
}

} // namespace calidarix
