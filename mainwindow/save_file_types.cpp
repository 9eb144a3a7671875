#include "mainwindow/save_file_types.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace calidarix {

namespace {

// The extensions of each type, without "*.", in filter order.
std::vector<QStringList> TypeExtensions(const QString &filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<QStringList> types;
  for (qsizetype i = 1; i < parts.size(); i += 2) {
    QStringList extensions;
    for (const QString &pattern : parts[i].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      if (trimmed.startsWith(QStringLiteral("*.")) && trimmed.size() > 2 &&
          !trimmed.mid(2).contains(QLatin1Char('*')))
        extensions << trimmed.mid(2);
    }
    types.push_back(extensions);
  }
  return types;
}

bool HasExtension(const QStringList &extensions, const QString &extension) {
  return std::any_of(extensions.begin(), extensions.end(), [&extension](const QString &known) {
    return known.compare(extension, Qt::CaseInsensitive) == 0;
  });
}

} // namespace

TSaveNameAndType MatchSaveNameToType(const QString &fileName, const QString &filter, int filterIndex) {
  const std::vector<QStringList> types = TypeExtensions(filter);
  const int count = static_cast<int>(types.size());
  TSaveNameAndType out{fileName, std::clamp(filterIndex, 1, std::max(count, 1))};
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const QString bare = fileName.mid(slash + 1);
  if (count == 0 || bare.isEmpty())
    return out;
  // A dot that starts the name (a hidden file) begins no extension.
  const qsizetype dot = bare.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 ? bare.mid(dot + 1) : QString();
  if (!extension.isEmpty()) {
    if (HasExtension(types[static_cast<std::size_t>(out.FilterIndex - 1)], extension))
      return out;
    for (int i = 0; i < count; ++i) {
      if (HasExtension(types[static_cast<std::size_t>(i)], extension)) {
        out.FilterIndex = i + 1;
        return out;
      }
    }
  }
  const QStringList &chosen = types[static_cast<std::size_t>(out.FilterIndex - 1)];
  if (chosen.isEmpty())
    return out;
  // "name." ends with its dot already.
  const QString stem = dot > 0 ? fileName.left(slash + 1 + dot) : fileName;
  out.FileName = stem + QLatin1Char('.') + chosen.front();
  return out;
}

} // namespace calidarix
