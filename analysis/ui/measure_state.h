#pragma once
// The main window's measurement fields, held by TCalidarix as one member (FMeasure), with the widgets
// and menu items of the measurement, its graph windows and its 3-D view. The names are the design's
// own. The gesture state and the two switches beside it are the one home of the mouse's last position,
// the rubber band, the angle tool and the grid: the paint, the key commands and the remote cursor read
// them there.

#include "analysis/mouse_gestures.h"
#include "thermogram/rect.h"

#include <QString>

#include <cstdint>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace calidarix {

class TPaintBox;

struct TMeasureState {
  // Mouse gestures on the image.
  TGestureState Gesture;
  // The angle tool and the grid over the image box, which the gestures move while they are shown.
  bool FAngleTool = false;
  bool GridOverlay = false;

  // Results of the last region statistics, read by the graph, export, sidecar and remote-control code.
  std::int32_t FAreaRawMin = 0;
  std::int32_t FAreaRawMax = 0;
  std::int32_t FAreaRawAvg = 0;
  TPoint FAreaMinPos;
  TPoint FAreaMaxPos;
  double FIsoShare = 0.0; // percent of the area inside the isotherm band
  double AreaRIn = 0.0;
  double AreaQIn = 0.0;
  double AreaROut = 0.0;
  double AreaQOut = 0.0;
  double SigmaRefMeanSquare = 0.0;
  double SigmaRefRms = 0.0;

  // How values are shown.
  bool FSigmaMode = false;       // PtsLabel shows the standard deviation instead of the pixel count
  bool FAvgShowsSpan = false;    // AvgLabel shows max - min instead of the average
  bool FPointDiffMode = false;   // point texts show the difference to the first point
  std::uint8_t FPointsCount = 0; // labels carry the point's number or the area's count (the setup
                                 // panel's "Points Count": 0 off, 1 on)

  // Value-entry panels: the texts their openers put into the two edits, and the area average kept when
  // the real-temperature entry opened.
  QString FValueText1;
  QString FValueText2;
  std::int32_t FRefRawAvg = 0;

  // Texts a command writes once on the image; they go with the next view change: the resolution ratio
  // and the emissivity the last correction used.
  QString FResolutionText;
  QString FEmissivityText;
  void EndViewTexts() {
    FResolutionText.clear();
    FEmissivityText.clear();
  }

  // The view update replaces the frame by the squared difference of the two bands while this is set;
  // no command of the program sets it.
  bool AreaSumMode = false;

  // The graph windows shown, and the room the docked ones take beside and under the window.
  bool FGraphShown = false;
  bool FTimeGraphShown = false;
  bool FHistogramShown = false;
  int FTimeGraphWidth = 255;
  int FGraphHeight = 225;
  // Why a graph could not be read, as last shown: the same text is not shown twice in a row.
  QString FLastGraphNotice;

  // Widgets
  // The tool-bar buttons of the measurement's commands. The statistic and text-size menus drop down
  // beside their buttons; the graph windows' buttons stay down while their windows are shown.
  QToolButton *MinMaxAvgSB = nullptr;
  QToolButton *FontNSB = nullptr;
  QToolButton *DelSB = nullptr;
  QToolButton *CopyPointsSB = nullptr;
  QToolButton *ExcelSB = nullptr;
  QToolButton *GraphSB = nullptr;
  QToolButton *TimeGraphSB = nullptr;
  QToolButton *HistogramSB = nullptr;
  // The captions beside the statistics values, which switch them on a double-click as the values do,
  // and the big "Clear" button: its picture and its name.
  QLabel *MinLab = nullptr;
  QLabel *MaxLab = nullptr;
  QLabel *AvgLab = nullptr;
  QLabel *PtsLab = nullptr;
  QLabel *ClearPanel = nullptr;
  QLabel *ClearNamePanel = nullptr;
  // The relief view's box over the image, the button that switches to it and the timer of its
  // automatic turn.
  TPaintBox *ThreeDPB = nullptr;
  QToolButton *View3dSB = nullptr;
  QTimer *Timer3D = nullptr;
  // The statistics under the image, of the selected region or the whole frame, the share inside the
  // isotherm band, and the caption of the readout under the cursor ("T:", or "D:" in the point
  // difference mode).
  QLabel *MinLabel = nullptr;
  QLabel *MaxLabel = nullptr;
  QLabel *AvgLabel = nullptr;
  QLabel *PtsLabel = nullptr;
  QLabel *AIsoLabel = nullptr;
  QLabel *TLab = nullptr;
  // The heat figures under the statistics, hidden until the heat panel shows them; the noise figures
  // and the camera's level and range are written into them too.
  QLabel *AnswerLabel = nullptr;
  QLabel *LevLabel = nullptr;
  QLabel *LevelLabel = nullptr;
  QLabel *RngLabel = nullptr;
  QLabel *RangeLabel = nullptr;
  // The value-entry panels: one value, and two.
  QFrame *FixedLevelPanel = nullptr;
  QLabel *FixedLevelLabel = nullptr;
  QLineEdit *FixedLevelEdit = nullptr;
  QFrame *FixedLevel2Panel = nullptr;
  QLabel *FixedLevel2Label1 = nullptr;
  QLabel *FixedLevel2Label2 = nullptr;
  QLineEdit *FixedLevel2Edit1 = nullptr;
  QLineEdit *FixedLevel2Edit2 = nullptr;
  // The heat panel, its hidden button and its entries.
  QFrame *HeatPanel = nullptr;
  QToolButton *HeatSB = nullptr;
  QLineEdit *DistanceEdit = nullptr;
  QLineEdit *ThicknessEdit = nullptr;
  QLineEdit *DensityEdit = nullptr;
  QLineEdit *SpecificHeatEdit = nullptr;
  QCheckBox *CountHeatCB = nullptr;
  QCheckBox *ReferenceCB = nullptr;

  // Menu items of the measurement, the graph windows and the 3-D view.
  struct MenuItems {
    // Edit
    QAction *CopyMarkers1 = nullptr;
    QAction *Emissivity1 = nullptr;
    QAction *RealTemperature1 = nullptr;
    // Tools
    QAction *ThermoProfile1 = nullptr;
    QAction *TimeProfile1 = nullptr;
    QAction *Histogram1 = nullptr;
    QAction *N3DMode1 = nullptr;
    // The areas' popup menu: the statistic and the shape
    QAction *ArrayAvg1 = nullptr;
    QAction *ArrayMax1 = nullptr;
    QAction *ArrayMin1 = nullptr;
    QAction *ArrayAll1 = nullptr;
    QMenu *ArrayType1 = nullptr;
    QAction *Rectangle1 = nullptr;
    QAction *Ellipse1 = nullptr;
    // The font popup menu: the marker text sizes
    QAction *N81 = nullptr;
    QAction *N101 = nullptr;
    QAction *N121 = nullptr;
    QAction *N141 = nullptr;
    QAction *N181 = nullptr;
    QAction *N241 = nullptr;
    // The service menu's submenus the measurement adds: the 3-D view's "GL" and the resolution switch.
    QMenu *GL1 = nullptr;
    QMenu *Resolution = nullptr;
    QAction *ResSwitch = nullptr;
    // The service menu's "Thermo Sensor Field".
    QAction *Thermo2Frame = nullptr;
  };
  MenuItems Menu;
};

} // namespace calidarix
