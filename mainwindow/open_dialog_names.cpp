#include "mainwindow/open_dialog_names.h"

#include "platform/path_text.h"
#include "platform/paths.h"

#include <QRegularExpression>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace calidarix {

QStringList NameFilterExtensions(const QString &nameFilter) {
  // The patterns stand in the last parentheses; a filter without them is a list of patterns itself.
  const qsizetype open = nameFilter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = nameFilter.lastIndexOf(QLatin1Char(')'));
  const QString patterns =
      open >= 0 && close > open ? nameFilter.mid(open + 1, close - open - 1) : nameFilter;
  static const QRegularExpression extension(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
  QStringList extensions;
  for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = extension.match(pattern);
    if (match.hasMatch() && !extensions.contains(match.captured(1)))
      extensions << match.captured(1);
  }
  return extensions;
}

std::optional<QStringList> FilesNamedInOpenDialog(const QStringList &named, const QString &nameFilter,
                                                  const QString &defaultSuffix) {
  std::vector<std::string> extensions;
  QStringList tried = NameFilterExtensions(nameFilter);
  if (!defaultSuffix.isEmpty())
    tried << defaultSuffix;
  for (const QString &extension : tried)
    extensions.push_back(extension.toStdString());

  QStringList files;
  for (const QString &name : named) {
    const std::optional<std::filesystem::path> found = FindNamedFile(QtFileSystemPath(name), extensions);
    std::error_code error;
    if (!found || std::filesystem::is_directory(*found, error))
      return std::nullopt;
    files << (*found == QtFileSystemPath(name) ? name : QtPathText(*found));
  }
  return files;
}

} // namespace calidarix
