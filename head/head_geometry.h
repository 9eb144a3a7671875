#pragma once
// The pan/tilt head's installation settings: the camera's scan arcs, the counter ratios and the
// corrections of the head's axes, the strip's travel and speeds, the panorama steps and the order in
// which a panorama's frames are taken. "Calidarix.ini" gives them at start-up; the main window keeps
// the one copy that the strip, panorama and stitching commands read (and the panorama request at
// thermo profile speed changes the strip's travel there).
//
// The initial values are the INI file's defaults for its keys.

#include <cstdint>

namespace calidarix {

struct THeadGeometry {
  std::uint16_t ScanArcH = 3600; // the camera's scan arcs, 1/180 degree
  std::uint16_t ScanArcV = 3240;
  std::int32_t RatioHor = 4049252; // counter clicks per RatioHorTurns turns of the head
  std::int32_t RatioHorTurns = 4;
  std::int32_t RatioVer = 4049117;
  std::int32_t RatioVerTurns = 4;
  std::int32_t HorizonCorrection = 3000;
  std::int32_t FrameTilt = 0; // 1/180 degree
  std::int32_t Nonorthogonality = 0;
  std::int32_t StripHeel = 0;
  std::int32_t StripUp = 250; // start and end elevation of a strip, head target units
  std::int32_t StripDown = -250;
  std::int32_t StripLinesCount = 2048;
  std::int32_t StripHiSpeed = 127; // the head's speed limit put back after a strip
  std::int32_t StripLoSpeed = 65;
  std::int32_t HorStep = 197; // head target units between neighbouring panorama frames
  std::int32_t VerStep = 123;
  // The order of a panorama's frames: columns first, and from which side and edge.
  bool ColumnPriority = true;
  bool LeftToRight = false;
  bool TopToBottom = false;
};

} // namespace calidarix
