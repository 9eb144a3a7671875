#pragma once
// The program's thermogram view. The shell (start-up, the sibling's open request, first show, the
// image-only view and full screen) reaches the thermogram only through ThermogramView, so that its
// tests can record those calls or run without any thermogram; this view hands each call to the
// window's own methods (ChangeDTV, FitImageLayout ...) and to CurrentDTV.

#include "mainwindow/ui/shell_services.h"

namespace calidarix {

class MainWindowThermogramView : public ThermogramView {
public:
  void Attach(TCalidarix &window) override { window_ = &window; }
  ServiceStatus CreateThermograms(bool dualBand) override;
  ServiceStatus SetUpPalettes(bool metroMode) override;
  ServiceStatus MakeDemoImage() override;
  void SetFileName(const QString &name) override;
  QString FileName() const override;
  ServiceStatus ChangeDTV(bool reload) override;
  // Lays the frame out in the image box as it now is, keeping a zoom larger than the fit, and
  // renders it again.
  ServiceStatus FitImageLayout() override;
  std::optional<double> Aspect() const override;

private:
  TCalidarix *window_ = nullptr;
};

} // namespace calidarix
