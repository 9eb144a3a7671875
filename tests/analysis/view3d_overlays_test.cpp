#include "analysis/view3d_overlays.h"

#include "analysis/view3d_matrices.h"
#include "analysis/view3d_shaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace calidarix {
namespace {

TEST(View3DOverlaysTest, StatusLinesSitAtOddMultiplesOfThePitch) {
  TView3DState s;
  s.MeshCols = 320;
  s.MeshRows = 240;
  s.MeshMegabytes = 2.9296875f;
  s.FramesPerSecond = 59.8765;
  s.SpinAngle = -90.5f; // halves round to even
  s.TiltAngle = 30.5f;
  TStatusContext context;
  context.Lighting = true;
  context.Colour = true;
  context.Transparency = true;
  const std::vector<TStatusLine> lines = StatusOverlayLines(s, context);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].Pitch, 1);
  EXPECT_EQ(lines[0].Text, QStringLiteral("vrtx# 76800 (2.93 Mb) ;FPS_59.88"));
  EXPECT_EQ(lines[1].Pitch, 3);
  EXPECT_EQ(lines[1].Text, QStringLiteral("FOV 30"));
  EXPECT_EQ(lines[2].Pitch, 5);
  EXPECT_EQ(lines[2].Text, QStringLiteral("(-90° ; 30°) (0° ; 0°)"));
  EXPECT_EQ(lines[3].Text, QStringLiteral("Lighting On"));
  EXPECT_EQ(lines[4].Pitch, 13);
  EXPECT_EQ(lines[4].Text, QStringLiteral("Color On"));
  EXPECT_EQ(lines[5].Pitch, 15);

  context.FlyMode = true;
  context.BoxMode = true;
  context.GLInfoText = QStringLiteral("OpenGL version: 2.1");
  const std::vector<TStatusLine> fly = StatusOverlayLines(s, context);
  EXPECT_EQ(fly[0].Text, QStringLiteral("OpenGL version: 2.1 BoxSide 512 ;FPS_59.88 ; dstnc 7.00"));
  EXPECT_EQ(fly[4].Text, QStringLiteral("FlyRate 0.00 "));
  EXPECT_EQ(fly[5].Pitch, 11);
  EXPECT_EQ(fly[6].Text, QStringLiteral("Look@ 0.00, 0.00, 0.00"));
}

TEST(View3DOverlaysTest, ReadOutTexts) {
  EXPECT_EQ(SampleLabelText(25.368), QStringLiteral("25.37°"));
  EXPECT_EQ(TemperatureSampleText(25.37, 12.5, -3.0), QStringLiteral("25.37°@(12.5°;-3.0°)"));
  EXPECT_EQ(SavedFrameFileName(QStringLiteral("/tmp/frames"), 42),
            QStringLiteral("/tmp/frames/frame_00042.jpg"));
  EXPECT_EQ(SavedFrameFileName(QStringLiteral("/tmp/"), 0), QStringLiteral("/tmp/frame_00000.jpg"));
}

TEST(View3DOverlaysTest, ModelPointsMapBackToPanoramaPixels) {
  TView3DState s;
  // 360 x 90 degrees over 360 x 90 pixels: one degree per pixel; the lower edge 45 degrees down.
  s.BoxRadPerPixelH = std::numbers::pi / 180;
  s.BoxRadPerPixelV = std::numbers::pi / 180;
  const double vx = 90 * 180, elevation = 45 * 180;
  const auto ahead = ModelPointSource({-1.0, 0.0, 0.0}, s, 360, vx, elevation);
  EXPECT_NEAR(ahead[0], 180.0, 1e-9);
  EXPECT_NEAR(ahead[1], 45.0, 1e-9);
  const auto up = ModelPointSource({-1.0, 0.0, 1.0}, s, 360, vx, elevation);
  EXPECT_NEAR(up[1], 0.0, 1e-9); // 45 degrees up: the top row
  EXPECT_TRUE(SourceOnFrame(ahead, 360, 90));
  EXPECT_FALSE(SourceOnFrame({360.0, 10.0}, 360, 90));
  // The read-out names the direction of the model point itself, arctan2(y, x) and the elevation; the
  // box's drawing leaves its faces turned by half a turn in the model, so straight ahead reads 180.
  struct Direction {
    std::array<double, 3> p;
    double azimuth;
    double elevation;
  };
  for (const Direction &d :
       {Direction{{-1.0, 0.2, 0.0}, 168.69006752597977, 0.0}, Direction{{-1.0, 0.0, 0.0}, 180.0, 0.0},
        Direction{{1.0, 0.0, 0.0}, 0.0, 0.0}, Direction{{-1.0, 1.0, 0.0}, 135.0, 0.0},
        Direction{{0.0, -1.0, 0.0}, -90.0, 0.0}, Direction{{-1.0, 0.0, 1.0}, 180.0, 45.0}}) {
    const auto direction = ModelPointDirection(d.p);
    EXPECT_NEAR(direction[0], d.azimuth, 1e-9) << d.p[0] << " " << d.p[1] << " " << d.p[2];
    EXPECT_NEAR(direction[1], d.elevation, 1e-9) << d.p[0] << " " << d.p[1] << " " << d.p[2];
  }

  // Before the box mode ran the pixel sizes are 0: the position is not finite and is never on the frame.
  TView3DState before;
  EXPECT_FALSE(SourceOnFrame(ModelPointSource({-1.0, 0.0, 0.0}, before, 360, vx, elevation), 360, 90));
  EXPECT_FALSE(SourceOnFrame({std::numeric_limits<double>::quiet_NaN(), 1.0}, 360, 90));
}

TEST(View3DOverlaysTest, SamplesOnTheWindowOnly) {
  struct Case {
    std::array<double, 3> window;
    bool on;
  };
  const Case cases[] = {{{0.0, 0.0, 0.0}, true},     {{639.9, 479.9, 1.0}, true},
                        {{640.0, 10.0, 0.5}, false}, {{-0.1, 10.0, 0.5}, false},
                        {{10.0, 10.0, 1.01}, false}, {{10.0, 10.0, -0.01}, false}};
  for (const Case &c : cases)
    EXPECT_EQ(SampleOnWindow(c.window, 640, 480), c.on)
        << c.window[0] << " " << c.window[1] << " " << c.window[2];
}

TEST(View3DMatricesTest, TheStartCameraSeesTheOriginInTheMiddle) {
  const TMat4 projection =
      MultiplyMat4(PerspectiveMat4(30.0, 640.0 / 480.0, 0.1, 15.0),
                   LookAtMat4({7.0f, 0.0f, 3.5f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}));
  const TViewport viewport{0, 0, 640, 480};
  const auto centre = ProjectToWindow({0.0, 0.0, 0.0}, IdentityMat4(), projection, viewport);
  ASSERT_TRUE(centre);
  EXPECT_NEAR((*centre)[0], 320.0, 1e-9);
  EXPECT_NEAR((*centre)[1], 240.0, 1e-9);
  EXPECT_GT((*centre)[2], 0.0);
  EXPECT_LT((*centre)[2], 1.0);
  // Up in the model is up on the screen; looking along -x, +y is to the right.
  EXPECT_GT((*ProjectToWindow({0.0, 0.0, 1.0}, IdentityMat4(), projection, viewport))[1], 240.0);
  EXPECT_GT((*ProjectToWindow({0.0, 1.0, 0.0}, IdentityMat4(), projection, viewport))[0], 320.0);

  const auto back = UnProjectFromWindow(*centre, IdentityMat4(), projection, viewport);
  ASSERT_TRUE(back);
  for (double v : *back)
    EXPECT_NEAR(v, 0.0, 1e-9);
  EXPECT_FALSE(InvertMat4(TMat4{}).has_value());
}

// The keys and the wheel do not limit the field of view: at 0 the projection stays the identity, as
// gluPerspective leaves it, rather than a matrix of infinities that shows nothing.
TEST(View3DMatricesTest, APerspectiveWithoutAngleWidthOrDepthIsTheIdentity) {
  struct Case {
    double fov, aspect, zNear, zFar;
  };
  for (const Case c :
       {Case{0.0, 4.0 / 3.0, 0.1, 15.0}, Case{30.0, 0.0, 0.1, 15.0}, Case{30.0, 1.0, 2.0, 2.0}})
    EXPECT_EQ(PerspectiveMat4(c.fov, c.aspect, c.zNear, c.zFar), IdentityMat4())
        << c.fov << " " << c.aspect << " " << c.zNear << " " << c.zFar;
  const TMat4 right = PerspectiveMat4(90.0, 2.0, 1.0, 3.0);
  EXPECT_NEAR(right[5], 1.0, 1e-15) << "cot 45 degrees";
  EXPECT_NEAR(right[0], 0.5, 1e-15);
  EXPECT_DOUBLE_EQ(right[10], -2.0);
  EXPECT_DOUBLE_EQ(right[14], -3.0);
  EXPECT_EQ(right[11], -1.0);
}

// Each eye of the stereo pair draws into its half of the window with the perspective of the whole
// window: a step sideways is drawn (w div 2) / w as long as the same step upwards, also for an odd w.
TEST(View3DMatricesTest, EachStereoEyeTakesItsHalfAndTheShapeOfTheWholeWindow) {
  for (const auto &[w, h] : {std::pair{201, 100}, std::pair{200, 100}, std::pair{641, 480}}) {
    for (const bool left : {true, false}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (left ? " left" : " right"));
      // From the centre both eyes look along +y with z up, so x is sideways and z upwards.
      const TStereoEye eye = StereoEye(left, w, h, 30.0, 0.1, 15.0, 0.0f, 0.1f);
      EXPECT_EQ(eye.Viewport, (TViewport{left ? 0 : w / 2, 0, w / 2, h}));
      const auto at = [&](double x, double z) {
        return *ProjectToWindow({x, 5.0, z}, IdentityMat4(), eye.Projection, eye.Viewport);
      };
      const auto centre = at(0.0, 0.0);
      const double sideways = at(1.0, 0.0)[0] - centre[0];
      const double upwards = at(0.0, 1.0)[1] - centre[1];
      ASSERT_GT(upwards, 0.0);
      EXPECT_NEAR(sideways / upwards, static_cast<double>(w / 2) / w, 1e-12);
    }
  }
}

TEST(View3DShadersTest, TheVersionComesFromTheFirstAndThirdCharacter) {
  EXPECT_EQ(GLSLVersionOf("1.10 Mesa 22.3.6"), 11);
  EXPECT_EQ(GLSLVersionOf("1.20"), 12);
  EXPECT_EQ(GLSLVersionOf("4.60 NVIDIA"), 46);
  EXPECT_EQ(GLSLVersionOf(""), 0);
  EXPECT_EQ(GLSLVersionOf("x.y"), 0);
  EXPECT_LT(GLSLVersionOf("1.10"), kMinShaderVersion) << "1.10 drivers run without shaders";
  for (const QByteArray &source : {ColorShaderSource(), PaletteShaderSource()}) {
    EXPECT_TRUE(source.startsWith("#version 110\r\n"));
    EXPECT_EQ(source.count("\r\n"), source.count("\n"));
  }
}

} // namespace
} // namespace calidarix
