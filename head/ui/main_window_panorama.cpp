// The main window's panorama commands: stitching a panorama folder chosen by the user or the last one
// again, stitching one folder in all eight frame orders, the parameter file of a panorama scan, the
// service presets of the stitching object and the panorama-by-frames dialog shown on its own.
//
// The stitch itself is headless (head/panorama_stitcher.h); here the window gathers the switches of
// its menus and of the head control form, runs it behind the progress window, and shows the result.
// A stitch that writes nothing keeps the image shown and says why over it.

#include "acquisition/camera_state.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/panorama_folder.h"
#include "head/ui/pano_scan_dialog.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/auto_save.h"
#include "mainwindow/bmp_writer.h"
#include "mainwindow/captions.h"
#include "mainwindow/ui/busy_job.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "platform/numbers.h"
#include "platform/path_text.h"
#include "platform/progress.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <numbers>
#include <tuple>

namespace calidarix {

namespace {

// "Try All Orders" runs the folder command with this tag.
constexpr int kAllOrdersTag = 666;

// Removes every trailing '/' or '\' but always keeps at least one character, so "D:/pano//"
// becomes "D:/pano" while "/" stays "/". The result is the base for the all-orders file names and
// for the folder named in a failure notice.
QString WithoutFinalSeparator(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
    folder.chop(1);
  return folder;
}

// Spells one of the eight frame orders from its three bits: bit 0 picks columns over rows, bit 1
// right over left and bit 2 bottom over top. Order 5, for example, gives " by columns to left to
// bottom ". The spaces at both ends separate the folder name from ".dtv" or ".bmp".
QString OrderText(int order) {
  return QString::fromLatin1((order & 1) != 0 ? " by columns " : " by rows ") +
         QString::fromLatin1((order & 2) != 0 ? "to right " : "to left ") +
         QString::fromLatin1((order & 4) != 0 ? "to bottom " : "to top ");
}

} // namespace

void TCalidarix::ConnectPanoramaCommands() {
  THeadState::MenuItems &menu = FHeadState.Menu;
  connect(menu.OpenPanFolder1, &QAction::triggered, this, [this] { OpenPanFolder1Click(false); });
  // Blending starts checked, so a plain stitch uses merge mode 2 until the user unchecks it.
  menu.Blending1->setCheckable(true);
  menu.Blending1->setChecked(true);

  // Service commands; the window puts the service menu in order once every part has added its items.
  const auto service = [this](const char *name, const char *text) {
    auto *action = new QAction(QString::fromLatin1(text), ServiceFunctions);
    action->setObjectName(QString::fromLatin1(name));
    ServiceFunctions->addAction(action);
    return action;
  };
  connect(service("CreateaDTVandappendDTV1", "Create aDTV and append DTV"), &QAction::triggered, this,
          &TCalidarix::CreateaDTVandappendDTV1Click);
  connect(service("ShowPanDialog", "Show Pan Dialog"), &QAction::triggered, this,
          &TCalidarix::ShowPanDialogClick);
  auto *allOrders = new QMenu(QStringLiteral("All Orders"), ServiceFunctions);
  allOrders->setObjectName(QStringLiteral("AllOrders1"));
  ServiceFunctions->addMenu(allOrders);
  auto *tryAll = allOrders->addAction(QStringLiteral("Try All Orders"));
  tryAll->setObjectName(QStringLiteral("TryAllOrders1"));
  tryAll->setProperty("Tag", kAllOrdersTag);
  connect(tryAll, &QAction::triggered, this, [this] { OpenPanFolder1Click(true); });
  // Stitch and Project are independent checkable switches read on each pass of the all-orders
  // loop. Unchecked Stitch skips the stitch; unchecked Project skips loading the result and
  // writing its picture.
  const std::tuple<QAction **, const char *, const char *> switches[] = {
      {&menu.AllOrdersStitch, "AllOrdersStitch", "Stitch"},
      {&menu.AllOrdersProject, "AllOrdersProject", "Project"}};
  for (auto [field, name, text] : switches) {
    *field = allOrders->addAction(QString::fromLatin1(text));
    (*field)->setObjectName(QString::fromLatin1(name));
    (*field)->setCheckable(true);
  }

  // The chooser is kept as a callable on FPanorama. OpenPanFolder1Click calls it only when it is
  // set, and an empty result ends that command.
  FPanorama.FChooseFolder = [this](const QString &title, const QString &start) {
    return QFileDialog::getExistingDirectory(this, title, start);
  };
}

void TCalidarix::OpenPanFolder1Click(bool allOrders) {
  if (RefusedWhileBusy(QStringLiteral("Open Panoram Folder")))
    return;
  const QString title = LanguageText(QStringLiteral("Choose Folder with Panorama"), FLanguage);
  // The drive is the first character of FDriveLetter, or 'C' when that is empty or its first
  // character is not Latin-1, because toLatin1 then gives 0.
  const char drive = FDriveLetter.isEmpty() ? 'C' : FDriveLetter.front().toLatin1();
  const QString folder = FPanorama.FChooseFolder
                             ? FPanorama.FChooseFolder(title, DatabaseFolder(drive != 0 ? drive : 'C') + "/")
                             : QString();
  if (folder.isEmpty())
    return;
  // The panorama menu stays disabled for the whole stitch, so none of its commands can start while
  // ProcessPanFolder runs.
  QMenu *menu = FHeadState.Menu.Panoram1;
  menu->setEnabled(false);
  ProcessPanFolder(folder, allOrders);
  menu->setEnabled(true);
}

// Re-stitches the folder that ProcessPanFolder stored last. RestitchPending lets a service-mode
// stitch take its geometry and order from the head control form, and ProcessPanFolder clears the
// flag at its end. With no folder stored yet, it asks for one and does not set the flag.
void TCalidarix::ReStitchBtnClick() {
  if (!FRegistrySettings.LastPanoPath.isEmpty()) {
    FHeadState.RestitchPending = true;
    ProcessPanFolder(FRegistrySettings.LastPanoPath, false);
  } else {
    OpenPanFolder1Click(false);
  }
}

void TCalidarix::CreateaDTVandappendDTV1Click() {
  // An object that already exists is left untouched; only the first call presets one.
  if (FPanorama.PanoFov)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  FPanorama.PanoFov = std::make_unique<TFOV>();
  TFOV &fov = *FPanorama.PanoFov;
  fov.FHorArc = head.ScanArcH;
  fov.FVerArc = head.ScanArcV;
  fov.FRatioHor = head.RatioHor;
  fov.FRatioHorTurns = head.RatioHorTurns;
  fov.FRatioVer = head.RatioVer;
  fov.FRatioVerTurns = head.RatioVerTurns;
  fov.FHorizonCorrection = head.HorizonCorrection;
  // Tilt and nonorthogonality are divided by kPanoK, the scale that ProcessPanFolder also uses in
  // both directions with the control form.
  fov.SetFrameTilt(head.FrameTilt / kPanoK);
  fov.SetNonorthogonality(head.Nonorthogonality / kPanoK);
  if (logger)
    logger->AppendLine(QStringLiteral("Panorama object preset from the settings"));
}

void TCalidarix::ShowPanDialogClick() {
  if (!PanoScanDialog)
    return NotAvailable(QStringLiteral("Show Pan Dialog"));
  // The dialog is refilled from the current head geometry each time before it is shown, and raise
  // brings an open one to the front.
  FillPanDialog();
  PanoScanDialog->show();
  PanoScanDialog->raise();
}

void TCalidarix::FillPanDialog() {
  if (!PanoScanDialog)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  TPanoScanDialog &d = *PanoScanDialog;
  // Degrees between neighbouring frames: counter clicks of one step over the clicks of a turn.
  d.FVerStepAngle = head.RatioVer != 0 ? static_cast<double>(head.RatioVerTurns) * head.VerStep * 256.0 /
                                             head.RatioVer * 360.0
                                       : 0.0;
  // Same formula as the vertical step. With RatioHorTurns 1, HorStep 10 and RatioHor 25600: 1 × 10
  // × 256 / 25600 × 360 = 36 degrees. A zero ratio gives 0 instead of dividing by zero.
  d.FHorStepAngle = head.RatioHor != 0 ? static_cast<double>(head.RatioHorTurns) * head.HorStep * 256.0 /
                                             head.RatioHor * 360.0
                                       : 0.0;
  d.FVerFov = head.ScanArcV / 180.0;
  d.FHorFov = head.ScanArcH / 180.0;
  d.FHorStep = head.HorStep;
  d.FVerStep = head.VerStep;
  // Russian is chosen only when the language box exists and shows its second entry.
  d.FRussian = LanguageCB && LanguageCB->currentIndex() == 1;
  d.FSpeed = ScanUnit.Speed;
  d.FSumCount = 1;
}

// The head's identity, dates and counters come from QorHead only when it exists; otherwise they
// keep TPanoHeadIniValues' own values. The geometry is always taken. A failed write goes to the
// log, when there is one, and to an error dialog; a successful write is silent.
void TCalidarix::WriteHeadIni(const QString &fileName) {
  TPanoHeadIniValues v;
  if (QorHead) {
    v.HdType = QorHead->FQorType;
    v.HdVersion = QorHead->FQorVersion;
    v.HdSerial = QorHead->FQorSerial;
    v.TheDay = QorHead->FProgrammedDate;
    v.RN = QorHead->FRestartCount;
    v.RS = QorHead->FMotoSeconds;
  }
  const THeadGeometry &head = FHeadState.Geometry;
  v.RatioHor = head.RatioHor;
  v.RatioHorTurns = head.RatioHorTurns;
  v.RatioVer = head.RatioVer;
  v.RatioVerTurns = head.RatioVerTurns;
  v.HorizonCorrection = head.HorizonCorrection;
  v.FrameTilt = head.FrameTilt;
  v.Nonorthogonality = head.Nonorthogonality;
  v.StripHeel = head.StripHeel;
  v.ScanArcH = head.ScanArcH;
  v.ScanArcV = head.ScanArcV;
  v.ColumnPriority = head.ColumnPriority;
  v.LeftToRight = head.LeftToRight;
  v.TopToBottom = head.TopToBottom;
  const IoResult written = WritePanoParameterFile(fileName, v);
  if (!written) {
    if (logger)
      logger->AppendLine(written.message);
    FDialogs->ShowError(this, written.message);
  }
}

// Gathers the switches, runs the stitch behind a busy job, writes results back to the head control
// form in service mode, then shows the file written or the reason for failing. The all-orders path
// returns early. It stores no last folder, leaves the control form alone and does not clear
// RestitchPending.
void TCalidarix::ProcessPanFolder(const QString &folder, bool allOrders) {
  if (RefusedWhileBusy(QStringLiteral("Stitching")))
    return;
  // Without the progress window the event loop still runs between frames.
  FPanorama.PanoFov = std::make_unique<TFOV>();
  // The object is replaced on every run, so nothing carries over from an earlier stitch or from a
  // service preset.
  TFOV &fov = *FPanorama.PanoFov;
  // The progress pointer is cleared again after the stitch, so the object kept in FPanorama does
  // not hold it afterwards.
  fov.FProgress = &JobProgress();
  fov.FLetEventsRun = [] { QCoreApplication::processEvents(); };
  fov.FLog = [](const QString &text) {
    if (logger)
      logger->AppendLine(text);
  };
  fov.FSaveLog = [] {
    if (logger)
      logger->SaveLogAndTellFailure();
  };
  // Service mode logs the run; a user's own logging stays on through it and after it.
  if (logger)
    logger->FUserLog = logger->FUserLog || ServiceMode;
  fov.FLogging = ServiceMode;
  const QString base = WithoutFinalSeparator(folder);

  if (allOrders) {
    const THeadState::MenuItems &menu = FHeadState.Menu;
    for (int order = 0; order < 8; ++order) {
      // The order switches are set on each pass and turned off after the loop, so a later plain
      // stitch takes its order from the form or the head geometry.
      fov.FApplyOrderSwitches = true;
      fov.FColumnPriority = (order & 1) != 0;
      fov.FLeftToRight = (order & 2) != 0;
      fov.FTopToBottom = (order & 4) != 0;
      fov.FNameSuffix = OrderText(order);
      if (menu.AllOrdersStitch->isChecked()) {
        TBusyJob busy(*this, QStringLiteral("stitching"));
        FPanorama.FLastResult = fov.ProcessPanoFolder(folder, 9999, false);
      }
      // Frames and count are cleared on every pass, even when Stitch is off, so each order starts
      // empty.
      fov.FFrames.clear();
      fov.FProcessedCount = 0;
      // The name is built from the same order text that was handed to the stitcher as FNameSuffix.
      const QString name = base + OrderText(order) + QStringLiteral(".dtv");
      if (menu.AllOrdersProject->isChecked()) {
        ChangeDTVToFile(name, true);
        // The image is fitted to the paint box before the snapshot, so the picture has the size of
        // the view.
        FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
        const QImage snapshot = BuildSnapshot();
        const QString picture = base + OrderText(order) + QStringLiteral(".bmp");
        if (!snapshot.isNull()) {
          // A failed picture write is shown over the view, and the loop goes on with the next
          // order.
          if (const IoResult saved = WriteBmp(snapshot, picture); !saved)
            ShowViewNotice(saved.message, picture);
        }
      }
    }
    fov.FNameSuffix.clear();
    fov.FApplyOrderSwitches = false;
    return;
  }

  fov.FStitchRequested = true;
  // Without a control form, the camera position limits cover the whole sphere: -180 to 180 by -90
  // to 90.
  fov.FCamPosLimits = QorCtrl ? QorCtrl->FCamPosLimits : TRect{-180, -90, 180, 90};
  fov.FMergeMode = FHeadState.Menu.Blending1->isChecked() ? 2 : 0;
  const double k = kPanoK;
  // Service mode with a control form takes the drawing switches from the form. Only a pending
  // re-stitch also takes the geometry and the order from it. Otherwise the order switches keep the
  // fresh object's values.
  if (ServiceMode && QorCtrl) {
    fov.FBlending = QorCtrl->FBlending;
    fov.FPointHitCounting = QorCtrl->FPointHitCounting;
    fov.FDrawFrameBorders = QorCtrl->FDrawFrameBorders;
    fov.FDrawFramesByLevels = QorCtrl->FDrawFramesByLevels;
    if (FHeadState.RestitchPending) {
      // The geometry is kept fixed only when the form's values did not come from the settings.
      fov.FKeepGeometry = !QorCtrl->FFromSettings;
      fov.FHorArc = QorCtrl->FHorArc;
      fov.FVerArc = QorCtrl->FVerArc;
      fov.FHorizonCorrection = QorCtrl->FHorizonCorrection;
      // Form values are divided by k here and multiplied by k when written back below, so the form
      // holds them in k units.
      fov.SetFrameTilt(QorCtrl->FTilt / k);
      fov.SetNonorthogonality(QorCtrl->FNonOrthogonality / k);
      fov.FLineYaw = QorCtrl->FLineYaw / k;
      fov.FLineHeel = QorCtrl->FLineHeel / k;
      fov.FDecodeDualScans = QorCtrl->FDecodeDualScans;
      fov.FFrameCuts = QorCtrl->FFrameCuts;
      fov.FColumnPriority = QorCtrl->FColumnPriority;
      fov.FLeftToRight = QorCtrl->FLeftToRight;
      fov.FTopToBottom = QorCtrl->FTopToBottom;
    }
  } else {
    const THeadGeometry &head = FHeadState.Geometry;
    // Outside service mode, or with no control form, the frame order comes from the head geometry.
    fov.FColumnPriority = head.ColumnPriority;
    fov.FLeftToRight = head.LeftToRight;
    fov.FTopToBottom = head.TopToBottom;
  }

  {
    // The busy job lives only for the stitch call, so it has ended before the results are handled.
    TBusyJob busy(*this, QStringLiteral("stitching"));
    FPanorama.FLastResult = fov.ProcessPanoFolder(folder, 9999, false);
  }
  // The folder is stored whatever the outcome, even after a cancel, so Re-Stitch returns to it.
  FRegistrySettings.LastPanoPath = folder;

  if (ServiceMode && QorCtrl) {
    // Values are clamped to the field types. An arc of 70000 is stored as 65535 and -5 as 0; tilt
    // and nonorthogonality are rounded and kept within the int16 range.
    QorCtrl->FHorArc = static_cast<std::uint16_t>(std::clamp(fov.FHorArc, 0, 65535));
    QorCtrl->FVerArc = static_cast<std::uint16_t>(std::clamp(fov.FVerArc, 0, 65535));
    QorCtrl->FHorizonCorrection = fov.FHorizonCorrection;
    QorCtrl->FTilt =
        static_cast<std::int16_t>(std::clamp(RoundToInt32(k * fov.GetFrameTilt()), -32768, 32767));
    QorCtrl->FNonOrthogonality =
        static_cast<std::int16_t>(std::clamp(RoundToInt32(k * fov.GetNonorthogonality()), -32768, 32767));
    QorCtrl->FBlending = fov.FBlending;
    QorCtrl->FPointHitCounting = fov.FPointHitCounting;
    QorCtrl->FDrawFrameBorders = fov.FDrawFrameBorders;
    QorCtrl->FDrawFramesByLevels = fov.FDrawFramesByLevels;
    QorCtrl->RefreshTable();
  }
  // These are cleared only after the copy-back above has read them. FreeArrays then releases the
  // object's arrays while the object itself stays in FPanorama.
  fov.FBlending = false;
  fov.FPointHitCounting = false;
  fov.FreeArrays();
  fov.FProgress = nullptr;

  const TStitchResult &result = FPanorama.FLastResult;
  if (result.Written()) {
    // A panorama's raw 0 is a pixel no frame covered; the read of its file marks it so, so that the
    // statistics and the range fit leave those pixels out. A picture that stays because the file could
    // not be read keeps its own name and mark.
    ChangeDTVToFile(result.OutputFile, true);
    if (!result.Warnings.isEmpty())
      ShowViewNotice(QStringLiteral("Stitched with %1 frame(s) left out: %2")
                         .arg(result.Warnings.size())
                         .arg(result.Warnings.join(QStringLiteral("; "))));
  } else {
    // The image shown stays; the reason goes over it.
    const QString why = result.Outcome == TStitchOutcome::Cancelled
                            ? QStringLiteral("cancelled, nothing written")
                            : result.Message;
    // The folder is shown through DisplayPathText, without its final separator.
    ShowViewNotice(QStringLiteral("Stitching %1: %2").arg(DisplayPathText(base), why));
  }
  if (QorCtrl)
    QorCtrl->FFromSettings = false;
  FHeadState.RestitchPending = false;
}

} // namespace calidarix
