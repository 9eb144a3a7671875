// Save As: the thermogram shown written under a name the user chooses. A film keeps the frames chosen
// in the film save dialog (or the frame shown, as a single thermogram); a single thermogram carries the
// recorded voice comment along. Reached through the save with a comment, so the comment typed there is
// part of what is saved.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "acquisition/video_capture.h"
#include "mainwindow/file_list.h"
#include "mainwindow/partial_film.h"
#include "mainwindow/save_as.h"
#include "mainwindow/save_file_types.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/datetime.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace calidarix {

namespace {

// Cancelling is no failure to report.
IoResult Cancelled() {
  return IoResult::Error(QString());
}

// The frame shown, as a single thermogram, dated as the frame was.
IoResult SaveShownFrame(TDTV &dtv, const QString &chosen) {
  const QString source = dtv.FFileName;
  const QDateTime sourceTime = QFileInfo(source).lastModified();
  const int frameCount = dtv.FHeader.FrameCount;
  const int frame = dtv.FFrameIndex;
  const double interval = dtv.FHeader.FrameInterval;
  const QString target = SaveTargetFile(chosen);
  IoResult written = dtv.SaveDTV(target);
  if (written)
    SetFileModificationTime(target, KeptFramesFileTime(sourceTime, frameCount, frame, interval));
  return written;
}

} // namespace

IoResult TCalidarix::SaveDTVAs() {
  if (!CurrentDTV)
    return IoResult::Error(QStringLiteral("There is no thermogram to save"));
  // The thermogram shown is what is written after the dialogs: nothing that comes while they are open
  // (the camera's frames, a file asked for by the database program, a film's playback) may replace it.
  const TBusyJob hold(*this, QStringLiteral("Save As"), TJobView::Live);
  TDTV &dtv = *CurrentDTV;
  const bool scanning = AcquisitionRunning();

  SaveDialogRequest &request = DTVSaveDialog;
  if (dtv.FFileName.isEmpty()) {
    SaveNameCamera camera;
    camera.InterfaceType = ScanUnit.CameraInterfaceType;
    camera.ScanRunning = scanning;
    request.Folder = FSaveDirectory;
    request.FileName = NextFreeSaveName(FSaveDirectory, FSaveNameBase, camera);
  } else {
    request.Folder = QFileInfo(dtv.FFileName).absolutePath();
    request.FileName = QFileInfo(dtv.FFileName).fileName();
  }
  const bool film = dtv.FHeader.FrameCount > 1 && !scanning;
  // Thermogram data goes under a ".dtv" name, whatever extension the name proposed or typed had.
  const SaveDialogAnswer answer = FDialogs->SaveFile(this, request);
  const QString chosen =
      answer.FileName.isEmpty()
          ? QString()
          : MatchSaveNameToType(answer.FileName, request.Filter, answer.FilterIndex).FileName;

  IoResult result = Cancelled();
  // A recording that a single thermogram failed to carry along, because the thermogram or the move
  // could not be written, stays for another try into another folder.
  bool keepRecording = false;
  if (film) {
    std::optional<QString> newFilm;
    const std::optional<TFramesChoice> choice =
        chosen.isEmpty() ? std::nullopt
                         : FDialogs->ChooseFilmFrames(this, dtv.FHeader.FrameCount, dtv.FFrameIndex,
                                                      TReversedRange::TakeFirst);
    if (choice) {
      const TFrameSelection selection =
          SelectFilmFrames(*choice, dtv.FHeader.FrameCount, dtv.FFrameIndex, TReversedRange::TakeFirst);
      if (!selection.Ok()) {
        result = IoResult::Error(selection.Error);
      } else if (choice->Option == TFramesOption::Current) {
        result = SaveShownFrame(dtv, chosen);
      } else {
        const TPartialFilmResult saved =
            WritePartialFilm(TPartialFilmRequest{dtv.FFileName, chosen, selection.Frames, dtv.CommentText()});
        result = saved.Result;
        if (saved.Result)
          newFilm = saved.FileName;
      }
    }
    // The view shows frame 1 of the new film, or of the file named after a cancel, a failure or the
    // frame shown saved alone.
    ChangeDTVToFile(newFilm.value_or(dtv.FFileName));
  } else if (!chosen.isEmpty()) {
    FSaveNameBase = SaveNameBaseOf(chosen);
    const int cameraType = ScanUnit.CameraInterfaceType;
    if (scanning) {
      // The live picture carries the camera's identity and body temperature; a thermogram from a file
      // keeps its own.
      const int cameraNo = ScanUnit.CameraNo;
      dtv.FHeader.ModelHigh = static_cast<std::uint8_t>((cameraNo / 100) & 0xFF);
      dtv.FHeader.ModelLow = static_cast<std::uint8_t>((cameraNo % 100) & 0xFF);
      dtv.FHeader.CameraTemp = static_cast<float>(ScanUnit.CameraTemperature);
    }
    const QString target = SaveTargetFile(chosen);
    if (scanning && (cameraType == 64 || cameraType == 257) && BandDTV35 && BandDTV812) {
      result = WriteTwoBandFilm(*BandDTV35, *BandDTV812, target);
      if (result)
        dtv.FFileName = target;
    } else {
      result = dtv.SaveDTV(target);
    }
    if (result) {
      FSaveDirectory = QDir::cleanPath(QFileInfo(target).absolutePath());
      // The video frame of the moment beside it (".jpg" for camera 1002, else ".bmp"; JPEG data).
      if (ScanRequests.VideoOn.Get()) {
        const QString suffix = ScanUnit.CameraNo == 1002 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
        const QFileInfo info(target);
        const QString frameFile = info.path() + QLatin1Char('/') + info.completeBaseName() + suffix;
        if (const IoResult frame = SaveVideoFrameJPEG(frameFile); !frame && logger)
          logger->AppendLine(QStringLiteral("Video frame not saved: ") + frame.message);
      }
      result = MoveVoiceComment(RecordedVoiceComment(), target);
    }
    keepRecording = !result;
    // The thermogram is now the saved file: the window names the file it acts on (Del, stepping).
    ShowFileLabels();
  }

  if (scanning)
    FOpenDirectory = FSaveDirectory;
  if (!dtv.FFileName.isEmpty())
    UpDateFilesList(QFileInfo(dtv.FFileName).absolutePath());
  // A recording that was not carried along, after a cancel or with a film, belongs to no thermogram.
  if (const QString recording = RecordedVoiceComment();
      !keepRecording && !recording.isEmpty() && QFileInfo::exists(recording))
    QFile::remove(recording);
  if (result && UserLogOn())
    logger->AppendLine(QStringLiteral("DTV saved:") + dtv.FFileName);
  if (!result && !result.message.isEmpty() && logger)
    logger->AppendLine(QStringLiteral("DTV not saved: ") + result.message);
  QApplication::beep();
  return result;
}

} // namespace calidarix
