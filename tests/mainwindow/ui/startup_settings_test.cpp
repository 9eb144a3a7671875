// Start-up and close of the main window with the real settings stores in a temporary folder: the
// program INI, the registry file and the file association; the joystick on a named pipe.

#include "acquisition/camera_state.h"
#include "acquisition/signal_model.h"
#include "acquisition/ui/camera_acquisition.h"
#include "analysis/markers.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/joystick.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/program_settings.h"
#include "mainwindow/ui/program_windows.h"
#include "mainwindow/ui/registry_store.h"
#include "mainwindow/ui/thermogram_view.h"
#include "platform/paths.h"
#include "tests/mainwindow/ui/info_panel_places.h"
#include "tests/mainwindow/ui/settings_environment.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/file_renames.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace calidarix {
namespace {

const char *kInterfaceKey = "\\dtvimage\\Calidarix_Interface";

class StartupSettings : public ::testing::Test {
protected:
  void SetUp() override {
    fakes.services.registry = std::make_unique<RegistryKeyValueStore>(env.registry());
    ProgramSettingsPlaces places = ProgramSettingsPlaces::Current();
    places.refreshDesktopDatabases = false; // no desktop tools started by tests
    fakes.services.settings = std::make_unique<StoredProgramSettings>(places);
    // The real view: it sets the palette start values that replace the stored ones.
    fakes.services.view = std::make_unique<MainWindowThermogramView>();
    CurrentDTV = std::make_unique<TDTV>();
  }
  void TearDown() override {
    window.reset();
    ResetThermogramGlobals();
  }
  TCalidarix &Start(const QStringList &arguments = {}) {
    window = std::make_unique<TCalidarix>(fakes.services);
    Calidarix = window.get();
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window->SetDialogs(std::move(scripted));
    window->FormCreate(arguments);
    window->show();
    return *window;
  }
  void WriteIni(const std::string &text) {
    test::WriteFile(env.programDir() / "Calidarix.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  QString Log() const { return logger ? logger->Lines().join('\n') : QString(); }

  test::SettingsEnvironment env;
  test::FakeServices fakes;
  std::unique_ptr<TCalidarix> window;
  ScriptedDialogs *dialogs = nullptr;
};

// Every run starts with the same palettes, palette windows, font size and look, whatever was stored;
// the other stored settings come back.
TEST_F(StartupSettings, ThePaletteStateFontAndLookStartFromFixedValuesAndTheRestComesBack) {
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Palette", true));
    registry.WriteInteger("PalNumber", 5);
    registry.WriteInteger("IsoNumber", 7);
    registry.WriteBool("isPalInverted", true);
    registry.WriteBool("isIsoInverted", false);
    registry.WriteBool("isPalRotated", true);
    registry.WriteBool("isIsoRotated", true);
    registry.WriteBool("isIso", true);
    registry.WriteInteger("PalBottom", 20);
    registry.WriteInteger("IsoBottom", 30);
    registry.WriteInteger("PalTop", 300); // 8 bits kept: 44, then replaced by the start value
    registry.WriteInteger("IsoTop", 10);
    registry.WriteBool("isIsoColor", true);
    registry.WriteBool("isIsoAuto", true);
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Setup", true));
    registry.WriteInteger("FontN", 20);
    registry.WriteInteger("BMPLook", 3);
    registry.WriteInteger("Language", 1);
    registry.WriteBool("isNightMode", true);
    registry.WriteBool("isMenuVisible", true);
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Scanning", true));
    registry.WriteInteger("SumCount", 9);
  }
  TCalidarix &w = Start();

  EXPECT_EQ(w.FPaletteSlots.PalNumber, 0);
  EXPECT_EQ(CurrentDTV->FPalette, w.FPaletteSlots.FPalettes[0]);
  EXPECT_EQ(w.FPaletteSlots.IsoNumber, 3);
  EXPECT_FALSE(w.FPaletteSlots.isPalInverted);
  EXPECT_FALSE(w.FPaletteSlots.isPalRotated);
  EXPECT_FALSE(w.FPaletteSlots.isIsoRotated);
  EXPECT_TRUE(w.FPaletteSlots.isIsoInverted);
  // Slot 3 reversed once.
  TPaletteTable reversed = w.FPaletteSlots.FPalettes[3];
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(CurrentDTV->FIsoPalette, reversed);
  EXPECT_FALSE(CurrentDTV->isIso);
  EXPECT_EQ(CurrentDTV->PalBottom, 0);
  EXPECT_EQ(CurrentDTV->PalTop, 255);
  EXPECT_EQ(CurrentDTV->IsoBottom, 0);
  EXPECT_EQ(CurrentDTV->IsoTop, 96);
  EXPECT_EQ(FontN, 14);
  EXPECT_TRUE(w.findChild<QAction *>("N141")->isChecked());
  EXPECT_EQ(w.BMPLook, 1);

  EXPECT_TRUE(CurrentDTV->isIsoColor);
  EXPECT_TRUE(CurrentDTV->isIsoAuto);
  EXPECT_EQ(CurrentDTV->SumCount, 9);
  EXPECT_EQ(w.FLanguage, 1);
  EXPECT_EQ(w.findChild<QMenu *>("File1")->title(), QString::fromUtf8("Файл"));
  EXPECT_TRUE(w.FIsNightMode);
  EXPECT_TRUE(w.FIsMenuVisible);
}

TEST_F(StartupSettings, ThePaletteChosenLastIsStoredButTheNextStartShowsSlotZero) {
  // Gray (slot 3) chosen, then the program closed and started again.
  Start().PalChange(3);
  window->close();
  window.reset();
  Registry registry(env.registry());
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Palette", false));
  EXPECT_EQ(registry.ReadInteger("PalNumber"), 3);

  // Whatever was stored, also the editor's slot and numbers that name no slot, the run starts in slot 0.
  for (const std::int32_t stored : {3, 8, 9, 255}) {
    SCOPED_TRACE(stored);
    window.reset();
    registry.WriteInteger("PalNumber", stored);
    CurrentDTV = std::make_unique<TDTV>();
    TCalidarix &again = Start();
    EXPECT_EQ(again.FPaletteSlots.PalNumber, 0);
    EXPECT_EQ(CurrentDTV->FPalette, again.FPaletteSlots.FPalettes[0]);
  }
}

TEST_F(StartupSettings, ADamagedRegistryKeepsItsGoodSettingsAndIsToldOnceInTheWindow) {
  const std::string damaged = "Calidarix registry 1\n[\\dtvimage\\Setup]\n\"isAutoSave\"=dword:00000001\n"
                              "a stray line\n\"Language\"=dword:00000001\nEnd of registry\n";
  test::WriteText(env.registry(), damaged);
  TCalidarix &w = Start();
  const QDeadlineTimer deadline(3000);
  while (dialogs->Errors.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isAutoSave);
  EXPECT_EQ(w.FLanguage, 1);
  ASSERT_EQ(dialogs->Errors.size(), 1) << dialogs->Errors.join("\n").toStdString();
  // The file stored Russian: the damage, the line that could not be read and where the file went are
  // told in Russian, with the file's names as they are.
  const QString file = QString::fromStdString(env.registry().string());
  EXPECT_EQ(dialogs->Errors[0].toStdString(),
            QStringLiteral("Файл реестра \"%1\" повреждён; то, что не удалось прочитать, пропущено:\n"
                           "строка 4: непонятная строка\n\n"
                           "Повреждённый файл реестра \"%1\" сохранён как \"%1.corrupt-1\"; новый файл "
                           "содержит настройки, которые удалось прочитать")
                .arg(file)
                .toStdString());
  EXPECT_EQ(test::ReadText(env.registry().string() + ".corrupt-1"), damaged);
  w.close();

  // The file written since holds the good settings, and the next start has nothing to tell.
  window.reset();
  CurrentDTV = std::make_unique<TDTV>();
  TCalidarix &again = Start();
  QCoreApplication::processEvents();
  EXPECT_TRUE(again.isAutoSave);
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("\n").toStdString();
}

TEST_F(StartupSettings, CloseWritesEveryKeyAndRestoresThePreviousHandle) {
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey(kInterfaceKey, true));
    registry.WriteInteger("Active_Handle", 4711);
  }
  TCalidarix &w = Start();
  EXPECT_EQ(w.PrevActiveHandle, 4711);
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey(kInterfaceKey, false));
    EXPECT_EQ(registry.ReadInteger("Active_Handle"), fakes.sibling->handle);
  }
  // Without any INI file the camera is unknown.
  EXPECT_FALSE(w.ScanSB->isEnabled());

  w.FLanguage = 1;
  w.FOpenDirectory = "/data/films";
  w.FLimit = 45.5;
  CurrentDTV->isIsoColor = true;
  int closed = 0;
  QObject::connect(&w, &TCalidarix::Closed, [&] { ++closed; });
  w.close();
  EXPECT_EQ(closed, 1);

  Registry registry(env.registry());
  ASSERT_TRUE(registry.OpenKey(kInterfaceKey, false));
  EXPECT_EQ(registry.ReadInteger("Active_Handle"), 4711);
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Setup", false));
  EXPECT_EQ(registry.ReadInteger("Language"), 1);
  EXPECT_EQ(registry.ReadInteger("FontN"), 14);
  // No setup key at the start: the window kept its design layout, the strip at the bottom.
  EXPECT_EQ(registry.ReadBool("InfoPanelLeft"), false);
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Palette", false));
  EXPECT_EQ(registry.ReadInteger("PalNumber"), 0);
  EXPECT_EQ(registry.ReadInteger("IsoTop"), 96);
  EXPECT_EQ(registry.ReadBool("isIsoInverted"), true);
  EXPECT_EQ(registry.ReadBool("isIsoColor"), true);
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Scanning", false));
  EXPECT_EQ(registry.ReadFloat("FixedMin"), 36.0); // the whole key was missing at start
  EXPECT_EQ(registry.ReadFloat("Limit"), 45.5);
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Directory", false));
  EXPECT_EQ(registry.ReadString("OpenDirectory"), "/data/films");
  EXPECT_EQ(registry.ReadString("SaveNameBase"), "kvd");
  // The file association is written at every start.
  ASSERT_TRUE(registry.OpenKey("\\.dtv", false));
  EXPECT_EQ(registry.ReadString(""), "dtvimage");
}

// Folders stored with a drive letter, and the drive root that stands in for a folder never stored,
// reach the user and the dialogs as the folders the drives map to.
TEST_F(StartupSettings, StoredDriveFoldersAreShownAndOfferedAsLinuxFolders) {
  env.Set("CALIDARIX_DRIVE_C", env.dir.file("drivec"));
  std::filesystem::create_directories(env.dir.file("drivec") / "DATABASE.KVD");
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Directory", true));
    registry.WriteString("OpenDirectory", "");
    registry.WriteString("SaveDirectory", "C:\\DATABASE.KVD\\");
  }
  TCalidarix &w = Start();
  const QString driveC = QString::fromStdString(env.dir.file("drivec").string());
  w.OpenSBClick();
  ASSERT_EQ(dialogs->OpenRequests.size(), 1);
  EXPECT_EQ(dialogs->OpenRequests[0].Folder, driveC);
  CurrentDTV->FFileName.clear();
  w.SaveDTVAs();
  ASSERT_EQ(dialogs->SaveRequests.size(), 1);
  EXPECT_EQ(dialogs->SaveRequests[0].Folder, driveC + "/DATABASE.KVD");
  EXPECT_FALSE(dialogs->SaveRequests[0].FileName.contains(':'))
      << dialogs->SaveRequests[0].FileName.toStdString();
  w.ScanSBClick();
  EXPECT_EQ(w.windowTitle(), "Calidarix [" + driveC + "/DATABASE.KVD]");
}

TEST_F(StartupSettings, IniSettingsReachTheWindowBeforeTheRegistryDefaults) {
  WriteIni("[METRO]\nAspectWidth=320\n"
           "[SETUP]\nDriveLetter=D\nStripUp=40\nHorStep=150\nLeftToRight=1\nCameraNo=1\nCameraType=64\n"
           "Width=320\nLimitOn=1\nLimit=45.5\nFlags=2\n");
  test::WriteFile(env.programDir() / "service.mode", {});
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Directory", true));
    registry.WriteString("OpenDirectory", "");
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Scanning", true));
    registry.WriteFloat("Limit", 0.0); // 0 leaves the alarm switch as the INI set it
  }
  TCalidarix &w = Start();
  EXPECT_TRUE(w.ScanSB->isEnabled());
  EXPECT_TRUE(w.Start1->isEnabled());
  EXPECT_TRUE(w.FMetroMode);
  EXPECT_EQ(AspectWidth, 320);
  EXPECT_EQ(AspectHeight, 216);
  EXPECT_EQ(w.FDriveLetter, "D");
  EXPECT_EQ(ScanUnit.CameraInterfaceType, 64);
  ASSERT_TRUE(fakes.acquisition->iniCamera);
  EXPECT_EQ(fakes.acquisition->iniCamera->ScanWidth, 320);
  EXPECT_TRUE(w.DoubleFrameWidth);
  // The head's geometry, for the strip and panorama commands.
  EXPECT_EQ(w.FHeadState.Geometry.StripUp, 40);
  EXPECT_EQ(w.FHeadState.Geometry.StripDown, -250);
  EXPECT_EQ(w.FHeadState.Geometry.HorStep, 150);
  EXPECT_TRUE(w.FHeadState.Geometry.LeftToRight);
  EXPECT_TRUE(w.FLimitOn);
  EXPECT_EQ(w.FLimit, 0.0);
  // The drive of the INI, read before the registry, as the folder it maps to.
  EXPECT_EQ(w.FOpenDirectory, QString::fromStdString(DriveFolder('D')->string()));
  EXPECT_TRUE(w.ServiceMode);
  EXPECT_TRUE(w.ServiceFunctions->menuAction()->isVisible());
}

// Without a program INI, or with one that lacks the camera's size key, the loader stops: the camera
// keeps its start values, the start curve among them, and a frame measured with the drift correction
// shows temperatures. A complete file replaces them.
TEST_F(StartupSettings, ACameraTheIniDoesNotDescribeKeepsItsStartCurve) {
  struct Case {
    const char *name;
    const char *ini; // nullptr: no file
    bool scanning;
    std::int32_t interfaceType, cameraNo;
    TWorkingCalibration working;
    std::int32_t frameWidth;
  };
  const TWorkingCalibration start = TScanUnit().Working;
  ASSERT_EQ(start.CurExpA, 6.0e7);
  TWorkingCalibration network = start;
  network.CurSignal0 = 500.0;
  network.CurAmplification = 240;
  const Case cases[] = {
      {"no file", nullptr, false, 0, 0, start, 256},
      {"network camera without Width", "[SETUP]\nCameraNo=1\nCameraType=32\n", false, 32, 1, start, 256},
      {"parallel-port camera without ScanWidth", "[SETUP]\nCameraNo=0\n[CAMERA PARAMETERS]\nCameraType=8\n",
       false, 0, 0, start, 256},
      {"network camera", "[SETUP]\nCameraNo=1\nWidth=320\n", true, 32, 1, network, 320},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ResetCameraState();
    std::filesystem::remove(env.programDir() / "Calidarix.ini");
    if (c.ini)
      WriteIni(c.ini);
    fakes.services.acquisition = std::make_unique<TCameraAcquisition>();
    TCalidarix &w = Start();
    EXPECT_EQ(w.ScanSB->isEnabled(), c.scanning);
    EXPECT_EQ(ScanUnit.CameraInterfaceType, c.interfaceType);
    EXPECT_EQ(ScanUnit.CameraNo, c.cameraNo);
    EXPECT_EQ(ScanUnit.Working, c.working);
    EXPECT_EQ(ScanUnit.FrameWidth, c.frameWidth);

    // A frame of signals 1000 .. 9000 with the drift correction: a ramp of temperatures.
    TDTV frame;
    test::SetScaledFrame(frame, 9, 1, [](int x, int) { return 1000 + 1000 * x; });
    LinearizeThermogram(ScanUnit, frame, true);
    EXPECT_GT(frame.FHeader.Scale, 0.0f);
    EXPECT_LT(frame.TemperatureAt(0, 0) + 1.0, frame.TemperatureAt(8, 0));
    window.reset();
  }
  ResetCameraState();
}

TEST_F(StartupSettings, RemoveQorFromRegDeletesTheHeadPortForGood) {
  {
    Registry registry(env.registry());
    ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Qor", true));
    registry.WriteInteger("HeadCom", 3);
  }
  TCalidarix &w = Start();
  ASSERT_EQ(w.RemoveQorReg->parent(), w.ServiceFunctions);
  EXPECT_EQ(w.RemoveQorReg->text(), "Remove Qor from Reg");
  w.RemoveQorReg->trigger();
  Registry registry(env.registry());
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Qor", false));
  EXPECT_FALSE(registry.ValueExists("HeadCom"));
  w.close();
  EXPECT_FALSE(registry.ValueExists("HeadCom")); // the settings writer does not bring it back
}

TEST_F(StartupSettings, AnUnwritableRegistryIsLoggedAndTheProgramStillCloses) {
  test::WriteFile(env.dir.file("not-a-folder"), {});
  const std::filesystem::path unwritable = env.dir.file("not-a-folder") / "registry.txt";
  fakes.services.registry = std::make_unique<RegistryKeyValueStore>(unwritable);
  ProgramSettingsPlaces places = ProgramSettingsPlaces::Current();
  places.registryFile = unwritable;
  places.refreshDesktopDatabases = false;
  fakes.services.settings = std::make_unique<StoredProgramSettings>(places);

  TCalidarix &w = Start();
  // The sibling key cannot even be created: nothing is published and the settings are still tried.
  EXPECT_EQ(w.PrevActiveHandle, 0);
  EXPECT_FALSE(w.FRegistryFailed);
  EXPECT_TRUE(Log().contains("File association: failed")) << Log().toStdString();
  // Start-up's refused writes are logged, not shown.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();

  // A user who switches to Russian and confirms is told once, in Russian, that nothing was stored.
  QTest::mouseClick(w.FPanels.SetupSB, Qt::LeftButton);
  w.LanguageCB->setCurrentIndex(1);
  QTest::mouseClick(w.FPanels.SetupOkBtn, Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs->Errors,
            QStringList{"The settings could not be stored; they hold until the program ends."});
  EXPECT_EQ(ProgramText(dialogs->Errors.front()),
            QString::fromUtf8("Настройки не удалось сохранить; они действуют до выхода из программы."));
  // The log keeps why.
  EXPECT_TRUE(Log().contains("Registry not written: ")) << Log().toStdString();
  int closed = 0;
  QObject::connect(&w, &TCalidarix::Closed, [&] { ++closed; });
  w.close();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(Log().contains("Registry settings: failed")) << Log().toStdString();
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

// OK on the setup panel stores the settings in one replacement of the registry file, however many
// changed.
TEST_F(StartupSettings, OneOkWithThreeChangedSettingsWritesTheRegistryFileOnce) {
  TCalidarix &w = Start();
  PanelsState &p = w.FPanels;
  const auto confirm = [&](std::initializer_list<std::pair<QLineEdit *, const char *>> edits) {
    QTest::mouseClick(p.SetupSB, Qt::LeftButton);
    for (const auto &[edit, text] : edits) {
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    QTest::mouseClick(p.SetupOkBtn, Qt::LeftButton);
  };
  confirm({}); // the first OK makes the keys
  test::FileRenames renames(env.registry());
  ASSERT_TRUE(renames.Watching());
  confirm({{p.FilmFramesEdit, "500"}, {p.SumCountEdit, "8"}, {p.LimitEdit, "45"}});
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join('\n').toStdString();
  EXPECT_EQ(renames.Count(), 1);
  Registry registry(env.registry());
  ASSERT_TRUE(registry.OpenKey("\\dtvimage\\Scanning", false));
  EXPECT_EQ(registry.ReadInteger("FilmFrames"), 500);
  EXPECT_EQ(registry.ReadInteger("SumCount"), 8);
  EXPECT_EQ(registry.ReadFloat("Limit"), 45.0);
  EXPECT_EQ(CurrentDTV->SumCount, 8); // the thermogram's copy follows the setting
}

// A registry that refused its first write at start-up (the window's handle for the sibling program, or
// a value of the file association) takes no settings in that run, and OK on the setup panel says so.
TEST_F(StartupSettings, ARegistryThatRefusedItsFirstWriteIsToldWhenTheSettingsAreStored) {
  const auto refusedSetupOk = [&](const char *what) {
    TCalidarix &w = Start();
    EXPECT_TRUE(w.FRegistryFailed) << what;
    QTest::mouseClick(w.FPanels.SetupSB, Qt::LeftButton);
    QTest::mouseClick(w.FPanels.SetupOkBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    // One message; the registry's refusal of start-up is in the log.
    EXPECT_EQ(dialogs->Errors,
              QStringList{"The settings could not be stored; they hold until the program ends."})
        << what;
    EXPECT_FALSE(Registry(env.registry()).KeyExists("\\dtvimage\\Scanning")) << what;
    window.reset();
  };
  auto refusing = std::make_unique<test::FakeRegistry>();
  refusing->failWrites = true;
  fakes.services.registry = std::move(refusing);
  refusedSetupOk("sibling handle");

  // The association's keys are there, so that only its values are written, and the registry's lock
  // cannot be taken: every write is refused.
  {
    Registry registry(env.registry());
    for (const char *key : {"\\.dtv", "\\dtvimage\\DefaultIcon", "\\dtvimage\\Shell\\Open\\Command"})
      ASSERT_TRUE(registry.OpenKey(key, true));
  }
  const std::filesystem::path lock = env.registry().string() + ".lock";
  std::filesystem::remove(lock);
  ASSERT_TRUE(std::filesystem::create_directory(lock));
  fakes.services.registry = std::make_unique<test::FakeRegistry>();
  refusedSetupOk("file association");
}

// The windows started as the program starts them: the main window shown right after its creation
// handler, the others after its first paint. The camera-type question is left out.
std::unique_ptr<ProgramWindows> StartProgram(ShellServices &services) {
  auto windows =
      std::make_unique<ProgramWindows>(services, QStringList{}, TWindowCreation::RestAfterFirstPaint);
  const QDeadlineTimer deadline(5000);
  while (!windows->AllCreated() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(windows->AllCreated());
  QCoreApplication::processEvents();
  Calidarix->InterfaceTimer->stop();
  return windows;
}

// The first start stores what the user chose (the menu shown, the info panel's layout, full screen) at
// close, and the second start reads it back. Its captions and first values are set while the window is
// still hidden; the labels stood where empty texts would put them ("Max:100.0") until a file was opened.
TEST_F(StartupSettings, TheInfoPanelIsLaidOutAtTheSecondStartAsAfterAFileOpens) {
  env.Set("CALIDARIX_DRIVE_C", env.dir.file("drivec"));
  std::filesystem::create_directories(env.dir.file("drivec"));
  TDTV small;
  small.ResetHeader();
  small.FHeader.Width = 4;
  small.FHeader.Height = 2;
  small.FHeader.Offset = 20.0f;
  small.FHeader.Scale = static_cast<float>(10.0 / 65535);
  small.FRaw = {0, 100, 200, 300, 400, 500, 600, 65535};
  const QString file = QString::fromStdString(env.dir.file("drivec").string()) + "/small.dtv";
  ASSERT_TRUE(small.SaveDTV(file));
  const auto resetGlobals = [] {
    ResetThermogramGlobals();
    ResetViewGlobals();
    ResetMarkerSettings();
    CurrentDTV = std::make_unique<TDTV>();
  };

  struct Case {
    const char *name;
    bool sideColumn;
    bool fullScreen; // the window is sized for the image only when it starts as a window
  };
  for (const Case c :
       {Case{"strip", false, false}, Case{"side column", true, false}, Case{"full screen", false, true}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(env.registry());
    std::map<std::string, int> firstGaps;
    {
      resetGlobals();
      const std::unique_ptr<ProgramWindows> first = StartProgram(fakes.services);
      TCalidarix &w = *Calidarix;
      if (c.sideColumn) {
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.InfoPanel, &twice);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w.FPanels.FInfoSideColumn);
      }
      firstGaps = test::CaptionGaps(w);
      w.FPanels.SetupSB->click();
      w.FPanels.MenuVisibleCB->setChecked(true);
      w.FPanels.FullScreenCB->setChecked(c.fullScreen);
      w.FPanels.SetupOkBtn->click();
      ASSERT_TRUE(w.FIsMenuVisible);
      w.close();
    }

    resetGlobals();
    const std::unique_ptr<ProgramWindows> second = StartProgram(fakes.services);
    TCalidarix &w = *Calidarix;
    ASSERT_TRUE(w.findChild<QMenu *>("File1")->menuAction()->isVisible());
    ASSERT_EQ(w.FPanels.FInfoSideColumn, c.sideColumn);
    ASSERT_EQ(w.FullScreenOn, c.fullScreen);
    if (!c.fullScreen) {
      EXPECT_EQ(w.ImagePB->size(), QSize(640, 540));
    }

    // Two spaces between a caption's text and its value, as at the first start.
    const int twoSpaces = test::TwoSpaces(w);
    const std::map<std::string, int> gaps = test::CaptionGaps(w);
    for (const auto &[value, gap] : gaps)
      EXPECT_GE(gap, twoSpaces) << value;
    EXPECT_EQ(gaps, firstGaps);
    const std::map<std::string, std::string> atStart = test::InfoLabelBoxes(w);

    auto scripted = std::make_unique<ScriptedDialogs>();
    scripted->OpenAnswers.push_back({file});
    w.SetDialogs(std::move(scripted));
    w.FPanels.OpenSB->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(CurrentDTV->FFileName, file);
    EXPECT_EQ(test::CaptionGaps(w), gaps);
    EXPECT_EQ(test::InfoLabelBoxes(w), atStart);
    w.close();
  }
}

// Joystick 1 on a named pipe standing in for /dev/input/js0.
TEST_F(StartupSettings, JoystickChangesReachTheWindowUntilClose) {
  const std::filesystem::path device = env.dir.file("js0");
  ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
  env.Set("CALIDARIX_JOYSTICK", device);
  // Button 1 saves the thermogram: into the test's folder, not the user's.
  env.Set("CALIDARIX_DRIVE_C", env.dir.file("drive-c"));
  // Opened for reading and writing so that neither end waits for the other.
  const int feed = ::open(device.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(feed, 0);
  fakes.services.joystick = std::make_unique<DeviceJoystick>();
  TCalidarix &w = Start();

  const std::vector<std::uint8_t> press = test::Bytes().u32(1).i16(1).u8(0x01).u8(0).data();
  ASSERT_EQ(::write(feed, press.data(), press.size()), 8);
  const QDeadlineTimer deadline(2000);
  while (!Log().contains("Joystick button down 1 buttons 1") && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(Log().contains("Joystick button down 1 buttons 1")) << Log().toStdString();

  w.close();
  const qsizetype lines = logger->Lines().size();
  const std::vector<std::uint8_t> release = test::Bytes().u32(2).i16(0).u8(0x01).u8(0).data();
  ASSERT_EQ(::write(feed, release.data(), release.size()), 8);
  const QDeadlineTimer quiet(300);
  while (!quiet.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(logger->Lines().size(), lines); // released at close: nothing more arrives
  ::close(feed);
}

// Values of the program's INI file that the camera or the head gets in a byte or a word are read at start
// as the nearer end of what the device takes, and the log and a message once start-up is through say
// which.
TEST_F(StartupSettings, ValuesBeyondWhatTheDevicesTakeAreToldAtStart) {
  WriteIni("[SETUP]\nCameraNo=7\nWidth=320\nHeight=120\nEdge=300\nSet=70000\nStripHiSpeed=300\n");
  TCalidarix &w = Start();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs->Errors.isEmpty(); }, 5000));
  ASSERT_EQ(dialogs->Errors.size(), 1);
  for (const char *value : {"Edge=300", "Set=70000", "StripHiSpeed=300"}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(Log().contains(QString::fromLatin1(value))) << Log().toStdString();
    EXPECT_TRUE(dialogs->Errors[0].contains(QString::fromLatin1(value))) << dialogs->Errors[0].toStdString();
  }
  EXPECT_EQ(w.FHeadState.Geometry.StripHiSpeed, 255);
}

} // namespace
} // namespace calidarix
