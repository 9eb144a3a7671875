#include "mainwindow/captions.h"
#include "mainwindow/frame_selection.h"

#include "platform/checked_number.h"

#include <QAction>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QWindow>
#include <gtest/gtest.h>

namespace calidarix {
namespace {

bool IsComponentRow(const CaptionRow &row) {
  return row.target == CaptionTarget::Hint || row.target == CaptionTarget::Caption;
}

// One QAction per component row (an action has both a text and a tool tip), below one root.
class CaptionTree : public ::testing::Test {
protected:
  void SetUp() override {
    for (const CaptionRow &row : CaptionTable()) {
      if (!IsComponentRow(row) || root.findChild<QObject *>(row.component))
        continue;
      auto *action = new QAction(&root);
      action->setObjectName(row.component);
    }
  }

  QString Text(const CaptionRow &row) const {
    const QObject *object = root.findChild<QObject *>(row.component);
    return object->property(row.target == CaptionTarget::Hint ? "toolTip" : "text").toString();
  }

  QObject root;
};

TEST(CaptionTable, HasEveryRowOnceAndOnlyThreeLeftAloneInRussian) {
  const auto table = CaptionTable();
  EXPECT_EQ(table.size(), 143u);
  QSet<QString> seen;
  QStringList untouched;
  for (const CaptionRow &row : table) {
    const QString key = QString::fromLatin1(row.component) + "/" + QString::number(int(row.target));
    EXPECT_FALSE(seen.contains(key)) << key.toStdString();
    seen.insert(key);
    ASSERT_NE(row.english, nullptr);
    if (row.russian == nullptr)
      untouched << key;
  }
  EXPECT_EQ(untouched, (QStringList{"ScanPanel/2", "ScanNamePanel/3", "AutoStitch/3"}));
}

TEST_F(CaptionTree, EveryRowSwitchesBetweenTheTwoLanguages) {
  LanguageTexts english = SetLanguageCaptions(root, 0);
  for (const CaptionRow &row : CaptionTable())
    if (IsComponentRow(row)) {
      EXPECT_EQ(Text(row), QString::fromUtf8(row.english)) << row.component;
    }
  EXPECT_EQ(english.baseCaption, "Calidarix");
  EXPECT_EQ(root.property("windowTitle").toString(), "Calidarix");
  EXPECT_EQ(english.statTexts, (std::array<QString, 5>{"Min", "Max", "Avg", "Pts", "P"}));

  LanguageTexts russian = SetLanguageCaptions(root, 1);
  for (const CaptionRow &row : CaptionTable()) {
    if (!IsComponentRow(row))
      continue;
    // The rows the Russian set leaves alone keep the English text they had.
    const char *expected = row.russian ? row.russian : row.english;
    EXPECT_EQ(Text(row), QString::fromUtf8(expected)) << row.component;
    if (row.russian && std::string(row.russian) != row.english) {
      EXPECT_NE(Text(row), QString::fromUtf8(row.english)) << row.component;
    }
  }
  EXPECT_EQ(russian.baseCaption, QString::fromUtf8("Калидарикс"));
  EXPECT_EQ(root.property("windowTitle").toString(), russian.baseCaption);
  EXPECT_EQ(russian.statTexts[1], QString::fromUtf8("Мкс"));
  EXPECT_EQ(russian.statTexts[4], QString::fromUtf8("Т"));
  EXPECT_EQ(root.findChild<QObject *>("CopySB")->property("toolTip").toString(),
            QString::fromUtf8("Копировать изображение [Ctrl+C]"));
  EXPECT_EQ(root.findChild<QObject *>("SetupCancelBtn")->property("text").toString(),
            QString::fromUtf8("Отмена"));
  EXPECT_EQ(root.findChild<QObject *>("ScanNamePanel")->property("text").toString(), "Scan [F5]");

  SetLanguageCaptions(root, 0);
  for (const CaptionRow &row : CaptionTable())
    if (IsComponentRow(row)) {
      EXPECT_EQ(Text(row), QString::fromUtf8(row.english)) << row.component;
    }
}

// The captions whose words are fixed in both languages, exactly as they must read.
TEST_F(CaptionTree, TheFixedCaptionsReadAsTheyStandInBothLanguages) {
  struct Fixed {
    const char *component;
    const char *property;
    const char *english;
    const char *russian;
  };
  const Fixed fixed[] = {
      {"ServiceFunctions", "text", "_Service", "Сервис"},
      {"ImageOnly1", "text", "Image Only", "Только изображение"},
      {"ImageOnly2", "text", "Image+Scale", "Изображение+Шкала"},
      {"ImageOnly3", "text", "Image+Scale+Info", "Изображение+Шкала+Инфо"},
      {"ScaleOnly1", "text", "Scale Only", "Только шкала"},
      {"ImageOnly4", "text", "Image Only", "Только изображение"},
      {"ImageOnly5", "text", "Image+Scale", "Изображение+Шкала"},
      {"ImageOnly6", "text", "Image+Scale+Info", "Изображение+Шкала+Инфо"},
      {"CopySB", "toolTip", "Copy [Ctrl+C]", "Копировать изображение [Ctrl+C]"},
      {"CropSB", "toolTip", "Zoom", "Увеличить область"},
      {"GraphSB", "toolTip", "Thermo Profile [G]", "Пространственный график [G]"},
      {"SetupPointsLabel", "text", "Points Count", "Нумерация"},
      {"FixedLevelCancelBtn", "text", "&Cancel", "Отмена"},
      {"Transversal1", "text", "Transversal", "Поперечный цилиндр"},
      {"PanoramOptions1", "text", "Panoram options", "Опции сложения"},
      {"FixedFileSB", "toolTip", "!", "!"},
      {"Label18", "text", "FileName:", "ИмяФайла:"},
      {"FrtLab", "text", "Frt:", "ВрК:"},
  };
  for (int language : {0, 1}) {
    SetLanguageCaptions(root, language);
    for (const Fixed &f : fixed) {
      QObject *object = root.findChild<QObject *>(f.component);
      ASSERT_NE(object, nullptr) << f.component;
      EXPECT_EQ(object->property(f.property).toString().toStdString(), language ? f.russian : f.english)
          << f.component;
    }
  }
}

TEST_F(CaptionTree, UnknownLanguagesShowEnglish) {
  for (int language : {2, 5, -1, 1000}) {
    SetLanguageCaptions(root, 1);
    LanguageTexts texts = SetLanguageCaptions(root, language);
    EXPECT_EQ(EffectiveLanguage(language), 0);
    EXPECT_EQ(texts.baseCaption, "Calidarix") << language;
    EXPECT_EQ(root.findChild<QObject *>("File1")->property("text").toString(), "File") << language;
    EXPECT_EQ(root.findChild<QObject *>("OpenSB")->property("toolTip").toString(), "Open [F1]") << language;
  }
}

// The window's own texts switch with the rest: the faces of the tool buttons and the items of a list.
TEST(OwnCaptions, FacesAndListItemsSwitchToo) {
  QObject root;
  auto *face = new QAction(&root);
  face->setObjectName("ScanSB");
  auto *list = new QObject(&root);
  list->setObjectName("PointsCB");
  auto *items = new QStringListModel({"Off", "On"}, list);
  SetLanguageCaptions(root, 1);
  EXPECT_EQ(face->text(), QString::fromUtf8("Скан"));
  EXPECT_EQ(face->toolTip(), QString::fromUtf8("Сканирование [F5]"));
  EXPECT_EQ(items->stringList(), (QStringList{QString::fromUtf8("Выкл"), QString::fromUtf8("Вкл")}));
  SetLanguageCaptions(root, 0);
  EXPECT_EQ(face->text(), "Scan");
  EXPECT_EQ(items->stringList(), (QStringList{"Off", "On"}));
  for (const CaptionRow &row : OwnCaptionTable())
    EXPECT_NE(row.russian, nullptr) << row.component;
}

TEST(CaptionSetter, UsesTheTitleWhereThereIsNoText) {
  QObject root;
  auto *menu = new QWindow(); // has "title" but no "text", like a menu or a group box
  menu->setObjectName("Edit1");
  static_cast<QObject *>(menu)->setParent(&root);
  SetLanguageCaptions(root, 1);
  EXPECT_EQ(menu->title(), QString::fromUtf8("Правка"));
}

// Composed texts: the notice as the program composes it, and what a Russian window shows of it.
TEST(LanguageText, RussianNoticesKeepTheirValuesAndPutTheReasonsIntoRussianToo) {
  const std::pair<const char *, const char *> cases[] = {
      // The reason inside the notice is a text of the table in turn; the quoted file names are names.
      {"\"a.jpg\" not loaded: \"a.jpg\" holds no radiometric data",
       "\"a.jpg\" не загружен: \"a.jpg\" не содержит радиометрических данных"},
      {"\"film.dtv\" holds 5 of 10 frames", "\"film.dtv\": кадров 5 из 10"},
      {"Snapshot of this image: not available", "Снимок этого изображения: недоступно"},
      // A command named by its Russian caption stays as it is.
      {"Связать палитры [\\]: not available", "Связать палитры [\\]: недоступно"},
      {"Open: not now, the film processing is running",
       "Открыть: сейчас нельзя, выполняется «обработка фильма»"},
      {"Folder to JPG: 3 pictures written, cancelled", "Папку в JPG: записано изображений: 3, прервано"},
      // A file that bears the name of a command is still a file.
      {"\"Open\" not loaded: no reader for this file type",
       "\"Open\" не загружен: файлы этого типа не читаются"},
      // A value that looks like a place holder goes in as it is.
      {"\"100%2.dtv\" holds 1 of 2 frames", "\"100%2.dtv\": кадров 1 из 2"},
      {"Delete file:\n/data/a.dtv?", "Удалить файл:\n/data/a.dtv?"},
      {"Число сумм: 0 is below 1", "Число сумм: 0 меньше 1"},
      // A window's message that names one of its rows: the name is a text of the table too.
      {"Tilt: 'x1' is not a whole number in -32768 .. 32767",
       "Наклон: «x1» — не целое число в -32768 .. 32767"},
      {"The set was not saved, so it stays open: Cannot write [Exp1] Amplification1 to /c/Calidarix.ini",
       "Набор не сохранён и остаётся открытым: Не удаётся записать [Exp1] Amplification1 в /c/Calidarix.ini"},
      {"0 pxl", "0 пкс"},
      // The film review's check of an alarm limit.
      {"'-.-' is not a valid floating point value", "«-.-» — не число"},
      // The file types of the file dialogs; the typing slip of one is the program's own.
      {"DTV - files", "Файлы DTV"},
      {"BMP - fies", "Файлы BMP"},
      {"IR Palette", "ИК-палитра"},
      // The text with its place holders, as a caption composes it.
      {"Print %1 image(s)", "Печать, изображений: %1"},
      // Texts the table does not know are shown as they are.
      {"Inappropriate ioctl for device", "Inappropriate ioctl for device"},
      {"", ""},
  };
  for (auto [english, russian] : cases) {
    EXPECT_EQ(LanguageText(QString::fromUtf8(english), 1).toStdString(), russian);
    for (int other : {0, 2, -1})
      EXPECT_EQ(LanguageText(QString::fromUtf8(english), other).toStdString(), english) << other;
  }
}

// Why a save, a join, an export, a sidecar or the log could not be written, as the commands compose it
// from the writer's reason and the system's, in Russian to the last word.
TEST(LanguageText, TheReasonsAFileCouldNotBeWrittenReadRussian) {
  const std::pair<const char *, const char *> cases[] = {
      {"cannot create /d/UserLog_2024-05-31 09-05-07.log.tmp: Permission denied",
       "не удаётся создать /d/UserLog_2024-05-31 09-05-07.log.tmp: Отказано в доступе"},
      {"Cannot write \"/d/a.jpg\": cannot create /d/a.jpg.tmp: Read-only file system",
       "Не удаётся записать \"/d/a.jpg\": не удаётся создать /d/a.jpg.tmp: Файловая система только для "
       "чтения"},
      {"Cannot write \"/d/a.bmp\": cannot write /d/a.bmp.tmp: No space left on device",
       "Не удаётся записать \"/d/a.bmp\": не удаётся записать /d/a.bmp.tmp: На устройстве не осталось места"},
      {"cannot write /d/x.log: the file is not open", "не удаётся записать /d/x.log: файл не открыт"},
      {"another program keeps writing /d/x.log: Device or resource busy",
       "другая программа всё ещё записывает /d/x.log: Устройство или ресурс заняты"},
      {"Unable to write to /ro/x.dti", "Не удаётся записать в /ro/x.dti"},
      {"\"/db/IRPano-09_05_07-10x03/PF_000001_000002.dtv\" exists already: this panorama cell was saved "
       "before",
       "\"/db/IRPano-09_05_07-10x03/PF_000001_000002.dtv\" уже есть: эта ячейка панорамы уже сохранена"},
      {"Frame 2 of \"/d/b.dtv\" is 32 x 24 pixels; the film holds frames of 64 x 48",
       "Кадр 2 файла \"/d/b.dtv\" имеет размер 32 x 24 пикселей, а кадры фильма 64 x 48"},
      {"\"/d/gone.dtv\" does not exist", "\"/d/gone.dtv\" не существует"},
      {"The film \"/d/f.dtv\" can no longer be read.", "Фильм \"/d/f.dtv\" больше не читается."},
      {"GIF encoder: out of memory", "Кодировщик GIF: не хватает памяти"},
      {"Save: not now, Save with comment is running",
       "Сохранить: сейчас нельзя, выполняется «сохранение с комментарием»"},
      {"Strip saved without its vertical angles: the vertical counter went down by less than the header's "
       "smallest angle (from 1024 to 1017)",
       "Полоса сохранена без вертикальных углов: вертикальный счётчик опустился меньше, чем на наименьший "
       "угол заголовка (с 1024 до 1017)"},
  };
  for (auto [english, russian] : cases)
    EXPECT_EQ(LanguageText(QString::fromUtf8(english), 1).toStdString(), russian);
}

TEST(LanguageText, TheRefusalsOfATypedNumberReadRussian) {
  const std::pair<TNumberRange, const char *> cases[] = {
      {{-273.15, 10000.0}, "Введите число от -273.15 до 10000"},
      {{0, 255, true}, "Введите целое число от 0 до 255"},
  };
  for (const auto &[range, russian] : cases) {
    const std::string english = CheckNumber("1e39", '.', range).Message;
    EXPECT_EQ(LanguageText(QString::fromStdString(english), 1).toStdString(), russian) << english;
  }
  const std::string comma = CheckNumber("12,5", '.', {-30.0, 50.0}).Message;
  EXPECT_EQ(LanguageText(QString::fromStdString(comma), 1).toStdString(),
            "Введите число от -30 до 50, десятичный разделитель \".\"");
  // Named by its row, and beside an entry that dropped a character.
  const std::pair<const char *, const char *> composed[] = {
      {"Tilt: Enter a whole number from -32768 to 32767", "Наклон: введите целое число от -32768 до 32767"},
      {"\"e\" cannot be typed here. Enter a number from -273.15 to 10000",
       "\"e\" здесь не набирается. Введите число от -273.15 до 10000"},
  };
  for (auto [english, russian] : composed)
    EXPECT_EQ(LanguageText(QString::fromUtf8(english), 1).toStdString(), russian);

  // The frames dialog's hint names its edit and what the edit takes.
  TFramesChoice range;
  range.Option = TFramesOption::Numbers;
  range.NumbersFrom = QStringLiteral("1e39");
  const QString refused = SelectFilmFrames(range, 12, 1, TReversedRange::TakeFirst).Error;
  EXPECT_EQ(LanguageText(refused, 1).toStdString(),
            "\"1e39\" в поле «Кадры с» — не целое число. Введите целое число от 1 до 12.")
      << refused.toStdString();
}

// The "%n" of a row, as a sorted list.
QStringList Values(const char *text) {
  static const QRegularExpression value(QStringLiteral("%[1-9]"));
  QStringList found;
  for (const QRegularExpressionMatch &m : value.globalMatch(QString::fromUtf8(text)))
    found << m.captured();
  found.sort();
  return found;
}

TEST(TextTable, EveryRowHasItsRussianWithTheSameValuesAndEachEnglishOnce) {
  QSet<QString> seen;
  for (const CaptionRow &row : TextTable()) {
    ASSERT_NE(row.russian, nullptr) << row.english;
    EXPECT_EQ(row.target, CaptionTarget::Text) << row.english;
    EXPECT_FALSE(seen.contains(QString::fromUtf8(row.english))) << row.english;
    seen.insert(QString::fromUtf8(row.english));
    EXPECT_EQ(Values(row.english), Values(row.russian)) << row.english;
    EXPECT_NE(std::string(row.english), row.russian);
  }
  for (const WindowCaptionRows &window : WindowCaptionTable())
    for (const CaptionRow &row : window.rows) {
      ASSERT_NE(row.russian, nullptr) << window.window << " " << row.component;
      EXPECT_NE(std::string(row.english), row.russian) << window.window << " " << row.component;
    }
}

// The rows of a window reach that window, whatever else is called alike elsewhere.
TEST(WindowCaptions, SwitchTheNamedWindowAndNoOther) {
  QObject frames;
  frames.setObjectName("FilmSaveForm");
  auto *all = new QAction("All", &frames);
  all->setObjectName("AllRB");
  auto *group = new QWindow();
  group->setObjectName("GroupBox1");
  static_cast<QObject *>(group)->setParent(&frames);
  QObject other;
  other.setObjectName("OtherForm");
  auto *otherAll = new QAction("All", &other);
  otherAll->setObjectName("AllRB");

  for (QObject *window : {&frames, &other})
    SetWindowCaptions(*window, 1);
  EXPECT_EQ(frames.property("windowTitle").toString(), QString::fromUtf8("Сохраняемые кадры"));
  EXPECT_EQ(all->text(), QString::fromUtf8("Все"));
  EXPECT_EQ(group->title(), QString::fromUtf8("Кадры"));
  EXPECT_EQ(otherAll->text(), "All");
  EXPECT_FALSE(other.property("windowTitle").isValid());

  SetWindowCaptions(frames, 0);
  EXPECT_EQ(frames.property("windowTitle").toString(), "Frames to Save");
  EXPECT_EQ(all->text(), "All");
  EXPECT_EQ(group->title(), "Frames");
}

// A table's column captions and the names down its first column, as the calibration form has them.
TEST(WindowCaptions, SwitchTheColumnCaptionsAndTheNamesOfATable) {
  QObject form;
  form.setObjectName("CalibrForm");
  auto *list = new QObject(&form);
  list->setObjectName("ExpLE");
  auto *model = new QStandardItemModel(4, 2, list);
  model->setHorizontalHeaderLabels({"Parameter", "Value"});
  const QStringList names{"Amplification", "Signal0", "Exp_A", "Exp_B"};
  for (int row = 0; row < 4; ++row) {
    model->setItem(row, 0, new QStandardItem(names[row]));
    model->setItem(row, 1, new QStandardItem(QString::number(row * 10)));
  }
  const auto column = [model](int c) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
      texts << model->item(row, c)->text();
    return texts;
  };
  const auto headers = [model] {
    return QStringList{model->headerData(0, Qt::Horizontal).toString(),
                       model->headerData(1, Qt::Horizontal).toString()};
  };

  SetWindowCaptions(form, 1);
  EXPECT_EQ(headers(), (QStringList{QString::fromUtf8("Параметр"), QString::fromUtf8("Значение")}));
  EXPECT_EQ(column(0), (QStringList{QString::fromUtf8("Усиление"), QString::fromUtf8("Сигнал0"),
                                    QString::fromUtf8("Эксп_A"), QString::fromUtf8("Эксп_B")}));
  // The values are the form's own.
  EXPECT_EQ(column(1), (QStringList{"0", "10", "20", "30"}));

  SetWindowCaptions(form, 0);
  EXPECT_EQ(headers(), (QStringList{"Parameter", "Value"}));
  EXPECT_EQ(column(0), names);
}

} // namespace
} // namespace calidarix
