// The file commands of the main window: the file list of the folder shown and stepping through it,
// the sidecar of the image shown, opening one file, joining several into a film, joining a second
// image as a mosaic, and the demo image of "New". The work is done by the file-list, sidecar and join
// code; these methods gather the window's state and show the result.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "mainwindow/file_list.h"
#include "mainwindow/film_join.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "mainwindow/ui/open_form.h"
#include "platform/path_text.h"
#include "platform/progress.h"
#include "thermogram/file_read.h"
#include "thermogram/palette_commands.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QLayout>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace calidarix {

namespace {

const char *kServiceFileName = "qelmorfanditz.dtv";
const char *kOpenFilter = "DTV - files|*.dtv|IMG - files|*.img|SIT - files|*.sit|TI4 - files|*.ti4|"
                          "BMP - fies|*.bmp|SER - files|*.ser|BMT - files|*.bmt|IS2 - files|*.is2|"
                          "JPG - files|*.jpg|PNG - files|*.png|DAT - files|*.dat";

TRect ClientRect(const QWidget *box) {
  return TRect{0, 0, box->width(), box->height()};
}

} // namespace

OpenDialogRequest TCalidarix::DTVOpenDialog(const QString &folder, const QString &fileName) {
  OpenDialogRequest request;
  request.Title = QStringLiteral("Open DTV");
  request.Folder = folder;
  request.FileName = fileName;
  request.Filter = QString::fromLatin1(kOpenFilter);
  request.DefaultSuffix = QStringLiteral("dtv");
  request.Multiple = true;
  return request;
}

void TCalidarix::UpDateFilesList(const QString &folder) {
  calidarix::UpDateFilesList(folder);
  // The thumbnails go with the list they were made for: the grid renders the new list when shown.
  FFilms.MultyIL.Clear();
  if (OpenForm)
    OpenForm->FillFilesList(folder, FileListMask);
}

bool TCalidarix::OpenInView(const QString &fileName, std::optional<float> rotateAngle) {
  if (!CurrentDTV)
    return false;
  // A name may keep bytes that are not UTF-8 (a dialog's, a list's): it is opened by one Qt can spell.
  const std::optional<QString> openable = OpenablePathText(fileName);
  if (!openable) {
    ShowViewNotice(QStringLiteral("\"%1\" cannot be opened: it does not exist or cannot be reached")
                       .arg(DisplayPathText(fileName)));
    return false;
  }
  // A file that cannot be read leaves the thermogram shown, with the name and the frame stepping and
  // the labels go on from.
  return RefreshViews(TFileRead{.FileName = *openable, .RotateAngle = rotateAngle});
}

bool TCalidarix::StepFileInList(bool next) {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Next or previous file")))
    return false;
  TDTV &dtv = *CurrentDTV;
  // A file the last step could not show left the image before it (or, when it was missing, the
  // nameless demo image) in its place; the list goes on from the failed file.
  const bool fromFailed = !FFailedStepFile.isEmpty() && dtv.FFileName == FFailedStepShown;
  const QString current = fromFailed ? FFailedStepFile : dtv.FFileName;
  const std::optional<int> target = StepTargetIndex(FileList, current, next);
  if (!target)
    return false;
  if (FIsReadDTI)
    SaveImageSidecar();
  const QString name = FileList[*target];
  // The markers go with a good read only: a file that cannot be read leaves the image and its markers.
  OpenInView(name);
  FFailedStepFile = dtv.FFileName == name ? QString() : name;
  FFailedStepShown = dtv.FFileName;
  return true;
}

void TCalidarix::NextPanelClick() {
  HideToolPanels();
  if (AcquisitionRunning()) {
    // While scanning the button asks for the next slower speed.
    Note(FServices.acquisition->RequestSpeedStep(-1), "Scan speed change");
    return;
  }
  // Over the thumbnail grid the button turns its page, as PgDn in the grid does.
  if (MultyDG && MultyDG->isVisible())
    return MultyDGKeyDown(Qt::Key_PageDown, Qt::NoModifier);
  StepFileInList(true);
}

void TCalidarix::PrevPanelClick() {
  HideToolPanels();
  if (AcquisitionRunning()) {
    Note(FServices.acquisition->RequestSpeedStep(+1), "Scan speed change");
    return;
  }
  if (MultyDG && MultyDG->isVisible())
    return MultyDGKeyDown(Qt::Key_PageUp, Qt::NoModifier);
  StepFileInList(false);
}

void TCalidarix::ToolPBDblClick() {
  // Full screen without the menu has no way back to the other panel.
  if (FullScreenOn && !FIsMenuVisible)
    return;
  FIsBigButtons = !FIsBigButtons;
  FPanels.BigButtonsCB->setChecked(FIsBigButtons);
  if (FIsBigButtons) {
    ToolPanel->hide();
    BigButtonsPanel->show();
  } else if (!AcquisitionRunning()) {
    // While scanning the panels stay as they are.
    ToolPanel->show();
    BigButtonsPanel->hide();
  }
  // The image box has its new size once the layout has run.
  if (QLayout *layout = centralWidget()->layout())
    layout->activate();
  FitImageLayout(ClientRect(ImagePB), true);
  ImagePB->update();
}

void TCalidarix::RangeChangeActionExecute(QObject *control) {
  HideToolPanels();
  bool ok = false;
  const int range = control ? control->property("Tag").toInt(&ok) : -1;
  if (ok && AcquisitionRunning())
    Note(FServices.acquisition->RequestRange(range), "Calibration range");
}

void TCalidarix::FilmPanelClick() {
  HideToolPanels();
  Acquisition &camera = *FServices.acquisition;
  if (AcquisitionRunning() && !ScanRequests.FilmRecording.Get())
    Note(camera.RequestFilmStart(), "Film recording");
  else
    Note(camera.StopScan(), "Stop scan");
}

bool TCalidarix::SaveImageSidecar() {
  if (!CurrentDTV)
    return false;
  const TDTV &dtv = *CurrentDTV;
  ImageSidecar sidecar;
  sidecar.PalNumber = FPaletteSlots.PalNumber;
  sidecar.IsoNumber = FPaletteSlots.IsoNumber;
  sidecar.PalBottom = dtv.PalBottom;
  sidecar.PalTop = dtv.PalTop;
  sidecar.IsoBottom = dtv.IsoBottom;
  sidecar.IsoTop = dtv.IsoTop;
  sidecar.isPalInverted = FPaletteSlots.isPalInverted;
  sidecar.isIsoInverted = FPaletteSlots.isIsoInverted;
  sidecar.isIso = dtv.isIso;
  sidecar.isIsoColor = dtv.isIsoColor;
  sidecar.isIsoAuto = dtv.isIsoAuto;
  sidecar.Points = FMarkers.FPoints;
  sidecar.Areas = FMarkers.FAreas;
  // A folder that cannot be written is reported once; the command that leaves the image goes on.
  const bool written =
      calidarix::SaveImageSidecar(dtv.FFileName, sidecar, FSidecarState,
                                  [this](const QString &text) { FDialogs->ShowError(this, text); });
  return written;
}

bool TCalidarix::LoadImageSidecar() {
  if (!CurrentDTV)
    return false;
  TDTV &dtv = *CurrentDTV;
  ImageSidecar sidecar;
  if (!calidarix::LoadImageSidecar(dtv.FFileName, dtv.Width(), dtv.Height(), sidecar, FSidecarState))
    return false;
  TPaletteSlots &pal = FPaletteSlots;
  pal.PalNumber = static_cast<std::uint8_t>(sidecar.PalNumber);
  pal.IsoNumber = static_cast<std::uint8_t>(sidecar.IsoNumber);
  dtv.FPalette = pal.FPalettes[pal.PalNumber];
  dtv.FIsoPalette = pal.FPalettes[pal.IsoNumber];
  dtv.PalBottom = sidecar.PalBottom;
  dtv.PalTop = sidecar.PalTop;
  dtv.IsoBottom = sidecar.IsoBottom;
  dtv.IsoTop = sidecar.IsoTop;
  // The slots hold the palettes unreversed; the stored reversals are applied to the palettes in use.
  pal.isPalInverted = sidecar.isPalInverted;
  pal.isIsoInverted = sidecar.isIsoInverted;
  if (pal.isPalInverted)
    std::reverse(dtv.FPalette.begin(), dtv.FPalette.end());
  if (pal.isIsoInverted)
    std::reverse(dtv.FIsoPalette.begin(), dtv.FIsoPalette.end());
  dtv.isIso = sidecar.isIso;
  dtv.isIsoColor = sidecar.isIsoColor;
  dtv.isIsoAuto = sidecar.isIsoAuto;
  if (sidecar.Range) {
    dtv.SetTemperatureRange(false, sidecar.Range->LockMin, sidecar.Range->LockMax);
    dtv.FRangeLocked = true;
  }
  // Without a range of its own the image keeps the lock the load gave it (a film's, or one the user
  // set), and the button shows that lock rather than a release that did not happen.
  LockSB->setChecked(dtv.FRangeLocked);
  FMarkers.FPoints = sidecar.Points;
  FMarkers.FAreas = sidecar.Areas;
  for (TAreaRecord &area : FMarkers.FAreas) {
    CountArray(area, true);
    area.RawMin = FMeasure.FAreaRawMin;
    area.RawMax = FMeasure.FAreaRawMax;
    area.RawAvg = FMeasure.FAreaRawAvg;
    area.Count = (area.Right - area.Left) * (area.Bottom - area.Top);
  }
  return true;
}

void TCalidarix::OpenSBClick() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Open")))
    return;
  HideToolPanels();
  const QStringList files = FDialogs->OpenFiles(this, DTVOpenDialog(FOpenDirectory, QString()));
  if (files.isEmpty())
    return;
  FAppendFolder = QFileInfo(files.front()).absolutePath();
  FAppendFileName = QFileInfo(files.front()).fileName();
  // Only the exact lower-case name enters the service mode; nothing is opened then.
  if (QFileInfo(files.front()).fileName() == QLatin1String(kServiceFileName)) {
    FDialogs->ShowMessage(this, QStringLiteral("service mode"));
    StartServiceMode();
    return;
  }
  // What was chosen is shown next, not the thumbnails of the folder left. The labels go back to the
  // image shown meanwhile: an open that fails leaves that image, not the file focused in the grid.
  if (MultyDG && MultyDG->isVisible()) {
    HideThumbnailGrid();
    ChangeDTV(false);
  }
  TDTV &dtv = *CurrentDTV;
  if (files.size() == 1) {
    const QFileInfo chosen(files.front());
    const QString suffix = chosen.suffix();
    const QString mask = suffix.isEmpty() && !chosen.fileName().endsWith(QLatin1Char('.'))
                             ? QStringLiteral("*")
                             : QStringLiteral("*.") + suffix;
    QApplication::processEvents();
    if (FIsReadDTI)
      SaveImageSidecar();
    // A file opened is not turned by the angle of the image before it; the rotation and the markers go
    // with a good read only.
    if (!OpenInView(chosen.absoluteFilePath(), 0.0f)) {
      // The image shown stays as it was, and so does the list it is stepped through: the window goes
      // on naming and acting on one file. The reason is over the image.
      return;
    }
    FFailedStepFile.clear();
    FOpenDirectory = chosen.absolutePath();
    FileListMask = mask;
    UpDateFilesList(FOpenDirectory);
    return;
  }

  // Several files: one film of all their frames, shown from its first frame once it is written.
  const QString shown = dtv.FFileName;
  const int shownFrame = std::max(dtv.FFrameIndex, 1);
  const JoinResult joined = [&] {
    // The join loads its frames into the current thermogram and lets the event loop run meanwhile:
    // nothing may show, save or change that thermogram until it is done.
    const TBusyJob busy(*this, QStringLiteral("the join of the chosen files"));
    Progress &progress = JobProgress();
    progress.SetProgressPrefix(QStringLiteral("Join"));
    progress.SetProgress(0);
    progress.Show();
    JoinResult result =
        JoinFilesToFilm(files, JoinedFilmFileName(), dtv, progress, [] { QApplication::processEvents(); });
    progress.Hide();
    return result;
  }();
  FFailedStepFile.clear();
  if (joined.Result) {
    ChangeDTVToFile(JoinedFilmFileName());
    return;
  }
  // The thermogram holds whatever frame the join stopped at: show again what was shown.
  if (!joined.Cancelled)
    FDialogs->ShowError(this, joined.Result.message);
  ChangeDTVToFile(shown);
  if (shownFrame > 1)
    ChangeFrame(shownFrame);
}

void TCalidarix::AppendDTVFile() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("Join a second image")))
    return;
  // The second image is joined to the thermogram shown when the command was given.
  const TBusyJob hold(*this, QStringLiteral("the join of a second image"), TJobView::Live);
  OpenDialogRequest request = DTVOpenDialog(FAppendFolder, FAppendFileName);
  request.Multiple = false;
  const QStringList files = FDialogs->OpenFiles(this, request);
  if (files.isEmpty())
    return;
  const QFileInfo chosen(files.front());
  FAppendFolder = chosen.absolutePath();
  FAppendFileName = chosen.fileName();
  const IoResult joined =
      calidarix::AppendDTVFile(*CurrentDTV, chosen.absoluteFilePath(), ClientRect(ImagePB));
  if (!joined) {
    FDialogs->ShowError(this, joined.message);
    return;
  }
  UpDateFilesList(chosen.absolutePath());
  FitImageLayout(ClientRect(ImagePB), true);
  ChangeDTV(false);
}

void TCalidarix::New1Click() {
  if (!CurrentDTV || RefusedWhileBusy(QStringLiteral("New")))
    return;
  CurrentDTV->MakeDemoImage();
  FFailedStepFile.clear();
  ChangeDTV(true);
}

} // namespace calidarix
