#pragma once
// Windows bitmap files, read by the picture loader only once their head has been checked against the
// file: the loader would fill a cut-off picture up silently, and it makes a picture of whatever size
// the head claims, however few bytes follow.

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace calidarix {

struct CheckedBitmap {
  QImage Picture; // null when the file was refused or could not be read
  int Bits = 0;   // bits per pixel of the file's rows
  // The pixel rows as the file stores them, top row first, each StoredRowBytes long (padding
  // included), for an uncoded picture of 8 bits per pixel or more; empty otherwise. The picture
  // loader gives no such bytes back: it sets the fourth byte of a 32-bit pixel to 0xFF and drops
  // the unused top bit of a 16-bit one.
  std::vector<std::uint8_t> StoredRows;
  std::size_t StoredRowBytes = 0;
};

// The picture of `fileName` read as a bitmap, when the file is one and holds every row its head
// promises (a run-length coded picture: when its runs could cover it).
CheckedBitmap ReadCheckedBitmap(const QString &fileName);

} // namespace calidarix
