#pragma once
// A menu item that knows whether a command listens to it. An item that no command listens to says so
// in the window when chosen, instead of doing nothing.

#include <QAction>

#include <functional>

namespace calidarix {

class TMenuItem : public QAction {
  Q_OBJECT

public:
  TMenuItem(const QString &text, QObject *parent);

  // Called with the item's name for the user when the item is chosen and no command listens to it.
  void SetNoCommandReport(std::function<void(const QString &)> report);

  // A command listens to the item, or the item is checkable (its check mark is what it does).
  bool HasCommand() const;

  // The item's text without its key hint and ellipsis: "Save As... [Alt+F2]" gives "Save As".
  QString CommandName() const;

private:
  std::function<void(const QString &)> FNoCommandReport;
};

} // namespace calidarix
