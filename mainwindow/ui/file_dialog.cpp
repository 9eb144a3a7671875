#include "mainwindow/ui/file_dialog.h"

#include "mainwindow/open_dialog_names.h"

#include <QDialog>

#include <optional>

namespace calidarix {

TFileDialog::TFileDialog(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filters)
    : QFileDialog(parent, caption, folder, filters) {
  // The desktop's own dialog would speak the desktop's language and look names up as the desktop does.
  setOption(QFileDialog::DontUseNativeDialog, true);
}

void TFileDialog::accept() {
  const QStringList named = selectedFiles();
  const bool opening = acceptMode() == QFileDialog::AcceptOpen && !named.isEmpty();
  const std::optional<QStringList> files =
      opening ? FilesNamedInOpenDialog(named, selectedNameFilter(), openExtension_) : std::nullopt;
  if (!files || *files == named) {
    // Saving, names that stand for the files as they are, a folder to go into or a name of no file:
    // the dialog goes on as Qt's does, and says so itself when a file is not there.
    chosen_ = named;
    QFileDialog::accept();
    return;
  }
  // Qt's dialog would look for the names as they were typed; the files found are the answer.
  chosen_ = *files;
  QDialog::accept();
}

} // namespace calidarix
