// Setting up the 3-D view's context: the entry points, the fixed state, the shading language and the two
// fragment shaders, the palette textures and their uniforms; and releasing it all with the context.

#include "analysis/ui/gl_view.h"

#include "analysis/view3d_shaders.h"
#include "mainwindow/ui/logger_window.h"
#include "platform/numbers.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_0>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <QTimer>

#include <array>
#include <memory>

namespace calidarix {

namespace {

using A = TViewAction;

// The context the view asks for: OpenGL 2.0 with the fixed pipeline, RGBA, 24 depth bits, nothing else.
QSurfaceFormat ViewFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 0);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setAlphaBufferSize(8);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(0);
  return format;
}

// A null string from glGetString, for instance when the name is not supported, becomes an empty
// QString rather than a crash.
QString GLText(QOpenGLFunctions_2_0 &gl, GLenum name) {
  const auto *text = reinterpret_cast<const char *>(gl.glGetString(name));
  return text ? QString::fromLatin1(text) : QString();
}

// The 256 texels of a palette, alpha 255.
std::array<std::uint8_t, 1024> Texels(const TPaletteTable &palette) {
  // Texels are packed RGBA, four bytes per palette entry; entry 3, for example, fills bytes 12 to
  // 15.
  std::array<std::uint8_t, 1024> texels{};
  for (std::size_t i = 0; i < 256; ++i) {
    texels[4 * i] = palette[i].R;
    texels[4 * i + 1] = palette[i].G;
    texels[4 * i + 2] = palette[i].B;
    texels[4 * i + 3] = 255;
  }
  return texels;
}

} // namespace

bool TGLview::CreateContext() {
  // Context and surface stay local until both work, so a failed attempt leaves the members as they
  // were and the unique_ptrs free what was made.
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(ViewFormat());
  auto surface = std::make_unique<QOffscreenSurface>();
  if (context->create()) {
    // The surface takes the format the driver actually granted, not the one asked for, so
    // makeCurrent can pair the two.
    surface->setFormat(context->format());
    surface->create();
  }
  QOpenGLFunctions_2_0 *gl = nullptr;
  if (context->isValid() && surface->isValid() && context->makeCurrent(surface.get())) {
    gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(context.get());
    if (gl && !gl->initializeOpenGLFunctions())
      gl = nullptr;
  }
  if (!gl) {
    // No OpenGL 2.0 here: the window goes away and the next show tries again.
    LogLine(QStringLiteral("3-D view: this display offers no OpenGL 2.0 context"));
    return false;
  }
  FContext = std::move(context);
  FSurface = std::move(surface);
  FGL = gl;
  return true;
}

bool TGLview::MakeCurrent() {
  // FGL doubles as the sign that a context exists: ReleaseGL clears it, after which this returns
  // false without touching FContext.
  return FGL && FContext->makeCurrent(FSurface.get());
}

void TGLview::Refresh() {
  // A context is made only once; later calls reuse it. ResetView runs even when the context can't
  // be made current.
  if (!FGL && !CreateContext()) {
    // The hide is queued for after the current event, not done inside the call that is refreshing
    // the window.
    QTimer::singleShot(0, this, &QWidget::hide);
    return;
  }
  if (MakeCurrent())
    FormInit();
  ResetView(false);
}

void TGLview::FormInit() {
  QOpenGLFunctions_2_0 &gl = *FGL;
  GLint vertexTextures = 0, textureSize = 0;
  gl.glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &vertexTextures);
  gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
  LogLine(QStringLiteral("Max Texture Images in Vertex Shader %1").arg(vertexTextures));
  LogLine(QStringLiteral("Max Texture Size %1").arg(textureSize));
  // Size actions larger than the driver's limit are disabled. A limit of 2048 turns off only
  // a4096, and a failed query (0) turns off all four.
  for (auto [id, side] : {std::pair{A::a4096, 4096}, {A::a2048, 2048}, {A::a1024, 1024}, {A::a512, 512}})
    if (textureSize < side)
      Action(id)->setEnabled(false);

  FDriverInfo = GLText(gl, GL_RENDERER) + QLatin1Char('\n') + GLText(gl, GL_VENDOR) + QLatin1Char('\n') +
                GLText(gl, GL_VERSION) + QStringLiteral("\n\n") + GLText(gl, GL_EXTENSIONS);

  // The fixed state; ApplyDrawingState puts it back at every frame.
  FBlendOn = true;
  // Names are made only when missing, so a repeated FormInit keeps the same textures, and both
  // exist before UpdatePalette runs.
  if (!gl.glIsTexture(PaletteTexture))
    gl.glGenTextures(1, &PaletteTexture);
  if (!gl.glIsTexture(IsoTexture))
    gl.glGenTextures(1, &IsoTexture);

  LoadSources();
  UpdatePalette(false, false, true);
  if (UserLogOn())
    LogLine(QStringLiteral("Init"));
}

void TGLview::DeletePrograms() {
  if (!FGL)
    return;
  for (unsigned *program : {&ColorProgram, &PaletteProgram}) {
    if (*program == 0)
      continue;
    // The shaders were flagged for deletion at build time and go with their program.
    FGL->glDeleteProgram(*program);
    *program = 0;
  }
  // Zeroed programs mean "no shaders", which SetPaletteUniforms checks; the bypass location and
  // the colour flag are cleared with them so nothing older refers to a deleted program.
  LocColorBypass = -1;
  FUseColorProgram = false;
}

void TGLview::LoadSources() {
  QOpenGLFunctions_2_0 &gl = *FGL;
  GLInfoText = QStringLiteral("OpenGL version: ") + GLText(gl, GL_VERSION);
  LogLine(GLInfoText);
  const QString version = GLText(gl, GL_SHADING_LANGUAGE_VERSION);
  GLSLVersion = GLSLVersionOf(version.toLatin1());
  const QString text =
      version.isEmpty() ? QStringLiteral("no GLSL supported") : QStringLiteral("GLSL version: ") + version;
  GLInfoText += QLatin1Char(' ') + text;
  LogLine(text);

  // Programs of an earlier set-up go before new ones are made.
  DeletePrograms();
  if (GLSLVersion < kMinShaderVersion) {
    LogLine(QStringLiteral("Shaders won't be enabled"));
    return;
  }
  QString failure;
  auto build = [&](const QByteArray &source, const char *what) -> unsigned {
    // Fragment-only programs: each is compiled, linked and checked on its own, and returns 0 on
    // failure.
    const GLuint shader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    const char *text = source.constData();
    const GLint length = static_cast<GLint>(source.size());
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    std::array<char, 1000> log{};
    GLsizei logLength = 0;
    // The log is read whether or not compilation worked, up to 1000 characters including the
    // terminator; logLength is clamped at 0 before use.
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &logLength, log.data());
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, shader);
    gl.glLinkProgram(program);
    gl.glDeleteShader(shader);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (compiled == GL_TRUE && linked == GL_TRUE)
      return program;
    // Only the first failure is kept; both builds still run.
    if (failure.isEmpty())
      failure =
          QStringLiteral("The %1 shader could not be built: %2")
              .arg(QLatin1String(what), QString::fromLatin1(log.data(), std::max(0, logLength)).trimmed());
    gl.glDeleteProgram(program);
    return 0;
  };
  ColorProgram = build(ColorShaderText, "colour");
  PaletteProgram = build(PaletteShaderText, "palette");
  if (!failure.isEmpty()) {
    // One program missing means the view works without shaders, and says so once.
    DeletePrograms();
    LogLine(failure);
    LogLine(QStringLiteral("Shaders won't be enabled"));
    // The message box appears at most once for this view, and only when a ShowMessage handler is
    // set.
    if (!FShaderMessageShown && ShowMessage) {
      FShaderMessageShown = true;
      ShowMessage(failure);
    }
    return;
  }
  LocColorBypass = gl.glGetUniformLocation(ColorProgram, "isBypass");
  // New programs have new uniform locations, so the flag tells the next SetPaletteUniforms call to
  // fetch them again.
  FUniformsDirty = true;
}

void TGLview::UploadPaletteTextures(bool palette, bool iso) {
  if (!FGL || !CurrentDTV)
    return;
  QOpenGLFunctions_2_0 &gl = *FGL;
  if (UserLogOn())
    LogLine(QStringLiteral("Binding Palette"));
  // The palette goes to unit 1 and the iso palette to unit 2, matching the samplers lutPal = 1 and
  // lutIso = 2 set in SetPaletteUniforms.
  auto upload = [&](GLenum unit, GLuint texture, const TPaletteTable &table) {
    const auto texels = Texels(table);
    gl.glActiveTexture(unit);
    gl.glBindTexture(GL_TEXTURE_1D, texture);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  };
  if (palette)
    upload(GL_TEXTURE1, PaletteTexture, CurrentDTV->FPalette);
  if (iso)
    upload(GL_TEXTURE2, IsoTexture, CurrentDTV->FIsoPalette);
  // Unit 0 is left active because the Txtr sampler reads from it.
  gl.glActiveTexture(GL_TEXTURE0);
}

void TGLview::ReloadPaletteTextures(bool palette, bool iso) {
  QOpenGLFunctions_2_0 &gl = *FGL;
  if (UserLogOn())
    LogLine(QStringLiteral("Update Palette"));
  if (palette) {
    const auto texels = Texels(CurrentDTV->FPalette);
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_1D, PaletteTexture);
    // A reload switches the palette to nearest filtering for minification, while magnification
    // keeps the value set at upload; PaletteTextureFilters reads both back.
    gl.glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  }
  if (iso) {
    if (UserLogOn())
      LogLine(QStringLiteral("Update ISO Palette"));
    const auto texels = Texels(CurrentDTV->FIsoPalette);
    gl.glActiveTexture(GL_TEXTURE2);
    gl.glBindTexture(GL_TEXTURE_1D, IsoTexture);
    gl.glTexImage1D(GL_TEXTURE_1D, 0, GL_RGBA, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  }
  gl.glActiveTexture(GL_TEXTURE0);
}

std::array<int, 2> TGLview::PaletteTextureFilters() {
  std::array<int, 2> filters{};
  // Returns {0, 0} when there is no current context or no palette texture, otherwise {min filter,
  // mag filter}.
  if (!MakeCurrent() || PaletteTexture == 0)
    return filters;
  QOpenGLFunctions_2_0 &gl = *FGL;
  gl.glActiveTexture(GL_TEXTURE1);
  GLint bound = 0;
  // The unit's 1-D binding is saved and put back, so reading the filters changes nothing on unit
  // 1.
  gl.glGetIntegerv(GL_TEXTURE_BINDING_1D, &bound);
  gl.glBindTexture(GL_TEXTURE_1D, PaletteTexture);
  gl.glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &filters[0]);
  gl.glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &filters[1]);
  gl.glBindTexture(GL_TEXTURE_1D, static_cast<GLuint>(bound));
  gl.glActiveTexture(GL_TEXTURE0);
  return filters;
}

void TGLview::SetPaletteUniforms(bool wholeSteps) {
  // The flag is cleared first, so even an early return counts as done.
  FUniformsDirty = false;
  if (!FGL || !CurrentDTV || PaletteProgram == 0)
    return;
  QOpenGLFunctions_2_0 &gl = *FGL;
  const TDTV &dtv = *CurrentDTV;
  LocLutPal = gl.glGetUniformLocation(PaletteProgram, "lutPal");
  LocLutIso = gl.glGetUniformLocation(PaletteProgram, "lutIso");
  LocTxtr = gl.glGetUniformLocation(PaletteProgram, "Txtr");
  LocPalBeg = gl.glGetUniformLocation(PaletteProgram, "PalBeg");
  LocPalEnd = gl.glGetUniformLocation(PaletteProgram, "PalEnd");
  LocIsoBeg = gl.glGetUniformLocation(PaletteProgram, "IsoBeg");
  LocIsoEnd = gl.glGetUniformLocation(PaletteProgram, "IsoEnd");
  LocIsIso = gl.glGetUniformLocation(PaletteProgram, "isIso");
  LocPaletteBypass = gl.glGetUniformLocation(PaletteProgram, "isBypass");
  LocColorBypass = gl.glGetUniformLocation(ColorProgram, "isBypass");
  // glUniform sets values on the program in use, so the program in use is saved here and restored
  // at the end; a name the program lacks gives location -1, which GL ignores.
  GLint current = 0;
  gl.glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  gl.glUseProgram(PaletteProgram);
  gl.glUniform1i(LocLutPal, 1);
  gl.glUniform1i(LocLutIso, 2);
  gl.glUniform1i(LocTxtr, 0);
  // The palette window as whole palette steps (the box faces' levels are raw / 65535), or as bytes.
  const float palBeg = wholeSteps ? dtv.PalBottom / 256.0f : dtv.PalBottom / 255.0f;
  // Example with bottom 10 and top 20: whole steps give 10/256 = 0.0390625 and 20.99609375/256 ≈
  // 0.0820, and bytes give 10/255 ≈ 0.0392 and 20/255 ≈ 0.0784.
  const float palEnd = wholeSteps ? (dtv.PalTop + 0.99609375f) / 256.0f : dtv.PalTop / 255.0f;
  gl.glUniform1f(LocPalBeg, palBeg);
  gl.glUniform1f(LocPalEnd, palEnd);
  gl.glUniform1f(LocIsoBeg, dtv.IsoBottom / 255.0f);
  gl.glUniform1f(LocIsoEnd, dtv.IsoTop / 255.0f);
  gl.glUniform1i(LocIsIso, dtv.isIso ? 1 : 0);
  if (wholeSteps && UserLogOn()) {
    LogLine(QStringLiteral("Addresses Palette Limits  %1 %2 %3 %4")
                .arg(LocPalBeg)
                .arg(LocPalEnd)
                .arg(LocIsoBeg)
                .arg(LocIsoEnd));
    // The program's "%f": two decimals.
    const auto f = [](double v) { return QString::fromStdString(FixedText(v, 2)); };
    // The limits are logged as byte fractions whichever mode was used.
    LogLine(QStringLiteral("Update Palette Limits  %1 %2 %3 %4")
                .arg(f(dtv.PalBottom / 255.0), f(dtv.PalTop / 255.0), f(dtv.IsoBottom / 255.0),
                     f(dtv.IsoTop / 255.0)));
  }
  gl.glUseProgram(static_cast<GLuint>(current));
}

void TGLview::ReleaseGL() {
  // GL objects can only be deleted with their context current; if it can't be made current,
  // nothing is released.
  if (!MakeCurrent())
    return;
  DeletePrograms();
  for (unsigned *texture : {&PaletteTexture, &IsoTexture})
    if (*texture != 0) {
      FGL->glDeleteTextures(1, texture);
      *texture = 0;
    }
  if (GlobeList != 0) {
    FGL->glDeleteLists(GlobeList, 1);
    GlobeList = 0;
  }
  FFrameBuffer.reset();
  FContext->doneCurrent();
  // FGL goes last, so MakeCurrent fails from here on and the next Refresh builds a new context.
  FGL = nullptr;
}

void TGLview::ResetView(bool repaint) {
  ResetViewState(State, FBoxMode);
  // Lighting is off in box mode.
  FLightingOn = !FBoxMode;
  if (!repaint)
    return;
  // PanDragging is set only for this one FormPaint call and cleared straight after.
  State.PanDragging = true;
  FormPaint();
  State.PanDragging = false;
}

} // namespace calidarix
