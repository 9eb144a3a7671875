#include "mainwindow/qt_translation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace calidarix {
namespace {

QString LookIn() {
  return QCoreApplication::translate("QFileDialog", "Look in:");
}

// Qt's translation comes and goes with the language; any language but Russian has Qt's English.
TEST(QtTranslation, FollowsTheLanguageOfTheProgram) {
  ASSERT_TRUE(QFileInfo(QtTranslationFile(1)).isFile())
      << QtTranslationFile(1).toStdString() << " (qt6-translations-l10n)";
  EXPECT_EQ(QtTranslationFile(0), QString());
  EXPECT_TRUE(UseQtTranslation(1));
  EXPECT_EQ(LookIn().toStdString(), "Перейти к:");
  for (int language : {0, 5, -1}) {
    EXPECT_TRUE(UseQtTranslation(language)) << language;
    EXPECT_EQ(LookIn().toStdString(), "Look in:") << language;
  }
}

} // namespace
} // namespace calidarix
