// The key rows of the main window's own commands: Esc and Ctrl, the palette and its window, the image
// operations, the files, saving and pictures, the display range, the view switches, the arrows, the
// film playback and the context-menu key. Their longer bodies are in main_window_key_commands.cpp.

#include "acquisition/camera_state.h"
#include "mainwindow/ui/key_rows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/palette_form.h"
#include "platform/numbers.h"
#include "thermogram/palette_nodes.h"
#include "thermogram/thermogram_globals.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace calidarix {

namespace main_window_keys {

using P = const TKeyPress &;

void Fit(TCalidarix &w) {
  w.FitImageLayout(TRect{0, 0, w.ImagePB->width(), w.ImagePB->height()}, true);
}

TRect WholeFrameInclusive(const TDTV &dtv) {
  return TRect{0, 0, dtv.Width() - 1, dtv.Height() - 1};
}

// The selected area, or the whole frame when none is selected (both inclusive).
TRect SelectedOrWhole(const TCalidarix &w, const TDTV &dtv) {
  return w.FMarkers.FCurrentArea.IsEmpty() ? WholeFrameInclusive(dtv) : w.FMarkers.FCurrentArea.Rect();
}

template <int Slot> void PaletteSlot(TCalidarix &w, P) {
  w.PalChange(Slot);
}

void Rotate90(TCalidarix &w, TDTV &dtv, bool clockwise) {
  dtv.Rotate90(clockwise);
  w.ClearAllMarkers();
  Fit(w);
  w.PixelsChanged();
}

void SaveTheF2Way(TCalidarix &w, P) {
  w.SaveKey(true, true);
}

void SaveTheOtherWay(TCalidarix &w, P) {
  w.SaveKey(false, true);
}

} // namespace main_window_keys

std::span<const KeyCommandRow> MainWindowKeyRows() {
  using namespace main_window_keys;
  using W = KeyWhen;
  constexpr KeyTable A = KeyTable::KeyDown;
  constexpr KeyTable B = KeyTable::SysKeyDown;
  constexpr KeyTable C = KeyTable::KeyUp;
  static const KeyCommandRow rows[] = {
    // ---- Key-down without Alt ----
    {A, 1, W::Always, "Esc", [](TCalidarix &w, P) { w.EscapeKey(); }},
    {A, 2, W::Always, "1", &PaletteSlot<0>},
    {A, 3, W::Always, "2", &PaletteSlot<1>},
    {A, 4, W::Always, "3", &PaletteSlot<2>},
    {A, 5, W::Always, "4", &PaletteSlot<3>},
    {A, 6, W::Always, "5", &PaletteSlot<4>},
    {A, 7, W::Always, "6", &PaletteSlot<5>},
    {A, 8, W::Always, "7", &PaletteSlot<6>},
    {A, 9, W::Always, "8", &PaletteSlot<7>},
    {A, 10, W::Always, "9", [](TCalidarix &w, P) { w.PalRotateActionExecute(); }},
    {A, 11, W::NoScan, "0",
     [](TCalidarix &w, P) {
       // With the video shown, the palette cycle starts on a grab of its picture.
       if (ScanRequests.VideoOn.Get() && !w.PalTimer->isActive()) {
         w.GrabVideoToImage();
         Fit(w);
       }
       w.TogglePalTimer(false);
     }},
    {A, 16, W::Always, "Q", [](TCalidarix &w, P) { w.PaletteWindowResetKey(); }},
    {A, 17, W::Always, "W", [](TCalidarix &w, P) { w.PalPosterize(); }},
    {A, 19, W::NotCtrl, "R",
     [](TCalidarix &w, P) {
       if (CurrentDTV)
         Rotate90(w, *CurrentDTV, true);
     }},
    // Ctrl+Alt+R arrives without Alt in the table; the Alt key itself turns the step round.
    {A, 19, W::Ctrl, "Ctrl+R", [](TCalidarix &w, P press) { w.RotateKey(press.Alt ? -1.0 : 1.0); }},
    {A, 20, W::Always, "T", [](TCalidarix &w, P) { w.OpenRangeEntry(false); }},
    {A, 22, W::Always, "U",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.Emboss(4);
       w.PixelsChanged();
     }},
    {A, 23, W::Always, "I", [](TCalidarix &w, P) { w.IsothermBandKey(); }},
    {A, 24, W::Always, "O",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       const int x = w.GetRealX(w.FMeasure.Gesture.FMousePos.X);
       const int y = w.GetRealY(w.FMeasure.Gesture.FMousePos.Y);
       if (x < dtv.Width() && y < dtv.Height())
         dtv.BurnIsoline(dtv.FRaw[static_cast<std::size_t>(y) * dtv.Width() + x]);
       w.PixelsChanged();
     }},
    {A, 25, W::Always, "P", [](TCalidarix &w, P) { w.SaveBMPSBClick(); }},
    {A, 26, W::Always, "[",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.FindSharpestRow(TRect{0, 0, dtv.Width(), dtv.Height()});
       w.ImagePBPaint(&w);
     }},
    {A, 29, W::Always, "Ctrl", [](TCalidarix &w, P) { w.SetCtrlDown(true); }},
    {A, 30, W::Always, "A", [](TCalidarix &w, P) { w.PaletteWindowKey('A'); }},
    {A, 31, W::Always, "S", [](TCalidarix &w, P) { w.PaletteWindowKey('S'); }},
    {A, 32, W::Always, "D",
     [](TCalidarix &w, P) {
       DateTimeMode = !DateTimeMode;
       w.FPanels.Menu.DateTimeMode1->setChecked(DateTimeMode);
       w.ImagePBPaint(&w);
     }},
    {A, 37, W::Always, "K",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.FSmoothPalette = !dtv.FSmoothPalette;
       w.ImagePBPaint(&w);
     }},
    {A, 38, W::Always, "L", [](TCalidarix &w, P) { w.InfoEditExecute(); }},
    // Without the editor window its palette is the one it would open with.
    {A, 41, W::Always, "`",
     [](TCalidarix &w, P) { w.UseEditorPalette(PaletteForm ? PaletteForm->FPalTable() : TPaletteNodes().Table()); }},
    {A, 44, W::NotCtrl, "Z", [](TCalidarix &w, P) { w.PaletteWindowKey('Z'); }},
    {A, 45, W::Always, "X", [](TCalidarix &w, P) { w.PaletteWindowKey('X'); }},
    {A, 46, W::Always, "C",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.isIsoColor = !dtv.isIsoColor;
       w.PalPBPaint(&w);
       w.ImagePBPaint(&w);
     }},
    // Drawn over the picture until the frame is rendered again.
    {A, 50, W::OverlayLoaded, "M",
     [](TCalidarix &w, P) {
       w.FKeys.FOverlayShownAt = w.FRenderCount;
       w.ImagePB->update();
     }},
    {A, 51, W::Always, ",",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.HalveWidth();
       dtv.HalveHeight();
       Fit(w);
       w.PixelsChanged();
     }},
    {A, 52, W::Always, ".", [](TCalidarix &w, P) { w.SetupSBClick(); }},
    {A, 57, W::NoScan, "Space",
     [](TCalidarix &w, P press) {
       if (!CurrentDTV)
         return;
       w.FitPaletteWindowToRegion(press.Ctrl);
       w.ChangeDTV(false);
       w.PalPBPaint(&w);
     }},
    {A, 59, W::Always, "F1", [](TCalidarix &w, P) { w.OpenSBClick(); }},
    {A, 60, W::Always, "F2", &SaveTheF2Way},
    {A, 61, W::ScanRuns, "F3", &SaveTheF2Way},
    {A, 61, W::Always, "F3",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.SharpenRect(SelectedOrWhole(w, dtv));
       w.PixelsChanged();
     }},
    {A, 62, W::Always, "F4",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       if (w.FMarkers.FCurrentArea.IsEmpty())
         dtv.EdgeDetect(WholeFrameInclusive(dtv));
       else
         dtv.UnsharpMaskRect(w.FMarkers.FCurrentArea.Rect());
       w.PixelsChanged();
     }},
    {A, 66, W::Always, "F8",
     [](TCalidarix &w, P) {
       w.LockSB->toggle();
       w.LockSBClick();
     }},
    {A, 72, W::Always, "Up", [](TCalidarix &w, P press) { w.ArrowKey(kScanUp, press.Ctrl); }},
    {A, 73, W::Always, "PgUp", [](TCalidarix &w, P) { w.StepFileInList(false); }},
    {A, 75, W::Always, "Left", [](TCalidarix &w, P press) { w.ArrowKey(kScanLeft, press.Ctrl); }},
    {A, 77, W::Always, "Right", [](TCalidarix &w, P press) { w.ArrowKey(kScanRight, press.Ctrl); }},
    {A, 80, W::Always, "Down", [](TCalidarix &w, P press) { w.ArrowKey(kScanDown, press.Ctrl); }},
    {A, 81, W::Always, "PgDn", [](TCalidarix &w, P) { w.StepFileInList(true); }},
    {A, 83, W::Always, "Del", [](TCalidarix &w, P) { w.DeleteFrameOrFile(); }},
    {A, 93, W::Always, "Menu", [](TCalidarix &w, P) { w.ContextMenuKey(true); }},

    // ---- Key-down with Alt ----
    {B, 5, W::Always, "Alt+4",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.Destripe();
       w.PixelsChanged();
     }},
    {B, 10, W::Always, "Alt+9", [](TCalidarix &w, P) { w.PalInvertActionExecute(); }},
    {B, 11, W::NoScan, "Alt+0", [](TCalidarix &w, P) { w.TogglePalTimer(true); }},
    {B, 16, W::Always, "Alt+Q",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.ResampleToAspect();
       Fit(w);
       w.PixelsChanged();
     }},
    {B, 17, W::Always, "Alt+W", [](TCalidarix &w, P) { w.ToggleSubtraction(); }},
    // Reached through a Ctrl let go while Alt stayed held (Ctrl+Alt, Ctrl up, R).
    {B, 19, W::Ctrl, "Alt+R",
     [](TCalidarix &w, P) {
       if (CurrentDTV)
         w.RotateKey(static_cast<double>(CurrentDTV->FRotateAngle) - 0.5);
     }},
    {B, 19, W::NoScan, "Alt+R",
     [](TCalidarix &w, P) {
       if (CurrentDTV)
         Rotate90(w, *CurrentDTV, false);
     }},
    {B, 20, W::Always, "Alt+T", [](TCalidarix &w, P) { w.OpenRangeEntry(true); }},
    {B, 23, W::Always, "Alt+I", [](TCalidarix &w, P) { w.BuildPaletteRamp(); }},
    {B, 24, W::Always, "Alt+O", [](TCalidarix &w, P) { w.SplitViewKey(); }},
    {B, 28, W::Always, "Alt+Enter", [](TCalidarix &w, P) { w.ProcessFilm(); }},
    {B, 31, W::Always, "Alt+S",
     [](TCalidarix &w, P) {
       w.MaxOverListedFiles(false);
       // A command that said why it did nothing leaves the view, and its reason, as they are.
       if (w.FStatusNotice.isEmpty())
         w.ChangeDTV(false);
     }},
    {B, 32, W::Always, "Alt+D",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       if (const IoResult stacked = dtv.StackFilmFrames(1, dtv.FHeader.FrameCount); !stacked)
         return w.ShowViewNotice(stacked.message, dtv.FFileName);
       Fit(w);
       w.PixelsChanged();
     }},
    {B, 35, W::Always, "Alt+H",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.FMirrorAfterLoad = !dtv.FMirrorAfterLoad;
       dtv.MirrorRect(SelectedOrWhole(w, dtv));
       w.PixelsChanged();
     }},
    {B, 38, W::Always, "Alt+L",
     [](TCalidarix &w, P) {
       BadgeOverlay = !BadgeOverlay;
       w.ImagePBPaint(&w);
     }},
    {B, 41, W::Always, "Alt+`", [](TCalidarix &w, P) { w.ImageOnlyMode(); }},
    {B, 45, W::Always, "Alt+X", [](TCalidarix &w, P) { w.close(); }},
    {B, 46, W::Always, "Alt+C",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.isIsoAuto = !dtv.isIsoAuto;
       w.PalPBPaint(&w);
       w.ImagePBPaint(&w);
     }},
    {B, 47, W::Always, "Alt+V",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.FFlipAfterLoad = !dtv.FFlipAfterLoad;
       dtv.FlipRect(SelectedOrWhole(w, dtv));
       w.PixelsChanged();
     }},
    {B, 50, W::Always, "Alt+M",
     [](TCalidarix &w, P) {
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       w.FileInfoLabel->setText(QString::fromStdString(
           FloatToText(RoundHalfEven(static_cast<double>(dtv.FHeader.CameraTemp) * 100.0) / 100.0)));
       w.FileNameLabel->setText(QString::number(dtv.FHeader.ModelHigh * 100 + dtv.FHeader.ModelLow));
       Fit(w);
       w.ImagePBPaint(&w);
     }},
    {B, 53, W::Always, "Alt+/",
     [](TCalidarix &w, P) {
       TrueColorRender = !TrueColorRender;
       w.ImagePBPaint(&w);
     }},
    {B, 59, W::Always, "Alt+F1", [](TCalidarix &w, P) { w.AppendDTVFile(); }},
    {B, 60, W::Always, "Alt+F2", &SaveTheOtherWay},
    {B, 61, W::ScanRuns, "Alt+F3", &SaveTheOtherWay},
    {B, 61, W::Always, "Alt+F3",
     [](TCalidarix &w, P) {
       // Like the saves of this key, it starts the thumbnails afresh.
       w.FFilms.MultyIL.Clear();
       if (!CurrentDTV)
         return;
       TDTV &dtv = *CurrentDTV;
       dtv.SmoothRect(SelectedOrWhole(w, dtv));
       w.PixelsChanged();
     }},
    {B, 72, W::NoScan, "Alt+Up", [](TCalidarix &w, P) { w.AspectKey(true); }},
    {B, 75, W::Always, "Alt+Left", [](TCalidarix &w, P) { w.PlaybackKey(false); }},
    {B, 77, W::Always, "Alt+Right", [](TCalidarix &w, P) { w.PlaybackKey(true); }},
    {B, 80, W::NoScan, "Alt+Down", [](TCalidarix &w, P) { w.AspectKey(false); }},

    // ---- Key-up ----
    {C, 29, W::Always, "Ctrl", [](TCalidarix &w, P) { w.SetCtrlDown(false); }},
    {C, 93, W::Always, "Menu", [](TCalidarix &w, P) { w.ContextMenuKey(false); }},
  };
  return rows;
}

} // namespace calidarix
