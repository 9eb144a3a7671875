#include "mainwindow/ui/number_cell_delegate.h"

#include "mainwindow/ui/entry_hint.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QStyleOptionViewItem>
#include <QVariant>
#include <QWidget>

#include <utility>

namespace calidarix {

namespace {

constexpr const char *kNumberCellRowProperty = "NumberCellRow";

} // namespace

TNumberCellDelegate::TNumberCellDelegate(QObject *parent, RowRange range)
    : QStyledItemDelegate(parent), range_(std::move(range)) {}

QWidget *TNumberCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const {
  QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (editor)
    editor->setProperty(kNumberCellRowProperty, index.row());
  return editor;
}

std::optional<TNumberRange> TNumberCellDelegate::EditorRange(const QObject *editor) const {
  const QVariant row = editor->property(kNumberCellRowProperty);
  return row.isValid() ? range_(row.toInt()) : std::nullopt;
}

bool TNumberCellDelegate::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const std::optional<TNumberRange> range = EditorRange(watched);
    if (range && TypeSeparator(qobject_cast<QLineEdit *>(watched), *static_cast<QKeyEvent *>(event), *range))
      return true;
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

} // namespace calidarix
