#pragma once
// The main window's fields for acquisition: start and stop, the frame handler's state carried from
// frame to frame, film recording, the scan lines and the live profile, with the widgets and menu items
// the acquisition's commands read and write.

#include "acquisition/frame_arrival.h"
#include "acquisition/scan_lines.h"
#include "platform/messages.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace calidarix {

class FilmRecordingLock;
class TMainWindowRemoteHost;
class TRemoteServer;
class TScan;

struct TAcquisitionState {
  TAcquisitionState();
  ~TAcquisitionState();
  TAcquisitionState(const TAcquisitionState &) = delete;
  TAcquisitionState &operator=(const TAcquisitionState &) = delete;

  // Start and stop.
  bool FScanStarting = false;
  bool FScanStopping = false;
  // The next good frame is the first of a series: it re-fits the layout.
  bool FFirstFrame = false;
  // How long the stop's pause handshake waits beyond the longest receive time-out.
  int StopMarginMs = 2000;
  // The stop's handshake ran out: the thread did not answer in time.
  bool StopTimedOut = false;

  // Frame handler.
  // A frame of this scan has made the live picture, dated LivePictureDate (a packed DOS date and time):
  // a picture that carries another date was put there since, by a file opened during the scan.
  bool LivePictureShown = false;
  std::uint32_t LivePictureDate = 0;
  std::int64_t FLastFrameTicks = 0;
  std::uint8_t LastDisplaySpeed = 0;
  TBandBlindValues Bands;
  std::uint16_t BlindSignalShown = 0;
  // The second scan geometry set is in use (F6); the next frame applies the aspect of the set chosen.
  bool FScanSet2 = false;
  bool FScanSetChanged = false;
  bool FVideoDisabled = false;
  bool FSeekFrameBusy = false;
  bool FSeekStarted = false;
  bool FSumReady = false;
  // The status of a lost frame while no good one follows (the camera may be reconnecting).
  QString LostNotice;
  // Sweeps of a frame-timing run. Nothing counts them, so the rate the timing's finish logs and puts
  // into the save name is always 0.
  int SweepCount = 0;
  // The head counters of the current panorama frame, as their 24-bit wire values.
  std::int32_t StripHorCounterRaw = 0;
  std::int32_t StripVerCounterRaw = 0;
  // The texts drawn over the live image after the last frame.
  std::vector<TOverlayText> Overlay;
  // "DTV FILM SAVED..." and the film's name, drawn until the view changes.
  QString FilmSavedName;
  void EndViewTexts() { FilmSavedName.clear(); }
  // Frames shown since the window was made: the texts over the image wait for the first.
  int FramesShown = 0;

  // Film recording: the locks of the temporary films while they are written.
  std::unique_ptr<FilmRecordingLock> FilmLock;
  std::unique_ptr<FilmRecordingLock> FilmLock812;
  QString FTcpFileName;
  // Ctrl+F during a speed-0 scan: the scans are merged once the film they go into is finished.
  bool FMergeScansPending = false;

  // Scan lines and the live profile.
  std::int32_t ScanLineNumber = 0;
  // "Scan Progressive": a line received since the last frame, in the image's colours as it came.
  struct ReceivedLine {
    // The image rows it covers, from Top to just before Bottom.
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
    // One pixel for each image column from column 0.
    QImage Pixels;
  };
  // By line number: a line received again replaces the old one. The image paint shows them over the
  // picture; the next frame, or the stop, ends them.
  std::map<std::int32_t, ReceivedLine> ReceivedLines;
  // Panorama by frames is paused (Space).
  bool PanoPaused = false;
  // The strip wait of a frame message ends when acquisition stops or after this long.
  int StripWaitMs = 30000;
  bool StripWaiting = false;
  // The band references of the frame whose head step message ended the strip frame's wait for the
  // blinds (step 5 to 6), for the drift correction of a dual-band strip; empty until that message.
  std::optional<TBandReferences> StripBlindReferences;

  // The window handle the acquisition thread posts to.
  WindowHandle OwnerHandle = 0;
  // The acquisition thread this window started (the harness), if any.
  std::unique_ptr<TScan> OwnedScan;

  // The remote-control server over this window, inactive as the design has it: made with the window
  // and never given an address or a port, so no client reaches it. Were it started, it would serve each
  // connection on this window's thread, where the commands' markers, statistics and thermogram live.
  // The host is declared first, so that the server goes before it.
  std::unique_ptr<TMainWindowRemoteHost> TcpRemoteHost;
  std::unique_ptr<TRemoteServer> TcpServer1;
  // The server's activation button: hidden, and its press leaves the server as it is.
  QToolButton *ActivateTCPServerBtn = nullptr;

  // Widgets
  // The tool bar's frame button: while scanning it grabs a frame, else it opens the frame number's
  // entry while down; keys press it too.
  QToolButton *FrameSB = nullptr;
  // The big buttons of the scan: the Scan button's picture, with its two faces, and its name, and the
  // Options button's picture and name.
  QLabel *ScanPanel = nullptr;
  QLabel *ScanNamePanel = nullptr;
  QLabel *ScanImage = nullptr;
  QLabel *StopItImage = nullptr;
  QLabel *OptionsPanel = nullptr;
  QLabel *OptionsNamePanel = nullptr;
  // The camera's blind level and temperature on the info panel, which Alt+F6 shows; the frames write
  // the blind level (the temperature's value is the window's ThermoLabel).
  QLabel *BlLab = nullptr;
  QLabel *ThLab = nullptr;
  QLabel *BlindLabel = nullptr;
  // A button of a tool panel that the Options panel marks when it stands for the current choice: its
  // frame and its caption.
  struct MarkedButton {
    QFrame *Panel = nullptr;
    QLabel *NamePanel = nullptr;
  };
  // The scan tool panel's speeds 0 to 3, ranges 1 to 3, sum, film and laser, and the palette tool
  // panel's slots 1 to 8 and its isotherm.
  std::array<MarkedButton, 4> Speed;
  std::array<MarkedButton, 3> Range;
  MarkedButton Sum;
  MarkedButton Film;
  MarkedButton Laser;
  std::array<MarkedButton, 8> Pal;
  MarkedButton PalIso;
  // The head's buttons of the scan tool panel: Strip is there while a head is linked; Pano shows its
  // panorama picture then and its search picture else, and its caption names the blind key in module
  // mode.
  QFrame *StripPanel = nullptr;
  QLabel *PanoImage = nullptr;
  QLabel *SearchHeadImage = nullptr;
  QLabel *PanoNamePanel = nullptr;

  // Menu items (Start1 is the window's own member).
  struct MenuItems {
    QAction *Stop1 = nullptr;
    // The service menu's "Calibrating": a check mark that nothing reads.
    QAction *Calibrating1 = nullptr;
    // The service menu's switches that the frames, the scan lines and the panoramas read.
    QAction *PanoInteractive = nullptr;
    QAction *ProgressiveScan = nullptr;
    QAction *PureData1 = nullptr;
    QAction *TeleMetry = nullptr;
    // The service menu's "Butter Fly" submenu.
    QMenu *ButterFly1 = nullptr;
    QAction *ButterAutoFocus1 = nullptr;
    QAction *Focus1 = nullptr;
    QAction *ButterShaker = nullptr;
  };
  MenuItems Menu;
};

} // namespace calidarix
