#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/menu_item.h"
#include "tests/mainwindow/ui/shell_fakes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace calidarix {
namespace {

TEST(MenuItem, ReportsOnlyWhileNoCommandListens) {
  // Menus that show an item listen to it themselves; that is not a command.
  QMenu menu;
  QMenu other;
  QMenuBar bar;
  auto *item = new TMenuItem(QStringLiteral("Save As... [Alt+F2]"), &menu);
  menu.addAction(item);
  other.addAction(item);
  bar.addAction(item);
  QStringList reports;
  item->SetNoCommandReport([&](const QString &what) { reports << what; });
  EXPECT_FALSE(item->HasCommand());
  item->trigger();
  EXPECT_EQ(reports, QStringList{QStringLiteral("Save As")});

  int commands = 0;
  QObject::connect(item, &QAction::triggered, [&] { ++commands; });
  EXPECT_TRUE(item->HasCommand());
  item->trigger();
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(reports.size(), 1);
}

TEST(MenuItem, ACheckableItemIsBuiltItsCheckMarkIsItsEffect) {
  QMenu menu;
  auto *item = new TMenuItem(QStringLiteral("Blending"), &menu);
  menu.addAction(item);
  QStringList reports;
  item->SetNoCommandReport([&](const QString &what) { reports << what; });
  item->setCheckable(true);
  EXPECT_TRUE(item->HasCommand());
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(reports.isEmpty());
}

// Every item of the main window's menus that can be chosen either runs a command or says over the image
// that it is not available: none does nothing.
TEST(MainWindowMenus, NoItemIsSilent) {
  test::FakeServices fakes;
  auto window = std::make_unique<TCalidarix>(fakes.services);
  Calidarix = window.get();
  window->FormCreate({});
  const QList<TMenuItem *> items = window->findChildren<TMenuItem *>();
  ASSERT_GT(items.size(), 50);
  for (TMenuItem *item : items) {
    if (item->HasCommand() || !item->isEnabled())
      continue;
    window->FStatusNotice.clear();
    item->trigger();
    EXPECT_EQ(window->FStatusNotice.toStdString(), (item->CommandName() + ": not available").toStdString())
        << item->objectName().toStdString();
  }
  window.reset();
  Calidarix = nullptr;
}

// One line per entry of `menu` and of its submenus, indented by depth: the name, the kind and the text.
// A radio item checked at start is "radio*"; an item hidden or disabled says so.
QStringList MenuLines(const QMenu &menu, const QString &indent = QString()) {
  QStringList lines;
  for (QAction *item : menu.actions()) {
    if (item->isSeparator()) {
      lines << indent + "-";
      continue;
    }
    QString kind = item->menu() ? "submenu" : "plain";
    if (item->actionGroup() && item->actionGroup()->isExclusive())
      kind = item->isChecked() ? "radio*" : "radio";
    else if (item->isCheckable())
      kind = item->isChecked() ? "check*" : "check";
    if (!item->isVisible())
      kind += " hidden";
    else if (!item->isEnabled())
      kind += " disabled";
    const QString name = item->menu() ? item->menu()->objectName() : item->objectName();
    lines << indent + name + " " + kind + " " + item->text();
    if (item->menu())
      lines << MenuLines(*item->menu(), indent + "  ");
  }
  return lines;
}

// The service menu, item by item in its order, with its submenus, the kind of each item and its text in
// English and in Russian.
TEST(MainWindowMenus, TheServiceMenuHoldsEveryItemInItsPlace) {
  struct Row {
    const char *line; // indent, name and kind
    const char *english;
    const char *russian;
  };
  const Row rows[] = {
      {"LogMemo plain", "LogMemo", "Журнал"},
      {"AdjustDriverItem plain", "Adjust Qor Driver", "Настроить драйвер Qor"},
      {"RemoveQorReg plain", "Remove Qor from Reg", "Удалить Qor из реестра"},
      {"MoveHeadUpDn plain", "MoveHeadUpDn", "Головку вверх-вниз"},
      {"tabTan21 plain hidden", "tab Tan2", "Таблица Tan2"},
      {"AdaptivePalette plain", "Adaptive Palette", "Адаптивная палитра"},
      {"CreateaDTVandappendDTV1 plain", "Create aDTV and append DTV", "Создать aDTV и добавить DTV"},
      {"Calibrating1 check", "Calibrating", "Калибровка"},
      {"PanoInteractive check", "Pano Interactive", "Панорама с подтверждением"},
      {"ShowProgressForm plain", "Show Progress Form", "Показать окно хода работы"},
      {"ShowPanDialog plain", "Show Pan Dialog", "Показать окно панорамы"},
      {"Thermo2Frame check", "Thermo Sensor Field", "Поле термодатчика"},
      {"ProgressiveScan check", "Scan Progressive", "Прогрессивная развёртка"},
      {"PureData1 check", "Scan Pure Data", "Сканировать без обработки"},
      {"TeleMetry check", "TeleMetry", "Телеметрия"},
      {"TeleMetry2Clipboard plain", "TeleMetry2Clipboard", "Телеметрия в буфер обмена"},
      {"ButterFly1 submenu", "Butter Fly", "Бабочка"},
      {"  ButterAutoFocus1 plain", "AutoFocus", "Автофокус"},
      {"  Focus1 plain", "Focus", "Фокус"},
      {"  ButterShaker check", "Shaker", "Встряхивание"},
      {"SetAutoAspect plain", "Set Auto Aspect", "Пропорции по головке"},
      {"TwoArraysCorrect plain", "Two Arrays Hor Correction", "Выравнивание двух областей по горизонтали"},
      // English in both languages, as designed.
      {"ArrayHorLevelCorrection plain", "Array Hor Level Correction", "Array Hor Level Correction"},
      {"DecodeDualScan check", "Decode Dual Scan", "Разделить двойное сканирование"},
      {"-", nullptr, nullptr},
      {"GL1 submenu", "GL", "GL"},
      {"  BoxMode plain", "Box Mode", "Режим коробки"},
      {"  SurfaceMode plain", "Surface Mode", "Режим поверхности"},
      {"AllOrders1 submenu", "All Orders", "Все порядки"},
      {"  TryAllOrders1 plain", "Try All Orders", "Перебрать все порядки"},
      {"  AllOrdersStitch check", "Stitch", "Сшивать"},
      {"  AllOrdersProject check", "Project", "Проецировать"},
      {"Resolution submenu", "Resolution", "Разрешение"},
      {"  ResSwitch check", "On", "Вкл"},
      {"-", nullptr, nullptr},
      {"Optical1 radio*", "Optical", "Оптический"},
      {"Thermal1 radio", "Thermal", "Тепловой"},
      {"-", nullptr, nullptr},
      {"UnrollSphere1 radio", "Unroll Sphere", "Развернуть сферу"},
      {"ProjectStrip1 radio", "Project Strip", "Проецировать полосу"},
      {"ProjectFrame1 plain", "ProjectFrame", "Проецировать кадр"},
  };
  const auto expected = [&](bool russian) {
    QStringList lines;
    for (const Row &row : rows)
      lines << (row.english ? QString::fromUtf8(row.line) + " " +
                                  QString::fromUtf8(russian ? row.russian : row.english)
                            : QString::fromUtf8(row.line));
    return lines;
  };

  test::FakeServices fakes;
  auto window = std::make_unique<TCalidarix>(fakes.services);
  Calidarix = window.get();
  window->FormCreate({});
  EXPECT_EQ(window->ServiceFunctions->menuAction()->text(), "_Service");
  EXPECT_EQ(MenuLines(*window->ServiceFunctions).join('\n').toStdString(),
            expected(false).join('\n').toStdString());
  window->SetLanguageCaptions(1);
  EXPECT_EQ(window->ServiceFunctions->menuAction()->text(), QString::fromUtf8("Сервис"));
  EXPECT_EQ(MenuLines(*window->ServiceFunctions).join('\n').toStdString(),
            expected(true).join('\n').toStdString());
  window.reset();
  Calidarix = nullptr;
}

// "Optical" and "Thermal" are one choice: choosing one clears the other.
TEST(MainWindowMenus, OpticalAndThermalAreOneChoice) {
  test::FakeServices fakes;
  auto window = std::make_unique<TCalidarix>(fakes.services);
  Calidarix = window.get();
  window->FormCreate({});
  QAction *optical = window->Optical1;
  QAction *thermal = window->Thermal1;
  thermal->trigger();
  EXPECT_TRUE(thermal->isChecked());
  EXPECT_FALSE(optical->isChecked());
  thermal->trigger();
  EXPECT_TRUE(thermal->isChecked()) << "a radio item stays chosen when chosen again";
  optical->trigger();
  EXPECT_TRUE(optical->isChecked());
  EXPECT_FALSE(thermal->isChecked());
  EXPECT_TRUE(window->FStatusNotice.isEmpty()) << window->FStatusNotice.toStdString();
  window.reset();
  Calidarix = nullptr;
}

} // namespace
} // namespace calidarix
