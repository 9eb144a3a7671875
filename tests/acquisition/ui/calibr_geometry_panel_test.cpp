// The calibration form's sector geometry preview in the window: shown in place of the chart, its
// bars linked both ways with the form's Edge and Center bars, and its boxes painted.

#include "acquisition/ui/calibr_geometry_panel.h"

#include "acquisition/camera_ini.h"
#include "acquisition/camera_protocol.h"
#include "acquisition/camera_state.h"
#include "acquisition/ui/calibr_form.h"
#include "tests/acquisition/scripted_lan_host.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace calidarix {
namespace {

class CalibrGeometryPanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetCameraState();
    ResetCalibrationCurve();
    ScanUnit.FrameWidth = 256;
    ScanUnit.Edge[0] = 10;
    ScanUnit.Center[0] = 100;
    ScanUnit.Sectors = 8;
    form = std::make_unique<TCalibrForm>();
    form->ShowError = [](const QString &text) { ADD_FAILURE() << text.toStdString(); };
    form->Ask = [](const QString &) { return true; };
    form->UpDateScreen();
    form->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    form.reset();
    ResetCameraState();
    ResetCalibrationCurve();
  }
  void ShowGeo(bool on) {
    form->ShowGeoCB->setChecked(on);
    QApplication::processEvents();
  }
  TCalibrGeometryPanel &Geo() { return *form->GeomPanel; }

  std::unique_ptr<TCalibrForm> form;
};

TEST_F(CalibrGeometryPanelTest, ShowGeoPutsThePreviewInPlaceOfTheChartAndBack) {
  EXPECT_TRUE(form->ShowGeoCB->isEnabled());
  EXPECT_EQ(form->ShowGeoCB->text(), "ShowGeo");
  EXPECT_FALSE(form->ShowGeoCB->isChecked());
  EXPECT_FALSE(Geo().isVisible());
  EXPECT_TRUE(form->CalChart->isVisible());

  ShowGeo(true);
  EXPECT_TRUE(Geo().isVisible());
  EXPECT_TRUE(Geo().LPB->isVisible());
  EXPECT_TRUE(Geo().RPB->isVisible());
  EXPECT_TRUE(Geo().LockCenterCB->isChecked());
  EXPECT_TRUE(Geo().LockEdgeCB->isChecked());
  EXPECT_FALSE(form->CalChart->isVisible());
  EXPECT_FALSE(form->ChartSB->isVisible());
  // The bars start from the frame width and the geometry the form was created with.
  EXPECT_EQ(Geo().BLeftSB->maximum(), 128);
  EXPECT_EQ(Geo().BLeftSB->value(), 64);
  EXPECT_EQ(Geo().BRightSB->value(), 64);
  EXPECT_EQ(Geo().LeftSB->value(), 245);
  EXPECT_EQ(Geo().RightSB->value(), 245);
  EXPECT_EQ(Geo().CentSB->value(), 155);

  ShowGeo(false);
  EXPECT_FALSE(Geo().isVisible());
  EXPECT_TRUE(form->CalChart->isVisible());
  EXPECT_TRUE(form->ChartSB->isVisible());
}

TEST_F(CalibrGeometryPanelTest, PreviewBarsMoveTheLinkedBarsAndTheFormsEdgeAndCenter) {
  ShowGeo(true);
  struct Case {
    const char *bar;
    int position;
    const char *follower; // the preview bar that follows, with its position
    int followerPosition;
    int edge; // the form's bars afterwards
    int center;
  };
  const Case cases[] = {
      {"RightSB", 200, "LeftSB", 200, 55, 100},  {"LeftSB", 30, "RightSB", 30, 225, 100},
      {"CentSB", 55, "CentSB", 55, 225, 200},    {"BLeftSB", 100, "BRightSB", 28, 225, 200},
      {"BRightSB", 120, "BLeftSB", 8, 225, 200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bar);
    Geo().findChild<QScrollBar *>(QString::fromLatin1(c.bar))->setValue(c.position);
    QApplication::processEvents();
    EXPECT_EQ(Geo().findChild<QScrollBar *>(QString::fromLatin1(c.follower))->value(), c.followerPosition);
    EXPECT_EQ(form->EdgeSB->value(), c.edge);
    EXPECT_EQ(form->CenterSB->value(), c.center);
    EXPECT_EQ(ScanUnit.Edge[0], c.edge);
    EXPECT_EQ(ScanUnit.Center[0], c.center);
  }

  // Unlocked, the side bars go their own ways and leave the form's Edge alone (and disabled).
  Geo().LockEdgeCB->setChecked(false);
  EXPECT_FALSE(form->EdgeSB->isEnabled());
  Geo().LeftSB->setValue(100);
  EXPECT_EQ(Geo().RightSB->value(), 30);
  EXPECT_EQ(form->EdgeSB->value(), 225);
  // Only the lock gives the Edge bar back: hidden and shown again, the preview leaves it disabled and
  // without its value.
  ShowGeo(false);
  EXPECT_FALSE(form->EdgeSB->isEnabled());
  EXPECT_TRUE(form->findChild<QLabel *>(QStringLiteral("EdgeValueLabel"))->text().isEmpty());
  ShowGeo(true);
  EXPECT_FALSE(form->EdgeSB->isEnabled());
  // Locking again brings the right bar to the left one, whose edge the form's Edge bar takes, and gives
  // the Edge bar back.
  Geo().LockEdgeCB->setChecked(true);
  EXPECT_EQ(Geo().RightSB->value(), 100);
  EXPECT_TRUE(form->EdgeSB->isEnabled());
  EXPECT_EQ(form->EdgeSB->value(), 155);
  EXPECT_EQ(ScanUnit.Edge[0], 155);
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("EdgeValueLabel"))->text(), "155");

  // Unlocked, the bottom bars too.
  Geo().LockCenterCB->setChecked(false);
  Geo().BLeftSB->setValue(50);
  EXPECT_EQ(Geo().BRightSB->value(), 120);
  Geo().LockCenterCB->setChecked(true);
  EXPECT_EQ(Geo().BRightSB->value(), 78);
}

// The form's Edge and Center bars move the preview whether it is shown or not; without the edge lock
// the left bar alone follows the Edge.
TEST_F(CalibrGeometryPanelTest, FormBarsMoveThePreviewShownOrHidden) {
  form->EdgeSB->setValue(40);
  form->CenterSB->setValue(60);
  EXPECT_EQ(Geo().LeftSB->value(), 215);
  EXPECT_EQ(Geo().RightSB->value(), 215);
  EXPECT_EQ(Geo().CentSB->value(), 195);

  ShowGeo(true);
  form->EdgeSB->setValue(50);
  form->CenterSB->setValue(70);
  EXPECT_EQ(Geo().LeftSB->value(), 205);
  EXPECT_EQ(Geo().RightSB->value(), 205);
  EXPECT_EQ(Geo().CentSB->value(), 185);
  EXPECT_EQ(ScanUnit.Edge[0], 50);

  Geo().LockEdgeCB->setChecked(false);
  form->EdgeSB->setValue(90);
  form->CenterSB->setValue(90);
  EXPECT_EQ(Geo().LeftSB->value(), 165);
  EXPECT_EQ(Geo().RightSB->value(), 205);
  EXPECT_EQ(Geo().CentSB->value(), 165);
}

// The form's refresh sets its Edge and Center bars as a hand would: with the preview shown and locked,
// the preview's bars follow values that came from elsewhere (the set-up file, the camera).
TEST_F(CalibrGeometryPanelTest, TheRefreshMovesThePreviewWithTheFormsBars) {
  ShowGeo(true);
  form->EdgeSB->setValue(40);
  ASSERT_EQ(Geo().LeftSB->value(), 215);
  ScanUnit.Edge[0] = 100;
  ScanUnit.Center[0] = 60;
  form->RefCB->click(); // "Ref.Pnt." refreshes the form
  EXPECT_EQ(form->EdgeSB->value(), 100);
  EXPECT_EQ(Geo().LeftSB->value(), 155);
  EXPECT_EQ(Geo().RightSB->value(), 155);
  EXPECT_EQ(Geo().CentSB->value(), 195);
}

// The edge the locked side bars stand for is the one the camera gets and the set-up file keeps: Edge 10,
// the lock cleared, the left bar moved to 100 (and, in a second round, the right one after it), the
// lock checked again, the form closed with AutoSave.
TEST_F(CalibrGeometryPanelTest, RelockingTheEdgeStoresTheEdgeOfTheSideBars) {
  test::TempDir dir;
  test::WriteText(dir.file("Calidarix.ini"), "[SETUP]\nCameraNo=7\nEdge=10\n");
  form->FIniFile = std::make_unique<IniFile>(dir.file("Calidarix.ini"));
  for (const bool rightToo : {false, true}) {
    SCOPED_TRACE(rightToo ? "both side bars moved" : "the left bar moved");
    form->show();
    form->EdgeSB->setValue(10);
    ShowGeo(true);
    ASSERT_EQ(Geo().LeftSB->value(), 245);
    Geo().LockEdgeCB->setChecked(false);
    Geo().LeftSB->setValue(100);
    if (rightToo)
      Geo().RightSB->setValue(100);
    EXPECT_EQ(ScanUnit.Edge[0], 10);
    Geo().LockEdgeCB->setChecked(true);
    EXPECT_EQ(Geo().LeftSB->value(), 100);
    EXPECT_EQ(Geo().RightSB->value(), 100);
    EXPECT_EQ(form->EdgeSB->value(), 155);
    EXPECT_EQ(ScanUnit.Edge[0], 155);
    form->close();
    EXPECT_EQ(IniFile(dir.file("Calidarix.ini")).ReadInteger(kSetupSection, "Edge", -1), 155);
  }
}

// Pixels in the preview's grey (0x808080) and in pure red.
std::pair<int, int> GreyAndRedPixels(const QImage &image) {
  int grey = 0;
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      grey += c.red() == 0x80 && c.green() == 0x80 && c.blue() == 0x80;
      red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
    }
  return {grey, red};
}

TEST_F(CalibrGeometryPanelTest, BoxesShowTheSectorLinesGreyAndTheMirrorPathRed) {
  ShowGeo(true);
  for (TGeometryBox *box : {Geo().LPB, Geo().RPB}) {
    SCOPED_TRACE(box->objectName().toStdString());
    ASSERT_GT(box->height(), 40);
    const auto [grey, red] = GreyAndRedPixels(box->grab().toImage());
    // Eight sectors: five boundaries in a box (one may lie on its outer border), each the box's
    // height less the pixels where the red path crosses it.
    EXPECT_GE(grey, 4 * (box->height() - 3));
    EXPECT_GT(red, box->width() / 2);
  }
  if (const char *folder = std::getenv("CALIDARIX_SCREENSHOT_DIR"))
    form->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/calibr_form_geometry.png"));

  // Fewer sectors, fewer lines; none below two sectors, while the path stays.
  const int eight = GreyAndRedPixels(Geo().LPB->grab().toImage()).first;
  form->SectorsSE->setValue(4);
  EXPECT_LT(GreyAndRedPixels(Geo().LPB->grab().toImage()).first, eight);
  Geo().SetSectors(1);
  const auto [grey, red] = GreyAndRedPixels(Geo().LPB->grab().toImage());
  EXPECT_EQ(grey, 0);
  EXPECT_GT(red, 0);
}

// A drag of the bar's handle by the mouse, `dx` pixels along it.
void DragHandle(QScrollBar *bar, int dx) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal)
    option.state |= QStyle::State_Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  option.upsideDown = bar->invertedAppearance();
  const QPoint from =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  for (int step = 1; step <= 4; ++step)
    QTest::mouseMove(bar, from + QPoint(dx * step / 4, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

// The preview's bars stand for the Edge and Center the form holds, whether the preview is shown or not
// while they come: loaded from the set-up file, read from the camera, or dragged. Shown afterwards, its
// side bars are at the Edge, and clearing and checking "Lock edge" keeps it: the camera and the file
// get that Edge, not the one from before.
class CalibrGeometryPanelEdge : public CalibrGeometryPanelTest {
protected:
  void SetUp() override {
    CalibrGeometryPanelTest::SetUp();
    ScanUnit.CameraInterfaceType = CamIfLan2;
    ScanUnit.CameraIP = "127.0.0.1";
    form->FExchange.SetLanHost(&host);
    form->FIniFile = std::make_unique<IniFile>(File());
    form->ShowError = [this](const QString &text) { errors << text; };
  }
  std::filesystem::path File() const { return dir.file("Calidarix.ini"); }
  // The camera's parameter block with this edge and centre, as it answers Read over the network.
  static std::vector<std::uint8_t> ParameterReply(std::int32_t edge, std::int32_t center) {
    TScanUnit camera;
    camera.CameraNo = 7;
    camera.ScanWidth = 320;
    camera.ScanHeight = 120;
    camera.Sectors = 8;
    camera.Edge[0] = edge;
    camera.Center[0] = center;
    const TCommandBlock block = BuildParameterBlock(camera, {1, 2, 3, 4, 5, 6}, 256);
    std::vector<std::uint8_t> reply(block.begin() + 2, block.end());
    reply.resize(80, 0);
    return reply;
  }

  test::TempDir dir;
  test::FakeLanHost host;
  QStringList errors;
};

TEST_F(CalibrGeometryPanelEdge, ThePreviewFollowsTheFormsEdgeShownOrHidden) {
  struct Source {
    const char *what;
    std::function<void()> act;
  };
  const Source sources[] = {
      {"loaded from the set-up file",
       [this] {
         test::WriteText(File(), "[SETUP]\nCameraNo=7\nSectors=8\nEdge=70\nCenter=30\n");
         form->LoadParams();
         form->UpDateAll();
       }},
      {"read from the camera",
       [this] {
         host.firstReplies = {test::LiveReply({1, 2, 3, 4, 5, 6}), ParameterReply(70, 30)};
         form->USBConnectSB->click();
         ASSERT_TRUE(form->USBConnectSB->isChecked());
         form->ReadBtn->click();
         EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
       }},
      {"dragged",
       [this] {
         DragHandle(form->EdgeSB, -40);
         DragHandle(form->CenterSB, 40);
       }},
  };
  for (const bool shown : {false, true})
    for (const Source &source : sources) {
      SCOPED_TRACE(std::string(source.what) + (shown ? ", the preview shown" : ", the preview hidden"));
      host.link.reset();
      test::WriteText(File(), "[SETUP]\nCameraNo=7\nSectors=8\nEdge=100\nCenter=50\n");
      form->LoadParams();
      form->UpDateAll();
      ShowGeo(shown);
      ASSERT_EQ(ScanUnit.Edge[0], 100);
      source.act();
      // Connect unchecks AutoSave (and so does the closing that lets the camera go): the closing
      // below is to save.
      form->AutoSaveCB->setChecked(true);
      const int edge = form->EdgeSB->value();
      const int center = form->CenterSB->value();
      EXPECT_NE(edge, 100);
      EXPECT_NE(center, 50);
      EXPECT_EQ(ScanUnit.Edge[0], edge);
      EXPECT_EQ(ScanUnit.Center[0], center);
      ShowGeo(true);
      EXPECT_EQ(Geo().LeftSB->value(), 255 - edge);
      EXPECT_EQ(Geo().RightSB->value(), 255 - edge);
      EXPECT_EQ(Geo().CentSB->value(), 255 - center);
      QTest::mouseClick(Geo().LockEdgeCB, Qt::LeftButton);
      ASSERT_FALSE(Geo().LockEdgeCB->isChecked());
      QTest::mouseClick(Geo().LockEdgeCB, Qt::LeftButton);
      ASSERT_TRUE(Geo().LockEdgeCB->isChecked());
      EXPECT_EQ(form->EdgeSB->value(), edge);
      EXPECT_EQ(ScanUnit.Edge[0], edge);
      form->close();
      const IniFile file(File());
      EXPECT_EQ(file.ReadInteger(kSetupSection, "Edge", -1), edge);
      EXPECT_EQ(file.ReadInteger(kSetupSection, "Center", -1), center);
      ShowGeo(false);
      form->show();
      QApplication::processEvents();
    }
}

} // namespace
} // namespace calidarix
