// The measurement controls of the main window: the statistic, shape and text-size menus, the
// measurement labels and their double-clicks, the buttons of the marker commands, the service items of
// the corrections and figures, and the image box's mouse.

#include "mainwindow/ui/main_window.h"

#include "analysis/markers.h"
#include "mainwindow/captions.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <functional>
#include <map>

namespace calidarix {

namespace {

// Double-clicks on labels and left clicks on the big button panels, which have no signals of their own.
class LabelClicks : public QObject {
public:
  explicit LabelClicks(QObject *parent) : QObject(parent) {}

  void OnDoubleClick(QWidget *widget, std::function<void()> command) {
    if (!widget)
      return;
    widget->installEventFilter(this);
    doubleClicks_[widget] = std::move(command);
  }
  void OnClick(QWidget *widget, std::function<void()> command) {
    if (!widget)
      return;
    widget->installEventFilter(this);
    clicks_[widget] = std::move(command);
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonDblClick)
      if (const auto it = doubleClicks_.find(watched); it != doubleClicks_.end()) {
        it->second();
        return true;
      }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
      if (const auto it = clicks_.find(watched); it != clicks_.end())
        it->second();
    return false;
  }

private:
  std::map<QObject *, std::function<void()>> doubleClicks_;
  std::map<QObject *, std::function<void()>> clicks_;
};

QAction *NamedAction(QMenu *menu, const char *name, const QString &text) {
  QAction *action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

} // namespace

void TCalidarix::BuildMeasureControls() {
  TMeasureState::MenuItems &menu = FMeasure.Menu;

  // The heat figures under the measurement labels, hidden until the heat panel switches them on.
  auto *info = static_cast<QGridLayout *>(InfoPanel->layout());
  int row = info->rowCount();
  const std::pair<QLabel **, const char *> heat[] = {
      {&FMeasure.AnswerLabel, "AnswerLabel"}, {&FMeasure.LevLabel, "LevLabel"},
      {&FMeasure.LevelLabel, "LevelLabel"},   {&FMeasure.RngLabel, "RngLabel"},
      {&FMeasure.RangeLabel, "RangeLabel"},
  };
  for (auto [label, name] : heat) {
    *label = new QLabel(InfoPanel);
    (*label)->setObjectName(QString::fromLatin1(name));
    (*label)->hide();
    info->addWidget(*label, row++, 0, 1, 2);
  }
  FMeasure.LevLabel->setText(QStringLiteral("Spix:"));
  FMeasure.RngLabel->setText(QStringLiteral("Sarr:"));

  // Statistic and shape of the areas.
  const std::pair<QAction *, int> statistics[] = {
      {menu.ArrayAvg1, 0}, {menu.ArrayMin1, 1}, {menu.ArrayMax1, 2}, {menu.ArrayAll1, 3}};
  auto *statisticGroup = new QActionGroup(this);
  for (auto [item, tag] : statistics) {
    item->setProperty("Tag", tag);
    statisticGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag = tag] { ArrayMenuItemClick(tag); });
  }
  // The wall and deviation statistics keep these English names in either language.
  const std::tuple<const char *, const char *, int> wallItems[] = {{"ArrayRInMI", "Array R In", 4},
                                                                   {"ArrayROutMI", "Array R Out", 5}};
  for (auto [name, text, tag] : wallItems) {
    auto *item = new QAction(QString::fromLatin1(text), ArrayPopupMenu);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    item->setProperty("Tag", tag);
    ArrayPopupMenu->insertAction(menu.ArrayType1->menuAction(), item);
    statisticGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag = tag] { ArrayRMenuItemClick(tag); });
  }
  auto *sigma = new QAction(QStringLiteral("Array Sigma"), ArrayPopupMenu);
  sigma->setObjectName(QStringLiteral("ArraySigmaMI"));
  sigma->setProperty("Tag", 7);
  ArrayPopupMenu->insertAction(menu.ArrayType1->menuAction(), sigma);
  connect(sigma, &QAction::triggered, this, &TCalidarix::ArraySigmaMIClick);
  auto *shapeGroup = new QActionGroup(this);
  for (auto [item, tag] : {std::pair{menu.Rectangle1, 0}, std::pair{menu.Ellipse1, 1}}) {
    item->setProperty("Tag", tag);
    shapeGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag = tag] { ArrayTypeClick(tag); });
  }

  // Marker text size.
  auto *sizeGroup = new QActionGroup(this);
  const std::pair<QAction *, int> sizes[] = {{menu.N81, 8},   {menu.N101, 10}, {menu.N121, 12},
                                             {menu.N141, 14}, {menu.N181, 18}, {menu.N241, 24}};
  for (auto [item, tag] : sizes) {
    item->setProperty("Tag", tag);
    sizeGroup->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag = tag] { FontNClick(tag); });
  }

  // Buttons and menu items.
  const std::pair<QToolButton *, void (TCalidarix::*)()> buttons[] = {
      {FMeasure.MinMaxAvgSB, &TCalidarix::MinMaxAvgSBClick},
      {FMeasure.FontNSB, &TCalidarix::FontNSBClick},
      {FMeasure.DelSB, &TCalidarix::DelSBClick},
      {FMeasure.CopyPointsSB, &TCalidarix::CopyPointsSBClick},
  };
  for (auto [button, command] : buttons)
    connect(button, &QToolButton::clicked, this, command);
  // "Export SLK": the temperatures of the region, raised to the fourth power while Ctrl is held. The
  // click's own modifiers are the application's while it is delivered.
  connect(FMeasure.ExcelSB, &QToolButton::clicked, this, [this] {
    CopyRegionTableToClipboard(QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier) ? 4 : 1);
  });
  const std::pair<QAction *, void (TCalidarix::*)()> items[] = {
      {menu.CopyMarkers1, &TCalidarix::CopyPointsSBClick},
      {menu.Emissivity1, &TCalidarix::EmissivityActionExecute},
      {menu.RealTemperature1, &TCalidarix::RealTemperatureActionExecute},
  };
  for (auto [item, command] : items)
    connect(item, &QAction::triggered, this, command);
  connect(FPanels.Menu.DoubleMinMax1, &QAction::triggered, this, [this] {
    FIsDoubleMinMax = FPanels.Menu.DoubleMinMax1->isChecked();
    ImagePBPaint(this);
  });

  // Service items of the corrections and figures.
  FMeasure.Menu.Thermo2Frame =
      NamedAction(ServiceFunctions, "Thermo2Frame", QStringLiteral("Thermo Sensor Field"));
  FMeasure.Menu.Thermo2Frame->setCheckable(true);
  connect(FMeasure.Menu.Thermo2Frame, &QAction::triggered, this, &TCalidarix::Thermo2FrameClick);
  connect(NamedAction(ServiceFunctions, "TeleMetry2Clipboard", QStringLiteral("TeleMetry2Clipboard")),
          &QAction::triggered, this, &TCalidarix::TeleMetry2ClipboardClick);
  connect(NamedAction(ServiceFunctions, "TwoArraysCorrect", QStringLiteral("Two Arrays Hor Correction")),
          &QAction::triggered, this, &TCalidarix::TwoArraysCorrectClick);
  connect(
      NamedAction(ServiceFunctions, "ArrayHorLevelCorrection", QStringLiteral("Array Hor Level Correction")),
      &QAction::triggered, this, &TCalidarix::ArrayHorLevelCorrectionClick);
  // Its command is the window's own, connected with the other menu items.
  QAction *&decodeDualScan = FPanels.Menu.DecodeDualScan;
  decodeDualScan = NamedAction(ServiceFunctions, "DecodeDualScan", QStringLiteral("Decode Dual Scan"));
  decodeDualScan->setCheckable(true);
  BuildFilmScrollBar(decodeDualScan);
  menu.GL1 = ServiceFunctions->addMenu(QStringLiteral("GL"));
  menu.GL1->setObjectName(QStringLiteral("GL1"));
  connect(NamedAction(menu.GL1, "BoxMode", QStringLiteral("Box Mode")), &QAction::triggered, this,
          &TCalidarix::BoxModeClick);
  menu.Resolution = ServiceFunctions->addMenu(QStringLiteral("Resolution"));
  menu.Resolution->setObjectName(QStringLiteral("Resolution"));
  FMeasure.Menu.ResSwitch = NamedAction(menu.Resolution, "ResSwitch", QStringLiteral("On"));
  FMeasure.Menu.ResSwitch->setCheckable(true);
  connect(FMeasure.Menu.ResSwitch, &QAction::triggered, this, [this] {
    ShowResSwitchCaption(FLanguage);
    if (FMeasure.Menu.ResSwitch->isChecked())
      ShowResolutionRatio();
  });

  // Double-clicks on the labels, and the big "Clear" button.
  auto *clicks = new LabelClicks(this);
  for (QLabel *label : {FMeasure.MinLabel, FMeasure.MaxLabel, FMeasure.MinLab, FMeasure.MaxLab})
    clicks->OnDoubleClick(label, [this] { MaxLabelDblClick(); });
  for (QLabel *label : {FMeasure.AvgLabel, FMeasure.AvgLab})
    clicks->OnDoubleClick(label, [this] { AvgLabelDblClick(); });
  for (QLabel *label : {FMeasure.PtsLabel, FMeasure.PtsLab})
    clicks->OnDoubleClick(label, [this] { PtsLabelDblClick(); });
  clicks->OnDoubleClick(FMeasure.TLab, [this] { TLabDblClick(); });
  for (QLabel *label : {FMeasure.ClearPanel, FMeasure.ClearNamePanel})
    clicks->OnClick(label, [this] { DelSBClick(); });

  BuildValuePanels();
  BuildHeatPanel();

  // The mouse on the image. Moves without a button show the readout too.
  ImagePB->setMouseTracking(true);
  ImagePB->OnMouseDown = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    ImagePBMouseDown(e->button(), p.x(), p.y(), e->modifiers());
  };
  ImagePB->OnMouseMove = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    ImagePBMouseMove(p.x(), p.y(), e->modifiers());
  };
  ImagePB->OnMouseUp = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    ImagePBMouseUp(e->button(), p.x(), p.y(), e->modifiers());
  };
  ImagePB->OnDblClick = [this](QMouseEvent *) { ImagePBDblClick(); };
}

namespace {

QFont MeasureTextFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(16);
  return font;
}

} // namespace

QRect TCalidarix::ResolutionTextRect() const {
  if (FMeasure.FResolutionText.isEmpty())
    return QRect();
  const QFontMetrics metrics(MeasureTextFont());
  return QRect(4, 4, metrics.horizontalAdvance(FMeasure.FResolutionText), metrics.height());
}

QRect TCalidarix::EmissivityTextRect() const {
  if (FMeasure.FEmissivityText.isEmpty())
    return QRect();
  const QFontMetrics metrics(MeasureTextFont());
  const int y = ImagePB->height() - metrics.height() - 4;
  return QRect(4, y, metrics.horizontalAdvance(FMeasure.FEmissivityText) + 1, metrics.height() + 1);
}

void TCalidarix::DrawMeasureTexts(QPainter &painter) {
  const QRect resolution = ResolutionTextRect();
  const QRect emissivity = EmissivityTextRect();
  if (resolution.isEmpty() && emissivity.isEmpty())
    return;
  painter.setFont(MeasureTextFont());
  if (!resolution.isEmpty()) {
    // Plain, in the colour of the texts on the image: no shadow.
    painter.setPen(FTextColor);
    painter.drawText(resolution.left(), resolution.top() + painter.fontMetrics().ascent(),
                     FMeasure.FResolutionText);
  }
  if (!emissivity.isEmpty()) {
    const int y = emissivity.top();
    painter.setPen(Qt::black);
    painter.drawText(5, y + 1 + painter.fontMetrics().ascent(), FMeasure.FEmissivityText);
    painter.setPen(Qt::white);
    painter.drawText(4, y + painter.fontMetrics().ascent(), FMeasure.FEmissivityText);
  }
}

void TCalidarix::ShowResSwitchCaption(int language) {
  // The caption names what the next click does.
  FMeasure.Menu.ResSwitch->setText(LanguageText(
      FMeasure.Menu.ResSwitch->isChecked() ? QStringLiteral("Off") : QStringLiteral("On"), language));
}

} // namespace calidarix
