#pragma once
// What a read of a thermogram file asks for. The thermogram takes the file and frame only when the read
// succeeds, so a caller never sets them beforehand nor puts them back after a failure.

#include <QString>

#include <optional>

namespace calidarix {

struct TFileRead {
  QString FileName;
  int Frame = 1; // 1-based
  // A file opened anew looks for its companion files again rather than reusing the lookups of the
  // file it is stepped through.
  bool LookAgain = false;
  // The file holds a stitched panorama: a raw 0 is a pixel no frame covered, also in a panorama that
  // does not span the full turn.
  bool ZeroIsNoData = false;
  // The angle the file is turned by after reading, while the thermogram turns what it loads; the
  // thermogram takes it with a good read. Nothing: the thermogram's own angle.
  std::optional<float> RotateAngle = std::nullopt;
};

} // namespace calidarix
