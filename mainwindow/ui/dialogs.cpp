#include "mainwindow/ui/dialogs.h"

#include "mainwindow/ui/file_dialog.h"
#include "mainwindow/ui/film_save_form.h"
#include "mainwindow/ui/main_window.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace calidarix {

QString QtNameFilters(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString &pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      for (const QString &spelling : {pattern, pattern.toLower(), pattern.toUpper()})
        if (!patterns.contains(spelling))
          patterns << spelling;
    }
    filters << ProgramText(parts[i]) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

QStringList QtUserDialogs::OpenFiles(QWidget *parent, const OpenDialogRequest &request) {
  TFileDialog dialog(parent, ProgramText(request.Title), request.Folder, QtNameFilters(request.Filter));
  dialog.setFileMode(request.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.SetOpenExtension(request.DefaultSuffix);
  if (!request.FileName.isEmpty())
    dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return dialog.ChosenFiles();
}

// The commands compose their messages in English; the boxes show them in the language of the run.
void QtUserDialogs::ShowMessage(QWidget *parent, const QString &text) {
  QMessageBox::information(parent, ProgramText(QStringLiteral("Calidarix")), ProgramText(text));
}

void QtUserDialogs::ShowError(QWidget *parent, const QString &text) {
  QMessageBox::critical(parent, ProgramText(QStringLiteral("Calidarix")), ProgramText(text));
}

namespace {

// "*.jpg" of the filter's n-th pattern (1-based) as a suffix: "jpg".
QString FilterSuffix(const QString &filter, int index) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  const qsizetype at = 2 * (index - 1) + 1;
  if (index < 1 || at >= parts.size())
    return QString();
  QString pattern = parts[at].split(QLatin1Char(';')).value(0);
  return pattern.startsWith(QStringLiteral("*.")) ? pattern.mid(2) : QString();
}

} // namespace

SaveDialogAnswer QtUserDialogs::SaveFile(QWidget *parent, const SaveDialogRequest &request) {
  TFileDialog dialog(parent, ProgramText(request.Title), request.Folder, QtNameFilters(request.Filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.SetSaveTypes(request.Filter);
  const QStringList filters = dialog.nameFilters();
  const int start =
      std::clamp(request.FilterIndex, 1, static_cast<int>(std::max<qsizetype>(filters.size(), 1)));
  if (!filters.isEmpty())
    dialog.selectNameFilter(filters[start - 1]);
  // A name typed without an extension takes the one of the file type chosen.
  const QString firstSuffix = FilterSuffix(request.Filter, start);
  dialog.setDefaultSuffix(firstSuffix.isEmpty() ? request.DefaultSuffix : firstSuffix);
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request, filters](const QString &f) {
        const QString suffix = FilterSuffix(request.Filter, static_cast<int>(filters.indexOf(f)) + 1);
        if (!suffix.isEmpty())
          dialog.setDefaultSuffix(suffix);
      });
  if (!request.FileName.isEmpty())
    dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenFiles().isEmpty())
    return {};
  return SaveDialogAnswer{dialog.ChosenFiles().front(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

std::optional<TFramesChoice> QtUserDialogs::ChooseFilmFrames(QWidget *parent, int frameCount,
                                                             int currentFrame, TReversedRange reversed) {
  if (FilmSaveForm)
    return FilmSaveForm->Execute(parent, frameCount, currentFrame, reversed);
  TFilmSaveForm form(parent);
  return form.Execute(parent, frameCount, currentFrame, reversed);
}

bool QtUserDialogs::ConfirmPrint(QWidget *parent, QPrinter &printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtUserDialogs::Confirm(QWidget *parent, const QString &text) {
  return QMessageBox::question(parent, ProgramText(QStringLiteral("Confirm")), ProgramText(text),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void ScriptedDialogs::Open() {
  if (!WhileOpen || FOpen)
    return;
  FOpen = true;
  WhileOpen();
  FOpen = false;
}

SaveDialogAnswer ScriptedDialogs::SaveFile(QWidget *, const SaveDialogRequest &request) {
  SaveRequests << request;
  Open();
  if (SaveAnswers.empty())
    return {};
  SaveDialogAnswer answer = SaveAnswers.front();
  SaveAnswers.pop_front();
  return answer;
}

std::optional<TFramesChoice> ScriptedDialogs::ChooseFilmFrames(QWidget *, int, int, TReversedRange) {
  ++FramesAsked;
  Open();
  if (FramesAnswers.empty())
    return std::nullopt;
  const bool confirmed = FramesAnswers.front().has_value();
  const TFramesChoice choice = confirmed ? *FramesAnswers.front() : TFramesChoice{};
  FramesAnswers.pop_front();
  if (!confirmed)
    return std::nullopt;
  return choice;
}

bool ScriptedDialogs::ConfirmPrint(QWidget *, QPrinter &printer) {
  ++PrintsAsked;
  Open();
  if (PrintAnswers.empty())
    return false;
  const PrintAnswer answer = PrintAnswers.front();
  PrintAnswers.pop_front();
  if (answer.PdfFile.isEmpty())
    return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(answer.PdfFile);
  printer.setPageOrientation(answer.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  return true;
}

QStringList ScriptedDialogs::OpenFiles(QWidget *, const OpenDialogRequest &request) {
  OpenRequests << request;
  Open();
  if (OpenAnswers.empty())
    return {};
  QStringList answer = OpenAnswers.front();
  OpenAnswers.pop_front();
  return answer;
}

void ScriptedDialogs::ShowMessage(QWidget *, const QString &text) {
  Messages << text;
  Open();
}

void ScriptedDialogs::ShowError(QWidget *, const QString &text) {
  Errors << text;
  Open();
}

bool ScriptedDialogs::Confirm(QWidget *, const QString &text) {
  Questions << text;
  Open();
  if (ConfirmAnswers.empty())
    return false;
  const bool yes = ConfirmAnswers.front();
  ConfirmAnswers.pop_front();
  return yes;
}

} // namespace calidarix
