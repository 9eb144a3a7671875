// The folder conversions of the main window, over the folder list of the file shown: one film of the
// files' first frames, one JPEG snapshot per file, and the per-pixel maximum over the files. The film
// and the maximum are made headless; the pictures need the window's snapshot, so each file is shown
// in turn in the current thermogram. Each ends showing the file it started from again.

#include "mainwindow/file_list.h"
#include "mainwindow/folder_conversions.h"
#include "mainwindow/jpeg_writer.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QToolButton>

namespace calidarix {

namespace {

// Lets the window repaint and the progress window take a Cancel, after the first file and then as often
// as the eye follows.
class TEventPacer {
public:
  void operator()() {
    if (FSince.isValid() && FSince.elapsed() < 30)
      return;
    QCoreApplication::processEvents();
    FSince.start();
  }

private:
  QElapsedTimer FSince;
};

} // namespace

void TCalidarix::FolderToFilmClick() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Folder to Film")))
    return;
  TDTV &dtv = *CurrentDTV;
  const QString remembered = dtv.FFileName;
  if (remembered.isEmpty())
    return;
  const QString folder = QFileInfo(remembered).absolutePath();
  UpDateFilesList(folder);
  const QString film = FolderFilmName(remembered);
  TFolderFilmResult result;
  {
    const TBusyJob busy(*this, QStringLiteral("Folder to Film"));
    Progress &progress = JobProgress();
    progress.SetProgressPrefix(QStringLiteral("Folder to Film"));
    TEventPacer pacer;
    result = FolderToFilm(FileList, film, dtv, progress, [&pacer] { pacer(); });
  }
  UpDateFilesList(folder);
  ChangeDTVToFile(remembered);
  if (!result.Result) {
    LogLine(QStringLiteral("Folder to Film: ") + result.Result.message);
    FDialogs->ShowError(this, result.Result.message);
    return;
  }
  // The log window needs the service mode: the message itself names what was left out, and why.
  ShowViewNotice(QStringLiteral("Folder to Film: %1 frames written to \"%2\"%3")
                     .arg(result.FramesWritten)
                     .arg(QFileInfo(film).fileName(), SkippedFilesText(result.Skipped)));
}

void TCalidarix::FoldertoJPGClick() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Folder to JPG")))
    return;
  TDTV &dtv = *CurrentDTV;
  const QString remembered = dtv.FFileName;
  if (remembered.isEmpty())
    return;
  const QString folder = QFileInfo(remembered).absolutePath();
  UpDateFilesList(folder);
  const QStringList files = FileList;
  int written = 0;
  std::vector<TSkippedFile> skipped;
  bool cancelled = false;
  QString failure;
  // The last snapshot taken is left on the clipboard, once, when the job ends.
  QImage lastPicture;
  {
    // Each file is shown in the current thermogram for its snapshot; nothing else may change it.
    const TBusyJob busy(*this, QStringLiteral("Folder to JPG"));
    Progress &progress = JobProgress();
    progress.SetProgressPrefix(QStringLiteral("Folder to JPG"));
    progress.SetProgress(0);
    progress.Show();
    TEventPacer pacer;
    for (qsizetype j = 0; j < files.size(); ++j) {
      const QString &name = files[j];
      if (const std::optional<QString> problem = ReadListedFile(dtv, name)) {
        skipped.push_back(TSkippedFile{name, *problem});
      } else {
        FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
        lastPicture = BuildSnapshot();
        const IoResult saved = WriteJpeg(lastPicture, 100, FolderPictureName(name));
        if (!saved) {
          failure = saved.message;
          break;
        }
        ++written;
      }
      progress.SetProgress(static_cast<int>(static_cast<std::int64_t>(j) * 100 / files.size()));
      pacer();
      if (progress.Cancelled()) {
        cancelled = true;
        break;
      }
    }
    progress.Hide();
  }
  if (!lastPicture.isNull())
    QGuiApplication::clipboard()->setImage(lastPicture);
  UpDateFilesList(folder);
  ChangeDTVToFile(remembered);
  if (!failure.isEmpty()) {
    LogLine(QStringLiteral("Folder to JPG: ") + failure);
    FDialogs->ShowError(this, failure);
    return;
  }
  ShowViewNotice(QStringLiteral("Folder to JPG: %1 pictures written%2%3")
                     .arg(written)
                     .arg(SkippedFilesText(skipped), cancelled ? QStringLiteral(", cancelled") : QString()));
}

void TCalidarix::MaxOverListedFiles(bool) {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Maximum over the folder")))
    return;
  if (FileList.isEmpty()) {
    ShowViewNotice(QStringLiteral("Maximum over the folder: no files are listed"));
    return;
  }
  TDTV &dtv = *CurrentDTV;
  TMaxOverFilesResult result;
  {
    // The result replaces the thermogram shown only at the end; meanwhile nothing may change it.
    const TBusyJob busy(*this, QStringLiteral("Maximum over the folder"));
    Progress &progress = JobProgress();
    progress.SetProgressPrefix(QStringLiteral("Maximum over the folder"));
    TEventPacer pacer;
    result = MaxOverFiles(FileList, dtv, dtv, progress, [&pacer] { pacer(); });
  }
  if (!result.Result) {
    ShowViewNotice(QStringLiteral("Maximum over the folder: ") + result.Result.message);
    return;
  }
  // A locked range stays as it was, a film's lock too: the next single image releases that one.
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  ChangeDTV(false);
  ShowViewNotice(QStringLiteral("Maximum over %1 files").arg(result.FilesUsed));
}

} // namespace calidarix
