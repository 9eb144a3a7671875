#pragma once
// The main window's nine palette slots and the palette commands. The image palette and the isotherm
// palette in use are the thermogram's own (FPalette, FIsoPalette: its renderer draws with them), so a
// command changes them there; the slots, the slot numbers and the flags of how the palettes in use
// were derived from their slots live here. The window repaints afterwards.

#include "thermogram/rect.h"
#include "thermogram/tdtv.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace calidarix {

inline constexpr int kPaletteSlotCount = 9;
// Slot 8 holds the palette editor's palette (a grey ramp until the editor gives one).
inline constexpr int kEditorPaletteSlot = 8;

struct TPaletteSlots {
  std::array<TPaletteTable, kPaletteSlotCount> FPalettes{};
  std::uint8_t PalNumber = 0; // slot of the image palette
  std::uint8_t IsoNumber = 3; // slot of the isotherm palette
  bool isPalInverted = false;
  bool isIsoInverted = true;
  bool isPalRotated = false;
  bool isIsoRotated = false;
  // Group width of the next posterization; 1 after a slot change.
  int PosterizeStep = 1;
};

// The start-of-run slots: slots 0 .. 7 the built-in palettes "PAL_1" .. "PAL_8" (in metro mode slots
// 1, 5 and 7 take "PAL_9", "PAL_11" and "PAL_10"), slot 8 the grey ramp; the image palette is slot 0,
// the isotherm palette slot 3 with its inverted flag set.
TPaletteSlots StartupPaletteSlots(bool metroMode);

// Gives the thermogram the start-of-run palettes: slot 0's as the image palette, the reversed grey
// ramp as the isotherm palette.
void SetStartupPalettes(const TPaletteSlots &pal, TDTV &dtv);

// The built-in palette number ("PAL_<n>") of a slot 0 .. 7.
int BuiltinPaletteOfSlot(int slot, bool metroMode);

// A slot number read from a file or the registry, when it names a slot (0 .. 8).
std::optional<std::uint8_t> CheckedPaletteSlot(std::int64_t value);

// Which palette a command changed, so the window knows what else to refresh (the 3-D view).
enum class PaletteRole { None, Image, Isotherm };

// Makes slot the thermogram's image palette, or its isotherm palette while its isotherm band is
// shown; the flags of that role are cleared and posterization starts again. A slot outside 0 .. 8
// changes nothing and gives PaletteRole::None.
PaletteRole PalChange(TPaletteSlots &pal, TDTV &dtv, int slot);

// Reverses the entry order of the thermogram's palettes (entry i takes entry 255 - i). In the
// isotherm band only the isotherm palette; otherwise the image palette and the isotherm palette.
// Toggles the matching inverted flags, so a second call restores palettes and flags.
void PalInvert(TPaletteSlots &pal, TDTV &dtv);

// Complements every byte (c -> 255 - c) of the isotherm palette in the isotherm band, otherwise of
// the image palette only; toggles isIsoInverted or isPalInverted.
void PalRotate(TPaletteSlots &pal, TDTV &dtv);

// Averages the thermogram's image palette in groups of PosterizeStep entries, the step doubling with
// each call up to 64. With groups of 2 the last two entries keep their colours.
void PalPosterize(TPaletteSlots &pal, TDTV &dtv);

// The thermogram's image palette from its frame's histogram of 8 bins: bins with few pixels get many
// entries. Returns the log lines ("<k> his - <share> "). An empty frame has no shares ("NAN"): its
// eight bins write one entry each, the node colours into entries 0 .. 7.
QStringList AdaptivePalette(TDTV &dtv);

// A ramp over the first 80 entries of the thermogram's image palette towards entry 80: from white
// when entry 0 is black, from black otherwise.
void BuildPaletteRamp(TDTV &dtv);

// Rotates the thermogram's image palette by one entry (forward: entry i takes entry i + 1).
void PalCycle(TDTV &dtv, bool forward);

// Switches the isotherm band; returns whether it is now shown.
bool ToggleIsothermBand(TDTV &dtv);

// Colour of row y of the gradient behind the temperature scale and its spacer strip, reddish at the
// top and bluish at the bottom of a box of the given height.
TRGB PalSpacerColor(int y, int height, bool nightMode);

// Where a video frame of w x h is drawn in target (fitted, centred), and the two bars the fit leaves
// free (top and bottom, or left and right; empty when there is no room left). An empty frame or
// target gives nullopt.
struct VideoFit {
  TRect Frame;
  TRect Bar1;
  TRect Bar2;
};
std::optional<VideoFit> FitVideoFrame(const TRect &target, int w, int h);

} // namespace calidarix
