#pragma once
// The main window's fields of the setup panel, the file browser panel, the comments and the desktop
// services, with their components, and the menu items of the main window's own commands. TCalidarix
// holds one of these as FPanels.

#include "mainwindow/file_browser.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace calidarix {

class SoundDevice;
class TPaintBox;

// Starts a program detached from this one; its process id, or 0 when it could not be started.
using DetachedStarter = std::function<std::int64_t(const QString &program, const QStringList &arguments)>;

struct PanelsState {
  // Setup panel (its "Points Count" choice is the measurement's FMeasure.FPointsCount)
  QToolButton *SetupSB = nullptr;
  QLineEdit *FilmFramesEdit = nullptr;
  QLineEdit *FrameTimeEdit = nullptr;
  QLineEdit *SumCountEdit = nullptr;
  QLineEdit *FixedMinEdit = nullptr;
  QLineEdit *FixedMaxEdit = nullptr;
  QLineEdit *LimitEdit = nullptr;
  QComboBox *PointsCB = nullptr;
  QPushButton *SetupOkBtn = nullptr;
  QPushButton *SetupCancelBtn = nullptr;
  QPushButton *VideoSetupSB = nullptr;
  QComboBox *VideoSetupCB = nullptr;
  // Info panel: the side column at the right edge, else the bottom strip (the design's layout).
  bool FInfoSideColumn = false;
  // Spin panels of the fixed-level entry (its edit is the window's FixedLevelEdit)
  QFrame *UpPanel = nullptr;
  QFrame *DownPanel = nullptr;

  // Widgets
  // The setup panel's switches, and the captions of the edits that OK names when one is bad.
  QCheckBox *AutoSaveCB = nullptr;
  QCheckBox *FullScreenCB = nullptr;
  QCheckBox *FixedRangeCB = nullptr;
  QCheckBox *BigButtonsCB = nullptr;
  QCheckBox *AutoIsothermCB = nullptr;
  QCheckBox *MenuVisibleCB = nullptr;
  QCheckBox *IntegerCB = nullptr;
  QCheckBox *SavebyF2CB = nullptr;
  QCheckBox *ReadDTICB = nullptr;
  QCheckBox *NightModeCB = nullptr;
  QLabel *SetupFilmFramesLabel = nullptr;
  QLabel *SetupFrameTimeLabel = nullptr;
  QLabel *SetupSumCountLabel = nullptr;
  QLabel *SetupFixedMinLabel = nullptr;
  QLabel *SetupFixedMaxLabel = nullptr;
  QLabel *SetupLimitLabel = nullptr;
  // The file commands' tool-bar buttons, and their big buttons: picture and name panel of each.
  QToolButton *OpenSB = nullptr;
  QToolButton *SaveSB = nullptr;
  QLabel *OpenPanel = nullptr;
  QLabel *OpenNamePanel = nullptr;
  QLabel *SavePanel = nullptr;
  QLabel *SaveNamePanel = nullptr;
  QLabel *SaveCommentPanel = nullptr;
  QLabel *SaveCommentNamePanel = nullptr;
  QLabel *PrevPanel = nullptr;
  QLabel *PrevNamePanel = nullptr;
  QLabel *NextPanel = nullptr;
  QLabel *NextNamePanel = nullptr;
  // The "FileName:" caption beside the comment line, where the comment's editor ends.
  QLabel *Label18 = nullptr;
  // The caption of the free info line, shown in the side column only.
  QLabel *InfoLabel = nullptr;
  // The labels the info panel's layouts place, by the names the layout tables give them.
  QHash<QString, QLabel *> InfoPanelLabels;

  // Menu items
  // The items whose commands are the main window's own. The few items that have a window member of
  // their own (Blank, Start1, Exit1, Interface1, Multy1, LogMemo, RemoveQorReg, ShowProgressForm,
  // Color) are reached there.
  struct MenuItems {
    // File
    QAction *New1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *SaveAs1 = nullptr;
    QMenu *ImageType1 = nullptr;
    QAction *ImageOnly4 = nullptr;
    QAction *ImageOnly5 = nullptr;
    QAction *ImageOnly6 = nullptr;
    QAction *ImageOnly7 = nullptr;
    QAction *SaveImage1 = nullptr;
    QAction *Print1 = nullptr;
    // Edit
    QAction *CopyImage1 = nullptr;
    QAction *CopyInfo1 = nullptr;
    QAction *ShowMinMax1 = nullptr;
    QAction *DoubleMinMax1 = nullptr;
    // Scan
    QAction *Ping1 = nullptr;
    // Tools
    QAction *DateTimeMode1 = nullptr;
    QAction *FolderToFilm = nullptr;
    QAction *FolderToJPG2 = nullptr;
    QAction *Setup1 = nullptr;
    // Service functions (the item is made with the measurement's service items)
    QAction *DecodeDualScan = nullptr;
    // The image type button's popup menu
    QAction *ImageOnly1 = nullptr;
    QAction *ImageOnly2 = nullptr;
    QAction *ImageOnly3 = nullptr;
    QAction *ScaleOnly1 = nullptr;
    // The palette button's popup menu
    QAction *Other1 = nullptr;
  };
  MenuItems Menu;

  // File browser panel (hidden for the whole run)
  QFrame *FilesPanel = nullptr;
  QFrame *FilesTopPanel = nullptr;
  QFrame *FilesBottomPanel = nullptr;
  QComboBox *DriveCB = nullptr;
  TPaintBox *PreviewPB = nullptr;
  QListWidget *FilesLB = nullptr;
  BrowseState Browse = BrowseState::Initial();
  std::vector<BrowseEntry> BrowseEntries; // what FilesLB lists

  // Comments
  QLineEdit *InfoEdit = nullptr; // in-place editor of the comment under the image
  QLabel *SoundImage = nullptr;
  QProgressBar *SoundProgressBar = nullptr;
  QTimer *SoundTimer = nullptr;
  SoundDevice *Sound = nullptr; // null: the program's sound device
  // The comment dialog of a window that runs without the program's other windows.
  std::unique_ptr<QObject> OwnInfoForm;
  // The picture shown, counted up by TCalidarix::PictureReplaced each time another one replaces it.
  std::uint64_t PictureNumber = 0;
  // The picture whose save with a comment the spoken recording ("IRSound.wav") was made for; a save that
  // could not be written leaves the recording for its retry, which only this picture can make.
  std::optional<std::uint64_t> RecordingPicture;

  // Desktop services
  std::int64_t OskProcess = 0; // the on-screen keyboard last started
  DetachedStarter StartDetached;
};

// The camera address the "Ping Camera..." command pings: the start value of the camera address.
inline constexpr const char *kCameraPingAddress = "192.168.0.32";

} // namespace calidarix
