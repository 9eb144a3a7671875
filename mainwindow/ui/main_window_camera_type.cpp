// The camera interface type: asked at start-up when the program INI names no camera and the registry
// holds no type, and from the Scan menu's "Interface..." item.

#include "acquisition/camera_state.h"
#include "acquisition/ui/interface_form.h"
#include "mainwindow/ui/dialogs.h"
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace calidarix {

namespace {

const char *kCameraTypeKey = "\\dtvimage\\CameraType";
constexpr int kLanCamera = 256;
constexpr int kDualBandLanCamera = 257;
constexpr int kUsbCamera = 128;

} // namespace

void TCalidarix::InterfaceTimerTimer() {
  InterfaceTimer->stop();
  if (ScanSB->isEnabled())
    return;
  if (FServices.registry->OpenKey(kCameraTypeKey)) {
    const std::optional<std::int64_t> stored =
        FServices.registry->ReadInteger(kCameraTypeKey, "InterfaceType");
    if (!stored)
      ScanUnit.CameraInterfaceType = 0;
    else if (ScanUnit.CameraInterfaceType != kDualBandLanCamera)
      ScanUnit.CameraInterfaceType = static_cast<int>(*stored);
  } else {
    Note(ServiceStatus::NotAvailable, "Registry key dtvimage\\CameraType");
  }
  if (ScanUnit.CameraInterfaceType >= 1) {
    ScanSB->setEnabled(true);
    Start1->setEnabled(true);
    return;
  }
  if (!InterfaceForm || InterfaceForm->exec() != QDialog::Accepted) {
    close(); // no camera type: the program cannot go on
    return;
  }
  if (InterfaceForm->LanRB->isChecked() || InterfaceForm->USBRB->isChecked())
    ApplyChosenCameraType();
}

void TCalidarix::Interface1Click() {
  if (!InterfaceForm)
    return;
  if (ScanUnit.CameraInterfaceType == kUsbCamera)
    InterfaceForm->USBRB->setChecked(true);
  else
    InterfaceForm->LanRB->setChecked(true);
  if (InterfaceForm->exec() != QDialog::Accepted)
    return;
  ApplyChosenCameraType();
}

void TCalidarix::ApplyChosenCameraType() {
  if (InterfaceForm->USBRB->isChecked())
    ScanUnit.CameraInterfaceType = kUsbCamera;
  else if (ScanUnit.CameraInterfaceType != kDualBandLanCamera)
    ScanUnit.CameraInterfaceType = kLanCamera;
  ScanSB->setEnabled(true);
  Start1->setEnabled(true);
  // Stored like the settings, and like them a store that refuses it is said: the next start would ask
  // for the type again, or take an older one.
  if (!FServices.registry->OpenKey(kCameraTypeKey) ||
      !FServices.registry->WriteInteger(kCameraTypeKey, "InterfaceType", ScanUnit.CameraInterfaceType)) {
    Note(ServiceStatus::Failed, "Storing the camera type");
    FDialogs->ShowError(
        this, QStringLiteral("The camera type could not be stored; it holds until the program ends."));
  }
}

} // namespace calidarix
