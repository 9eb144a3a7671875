// The keyboard commands of the main window. A key message carries the key's hardware scan code; the
// window gathers the conditions of the moment, looks the key up in the command table
// (mainwindow/ui/key_rows.h) and runs the command of the first row that applies. The action shortcuts
// built here are taken by Qt's shortcut handling before any key message is made, or, where Qt passes
// them on, by the window itself before the table.

#include "acquisition/camera_state.h"
#include "acquisition/scan_thread.h"
#include "mainwindow/ui/event_hook.h"
#include "mainwindow/ui/key_rows.h"
#include "mainwindow/ui/main_window.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace calidarix {

namespace {

// Bits 16..23 of a key message's lParam hold the scan code.
constexpr int kScanShift = 16;
constexpr ScanCode kScanCtrl = 29;

} // namespace

void TCalidarix::KeyCommand(Message &message) {
  const auto lParam = static_cast<std::uintptr_t>(message.LParam);
  const auto scan = static_cast<ScanCode>((lParam >> kScanShift) & 0xFF);
  // wParam holds the key with the modifiers that were down when it came.
  const Qt::KeyboardModifiers modifiers =
      QKeyCombination::fromCombined(static_cast<int>(message.WParam)).keyboardModifiers();
  if (KeyLabel)
    KeyLabel->setText(QString::number(scan));
  switch (message.Msg) {
  case WM_KEYDOWN:
    // A key that comes without Ctrl (and so without Alt) finds Ctrl let go, wherever its release went.
    if (!modifiers.testFlag(Qt::ControlModifier))
      SetCtrlDown(false);
    RunKeyCommand(KeyTable::KeyDown, scan, modifiers);
    break;
  case WM_SYSKEYDOWN:
    RunKeyCommand(KeyTable::SysKeyDown, scan, modifiers);
    break;
  case WM_KEYUP:
  case WM_SYSKEYUP:
    // Ctrl let go while Alt is still held stays down for the table (Alt+R then turns back by half a
    // degree) until its next release without Alt, N or Ctrl+F. Any other key let go under Alt must
    // still stop the jogging head and release the context key's right button.
    if ((scan & 0xFF) == kScanCtrl && modifiers.testFlag(Qt::AltModifier))
      break;
    RunKeyCommand(KeyTable::KeyUp, scan, modifiers);
    break;
  default:
    break;
  }
}

KeyConditions TCalidarix::GatherKeyConditions(Qt::KeyboardModifiers modifiers) const {
  KeyConditions c;
  c.ctrl = FKeys.FCtrlDown || modifiers.testFlag(Qt::ControlModifier);
  c.scanRuns = AcquisitionRunning();
  c.filmRecording = ScanRequests.FilmRecording.Get();
  c.cameraInterfaceType = ScanUnit.CameraInterfaceType;
  c.pointsExist = !FMarkers.FPoints.empty();
  c.areasExist = !FMarkers.FAreas.empty();
  c.areaSelected = !FMarkers.FCurrentArea.IsEmpty();
  c.centerCross = CenterCross;
  if (CurrentDTV) {
    c.overlayLoaded = !CurrentDTV->FOverlay.isNull();
    c.filmOfTwoFrames = CurrentDTV->FHeader.FrameCount >= 2;
    c.summing = CurrentDTV->FSumming;
  }
  return c;
}

void TCalidarix::RunKeyCommand(KeyTable table, ScanCode scan, Qt::KeyboardModifiers modifiers) {
  const KeyConditions conditions = GatherKeyConditions(modifiers);
  const std::optional<KeyCommandRow> row = FindKeyCommand(table, scan, conditions);
  if (!row)
    return;
  // Inside a job's wait the thermogram is the job's: a key may only show the Ctrl cursor and let go of
  // what a key-down holds.
  if (table != KeyTable::KeyUp && row->scan != kScanCtrl && RefusedWhileBusy(QString::fromLatin1(row->key)))
    return;
  row->command(*this, TKeyPress{conditions.ctrl, modifiers.testFlag(Qt::AltModifier)});
}

QAction *TCalidarix::ActionOfShortcut(QKeyCombination keys) const {
  // A keypad key counts as its main-block twin, as it does for the shortcut map.
  const QKeySequence sequence(QKeyCombination(keys.keyboardModifiers() & ~Qt::KeypadModifier, keys.key()));
  for (QAction *action : actions())
    if (action->isEnabled() && action->shortcuts().contains(sequence))
      return action;
  return nullptr;
}

bool TCalidarix::RunActionShortcut(QKeyCombination keys) {
  // Under an X server without a window manager nothing makes the window active: Qt's shortcut map
  // then passes every key on, and the window takes its own shortcuts here instead, before the table.
  QAction *action = ActionOfShortcut(keys);
  if (!action)
    return false;
  action->trigger();
  return true;
}

void TCalidarix::CameraServiceCommand(ServiceStatus status, const QString &caption) {
  if (status == ServiceStatus::NotAvailable)
    NotAvailable(caption);
  else if (status == ServiceStatus::Failed)
    ShowViewNotice(caption + QStringLiteral(": failed"));
}

void TCalidarix::SetCtrlDown(bool down) {
  FKeys.FCtrlDown = down;
  ShowCtrlCursor(down);
}

void TCalidarix::ShowCtrlCursor(bool ctrlHeld) {
  if (ctrlHeld == (ImagePB->cursor().shape() == Qt::PointingHandCursor))
    return;
  if (ctrlHeld)
    ImagePB->setCursor(Qt::PointingHandCursor);
  else
    ImagePB->unsetCursor();
}

void TCalidarix::BuildKeyCommands() {
  FKeys.FilmTimer = new QTimer(this);
  FKeys.FilmTimer->setObjectName(QStringLiteral("FilmTimer"));
  connect(FKeys.FilmTimer, &QTimer::timeout, this, &TCalidarix::FilmTimerTimer);

  // The action shortcuts: Qt takes them before the key reaches the window, as the design's action list
  // does, and they work while an edit of the window has the keyboard.
  const auto action = [this](QAction *&field, const char *name, QKeySequence keys,
                             void (TCalidarix::*handler)()) {
    field = new QAction(this);
    field->setObjectName(QString::fromLatin1(name));
    field->setShortcut(keys);
    field->setShortcutContext(Qt::WindowShortcut);
    addAction(field);
    connect(field, &QAction::triggered, this, handler);
  };
  action(Tab, "Tab", QKeySequence(Qt::Key_Tab), &TCalidarix::TabExecute);
  action(F9, "F9", QKeySequence(Qt::Key_F9), &TCalidarix::F9Execute);
  action(F10, "F10", QKeySequence(Qt::Key_F10), &TCalidarix::F10Execute);
  action(F11, "F11", QKeySequence(Qt::Key_F11), &TCalidarix::F11Execute);
  action(F12, "F12", QKeySequence(Qt::Key_F12), &TCalidarix::F12Execute);
  action(Alt1, "Alt1", QKeySequence(Qt::ALT | Qt::Key_1), &TCalidarix::Alt1Execute);
  action(Alt2, "Alt2", QKeySequence(Qt::ALT | Qt::Key_2), &TCalidarix::Alt2Execute);
  action(Alt3, "Alt3", QKeySequence(Qt::ALT | Qt::Key_3), &TCalidarix::Alt3Execute);
  action(AltF, "AltF", QKeySequence(Qt::ALT | Qt::Key_F), &TCalidarix::AltFExecute);
  action(AltF6, "AltF6", QKeySequence(Qt::ALT | Qt::Key_F6), &TCalidarix::AltF6Execute);
  action(AltInsert, "AltInsert", QKeySequence(Qt::ALT | Qt::Key_Insert), &TCalidarix::AltF6Execute);
  action(CtrlAltPoint, "CtrlAltPoint", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period),
         &TCalidarix::CtrlAltPointExecute);
  action(CtrlAltComma, "CtrlAltComma", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Comma),
         &TCalidarix::CtrlAltCommaExecute);
  action(CtrlF12, "CtrlF12", QKeySequence(Qt::CTRL | Qt::Key_F12), &TCalidarix::CtrlF12Execute);

  // The shortcuts act also while an edit, a list or a grid of the window has the keyboard. Such a control
  // claims the keys it has a use for itself (an edit Ctrl+C and Ctrl+Insert, to copy its text), and a
  // key it claims never reaches the shortcut map; nor does any key reach it while no window is active.
  // The keys of the window's shortcuts are therefore kept from its controls on their way there.
  auto *shortcutsOverControls = new TEventHook(this, [this](QObject *watched, QEvent *event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
      return false;
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control == this || control->window() != this)
      return false;
    QAction *action = ActionOfShortcut(static_cast<QKeyEvent *>(event)->keyCombination());
    if (!action)
      return false;
    // Left unanswered, the override lets the shortcut map run the action; a key press that comes
    // instead (no window active) runs it here.
    if (event->type() == QEvent::KeyPress)
      action->trigger();
    return true;
  });
  shortcutsOverControls->Watch(QCoreApplication::instance());

  // A Ctrl key let go while another window had the keyboard left the hand cursor up.
  auto *activation = new TEventHook(this, [this](QObject *, QEvent *event) {
    if (event->type() == QEvent::WindowActivate)
      SetCtrlDown(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    return false;
  });
  activation->Watch(this);
}

bool TCalidarix::KeepOverlayPicture() {
  if (FKeys.FOverlayShownAt != FRenderCount || !CurrentDTV || CurrentDTV->FOverlay.isNull()) {
    FKeys.FOverlayShownAt = -1;
    return false;
  }
  return true;
}

void TCalidarix::DrawOverlayPicture(QPainter &painter) {
  if (CurrentDTV)
    painter.drawImage(QRect(0, 0, ImagePB->width(), ImagePB->height()), CurrentDTV->FOverlay);
}

} // namespace calidarix
