// The components of the main window. Every component's objectName is its name in the caption table, so
// the language routine and the tests find it by name. Texts are set by SetLanguageCaptions at start-up;
// the English ones given here are the design-time texts.

#include "mainwindow/info_panel_layout.h"
#include "mainwindow/ui/desktop_pictures.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/flow_layout.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/menu_item.h"
#include "mainwindow/ui/widget_names.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <tuple>

namespace calidarix {

namespace {

QAction *AddItem(QMenu *menu, const char *name, const char *text) {
  auto *item = Named(new TMenuItem(QString::fromUtf8(text), menu), name);
  menu->addAction(item);
  return item;
}

QMenu *AddMenu(QMenuBar *bar, const char *name, const char *title) {
  return Named(bar->addMenu(QString::fromUtf8(title)), name);
}

QMenu *AddSubMenu(QMenu *menu, const char *name, const char *title) {
  return Named(menu->addMenu(QString::fromUtf8(title)), name);
}

// An item of a menu: the field that keeps it, its name and its design-time text.
struct MenuRow {
  QAction **field;
  const char *name;
  const char *text;
};

// The rows' items added to the menu in order, each kept in its field; checkable when asked.
void AddItems(QMenu *menu, std::initializer_list<MenuRow> rows, bool checkable = false) {
  for (const MenuRow &row : rows) {
    *row.field = AddItem(menu, row.name, row.text);
    (*row.field)->setCheckable(checkable);
  }
}

QLabel *AddLabel(QWidget *parent, const char *name, const char *text) {
  return Named(new QLabel(QString::fromUtf8(text), parent), name);
}

QFrame *Panel(QWidget *parent, const char *name) {
  auto *frame = Named(new QFrame(parent), name);
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// The widest text a value label usually shows, so that the columns keep still while the mouse moves:
// five characters of a temperature (the plus of a difference is wider than a digit), six digits of a
// pixel count (307200 of a 640 x 480 frame), a share in percent.
QString InfoValueSample(const char *name) {
  static const std::pair<const char *, const char *> kSamples[] = {
      {"XLabel", "0000"},     {"YLabel", "0000"},          {"TemperatureLabel", "+0000"},
      {"MaxLabel", "00000"},  {"MinLabel", "00000"},       {"AvgLabel", "00000"},
      {"PtsLabel", "000000"}, {"FramesLabel", "00000"},    {"FrameLabel", "00000"},
      {"TimeLabel", "00000"}, {"FrameTimeLabel", "00000"}, {"AIsoLabel", "00000%"},
  };
  for (auto [label, sample] : kSamples)
    if (std::strcmp(label, name) == 0)
      return QString::fromLatin1(sample);
  return QString();
}

} // namespace

void TCalidarix::BuildComponents() {
  BuildMenus();
  auto *central = Named(new QWidget(this), "ClientArea");
  setCentralWidget(central);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  BuildToolBar();
  column->addWidget(ToolPanel);
  BuildPanels();
  BuildFileBrowser();
  auto *row = new QHBoxLayout;
  row->setSpacing(0);
  for (QWidget *w : {static_cast<QWidget *>(FPanels.FilesPanel), static_cast<QWidget *>(BlackPanelLeft),
                     static_cast<QWidget *>(BigButtonsPanel), static_cast<QWidget *>(ImagePanel),
                     static_cast<QWidget *>(PalBasePanel), static_cast<QWidget *>(InfoBasePanel),
                     static_cast<QWidget *>(BlackPanelRight)})
    row->addWidget(w, w == ImagePanel ? 1 : 0);
  column->addLayout(row, 1);
  column->addWidget(FileInfoPanel);
  // Palette and range commands
  BuildPaletteControls();
  BuildRangeControls();
  // Measurement
  BuildMeasureControls();
  FServices.view->Attach(*this);
  ConnectFilesAndMessages();
  // Setup panel, file browser, comments: the design's info panel is the strip at the bottom.
  ConnectSetupPanel();
  ConnectComments();
  ApplyInfoPanelLayout(false);
  ConnectHeadCommands();
  BuildExportControls();
  BuildVideoControls();
  BuildGraphControls();
  BuildKeyCommands();
  // Acquisition
  FServices.acquisition->Attach(*this);
  BuildAcquisitionControls();
  ConnectPanoSequenceCommands();
  BuildView3DControls();
  BuildFilmsControls();
  ArrangeServiceMenu();
  // The keys are the window's commands: a tool button holding the focus would take Space and Enter and
  // run its own command again. This covers the buttons of every panel, whoever built them.
  for (QToolButton *button : findChildren<QToolButton *>())
    button->setFocusPolicy(Qt::NoFocus);
  // A menu item that no command listens to says so over the image when chosen.
  for (TMenuItem *item : findChildren<TMenuItem *>())
    item->SetNoCommandReport([this](const QString &what) { NotAvailable(what); });
}

void TCalidarix::ArrangeServiceMenu() {
  // The service menu in its order; "-" is a separator, a submenu is named by its menu. Each part of the
  // window adds its own items; here they take their places. An item the list does not name stays, last.
  static const char kOrder[] = "LogMemo AdjustDriverItem RemoveQorReg MoveHeadUpDn tabTan21 AdaptivePalette "
                               "CreateaDTVandappendDTV1 Calibrating1 PanoInteractive ShowProgressForm "
                               "ShowPanDialog Thermo2Frame ProgressiveScan PureData1 TeleMetry "
                               "TeleMetry2Clipboard ButterFly1 SetAutoAspect TwoArraysCorrect "
                               "ArrayHorLevelCorrection DecodeDualScan - GL1 AllOrders1 Resolution - "
                               "Optical1 Thermal1 - UnrollSphere1 ProjectStrip1 ProjectFrame1";
  QList<QAction *> left;
  for (QAction *item : ServiceFunctions->actions()) {
    ServiceFunctions->removeAction(item);
    if (item->isSeparator())
      delete item;
    else
      left << item;
  }
  const auto name = [](const QAction *item) {
    return item->menu() ? item->menu()->objectName() : item->objectName();
  };
  for (const QString &wanted : QString::fromLatin1(kOrder).split(QLatin1Char(' '))) {
    if (wanted == QLatin1String("-")) {
      ServiceFunctions->addSeparator();
      continue;
    }
    const auto found =
        std::find_if(left.begin(), left.end(), [&](const QAction *item) { return name(item) == wanted; });
    if (found == left.end())
      continue;
    ServiceFunctions->addAction(*found);
    left.erase(found);
  }
  for (QAction *item : left)
    ServiceFunctions->addAction(item);
}

void TCalidarix::BuildMenus() {
  // Each item is kept in the fields of the part of the window whose command it runs.
  PanelsState::MenuItems &own = FPanels.Menu;
  TMeasureState::MenuItems &measure = FMeasure.Menu;
  THeadState::MenuItems &head = FHeadState.Menu;
  QMenuBar *bar = Named(menuBar(), "MainMenu1");
  Blank = Named(bar->addAction("[-]"), "Blank");
  connect(Blank, &QAction::triggered, this, &TCalidarix::ImageOnlyMode);

  QMenu *file = AddMenu(bar, "File1", "File");
  AddItems(file, {{&own.New1, "New1", "New"},
                  {&own.Open1, "Open1", "Open [F1]"},
                  {&own.Save1, "Save1", "Save [F2]"},
                  {&own.SaveAs1, "SaveAs1", "Save As... [Alt+F2]"}});
  own.ImageType1 = AddSubMenu(file, "ImageType1", "Image Type");
  AddItems(own.ImageType1, {{&own.ImageOnly4, "ImageOnly4", "Image Only"},
                            {&own.ImageOnly5, "ImageOnly5", "Image+Scale"},
                            {&own.ImageOnly6, "ImageOnly6", "Image+Scale+Info"},
                            {&own.ImageOnly7, "ImageOnly7", "Scale Only"}});
  AddItems(file, {{&own.SaveImage1, "SaveImage1", "Save Image... [P]"},
                  {&Multy1, "Multy1", "Multy [Tab]"},
                  {&own.Print1, "Print1", "Print..."},
                  {&Exit1, "Exit1", "Exit [Alt+X]"}});
  connect(Exit1, &QAction::triggered, this, &QWidget::close);

  QMenu *edit = AddMenu(bar, "Edit1", "Edit");
  AddItems(edit, {{&own.CopyImage1, "CopyImage1", "Copy Image [Ctrl+C]"},
                  {&measure.CopyMarkers1, "CopyMarkers1", "Copy Markers [Ctrl+V]"},
                  {&own.CopyInfo1, "CopyInfo1", "Copy Info"}});
  AddItems(edit,
           {{&own.ShowMinMax1, "ShowMinMax1", "Show Min/Max"},
            {&own.DoubleMinMax1, "DoubleMinMax1", "Double Min/Max"}},
           true);
  AddItems(edit, {{&measure.Emissivity1, "Emissivity1", "Emissivity [E]"},
                  {&measure.RealTemperature1, "RealTemperature1", "Real Temperature [Alt+E]"}});

  QMenu *scan = AddMenu(bar, "Scan1", "Scan");
  AddItems(scan, {{&Start1, "Start1", "Start [F5]"},
                  {&FAcquisition.Menu.Stop1, "Stop1", "Stop [Esc]"},
                  {&Interface1, "Interface1", "Interface..."},
                  {&own.Ping1, "Ping1", "Ping Camera..."}});
  connect(Interface1, &QAction::triggered, this, &TCalidarix::Interface1Click);

  QMenu *tools = AddMenu(bar, "Tools1", "Tools");
  AddItems(tools, {{&measure.ThermoProfile1, "ThermoProfile1", "Thermo Profile [G]"},
                   {&measure.TimeProfile1, "TimeProfile1", "Time Profile [J]"},
                   {&measure.Histogram1, "Histogram1", "Histogram [H]"},
                   {&measure.N3DMode1, "N3DMode1", "3D View [N]"}});
  AddItems(tools, {{&own.DateTimeMode1, "DateTimeMode1", "Date-Time Mode [D]"}}, true);
  AddItems(tools, {{&own.FolderToFilm, "FolderToFilm", "Folder to Film"},
                   {&own.FolderToJPG2, "FolderToJPG2", "Folder to JPG"},
                   {&own.Setup1, "Setup1", "Setup... [.]"}});

  head.Panoram1 = AddMenu(bar, "Panoram1", "Panorama");
  AddItems(head.Panoram1, {{&head.OpenPanFolder1, "OpenPanFolder1", "Open Panoram Folder"}});
  head.PanoramOptions1 = AddSubMenu(head.Panoram1, "PanoramOptions1", "Panoram options");
  AddItems(head.PanoramOptions1, {{&head.Blending1, "Blending1", "Blending"}});
  AddItems(head.Panoram1, {{&head.ScanforPanHead1, "ScanforPanHead1", "Search for Pan Head"},
                           {&head.PanByFrames, "PanByFrames", "Start Panoram [P]"},
                           {&head.PanByStrips, "PanByStrips", "Pan by Strips"},
                           {&head.Strip1, "Strip1", "Start Strip [S]"},
                           {&head.PanoramHeadControl1, "PanoramHeadControl1", "Panoram Head Control"},
                           {&head.Point01, "Point01", "Move to >0< position"},
                           {&head.ChangeHeadPosition1, "ChangeHeadPosition1", "Change position"},
                           {&head.AutoStitch, "AutoStitch", "Auto stitch"},
                           {&head.KeepOnPanning, "KeepOnPanning", "Keep on sanning"},
                           {&head.KeepOnStripping, "KeepOnStripping", "Keep on stripping"}});
  // Checked: a strip is swept at half speed.
  AddItems(head.Panoram1, {{&head.isHalfSpeedStrip, "isHalfSpeedStrip", "HalfSpeedStrip"}}, true);
  // Out of sight by design: it only asks for the columns and lines of a panorama of strips.
  head.PanByStrips->setVisible(false);
  head.PanByStrips->setEnabled(false);

  head.Projection1 = AddMenu(bar, "Projection1", "Projection");
  AddItems(head.Projection1, {{&head.Sphere1, "Sphere1", "Sphere"},
                              {&head.Cylinder1, "Cylinder1", "Cylinder"},
                              {&head.Transversal1, "Transversal1", "Transversal"},
                              {&head.Mercator1, "Mercator1", "Mercator"},
                              {&head.Plane1, "Plane1", "Plane"}});
  head.FlatProjectionOptions = AddSubMenu(head.Projection1, "FlatProjectionOptions", "--->");
  AddItems(head.FlatProjectionOptions, {{&head.FrontPlaneSwitch, "FrontPlaneSwitch", "Front"},
                                        {&head.RightPlaneSwitch, "RightPlaneSwitch", "Right"},
                                        {&head.RearPlaneSwitch, "RearPlaneSwitch", "Rear"},
                                        {&head.LeftPlaneSwitch, "LeftPlaneSwitch", "Left"}});
  AddItems(head.Projection1,
           {{&head.PolarLimited, "PolarLimited", "Polar limited"}, {&head.PolarFull, "PolarFull", "Polar"}});

  ServiceFunctions = AddMenu(bar, "ServiceFunctions", "_Service");
  ServiceFunctions->menuAction()->setVisible(false);
  AddItems(ServiceFunctions, {{&LogMemo, "LogMemo", "LogMemo"},
                              {&RemoveQorReg, "RemoveQorReg", "Remove Qor from Reg"},
                              {&ShowProgressForm, "ShowProgressForm", "Show Progress Form"}});
  connect(LogMemo, &QAction::triggered, this, &TCalidarix::LogMemoClick);
  connect(RemoveQorReg, &QAction::triggered, this, &TCalidarix::RemoveQorRegClick);
  connect(ShowProgressForm, &QAction::triggered, this, &TCalidarix::ShowProgressFormClick);
  // Two radio items that nothing reads: their check mark is all they do.
  AddItems(ServiceFunctions, {{&Optical1, "Optical1", "Optical"}, {&Thermal1, "Thermal1", "Thermal"}}, true);
  auto *opticalOrThermal = new QActionGroup(ServiceFunctions);
  opticalOrThermal->addAction(Optical1);
  opticalOrThermal->addAction(Thermal1);
  Optical1->setChecked(true);

  ImageWithScalePopupMenu = Named(new QMenu(this), "ImageWithScalePopupMenu");
  AddItems(ImageWithScalePopupMenu, {{&own.ImageOnly1, "ImageOnly1", "Image Only"},
                                     {&own.ImageOnly2, "ImageOnly2", "Image+Scale"},
                                     {&own.ImageOnly3, "ImageOnly3", "Image+Scale+Info"},
                                     {&own.ScaleOnly1, "ScaleOnly1", "Scale Only"}});

  ArrayPopupMenu = Named(new QMenu(this), "ArrayPopupMenu");
  AddItems(ArrayPopupMenu,
           {{&measure.ArrayAvg1, "ArrayAvg1", "Array Avg"},
            {&measure.ArrayMax1, "ArrayMax1", "Array Max"},
            {&measure.ArrayMin1, "ArrayMin1", "Array Min"},
            {&measure.ArrayAll1, "ArrayAll1", "Array All"}},
           true);
  measure.ArrayType1 = AddSubMenu(ArrayPopupMenu, "ArrayType1", "Array Type");
  AddItems(measure.ArrayType1,
           {{&measure.Rectangle1, "Rectangle1", "Rectangle"}, {&measure.Ellipse1, "Ellipse1", "Ellipse"}},
           true);

  PalettePopupMenu = Named(new QMenu(this), "PalettePopupMenu");
  AddItems(PalettePopupMenu, {{&own.Other1, "Other1", "Other..."}});

  FontPopupMenu = Named(new QMenu(this), "FontPopupMenu");
  AddItems(FontPopupMenu,
           {{&measure.N81, "N81", "8"},
            {&measure.N101, "N101", "10"},
            {&measure.N121, "N121", "12"},
            {&measure.N141, "N141", "14"},
            {&measure.N181, "N181", "18"},
            {&measure.N241, "N241", "24"}},
           true);
  AddItems(FontPopupMenu, {{&Color, "Color", "Color..."}});
  connect(Color, &QAction::triggered, this, &TCalidarix::ColorClick);
}

void TCalidarix::BuildToolBar() {
  ToolPanel = Panel(this, "ToolPanel");
  // Twenty-five buttons do not fit one row of a window sized for a 640-pixel image: they wrap to a
  // second row rather than being cut.
  auto *layout = new TFlowLayout(ToolPanel);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  // Short faces of the speed buttons; the hints carry the full names. Each button is kept in the field
  // of the part of the window whose command it runs.
  QToolButton *fixedFile = nullptr;
  const std::tuple<const char *, const char *, QToolButton **> buttons[] = {
      {"ScanSB", "Scan", &ScanSB},
      {"OpenSB", "Open", &FPanels.OpenSB},
      {"SaveSB", "Save", &FPanels.SaveSB},
      {"SaveBMPSB", "Img", &FExportState.SaveBMPSB},
      {"CopySB", "Copy", &FExportState.CopySB},
      {"BMPFrameSB", "Type", &FExportState.BMPFrameSB},
      {"DelSB", "Del", &FMeasure.DelSB},
      {"PalSB", "Pal", &PalSB},
      {"FrameSB", "Frm", &FAcquisition.FrameSB},
      {"MinMaxAvgSB", "MMA", &FMeasure.MinMaxAvgSB},
      {"CropSB", "Zoom", &CropSB},
      {"View3dSB", "3D", &FMeasure.View3dSB},
      {"GraphSB", "Prof", &FMeasure.GraphSB},
      {"HistogramSB", "Hist", &FMeasure.HistogramSB},
      {"TimeGraphSB", "Time", &FMeasure.TimeGraphSB},
      {"FontNSB", "Font", &FMeasure.FontNSB},
      {"CopyPointsSB", "Mrk", &FMeasure.CopyPointsSB},
      {"VideoSB", "Vid", &VideoSB},
      {"SetupSB", "Set", &FPanels.SetupSB},
      {"PrintSB", "Prn", &FExportState.PrintSB},
      {"ExcelSB", "SLK", &FMeasure.ExcelSB},
      {"FixedFileSB", "!", &fixedFile},
      {"CopyInfoSB", "Info", &FExportState.CopyInfoSB},
  };
  for (auto [name, face, field] : buttons) {
    auto *button = Named(new QToolButton(ToolPanel), name);
    button->setText(QString::fromLatin1(face));
    button->setAutoRaise(true);
    // The keys are the window's commands: a button holding the focus would take Space and Enter and
    // run its own command again (a second save, a second open).
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    if (field)
      *field = button;
  }
  connect(ScanSB, &QToolButton::clicked, this,
          [this] { Note(FServices.acquisition->ScanSBClick(), "Scan"); });
  // The "!" button records a short sound; it is hidden, and only the program's own calls press it.
  fixedFile->setVisible(false);
  connect(fixedFile, &QToolButton::clicked, this, &TCalidarix::FixedFileSBClick);
}

void TCalidarix::BuildPanels() {
  BlackPanelLeft = Panel(this, "BlackPanelLeft");
  BlackPanelRight = Panel(this, "BlackPanelRight");
  for (QFrame *black : {BlackPanelLeft, BlackPanelRight}) {
    black->setFrameShape(QFrame::NoFrame);
    SetBackground(black, Qt::black);
    black->hide();
  }

  BigButtonsPanel = Panel(this, "BigButtonsPanel");
  auto *big = new QVBoxLayout(BigButtonsPanel);
  // Picture panel and name panel of each big button, the name panel's design-time text, the picture
  // panel's hint, the picture inside it (a freedesktop icon, or the style's icon where the desktop's
  // theme has none) and where the window keeps them. The Scan button's two pictures are its own
  // (BuildAcquisitionControls).
  struct BigButton {
    const char *panel;
    const char *name;
    const char *caption;
    const char *hint;
    const char *image;
    const char *icon;
    QStyle::StandardPixmap fallback;
    QLabel **panelField;
    QLabel **nameField;
  };
  PanelsState &p = FPanels;
  TAcquisitionState &a = FAcquisition;
  const BigButton bigButtons[] = {
      {"ScanPanel", "ScanNamePanel", "Scan [F5]", "Scan [F5]", nullptr, nullptr, QStyle::SP_CustomBase,
       &a.ScanPanel, &a.ScanNamePanel},
      {"SavePanel", "SaveNamePanel", "Save (F2)", "", "SaveImage", "document-save",
       QStyle::SP_DialogSaveButton, &p.SavePanel, &p.SaveNamePanel},
      {"SaveCommentPanel", "SaveCommentNamePanel", "(Alt+F2)", "", "SaveCommentImage", "document-save-as",
       QStyle::SP_FileDialogDetailedView, &p.SaveCommentPanel, &p.SaveCommentNamePanel},
      {"OpenPanel", "OpenNamePanel", "Open (F1)", "", "OpenImage", "document-open",
       QStyle::SP_DialogOpenButton, &p.OpenPanel, &p.OpenNamePanel},
      {"OptionsPanel", "OptionsNamePanel", "Options", "", "OptionsImage", "preferences-system",
       QStyle::SP_FileDialogListView, &a.OptionsPanel, &a.OptionsNamePanel},
      {"ClearPanel", "ClearNamePanel", "Clear", "Remove Markers", "ClearImage", "edit-clear",
       QStyle::SP_DialogResetButton, &FMeasure.ClearPanel, &FMeasure.ClearNamePanel},
      {"PrevPanel", "PrevNamePanel", "Previous", "", "PrevImage", "go-previous", QStyle::SP_ArrowBack,
       &p.PrevPanel, &p.PrevNamePanel},
      {"NextPanel", "NextNamePanel", "Next", "", "NextImage", "go-next", QStyle::SP_ArrowForward,
       &p.NextPanel, &p.NextNamePanel},
      {"SetPanel", "SetNamePanel", "Video", "", "SetImage", "camera-video", QStyle::SP_MediaPlay,
       &FPeripherals.SetPanel, &FPeripherals.SetNamePanel},
  };
  for (const BigButton &button : bigButtons) {
    QLabel *face = AddLabel(BigButtonsPanel, button.panel, "");
    face->setMinimumSize(64, 32);
    if (*button.hint)
      face->setToolTip(QString::fromLatin1(button.hint));
    if (button.image) {
      auto *inside = new QHBoxLayout(face);
      inside->setContentsMargins(0, 0, 0, 0);
      QLabel *picture = AddLabel(face, button.image, "");
      picture->setAlignment(Qt::AlignCenter);
      picture->setPixmap(DesktopPicture(*picture, button.icon, button.fallback, kBigButtonPictureSize));
      // A press on the picture is a press on its panel, which carries the button's command.
      picture->setAttribute(Qt::WA_TransparentForMouseEvents);
      inside->addWidget(picture);
    }
    QLabel *caption = AddLabel(BigButtonsPanel, button.name, button.caption);
    caption->setAlignment(Qt::AlignCenter);
    big->addWidget(face);
    big->addWidget(caption);
    BigButtonPanels << face << caption;
    *button.panelField = face;
    *button.nameField = caption;
  }
  big->addStretch(1);
  BigButtonsPanel->hide();

  ImagePanel = Panel(this, "ImagePanel");
  auto *image = new QGridLayout(ImagePanel);
  image->setContentsMargins(0, 0, 0, 0);
  image->setSpacing(0);
  ImagePB = Named(new TPaintBox(ImagePanel), "ImagePB");
  ImagePB->setMinimumSize(64, 56);
  ImagePB->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ImTopPB = Named(new QWidget(ImagePanel), "ImTopPB");
  ImBottomPB = Named(new QWidget(ImagePanel), "ImBottomPB");
  ImLeftPB = Named(new QWidget(ImagePanel), "ImLeftPB");
  ImRightPB = Named(new QWidget(ImagePanel), "ImRightPB");
  image->addWidget(ImTopPB, 0, 0, 1, 3);
  image->addWidget(ImLeftPB, 1, 0);
  image->addWidget(ImagePB, 1, 1);
  image->addWidget(ImRightPB, 1, 2);
  image->addWidget(ImBottomPB, 2, 0, 1, 3);
  // The voice-comment button on the image, placed by the view when the image has a comment.
  BuildSoundButton();
  VideoPanel = AddLabel(ImagePanel, "VideoPanel", "Initializing Video...");
  VideoPanel->hide();

  BuildSetupPanel();

  PalBasePanel = Panel(this, "PalBasePanel");
  auto *pal = new QVBoxLayout(PalBasePanel);
  pal->setContentsMargins(2, 2, 2, 2);
  MaxPanel = AddLabel(PalBasePanel, "MaxPanel", "");
  ScalePanel = Panel(PalBasePanel, "ScalePanel");
  PalSpacerPanel = Panel(PalBasePanel, "PalSpacerPanel");
  MinPanel = AddLabel(PalBasePanel, "MinPanel", "");
  PalBottomPanel = AddLabel(PalBasePanel, "PalBottomPanel", "");
  for (QLabel *value : {MaxPanel, MinPanel, PalBottomPanel})
    value->setMinimumHeight(20);
  // The range panels: a caption over the value of the displayed range's end.
  MaximumLabel = AddLabel(MaxPanel, "MaximumLabel", "Maximum:");
  PalMaxLabel = AddLabel(MaxPanel, "PalMaxLabel", "");
  MinimumLabel = AddLabel(MinPanel, "MinimumLabel", "Minimum:");
  PalMinLabel = AddLabel(MinPanel, "PalMinLabel", "");
  for (auto [panel, caption, value] :
       {std::tuple{MaxPanel, MaximumLabel, PalMaxLabel}, std::tuple{MinPanel, MinimumLabel, PalMinLabel}}) {
    auto *pair = new QVBoxLayout(panel);
    pair->setContentsMargins(2, 1, 2, 1);
    pair->setSpacing(0);
    pair->addWidget(caption);
    pair->addWidget(value);
    panel->setMinimumHeight(36);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
  }
  // The palette window's temperatures under the bar.
  auto *limits = new QHBoxLayout(PalBottomPanel);
  limits->setContentsMargins(2, 1, 2, 1);
  PalBegLabel = AddLabel(PalBottomPanel, "PalBegLabel", "");
  PalEndLabel = AddLabel(PalBottomPanel, "PalEndLabel", "");
  limits->addWidget(PalBegLabel);
  limits->addStretch(1);
  limits->addWidget(PalEndLabel);
  // A label that holds a layout asks only for the room of its own (empty) text: as its values change,
  // it takes the width its layout needs, so that no range text is cut.
  auto *fitPanels = new TEventHook(PalBasePanel, [](QObject *watched, QEvent *event) {
    auto *panel = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::LayoutRequest && panel->layout())
      panel->setMinimumWidth(panel->layout()->minimumSize().width());
    return false;
  });
  for (QLabel *panel : {MaxPanel, MinPanel, PalBottomPanel})
    fitPanels->Watch(panel);
  BuildViewBoxes(ScalePanel);
  pal->addWidget(MaxPanel);
  pal->addWidget(ScalePanel, 1);
  pal->addWidget(PalSpacerPanel);
  pal->addWidget(MinPanel);
  pal->addWidget(PalBottomPanel);

  InfoBasePanel = Panel(this, "InfoBasePanel");
  auto *infoBase = new QVBoxLayout(InfoBasePanel);
  infoBase->setContentsMargins(0, 0, 0, 0);
  InfoPanel = Panel(InfoBasePanel, "InfoPanel");
  infoBase->addWidget(InfoPanel);
  auto *info = new QGridLayout(InfoPanel);
  ClosePanel = Named(new QPushButton("X Close", InfoPanel), "ClosePanel");
  ClosePanel->setStyleSheet("background-color: red; color: white; font-weight: bold;");
  ClosePanel->setFocusPolicy(Qt::NoFocus);
  ClosePanel->hide();
  connect(ClosePanel, &QPushButton::clicked, this, &QWidget::close);
  info->addWidget(ClosePanel, 0, 0, 1, 2);
  int r = 1;
  // Caption and value of each measurement label, and where the window keeps them.
  const std::tuple<const char *, const char *, QLabel **, QLabel **> measurements[] = {
      {"XLab", "XLabel", nullptr, &XLabel},
      {"YLab", "YLabel", nullptr, &YLabel},
      {"TLab", "TemperatureLabel", &FMeasure.TLab, &TemperatureLabel},
      {"MaxLab", "MaxLabel", &FMeasure.MaxLab, &FMeasure.MaxLabel},
      {"MinLab", "MinLabel", &FMeasure.MinLab, &FMeasure.MinLabel},
      {"AvgLab", "AvgLabel", &FMeasure.AvgLab, &FMeasure.AvgLabel},
      {"PtsLab", "PtsLabel", &FMeasure.PtsLab, &FMeasure.PtsLabel},
      {"FrsLab", "FramesLabel", nullptr, &FramesLabel},
      {"FrmLab", "FrameLabel", nullptr, &FrameLabel},
      {"IsoLab", "AIsoLabel", nullptr, &FMeasure.AIsoLabel},
      {"TimLab", "TimeLabel", nullptr, &TimeLabel},
      {"FrtLab", "FrameTimeLabel", nullptr, &FrameTimeLabel},
  };
  // The labels the layouts of the info panel place, by their names.
  const auto infoLabel = [this](const char *name) {
    QLabel *label = AddLabel(InfoPanel, name, "");
    FPanels.InfoPanelLabels.insert(QString::fromLatin1(name), label);
    return label;
  };
  // The values come and go with the mouse; a column as wide as the longest value (five characters)
  // keeps the panel, and so the image box, from changing width with them.
  const int valueWidth = InfoPanel->fontMetrics().horizontalAdvance(QStringLiteral("888888"));
  for (auto [caption, value, captionField, valueField] : measurements) {
    QLabel *named = infoLabel(caption);
    info->addWidget(named, r, 0);
    if (captionField)
      *captionField = named;
    *valueField = infoLabel(value);
    (*valueField)->setMinimumWidth(valueWidth);
    info->addWidget(*valueField, r++, 1);
  }
  FMeasure.TLab->setText("T:");
  FPanels.InfoLabel = infoLabel("InfoLabel");
  info->addWidget(FPanels.InfoLabel, r++, 0);
  // The temperature in white over the image's own colours: laid over TemperatureLabel, hidden
  // while the info panel shows the black one.
  TemperatureLabelWhite = infoLabel("TemperatureLabelWhite");
  TemperatureLabelWhite->setStyleSheet("color: white; background: transparent;");
  TemperatureLabelWhite->hide();
  // The camera's blind level and temperature, shown by the acquisition while it runs.
  const std::tuple<const char *, const char *, QLabel **, QLabel **> cameraRows[] = {
      {"BlLab", "BlindLabel", &a.BlLab, &a.BlindLabel}, {"ThLab", "ThermoLabel", &a.ThLab, &ThermoLabel}};
  for (auto [caption, value, captionField, valueField] : cameraRows) {
    QLabel *hidden = infoLabel(caption);
    QLabel *shown = infoLabel(value);
    hidden->hide();
    shown->hide();
    info->addWidget(hidden, r, 0);
    info->addWidget(shown, r++, 1);
    *captionField = hidden;
    *valueField = shown;
  }
  RealTimeLabel = AddLabel(InfoPanel, "RealTimeLabel", "");
  info->addWidget(RealTimeLabel, r++, 0, 1, 2);
  info->setRowStretch(r, 1);
  // Once the labels are placed by hand, a label whose text changed asks its panel to lay out again:
  // the places follow the texts, so that none is cut or runs into the next. Qt asks only while the
  // panel is on screen, so texts set while it is hidden (the captions and first values at start-up,
  // before the window's first show) are placed when it shows.
  auto *relayout = new TEventHook(InfoPanel, [this](QObject *, QEvent *event) {
    if ((event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) && !InfoPanel->layout())
      PlaceInfoLabels();
    return false;
  });
  relayout->Watch(InfoPanel);

  FileInfoPanel = Panel(this, "FileInfoPanel");
  auto *fileInfo = new QHBoxLayout(FileInfoPanel);
  fileInfo->setContentsMargins(4, 2, 4, 2);
  FileInfoLabel = AddLabel(FileInfoPanel, "FileInfoLabel", "");
  fileInfo->addWidget(FileInfoLabel, 1);
  FileNamePanel = Named(new QFrame(FileInfoPanel), "FileNamePanel");
  auto *fileName = new QHBoxLayout(FileNamePanel);
  fileName->setContentsMargins(0, 0, 0, 0);
  FPanels.Label18 = AddLabel(FileNamePanel, "Label18", "FileName:");
  fileName->addWidget(FPanels.Label18);
  FileNameLabel = AddLabel(FileNamePanel, "FileNameLabel", "");
  fileName->addWidget(FileNameLabel, 1);
  fileInfo->addWidget(FileNamePanel, 1);
  FrameRealDateLabel = AddLabel(FileInfoPanel, "FrameRealDateLabel", "");
  FrameRealTimeLabel = AddLabel(FileInfoPanel, "FrameRealTimeLabel", "");
  fileInfo->addWidget(FrameRealDateLabel);
  fileInfo->addWidget(FrameRealTimeLabel);
}

void TCalidarix::PlaceInfoLabels() {
  const auto label = [this](const char *name) {
    return FPanels.InfoPanelLabels.value(QString::fromLatin1(name));
  };
  const auto needed = [&label](const char *name) {
    const QLabel *shown = label(name);
    if (!shown || shown->isHidden())
      return 0;
    const QFontMetrics metrics = shown->fontMetrics();
    // One pixel more than the advance, which is rounded.
    return std::max(metrics.horizontalAdvance(shown->text()),
                    metrics.horizontalAdvance(InfoValueSample(name))) +
           1;
  };
  // Two spaces between a text and the next on its row, so that a caption does not read into its value.
  const int gap = 2 * InfoPanel->fontMetrics().horizontalAdvance(QLatin1Char(' '));
  const InfoPanelFit fit = FitInfoLabels(FPanels.FInfoSideColumn, needed, gap);
  for (const InfoLabelBox &box : fit.Boxes)
    if (QLabel *shown = label(box.Name))
      shown->setGeometry(box.Left, box.Top, box.Width, box.Height);
  if (FPanels.FInfoSideColumn && InfoBasePanel->minimumWidth() != fit.Width) {
    InfoBasePanel->setMinimumWidth(fit.Width);
    InfoBasePanel->setMaximumWidth(fit.Width);
  }
}

} // namespace calidarix
