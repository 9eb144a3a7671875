#include "mainwindow/qt_translation.h"

#include "mainwindow/captions.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace calidarix {

namespace {

// The translation in use; the application keeps only a pointer to it.
std::unique_ptr<QTranslator> &InstalledTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

} // namespace

QString QtTranslationFile(int language) {
  if (EffectiveLanguage(language) != 1)
    return QString();
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm"));
}

bool UseQtTranslation(int language) {
  std::unique_ptr<QTranslator> &installed = InstalledTranslator();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  const QString file = QtTranslationFile(language);
  if (file.isEmpty())
    return true;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(file))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}

} // namespace calidarix
