#pragma once
// The conditions of the main window's keyboard command table. A key chooses its command by the hardware
// scan code of the physical key (platform/scancodes.h), never by the character the keyboard layout gives
// it, so every command stays on the same key whatever the layout or language.
//
// Each row of the table names the message kind that carries the key (a key-down without Alt, a key-down
// with Alt and without Ctrl, a key-up), the scan code, the condition under which the row applies and the
// command it runs. The rows and their commands live with the window (mainwindow/ui/key_rows.h); here are
// the conditions they are chosen by and the order they are tried in.

#include "platform/scancodes.h"

#include <cstdint>

namespace calidarix {

// The message kind a key arrives as.
enum class KeyTable : std::uint8_t {
  KeyDown,    // no Alt, or Ctrl and Alt together
  SysKeyDown, // Alt held, Ctrl not
  KeyUp,      // the release of a key
};

// When a row applies. "Ctrl" is the window's Ctrl: held with the key, or pressed and not yet let go as
// the window saw it (a Ctrl let go while Alt is held stays down); "a scan runs" means the camera is
// scanning.
//
// The rows of one key are tried in the order of their conditions here, Always last, and the first whose
// condition holds wins: where two conditions of a key can hold at once (Alt+R with Ctrl and without a
// scan, Alt+S scanning a film), the one listed first here is the key's command.
enum class KeyWhen : std::uint8_t {
  Always,
  Ctrl,
  NotCtrl,
  ScanRuns,
  NoScan,
  PointsExist,
  AreasExist,
  CenterCrossShown,
  OverlayLoaded,
  CameraTypeSet,      // a camera interface type (1 or more) is chosen
  DualBandCamera,     // camera type 257, or a scan runs with type 64
  ScanAreaSelected,   // a scan runs and an area is selected
  FilmOfTwoFrames,    // the file is a film of 2 or more frames
  ScanIdleForCommand, // a scan runs, no film is recorded and no summation runs
};

// The place of a row in the order rows are tried: key-downs without Alt, then with Alt, then key-ups;
// by scan code; for one key by condition, Always last.
int KeyWhenRank(KeyWhen when);

// The facts the conditions ask about, gathered by the window just before the lookup.
struct KeyConditions {
  bool ctrl = false;
  bool scanRuns = false;
  bool pointsExist = false;
  bool areasExist = false;
  bool centerCross = false;
  bool overlayLoaded = false;
  bool areaSelected = false;
  bool filmOfTwoFrames = false;
  bool filmRecording = false;
  bool summing = false;
  int cameraInterfaceType = 0;
};

bool KeyConditionHolds(KeyWhen when, const KeyConditions &conditions);

// The scan code a row is looked up by: bits 0..7 of scanCode; the extended-key flag is not looked at, so
// a keypad key and the editing key with the same code give the same command.
inline std::uint8_t KeyTableScan(ScanCode scanCode) {
  return static_cast<std::uint8_t>(scanCode & 0xFF);
}

} // namespace calidarix
