// The one entry through which a thermogram file is read: reader by extension, load options,
// companion files, and the demo image for a missing file.

#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "thermogram/formats/bitmap_file.h"
#include "thermogram/formats/dtv_format.h"
#include "thermogram/tdtv.h"
#include "thermogram/temperature_limits.h"
#include "thermogram/thermogram_globals.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

namespace calidarix {

namespace {

// The lower-case extension of a file name without its dot; empty when the name has none.
QString LowerExtension(const QString &fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The companion of an image (".abc" overlay, ".wav" voice note), found whatever its case. A film
// held open for a run keeps what its first frame found.
QString KeptOrFoundCompanion(CompanionFiles &companions, const QString &fileName,
                             std::string_view extension) {
  DtvFilmReadSession::OpenFilm *const film = DtvFilmReadSession::For(fileName);
  if (film) {
    for (const auto &[kept, name] : film->Companions) {
      if (kept == extension) {
        return name;
      }
    }
  }
  const auto found =
      companions.Find(std::filesystem::path(QFile::encodeName(fileName).toStdString()), extension);
  const QString name = found ? QFile::decodeName(QByteArray::fromStdString(found->string())) : QString();
  if (film) {
    film->Companions.emplace_back(std::string(extension), name);
  }
  return name;
}

// The fixed level shifts every thermogram loaded while it is on; a file whose rule the shift would
// overflow is shown as it is, and the log says why.
void ApplyFixedLevelShift(TDTV &dtv) {
  if (FixedLevelShift && !ShiftTemperatureRule(dtv.FHeader, FixedLevel)) {
    ThermogramLog(
        QStringLiteral("The fixed level %1 would overflow the temperature rule of \"%2\"; it is shown "
                       "without the shift")
            .arg(QString::fromStdString(FloatToText(FixedLevel)), dtv.FFileName));
  }
}

} // namespace

IoResult TDTV::LoadFromFile(const QString &fileName, int frame) {
  return LoadFromFile(TFileRead{fileName, frame});
}

IoResult TDTV::LoadFromFile(const TFileRead &request) {
  // A film held open for a run is there for the whole run.
  const bool heldOpen = DtvFilmReadSession::For(request.FileName) != nullptr;
  const QFileInfo info(request.FileName);
  if (!heldOpen && (!info.exists() || info.isDir())) {
    MakeDemoImage();
    FRotateAngle = request.RotateAngle.value_or(FRotateAngle);
    FAppendPos = TPoint{0, 0};
    FCountedFrames = 0;
    if (request.LookAgain) {
      FCompanions.Forget();
    }
    ApplyFixedLevelShift(*this);
    return IoResult::Ok();
  }
  // A file that asks for more memory than there is (a reader's frame, or a rotation of it) is not
  // loaded; it never ends the program.
  return WithoutAllocationFailure(QStringLiteral("the frame of \"%1\"").arg(request.FileName),
                                  [&] { return LoadExistingFile(request); });
}

bool TDTV::HoldsFile(const QString &fileName) const {
  return !FFileName.isEmpty() && SameFile(QtFileSystemPath(FFileName), QtFileSystemPath(fileName));
}

IoResult TDTV::LoadExistingFile(const TFileRead &request) {
  const QString &fileName = request.FileName;
  const int frame = request.Frame;
  // The readers take their statistics with the mark the new picture has; a read that fails leaves the
  // thermogram as it was, mark included.
  const bool noData = FZeroIsNoData;
  FZeroIsNoData = request.ZeroIsNoData || (noData && HoldsFile(fileName));
  bool taken = false;
  const auto keepMark = qScopeGuard([&] {
    if (!taken)
      FZeroIsNoData = noData;
  });

  const QString extension = LowerExtension(fileName);
  IoResult read = IoResult::Error(QStringLiteral("no reader for this file type"));
  if (extension == QLatin1String("dtv")) {
    read = LoadDTV(fileName, frame);
  } else if (extension == QLatin1String("img")) {
    read = LoadIMG(fileName, frame);
  } else if (extension == QLatin1String("sit")) {
    read = LoadSIT(fileName, frame);
  } else if (extension == QLatin1String("ti4")) {
    read = LoadTI4(fileName, frame);
  } else if (extension == QLatin1String("ser")) {
    read = LoadSER(fileName, frame);
  } else if (extension == QLatin1String("bmp")) {
    read = LoadBMP(fileName);
  } else if (extension == QLatin1String("bmt")) {
    read = LoadBMT(fileName);
  } else if (extension == QLatin1String("is2")) {
    read = LoadIS2(fileName);
  } else if (extension == QLatin1String("jpg")) {
    read = LoadRadiometricJPG(fileName);
  } else if (extension == QLatin1String("png")) {
    read = LoadPNG(fileName);
  } else if (extension == QLatin1String("dat")) {
    read = LoadDAT(fileName, frame);
  }
  // Without a new frame the load options must not run again over the frame already shown, so the
  // thermogram stays exactly as it was.
  if (!read) {
    return IoResult::Error(QStringLiteral("\"%1\" not loaded: %2").arg(fileName, read.message));
  }
  taken = true;
  // The thermogram holds the frame read now, and is known by where it came from.
  FFileName = fileName;
  FFrameIndex = frame;
  FRotateAngle = request.RotateAngle.value_or(FRotateAngle);
  FAppendPos = TPoint{0, 0};
  if (extension != QLatin1String("dtv")) {
    FCountedFrames = 0; // only a film's reader knows of frames it cannot find
  }
  if (request.LookAgain) {
    FCompanions.Forget();
  }
  if (request.ZeroIsNoData && !FZeroIsNoData) {
    // The .dtv reader decides the mark by the file it replaces; a panorama read as such keeps its
    // uncovered pixels out of the figures all the same.
    FZeroIsNoData = true;
    UpdateStatistics();
  }
  ClearCorrectionFlags(); // the pixels as the file holds them

  FFileDate = FileDosDateTime(fileName).value_or(kDosDateTime2000);
  const TRect whole{0, 0, FHeader.Width - 1, FHeader.Height - 1};
  if (FFlipAfterLoad) {
    FlipRect(whole);
  }
  if (FMirrorAfterLoad) {
    MirrorRect(whole);
  }
  if (FRotateAfterLoad) {
    RotateByAngle(FRotateAngle);
  }
  if (FStampCameraTemp) {
    // The camera temperature as a small square in the top-left corner, clipped to the frame.
    FCameraTemp = FFrameRec.CameraTemp;
    const std::uint16_t v = RoundToUInt16Clamped((FCameraTemp - FHeader.Offset) / FHeader.Scale);
    const int w = FHeader.Width;
    const int lastRow = std::min(19, FHeader.Height - 1);
    const int lastColumn = std::min(19, w - 1);
    for (int y = 4; y <= lastRow; ++y) {
      for (int x = 4; x <= lastColumn; ++x) {
        FRaw[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = v;
      }
    }
  }
  if (FRangeLocked && !SetTemperatureRange(false, LockMin, LockMax)) {
    ThermogramLog(QStringLiteral("Locked range %1 .. %2 is not valid; kept as it was")
                      .arg(QString::fromStdString(FloatToText(LockMin)))
                      .arg(QString::fromStdString(FloatToText(LockMax))));
  }
  ApplyFixedLevelShift(*this);

  FOverlay = QImage();
  if (extension != QLatin1String("abc")) {
    const QString overlayName = KeptOrFoundCompanion(FCompanions, fileName, ".abc");
    if (!overlayName.isEmpty()) {
      // A Windows bitmap, as the overlay always was: no other picture format is decoded from a
      // companion file.
      const QImage overlay = ReadCheckedBitmap(overlayName).Picture;
      if (overlay.isNull()) {
        // A broken companion must not keep the thermogram itself from opening.
        ThermogramLog(QStringLiteral("Overlay picture \"%1\" could not be read; ignored").arg(overlayName));
      } else {
        FOverlay = overlay.convertToFormat(QImage::Format_RGB888);
      }
    }
  }
  FHasVoiceNote = !KeptOrFoundCompanion(FCompanions, fileName, ".wav").isEmpty();
  if (FShowIsolines) {
    BuildIsotherms();
  }
  return IoResult::Ok();
}

} // namespace calidarix
