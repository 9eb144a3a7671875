#pragma once
// The editor of a table's number cell takes a typed decimal separator by the rule of the cell's value, as
// every edit of the program does (TypeSeparator, mainwindow/ui/entry_hint.h): in a cell of fractions ","
// and "." are both the decimal point, so that "12,5" typed on a keyboard with a decimal comma is 12.5; a
// whole-number cell keeps what was typed, for its check to refuse.

#include "platform/checked_number.h"

#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QEvent;
class QModelIndex;
class QObject;
class QStyleOptionViewItem;
class QWidget;

namespace calidarix {

class TNumberCellDelegate : public QStyledItemDelegate {
public:
  // The range of the value the cells of a row hold; nullopt for a row of no number.
  using RowRange = std::function<std::optional<TNumberRange>(int row)>;

  TNumberCellDelegate(QObject *parent, RowRange range);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The range of the cell an editor made here edits; nullopt for a row of no number.
  std::optional<TNumberRange> EditorRange(const QObject *editor) const;

private:
  RowRange range_;
};

} // namespace calidarix
