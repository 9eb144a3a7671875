// The column of big buttons that takes the tool bar's place: each button's caption in both languages and
// its picture, what a mouse click on each does, and the big save buttons over the drop-down tool panels
// and the thumbnail grid.

#include "acquisition/camera_state.h"
#include "acquisition/video_capture.h"
#include "mainwindow/icon_theme.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/multy_grid.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/sim/fake_video.h"

#include <QAction>
#include <QDirIterator>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <memory>

namespace calidarix {
namespace {

// The picture panel, the picture inside it and the name panel of a big button, with its captions.
struct BigButtonParts {
  const char *panel;
  const char *picture;
  const char *name;
  const char *english;
  const char *russian;
};

constexpr BigButtonParts kBigButtons[] = {
    {"ScanPanel", "ScanImage", "ScanNamePanel", "Scan [F5]", "Scan [F5]"},
    {"SavePanel", "SaveImage", "SaveNamePanel", "Save (F2)", "Сохранить (F2)"},
    {"SaveCommentPanel", "SaveCommentImage", "SaveCommentNamePanel", "(Alt+F2)", "(Alt+F2)"},
    {"OpenPanel", "OpenImage", "OpenNamePanel", "Open (F1)", "Открыть (F1)"},
    {"OptionsPanel", "OptionsImage", "OptionsNamePanel", "Options", "Параметры"},
    {"ClearPanel", "ClearImage", "ClearNamePanel", "Clear", "Очистить"},
    {"PrevPanel", "PrevImage", "PrevNamePanel", "Previous", "Назад"},
    {"NextPanel", "NextImage", "NextNamePanel", "Next", "Вперёд"},
    {"SetPanel", "SetImage", "SetNamePanel", "Video", "Видео"},
};

// How many different pixel values a picture has: a blank square has one.
int Shades(const QPixmap &picture) {
  const QImage image = picture.toImage();
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

class BigButtons : public test::FileWindow {
protected:
  void SetUp() override {
    FileWindow::SetUp();
    video = std::make_shared<sim::FakeVideoState>();
    video->Devices = {QStringLiteral("Front camera")};
    video->Formats = {sim::FakeFormat(640, 480, 16, 30)};
    UseVideoBackend(std::make_unique<sim::FakeVideoBackend>(video));
  }
  void TearDown() override {
    FileWindow::TearDown();
    ResetVideoCapture();
    ScanRequests.VideoOn.Set(false);
  }

  // The window in big-button mode, switched by a double-click on the tool bar.
  TCalidarix &StartBig() {
    TCalidarix &w = Start();
    QTest::mouseDClick(w.ToolPanel, Qt::LeftButton);
    EXPECT_TRUE(w.BigButtonsPanel->isVisible());
    return w;
  }

  template <typename T = QWidget> T *Part(const char *name) {
    auto *part = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(part, nullptr) << name;
    return part;
  }
  // A left click in the middle of a big button's part, as the mouse gives it.
  void Click(const char *name) {
    if (QWidget *part = Part(name))
      QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, part->rect().center());
  }

  // Every thermogram below the temporary folder (the drive the saves go to).
  QStringList Thermograms() const {
    QStringList found;
    QDirIterator it(Path(""), {QStringLiteral("*.dtv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      found << it.next();
    found.sort();
    return found;
  }

  std::shared_ptr<sim::FakeVideoState> video;
};

TEST_F(BigButtons, EveryBigButtonShowsItsCaptionAndAPictureInBothLanguages) {
  // As the program starts: the desktop names no icon theme here, so the program's own is taken.
  const auto theme = qScopeGuard([was = QIcon::themeName()] { QIcon::setThemeName(was); });
  ChooseIconTheme();
  TCalidarix &w = StartBig();
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    w.SetLanguageCaptions(language);
    for (const BigButtonParts &button : kBigButtons) {
      SCOPED_TRACE(button.panel);
      auto *name = Part<QLabel>(button.name);
      auto *picture = Part<QLabel>(button.picture);
      ASSERT_TRUE(name && picture);
      EXPECT_TRUE(name->isVisible());
      EXPECT_EQ(name->text(), language == 0 ? button.english : button.russian);
      EXPECT_TRUE(picture->isVisible());
      EXPECT_EQ(picture->parentWidget(), Part(button.panel));
      EXPECT_EQ(picture->pixmap().width(), 32);
      EXPECT_GT(Shades(picture->pixmap()), 1) << "a blank square";
    }
  }
  // The Scan button's stop face, shown while a start is asked for, is a picture too.
  EXPECT_GT(Shades(Part<QLabel>("StopItImage")->pixmap()), 1);
  EXPECT_EQ(Part("ClearPanel")->toolTip(), "Удалить маркеры");
}

// Each big button clicked with the mouse does its command: the image saved, saved with a comment,
// opened; the options' palette panel; the markers cleared; the files stepped through; the scan asked
// for; the video started.
TEST_F(BigButtons, AClickOnEachBigButtonRunsItsCommand) {
  TCalidarix &w = StartBig();
  const QString a = Thermogram("a.dtv", 1.0f);
  const QString b = Thermogram("b.dtv", 2.0f);
  const QString c = Thermogram("c.dtv", 3.0f);

  dialogs->OpenAnswers.push_back({b});
  Click("OpenNamePanel");
  EXPECT_EQ(CurrentDTV->FFileName, b);
  Click("NextPanel");
  EXPECT_EQ(CurrentDTV->FFileName, c);
  Click("PrevNamePanel");
  Click("PrevPanel");
  EXPECT_EQ(CurrentDTV->FFileName, a);

  w.FMarkers.FPoints = {TPointRecord{1, 1, 0, 0, 0, 1}};
  Click("ClearPanel");
  EXPECT_TRUE(w.FMarkers.FPoints.empty());

  Click("OptionsPanel");
  EXPECT_TRUE(w.PalToolPanel->isVisible());

  const QStringList before = Thermograms();
  Click("SavePanel");
  EXPECT_FALSE(w.PalToolPanel->isVisible()) << "the save folds the tool panels away";
  const QStringList saved = Thermograms();
  EXPECT_EQ(saved.size(), before.size() + 1) << dialogs->Errors.join("; ").toStdString();
  EXPECT_FALSE(w.FSavedNotice.isEmpty());

  const QString commented = Path("commented.dtv");
  dialogs->SaveAnswers.push_back({commented, 1});
  bool asked = false;
  QTimer::singleShot(0, &w, [&] {
    asked = InfoForm->isVisible();
    InfoForm->InfoEdit->setText(QStringLiteral("north wall"));
    InfoForm->OkBtn->click();
  });
  Click("SaveCommentNamePanel");
  EXPECT_TRUE(asked) << "the comment is asked for";
  EXPECT_TRUE(QFileInfo::exists(commented));

  w.FStatusNotice.clear();
  Click("ScanPanel");
  EXPECT_TRUE(w.FStatusNotice.contains("Starting acquisition")) << w.FStatusNotice.toStdString();

  Click("SetPanel");
  EXPECT_EQ(video->OpenCount, 1);
  EXPECT_TRUE(ScanRequests.VideoOn.Get());
}

// Over the thumbnail grid the big save buttons only fold the tool panels away: the grid shows no one
// image to save.
TEST_F(BigButtons, TheBigSaveButtonsSaveNothingOverTheThumbnailGrid) {
  TCalidarix &w = StartBig();
  ASSERT_TRUE(w.OpenInView(Thermogram("a.dtv", 1.0f)));
  w.Multy1->trigger();
  ASSERT_TRUE(w.MultyDG->isVisible());
  const QStringList before = Thermograms();
  int comments = 0;
  auto *watch = new QTimer(&w);
  watch->setInterval(5);
  QObject::connect(watch, &QTimer::timeout, [&] {
    if (InfoForm && InfoForm->isVisible()) {
      ++comments;
      InfoForm->CancelBtn->click();
    }
  });
  watch->start();
  for (const char *button : {"SavePanel", "SaveNamePanel", "SaveCommentPanel", "SaveCommentNamePanel"}) {
    SCOPED_TRACE(button);
    w.PalToolPanel->show();
    Click(button);
    QTest::qWait(20);
    EXPECT_FALSE(w.PalToolPanel->isVisible());
    EXPECT_TRUE(w.MultyDG->isVisible());
  }
  watch->stop();
  EXPECT_EQ(comments, 0);
  EXPECT_EQ(Thermograms(), before);
  EXPECT_TRUE(w.FSavedNotice.isEmpty());
}

} // namespace
} // namespace calidarix
