// The acquisition's commands reach their buttons, panels, labels and menu items through the fields their
// builders fill. A field bound to the wrong widget, or to none, sends a command to the wrong place or to
// nowhere; a command that looked its widget up by name as it ran would quietly do less once the name
// changed, so here the widget is renamed after the window was built and the command must still reach it.

#include "acquisition/camera_state.h"
#include "mainwindow/ui/main_window.h"
#include "platform/numbers.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/widget_field_checks.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace calidarix {
namespace {

// The colour the Options panel gives the button of the current choice.
const QColor kMarked(0xC0, 0xC0, 0xC0);

using AcquisitionWidgets = test::WidgetFieldsWindow;

TEST_F(AcquisitionWidgets, EachWidgetFieldHoldsTheWidgetOfItsName) {
  TCalidarix &w = Start();
  const TAcquisitionState &a = w.FAcquisition;
  const TAcquisitionState::MenuItems &menu = a.Menu;
  const TPeripheralsState &p = w.FPeripherals;
  std::vector<std::pair<const QObject *, QString>> fields = {
      {a.FrameSB, "FrameSB"},
      {a.ScanPanel, "ScanPanel"},
      {a.ScanNamePanel, "ScanNamePanel"},
      {a.ScanImage, "ScanImage"},
      {a.StopItImage, "StopItImage"},
      {a.OptionsPanel, "OptionsPanel"},
      {a.OptionsNamePanel, "OptionsNamePanel"},
      {a.BlLab, "BlLab"},
      {a.ThLab, "ThLab"},
      {a.BlindLabel, "BlindLabel"},
      {a.StripPanel, "StripPanel"},
      {a.PanoImage, "PanoImage"},
      {a.SearchHeadImage, "SearchHeadImage"},
      {a.PanoNamePanel, "PanoNamePanel"},
      {menu.Stop1, "Stop1"},
      {menu.PanoInteractive, "PanoInteractive"},
      {menu.ProgressiveScan, "ProgressiveScan"},
      {menu.PureData1, "PureData1"},
      {menu.TeleMetry, "TeleMetry"},
      {menu.ButterFly1, "ButterFly1"},
      {menu.ButterAutoFocus1, "ButterAutoFocus1"},
      {menu.Focus1, "Focus1"},
      {menu.ButterShaker, "ButterShaker"},
      {p.SetPanel, "SetPanel"},
      {p.SetNamePanel, "SetNamePanel"},
      {p.ScrollBar1, "ScrollBar1"},
      {p.ScrollBar2, "ScrollBar2"},
  };
  // The buttons the Options panel marks: frame and caption of each.
  const auto marked = [&fields](const TAcquisitionState::MarkedButton &button, const QString &base) {
    fields.emplace_back(button.Panel, base + "Panel");
    fields.emplace_back(button.NamePanel, base + "NamePanel");
  };
  for (int s = 0; s < 4; ++s)
    marked(a.Speed[static_cast<std::size_t>(s)], QStringLiteral("Speed%1").arg(s));
  for (int r = 0; r < 3; ++r)
    marked(a.Range[static_cast<std::size_t>(r)], QStringLiteral("Range%1").arg(r + 1));
  marked(a.Sum, "Sum");
  marked(a.Film, "Film");
  marked(a.Laser, "Laser");
  for (int k = 0; k < 8; ++k)
    marked(a.Pal[static_cast<std::size_t>(k)], QStringLiteral("Pal%1").arg(k + 1));
  marked(a.PalIso, "PalIso");

  test::ExpectFieldsHoldTheirNamedObjects(w, fields);
  // The Scan button's two faces lie on its picture.
  EXPECT_EQ(a.ScanImage->parent(), a.ScanPanel);
  EXPECT_EQ(a.StopItImage->parent(), a.ScanPanel);
}

class RenamedAcquisitionWidget : public AcquisitionWidgets,
                                 public ::testing::WithParamInterface<test::RenamedWidgetCase> {};

TEST_P(RenamedAcquisitionWidget, StillServesItsCommand) {
  const test::RenamedWidgetCase &c = GetParam();
  TCalidarix &w = Start();
  QObject *object = test::RenameTheOnlyObjectNamed(w, c.name);
  ASSERT_NE(object, nullptr);
  c.use(w, *object);
}

QColor Face(const QObject &widget) {
  return static_cast<const QWidget &>(widget).palette().color(QPalette::Window);
}

const test::RenamedWidgetCase kRenamedAcquisitionWidgets[] = {
    {"TheFrameButtonWithoutAScanOpensTheFrameEntry", "FrameSB",
     [](TCalidarix &w, QObject &renamed) {
       static_cast<QToolButton &>(renamed).click();
       EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
       EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Frame");
     }},
    {"TheOptionsPanelMarksTheSpeedInUse", "Speed1NamePanel",
     [](TCalidarix &w, QObject &renamed) {
       ScanUnit.Speed = 1;
       w.OptionsPanelClick();
       EXPECT_EQ(Face(renamed), kMarked);
       EXPECT_EQ(Face(*w.FAcquisition.Speed[1].Panel), kMarked);
       EXPECT_NE(Face(*w.FAcquisition.Speed[2].NamePanel), kMarked);
     }},
    {"TheOptionsPanelMarksThePaletteSlotInUse", "Pal3Panel",
     [](TCalidarix &w, QObject &renamed) {
       if (CurrentDTV)
         CurrentDTV->isIso = false;
       w.FPaletteSlots.PalNumber = 2;
       w.OptionsPanelClick();
       EXPECT_EQ(Face(renamed), kMarked);
       EXPECT_NE(Face(*w.FAcquisition.Pal[0].Panel), kMarked);
     }},
    {"TheOptionsPanelShowsTheHeadSearchPictureWithoutAHead", "SearchHeadImage",
     [](TCalidarix &w, QObject &renamed) {
       auto &picture = static_cast<QWidget &>(renamed);
       picture.hide();
       ASSERT_FALSE(ScanRequests.HeadConnected.Get());
       w.OptionsPanelClick();
       EXPECT_FALSE(picture.isHidden());
       EXPECT_TRUE(w.FAcquisition.PanoImage->isHidden());
     }},
    {"TheModuleGainBarShowsItsValueAsItsHint", "ScrollBar1",
     [](TCalidarix &, QObject &renamed) {
       auto &bar = static_cast<QScrollBar &>(renamed);
       bar.setValue(50);
       EXPECT_EQ(bar.toolTip(), QString::fromStdString(FloatToText(0.5)));
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, RenamedAcquisitionWidget, ::testing::ValuesIn(kRenamedAcquisitionWidgets),
                         [](const ::testing::TestParamInfo<test::RenamedWidgetCase> &info) {
                           return info.param.what;
                         });

} // namespace
} // namespace calidarix
