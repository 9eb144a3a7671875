#include "mainwindow/open_dialog_names.h"

#include "tests/support/test_support.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace calidarix {
namespace {

TEST(OpenDialogNames, TheExtensionsOfANameFilter) {
  EXPECT_EQ(NameFilterExtensions("IR Palette (*.IRP *.irp)"), QStringList({"IRP", "irp"}));
  EXPECT_EQ(NameFilterExtensions("RGB(64) (*.COL *.col)"), QStringList({"COL", "col"}))
      << "the last parentheses";
  EXPECT_EQ(NameFilterExtensions("*.dtv *.DTV"), QStringList({"dtv", "DTV"})) << "patterns alone";
  EXPECT_EQ(NameFilterExtensions("All (* *.* a*.dtv *.d?v)"), QStringList()) << "no plain extension";
  EXPECT_EQ(NameFilterExtensions(""), QStringList());
}

// The names the dialog hands over (as typed, in its folder) and the files they stand for.
TEST(OpenDialogNames, NamesStandForTheirFilesWhateverTheCaseOfTheExtension) {
  test::TempDir dir;
  for (const char *name : {"mypal.IRP", "scan.DTV", "photo.JPG", "exact.dtv", "noext"})
    test::WriteText(dir.file(name), "x");
  std::filesystem::create_directory(dir.file("folder"));
  const auto path = [&dir](const char *name) { return test::QPath(dir.file(name)); };
  const QString thermograms = "DTV - files (*.dtv *.DTV)";
  struct Case {
    QStringList named;
    QString filter;
    std::optional<QStringList> files;
  };
  const Case cases[] = {
      {{path("mypal")}, "IR Palette (*.IRP *.irp)", QStringList{path("mypal.IRP")}},
      {{path("mypal.irp")}, "IR Palette (*.IRP *.irp)", QStringList{path("mypal.IRP")}},
      {{path("scan")}, thermograms, QStringList{path("scan.DTV")}},
      {{path("photo")}, thermograms, std::nullopt},                                   // not of the type
      {{path("photo")}, "JPG - files (*.jpg *.JPG)", QStringList{path("photo.JPG")}}, // of the type chosen
      {{path("exact.dtv"), path("scan.dtv")}, thermograms, QStringList{path("exact.dtv"), path("scan.DTV")}},
      {{path("noext")}, thermograms, QStringList{path("noext")}},
      {{path("scan.dtv"), path("missing")}, thermograms, std::nullopt}, // one of no file: the dialog says so
      {{path("folder")}, thermograms, std::nullopt},                    // the dialog goes into it
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.named.join(", ").toStdString());
    EXPECT_EQ(FilesNamedInOpenDialog(c.named, c.filter, "dtv"), c.files);
  }
  // The default suffix after the type's own extensions.
  EXPECT_EQ(FilesNamedInOpenDialog({path("scan")}, "All files (*)", "dtv"), QStringList{path("scan.DTV")});
}

} // namespace
} // namespace calidarix
