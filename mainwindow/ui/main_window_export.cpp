// "Save Picture": the current thermogram as a picture for reports. A single image is written once; a
// film is exported frame by frame, each frame becoming the current thermogram in turn, as the user
// watches. The snapshot is built in memory, and the snapshot of the picture saved (of the last frame
// for a film) is left on the clipboard, whatever the picture's type, as the copy command leaves it.

#include "acquisition/scan_thread.h"
#include "mainwindow/bmp_writer.h"
#include "mainwindow/gif_picture.h"
#include "mainwindow/gif_writer.h"
#include "mainwindow/jpeg_writer.h"
#include "mainwindow/metro_report.h"
#include "mainwindow/picture_export.h"
#include "mainwindow/save_file_types.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/glyphs.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/view_texts.h"
#include "platform/datetime.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "thermogram/thermogram_globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScopeGuard>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>

namespace calidarix {

namespace {

QString AbsoluteFolderOf(const QString &fileName) {
  return QDir::cleanPath(QFileInfo(fileName).absolutePath());
}

void DrawGifBadge(QPainter &painter) {
  DrawBadgeGlyph(painter, QPoint(5, 5), Qt::black);
  DrawBadgeGlyph(painter, QPoint(4, 4), Qt::white);
}

// The pick file of metro mode, written beside the program.
TPickTrack ReadPickFile() {
  return ReadPickTrack(
      QFile::decodeName(QByteArray::fromStdString((ProgramDir() / "metropick.txt").string())));
}

// The frame's time of day in whole seconds, from the fraction of a day its time stamp gives.
int SecondsOfDay(const TDTV &dtv) {
  return RoundToInt32(TDTV::FrameDateTime(dtv.FFrameRec.TimeStamp) * 86400.0) % 86400;
}

} // namespace

void TCalidarix::PhotoPBPaint() {
  if (FExportState.CompanionPhoto.isNull()) {
    PhotoPB->Picture = QImage();
    return;
  }
  QImage picture = PhotoPB->NewPicture();
  {
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(picture.rect(), FExportState.CompanionPhoto);
  }
  PhotoPB->Picture = picture;
}

TMetroFrame TCalidarix::MetroReportFrame(TPickTrack &picks) {
  TMetroFrame frame;
  if (!CurrentDTV)
    return frame;
  TDTV &dtv = *CurrentDTV;
  // The frame's own figures, measured over all its pixels: the last area measured may be another
  // area, of another image.
  dtv.UpdateStatistics();
  const QTime time = QTime::fromMSecsSinceStartOfDay(SecondsOfDay(dtv) * 1000);
  frame.TimeText = LongTimeText(time);
  const std::optional<QDateTime> date = UnpackDosDateTime(dtv.FFileDate);
  frame.DateText = date ? ShortDateText(date->date()) : QString();
  frame.FrameIndex = dtv.FFrameIndex;
  frame.Pick = picks.PickFor(SecondsOfDay(dtv) * 1000);
  frame.MaxTemp = dtv.RawToTemperature(dtv.FRawMax);
  frame.MinTemp = dtv.RawToTemperature(dtv.FRawMin);
  frame.AvgTemp = dtv.RawToTemperature(dtv.FRawMean);
  return frame;
}

void TCalidarix::SaveBMPSBClick() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Save Picture")))
    return;
  // The export holds the window from its first dialog to its last box or frame written: the camera's
  // frames wait in the mailbox (and with them any save they ask for), a film playing stands still, and
  // another file asked for by the database program is opened afterwards. The view goes on showing the
  // frames exported.
  const TBusyJob hold(*this, QStringLiteral("the picture export"), TJobView::Live);
  TDTV &dtv = *CurrentDTV;

  SaveDialogRequest request;
  request.Title = QStringLiteral("Save Picture");
  request.Filter = PictureFilter();
  request.FilterIndex = FExportState.BMPFilterIndex;
  request.DefaultSuffix = QStringLiteral("bmp");
  if (!dtv.FFileName.isEmpty()) {
    request.Folder =
        FExportState.LastPictureDir.isEmpty() ? AbsoluteFolderOf(dtv.FFileName) : FExportState.LastPictureDir;
    request.FileName = QFileInfo(dtv.FFileName).fileName();
    request.FileName.chop(4);
  }
  const SaveDialogAnswer chosen = FDialogs->SaveFile(this, request);
  if (chosen.FileName.isEmpty())
    return;
  // The picture's data matches its name: a picture extension typed chooses that type, any other gives
  // way to the extension of the type chosen.
  const TSaveNameAndType matched = MatchSaveNameToType(chosen.FileName, request.Filter, chosen.FilterIndex);
  const SaveDialogAnswer answer{matched.FileName, matched.FilterIndex};
  FExportState.BMPFilterIndex = static_cast<int>(PictureTypeOf(answer.FilterIndex));
  const QString chosenFolder = AbsoluteFolderOf(answer.FileName);
  FExportState.LastPictureDir =
      dtv.FFileName.isEmpty() || chosenFolder != AbsoluteFolderOf(dtv.FFileName) ? chosenFolder : QString();
  const TPictureType type = PictureTypeOf(answer.FilterIndex);

  // The picture of the thermogram as it is now, as a write that any thread may run. A 16-bit PNG is
  // written from the thermogram itself, so it is written at once and the write returns the outcome.
  // `snapshot` gives the snapshot of the thermogram as it is now, for the types that write it.
  const auto pictureWrite = [&dtv](TPictureType kind, const QString &fileName,
                                   const std::function<QImage()> &snapshot) -> std::function<IoResult()> {
    switch (kind) {
    case TPictureType::JpegHigh:
    case TPictureType::JpegLow:
      return [picture = snapshot(), quality = JpegQuality(kind), fileName] {
        return WriteJpeg(picture, quality, fileName);
      };
    case TPictureType::Bmp:
      return [picture = snapshot(), fileName] { return WriteBmp(picture, fileName); };
    case TPictureType::Gif:
      return
          [picture = PalettedGifPicture(dtv, DrawGifBadge), fileName] { return WriteGif(picture, fileName); };
    case TPictureType::Png16:
      return [written = dtv.SavePNG(fileName)] { return written; };
    }
    return [] { return IoResult::Error(QStringLiteral("Unknown picture type")); };
  };

  const auto showUnsaved = [this](const IoResult &failed) {
    if (logger)
      logger->AppendLine(QStringLiteral("Picture not saved: ") + failed.message);
    FDialogs->ShowError(this, failed.message);
  };

  if (dtv.FHeader.FrameCount <= 1) {
    const QImage snapshot = SnapshotToClipboard();
    const IoResult written = pictureWrite(type, answer.FileName, [&snapshot] { return snapshot; })();
    if (!written) {
      showUnsaved(written);
    } else if (UserLogOn()) {
      logger->AppendLine(QStringLiteral("Picture saved: ") + answer.FileName);
    }
    return;
  }

  // A film: the frames chosen, each loaded in turn and written under its own name.
  const std::optional<TFramesChoice> choice =
      FDialogs->ChooseFilmFrames(this, dtv.FHeader.FrameCount, dtv.FFrameIndex, TReversedRange::TakeLast);
  if (!choice)
    return;
  const TFrameSelection selection =
      SelectFilmFrames(*choice, dtv.FHeader.FrameCount, dtv.FFrameIndex, TReversedRange::TakeLast);
  if (!selection.Ok()) {
    FDialogs->ShowError(this, selection.Error);
    return;
  }
  const bool metro = FMetroMode && !AcquisitionRunning();
  TPickTrack picks = metro ? ReadPickFile() : TPickTrack();
  const QString film = dtv.FFileName;
  // The image box, the scale and the palette bar are drawn when the window is brought up to date
  // below, and once at the end, rather than for every frame loaded: each frame's snapshot draws its
  // own, and the screen shows only the frames of those moments.
  const auto showView = [this] {
    FExportState.FViewPaintDeferred = false;
    if (FExportState.FViewPaintPending) {
      FExportState.FViewPaintPending = false;
      ImagePBPaint(this);
      ScalePBPaint(this);
      PalPBPaint(this);
    }
  };
  FExportState.FViewPaintDeferred = true;
  const auto showLast = qScopeGuard(showView);
  // Whatever ends the run, the snapshot of the last frame loaded is left on the clipboard, once: setting
  // it for every frame would only cost time.
  bool loaded = false;
  const auto leaveSnapshot = qScopeGuard([&] {
    if (loaded && CurrentDTV.get() == &dtv)
      SnapshotToClipboard();
  });
  // A frame's picture is encoded and written on a worker while the next frame is loaded and composed
  // here. One picture is in flight at a time, so the files are written in order, and a failed write
  // stops the run before any later picture is written; its message is shown by this thread. The worker
  // is kept for the whole run: starting a thread for each frame costs a good part of a frame.
  QThreadPool writer;
  writer.setMaxThreadCount(1);
  std::future<IoResult> inFlight;
  const auto finishInFlight = [&]() -> bool {
    if (!inFlight.valid())
      return true;
    const IoResult written = inFlight.get();
    if (!written)
      showUnsaved(written);
    return static_cast<bool>(written);
  };
  const auto stop = [&](const QString &message) {
    if (finishInFlight())
      FDialogs->ShowError(this, message);
  };
  QElapsedTimer sinceEvents;
  for (const int k : selection.Frames) {
    if (CurrentDTV.get() != &dtv) {
      finishInFlight();
      return; // the thermograms of the run were replaced meanwhile
    }
    // The loader shows the demo image for a missing file; a film that went away must not be exported
    // as demo frames.
    if (!QFileInfo(film).isFile())
      return stop(QStringLiteral("The film \"%1\" can no longer be read.").arg(film));
    if (IoResult read = dtv.LoadFromFile(film, k); !read)
      return stop(read.message);
    loaded = true;
    ChangeDTV(false);
    const QString fileName = FilmFramePictureName(answer.FileName, type, SecondsOfDay(dtv), k);
    // The PNG of this frame must not be written before the picture of the frame before it.
    if (type == TPictureType::Png16 && !finishInFlight())
      return;
    std::function<IoResult()> write;
    if (type == TPictureType::Bmp) {
      // The BMP entry of a film writes the report picture of metro mode.
      const TMetroFrame frame = MetroReportFrame(picks);
      // A pick line that cannot be read ends the export at this frame; the frames written stay.
      if (!picks.Error().isEmpty())
        return stop(picks.Error());
      write = [picture = MetroReportPicture(BuildSnapshot(), frame), fileName] {
        return WriteJpeg(picture, 100, fileName);
      };
    } else {
      write = pictureWrite(type, fileName, [this] { return BuildSnapshot(); });
    }
    if (!finishInFlight())
      return;
    auto task = std::make_shared<std::packaged_task<IoResult()>>(std::move(write));
    inFlight = task->get_future();
    writer.start([task] { (*task)(); });
    // The window stays alive while a long film is written: it is brought up to date as often as the
    // eye follows, not for every frame, whose repaint would cost as much as the export itself.
    if (!sinceEvents.isValid() || sinceEvents.elapsed() >= 30) {
      showView();
      QCoreApplication::processEvents();
      FExportState.FViewPaintDeferred = true;
      sinceEvents.start();
    }
  }
  if (!finishInFlight())
    return;
  showView();
  QCoreApplication::processEvents();
}

} // namespace calidarix
