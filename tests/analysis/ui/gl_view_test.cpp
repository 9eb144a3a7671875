// The 3-D view on a real OpenGL context (Mesa under Xvfb): pictures read back from the view's frame
// buffer and checked pixel by pixel, the context set-up for the driver at hand, keys, mouse, the timer
// and frame saving. ctest runs this suite three times: with the driver's own versions and with Mesa told
// to offer OpenGL 2.0 / GLSL 1.10 and OpenGL 2.1 / GLSL 1.20.

#include "analysis/ui/gl_view.h"

#include "analysis/view3d_shaders.h"
#include "tests/support/test_support.h"
#include "tests/support/thermogram_fixture.h"
#include "tests/support/window_manager.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace calidarix {
namespace {

using A = TViewAction;

constexpr TRGB kColour{200, 120, 40};

class GLViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetThermogramGlobals();
    CurrentDTV = std::make_unique<TDTV>();
    Frame(9, 9, [](int, int) { return 32768; });
    view = std::make_unique<TGLview>();
    GLview = view.get();
    view->ShowMessage = [this](const QString &text) { messages << text; };
    view->resize(160, 120);
    view->show();
    ASSERT_TRUE(WaitFor([this] { return view->GLReady(); })) << "no OpenGL context on this display";
    // Painting "now" paints only a window that is on the screen.
    ASSERT_TRUE(WaitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    view->DTVchanged();
    // The pictures are compared exactly: no light, no turning.
    view->Action(A::aLighting)->setChecked(false);
    view->ApplySwitches(A::aLighting);
  }
  void TearDown() override {
    view.reset();
    GLview = nullptr;
    CurrentDTV.reset();
    ResetThermogramGlobals();
  }

  // A frame with pixel(x, y) and a palette of one colour; with the window shown, the mesh follows.
  void Frame(int w, int h, const std::function<int(int, int)> &pixel) {
    TDTV &t = *CurrentDTV;
    t.ResetHeader();
    test::SetFrame(t, w, h, pixel);
    t.FPalette.fill(kColour);
    t.PalBottom = 0;
    t.PalTop = 255;
    if (view)
      view->DTVchanged();
  }

  bool WaitFor(const std::function<bool()> &done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  QImage Picture() { return view->RenderPicture(); }
  static QRgb Rgb(const TRGB &c) { return qRgb(c.R, c.G, c.B); }
  static QRgb Centre(const QImage &image) { return image.pixel(image.width() / 2, image.height() / 2); }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    view->setFocus();
    QTest::keyClick(view.get(), static_cast<Qt::Key>(key), modifiers);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &e);
  }

  std::unique_ptr<TGLview> view;
  QStringList messages;
};

TEST_F(GLViewTest, TheContextMatchesTheDriversShadingLanguage) {
  EXPECT_TRUE(view->GLInfoText.startsWith(QStringLiteral("OpenGL version: ")));
  const QByteArray glsl = qgetenv("MESA_GLSL_VERSION_OVERRIDE");
  if (glsl == "110") {
    // GLSL 1.10 reads as 11 (or, where the driver names no version at all, 0): the view runs on the
    // fixed pipeline, "Shader for GLSL 1.1+" or not.
    EXPECT_LT(view->GLSLVersion, kMinShaderVersion);
    if (view->GLSLVersion == 0) {
      EXPECT_TRUE(view->GLInfoText.endsWith(QStringLiteral(" no GLSL supported")));
    }
    EXPECT_FALSE(view->ShadersReady());
    EXPECT_TRUE(view->Action(A::aShaderForGLSL11)->isChecked());
  } else if (glsl == "120") {
    EXPECT_EQ(view->GLSLVersion, 12);
    EXPECT_TRUE(view->ShadersReady());
  } else {
    EXPECT_GE(view->GLSLVersion, kMinShaderVersion);
    EXPECT_TRUE(view->ShadersReady());
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
  // A second set-up keeps the context and builds the programs again.
  view->Refresh();
  EXPECT_TRUE(view->GLReady());
  EXPECT_EQ(view->ShadersReady(), view->GLSLVersion >= kMinShaderVersion);
}

TEST_F(GLViewTest, AQuadShowsItsPaletteColourAndAnEmptyPixelShowsTheBackground) {
  // The camera looks at the origin, where the surface of level 32768 lies after its half-unit drop.
  EXPECT_EQ(Centre(Picture()), Rgb(kColour));
  // A pixel of raw 0 hides the quads around it, although the fixed pipeline would draw them in their
  // colours (without blending) and the empty pixel itself is black in the colour array.
  Frame(9, 9, [](int x, int y) { return x == 4 && y == 4 ? 0 : 32768; });
  const QImage hidden = Picture();
  EXPECT_EQ(Centre(hidden), qRgb(0, 0, 0));
  int coloured = 0;
  for (int y = 0; y < hidden.height(); ++y)
    for (int x = 0; x < hidden.width(); ++x)
      coloured += hidden.pixel(x, y) == Rgb(kColour);
  EXPECT_GT(coloured, hidden.width() * hidden.height() / 10) << "the rest of the surface stays";
}

TEST_F(GLViewTest, TheColourShaderHidesTransparentVertices) {
  if (!view->ShadersReady())
    GTEST_SKIP() << "this driver runs without shaders (GLSL " << view->GLSLVersion << ")";
  view->Action(A::aTransparency)->trigger();
  // Without the shader a transparent vertex is drawn (blending is off): its colour shows.
  EXPECT_EQ(Centre(Picture()), Rgb(kColour));
  Key(Qt::Key_F9); // "aUseShader"
  ASSERT_TRUE(view->ColorProgramInUse());
  EXPECT_EQ(Centre(Picture()), qRgb(0, 0, 0)) << "alpha 0.5 is below the shader's 0.9";
  view->Action(A::aTransparency)->trigger();
  EXPECT_EQ(Centre(Picture()), Rgb(kColour));
  // A new show starts with the shader off, as its action's check mark then says.
  view->Action(A::aTransparency)->trigger();
  ASSERT_EQ(Centre(Picture()), qRgb(0, 0, 0));
  view->hide();
  view->show();
  ASSERT_TRUE(WaitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
  view->ApplySwitches(A::aLighting); // the reset of the view switched the light on
  EXPECT_FALSE(view->Action(A::aUseShader)->isChecked());
  EXPECT_FALSE(view->ColorProgramInUse());
  EXPECT_EQ(Centre(Picture()), Rgb(kColour));
}

TEST_F(GLViewTest, AShaderThatCannotBeBuiltLeavesTheFixedPipelineWithOneMessage) {
  if (view->GLSLVersion < kMinShaderVersion)
    GTEST_SKIP() << "no shaders on this driver";
  view->ColorShaderText = QByteArrayLiteral("#version 110\r\nvoid main() { this is not a shader }\r\n");
  view->Refresh();
  view->ApplySwitches(A::aLighting); // the reset of the view switched the light on
  EXPECT_FALSE(view->ShadersReady());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("colour shader"))) << messages[0].toStdString();
  view->Refresh();
  view->ApplySwitches(A::aLighting);
  EXPECT_EQ(messages.size(), 1) << "told once";
  Key(Qt::Key_F9);
  EXPECT_FALSE(view->ColorProgramInUse());
  EXPECT_EQ(Centre(Picture()), Rgb(kColour)) << "the fixed pipeline still draws";
}

TEST_F(GLViewTest, StereoFromTheCentreShowsTwoEqualHalves) {
  view->resize(200, 100);
  view->Action(A::a3Dstereo)->trigger();
  view->State.StereoSeparation = 0.1f;
  const auto halves = [](const QImage &image) {
    const int half = image.width() / 2;
    return std::pair{image.copy(0, 0, half, image.height()), image.copy(half, 0, half, image.height())};
  };
  // From a distance the two eyes stand apart, so the halves differ...
  const auto apart = halves(Picture());
  EXPECT_NE(apart.first, apart.second);
  // ...and from the centre both see the same.
  Key(Qt::Key_O, Qt::ControlModifier | Qt::AltModifier); // "a0pos": the eye at the centre
  ASSERT_EQ(view->State.ViewDistance, 0.0f);
  const auto centre = halves(Picture());
  EXPECT_EQ(centre.first, centre.second);
  bool anything = false;
  for (int y = 0; y < centre.first.height() && !anything; ++y)
    for (int x = 0; x < centre.first.width() && !anything; ++x)
      anything = centre.first.pixel(x, y) != qRgb(0, 0, 0);
  EXPECT_TRUE(anything) << "the surface is in sight";
}

TEST_F(GLViewTest, TheGridShowsLinesAndTheStatusShowsText) {
  const QImage filled = Picture();
  view->Action(A::aGridOnly)->trigger();
  const QImage grid = Picture();
  int coloured = 0, colouredGrid = 0;
  for (int y = 0; y < grid.height(); ++y)
    for (int x = 0; x < grid.width(); ++x) {
      coloured += filled.pixel(x, y) != qRgb(0, 0, 0);
      colouredGrid += grid.pixel(x, y) != qRgb(0, 0, 0);
    }
  EXPECT_GT(colouredGrid, 0);
  EXPECT_LT(colouredGrid, coloured / 2) << "lines cover less than the filled surface";

  view->Action(A::aGridOnly)->trigger();
  view->Action(A::aShowStatus)->trigger();
  const QImage status = Picture();
  int changed = 0;
  for (int y = status.height() - 20; y < status.height(); ++y)
    for (int x = 0; x < status.width(); ++x)
      changed += status.pixel(x, y) != filled.pixel(x, y);
  EXPECT_GT(changed, 20) << "the first status line at the bottom";
}

TEST_F(GLViewTest, KeysRunTheirCommandsBeforeTheViewKeys) {
  Key(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(view->Action(A::aShowStatus)->isChecked());
  EXPECT_FALSE(view->Action(A::aScalingDynamic)->isChecked());
  // The hidden sequence reveals "Save Every Frame" and its menu entry.
  EXPECT_FALSE(view->Action(A::SaveEveryFrame)->isVisible());
  for (int key : {Qt::Key_W, Qt::Key_H, Qt::Key_A, Qt::Key_R, Qt::Key_F})
    Key(key);
  EXPECT_TRUE(view->Action(A::SaveEveryFrame)->isVisible());
  EXPECT_EQ(messages, QStringList{QStringLiteral("Here we are in ServiceMode")});
  // Arrows turn the model and stop the turning animation.
  Key(Qt::Key_D);
  ASSERT_TRUE(view->Action(A::aDynamic)->isChecked());
  const float spin = view->State.SpinAngle;
  Key(Qt::Key_Right);
  EXPECT_FLOAT_EQ(view->State.SpinAngle, spin + 1.0f);
  EXPECT_FALSE(view->Action(A::aDynamic)->isChecked());
  // Tab is the temperature read-out's key, not a focus move; outside the box mode it stays off.
  Key(Qt::Key_Tab);
  EXPECT_FALSE(view->Action(A::aTemperatureSample)->isChecked());
  // Esc closes the window and asks running animations to stop.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(view->State.AbortRequested);
}

TEST_F(GLViewTest, TheMouseTurnsTheModelAndTheTimerAnimatesIt) {
  const float spin = view->State.SpinAngle, tilt = view->State.TiltAngle;
  Mouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, QPoint(70, 45), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, QPoint(70, 45), Qt::LeftButton, Qt::NoButton);
  EXPECT_FLOAT_EQ(view->State.SpinAngle, spin + 20.0f);
  EXPECT_FLOAT_EQ(view->State.TiltAngle, tilt - 5.0f);
  EXPECT_FALSE(view->State.RotateDragging);

  const int paints = view->PaintCount();
  const float turned = view->State.SpinAngle;
  Key(Qt::Key_D); // "Dynamic"
  EXPECT_TRUE(
      WaitFor([&] { return view->State.SpinAngle > turned + 0.5f && view->PaintCount() > paints + 1; }));
}

TEST_F(GLViewTest, TheSurfaceBendsIntoAProjectionOverPaintedSteps) {
  TDTV &t = *CurrentDTV;
  t.FScanReconstructed = true;
  t.FHeader.HorzExtent = 180 * 120;
  t.FHeader.VertExtent = 180 * 60;
  t.FHeader.Elevation = 180 * 30;
  view->DTVchanged();
  const int paints = view->PaintCount();
  Key(Qt::Key_3, Qt::ControlModifier); // "Sphere"
  EXPECT_EQ(view->State.ProjectionKind, 2);
  EXPECT_GE(view->PaintCount(), paints + 49);
  EXPECT_NEAR(
      std::hypot(view->State.MeshVertices[0], view->State.MeshVertices[1], view->State.MeshVertices[2]),
      1.0 + 0.5 * 32768.0 / 65535.0, 1e-4)
      << "on the sphere, raised by its relief";
}

// A thermogram replaced while the view is hidden leaves the mesh of the one before until the next
// change; bending that mesh bends the heights it was built from, not the new frame read by the old
// mesh's sampling.
TEST_F(GLViewTest, AProjectionBendsTheHeightsTheMeshWasBuiltFrom) {
  const auto angles = [](TDTV &t) {
    t.FScanReconstructed = true;
    t.FHeader.HorzExtent = 180 * 120;
    t.FHeader.VertExtent = 180 * 60;
    t.FHeader.Elevation = 180 * 30;
  };
  angles(*CurrentDTV);
  view->DTVchanged();
  ASSERT_EQ(view->State.MeshCols * view->State.MeshRows, 81);
  view->hide();
  Frame(2, 2, [](int, int) { return 65535; });
  angles(*CurrentDTV);
  view->show();
  ASSERT_TRUE(WaitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
  Key(Qt::Key_3, Qt::ControlModifier); // "Sphere"
  ASSERT_EQ(view->State.MeshVertices.size(), 3u * 81);
  EXPECT_NEAR(
      std::hypot(view->State.MeshVertices[0], view->State.MeshVertices[1], view->State.MeshVertices[2]),
      1.0 + 0.5 * 32768.0 / 65535.0, 1e-4)
      << "raised by the mesh's own height";
}

TEST_F(GLViewTest, EveryFrameIsSavedUntilAFileCannotBeWritten) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QString chosen = folder.path();
  view->ChooseFramesFolder = [&](const QString &) { return chosen; };
  Key(Qt::Key_F2); // works before the sequence reveals its menu entry
  ASSERT_TRUE(view->State.SaveEveryFrameOn);
  view->FormPaint();
  view->FormPaint();
  const QImage first(QDir(folder.path()).filePath(QStringLiteral("frame_00000.jpg")));
  ASSERT_FALSE(first.isNull()) << QDir(folder.path()).entryList().join(QLatin1Char(32)).toStdString()
                               << view->State.SaveEveryFrameOn << " " << view->PaintCount() << " "
                               << view->State.SaveFramesFolder.toStdString();
  EXPECT_EQ(first.size(), view->size());
  const QRgb centre = Centre(first);
  EXPECT_NEAR(qRed(centre), kColour.R, 8) << "the saved frame is the picture just drawn";
  EXPECT_NEAR(qGreen(centre), kColour.G, 8);
  EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("frame_00001.jpg"))));

  // Off and on again into a folder that is not there: the number goes on, the first paint stops saving
  // and says so once.
  Key(Qt::Key_F2);
  chosen = QDir(folder.path()).filePath(QStringLiteral("missing"));
  Key(Qt::Key_F2);
  const int number = view->State.SavedFrameNo;
  ASSERT_TRUE(messages.isEmpty());
  view->FormPaint();
  EXPECT_FALSE(view->State.SaveEveryFrameOn);
  EXPECT_FALSE(view->Action(A::SaveEveryFrame)->isChecked());
  EXPECT_EQ(view->State.SavedFrameNo, number);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Save Every Frame stopped: ")))
      << messages[0].toStdString();
  view->FormPaint();
  EXPECT_TRUE(view->isVisible()) << "the view goes on";
  EXPECT_EQ(messages.size(), 1);
}

// F5 sets the fixed light's check mark and paints nothing; the next frame places the light by it.
TEST_F(GLViewTest, TheFixedLightTakesEffectAtTheNextFrame) {
  Key(Qt::Key_L); // the light on again
  ASSERT_TRUE(view->Action(A::aLighting)->isChecked());
  // A frame places the light after drawing, for the frames that follow it.
  Picture();
  const QRgb moving = Centre(Picture());
  const int paints = view->PaintCount();
  Key(Qt::Key_F5);
  EXPECT_TRUE(view->Action(A::aFixedLight)->isChecked());
  EXPECT_EQ(view->PaintCount(), paints);
  Picture();
  EXPECT_NE(Centre(Picture()), moving) << "the light now comes from the eye";
}

// The wheel steps the field of view by one degree a notch (five with Ctrl); a wheel that reports parts
// of a notch steps once they make a whole one, and a wheel turned horizontal by Shift counts the same.
TEST_F(GLViewTest, TheWheelStepsOncePerNotch) {
  struct Turn {
    QPoint angle;
    Qt::KeyboardModifiers modifiers;
    float fieldOfView; // after this turn
  };
  const Turn turns[] = {
      {{0, 120}, Qt::NoModifier, 29.0f},    {{0, 240}, Qt::NoModifier, 27.0f},
      {{0, 60}, Qt::NoModifier, 27.0f},     {{0, 60}, Qt::NoModifier, 26.0f},
      {{0, -40}, Qt::NoModifier, 26.0f},    {{0, -40}, Qt::NoModifier, 26.0f},
      {{0, -40}, Qt::NoModifier, 27.0f},    {{0, -120}, Qt::ControlModifier, 32.0f},
      {{120, 0}, Qt::ShiftModifier, 31.0f},
  };
  ASSERT_EQ(view->State.FieldOfView, 30.0f);
  int n = 0;
  for (const Turn &t : turns) {
    SCOPED_TRACE(testing::Message() << "turn " << n++);
    const QPointF at(80, 60);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), t.angle, Qt::NoButton, t.modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    EXPECT_EQ(view->State.FieldOfView, t.fieldOfView);
  }
}

// Fly mode puts the eye at the centre and the look point before it, and the next frame shows the view
// from there at once: the camera is applied at every frame, not only when the window is resized.
TEST_F(GLViewTest, FlyModeLooksFromTheCentreAtOnce) {
  Key(Qt::Key_Backspace, Qt::AltModifier);
  ASSERT_TRUE(view->Action(A::aFlyMode)->isChecked());
  EXPECT_EQ(view->State.EyePoint, (TVec3{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(view->State.LookPoint, (TVec3{-3.5f, -3.5f, -7.0f}));
  // The model is moved to the look point, so the surface's middle lies in the middle of the picture.
  EXPECT_EQ(Centre(Picture()), Rgb(kColour));
}

// The stereo pair is drawn for the screen only: while frames are saved it adds no file and leaves the
// numbering where the single view will go on from.
TEST_F(GLViewTest, TheStereoPairSavesNoFrame) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  view->ChooseFramesFolder = [&](const QString &) { return folder.path(); };
  view->setFocus();
  QTest::keyClick(view.get(), Qt::Key_F2);
  ASSERT_TRUE(view->State.SaveEveryFrameOn);
  view->Action(A::a3Dstereo)->trigger();
  ASSERT_TRUE(view->Action(A::a3Dstereo)->isChecked());
  view->FormPaint();
  view->FormPaint();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty())
      << QDir(folder.path()).entryList(QDir::Files).join(QLatin1Char(32)).toStdString();
  EXPECT_EQ(view->State.SavedFrameNo, 0);
  view->Action(A::a3Dstereo)->trigger();
  view->FormPaint();
  EXPECT_TRUE(QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("frame_00000.jpg"))));
}

// A double click on the driver list hides it and takes the border away; leaving full screen (F11 or Esc)
// and closing the window give the sizeable border back.
TEST_F(GLViewTest, LeavingFullScreenOrClosingGivesTheBorderBack) {
  enum class Way { F11, Esc, Close };
  for (const Way way : {Way::F11, Way::Esc, Way::Close}) {
    SCOPED_TRACE(static_cast<int>(way));
    view->show();
    ASSERT_TRUE(WaitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    view->Action(A::aPrint)->trigger();
    ASSERT_TRUE(view->Memo1->isVisible());
    QTest::mouseDClick(view->Memo1->viewport(), Qt::LeftButton);
    ASSERT_FALSE(view->Memo1->isVisible());
    ASSERT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_TRUE(WaitFor([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    view->activateWindow();
    view->setFocus();
    if (way == Way::Close) {
      view->close();
      EXPECT_FALSE(view->isVisible());
    } else {
      QTest::keyClick(view.get(), Qt::Key_F11);
      ASSERT_TRUE(view->isFullScreen());
      QTest::keyClick(view.get(), way == Way::F11 ? Qt::Key_F11 : Qt::Key_Escape);
      EXPECT_FALSE(view->isFullScreen());
      EXPECT_TRUE(view->isVisible());
      EXPECT_EQ(view->size(), QSize(640, way == Way::F11 ? 360 : 480));
    }
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::FramelessWindowHint)) << "the border can be dragged again";
  }
}

TEST_F(GLViewTest, FullScreenTheVertexLimitAndTheDriverList) {
  Key(Qt::Key_F11);
  EXPECT_TRUE(view->isFullScreen());
  Key(Qt::Key_Escape); // only leaves full screen
  EXPECT_FALSE(view->isFullScreen());
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(view->State.AbortRequested);
  EXPECT_EQ(view->size(), QSize(640, 480));

  Frame(640, 480, [](int x, int y) { return 20000 + 10 * x + y; });
  EXPECT_EQ(view->State.MeshCols, 320) << "the default limit samples every second pixel";
  view->Action(A::a1M)->trigger();
  EXPECT_EQ(view->State.VertexLimit, 1048576);
  EXPECT_EQ(view->State.MeshCols, 640);
  EXPECT_TRUE(view->Action(A::a1M)->isChecked());
  EXPECT_FALSE(view->Action(A::a256k)->isChecked()) << "one limit at a time";

  view->Action(A::aPrint)->trigger();
  EXPECT_TRUE(view->Memo1->isVisible());
  EXPECT_TRUE(view->Memo1->toPlainText().contains(QStringLiteral("Mesa")));
}

// The view under a real window manager, which carries out the requests to change its state.
class GLViewUnderAWindowManager : public GLViewTest {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    GLViewTest::SetUp();
  }

  // Waits until `holds` is true and still is once the window manager has had time to answer.
  static bool Settles(const std::function<bool()> &holds) {
    if (!QTest::qWaitFor(holds, 10000))
      return false;
    QTest::qWait(300);
    return QTest::qWaitFor(holds, 10000);
  }
};

// The states the view is told it has, in order.
class WindowStates : public QObject {
public:
  std::vector<Qt::WindowStates> Seen;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::WindowStateChange)
      Seen.push_back(static_cast<QWidget *>(watched)->windowState());
    return false;
  }
};

// The window manager's maximise makes the view full screen: the whole screen, no border.
TEST_F(GLViewUnderAWindowManager, MaximisingMakesTheViewFullScreen) {
  view->activateWindow();
  view->windowHandle()->setWindowStates(Qt::WindowMaximized);
  EXPECT_TRUE(
      Settles([this] { return view->isFullScreen() && view->geometry() == view->screen()->geometry(); }));
  view->activateWindow();
  QTest::keyClick(view.get(), Qt::Key_F11);
  EXPECT_TRUE(Settles([this] { return !view->isFullScreen() && view->size() == QSize(640, 360); }));
}

// A restore that the window manager carries out (asked by its key or a pager) leaves the view full
// screen; F11, the view's own way out, leaves full screen.
TEST_F(GLViewUnderAWindowManager, TheWindowManagersRestoreLeavesTheViewFullScreen) {
  view->activateWindow();
  QTest::keyClick(view.get(), Qt::Key_F11);
  ASSERT_TRUE(Settles([this] {
    return view->isFullScreen() && view->windowHandle()->windowStates().testFlag(Qt::WindowFullScreen);
  }));
  WindowStates states;
  view->installEventFilter(&states);
  view->windowHandle()->setWindowStates(Qt::WindowNoState);
  ASSERT_TRUE(QTest::qWaitFor(
      [&states] {
        return std::any_of(states.Seen.begin(), states.Seen.end(),
                           [](Qt::WindowStates s) { return !s.testFlag(Qt::WindowFullScreen); });
      },
      10000))
      << "the window manager did not restore the view";
  EXPECT_TRUE(
      Settles([this] { return view->isFullScreen() && view->geometry() == view->screen()->geometry(); }));
  view->removeEventFilter(&states);

  view->activateWindow();
  QTest::keyClick(view.get(), Qt::Key_F11);
  EXPECT_TRUE(Settles([this] { return !view->isFullScreen() && view->size() == QSize(640, 360); }));
}

// "Save Every Frame" asks for its folder first and saves from the first paint after the dialog closed:
// the view goes on turning behind the dialog, and none of those paints writes a frame anywhere. Ok takes
// the folder typed, Esc and closing the dialog keep drive D's, and a second command while the dialog is
// open changes nothing.
TEST_F(GLViewUnderAWindowManager, SavingEveryFrameStartsOnceItsFolderIsChosen) {
  QTemporaryDir driveD, typed;
  ASSERT_TRUE(driveD.isValid() && typed.isValid());
  const test::ScopedEnv drive("CALIDARIX_DRIVE_D", driveD.path().toStdString());
  const auto files = [&] {
    return QDir(driveD.path()).entryList(QDir::Files) + QDir(typed.path()).entryList(QDir::Files);
  };
  enum class Ending { Ok, Esc, Close };
  struct Case {
    const char *name;
    Ending ending;
    bool secondCommand;
    QString folder; // where the frames go
  };
  const Case cases[] = {
      {"Ok", Ending::Ok, false, typed.path()},
      {"Esc", Ending::Esc, false, driveD.path()},
      {"closed", Ending::Close, false, driveD.path()},
      {"second command, Ok", Ending::Ok, true, typed.path()},
  };
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D); // "Dynamic": the view paints all the time
  ASSERT_TRUE(view->Action(A::aDynamic)->isChecked());

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The dialog lives only while the command waits for it.
    QPointer<QFileDialog> dialog;
    bool dialogShown = false;
    const QStringList before = files();
    int paintsBehind = 0, otherDialogs = 0;
    bool savingBehind = true, checkedBehind = true;
    QStringList writtenBehind;
    // Run inside the dialog's own event loop, as the user acts while it is open.
    QTimer::singleShot(0, view.get(), [&] {
      if (!QTest::qWaitFor(
              [&] { return dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); }, 10000))
        return;
      dialogShown = true;
      if (!QTest::qWaitForWindowActive(dialog)) {
        ADD_FAILURE() << "the dialog never became active";
        dialog->reject();
        return;
      }
      const int paints = view->PaintCount();
      // The paints counted are checked once the dialog has closed.
      (void)QTest::qWaitFor([&] { return view->PaintCount() >= paints + 10; }, 10000);
      if (c.secondCommand) {
        // A dialog that the second command opened would hold it until closed: it is counted and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
          if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != dialog) {
            ++otherDialogs;
            modal->close();
          }
        });
        closer.start(100);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        view->Action(A::SaveEveryFrame)->trigger();
        QTest::qWait(200);
      }
      paintsBehind = view->PaintCount() - paints;
      savingBehind = view->State.SaveEveryFrameOn;
      checkedBehind = view->Action(A::SaveEveryFrame)->isChecked();
      writtenBehind = files();
      QWidget *focused = QApplication::focusWidget();
      switch (c.ending) {
      case Ending::Ok:
        if (!qobject_cast<QLineEdit *>(focused)) {
          ADD_FAILURE() << "the folder's entry has no keyboard";
          dialog->reject();
          break;
        }
        QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused, typed.path());
        QTest::keyClick(focused, Qt::Key_Return);
        break;
      case Ending::Esc:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
      case Ending::Close:
        dialog->close();
        break;
      }
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(dialogShown) << "no folder dialog";
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    EXPECT_GE(paintsBehind, 10) << "the view went on painting behind the dialog";
    EXPECT_EQ(writtenBehind.join(QLatin1Char(' ')).toStdString(),
              before.join(QLatin1Char(' ')).toStdString());
    EXPECT_FALSE(savingBehind);
    EXPECT_FALSE(checkedBehind);
    EXPECT_EQ(otherDialogs, 0);

    ASSERT_TRUE(view->State.SaveEveryFrameOn);
    EXPECT_TRUE(view->Action(A::SaveEveryFrame)->isChecked());
    EXPECT_EQ(QFileInfo(view->State.SaveFramesFolder).canonicalFilePath(),
              QFileInfo(c.folder).canonicalFilePath());
    const int number = view->State.SavedFrameNo;
    const QString next =
        QDir(c.folder).filePath(QStringLiteral("frame_%1.jpg").arg(number, 5, 10, QLatin1Char('0')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(next); }, 10000)) << next.toStdString();

    // Off again: the animation goes on and writes nothing more.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_FALSE(view->State.SaveEveryFrameOn);
    const QStringList written = files();
    const int paints = view->PaintCount();
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->PaintCount() >= paints + 5; }, 10000));
    EXPECT_EQ(files(), written);
  }

  // The frames saved are the pictures drawn: a still view saved once is read back to its pixels.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_D);
  ASSERT_FALSE(view->Action(A::aDynamic)->isChecked());
  view->ChooseFramesFolder = [&](const QString &) { return typed.path(); };
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
  ASSERT_TRUE(view->State.SaveEveryFrameOn);
  const int number = view->State.SavedFrameNo;
  view->FormPaint();
  const QImage drawn = Picture();
  const QImage saved(
      QDir(typed.path()).filePath(QStringLiteral("frame_%1.jpg").arg(number, 5, 10, QLatin1Char('0'))));
  ASSERT_FALSE(saved.isNull());
  ASSERT_EQ(saved.size(), drawn.size());
  // JPEG keeps the picture but not each pixel (its colours are stored at half the resolution, so a sharp
  // edge bleeds): close on the whole, and far off only at a few pixels of an edge. A picture upside down
  // or of another moment is far off in thousands.
  double total = 0.0;
  int far = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb a = drawn.pixel(x, y), b = saved.pixel(x, y);
      const int d = std::max(
          {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
      total += d;
      far += d > 48 ? 1 : 0;
    }
  EXPECT_LT(total / (drawn.width() * drawn.height()), 2.0);
  EXPECT_LE(far, drawn.width() * drawn.height() / 100);
}

} // namespace
} // namespace calidarix
