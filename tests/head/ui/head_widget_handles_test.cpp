// The head, panorama, strip and projection commands reach their menu items through the fields the menu
// builder fills. A field bound to the wrong item, or to none, sends a command to the wrong place or to
// nowhere; a command that looked its item up by name as it ran would quietly do less once the name
// changed, so here the item is renamed after the window was built and the command must still reach it.

#include "acquisition/camera_state.h"
#include "head/head_menu_commands.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/widget_field_checks.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <utility>

namespace calidarix {
namespace {

using HeadWidgets = test::WidgetFieldsWindow;

TEST_F(HeadWidgets, EachMenuItemFieldHoldsTheItemOfItsName) {
  TCalidarix &w = Start();
  const THeadState::MenuItems &menu = w.FHeadState.Menu;
  const std::pair<const QObject *, const char *> fields[] = {
      {menu.Panoram1, "Panoram1"},
      {menu.OpenPanFolder1, "OpenPanFolder1"},
      {menu.PanoramOptions1, "PanoramOptions1"},
      {menu.Blending1, "Blending1"},
      {menu.ScanforPanHead1, "ScanforPanHead1"},
      {menu.PanByFrames, "PanByFrames"},
      {menu.PanByStrips, "PanByStrips"},
      {menu.Strip1, "Strip1"},
      {menu.PanoramHeadControl1, "PanoramHeadControl1"},
      {menu.Point01, "Point01"},
      {menu.ChangeHeadPosition1, "ChangeHeadPosition1"},
      {menu.AutoStitch, "AutoStitch"},
      {menu.KeepOnPanning, "KeepOnPanning"},
      {menu.KeepOnStripping, "KeepOnStripping"},
      {menu.isHalfSpeedStrip, "isHalfSpeedStrip"},
      {menu.Projection1, "Projection1"},
      {menu.Sphere1, "Sphere1"},
      {menu.Cylinder1, "Cylinder1"},
      {menu.Transversal1, "Transversal1"},
      {menu.Mercator1, "Mercator1"},
      {menu.Plane1, "Plane1"},
      {menu.FlatProjectionOptions, "FlatProjectionOptions"},
      {menu.FrontPlaneSwitch, "FrontPlaneSwitch"},
      {menu.RightPlaneSwitch, "RightPlaneSwitch"},
      {menu.RearPlaneSwitch, "RearPlaneSwitch"},
      {menu.LeftPlaneSwitch, "LeftPlaneSwitch"},
      {menu.PolarLimited, "PolarLimited"},
      {menu.PolarFull, "PolarFull"},
      {menu.AllOrdersStitch, "AllOrdersStitch"},
      {menu.AllOrdersProject, "AllOrdersProject"},
  };
  test::ExpectFieldsHoldTheirNamedObjects(w, fields);
}

class RenamedHeadItem : public HeadWidgets, public ::testing::WithParamInterface<test::RenamedWidgetCase> {};

TEST_P(RenamedHeadItem, StillServesItsCommand) {
  const test::RenamedWidgetCase &c = GetParam();
  TCalidarix &w = Start();
  ASSERT_TRUE(CurrentDTV);
  QObject *object = test::RenameTheOnlyObjectNamed(w, c.name);
  ASSERT_NE(object, nullptr);
  c.use(w, *object);
}

const test::RenamedWidgetCase kRenamedHeadItems[] = {
    {"ThePlaneProjectionEnablesItsDirections", "FlatProjectionOptions",
     [](TCalidarix &w, QObject &renamed) {
       auto &options = static_cast<QMenu &>(renamed);
       ASSERT_FALSE(options.isEnabled());
       w.FHeadState.Menu.Plane1->trigger();
       EXPECT_TRUE(options.isEnabled());
       w.FHeadState.Menu.Sphere1->trigger();
       EXPECT_FALSE(options.isEnabled());
     }},
    {"ThePlaneProjectionReadsTheCheckedDirection", "RightPlaneSwitch",
     [](TCalidarix &w, QObject &renamed) {
       static_cast<QAction &>(renamed).setChecked(true);
       w.FHeadState.Menu.Plane1->trigger();
       EXPECT_EQ(CurrentDTV->FProjection, kProjectionPlane);
       EXPECT_EQ(CurrentDTV->FPlaneDirection, kPlaneRight);
     }},
    {"ALinkedHeadEnablesThePanorama", "PanByFrames",
     [](TCalidarix &w, QObject &renamed) {
       auto &item = static_cast<QAction &>(renamed);
       ScanRequests.HeadConnected.Set(false);
       w.SetHeadMenuItems();
       ASSERT_FALSE(item.isEnabled());
       ScanRequests.HeadConnected.Set(true);
       w.SetHeadMenuItems();
       EXPECT_TRUE(item.isEnabled());
     }},
    {"ALinkedHeadDisablesTheSearch", "ScanforPanHead1",
     [](TCalidarix &w, QObject &renamed) {
       auto &item = static_cast<QAction &>(renamed);
       ScanRequests.HeadConnected.Set(false);
       w.SetHeadMenuItems();
       ASSERT_TRUE(item.isEnabled());
       ScanRequests.HeadConnected.Set(true);
       w.SetHeadMenuItems();
       EXPECT_FALSE(item.isEnabled());
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, RenamedHeadItem, ::testing::ValuesIn(kRenamedHeadItems),
                         [](const ::testing::TestParamInfo<test::RenamedWidgetCase> &info) {
                           return info.param.what;
                         });

} // namespace
} // namespace calidarix
