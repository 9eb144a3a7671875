// The language of the whole program as the user switches it in the setup panel: the main window's
// own texts, the program's other windows and the notices drawn over the image, in Russian and back.

#include "acquisition/ui/activate_tcp_server_form.h"
#include "acquisition/ui/calibr_form.h"
#include "acquisition/ui/interface_form.h"
#include "acquisition/ui/video_form.h"
#include "acquisition/ui/video_properties_dialog.h"
#include "analysis/markers.h"
#include "analysis/ui/gl_view.h"
#include "analysis/ui/graph_form.h"
#include "head/ui/pano_scan_dialog.h"
#include "head/ui/qor_ctrl.h"
#include "head/ui/set0_dialog.h"
#include "mainwindow/file_list.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/film_process_form.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/open_form.h"
#include "mainwindow/ui/palette_form.h"
#include "mainwindow/ui/print_form.h"
#include "mainwindow/ui/program_windows.h"
#include "mainwindow/ui/progress_form.h"
#include "mainwindow/ui/thermogram_view.h"
#include "tests/mainwindow/ui/shell_fakes.h"
#include "tests/support/key_events.h"
#include "tests/support/test_support.h"
#include "thermogram/thermogram_globals.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace calidarix::language_test {
namespace {

void ClickCentre(QWidget *widget) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Every window of the program, made as the program makes them, over the real thermogram view, with the
// dialogs answered from a script and drive C: in a temporary folder.
class LanguageSwitch : public ::testing::Test {
protected:
  void SetUp() override { fakes.services.view = std::make_unique<MainWindowThermogramView>(); }
  void TearDown() override {
    windows.reset();
    ResetThermogramGlobals();
    ResetViewGlobals();
    ResetMarkerSettings();
    ResetFileListGlobals();
  }

  TCalidarix &Start(const QStringList &arguments = {}) {
    windows = std::make_unique<ProgramWindows>(fakes.services, arguments);
    Calidarix->InterfaceTimer->stop(); // no camera-type question
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    Calidarix->SetDialogs(std::move(scripted));
    CurrentDTV->SumCount = 4; // as the registry's default gives it: the setup panel accepts it
    QApplication::processEvents();
    return *Calidarix;
  }

  // The language chosen in the setup panel's list with the arrow keys and confirmed with OK.
  void ChooseLanguage(int index) {
    TCalidarix &w = *Calidarix;
    ClickCentre(w.FPanels.SetupSB);
    ASSERT_TRUE(w.SetupPanel->isVisible());
    w.LanguageCB->setFocus();
    while (w.LanguageCB->currentIndex() < index)
      test::TypeKey(w.LanguageCB, Qt::Key_Down);
    while (w.LanguageCB->currentIndex() > index)
      test::TypeKey(w.LanguageCB, Qt::Key_Up);
    ClickCentre(w.FPanels.SetupOkBtn);
    ASSERT_FALSE(w.SetupPanel->isVisible()) << dialogs->Errors.join("; ").toStdString();
    ASSERT_EQ(w.FLanguage, index);
  }

  QString Path(const std::string &name) const { return QString::fromStdString(dir.file(name).string()); }

  // A film of `frames` 4 x 2 frames.
  QString Film(const std::string &name, int frames) {
    TDTV t;
    t.ResetHeader();
    t.FHeader.Width = 4;
    t.FHeader.Height = 2;
    t.FHeader.Scale = static_cast<float>(10.0 / 65535);
    t.FRaw = {0, 1, 2, 3, 4, 5, 6, 65535};
    for (int i = 0; i < frames; ++i)
      EXPECT_TRUE(i == 0 ? t.StartFilm(Path(name)) : t.AppendFilmFrame(Path(name)));
    return Path(name);
  }

  // The file chosen in the open dialog of the Open button.
  void OpenFile(const QString &file) {
    dialogs->OpenAnswers.push_back({file});
    ClickCentre(Calidarix->findChild<QToolButton *>("OpenSB"));
  }

  test::TempDir dir;
  test::ScopedEnv driveC{"CALIDARIX_DRIVE_C", dir.path().string()};
  test::FakeServices fakes;
  std::unique_ptr<ProgramWindows> windows;
  ScriptedDialogs *dialogs = nullptr;
};

QString ActionText(const char *name) {
  auto *action = Calidarix->findChild<QAction *>(name);
  return action ? action->text() : QStringLiteral("(no %1)").arg(name);
}

// One of the program's windows, read when the case is checked.
using Window = QWidget *(*)();

QString Title(Window window) {
  return window() ? window()->windowTitle() : QStringLiteral("(no window)");
}

QString Hint(Window window, const char *name) {
  auto *child = window() ? window()->findChild<QWidget *>(name) : nullptr;
  return child ? child->toolTip() : QStringLiteral("(no %1)").arg(name);
}

QString ButtonText(Window window, const char *name) {
  auto *child = window() ? window()->findChild<QAbstractButton *>(name) : nullptr;
  return child ? child->text() : QStringLiteral("(no %1)").arg(name);
}

struct TextCase {
  const char *what;
  std::function<QString()> shown;
  const char *english;
  const char *russian;
};

std::vector<TextCase> NamedTexts() {
  const Window palette = [] { return static_cast<QWidget *>(PaletteForm); };
  const Window print = [] { return static_cast<QWidget *>(PrintForm); };
  const Window frames = [] { return static_cast<QWidget *>(FilmSaveForm); };
  const Window thermo = [] { return static_cast<QWidget *>(GraphForm); };
  const Window time = [] { return static_cast<QWidget *>(TimeProfileForm); };
  const Window histogram = [] { return static_cast<QWidget *>(HistogramForm); };
  const Window head = [] { return static_cast<QWidget *>(QorCtrl); };
  const Window calibration = [] { return static_cast<QWidget *>(CalibrForm); };
  const Window view3d = [] { return static_cast<QWidget *>(GLview); };
  const Window zero = [] { return static_cast<QWidget *>(Set0Dialog); };
  const Window server = [] { return static_cast<QWidget *>(ActivateTCPServerForm); };
  const Window log = [] { return static_cast<QWidget *>(logger); };
  return {
      {"menu item Adaptive Palette", [] { return ActionText("AdaptivePalette"); }, "Adaptive Palette",
       "Адаптивная палитра"},
      {"menu item Keep on sanning", [] { return ActionText("KeepOnPanning"); }, "Keep on sanning",
       "Сканировать непрерывно"},
      {"menu item Keep on stripping", [] { return ActionText("KeepOnStripping"); }, "Keep on stripping",
       "Снимать полосы непрерывно"},
      {"palette editor", [=] { return Title(palette); }, "Palette", "Палитра"},
      {"palette editor OK", [=] { return ButtonText(palette, "BitBtn1"); }, "&Ok", "Ок"},
      {"palette editor Cancel", [=] { return ButtonText(palette, "BitBtn2"); }, "&Cancel", "Отмена"},
      {"palette editor Invert", [=] { return Hint(palette, "InvertBtn"); }, "Invert", "Инвертировать"},
      {"palette editor Rotate", [=] { return Hint(palette, "RotateBtn"); }, "Rotate", "Сдвинуть по кругу"},
      {"palette editor Restore", [=] { return Hint(palette, "ResetBtn"); }, "Restore", "Восстановить"},
      {"palette editor Save", [=] { return Hint(palette, "SavePalSB"); }, "Save", "Сохранить"},
      {"palette editor Load", [=] { return Hint(palette, "OpenPalSB"); }, "Load", "Загрузить"},
      {"print window", [=] { return Title(print); }, "Print", "Печать"},
      {"Frames to Save", [=] { return Title(frames); }, "Frames to Save", "Сохраняемые кадры"},
      {"thermo profile window", [=] { return Title(thermo); }, "Thermo Profile", "Пространственный график"},
      {"time profile window", [=] { return Title(time); }, "Time Profile", "Временной график"},
      {"histogram window", [=] { return Title(histogram); }, "Histogram", "Гистограмма"},
      {"head control window", [=] { return Title(head); }, "Qor Ctrl Form", "Управление головкой Qor"},
      {"head control tab", [] { return QorCtrl->PageControl1->tabText(0); }, "Stitching Settings",
       "Настройки сшивания"},
      {"head control setting", [] { return QorCtrl->StitchingSettingsSG->item(3, 0)->text(); },
       "Decode DualScans", "Разделять двойные сканы"},
      {"head control switch", [] { return QorCtrl->StitchingSettingsSG->item(3, 1)->text(); }, "false",
       "нет"},
      {"head register", [] { return QorCtrl->VLE->item(0, 0)->text(); }, "FrameTilt", "Наклон кадра"},
      {"head status bit", [] { return QorCtrl->Qor_Status_CLB->item(0)->text(); }, "Autotrack",
       "Автослежение"},
      {"calibration form", [=] { return Title(calibration); }, "Calibration", "Калибровка"},
      {"calibration set tab", [] { return CalibrForm->ExpTC->tabText(3); }, "Exp1(8-12)", "Эксп1(8-12)"},
      {"calibration grid column", [] { return CalibrForm->CalibrSG->horizontalHeaderItem(2)->text(); },
       "Signal", "Сигнал"},
      {"calibration parameter", [] { return CalibrForm->ParamsLE->item(3, 0)->text(); }, "Width", "Ширина"},
      {"calibration Read", [=] { return ButtonText(calibration, "ReadBtn"); }, "Read", "Прочитать"},
      {"3-D view", [=] { return Title(view3d); }, "GLview", "Трёхмерный вид"},
      {"3-D view menu item", [] { return GLview->Action(TViewAction::aGridOnly)->text(); }, "Grid Only\tG",
       "Только сетка\tG"},
      {"3-D view submenu", [] { return GLview->findChild<QMenu *>("ServiceSwitches1")->title(); },
       "Service Switches", "Сервисные переключатели"},
      {"zero-position dialog", [=] { return Title(zero); }, "Set >0< position", "Установка позиции >0<"},
      {"TCP server form OK", [=] { return ButtonText(server, "OkBtn"); }, "&Ok", "Ок"},
      {"log window", [=] { return Title(log); }, "logger", "Журнал"},
  };
}

void ExpectTexts(const std::vector<TextCase> &cases, bool russian) {
  for (const TextCase &c : cases)
    EXPECT_EQ(c.shown().toStdString(), russian ? c.russian : c.english) << c.what;
}

TEST_F(LanguageSwitch, TheSetupPanelSwitchesEveryNamedTextOfEveryWindowToRussianAndBack) {
  Start();
  const std::vector<TextCase> cases = NamedTexts();
  ExpectTexts(cases, false);
  ChooseLanguage(1);
  ExpectTexts(cases, true);
  ChooseLanguage(0);
  ExpectTexts(cases, false);
}

TEST_F(LanguageSwitch, AStoredRussianReachesTheWindowsMadeAfterTheMainWindow) {
  fakes.settings->restore = [](TCalidarix &w) { w.FLanguage = 1; };
  Start();
  ExpectTexts(NamedTexts(), true);
}

// The notices are composed in English, with file names and reasons put in; the window draws them in its
// language.
TEST_F(LanguageSwitch, NoticesOverTheImageAndThePrintCaptionFollowTheLanguage) {
  TCalidarix &w = Start();
  ChooseLanguage(1);
  const auto size = [this](const char *name) { return std::filesystem::file_size(dir.file(name)); };
  Film("nine.dtv", 9);
  const QString film = Film("film.dtv", 10);
  std::filesystem::resize_file(dir.file("film.dtv"),
                               size("film.dtv") - 5 * (size("film.dtv") - size("nine.dtv")));
  test::WriteFile(dir.file("short.dtv"), {'D', 'T', 'V'});

  // What the window shows over the image after each command, in Russian and in English.
  struct Notice {
    std::function<void()> command;
    const char *russian;
    const char *english;
  };
  const Notice notices[] = {
      {[&] { OpenFile(film); }, "\"film.dtv\": кадров 5 из 10", "\"film.dtv\" holds 5 of 10 frames"},
      {[&] { OpenFile(Path("short.dtv")); },
       "\"short.dtv\" не загружен: \"short.dtv\" короче заголовка термограммы",
       "\"short.dtv\" not loaded: \"short.dtv\" is too short for a thermogram header"},
      {[&] { ClickCentre(w.findChild<QToolButton *>("LinkSB")); }, "Связать палитры [\\]: недоступно",
       "Link palette [\\]: not available"},
      {[&] { w.findChild<QAction *>("Ping1")->trigger(); },
       "Проверка связи с камерой (192.168.0.32 запрещён: CALIDARIX_NETWORK=loopback): недоступно",
       "Ping Camera (192.168.0.32 refused: CALIDARIX_NETWORK=loopback): not available"},
  };
  const auto expectNotices = [&](bool russian) {
    for (const Notice &notice : notices) {
      w.FStatusNotice.clear();
      notice.command();
      EXPECT_EQ(w.StatusNoticeText().toStdString(), russian ? notice.russian : notice.english);
    }
  };
  expectNotices(true);
  ChooseLanguage(0);
  expectNotices(false);

  ChooseLanguage(1);
  OpenFile(film);
  PrintForm->show();
  ClickCentre(PrintForm->AddBtn);
  EXPECT_EQ(PrintForm->windowTitle().toStdString(), "Печать, изображений: 1");
  ChooseLanguage(0);
  EXPECT_EQ(PrintForm->windowTitle().toStdString(), "Print 1 image(s)");
  PrintForm->hide();
}

// A message box of the program, read and closed as soon as it is shown. The box is modal: the command
// returns once it is closed, or at once when it shows none.
struct ShownBox {
  QString title, text;
};

ShownBox AnswerNextBox(const std::function<void()> &command) {
  ShownBox shown;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      shown = {box->windowTitle(), box->text()};
      box->accept();
    }
  });
  poll.start(10);
  command();
  poll.stop();
  return shown;
}

TEST_F(LanguageSwitch, TheProgramsMessageBoxesSpeakRussianToo) {
  TCalidarix &w = Start();
  ChooseLanguage(1);
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  ClickCentre(w.FPanels.SetupSB);
  w.FPanels.SumCountEdit->setText("0");
  const ShownBox box = AnswerNextBox([&] { ClickCentre(w.FPanels.SetupOkBtn); });
  EXPECT_EQ(box.title.toStdString(), "Калидарикс");
  EXPECT_EQ(box.text.toStdString(), "Число сумм: Введите целое число от 1 до 2147483647");
  EXPECT_TRUE(w.SetupPanel->isVisible());
}

// The log window's "Save" tells in Russian why the log could not be written, down to the system's reason.
TEST_F(LanguageSwitch, TheLogSaysInRussianWhyItCouldNotBeWritten) {
  TCalidarix &w = Start();
  ChooseLanguage(1);
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  w.findChild<QAction *>("LogMemo")->trigger();
  ASSERT_TRUE(logger->isVisible());
  // A folder stands where the log file would go, so the whole-file writer cannot put it in its place.
  logger->FLogFolder = QString::fromStdString(dir.path().string());
  logger->FLogFileName = QStringLiteral("UserLog.log");
  std::filesystem::create_directory(dir.file("UserLog.log"));
  const ShownBox box = AnswerNextBox([] { logger->SaveLogMenuItem->trigger(); });
  EXPECT_EQ(box.title.toStdString(), "Калидарикс");
  const QString reason = QString(box.text).remove(QString::fromStdString(dir.file("UserLog.log").string()));
  EXPECT_TRUE(reason.startsWith(QString::fromUtf8("не удаётся записать"))) << box.text.toStdString();
  EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << box.text.toStdString();
}

// What the Open dialog shows of Qt's own texts and of the program's, read while it is open.
struct OpenDialogTexts {
  QString lookIn, fileName, fileType, firstColumn, openButton, cancelButton;
};

OpenDialogTexts ReadOpenDialog(TCalidarix &w) {
  OpenDialogTexts seen;
  bool read = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto *box = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!box || read)
      return;
    read = true;
    const auto label = [box](const char *name) {
      const auto *found = box->findChild<QLabel *>(QString::fromLatin1(name));
      return found ? found->text() : QString();
    };
    seen.lookIn = label("lookInLabel");
    seen.fileName = label("fileNameLabel");
    if (const auto *types = box->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
      seen.fileType = types->itemText(0);
    if (const auto *files = box->findChild<QTreeView *>(QStringLiteral("treeView")))
      seen.firstColumn = files->model()->headerData(0, Qt::Horizontal).toString();
    if (const auto *buttons = box->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))) {
      if (const QPushButton *open = buttons->button(QDialogButtonBox::Open))
        seen.openButton = open->text();
      if (const QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel))
        seen.cancelButton = cancel->text();
    }
    const QString folder = qEnvironmentVariable("CALIDARIX_SCREENSHOTS");
    if (!folder.isEmpty())
      box->grab().save(QDir(folder).filePath(QStringLiteral("open-dialog-%1.png").arg(w.FLanguage)));
    box->reject();
  });
  poll.start(10);
  ClickCentre(w.findChild<QToolButton *>("OpenSB"));
  EXPECT_TRUE(read) << "no open dialog showed";
  return seen;
}

bool Cyrillic(const QString &text) {
  static const QRegularExpression letter(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  return text.contains(letter);
}

// Qt's own texts follow the program's language, as its own do: the Open dialog ("Look in", "File
// name", the column headers, the buttons) and the Yes and No of a question, switched there and back.
TEST_F(LanguageSwitch, QtsOwnDialogsSpeakTheLanguageOfTheProgram) {
  TCalidarix &w = Start();
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  const auto question = [&w] {
    QStringList buttons;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No})
          buttons << (box->button(b) ? box->button(b)->text() : QString());
        box->reject();
      }
    });
    poll.start(10);
    w.Dialogs().Confirm(&w, QStringLiteral("Delete file:\n/data/a.dtv?"));
    return buttons;
  };

  ChooseLanguage(1);
  const OpenDialogTexts russian = ReadOpenDialog(w);
  EXPECT_EQ(russian.fileType.toStdString(), "Файлы DTV (*.dtv *.DTV)");
  for (const QString &text :
       {russian.lookIn, russian.fileName, russian.firstColumn, russian.openButton, russian.cancelButton})
    EXPECT_TRUE(Cyrillic(text)) << "'" << text.toStdString() << "' is Qt's own text in English";
  const QStringList yesNo = question();
  ASSERT_EQ(yesNo.size(), 2);
  EXPECT_TRUE(Cyrillic(yesNo[0]) && Cyrillic(yesNo[1])) << yesNo.join(" / ").toStdString();

  ChooseLanguage(0);
  const OpenDialogTexts english = ReadOpenDialog(w);
  EXPECT_EQ(english.lookIn.toStdString(), "Look in:");
  EXPECT_EQ(english.fileName.toStdString(), "File &name:");
  EXPECT_EQ(english.fileType.toStdString(), "DTV - files (*.dtv *.DTV)");
  EXPECT_EQ(english.firstColumn.toStdString(), "Name");
  EXPECT_EQ(question(), QStringList({"&Yes", "&No"}));
}

// The film review's check of an alarm limit answers in the program's language.
TEST_F(LanguageSwitch, TheFilmReviewRefusesANumberInRussian) {
  TCalidarix &w = Start();
  ChooseLanguage(1);
  w.SetDialogs(std::make_unique<QtUserDialogs>());
  FilmProcessForm->show();
  FilmProcessForm->MaxEdit->setText(QStringLiteral("-.-"));
  const ShownBox box = AnswerNextBox([] { test::TypeKey(FilmProcessForm->MaxEdit, Qt::Key_Return); });
  EXPECT_EQ(box.text.toStdString(), "«-.-» — не число");
  FilmProcessForm->hide();
}

// The buttons of a graph window show their whole captions in either language ("Del" is "Удал").
TEST_F(LanguageSwitch, TheGraphButtonsAreWideEnoughForTheirCaptions) {
  TCalidarix &w = Start();
  for (int language : {1, 0}) {
    ChooseLanguage(language);
    w.findChild<QAction *>("ThermoProfile1")->trigger();
    ASSERT_TRUE(GraphForm->isVisible());
    for (QToolButton *button : GraphForm->Panel2->findChildren<QToolButton *>()) {
      SCOPED_TRACE(button->text().toStdString());
      EXPECT_GE(button->width(), button->sizeHint().width());
      EXPECT_GE(button->width(), 26);
    }
    w.findChild<QAction *>("ThermoProfile1")->trigger();
  }
}

// The list of a drop-down list is a view of its own; the list's items are checked there.
bool InsideComboBox(const QObject *object) {
  for (const QObject *up = object->parent(); up; up = up->parent())
    if (qobject_cast<const QComboBox *>(up))
      return true;
  return false;
}

// An action is seen in a menu, a menu bar or on a button, or in the context menu of a widget that shows
// its actions; one that is only added to a window is a key's command.
bool ShownAction(const QAction &action) {
  for (const QObject *owner : action.associatedObjects()) {
    if (qobject_cast<const QMenu *>(owner) || qobject_cast<const QMenuBar *>(owner) ||
        qobject_cast<const QAbstractButton *>(owner))
      return true;
    if (const auto *widget = qobject_cast<const QWidget *>(owner);
        widget && widget->contextMenuPolicy() == Qt::ActionsContextMenu)
      return true;
  }
  return false;
}

// Every text of a window, with where it is: Latin words left once key names, abbreviations and names
// are taken out.
QStringList EnglishWords(QWidget *window) {
  // Kept as they are in Russian too: the big Scan button, "Auto stitch", the wall and deviation
  // statistics and the level correction (so designed), the names of the languages, palettes named after
  // their makers, dates and times, which the system's locale spells, the folder the open window lists
  // and the video device's name on its settings.
  static const QStringList kept{"ScanPanel",
                                "ScanNamePanel",
                                "AutoStitch",
                                "ArrayRInMI",
                                "ArrayROutMI",
                                "ArraySigmaMI",
                                "ArrayHorLevelCorrection",
                                "LanguageCB",
                                "Infratec1",
                                "Agema1",
                                "rainbow1",
                                "FrameRealDateLabel",
                                "FrameRealTimeLabel",
                                "RealTimeLabel",
                                "DriveCB",
                                "VideoPropertiesDialog"};
  static const QRegularExpression keys(QStringLiteral("\\[[^\\]]*\\]|\\([^)]*\\)|<[^>]*>"));
  static const QRegularExpression abbreviations(
      QStringLiteral("\\b(DTV|DTI|SLK|JPG|RGB|CMY|LAN|USB|TCP|IP|Qor|Tan2|aDTV|BT|ThermoD|GL|GLSL|OpenGL|XL|"
                     "3D|Excel|Orvant)\\b"));
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  QStringList found;
  const auto check = [&](const QObject *object, const QString &text) {
    // A menu item's key is shown after a tab, in the system's key names.
    QString rest = text.section(QLatin1Char('\t'), 0, 0);
    rest.remove(keys).remove(abbreviations);
    if (rest.contains(word) && !kept.contains(object->objectName()))
      found << object->objectName() + ": " + text;
  };
  check(window, window->windowTitle());
  for (const QObject *object : window->findChildren<QObject *>()) {
    if (const auto *action = qobject_cast<const QAction *>(object)) {
      if (ShownAction(*action))
        check(action, action->text());
    } else if (const auto *menu = qobject_cast<const QMenu *>(object)) {
      check(menu, menu->title());
    } else if (const auto *label = qobject_cast<const QLabel *>(object)) {
      check(label, label->text());
    } else if (const auto *button = qobject_cast<const QAbstractButton *>(object)) {
      check(button, button->text());
    } else if (const auto *group = qobject_cast<const QGroupBox *>(object)) {
      check(group, group->title());
    } else if (const auto *list = qobject_cast<const QComboBox *>(object)) {
      for (int i = 0; i < list->count(); ++i)
        check(list, list->itemText(i));
    } else if (const auto *tabs = qobject_cast<const QTabBar *>(object)) {
      for (int i = 0; i < tabs->count(); ++i)
        check(tabs, tabs->tabText(i));
    } else if (const auto *view = qobject_cast<const QAbstractItemView *>(object);
               view && view->model() && !qobject_cast<const QHeaderView *>(view) && !InsideComboBox(view)) {
      // The cells of a table or list, and the captions of its columns where they are shown.
      const QAbstractItemModel &model = *view->model();
      const auto *table = qobject_cast<const QTableView *>(view);
      for (int c = 0; c < model.columnCount(); ++c) {
        if (table && !table->horizontalHeader()->isHidden())
          check(view, model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r)
          check(view, model.index(r, c).data().toString());
      }
    }
    if (const auto *widget = qobject_cast<const QWidget *>(object))
      check(widget, widget->toolTip());
  }
  return found;
}

// Makes the window the active one, as a click on it would, so that its keys reach it.
void Activate(QWidget &window) {
  test::ActivateWindow(window);
  ASSERT_EQ(QApplication::activeWindow(), &window);
}

// The English words of `window` while it is shown, once `open` (the user's way to it) has brought it up,
// or shown as it is when there is none. A modal window is read inside its own loop, then closed.
QStringList EnglishWordsWhenOpened(QWidget *window, const std::function<void()> &open) {
  const bool wasShown = window->isVisible();
  QStringList words;
  bool read = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (read || !window->isVisible() || QApplication::activeModalWidget() != window)
      return;
    words = EnglishWords(window);
    read = true;
    window->close();
  });
  poll.start(10);
  if (open)
    open();
  else
    window->show();
  poll.stop();
  QApplication::processEvents();
  if (!read) {
    EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
    words = EnglishWords(window);
  }
  if (!wasShown)
    window->hide();
  return words;
}

// Every window of the program in Russian, each brought up the way the user brings it up where a
// command of the program does.
TEST_F(LanguageSwitch, InRussianNoEnglishWordIsLeftInAnyWindow) {
  TCalidarix &w = Start();
  // The calibration hotkeys work on the program's INI file.
  test::WriteText(dir.file("Calidarix.ini"), "[SETUP]\nCameraNo=7\n");
  w.FIniFileName = dir.file("Calidarix.ini");
  ChooseLanguage(1);
  const auto trigger = [&w](const char *action) {
    return [&w, action] {
      QAction *item = w.findChild<QAction *>(action);
      ASSERT_NE(item, nullptr) << action;
      item->trigger();
    };
  };
  TVideoPropertiesDialog videoSettings(&w, QStringLiteral("/dev/video0"));
  struct Case {
    QWidget *window;
    std::function<void()> open; // empty: a window that no command shows here, shown as it is
  };
  const Case cases[] = {
      {&w, {}},
      {QorCtrl, {}}, // its menu item waits for a head
      {GraphForm, trigger("ThermoProfile1")},
      {CalibrForm,
       [&w] {
         Activate(w);
         QTest::keyClick(&w, Qt::Key_Period, Qt::ControlModifier | Qt::AltModifier);
       }},
      {InterfaceForm, trigger("Interface1")},
      {InfoForm, [&w] { w.InfoFormExecute(); }},
      {PanoScanDialog, trigger("ShowPanDialog")},
      {ProgressForm, trigger("ShowProgressForm")},
      {Set0Dialog, {}}, // no command shows it
      {FilmProcessForm, {}},
      {GLview, trigger("SurfaceMode")},
      {TimeProfileForm, trigger("TimeProfile1")},
      {HistogramForm, trigger("Histogram1")},
      {FilmSaveForm, {}},
      {PrintForm, trigger("Print1")},
      {PaletteForm, trigger("Other1")},
      {ActivateTCPServerForm, {}},
      {OpenForm, {}},
      {logger, trigger("LogMemo")},
      {&videoSettings, {}}, // its button waits for a running video
  };
  for (const Case &c : cases) {
    ASSERT_NE(c.window, nullptr);
    const QStringList english = EnglishWordsWhenOpened(c.window, c.open);
    EXPECT_TRUE(english.isEmpty()) << c.window->objectName().toStdString() << ": "
                                   << english.join(" | ").toStdString();
  }
}

// The video window of the two-window layouts is made as the main window first shows.
TEST_F(LanguageSwitch, TheVideoWindowOfTheTwoWindowLayoutIsCaptionedInTheStoredLanguage) {
  fakes.settings->restore = [](TCalidarix &w) { w.FLanguage = 1; };
  TCalidarix &w = Start({QStringLiteral("/polyformright")});
  ASSERT_NE(w.FormVideo, nullptr);
  EXPECT_EQ(w.FormVideo->windowTitle().toStdString(), "Видео");
  // The layout shows the image alone, without the setup panel's button: the setup's routine.
  w.SetLanguageCaptions(0);
  EXPECT_EQ(w.FormVideo->windowTitle().toStdString(), "Video");
}

} // namespace
} // namespace calidarix::language_test
