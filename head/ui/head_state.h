#pragma once
// The head fields of the main window: the head's geometry, the joystick jog, the re-stitch request the
// window procedure reads, and the service test that drives the head up and down. Whether the head is
// linked and the step of a strip are the acquisition's (TScanRequests), which its thread reads too.

#include "head/head_geometry.h"

#include <cstdint>

class QAction;
class QMenu;

namespace calidarix {

struct THeadState {
  // From "Calidarix.ini" at start-up; the strip, panorama and stitching commands read it here.
  THeadGeometry Geometry;
  // The joystick jog in progress: 1 left, 2 right, 4 up, 8 down, one at a time; 0 none.
  std::uint8_t FJoyJogBits = 0;
  // The last stick position and buttons, written over the image after each move.
  int FJoyX = 32767;
  int FJoyY = 32767;
  std::uint32_t FJoyButtons = 0;
  bool FJoyShown = false;
  // A re-stitch of the last panorama folder was asked for.
  bool RestitchPending = false;
  // The up/down service test runs; a second click (or closing the program) ends it.
  bool UpDownTestRunning = false;

  // The stick's position stays on the image until the view changes.
  void EndViewTexts() { FJoyShown = false; }

  // Menu items of the head, the panoramas, the strips and the projections.
  struct MenuItems {
    // Panorama
    QMenu *Panoram1 = nullptr;
    QAction *OpenPanFolder1 = nullptr;
    QMenu *PanoramOptions1 = nullptr;
    QAction *Blending1 = nullptr;
    QAction *ScanforPanHead1 = nullptr;
    QAction *PanByFrames = nullptr;
    QAction *PanByStrips = nullptr;
    QAction *Strip1 = nullptr;
    QAction *PanoramHeadControl1 = nullptr;
    QAction *Point01 = nullptr;
    QAction *ChangeHeadPosition1 = nullptr;
    QAction *AutoStitch = nullptr;
    QAction *KeepOnPanning = nullptr;
    QAction *KeepOnStripping = nullptr;
    QAction *isHalfSpeedStrip = nullptr;
    // Projection
    QMenu *Projection1 = nullptr;
    QAction *Sphere1 = nullptr;
    QAction *Cylinder1 = nullptr;
    QAction *Transversal1 = nullptr;
    QAction *Mercator1 = nullptr;
    QAction *Plane1 = nullptr;
    QMenu *FlatProjectionOptions = nullptr;
    QAction *FrontPlaneSwitch = nullptr;
    QAction *RightPlaneSwitch = nullptr;
    QAction *RearPlaneSwitch = nullptr;
    QAction *LeftPlaneSwitch = nullptr;
    QAction *PolarLimited = nullptr;
    QAction *PolarFull = nullptr;
    // Service: what "Try All Orders" does with each order of the frames.
    QAction *AllOrdersStitch = nullptr;
    QAction *AllOrdersProject = nullptr;
  };
  MenuItems Menu;
};

} // namespace calidarix
