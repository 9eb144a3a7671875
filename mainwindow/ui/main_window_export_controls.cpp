// The controls of the snapshot, picture export and print commands: tool-bar buttons, menu items, the
// "Image Type" radio items and the copy shortcuts.

#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QGridLayout>
#include <QMenu>
#include <QToolButton>

namespace calidarix {

void TCalidarix::BuildExportControls() {
  const TExportState &e = FExportState;
  const std::pair<QToolButton *, void (TCalidarix::*)()> buttons[] = {
      {e.SaveBMPSB, &TCalidarix::SaveBMPSBClick},   {e.CopySB, &TCalidarix::CopySBClick},
      {e.BMPFrameSB, &TCalidarix::BMPFrameSBClick}, {e.PrintSB, &TCalidarix::PrintSBClick},
      {e.CopyInfoSB, &TCalidarix::CopyInfoSBClick},
  };
  for (auto [button, command] : buttons)
    connect(button, &QToolButton::clicked, this, command);
  e.PrintSB->setCheckable(true);

  const PanelsState::MenuItems &m = FPanels.Menu;
  const std::pair<QAction *, void (TCalidarix::*)()> items[] = {
      {m.SaveImage1, &TCalidarix::SaveBMPSBClick},
      {m.CopyImage1, &TCalidarix::CopySBClick},
      {m.CopyInfo1, &TCalidarix::CopyInfoSBClick},
      {m.Print1, &TCalidarix::Print1Click},
  };
  for (auto [item, command] : items)
    connect(item, &QAction::triggered, this, command);

  // The layouts, in two radio groups: the button's popup menu and the File menu's sub-menu.
  const std::pair<QAction *, int> looks[] = {{m.ImageOnly1, 0}, {m.ImageOnly2, 1}, {m.ImageOnly3, 2},
                                             {m.ScaleOnly1, 3}, {m.ImageOnly4, 0}, {m.ImageOnly5, 1},
                                             {m.ImageOnly6, 2}, {m.ImageOnly7, 3}};
  auto *popupGroup = new QActionGroup(this);
  auto *menuGroup = new QActionGroup(this);
  for (const auto &[item, look] : looks) {
    const int tag = look; // clang 14 cannot capture a structured binding
    item->setProperty("Tag", tag);
    item->setCheckable(true);
    item->setChecked(tag == BMPLook);
    (item->parent() == ImageWithScalePopupMenu ? popupGroup : menuGroup)->addAction(item);
    connect(item, &QAction::triggered, this, [this, tag] { ImageWithScaleClick(tag); });
  }
  // The File menu's "Scale Only" item is not in the caption table; it speaks the popup item's language.
  connect(m.ImageType1, &QMenu::aboutToShow, this, [this] {
    const PanelsState::MenuItems &menu = FPanels.Menu;
    menu.ImageOnly7->setText(menu.ScaleOnly1->text());
    ImageWithScaleClick(BMPLook);
  });
  connect(ImageWithScalePopupMenu, &QMenu::aboutToShow, this, [this] { ImageWithScaleClick(BMPLook); });

  PhotoPB = new TPaintBox(ImagePanel);
  PhotoPB->setObjectName(QStringLiteral("PhotoPB"));
  if (auto *grid = qobject_cast<QGridLayout *>(ImagePanel->layout()))
    grid->addWidget(PhotoPB, 0, 0, grid->rowCount(), grid->columnCount());
  PhotoPB->hide();
  PhotoPB->OnPaint = [this] { PhotoPBPaint(); };

  CtrlC = new QAction(this);
  CtrlC->setObjectName(QStringLiteral("CtrlC"));
  CtrlC->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  CtrlInsert = new QAction(this);
  CtrlInsert->setObjectName(QStringLiteral("CtrlInsert"));
  CtrlInsert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
  for (QAction *action : {CtrlC, CtrlInsert}) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, &TCalidarix::CtrlCExecute);
  }
}

} // namespace calidarix
