#include "mainwindow/ui/file_dialog.h"

#include "mainwindow/open_dialog_names.h"
#include "mainwindow/save_file_types.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <optional>

namespace calidarix {

namespace {

// A name typed relative to the folder shown may pass through "." and ".." ("data/../pics/a.dtv"). It is
// given as the path of the folder it lands in, as the file system finds that folder, so that the title,
// the file list and every comparison of names see that folder's own path. A name without such steps
// stays as it is.
QString PathThroughItsFolder(const QString &name) {
  if (QDir::cleanPath(name) == name)
    return name;
  const QFileInfo info(name);
  const QString typedFolder = name.left(name.lastIndexOf(QLatin1Char('/')) + 1);
  const QString found = QFileInfo(typedFolder).canonicalFilePath();
  return (found.isEmpty() ? QDir::cleanPath(info.absolutePath()) : found) + QLatin1Char('/') +
         info.fileName();
}

QStringList PathsThroughTheirFolders(const QStringList &names) {
  QStringList paths;
  for (const QString &name : names)
    paths << PathThroughItsFolder(name);
  return paths;
}

} // namespace

TFileDialog::TFileDialog(QWidget *parent, const QString &caption, const QString &folder,
                         const QString &filters)
    : QFileDialog(parent, caption, folder, filters) {
  // The desktop's own dialog would speak the desktop's language and look names up as the desktop does.
  setOption(QFileDialog::DontUseNativeDialog, true);
}

void TFileDialog::accept() {
  if (acceptMode() == QFileDialog::AcceptSave && !saveTypes_.isEmpty() && selectedFiles().size() == 1 &&
      !QFileInfo(selectedFiles().front()).isDir()) {
    const QStringList filters = nameFilters();
    const int index = static_cast<int>(filters.indexOf(selectedNameFilter())) + 1;
    const TSaveNameAndType matched = MatchSaveNameToType(selectedFiles().front(), saveTypes_, index);
    if (matched.FilterIndex != index && matched.FilterIndex <= filters.size())
      selectNameFilter(filters[matched.FilterIndex - 1]);
    // After the type: a new type puts its own extension on the name in the edit. The edit is written
    // directly, as Qt leaves an edit that has the keyboard alone.
    if (matched.FileName != selectedFiles().front() || matched.FilterIndex != index) {
      if (auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(directory().relativeFilePath(matched.FileName));
      else
        selectFile(matched.FileName);
    }
  }
  const QStringList named = selectedFiles();
  const bool opening = acceptMode() == QFileDialog::AcceptOpen && !named.isEmpty();
  const std::optional<QStringList> files =
      opening ? FilesNamedInOpenDialog(named, selectedNameFilter(), openExtension_) : std::nullopt;
  if (!files || *files == named) {
    // Saving, names that stand for the files as they are, a folder to go into or a name of no file:
    // the dialog goes on as Qt's does, and says so itself when a file is not there.
    chosen_ = PathsThroughTheirFolders(named);
    QFileDialog::accept();
    return;
  }
  // Qt's dialog would look for the names as they were typed; the files found are the answer.
  chosen_ = PathsThroughTheirFolders(*files);
  QDialog::accept();
}

} // namespace calidarix
