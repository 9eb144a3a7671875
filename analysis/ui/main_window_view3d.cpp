// The main window's controls of the 3-D views: the relief's paint box and timer over the image, the
// "3D" button and menu item, the "Surface Mode" entry of the GL menu, and the rebuild of the 3-D view
// shown when the thermogram changes.

#include "analysis/ui/gl_view.h"
#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace calidarix {

void TCalidarix::SurfaceModeClick() {
  if (GLview)
    GLview->ChangeToBoxMode(false);
  else
    NotAvailable(QStringLiteral("3-D view"));
}

void TCalidarix::BuildView3DControls() {
  // The relief's box covers the whole image panel and is shown instead of the image.
  FMeasure.ThreeDPB = new TPaintBox(ImagePanel);
  FMeasure.ThreeDPB->setObjectName(QStringLiteral("ThreeDPB"));
  FMeasure.ThreeDPB->setFont(QFont(QStringLiteral("Terminal")));
  if (auto *grid = qobject_cast<QGridLayout *>(ImagePanel->layout()))
    grid->addWidget(FMeasure.ThreeDPB, 0, 0, grid->rowCount(), grid->columnCount());
  FMeasure.ThreeDPB->hide();
  FMeasure.ThreeDPB->OnResize = [this] { ThreeDPBPaint(); };
  // The live scan's texts go over the relief while it stands in for the image.
  FMeasure.ThreeDPB->OnPaintOver = [this](QPainter &painter) {
    if (FRelief.FReliefView)
      DrawAcquisitionOverlay(painter, FMeasure.ThreeDPB->size());
  };
  FMeasure.ThreeDPB->OnMouseDown = [this](QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    ThreeDPBMouseDown(e->button(), at.x(), at.y());
  };
  FMeasure.ThreeDPB->OnMouseMove = [this](QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    ThreeDPBMouseMove(e->buttons(), at.x(), at.y());
  };

  FMeasure.Timer3D = new QTimer(this);
  FMeasure.Timer3D->setObjectName(QStringLiteral("Timer3D"));
  FMeasure.Timer3D->setInterval(100);
  connect(FMeasure.Timer3D, &QTimer::timeout, this, &TCalidarix::Timer3DTimer);

  FMeasure.View3dSB->setCheckable(true);
  connect(FMeasure.View3dSB, &QToolButton::clicked, this, [this] { View3DSBClick(); });
  connect(FMeasure.Menu.N3DMode1, &QAction::triggered, this, [this] {
    FMeasure.View3dSB->toggle();
    View3DSBClick();
  });
  auto *surface = FMeasure.Menu.GL1->addAction(QStringLiteral("Surface Mode"));
  surface->setObjectName(QStringLiteral("SurfaceMode"));
  connect(surface, &QAction::triggered, this, &TCalidarix::SurfaceModeClick);
}

void TCalidarix::RefreshView3D() {
  if (GLview && GLview->isVisible())
    GLview->DTVchanged();
}

} // namespace calidarix
