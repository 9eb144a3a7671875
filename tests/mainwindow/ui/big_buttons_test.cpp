// The column of big buttons that takes the tool bar's place: each button's caption in both languages and
// its picture, what a mouse click on each does, and the big save buttons over the drop-down tool panels
// and the thumbnail grid.

#include "acquisition/camera_state.h"
#include "acquisition/video_capture.h"
#include "mainwindow/icon_theme.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/multy_grid.h"
#include "tests/mainwindow/saved_files.h"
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

  // What the saves must hold: the frame shown, a.dtv, read back as it was written.
  const std::vector<test::SavedFrame> shown = test::ReadSavedFrames(a);
  ASSERT_EQ(shown.size(), 1u);
  const QStringList before = Thermograms();
  Click("SavePanel");
  EXPECT_FALSE(w.PalToolPanel->isVisible()) << "the save folds the tool panels away";
  QStringList saved = Thermograms();
  ASSERT_EQ(saved.size(), before.size() + 1) << dialogs->Errors.join("; ").toStdString();
  EXPECT_FALSE(w.FSavedNotice.isEmpty());
  for (const QString &old : before)
    saved.removeOne(old);
  const std::vector<test::SavedFrame> filed = test::ReadSavedFrames(saved.front());
  ASSERT_EQ(filed.size(), 1u) << saved.front().toStdString();
  EXPECT_EQ(filed[0].Raw, shown[0].Raw);
  EXPECT_FLOAT_EQ(filed[0].Offset, 1.0f);
  EXPECT_FLOAT_EQ(filed[0].Scale, shown[0].Scale);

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
  const std::vector<test::SavedFrame> kept = test::ReadSavedFrames(commented);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].Comment, QStringLiteral("north wall"));
  EXPECT_EQ(kept[0].Raw, shown[0].Raw);
  EXPECT_FLOAT_EQ(kept[0].Offset, 1.0f);

  w.FStatusNotice.clear();
  Click("ScanPanel");
  EXPECT_TRUE(w.FStatusNotice.contains("Starting acquisition")) << w.FStatusNotice.toStdString();

  Click("SetPanel");
  EXPECT_EQ(video->OpenCount, 1);
  EXPECT_TRUE(ScanRequests.VideoOn.Get());
}

// A quick second press of a big button is a double-click on its tile: two presses of that button, not
// the switch back to the tool bar, which only the panel's bare surface takes.
TEST_F(BigButtons, ADoubleClickOnATileIsTwoPressesAndNoSwitchOfThePanels) {
  TCalidarix &w = StartBig();
  QStringList files;
  for (const char *name : {"a.dtv", "b.dtv", "c.dtv", "d.dtv", "e.dtv", "f.dtv", "g.dtv"})
    files << Thermogram(name, static_cast<float>(files.size()));
  dialogs->OpenAnswers.push_back({files[0]});
  Click("OpenPanel");
  ASSERT_EQ(CurrentDTV->FFileName, files[0]);
  int at = 0;
  for (const char *tile : {"NextPanel", "NextNamePanel", "NextImage"}) {
    SCOPED_TRACE(tile);
    QWidget *part = Part(tile);
    ASSERT_NE(part, nullptr);
    // As the window system gives a double-click: press, release, the double-click, release.
    const QPoint middle = part->rect().center();
    QTest::mouseClick(part, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseDClick(part, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(part, Qt::LeftButton, Qt::NoModifier, middle);
    at += 2;
    EXPECT_EQ(CurrentDTV->FFileName, files[at]);
    EXPECT_TRUE(w.FIsBigButtons);
    EXPECT_TRUE(w.BigButtonsPanel->isVisible());
    EXPECT_FALSE(w.ToolPanel->isVisible());
  }

  // The bare surface below the buttons switches.
  QPoint bare(w.BigButtonsPanel->width() / 2, w.BigButtonsPanel->height() - 2);
  while (bare.y() > 0 && w.BigButtonsPanel->childAt(bare))
    bare.ry() -= 4;
  ASSERT_EQ(w.BigButtonsPanel->childAt(bare), nullptr) << "the panel shows no bare surface";
  QTest::mouseDClick(w.BigButtonsPanel, Qt::LeftButton, Qt::NoModifier, bare);
  EXPECT_FALSE(w.FIsBigButtons);
  EXPECT_TRUE(w.ToolPanel->isVisible());
  EXPECT_FALSE(w.BigButtonsPanel->isVisible());
}

// The buttons of the scan tool panel each show a picture of their own, not a blank strip.
TEST_F(BigButtons, EveryButtonOfTheScanToolPanelShowsAPicture) {
  TCalidarix &w = Start();
  const char *pictures[] = {"Speed0Image", "Speed1Image", "Speed2Image", "Speed3Image", "Range1Image",
                            "Range2Image", "Range3Image", "SumImage",    "FilmImage",   "LaserImage"};
  std::vector<QImage> seen;
  for (const char *name : pictures) {
    SCOPED_TRACE(name);
    auto *picture = w.ScanToolPanel->findChild<QLabel *>(QString::fromLatin1(name));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(64, 16));
    EXPECT_GT(Shades(picture->pixmap()), 1) << "a blank strip";
    const QImage image = picture->pixmap().toImage();
    for (const QImage &other : seen)
      EXPECT_NE(image, other) << "two buttons alike";
    seen.push_back(image);
  }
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
