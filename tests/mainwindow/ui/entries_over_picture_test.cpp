// The entries typed over the picture shown (the comment line's editor, the range entry, the value
// panels) as the user meets them when that picture goes: a film playing on under the range entry, the
// next file or another file opened while an entry is half typed, and a scan whose first frame replaces a
// file. Keys go to the focused widget of the active window; what was saved is read back.

#include "acquisition/camera_state.h"
#include "mainwindow/ui/info_form.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/mainwindow/saved_files.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/modal_dialogs.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace calidarix::entries_over_picture_test {
namespace {

class EntriesOverPicture : public test::FileWindow {
protected:
  TCalidarix &StartActive() {
    TCalidarix &w = Start();
    w.raise();
    test::ActivateWindow(w);
    EXPECT_EQ(QApplication::activeWindow(), &w) << "the window system did not activate the window";
    return w;
  }

  // Opens `file` as the user does, through the open dialog.
  void Open(const QString &file) {
    dialogs->OpenAnswers.push_back({file});
    window->OpenSBClick();
    ASSERT_EQ(CurrentDTV->FFileName, file);
  }

  // Lets the window run until the film shows another frame than `from` (at most 10 s).
  static bool StepsOn(int from) {
    QElapsedTimer waited;
    waited.start();
    while (CurrentDTV->FFrameIndex == from && waited.elapsed() < 10000)
      QTest::qWait(5);
    return CurrentDTV->FFrameIndex != from;
  }

  // Alt+F2 with the comment dialog confirmed as it opens, saving under `name`.
  void SaveWithComment(const QString &name) {
    dialogs->SaveAnswers.push_back({name, 1});
    test::AnswerModal<QDialog>([](QDialog &dialog) {
      ASSERT_EQ(&dialog, InfoForm);
      QTest::mouseClick(InfoForm->OkBtn, Qt::LeftButton);
    });
    test::ClickKeyInActiveWindow(Qt::Key_F2, Qt::AltModifier);
  }
};

// A film plays as fast as it can; T opens the range entry over it, the upper end is typed with Enter,
// and while the user takes a moment over the lower end the film stands still and the typed upper end
// stays on its panel; Enter then locks the range typed, and the film plays on. The comment line's
// editor (L) holds the film in the same way, and its Enter stores into the frame it was opened over.
TEST_F(EntriesOverPicture, AnEntryHoldsAPlayingFilmAndTheRangeEntryKeepsTheUpperEndTyped) {
  TCalidarix &w = StartActive();
  // Frame k shows 10 + k - 1 .. 20 + k - 1 degrees.
  Open(Film("film.dtv", 10, 10.0f));
  test::ActivateWindow(w);
  test::ClickKeyInActiveWindow(Qt::Key_Right, Qt::AltModifier);
  ASSERT_TRUE(w.FKeys.FilmTimer->isActive());
  ASSERT_TRUE(StepsOn(CurrentDTV->FFrameIndex));

  test::ClickKeyInActiveWindow(Qt::Key_T);
  ASSERT_EQ(test::FocusInActiveWindow(), w.MaxEdit);
  const int frame = CurrentDTV->FFrameIndex;
  test::TypeInFocus(QStringLiteral("45"));
  test::ClickKeyInActiveWindow(Qt::Key_Return);
  ASSERT_EQ(test::FocusInActiveWindow(), w.MinEdit);
  test::TypeInFocus(QStringLiteral("5"));
  QTest::qWait(300); // a moment over the lower end, many frames at the film's pace
  EXPECT_EQ(CurrentDTV->FFrameIndex, frame) << "the film played on under the entry";
  EXPECT_EQ(w.PalMaxLabel->text(), QStringLiteral("45")) << "the upper end typed was replaced";
  test::ClickKeyInActiveWindow(Qt::Key_Return);

  EXPECT_TRUE(w.MinEdit->isHidden());
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 5.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 45.0);
  EXPECT_TRUE(StepsOn(CurrentDTV->FFrameIndex)) << "the film plays on after the entry";

  test::ClickKeyInActiveWindow(Qt::Key_L);
  ASSERT_EQ(test::FocusInActiveWindow(), w.FPanels.InfoEdit);
  const int commented = CurrentDTV->FFrameIndex;
  test::TypeInFocus(QStringLiteral("north wall"));
  QTest::qWait(300);
  EXPECT_EQ(CurrentDTV->FFrameIndex, commented) << "the film played on under the comment";
  test::ClickKeyInActiveWindow(Qt::Key_Return);
  EXPECT_EQ(CurrentDTV->FFrameIndex, commented);
  EXPECT_EQ(CurrentDTV->CommentText(), QStringLiteral("north wall"));
  EXPECT_TRUE(StepsOn(CurrentDTV->FFrameIndex)) << "the film plays on after the comment";
}

// An entry half typed over a.dtv when b.dtv replaces it, by the next-file button (which takes no focus,
// so that the entry keeps the keyboard) or through File > Open: the entry ends as Esc ends it, and the
// Enter that follows stores nothing into b. b saved afterwards holds its own comment and pixels, and
// a.dtv is as it was.
TEST_F(EntriesOverPicture, AnEntryHalfTypedEndsWhenAnotherFileReplacesItsPicture) {
  struct Entry {
    const char *name;
    std::function<void()> typeHalf; // opens the entry and types into it, without the last Enter
    std::function<QWidget *(TCalidarix &)> shown;
  };
  const Entry entries[] = {
      {"the comment line (L)",
       [] {
         test::ClickKeyInActiveWindow(Qt::Key_L);
         test::TypeInFocus(QStringLiteral("pump 3"));
       },
       [](TCalidarix &w) -> QWidget * { return w.FPanels.InfoEdit; }},
      {"the range entry (T), its lower end",
       [] {
         test::ClickKeyInActiveWindow(Qt::Key_T);
         test::TypeInFocus(QStringLiteral("45"));
         test::ClickKeyInActiveWindow(Qt::Key_Return);
         test::TypeInFocus(QStringLiteral("5"));
       },
       [](TCalidarix &w) -> QWidget * { return w.MinEdit; }},
      {"the emissivity panel (E), its ambient temperature",
       [] {
         test::ClickKeyInActiveWindow(Qt::Key_E);
         test::TypeInFocus(QStringLiteral("0.5"));
         test::ClickKeyInActiveWindow(Qt::Key_Return);
         test::TypeInFocus(QStringLiteral("30"));
       },
       [](TCalidarix &w) -> QWidget * { return w.FMeasure.FixedLevel2Panel; }},
  };
  struct Replacement {
    const char *name;
    std::function<void(TCalidarix &, ScriptedDialogs &, const QString &)> replace;
  };
  const Replacement replacements[] = {
      {"the next-file button",
       [](TCalidarix &w, ScriptedDialogs &, const QString &) {
         if (!w.BigButtonsPanel->isVisible())
           w.ToolPBDblClick();
         QTest::mouseClick(w.FPanels.NextPanel, Qt::LeftButton);
       }},
      {"File > Open",
       [](TCalidarix &w, ScriptedDialogs &dialogs, const QString &b) {
         dialogs.OpenAnswers.push_back({b});
         w.FPanels.Menu.Open1->trigger();
       }},
  };
  TCalidarix &w = StartActive();
  const QString a = Thermogram("a.dtv", 1.0f);
  const QString b = Thermogram("b.dtv", 2.0f);
  const std::vector<test::SavedFrame> aAsWritten = test::ReadSavedFrames(a);
  const std::vector<test::SavedFrame> bAsWritten = test::ReadSavedFrames(b);
  std::filesystem::create_directory(dir.file("out"));
  int run = 0;
  for (const Entry &entry : entries)
    for (const Replacement &replacement : replacements) {
      SCOPED_TRACE(std::string(entry.name) + ", " + replacement.name);
      Open(a);
      test::ActivateWindow(w);
      entry.typeHalf();
      ASSERT_FALSE(entry.shown(w)->isHidden());
      replacement.replace(w, *dialogs, b);
      ASSERT_EQ(CurrentDTV->FFileName, b);
      test::ActivateWindow(w);
      EXPECT_TRUE(entry.shown(w)->isHidden()) << "the entry outlived its picture";
      test::ClickKeyInActiveWindow(Qt::Key_Return);
      EXPECT_TRUE(CurrentDTV->CommentText().isEmpty());
      EXPECT_FALSE(CurrentDTV->FRangeLocked);
      EXPECT_NE(w.FileInfoLabel->text(), QStringLiteral("pump 3"));

      const QString saved = Path("out/b" + std::to_string(++run) + ".dtv");
      SaveWithComment(saved);
      const std::vector<test::SavedFrame> written = test::ReadSavedFrames(saved);
      ASSERT_EQ(written.size(), 1u);
      EXPECT_TRUE(written[0].Comment.isEmpty()) << written[0].Comment.toStdString();
      EXPECT_EQ(written[0].Raw, bAsWritten[0].Raw);
      EXPECT_FLOAT_EQ(written[0].Scale, bAsWritten[0].Scale);
      EXPECT_FLOAT_EQ(written[0].Offset, bAsWritten[0].Offset);
      const std::vector<test::SavedFrame> aNow = test::ReadSavedFrames(a);
      ASSERT_EQ(aNow.size(), 1u);
      EXPECT_TRUE(aNow[0].Comment.isEmpty());
      EXPECT_EQ(aNow[0].Raw, aAsWritten[0].Raw);
    }
  EXPECT_TRUE(dialogs->Errors.isEmpty()) << dialogs->Errors.join("; ").toStdString();
}

// A scan started while the comment line is half typed over a file: the scan's first frame replaces the
// file's picture, and the entry ends unstored. The frames after it are the one live picture going on: a
// comment typed over it stays open across them, and Enter stores it into the live picture.
class EntriesOverLivePicture : public test::LiveWindow {};

TEST_F(EntriesOverLivePicture, TheScansFirstFrameEndsAnEntryAndItsLaterFramesDoNot) {
  TCalidarix &w = Open();
  TDTV file;
  file.ResetHeader();
  file.FHeader.Width = 4;
  file.FHeader.Height = 2;
  file.FHeader.Scale = static_cast<float>(10.0 / 65535);
  file.FRaw = {0, 1, 2, 3, 4, 5, 6, 65535};
  const QString a = QString::fromStdString(driveDir.file("a.dtv").string());
  ASSERT_TRUE(file.SaveDTV(a));
  ASSERT_TRUE(w.ChangeDTVToFile(a));
  w.raise();
  test::ActivateWindow(w);
  ASSERT_EQ(QApplication::activeWindow(), &w);

  test::ClickKeyInActiveWindow(Qt::Key_L);
  test::TypeInFocus(QStringLiteral("pump 3"));
  ASSERT_FALSE(w.FPanels.InfoEdit->isHidden());
  Start(sim::LanCameraConfig{});
  ASSERT_TRUE(WaitForShownFrames(1));
  EXPECT_TRUE(w.FPanels.InfoEdit->isHidden()) << "the entry outlived the file's picture";
  test::ClickKeyInActiveWindow(Qt::Key_Return);
  EXPECT_NE(CurrentDTV->CommentText(), QStringLiteral("pump 3"));

  test::ClickKeyInActiveWindow(Qt::Key_L);
  test::TypeInFocus(QStringLiteral("live 1"));
  ASSERT_TRUE(WaitForShownFrames(3));
  EXPECT_FALSE(w.FPanels.InfoEdit->isHidden()) << "a live frame ended the entry";
  test::ClickKeyInActiveWindow(Qt::Key_Return);
  EXPECT_EQ(CurrentDTV->CommentText(), QStringLiteral("live 1"));
  EXPECT_TRUE(test::ReadSavedFrames(a).at(0).Comment.isEmpty());
}

} // namespace
} // namespace calidarix::entries_over_picture_test
