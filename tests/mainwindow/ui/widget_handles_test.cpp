// The window's commands reach the widgets they read and write through the pointers the builders kept,
// not by looking the widgets' names up when they run. A lookup by a name that no widget carries (a typo,
// or a name changed since) finds nothing and the command quietly does less; here each widget is renamed
// after the window was built, and its command must still reach it.

#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/ui/real_view_fixture.h"
#include "tests/mainwindow/ui/widget_field_checks.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace calidarix {
namespace {

class RenamedWidget;

struct RenamedWindowWidgetCase {
  const char *what; // the test's name
  const char *name; // the object renamed
  void (*use)(RenamedWidget &test, TCalidarix &w, QObject &renamed);
};

void PrintTo(const RenamedWindowWidgetCase &c, std::ostream *out) {
  *out << c.what;
}

class RenamedWidget : public test::RealViewWindow,
                      public ::testing::WithParamInterface<RenamedWindowWidgetCase> {
public:
  // Keys go where the keyboard sends them: to the widget that holds the window's focus.
  void Key(Qt::Key key) {
    QWidget *focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window.get(), key);
  }
  static void DoubleClick(QWidget *widget) {
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &click);
  }
};

TEST_P(RenamedWidget, StillServesItsCommand) {
  const RenamedWindowWidgetCase &c = GetParam();
  CreateWindow();
  TCalidarix &w = ShowWindow();
  QApplication::setActiveWindow(&w);
  QObject *object = test::RenameTheOnlyObjectNamed(w, c.name);
  ASSERT_NE(object, nullptr);
  c.use(*this, w, *object);
}

const RenamedWindowWidgetCase kRenamedWindowWidgets[] = {
    {"AMenuItemItsCommandReads", "ShowMinMax1",
     [](RenamedWidget &, TCalidarix &w, QObject &renamed) {
       ASSERT_FALSE(w.FIsShowMinMax);
       static_cast<QAction &>(renamed).trigger();
       EXPECT_TRUE(w.FIsShowMinMax);
     }},
    {"AMenuItemAKeyChecks", "DateTimeMode1",
     [](RenamedWidget &t, TCalidarix &, QObject &renamed) {
       ASSERT_FALSE(DateTimeMode);
       t.Key(Qt::Key_D);
       EXPECT_TRUE(DateTimeMode);
       EXPECT_TRUE(static_cast<QAction &>(renamed).isChecked());
     }},
    {"ASetupSwitchTheToolBarSets", "BigButtonsCB",
     [](RenamedWidget &, TCalidarix &w, QObject &renamed) {
       RenamedWidget::DoubleClick(w.ToolPanel);
       EXPECT_TRUE(w.FIsBigButtons);
       EXPECT_TRUE(static_cast<QCheckBox &>(renamed).isChecked());
     }},
    {"ATimerEscStops", "Timer3D",
     [](RenamedWidget &t, TCalidarix &, QObject &renamed) {
       auto &timer = static_cast<QTimer &>(renamed);
       timer.start();
       t.Key(Qt::Key_Escape);
       EXPECT_FALSE(timer.isActive());
     }},
    {"AnInfoCaptionTheSideColumnShows", "InfoLabel",
     [](RenamedWidget &, TCalidarix &w, QObject &renamed) {
       auto &caption = static_cast<QLabel &>(renamed);
       ASSERT_TRUE(caption.isHidden());
       RenamedWidget::DoubleClick(w.InfoPanel);
       ASSERT_TRUE(w.FPanels.FInfoSideColumn);
       EXPECT_FALSE(caption.isHidden());
     }},
    {"AButtonItsMenuOpensBeside", "BMPFrameSB",
     [](RenamedWidget &, TCalidarix &w, QObject &renamed) {
       auto &button = static_cast<QToolButton &>(renamed);
       QTest::mouseClick(&button, Qt::LeftButton);
       QApplication::processEvents();
       EXPECT_TRUE(w.ImageWithScalePopupMenu->isVisible());
       EXPECT_EQ(w.ImageWithScalePopupMenu->pos().x(), button.mapToGlobal(QPoint(button.width() + 1, 0)).x());
       w.ImageWithScalePopupMenu->hide();
     }},
};

INSTANTIATE_TEST_SUITE_P(Commands, RenamedWidget, ::testing::ValuesIn(kRenamedWindowWidgets),
                         [](const ::testing::TestParamInfo<RenamedWindowWidgetCase> &info) {
                           return info.param.what;
                         });

// Each field of the window's own panels and menu items holds the widget of the design's name, whichever
// builder made it: the value-entry panel's spin faces and the service menu's "Decode Dual Scan" are
// made by the measurement's builders and kept here.
class PanelsFields : public test::RealViewWindow {};

TEST_F(PanelsFields, EachFieldHoldsTheWidgetOfItsName) {
  CreateWindow();
  TCalidarix &w = ShowWindow();
  const PanelsState &p = w.FPanels;
  const PanelsState::MenuItems &menu = p.Menu;
  const std::pair<const QObject *, const char *> fields[] = {
      {p.SetupSB, "SetupSB"},
      {p.FilmFramesEdit, "FilmFramesEdit"},
      {p.FrameTimeEdit, "FrameTimeEdit"},
      {p.SumCountEdit, "SumCountEdit"},
      {p.FixedMinEdit, "FixedMinEdit"},
      {p.FixedMaxEdit, "FixedMaxEdit"},
      {p.LimitEdit, "LimitEdit"},
      {p.PointsCB, "PointsCB"},
      {p.SetupOkBtn, "SetupOkBtn"},
      {p.SetupCancelBtn, "SetupCancelBtn"},
      {p.VideoSetupSB, "VideoSetupSB"},
      {p.VideoSetupCB, "VideoSetupCB"},
      {p.UpPanel, "UpPanel"},
      {p.DownPanel, "DownPanel"},
      {p.AutoSaveCB, "AutoSaveCB"},
      {p.FullScreenCB, "FullScreenCB"},
      {p.FixedRangeCB, "FixedRangeCB"},
      {p.BigButtonsCB, "BigButtonsCB"},
      {p.AutoIsothermCB, "AutoIsothermCB"},
      {p.MenuVisibleCB, "MenuVisibleCB"},
      {p.IntegerCB, "IntegerCB"},
      {p.SavebyF2CB, "SavebyF2CB"},
      {p.ReadDTICB, "ReadDTICB"},
      {p.NightModeCB, "NightModeCB"},
      {p.SetupFilmFramesLabel, "SetupFilmFramesLabel"},
      {p.SetupFrameTimeLabel, "SetupFrameTimeLabel"},
      {p.SetupSumCountLabel, "SetupSumCountLabel"},
      {p.SetupFixedMinLabel, "SetupFixedMinLabel"},
      {p.SetupFixedMaxLabel, "SetupFixedMaxLabel"},
      {p.SetupLimitLabel, "SetupLimitLabel"},
      {p.OpenSB, "OpenSB"},
      {p.SaveSB, "SaveSB"},
      {p.OpenPanel, "OpenPanel"},
      {p.OpenNamePanel, "OpenNamePanel"},
      {p.SavePanel, "SavePanel"},
      {p.SaveNamePanel, "SaveNamePanel"},
      {p.SaveCommentPanel, "SaveCommentPanel"},
      {p.SaveCommentNamePanel, "SaveCommentNamePanel"},
      {p.PrevPanel, "PrevPanel"},
      {p.PrevNamePanel, "PrevNamePanel"},
      {p.NextPanel, "NextPanel"},
      {p.NextNamePanel, "NextNamePanel"},
      {p.Label18, "Label18"},
      {p.InfoLabel, "InfoLabel"},
      {menu.New1, "New1"},
      {menu.Open1, "Open1"},
      {menu.Save1, "Save1"},
      {menu.SaveAs1, "SaveAs1"},
      {menu.ImageType1, "ImageType1"},
      {menu.ImageOnly4, "ImageOnly4"},
      {menu.ImageOnly5, "ImageOnly5"},
      {menu.ImageOnly6, "ImageOnly6"},
      {menu.ImageOnly7, "ImageOnly7"},
      {menu.SaveImage1, "SaveImage1"},
      {menu.Print1, "Print1"},
      {menu.CopyImage1, "CopyImage1"},
      {menu.CopyInfo1, "CopyInfo1"},
      {menu.ShowMinMax1, "ShowMinMax1"},
      {menu.DoubleMinMax1, "DoubleMinMax1"},
      {menu.Ping1, "Ping1"},
      {menu.DateTimeMode1, "DateTimeMode1"},
      {menu.FolderToFilm, "FolderToFilm"},
      {menu.FolderToJPG2, "FolderToJPG2"},
      {menu.Setup1, "Setup1"},
      {menu.DecodeDualScan, "DecodeDualScan"},
      {menu.ImageOnly1, "ImageOnly1"},
      {menu.ImageOnly2, "ImageOnly2"},
      {menu.ImageOnly3, "ImageOnly3"},
      {menu.ScaleOnly1, "ScaleOnly1"},
      {menu.Other1, "Other1"},
  };
  test::ExpectFieldsHoldTheirNamedObjects(w, fields);
}

} // namespace
} // namespace calidarix
