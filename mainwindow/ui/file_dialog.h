#pragma once
// The file dialog of every kind of file the program opens or saves (thermograms, palettes, references,
// pictures): Qt's own dialog, which speaks the program's language. Opening, it finds the file a user
// names whatever the case of its extension ("mypal" and "mypal.irp" open "mypal.IRP"; see
// mainwindow/open_dialog_names.h).

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace calidarix {

class TFileDialog : public QFileDialog {
public:
  // `filters` in Qt's form ("IR Palette (*.IRP *.irp)", ";;" between them).
  TFileDialog(QWidget *parent, const QString &caption, const QString &folder, const QString &filters);

  // Opening: the extension (without the dot) tried for a name typed without one, after those of the
  // chosen file type. Qt's own default suffix stays unset there: it would add the extension in lower
  // case only, and the name would then miss "mypal.IRP".
  void SetOpenExtension(const QString &extension) { openExtension_ = extension; }

  // Saving with a list of file types ("text|*.jpg|text|*.bmp", the order of the dialog's filters): a
  // name confirmed with an extension of another type chooses that type, and one with an extension of no
  // type gets the chosen type's (MatchSaveNameToType), before the dialog asks about replacing the file.
  void SetSaveTypes(const QString &filter) { saveTypes_ = filter; }

  // The files chosen, once the dialog has ended with Accepted.
  QStringList ChosenFiles() const { return chosen_; }

protected:
  void accept() override;

private:
  QString openExtension_;
  QString saveTypes_;
  QStringList chosen_;
};

} // namespace calidarix
