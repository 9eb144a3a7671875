#include "mainwindow/ui/tool_button_panel.h"

#include "mainwindow/ui/event_hook.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace calidarix {

namespace {

constexpr const char *kKindProperty = "ToolButtonKind";

} // namespace

TToolButtonPanel::TToolButtonPanel(QWidget *parent, const QString &name, PressHandler onPress)
    : panel_(new QFrame(parent)), grid_(new QGridLayout(panel_)) {
  panel_->setObjectName(name);
  panel_->setFrameShape(QFrame::StyledPanel);
  panel_->setAutoFillBackground(true);
  grid_->setContentsMargins(2, 2, 2, 2);
  grid_->setSpacing(2);
  press_ = new TEventHook(panel_, [onPress = std::move(onPress)](QObject *watched, QEvent *event) {
    if (event->type() != QEvent::MouseButtonPress)
      return false;
    onPress(watched, watched->property(kKindProperty).toString());
    return true;
  });
  panel_->hide();
}

QFrame *TToolButtonPanel::AddButton(int index, const QString &base, const QString &caption,
                                    const QString &kind, int tag, QLabel **picture, QLabel **name) {
  auto *button = new QFrame(panel_);
  button->setObjectName(base + QStringLiteral("Panel"));
  auto *column = new QVBoxLayout(button);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(1);
  auto *image = new QLabel(button);
  image->setObjectName(base + QStringLiteral("Image"));
  image->setFixedSize(64, 16);
  auto *label = new QLabel(caption, button);
  label->setObjectName(base + QStringLiteral("NamePanel"));
  label->setAlignment(Qt::AlignCenter);
  column->addWidget(image);
  column->addWidget(label);
  for (QObject *part :
       {static_cast<QObject *>(button), static_cast<QObject *>(image), static_cast<QObject *>(label)}) {
    part->setProperty(kKindProperty, kind);
    part->setProperty("Tag", tag);
    press_->Watch(part);
  }
  grid_->addWidget(button, index / 4, index % 4);
  if (picture)
    *picture = image;
  if (name)
    *name = label;
  return button;
}

QLabel *TToolButtonPanel::AddImage(QFrame *button, const QString &name) {
  auto *image = new QLabel(button);
  image->setObjectName(name);
  image->setFixedSize(64, 16);
  if (auto *column = qobject_cast<QVBoxLayout *>(button->layout()))
    column->insertWidget(1, image);
  image->setProperty(kKindProperty, button->property(kKindProperty));
  image->setProperty("Tag", button->property("Tag"));
  press_->Watch(image);
  return image;
}

} // namespace calidarix
