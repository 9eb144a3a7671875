// The main window's head commands: finding the head and remembering its serial port, moving it to
// zero, the control form, the service tests, the Projection menu, the joystick jog, and the head step
// and re-stitch messages of the window procedure.

#include "acquisition/camera_state.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "acquisition/ui/acquisition_state.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/head_menu_commands.h"
#include "head/ui/qor_ctrl.h"
#include "mainwindow/ui/logger_window.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/multy_grid.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace calidarix {

namespace {

constexpr int kUpDownTarget = 23040;
constexpr int kUpDownWaitMs = 45000;

} // namespace

void TCalidarix::ConnectHeadCommands() {
  THeadState::MenuItems &menu = FHeadState.Menu;
  connect(menu.ScanforPanHead1, &QAction::triggered, this, &TCalidarix::ScanforPanHead1Click);
  connect(menu.Point01, &QAction::triggered, this, &TCalidarix::Point01Click);
  connect(menu.ChangeHeadPosition1, &QAction::triggered, this, &TCalidarix::ChangeHeadPosition1Click);
  connect(menu.PanoramHeadControl1, &QAction::triggered, this, &TCalidarix::AdjustDriverItemClick);

  // Service commands; the window puts the service menu in order once every part has added its items.
  const auto service = [this](const char *name, const char *text) {
    auto *action = new QAction(QString::fromLatin1(text), ServiceFunctions);
    action->setObjectName(QString::fromLatin1(name));
    ServiceFunctions->addAction(action);
    return action;
  };
  QAction *adjustDriver = service("AdjustDriverItem", "Adjust Qor Driver");
  QAction *moveUpDown = service("MoveHeadUpDn", "MoveHeadUpDn");
  QAction *tabTan2 = service("tabTan21", "tab Tan2");
  tabTan2->setVisible(false);
  QAction *autoAspect = service("SetAutoAspect", "Set Auto Aspect");
  QAction *unrollSphere = service("UnrollSphere1", "Unroll Sphere");
  QAction *projectStrip = service("ProjectStrip1", "Project Strip");
  QAction *projectFrame = service("ProjectFrame1", "ProjectFrame");
  // The "]" key projects the frame as the item does, while the service menu is shown.
  projectFrame->setShortcut(QKeySequence(Qt::Key_BracketRight));
  connect(adjustDriver, &QAction::triggered, this, &TCalidarix::AdjustDriverItemClick);
  connect(moveUpDown, &QAction::triggered, this, &TCalidarix::MoveHeadUpDnClick);
  connect(tabTan2, &QAction::triggered, this, &TCalidarix::tabTan21Click);
  connect(autoAspect, &QAction::triggered, this, &TCalidarix::SetAutoAspectClick);
  connect(projectFrame, &QAction::triggered, this, &TCalidarix::ProjectFrame1Click);

  // The Projection menu: each item carries its projection kind as its Tag; one is checked.
  auto *projections = new QActionGroup(this);
  const std::pair<QAction *, int> kinds[] = {{menu.Sphere1, 0},   {menu.Cylinder1, 1}, {menu.Transversal1, 2},
                                             {menu.Mercator1, 3}, {menu.Plane1, 4},    {menu.PolarLimited, 5},
                                             {menu.PolarFull, 6}, {unrollSphere, 21},  {projectStrip, 22}};
  for (auto [action, tag] : kinds) {
    action->setProperty("Tag", tag);
    action->setCheckable(true);
    projections->addAction(action);
    connect(action, &QAction::triggered, this, [this, action = action] { ChangeProjection(action); });
  }
  menu.Sphere1->setChecked(true);
  auto *directions = new QActionGroup(this);
  for (QAction *action :
       {menu.FrontPlaneSwitch, menu.RightPlaneSwitch, menu.RearPlaneSwitch, menu.LeftPlaneSwitch}) {
    action->setProperty("Tag", kProjectionPlane);
    action->setCheckable(true);
    directions->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { ChangeProjection(action); });
  }
  menu.FrontPlaneSwitch->setChecked(true);
  menu.FlatProjectionOptions->setEnabled(false);

  ConnectPanoramaCommands();

  // Closing the program ends the loops that wait for the head.
  connect(this, &TCalidarix::Closed, this, [this] {
    FHeadState.UpDownTestRunning = false;
    ReportLoopStopped = true;
    if (QorHead)
      QorHead->Cancel();
  });
}

void TCalidarix::SetHeadMenuItems() {
  const bool linked = ScanRequests.HeadConnected.Get();
  const THeadState::MenuItems &menu = FHeadState.Menu;
  for (QAction *action : {menu.PanByFrames, menu.PanByStrips, menu.Strip1, menu.PanoramHeadControl1})
    action->setEnabled(linked);
  menu.ScanforPanHead1->setEnabled(!linked);
}

void TCalidarix::HeadNotice(const QString &text) {
  if (logger)
    logger->AppendLine(text);
  FStatusNotice = text;
  if (ImagePB)
    ImagePB->update();
}

void TCalidarix::ScanforPanHead1Click() {
  HeadLink &head = *FServices.head;
  head.SetScanPorts(true);
  Note(head.InitLink(), "Head link");
  const bool linked = head.Connected();
  // The acquisition thread reads the same flag: a strip started later finds the head found now.
  ScanRequests.HeadConnected.Set(linked);
  if (linked) {
    Note(FServices.settings->StoreHeadComPort(head.ComPort()), "Head port");
  }
  head.SetScanPorts(false);
  SetHeadMenuItems();
}

void TCalidarix::Point01Click() {
  if (QorHead)
    QorHead->TrackTo(0, 0);
}

void TCalidarix::ChangeHeadPosition1Click() {
  CenterCross = true;
  if (QorHead)
    QorHead->SetTrackingMode(3);
  ImagePBPaint(this);
}

void TCalidarix::AdjustDriverItemClick() {
  if (!QorCtrl)
    return;
  const THeadGeometry &head = FHeadState.Geometry;
  // Until a panorama has been stitched the form starts from the program's settings.
  if (QorCtrl->FFromSettings || FRegistrySettings.LastPanoPath.isEmpty()) {
    QorCtrl->FHorArc = head.ScanArcH;
    QorCtrl->FVerArc = head.ScanArcV;
    QorCtrl->FHorizonCorrection = head.HorizonCorrection;
    QorCtrl->FTilt = static_cast<std::int16_t>(std::clamp(head.FrameTilt, -32768, 32767));
    QorCtrl->FNonOrthogonality = static_cast<std::int16_t>(std::clamp(head.Nonorthogonality, -32768, 32767));
  }
  QorCtrl->FRatioVer = head.RatioVer;
  QorCtrl->FRatioVerTurns = head.RatioVerTurns;
  QorCtrl->FNotifyWnd = static_cast<WindowHandle>(FPublishedHandle);
  QorCtrl->FColumnPriority = head.ColumnPriority;
  QorCtrl->FLeftToRight = head.LeftToRight;
  QorCtrl->FTopToBottom = head.TopToBottom;
  QorCtrl->RefreshTable();
  QorCtrl->show();
  QorCtrl->raise();
}

void TCalidarix::MoveHeadUpDnClick() {
  // The test has no end of its own: choosing it again (or closing the program) ends it.
  if (FHeadState.UpDownTestRunning) {
    FHeadState.UpDownTestRunning = false;
    if (QorHead)
      QorHead->Cancel();
    return;
  }
  if (!ScanRequests.HeadConnected.Get() || !HeadLinkConnected())
    return;
  FHeadState.UpDownTestRunning = true;
  QorHead->SendVerTarget(0);
  while (FHeadState.UpDownTestRunning && HeadLinkConnected()) {
    QorHead->TrackTo(kUpDownTarget, kUpDownTarget);
    QorHead->WaitDone(kUpDownWaitMs);
    if (!FHeadState.UpDownTestRunning || !HeadLinkConnected())
      break;
    QorHead->TrackTo(-kUpDownTarget, -kUpDownTarget);
    QorHead->WaitDone(kUpDownWaitMs);
  }
  FHeadState.UpDownTestRunning = false;
}

void TCalidarix::tabTan21Click() {
  if (!logger)
    return;
  logger->FUserLog = true;
  logger->AppendLine(QStringLiteral("tabbin tan & tan2"));
  for (const QString &line : TanTableLines())
    logger->AppendLine(line);
}

void TCalidarix::tr1Click() {
  if (QorHead)
    QorHead->SendCommand(QorCmdTrackVer(5), true);
}

void TCalidarix::ChangeProjection(QAction *item) {
  if (!CurrentDTV || !item)
    return;
  TDTV &dtv = *CurrentDTV;
  const int tag = item->property("Tag").toInt();
  const THeadState::MenuItems &menu = FHeadState.Menu;
  const auto direction = [&menu]() -> std::uint16_t {
    const std::pair<const QAction *, std::uint16_t> switches[] = {{menu.FrontPlaneSwitch, kPlaneFront},
                                                                  {menu.RightPlaneSwitch, kPlaneRight},
                                                                  {menu.RearPlaneSwitch, kPlaneRear},
                                                                  {menu.LeftPlaneSwitch, kPlaneLeft}};
    for (auto [action, value] : switches)
      if (action->isChecked())
        return value;
    return kPlaneFront;
  };
  if (dtv.FProjection != tag) {
    dtv.FProjection = tag;
    if (tag == kProjectionPlane)
      dtv.FPlaneDirection = direction();
    menu.FlatProjectionOptions->setEnabled(tag == kProjectionPlane);
  } else if (tag == kProjectionPlane) {
    dtv.FPlaneDirection = direction();
  } else {
    return;
  }
  ChangeDTV(true);
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
}

void TCalidarix::SetAutoAspectClick() {
  if (!CurrentDTV)
    return;
  TDTV &dtv = *CurrentDTV;
  const std::optional<AutoAspect> a = AutoAspectFor(dtv.Width(), dtv.Height());
  if (!a)
    return HeadNotice(QStringLiteral("Set Auto Aspect: a picture this tall has no vertical extent"));
  dtv.FHeader.HorzExtent = a->horzExtent;
  dtv.FHeader.VertExtent = a->vertExtent;
  dtv.FHeader.Elevation = a->elevation;
  dtv.FHeader.Version = 3;
  dtv.SetAspect(a->aspect);
  ChangeDTV(false);
}

void TCalidarix::ProjectFrame1Click() {
  if (!CurrentDTV)
    return;
  CurrentDTV->ProjectFrame(40.0, 35.0, 17.5);
  FitImageLayout(TRect{0, 0, ImagePB->width(), ImagePB->height()}, true);
  ChangeDTV(false);
}

void TCalidarix::JoyMove(std::uint32_t buttons, int x, int y) {
  FHeadState.FJoyX = x;
  FHeadState.FJoyY = y;
  FHeadState.FJoyButtons = buttons;
  ImagePBPaint(this);
  FHeadState.FJoyShown = true;
  if (ImagePB)
    ImagePB->update();
  const JoyJogStep step = JoyJog(FHeadState.FJoyJogBits, x, y);
  // The jog is followed whether or not a head is there; commands go only to a linked head.
  if (ScanRequests.HeadConnected.Get() && HeadLinkConnected()) {
    if (step.action == JoyJogStep::Action::Stop)
      QorHead->StopHead();
    else if (step.action == JoyJogStep::Action::Jog)
      QorHead->SendCommand(step.command, true);
  }
  FHeadState.FJoyJogBits = step.bits;
}

void TCalidarix::DrawJoystickPosition(QPainter &painter) {
  if (!FHeadState.FJoyShown)
    return;
  painter.save();
  painter.setPen(Qt::white);
  const int ascent = painter.fontMetrics().ascent();
  painter.drawText(0, ascent, QStringLiteral("X: %1 Y: %2").arg(FHeadState.FJoyX).arg(FHeadState.FJoyY));
  painter.drawText(
      0, 20 + ascent,
      QStringLiteral("1: %1 2: %2").arg(FHeadState.FJoyButtons & 1).arg(FHeadState.FJoyButtons & 2));
  painter.restore();
}

void TCalidarix::JoyButtonDown(std::uint32_t changed, std::uint32_t buttons) {
  if (logger)
    logger->AppendLine(QStringLiteral("Joystick button down %1 buttons %2").arg(changed).arg(buttons));
  // Buttons newly pressed count, so that holding one while pressing the other does not repeat it.
  if ((changed & 1) != 0) {
    if (!MultyDG || !MultyDG->isVisible())
      SaveSBClick();
  }
  if ((changed & 2) != 0 && !ScanRequests.StripScanning.Get())
    Strip1Click();
}

void TCalidarix::JoyButtonUp(std::uint32_t changed, std::uint32_t buttons) {
  if (logger)
    logger->AppendLine(QStringLiteral("Joystick button up %1 buttons %2").arg(changed).arg(buttons));
}

void TCalidarix::HeadStepMessage(const Message &message) {
  if (!ScanRequests.HeadConnected.Get() || !ScanRequests.StripScanning.Get() || !HeadLinkConnected())
    return;
  // The message names the step of the frame it came with, and the window may take it only after the
  // thread moved on: the short frame's sweep must start all the same, and the step moves on only from
  // the step the message names. A message taken late (one of a frame before the strip frame, or of an
  // earlier strip) leaves the step where it is, so that the thread still asks for the strip frame.
  const std::uint8_t step = ScanRequests.StripStep.Get();
  switch (static_cast<std::uint8_t>(message.WParam)) {
  case 2: {
    if (step != 2 && step != 3)
      break; // a message of an earlier strip, or one taken after the sweep began
    QorHead->PurgeInput();
    const bool halfSpeed = FHeadState.Menu.isHalfSpeedStrip->isChecked();
    if (const std::optional<QorCommand> speed =
            StripSweepSpeedCommand(QorHead->FQorType, halfSpeed, FHeadState.Geometry.StripLoSpeed))
      QorHead->SendCommand(*speed, true);
    QorHead->SendCommand(StripSweepCommand(QorHead->FQorType, halfSpeed, FHeadState.Geometry.StripDown),
                         true);
    break;
  }
  case 3:
    // The thread waits for this step before its next request; woken, it goes on at once.
    if (ScanRequests.StripStep.Advance(3, 4) && Scan)
      Scan->Wake();
    break;
  case 5:
    // The blinds are done for the strip frame. One the window has not taken yet (its message was left
    // while a job held the window) waits for the step message of a later frame: moved on before it is
    // taken, the strip would be saved from the picture shown before it. The message that moves the step
    // on brings the references its frame measured after the sweep, which the strip is corrected with.
    if (!Scan || !Scan->Frames.Holds([](const TCameraFrame &frame) { return frame.StripFrame; }))
      if (ScanRequests.StripStep.Advance(5, 6))
        FAcquisition.StripBlindReferences = HeadStepOf(message.WParam).References;
    break;
  default:
    break;
  }
}

void TCalidarix::RestitchMessage() {
  ReStitchBtnClick();
}

} // namespace calidarix
