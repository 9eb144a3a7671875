#pragma once
// Windows bitmap files, read by the picture loader only once their head has been checked against the
// file: the loader would fill a cut-off picture up silently, and it makes a picture of whatever size
// the head claims, however few bytes follow.

#include <QImage>
#include <QString>

namespace calidarix {

struct CheckedBitmap {
  QImage Picture; // null when the file was refused or could not be read
  int Bits = 0;   // bits per pixel of the file's rows
};

// The picture of `fileName` read as a bitmap, when the file is one and holds every row its head
// promises (a run-length coded picture: when its runs could cover it).
CheckedBitmap ReadCheckedBitmap(const QString &fileName);

} // namespace calidarix
