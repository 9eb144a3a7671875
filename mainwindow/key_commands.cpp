#include "mainwindow/key_commands.h"

namespace calidarix {

namespace {

using W = KeyWhen;

// The camera interface types of the two-band cameras.
constexpr int kDualBandLan = 64;
constexpr int kDualBandLan2 = 257;

} // namespace

int KeyWhenRank(KeyWhen when) {
  return when == W::Always ? 256 : static_cast<int>(when);
}

bool KeyConditionHolds(KeyWhen when, const KeyConditions &c) {
  switch (when) {
  case W::Always:
    return true;
  case W::Ctrl:
    return c.ctrl;
  case W::NotCtrl:
    return !c.ctrl;
  case W::ScanRuns:
    return c.scanRuns;
  case W::NoScan:
    return !c.scanRuns;
  case W::PointsExist:
    return c.pointsExist;
  case W::AreasExist:
    return c.areasExist;
  case W::CenterCrossShown:
    return c.centerCross;
  case W::OverlayLoaded:
    return c.overlayLoaded;
  case W::CameraTypeSet:
    return c.cameraInterfaceType >= 1;
  case W::DualBandCamera:
    return c.cameraInterfaceType == kDualBandLan2 || (c.scanRuns && c.cameraInterfaceType == kDualBandLan);
  case W::ScanAreaSelected:
    return c.scanRuns && c.areaSelected;
  case W::FilmOfTwoFrames:
    return c.filmOfTwoFrames;
  case W::ScanIdleForCommand:
    return c.scanRuns && !c.filmRecording && !c.summing;
  }
  return false;
}

} // namespace calidarix
