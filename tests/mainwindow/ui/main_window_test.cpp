/*
 * Drives the main window TCalidarix through start-up, captions, layout, closing and the
 * camera-type question, and checks how ProgramWindows builds and orders the program's other
 * windows. The MainWindow fixture builds the window on the services in fakes, points the global
 * Calidarix at it, runs FormCreate with a command line and shows it. Tests then read the fakes'
 * call lists, the journal and the registry map to see what the window asked of each service. The
 * window reads globals such as GraphForm, ProgressForm, InterfaceForm, logger, ScanRequests and
 * ScanUnit, so tests set these before a call and clear them before the objects they point to go
 * away.
 */
#include "mainwindow/ui/main_window.h"

#include "acquisition/camera_state.h"
#include "acquisition/ui/activate_tcp_server_form.h"
#include "acquisition/ui/calibr_form.h"
#include "acquisition/ui/interface_form.h"
#include "acquisition/ui/video_form.h"
#include "analysis/markers.h"
#include "analysis/ui/gl_view.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/pano_scan_dialog.h"
#include "head/ui/qor_ctrl.h"
#include "head/ui/set0_dialog.h"
#include "mainwindow/captions.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/open_form.h"
#include "mainwindow/ui/palette_form.h"
#include "mainwindow/ui/print_form.h"
#include "mainwindow/ui/program_windows.h"
#include "mainwindow/ui/progress_form.h"
#include "mainwindow/ui/thermogram_view.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/modal_dialogs.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace calidarix {
namespace {

// The fake registry keys each value by this path, then "/", then the value name, so tests build
// the Active_Handle entry by appending "/Active_Handle".
const char *kInterfaceKeyWithoutRoot = "dtvimage\\Calidarix_Interface";

// The main window made and started as the program does, on fake services.
class MainWindow : public ::testing::Test {
protected:
  // Calidarix is set before FormCreate, so the global already names this window while the creation
  // handler runs. show() comes last so that first-show work, such as the sibling notice and the
  // /scan action, sees the switches FormCreate parsed.
  TCalidarix &Start(const QStringList &arguments = {}) {
    window = std::make_unique<TCalidarix>(fakes.services);
    Calidarix = window.get();
    window->FormCreate(arguments);
    window->show();
    // The fixture owns the window. Tests that need a second start call window.reset() first, so
    // only one window and one Calidarix exist at a time.
    return *window;
  }
  // Resetting does nothing when a test has already reset the window. Otherwise the window is
  // destroyed while the test still runs and the fakes it was given still exist.
  void TearDown() override { window.reset(); }
  // What the program runs once every window exists, up to the camera-type question (left out).
  void RunStartUpEvents() {
    // This starts the single-shot InterfaceTimer. processEvents lets queued start-up work run,
    // such as the head lookup that FormCreate does not do itself. Stopping the timer then keeps
    // the camera-type question from firing later in the test.
    window->AfterAllWindowsCreated();
    QCoreApplication::processEvents();
    window->InterfaceTimer->stop();
  }

  // findChild returns null when no child has this name or the named child is not a T, so callers
  // check for null or rely on the name existing.
  template <typename T = QWidget> T *Find(const char *name) { return window->findChild<T *>(name); }
  // A visible menu-bar entry is listed by its menu's object name, or by the action's own name when
  // it has no menu, such as the "[-]" entry counted in the menu tests.
  QStringList VisibleMenus() const {
    QStringList shown;
    for (QAction *item : window->menuBar()->actions())
      if (item->isVisible())
        shown << (item->menu() ? item->menu()->objectName() : item->objectName());
    return shown;
  }

  // Tests set fields here before Start to script what the window finds: settings restore hooks,
  // registry values, head presence and view aspect.
  test::FakeServices fakes;
  std::unique_ptr<TCalidarix> window;
};

// Only Hint and Caption rows name a child component by object name; rows with other targets are
// skipped by the caption checks.
bool IsComponentRow(const CaptionRow &row) {
  return row.target == CaptionTarget::Hint || row.target == CaptionTarget::Caption;
}

// The text a caption row sets on one component: its hint, else its text, else its title (menus).
QString RowText(const QObject &object, const CaptionRow &row) {
  // A Hint row reads the tool tip. Otherwise, isValid() is false when the object has no "text"
  // property, as with a QMenu, and the menu's title is read instead.
  return row.target == CaptionTarget::Hint   ? object.property("toolTip").toString()
         : object.property("text").isValid() ? object.property("text").toString()
                                             : object.property("title").toString();
}

// Every component row must find its object, and at start its text must equal the row's English
// column.
TEST_F(MainWindow, EveryCaptionComponentExistsAndStartsInEnglish) {
  TCalidarix &w = Start();
  for (const CaptionRow &row : CaptionTable()) {
    if (!IsComponentRow(row))
      continue;
    QObject *object = w.findChild<QObject *>(row.component);
    ASSERT_NE(object, nullptr) << row.component;
    EXPECT_EQ(RowText(*object, row), QString::fromUtf8(row.english)) << row.component;
  }
  EXPECT_EQ(w.windowTitle(), "Calidarix");
  EXPECT_EQ(w.FBaseCaption, "Calidarix");
  EXPECT_EQ(w.FStatTexts[0], "Min");
}

// After switching to Russian, rows with a null russian column must still show English. Every
// object sharing a row's name is checked, not only the first.
TEST_F(MainWindow, SwitchingToRussianChangesEveryCaptionButTheThreeAndBack) {
  TCalidarix &w = Start();
  w.SetLanguageCaptions(1);
  QStringList keptEnglish;
  for (const CaptionRow &row : CaptionTable()) {
    if (!IsComponentRow(row))
      continue;
    const QList<QObject *> objects = w.findChildren<QObject *>(row.component);
    ASSERT_FALSE(objects.isEmpty()) << row.component;
    for (const QObject *object : objects) {
      const QString text = RowText(*object, row);
      if (row.russian == nullptr) {
        EXPECT_EQ(text, QString::fromUtf8(row.english)) << row.component;
      } else {
        EXPECT_EQ(text, QString::fromUtf8(row.russian)) << row.component;
      }
    }
    // Counts a row when its first object still shows English after the switch. Rows whose English
    // text is "!" are not counted. Exactly the three names below may remain.
    if (RowText(*objects.first(), row) == QString::fromUtf8(row.english) && std::string(row.english) != "!")
      keptEnglish << row.component;
  }
  EXPECT_EQ(keptEnglish, (QStringList{"ScanPanel", "ScanNamePanel", "AutoStitch"}));
  EXPECT_EQ(w.FBaseCaption, QString::fromUtf8("Калидарикс"));
  EXPECT_EQ(w.windowTitle(), w.FBaseCaption);
  // FStatTexts holds five short labels. Switching language replaces all five along with the base
  // caption, which also becomes the window title.
  EXPECT_EQ(w.FStatTexts, (std::array<QString, 5>{QString::fromUtf8("Мин"), QString::fromUtf8("Мкс"),
                                                  QString::fromUtf8("Срд"), QString::fromUtf8("Тчк"),
                                                  QString::fromUtf8("Т")}));

  // Language 0 restores the English column on every object of every component row, and the English
  // title.
  w.SetLanguageCaptions(0);
  for (const CaptionRow &row : CaptionTable())
    if (IsComponentRow(row))
      for (const QObject *object : w.findChildren<QObject *>(row.component)) {
        EXPECT_EQ(RowText(*object, row), QString::fromUtf8(row.english)) << row.component;
      }
  EXPECT_EQ(w.windowTitle(), "Calidarix");
  EXPECT_EQ(w.FStatTexts[3], "Pts");
}

// After FormCreate and show, ImagePB is 640 by 540 and two timers run. InterfaceTimer waits for
// AfterAllWindowsCreated, then fires once after 500 ms.
TEST_F(MainWindow, StartsWithTheImageAt640By540AndOnlyTheClockAndBatteryTimers) {
  TCalidarix &w = Start();
  EXPECT_EQ(w.ImagePB->size(), QSize(640, 540));
  EXPECT_TRUE(w.RealTimeTimer->isActive());
  EXPECT_TRUE(w.RefreshTimer->isActive());
  EXPECT_FALSE(w.InterfaceTimer->isActive()); // started once every window exists
  w.AfterAllWindowsCreated();
  EXPECT_TRUE(w.InterfaceTimer->isActive());
  EXPECT_EQ(w.InterfaceTimer->interval(), 500);
  EXPECT_TRUE(w.InterfaceTimer->isSingleShot());
  // The window creates the global logger hidden and parented to itself.
  ASSERT_NE(logger, nullptr);
  EXPECT_FALSE(logger->isVisible());
  EXPECT_EQ(logger->parent(), &w);
  EXPECT_FALSE(w.RealTimeLabel->isVisible());
  // The view service made the demo image and then received ChangeDTV with 1 and an empty file
  // name, in that order.
  EXPECT_EQ(fakes.view->calls, (QStringList{"MakeDemoImage", "ChangeDTV(1,)"}));
}

TEST_F(MainWindow, NullServicesLeaveScanOffAndSayWhatIsMissing) {
  // A default ShellServices holds no services. The window must still start and write one "not
  // available" line to the log for each missing one.
  fakes.services = ShellServices(); // every service null
  TCalidarix &w = Start();
  RunStartUpEvents();
  EXPECT_FALSE(w.ScanSB->isEnabled());
  EXPECT_FALSE(w.Start1->isEnabled());
  const QString log = logger->Lines().join('\n');
  for (const char *missing : {"Calidarix.ini: not available", "Registry settings: not available",
                              "Demo image: not available", "Head link: not available"})
    EXPECT_TRUE(log.contains(missing)) << missing << "\n" << log.toStdString();
  // With no head link the head stays disconnected, PanByFrames stays disabled and ScanforPanHead1
  // stays enabled. This is the reverse of the head-present case below.
  EXPECT_FALSE(ScanRequests.HeadConnected.Get());
  EXPECT_FALSE(Find<QAction>("PanByFrames")->isEnabled());
  EXPECT_TRUE(Find<QAction>("ScanforPanHead1")->isEnabled());
}

TEST_F(MainWindow, StoredLanguageSetsTheCaptionsAndUnknownOnesShowEnglish) {
  // The restore hook runs inside Start, as if FLanguage had been read from stored settings. The
  // captions are then applied in that language.
  fakes.settings->restore = [](TCalidarix &w) { w.FLanguage = 1; };
  TCalidarix &w = Start();
  EXPECT_EQ(Find<QMenu>("File1")->title(), QString::fromUtf8("Файл"));
  EXPECT_EQ(Find<QLabel>("XLab")->text(), QString::fromUtf8("Х:"));
  // ScanNamePanel is one of the three components that keep English in Russian mode.
  EXPECT_EQ(Find<QLabel>("ScanNamePanel")->text(), "Scan [F5]");
  EXPECT_EQ(w.windowTitle(), w.FBaseCaption);
  window.reset();

  // An unknown language number is stored as it is, but the captions fall back to English.
  fakes.settings->restore = [](TCalidarix &w) { w.FLanguage = 5; };
  TCalidarix &english = Start();
  EXPECT_EQ(english.FLanguage, 5);
  EXPECT_EQ(Find<QMenu>("File1")->title(), "File");
  EXPECT_EQ(english.FStatTexts[1], "Max");
}

TEST_F(MainWindow, PublishesItsHandleAndRestoresThePreviousOneAtClose) {
  // The window reads the handle already stored here into PrevActiveHandle and writes its own
  // handle (fakes.sibling->handle) over it. Closing registers settings once and writes 777 back.
  fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"] = 777;
  TCalidarix &w = Start();
  EXPECT_EQ(w.PrevActiveHandle, 777);
  EXPECT_EQ(fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"],
            fakes.sibling->handle);
  EXPECT_EQ(w.FPublishedHandle, fakes.sibling->handle);
  int closed = 0;
  // Closed must fire exactly once per close.
  QObject::connect(&w, &TCalidarix::Closed, [&] { ++closed; });
  w.close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(fakes.settings->registered, 1);
  EXPECT_EQ(fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"], 777);
}

// A program started after this one has published its own handle meanwhile: closing this one leaves
// that handle where the database program finds it.
TEST_F(MainWindow, ClosingKeepsTheHandleALaterInstancePublished) {
  fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"] = 777;
  TCalidarix &w = Start();
  ASSERT_EQ(w.PrevActiveHandle, 777);
  // Another instance overwrote the key after this window started. Because the key no longer holds
  // this window's handle, closing leaves 4242 there instead of restoring 777. Settings are still
  // registered.
  fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"] = 4242;
  w.close();
  EXPECT_EQ(fakes.settings->registered, 1);
  EXPECT_EQ(fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"], 4242);
}

// Notes the closing of the windows it watches, with where the main window stood at that moment.
class CloseWatcher : public QObject {
public:
  // journal is held by reference and must outlive the watcher. The main window's position is read
  // at each Close event, so the entry shows where it stood when that window closed.
  CloseWatcher(QStringList &journal, const QWidget &main) : journal_(journal), main_(main) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Close)
      journal_ << QString("close %1 at %2,%3").arg(watched->objectName()).arg(main_.x()).arg(main_.y());
    // Returning false lets the Close event reach the watched window, so watching does not stop it
    // closing.
    return false;
  }

private:
  QStringList &journal_;
  const QWidget &main_;
};

TEST_F(MainWindow, CloseStepsRunInOrderAndAFailedSettingsWriteDoesNotStopThem) {
  // The same close sequence runs once with a successful settings write and once with a failed one;
  // the order must be identical both times.
  for (ServiceStatus registerStatus : {ServiceStatus::Done, ServiceStatus::Failed}) {
    SCOPED_TRACE(int(registerStatus));
    QStringList journal;
    // With a journal set, the fake services append their calls to it. The watcher writes to the
    // same list, so the interleaving of service calls and window closes is visible.
    fakes.KeepJournal(&journal);
    fakes.settings->registerStatus = registerStatus;
    fakes.acquisition->scanRunning = true;
    fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"] = 777;
    TCalidarix &w = Start();
    // The main window moves to (1,1) during close. Starting at (40,50) shows whether the docked
    // windows closed before or after that move.
    w.move(40, 50);
    TGraphForm graph, timeProfile;
    TPrintForm print;
    GraphForm = &graph;
    // A docked window that was never shown gets no Close event, so it must not appear in the
    // journal.
    TimeProfileForm = &timeProfile; // not shown: left alone
    PrintForm = &print;
    CloseWatcher watcher(journal, w);
    for (QWidget *docked : {static_cast<QWidget *>(&graph), static_cast<QWidget *>(&timeProfile),
                            static_cast<QWidget *>(&print)})
      docked->installEventFilter(&watcher);
    graph.show();
    print.show();
    int closed = 0;
    QObject::connect(&w, &TCalidarix::Closed, [&] { ++closed; });
    // Clearing here drops the start-up calls, so only the close sequence is compared.
    journal.clear(); // only the close counts

    w.close();
    // The expected order is: release the joystick, stop the running scan, register settings, write
    // Active_Handle back, then close each shown docked window while the main window is still at
    // 40,50.
    EXPECT_EQ(journal,
              (QStringList{"Release joystick", "StopScan", "ParamsRegister", "WriteInteger Active_Handle",
                           "close GraphForm at 40,50", "close PrintForm at 40,50"}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.pos(), QPoint(1, 1));
    EXPECT_EQ(fakes.registry->values[QString(kInterfaceKeyWithoutRoot) + "/Active_Handle"], 777);
    // A failed settings write is logged, but the later steps still run, as the identical journal
    // shows.
    EXPECT_EQ(logger->Lines().join('\n').contains("Registry settings: failed"),
              registerStatus == ServiceStatus::Failed);
    // The forms are locals of this iteration. Clearing the globals first keeps the next window
    // from reaching destroyed forms.
    GraphForm = TimeProfileForm = nullptr;
    PrintForm = nullptr;
    fakes.KeepJournal(nullptr);
    window.reset();
  }
}

TEST_F(MainWindow, AFailedRegistryWriteStopsTheWritesAtClose) {
  // When writes fail, the Active_Handle write at start fails, FRegistryFailed is set and the
  // failure is logged. At close, the window then neither registers settings nor writes to the
  // registry again, so the write count is unchanged.
  fakes.registry->failWrites = true;
  TCalidarix &w = Start();
  EXPECT_TRUE(w.FRegistryFailed);
  EXPECT_TRUE(logger->Lines().join('\n').contains("Active_Handle could not be written"));
  const qsizetype writesAtStart = fakes.registry->writes.size();
  w.close();
  EXPECT_EQ(fakes.settings->registered, 0);
  EXPECT_EQ(fakes.registry->writes.size(), writesAtStart);
}

TEST_F(MainWindow, CommandLineSwitchesReachTheirTargets) {
  // /userlog turns on user logging. /ip takes the next argument as the camera address, and the
  // window title becomes "33".
  TCalidarix &w = Start({"/userlog", "/ip", "192.168.0.33"});
  EXPECT_TRUE(logger->FUserLog);
  EXPECT_EQ(fakes.acquisition->ip, "192.168.0.33");
  EXPECT_EQ(w.windowTitle(), "33");
  // Without a file argument, only the demo image is made and nothing is loaded.
  EXPECT_EQ(fakes.view->calls, QStringList{"MakeDemoImage"}); // no reload: the demo image stays
  window.reset();

  fakes.view->calls.clear();
  // The two arguments after /scan are joined with a space into "/tmp/some film.dtv" and loaded.
  // FOpenDirectory becomes that path's directory, "/tmp", and the scan starts once at the first
  // show.
  Start({"/scan", "/tmp/some", "film.dtv"});
  EXPECT_EQ(fakes.view->calls.last(), "ChangeDTV(1,/tmp/some film.dtv)");
  EXPECT_EQ(window->FOpenDirectory, "/tmp");
  EXPECT_EQ(fakes.acquisition->calls, QStringList{"ScanSBClick"}); // at first show
  window.reset();

  // When the view cannot load the file, FOpenDirectory stays empty.
  fakes.view->loadable = false;
  Start({"/missing.dtv"});
  EXPECT_EQ(window->FOpenDirectory, "");
}

TEST_F(MainWindow, FixedFileModeHidesAfterTheFirstShow) {
  // A leading "-" marks a fixed file: the rest becomes FFixedFileName and FHideOnStart is set. The
  // first show starts the scan once; later hide/show cycles do not repeat it.
  TCalidarix &w = Start({"-/data/fixed.dtv"});
  EXPECT_EQ(w.FFixedFileName, "/data/fixed.dtv");
  EXPECT_TRUE(w.FHideOnStart);
  EXPECT_EQ(fakes.view->calls.last(), "ChangeDTV(1,)");
  EXPECT_EQ(fakes.acquisition->calls, QStringList{"ScanSBClick"});
  w.hide();
  w.show(); // later shows do nothing
  EXPECT_EQ(fakes.acquisition->calls.size(), 1);
}

TEST_F(MainWindow, FirstShowNotifiesTheSiblingOnce) {
  // The handle stored under the other interface key is read into SiblingWindowHandle. The first
  // show sends it a message; later shows send nothing more.
  fakes.registry->values["dtvimage\\Quillmere_Interface/ExplorerWindow_Handle"] = 4242;
  TCalidarix &w = Start();
  EXPECT_EQ(w.SiblingWindowHandle, 4242);
  EXPECT_EQ(fakes.sibling->sent, QList<std::int64_t>{4242});
  w.hide();
  w.show();
  EXPECT_EQ(fakes.sibling->sent.size(), 1);
}

TEST_F(MainWindow, HeadFoundFromTheEventLoopEnablesThePanoramaCommandsAndStoresItsPort) {
  fakes.head->present = true;
  Start();
  // The head is found from the event loop, not inside FormCreate, so right after Start it has not
  // been initialised and the panorama commands are still in their no-head state.
  EXPECT_EQ(fakes.head->inits, 0); // not inside the creation handler
  EXPECT_FALSE(Find<QAction>("PanByFrames")->isEnabled());
  EXPECT_TRUE(Find<QAction>("ScanforPanHead1")->isEnabled());
  RunStartUpEvents();
  EXPECT_TRUE(ScanRequests.HeadConnected.Get());
  EXPECT_TRUE(Find<QAction>("PanByFrames")->isEnabled());
  EXPECT_FALSE(Find<QAction>("ScanforPanHead1")->isEnabled());
  // After the head is found, settings receive port 3.
  EXPECT_EQ(fakes.settings->headPort, 3);
  window.reset();

  // fakes outlives the reset, so the head is still present but not connected. With /fullvid the
  // start-up events initialise it exactly once.
  fakes.head->connected = false;
  Start({"/fullvid"}); // no head connection at start
  RunStartUpEvents();
  EXPECT_EQ(fakes.head->inits, 1);
}

TEST_F(MainWindow, MenuVisibilityLeavesTheServiceMenuAlone) {
  TCalidarix &w = Start();
  // With the stored default, no menu-bar entry is visible.
  EXPECT_TRUE(VisibleMenus().isEmpty()); // the stored default hides the menu; no service mode
  w.StartServiceMode();
  // Service mode shows only ServiceFunctions. SetMenuItemsVisible then shows or hides the other
  // seven entries but never hides the service menu.
  EXPECT_EQ(VisibleMenus(), QStringList{"ServiceFunctions"});
  w.SetMenuItemsVisible(true);
  EXPECT_EQ(VisibleMenus().size(), 8); // "[-]", the six menus and the service menu
  w.SetMenuItemsVisible(false);
  EXPECT_EQ(VisibleMenus(), QStringList{"ServiceFunctions"});
}

TEST_F(MainWindow, NightColours) {
  TCalidarix &w = Start();
  // Day colours are pale; night mode darkens the min, max and palette panels and greys ScanPanel.
  // Switching back restores the day colour.
  EXPECT_EQ(w.MinPanel->palette().color(QPalette::Window), QColor(224, 224, 255));
  w.SetNightColours(true);
  EXPECT_TRUE(w.FIsNightMode);
  EXPECT_EQ(w.MinPanel->palette().color(QPalette::Window), QColor(96, 96, 127));
  EXPECT_EQ(w.MaxPanel->palette().color(QPalette::Window), QColor(127, 96, 96));
  EXPECT_EQ(w.PalBottomPanel->palette().color(QPalette::Window), QColor(96, 96, 127));
  EXPECT_EQ(Find<QLabel>("ScanPanel")->palette().color(QPalette::Window), QColor(128, 128, 128));
  w.SetNightColours(false);
  EXPECT_EQ(w.PalBottomPanel->palette().color(QPalette::Window), QColor(224, 224, 255));
}

TEST_F(MainWindow, FullScreenWithoutMenuCentresTheImageBetweenBlackPanels) {
  // A square image leaves room beside it on common screens, so the black panels appear.
  fakes.view->aspect = 1.0;
  TCalidarix &w = Start();
  const QRect before = w.geometry();
  w.ToggleFullScreen();
  const QRect screen = w.screen()->geometry();
  EXPECT_TRUE(w.FullScreenOn);
  EXPECT_EQ(w.geometry(), screen);
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(w.ClosePanel->isVisible());
  EXPECT_EQ(w.ClosePanel->text(), "X Close");
  ASSERT_TRUE(w.BlackPanelLeft->isVisible());
  // The room beside the image is split between the two black panels, so their widths differ by at
  // most one pixel.
  const int sides = w.BlackPanelLeft->width() + w.BlackPanelRight->width();
  EXPECT_LE(w.BlackPanelRight->width() - w.BlackPanelLeft->width(), 1);
  EXPECT_GT(sides, 0);
  // Leaving full screen restores the saved geometry and the window frame and hides the black
  // panels. ClosePanel keeps the visibility it had.
  w.ToggleFullScreen();
  EXPECT_FALSE(w.FullScreenOn);
  EXPECT_EQ(w.geometry(), before);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(w.BlackPanelLeft->isVisible());
  EXPECT_TRUE(w.ClosePanel->isVisible()); // stays as it is
}

// The black panels take the width that the image, at the screen's height less the file line (and the info
// strip, when the info panel lies under the image), and the panels shown beside it leave: a hidden panel
// takes none, and the strip takes height, not width. The image then stands centred between them.
TEST_F(MainWindow, FullScreenBlackPanelsTakeTheWidthTheImageAndThePanelsShownLeave) {
  // Each case sets the image's width-to-height ratio, whether the big-button column is shown, and
  // whether the info panel sits beside the image instead of under it.
  const struct {
    const char *name;
    double aspect;
    bool bigButtons;
    bool sideColumn;
  } cases[] = {
      {"square image, info strip", 1.0, false, false},
      {"3:4 image, info column", 0.75, false, true},
      {"3:4 image, big buttons, info strip", 0.75, true, false},
      {"2:3 image, big buttons, info column", 2.0 / 3.0, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fakes.view->aspect = c.aspect;
    TCalidarix &w = Start();
    // ToolPBDblClick shows BigButtonsPanel, and SetInfoPanelLayout(true) moves the info panel into
    // a side column.
    if (c.bigButtons)
      w.ToolPBDblClick();
    if (c.sideColumn)
      w.SetInfoPanelLayout(true);
    // Lets the layout apply the shown panels before their sizes are measured.
    QCoreApplication::processEvents();
    ASSERT_EQ(w.BigButtonsPanel->isVisible(), c.bigButtons);
    ASSERT_EQ(w.FPanels.FInfoSideColumn, c.sideColumn);
    w.ToggleFullScreen();
    const QRect screen = w.screen()->geometry();
    ASSERT_EQ(w.geometry(), screen);
    // For example, on a 1920 by 1080 screen with a 20-pixel file line and a 60-pixel info strip,
    // the image is 1000 high. At 0.75 it is 750 wide; with a 60-pixel palette column, sides = 1920
    // - 750 - 60 = 1110.
    const int imageHeight =
        screen.height() - w.FileInfoPanel->height() - (c.sideColumn ? 0 : w.InfoBasePanel->height());
    const int beside = w.PalBasePanel->width() + (c.bigButtons ? w.BigButtonsPanel->width() : 0) +
                       (c.sideColumn ? w.InfoBasePanel->width() : 0);
    const int sides = screen.width() - int(imageHeight * c.aspect) - beside;
    ASSERT_GT(sides, 1);
    ASSERT_TRUE(w.BlackPanelLeft->isVisible());
    ASSERT_TRUE(w.BlackPanelRight->isVisible());
    // The left panel takes the rounded-down half and the right panel the rest: sides 1111 gives
    // 555 and 556.
    EXPECT_EQ(w.BlackPanelLeft->width(), sides / 2);
    EXPECT_EQ(w.BlackPanelRight->width(), sides - sides / 2);
    window.reset();
  }
  // An image too wide for the room left gets no black panels.
  fakes.view->aspect = 4.0;
  // At a ratio of 4 the image alone is wider than the screen, so both black panels stay hidden
  // while full screen is still on.
  TCalidarix &w = Start();
  w.ToggleFullScreen();
  EXPECT_TRUE(w.FullScreenOn);
  EXPECT_FALSE(w.BlackPanelLeft->isVisible());
  EXPECT_FALSE(w.BlackPanelRight->isVisible());
}

TEST_F(MainWindow, FullScreenInRussianCaptionsTheCloseButton) {
  // Both values come from the restore hook, so full screen is entered during start-up with the
  // Russian caption already on ClosePanel.
  fakes.settings->restore = [](TCalidarix &w) {
    w.FLanguage = 1;
    w.FIsFullScreen = true;
  };
  TCalidarix &w = Start();
  EXPECT_TRUE(w.FullScreenOn);
  EXPECT_EQ(w.ClosePanel->text(), QString::fromUtf8("X Закрыть"));
  int closed = 0;
  QObject::connect(&w, &TCalidarix::Closed, [&] { ++closed; });
  // Clicking ClosePanel closes the whole window, so Closed fires once.
  w.ClosePanel->click();
  EXPECT_EQ(closed, 1);
}

TEST_F(MainWindow, ImageOnlyViewHidesToolsInfoAndMenu) {
  // With menus stored as visible, seven entries show: "[-]" and the six menus, without the service
  // menu.
  fakes.settings->restore = [](TCalidarix &w) { w.FIsMenuVisible = true; };
  TCalidarix &w = Start();
  EXPECT_EQ(VisibleMenus().size(), 7);
  // ImageOnlyMode toggles. It hides the tool, info and file panels and the menus and drops the
  // frame, but keeps the palette column. The second call restores them.
  w.ImageOnlyMode();
  EXPECT_FALSE(w.ToolPanel->isVisible());
  EXPECT_FALSE(w.InfoBasePanel->isVisible());
  EXPECT_FALSE(w.FileInfoPanel->isVisible());
  EXPECT_TRUE(w.PalBasePanel->isVisible());
  EXPECT_TRUE(VisibleMenus().isEmpty());
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
  w.ImageOnlyMode();
  EXPECT_TRUE(w.ToolPanel->isVisible());
  EXPECT_TRUE(w.InfoBasePanel->isVisible());
  EXPECT_EQ(VisibleMenus().size(), 7);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(MainWindow, LeavingTheImageOnlyViewBringsThePaletteColumnBack) {
  // The full-video start hides the palette column beside the video; the image-only key gives it back.
  TCalidarix &w = Start({"/fullvid"});
  QCoreApplication::processEvents();
  // /fullvid starts in image-only mode with the palette column hidden as well.
  ASSERT_TRUE(w.FImageOnly);
  ASSERT_FALSE(w.PalBasePanel->isVisible());
  w.activateWindow();
  w.setFocus();
  // The key goes to the focused widget when there is one, otherwise to the window itself.
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &w, Qt::Key_QuoteLeft, Qt::AltModifier);
  EXPECT_FALSE(w.FImageOnly);
  EXPECT_TRUE(w.PalBasePanel->isVisible());
  EXPECT_TRUE(w.FileInfoPanel->isVisible());
}

TEST_F(MainWindow, ClockStopsAFrameTimedScanWhenTheProgressWasCancelled) {
  TProgressForm progress;
  // The clock handler reads the global ProgressForm, so it must point at the local form before the
  // handler runs.
  ProgressForm = &progress;
  TCalidarix &w = Start();
  ScanRequests.HeadConnected.Set(true);
  fakes.acquisition->frameTiming = true;
  // Head connected and frame timing on, but nothing cancelled: the clock handler asks the
  // acquisition for nothing.
  w.RealTimeTimerTimer();
  EXPECT_TRUE(fakes.acquisition->calls.isEmpty());
  progress.show();
  // Once the progress form's cancel is clicked, the next tick stops the scan.
  progress.CancelBtn->click();
  w.RealTimeTimerTimer();
  EXPECT_EQ(fakes.acquisition->calls, QStringList{"StopScan"});
  w.RealTimeLabel->show();
  // With RealTimeLabel shown, each tick writes an eight-character text into it.
  w.RealTimeTimerTimer();
  EXPECT_EQ(w.RealTimeLabel->text().size(), 8);
  // Cleared before the local form is destroyed at the end of the test.
  ProgressForm = nullptr;
}

// "Color..." offers the sixteen standard colours as its custom colours, whatever an earlier colour
// dialog of the run left there, and takes the colour confirmed for the texts on the image.
TEST_F(MainWindow, TheTextColourDialogOffersTheSixteenStandardColours) {
  TCalidarix &w = Start();
  // Filling every custom slot with one colour makes the check prove that the command replaces the
  // slots before the dialog opens.
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(i, QColor(1, 2, 3));
  std::vector<QRgb> offered;
  // The handler runs while the colour dialog is modal. It records the first sixteen custom
  // colours, picks a colour and accepts.
  test::AnswerModal<QColorDialog>([&offered](QColorDialog &dialog) {
    for (int i = 0; i < 16; ++i)
      offered.push_back(QColorDialog::customColor(i).rgb() & 0xFFFFFF);
    dialog.setCurrentColor(QColor(0x80, 0x00, 0x80));
    dialog.accept();
  });
  w.Color->trigger();
  const std::vector<QRgb> standard = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  EXPECT_EQ(offered, standard);
  EXPECT_EQ(w.FTextColor, QColor(0x80, 0x00, 0x80));
}

TEST_F(MainWindow, LogMemoShowsTheLogAndSwitchesLoggingOn) {
  Start();
  // LogMemoClick shows the log window and also switches user logging on.
  window->LogMemoClick();
  EXPECT_TRUE(logger->isVisible());
  EXPECT_TRUE(logger->FUserLog);
}

TEST_F(MainWindow, ToolBarButtonsStartTheirCommandOrLogThatItIsMissing) {
  TCalidarix &w = Start();
  // ScanSB is enabled by hand so that the click reaches its handler.
  Find<QToolButton>("ScanSB")->setEnabled(true);
  Find<QToolButton>("ScanSB")->click();
  EXPECT_EQ(fakes.acquisition->calls, QStringList{"ScanSBClick"});

  const qsizetype before = logger->Lines().size();
  // LinkSB has no command here. One log line is added, ending in the button's tool tip and ": not
  // available".
  Find<QToolButton>("LinkSB")->click();
  const QStringList added = logger->Lines().mid(before);
  ASSERT_EQ(added.size(), 1);
  EXPECT_TRUE(added[0].endsWith(Find<QToolButton>("LinkSB")->toolTip() + ": not available"))
      << added[0].toStdString();

  // Every button does something: its command, or the log line.
  for (QToolButton *button : w.ToolPanel->findChildren<QToolButton *>()) {
    if (button == w.PalSB || button == w.LockSB || button == w.CropSB)
      continue; // their effects are tested with the palette and range commands
    if (button == w.FPanels.SetupSB)
      continue; // opens the setup panel, tested with it
    if (button->objectName() == "OpenSB" || button->objectName() == "SaveSB")
      continue; // these open dialogs and write files; the file commands' tests cover them
    if (QStringList{"MinMaxAvgSB", "FontNSB", "DelSB", "CopyPointsSB", "ExcelSB"}.contains(
            button->objectName()))
      continue; // the measurement commands' tests cover these
    if (QStringList{"SaveBMPSB", "CopySB", "BMPFrameSB", "PrintSB", "CopyInfoSB"}.contains(
            button->objectName()))
      continue; // the snapshot, export and print tests cover these
    if (QStringList{"GraphSB", "TimeGraphSB", "HistogramSB"}.contains(button->objectName()))
      continue; // the graph windows' tests cover these
    if (button->objectName() == "View3dSB")
      continue; // turns the relief view on: the 3-D view's tests cover it
    if (button->objectName() == "FrameSB")
      continue; // goes to a frame, or films while scanning: the acquisition commands' tests cover it
    if (button->objectName() == "FixedFileSB")
      continue; // hidden; records a sound: the comments' tests cover it
    // A click counts as doing something if it added a log line or an acquisition call.
    const qsizetype lines = logger->Lines().size();
    const qsizetype calls = fakes.acquisition->calls.size();
    button->click();
    EXPECT_TRUE(logger->Lines().size() > lines || fakes.acquisition->calls.size() > calls)
        << button->objectName().toStdString();
  }
}

// The camera-type question after start-up, with the dialog answered by a timer.
class CameraType : public MainWindow {
protected:
  void SetUp() override {
    // Without a camera section, Scan starts disabled, so enabling it proves the camera-type
    // handler ran.
    fakes.settings->cameraSection = false; // no camera in the INI: Scan starts disabled
    Start();
    // The dialog is parented to the window and published as InterfaceForm before any test calls
    // the timer handler that uses it.
    dialog = std::make_unique<TInterfaceForm>(window.get());
    InterfaceForm = dialog.get();
  }
  void TearDown() override {
    // The dialog is destroyed before the window. Deleting the window first would delete the dialog
    // as its child and leave this pointer dangling.
    InterfaceForm = nullptr;
    dialog.reset();
    MainWindow::TearDown();
  }
  // Runs `answer` inside the dialog's modal loop; a dialog still open afterwards is rejected, so a test
  // fails instead of hanging.
  void Answer(std::function<void()> answer) {
    // InterfaceTimerTimer blocks in the dialog's modal loop, so a zero timer is what runs the
    // answer inside that loop. Using the dialog as context drops the timer if the dialog is gone.
    QTimer::singleShot(0, dialog.get(), [this, answer] {
      QApplication::setActiveWindow(dialog.get());
      answer();
      if (dialog->isVisible())
        dialog->reject();
    });
  }
  std::unique_ptr<TInterfaceForm> dialog;
};

TEST_F(CameraType, AStoredTypeEnablesScanWithoutAsking) {
  // A type already stored in the registry is applied directly and enables Scan without showing the
  // dialog.
  fakes.registry->values["\\dtvimage\\CameraType/InterfaceType"] = 256;
  window->InterfaceTimerTimer();
  EXPECT_TRUE(window->ScanSB->isEnabled());
  EXPECT_TRUE(window->Start1->isEnabled());
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 256);
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CameraType, UsbChosenIsStored) {
  Answer([this] {
    dialog->USBRB->setFocus();
    dialog->USBRB->setChecked(true);
    dialog->OkBtn->click();
  });
  window->InterfaceTimerTimer();
  // USB as the answer gives type 128, which is applied and written back to the registry.
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 128);
  EXPECT_TRUE(window->ScanSB->isEnabled());
  EXPECT_EQ(fakes.registry->values["\\dtvimage\\CameraType/InterfaceType"], 128);
}

// A type the registry refuses holds for the run, and the user is told so.
TEST_F(CameraType, ATypeTheRegistryRefusesIsSaid) {
  auto scripted = std::make_unique<ScriptedDialogs>();
  // SetDialogs takes ownership, so the reference is taken before the move to read the recorded
  // errors afterwards.
  ScriptedDialogs &said = *scripted;
  window->SetDialogs(std::move(scripted));
  fakes.registry->failWrites = true;
  Answer([this] {
    dialog->USBRB->setFocus();
    dialog->USBRB->setChecked(true);
    dialog->OkBtn->click();
  });
  window->InterfaceTimerTimer();
  // The refused write does not undo the choice: the type applies and Scan is enabled, and one
  // error is shown.
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 128);
  EXPECT_TRUE(window->ScanSB->isEnabled());
  EXPECT_EQ(said.Errors,
            QStringList{"The camera type could not be stored; it holds until the program ends."});
}

TEST_F(CameraType, LanKeepsADualBandCamera) {
  // With 0 stored and the acquisition reporting 257, the timer handler keeps 257 and asks nothing.
  fakes.registry->values["\\dtvimage\\CameraType/InterfaceType"] = 0;
  fakes.acquisition->cameraType = 257;
  window->InterfaceTimerTimer(); // 257 is kept, so no question
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 257);
  Answer([this] {
    dialog->LanRB->setFocus();
    dialog->LanRB->setChecked(true);
    dialog->OkBtn->click();
  });
  // Choosing LAN from the menu also keeps the 257 camera instead of replacing it.
  window->Interface1Click();
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 257);
}

TEST_F(CameraType, CancellingTheQuestionClosesTheProgram) {
  int closed = 0;
  QObject::connect(window.get(), &TCalidarix::Closed, [&] { ++closed; });
  // Cancelling the question closes the program, and Scan stays disabled.
  Answer([this] { dialog->reject(); });
  window->InterfaceTimerTimer();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(window->ScanSB->isEnabled());
}

TEST(ProgramWindowsOrder, EighteenWindowsInTheirOrderPlusTheLog) {
  // A ProgramWindows built from empty services and the default creation mode makes every window in
  // its constructor.
  ShellServices services;
  std::unique_ptr<ProgramWindows> windows;
  { windows = std::make_unique<ProgramWindows>(services, QStringList{"/userlog"}); }
  QStringList names;
  for (QWidget *w : windows->Windows())
    names << w->objectName();
  // The three graph windows share the object name GraphForm and are told apart by Tag 0, 1 and 2
  // and by their titles.
  EXPECT_EQ(names, (QStringList{"Calidarix", "QorCtrl", "GraphForm", "CalibrForm", "InterfaceForm",
                                "InfoForm", "PanoScanDialog", "ProgressForm", "Set0Dialog", "FilmProcessForm",
                                "GLview", "GraphForm", "GraphForm", "FilmSaveForm", "PrintForm",
                                "PaletteForm", "ActivateTCPServerForm", "OpenForm"}));
  EXPECT_EQ(GraphForm->Tag, 0);
  EXPECT_EQ(GraphForm->windowTitle(), "Thermo Profile");
  EXPECT_EQ(TimeProfileForm->Tag, 1);
  EXPECT_EQ(TimeProfileForm->windowTitle(), "Time Profile");
  EXPECT_EQ(HistogramForm->Tag, 2);
  EXPECT_EQ(HistogramForm->windowTitle(), "Histogram");
  EXPECT_EQ(InterfaceForm->windowTitle(), "Camera type");
  EXPECT_EQ(ProgressForm->windowTitle(), "Progress");
  ASSERT_NE(logger, nullptr);
  // Only the main window is shown, and InterfaceTimer is already running because all windows
  // exist.
  EXPECT_TRUE(Calidarix->isVisible());
  for (QWidget *w : windows->Windows())
    if (w != Calidarix) {
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
  EXPECT_TRUE(Calidarix->InterfaceTimer->isActive());
  // Destroying ProgramWindows sets the window globals and logger back to null.
  windows.reset();
  EXPECT_EQ(Calidarix, nullptr);
  EXPECT_EQ(ProgressForm, nullptr);
  EXPECT_EQ(logger, nullptr);
}

// The program makes the windows after the main window once the picture has been painted: before
// that only the main window exists (its first show done, the camera-type timer not yet started), after
// it all eighteen in their order, as if made at once.
TEST(ProgramWindowsOrder, TheRestFollowTheFirstPaintInTheirOrder) {
  ShellServices services;
  // In this mode only the main window is made and shown at first, and InterfaceTimer waits until
  // the rest exist.
  ProgramWindows windows(services, QStringList{"/userlog"}, TWindowCreation::RestAfterFirstPaint);
  EXPECT_FALSE(windows.AllCreated());
  ASSERT_EQ(windows.Windows().size(), 1u);
  EXPECT_EQ(GraphForm, nullptr);
  EXPECT_TRUE(Calidarix->isVisible());
  EXPECT_FALSE(Calidarix->InterfaceTimer->isActive());
  // Whether the rest existed when the picture was first painted.
  class PaintSeen : public QObject {
  public:
    explicit PaintSeen(const ProgramWindows &w) : windows(w) {}
    // Only the first Paint is recorded, noting whether the rest of the windows existed at that
    // moment.
    bool eventFilter(QObject *, QEvent *event) override {
      if (event->type() == QEvent::Paint && !painted) {
        painted = true;
        restAtPaint = windows.AllCreated();
      }
      return false;
    }
    const ProgramWindows &windows;
    bool painted = false;
    bool restAtPaint = false;
  } seen(windows);
  Calidarix->ImagePB->installEventFilter(&seen);
  QElapsedTimer waited;
  waited.start();
  // The event loop runs in 20 ms slices until the rest exist, giving up after 5 s so a stall fails
  // the test instead of hanging it.
  while (!windows.AllCreated() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  Calidarix->ImagePB->removeEventFilter(&seen);
  ASSERT_TRUE(windows.AllCreated());
  EXPECT_TRUE(seen.painted);
  EXPECT_FALSE(seen.restAtPaint);
  QStringList names;
  for (QWidget *w : windows.Windows())
    names << w->objectName();
  EXPECT_EQ(names, (QStringList{"Calidarix", "QorCtrl", "GraphForm", "CalibrForm", "InterfaceForm",
                                "InfoForm", "PanoScanDialog", "ProgressForm", "Set0Dialog", "FilmProcessForm",
                                "GLview", "GraphForm", "GraphForm", "FilmSaveForm", "PrintForm",
                                "PaletteForm", "ActivateTCPServerForm", "OpenForm"}));
  EXPECT_EQ(TimeProfileForm->windowTitle(), "Time Profile");
  EXPECT_TRUE(Calidarix->InterfaceTimer->isActive());
}

// The program shows the main window right after its creation handler, and the show gives the image box
// its final size: the start-up picture is rendered once, by the first paint, at that size.
TEST(ProgramWindowsOrder, TheFirstPictureIsRenderedOnceAtTheBoxsFinalSize) {
  // The real view changes thermogram, view and marker globals; the guard resets them when the test
  // ends, even after a failed assertion.
  const auto reset = qScopeGuard([] {
    ResetThermogramGlobals();
    ResetViewGlobals();
    ResetMarkerSettings();
  });
  ShellServices services;
  // The real thermogram view replaces the default, so rendering and bitmap sizes are those of the
  // running program.
  services.view = std::make_unique<MainWindowThermogramView>();
  ProgramWindows windows(services, QStringList{}, TWindowCreation::RestAfterFirstPaint);
  TCalidarix &w = *Calidarix;
  ASSERT_NE(CurrentDTV, nullptr);
  // Before the event loop runs, nothing is rendered, and the scale and palette pictures are still
  // null.
  EXPECT_EQ(w.FRenderCount, 0) << "rendered before the box had its size";
  EXPECT_TRUE(w.ScalePB->Picture.isNull()) << "scale drawn before the box had its size";
  EXPECT_TRUE(w.PalPB->Picture.isNull()) << "palette bar drawn before the box had its size";
  QElapsedTimer waited;
  waited.start();
  while (!windows.AllCreated() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(windows.AllCreated()); // they follow the first paint
  EXPECT_EQ(w.FRenderCount, 1);
  EXPECT_EQ(w.ImagePB->size(), QSize(640, 540));
  // The single render was made at the box's final size, and the scale and palette pictures match
  // their boxes.
  EXPECT_EQ(CurrentDTV->FBitmap.size(), w.ImagePB->size());
  EXPECT_EQ(w.ImagePB->Picture.size(), w.ImagePB->size());
  ASSERT_TRUE(w.ScalePB->isVisible() && w.PalPB->isVisible());
  EXPECT_EQ(w.ScalePB->Picture.size(), w.ScalePB->size());
  EXPECT_EQ(w.PalPB->Picture.size(), w.PalPB->size());

  // Once shown, a view change renders at once again.
  w.ImagePBPaint(&w);
  EXPECT_EQ(w.FRenderCount, 2);
}

// A service nothing needs before the other windows (the head link) is made once, after the first paint
// and before those windows; when all windows are made at once, before them in the constructor.
TEST(ProgramWindowsOrder, ServicesForTheRestAreMadeJustBeforeIt) {
  class PaintFlag : public QObject {
  public:
    bool eventFilter(QObject *, QEvent *event) override {
      painted = painted || event->type() == QEvent::Paint;
      return false;
    }
    bool painted = false;
  } paint;
  int runs = 0;
  bool paintedFirst = false;
  bool restFirst = true;
  // The hook counts its runs, whether the image box had been painted, and whether GraphForm
  // existed when it ran. restFirst starts true, so the check fails unless the hook actually ran.
  const auto hook = [&] {
    ++runs;
    paintedFirst = paint.painted;
    restFirst = GraphForm != nullptr;
  };
  {
    // The inner scope destroys this ProgramWindows before the second one is built, so the globals
    // name one set of windows at a time.
    ShellServices services;
    ProgramWindows windows(services, QStringList{"/userlog"}, TWindowCreation::RestAfterFirstPaint, hook);
    EXPECT_EQ(runs, 0);
    Calidarix->ImagePB->installEventFilter(&paint);
    QElapsedTimer waited;
    waited.start();
    while (!windows.AllCreated() && waited.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Calidarix->ImagePB->removeEventFilter(&paint);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(paintedFirst);
    EXPECT_FALSE(restFirst);
  }
  runs = 0;
  ShellServices services;
  // Making everything at once runs the hook once inside the constructor, before GraphForm exists.
  ProgramWindows windows(services, QStringList{"/userlog"}, TWindowCreation::AllAtOnce, hook);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(restFirst);
}

// With both switches the right one, taken last, decides: one main window and one video window, both
// in the right half.
TEST(ProgramWindowsOrder, WithBothTwoWindowSwitchesTheRightHalfIsTaken) {
  // The first screen's geometry; right is the left edge of its right half. For example, a 1920 by
  // 1080 screen at the origin gives right = 960.
  const QRect m = QGuiApplication::screens().value(0)->geometry();
  const int right = m.left() + m.width() / 2;
  const struct {
    QStringList arguments;
    int left;
  } cases[] = {
      {{"/polyformleft"}, m.left()},
      {{"/polyformright"}, right},
      {{"/polyformleft", "/polyformright"}, right},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    ShellServices services;
    ProgramWindows windows(services, c.arguments);
    // The main window takes the lower half-width quarter. On the example screen that is (960, 540,
    // 960, 540) for the right switch.
    EXPECT_EQ(Calidarix->geometry(), QRect(c.left, m.top() + m.height() / 2, m.width() / 2, m.height() / 2));
    std::vector<TFormVideo *> videos;
    // Only one TFormVideo child may exist even when both switches are given, and it must be the
    // window's FormVideo.
    for (QWidget *child : Calidarix->findChildren<QWidget *>())
      if (auto *video = dynamic_cast<TFormVideo *>(child))
        videos.push_back(video);
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos.front(), Calidarix->FormVideo);
    // The video window takes the quarter above the main window, at the same left edge.
    EXPECT_EQ(videos.front()->geometry(), QRect(c.left, m.top(), m.width() / 2, m.height() / 2));
  }
}

TEST(ProgramWindowsOrder, TwoWindowLayoutTakesTheLowerQuarter) {
  ShellServices services;
  // The right-half switch alone puts the main window in the lower-right quarter and the video in
  // the upper-right quarter, and starts the main window in image-only mode.
  ProgramWindows windows(services, QStringList{"/polyformright"});
  const QRect m = QGuiApplication::screens().value(0)->geometry();
  EXPECT_EQ(Calidarix->geometry(),
            QRect(m.left() + m.width() / 2, m.top() + m.height() / 2, m.width() / 2, m.height() / 2));
  ASSERT_NE(Calidarix->FormVideo, nullptr);
  EXPECT_EQ(Calidarix->FormVideo->geometry(),
            QRect(m.left() + m.width() / 2, m.top(), m.width() / 2, m.height() / 2));
  EXPECT_TRUE(Calidarix->FImageOnly);
}

} // namespace
} // namespace calidarix
