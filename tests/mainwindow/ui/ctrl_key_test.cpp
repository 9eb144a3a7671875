// A Ctrl pressed while one of the window's edits has the keyboard reaches the window (the edit passes it
// on), but its release stays with the edit. Nothing may take Ctrl as still held afterwards: F goes to a
// frame instead of merging the film into a new file, and a right-click on the image adds a point. Keys
// and clicks are Qt's test events sent to the focused widget, through the shortcut map, with their
// modifiers.

#include "analysis/clipboard_texts.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace calidarix {
namespace {

constexpr int kFrames = 6;

class CtrlInEntries : public test::FileWindow {
protected:
  TCalidarix &OpenFilm() {
    TCalidarix &w = Start();
    film = Film("six.dtv", kFrames, 10.0f);
    EXPECT_TRUE(w.OpenInView(film));
    QApplication::setActiveWindow(&w);
    return w;
  }

  // Where the keyboard's keys go: the widget that holds the window's focus.
  QWidget *Focused() const {
    QWidget *focus = window->focusWidget();
    return focus ? focus : window.get();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(), key, modifiers);
  }
  void Type(const char *text) { QTest::keyClicks(Focused(), QString::fromLatin1(text)); }
  // Ctrl+A selects the edit's text and the number typed replaces it.
  void Retype(const char *text) {
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(text);
  }
  void ClickOn(QWidget *widget, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(widget, button, modifiers, widget->rect().center());
  }

  // Thermogram files in the folder of drive C: other than the film itself.
  int FilesWritten() const {
    int count = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path()))
      if (entry.is_regular_file() &&
          QString::fromStdString(entry.path().extension().string()).toLower() == ".dtv")
        ++count;
    return count - 1;
  }

  QString film;
};

TEST_F(CtrlInEntries, ACtrlLeftInAnEditIsNotHeldForTheWindowsKeysAndClicks) {
  struct Entry {
    const char *name;
    std::function<void(TCalidarix &)> useEntry;
    std::function<void(TCalidarix &)> check;
  };
  const Entry entries[] = {
      {"the Frame panel",
       [this](TCalidarix &w) {
         Key(Qt::Key_F);
         ASSERT_EQ(Focused(), w.FMeasure.FixedLevelEdit);
         Retype("3");
         Key(Qt::Key_Return);
       },
       [this](TCalidarix &) {
         EXPECT_EQ(CurrentDTV->FFrameIndex, 3);
         EXPECT_EQ(CurrentDTV->FHeader.FrameCount, kFrames);
         EXPECT_EQ(CurrentDTV->FFileName, film);
       }},
      {"the setup panel's sum count",
       [this](TCalidarix &w) {
         Key(Qt::Key_Period);
         ClickOn(w.FPanels.SumCountEdit);
         ASSERT_EQ(Focused(), w.FPanels.SumCountEdit);
         Retype("5");
         ClickOn(w.FPanels.SetupOkBtn);
       },
       [](TCalidarix &w) {
         EXPECT_EQ(CurrentDTV->SumCount, 5);
         EXPECT_FALSE(w.SetupPanel->isVisible());
       }},
      {"the setup panel's frame time, Ctrl alone",
       [this](TCalidarix &w) {
         CurrentDTV->SumCount = 4; // the panel takes only a count of 1 or more
         Key(Qt::Key_Period);
         ClickOn(w.FPanels.FrameTimeEdit);
         ASSERT_EQ(Focused(), w.FPanels.FrameTimeEdit);
         Key(Qt::Key_Control);
         ClickOn(w.FPanels.SetupOkBtn);
       },
       [this](TCalidarix &w) {
         EXPECT_FALSE(w.SetupPanel->isVisible()) << dialogs->Errors.join(' ').toStdString();
       }},
      {"the range edits",
       [this](TCalidarix &w) {
         Key(Qt::Key_T);
         ASSERT_EQ(Focused(), w.MaxEdit);
         Retype("30");
         Key(Qt::Key_Return);
         ASSERT_EQ(Focused(), w.MinEdit);
         Retype("12");
         Key(Qt::Key_Return);
       },
       [](TCalidarix &) {
         EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 30.0);
         EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 12.0);
       }},
      {"the Time Delta panel",
       [this](TCalidarix &w) {
         Key(Qt::Key_Y);
         ASSERT_EQ(Focused(), w.FMeasure.FixedLevelEdit);
         Retype("2");
         Key(Qt::Key_Return);
       },
       [](TCalidarix &w) { EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible()); }},
      {"the two frames of Alt+S",
       [this](TCalidarix &w) {
         Key(Qt::Key_S, Qt::AltModifier);
         ASSERT_EQ(Focused(), w.FMeasure.FixedLevel2Edit1);
         Retype("2");
         Key(Qt::Key_Return);
         ASSERT_EQ(Focused(), w.FMeasure.FixedLevel2Edit2);
         Retype("4");
         Key(Qt::Key_Return);
       },
       [](TCalidarix &w) {
         EXPECT_FALSE(w.FMeasure.FixedLevel2Panel->isVisible());
         EXPECT_EQ(CurrentDTV->FHeader.FrameCount, 1); // frames 2 to 4 averaged
       }},
      {"the comment",
       [this](TCalidarix &w) {
         Key(Qt::Key_L);
         ASSERT_EQ(Focused(), w.FPanels.InfoEdit);
         Retype("warm pipe");
         Key(Qt::Key_Return);
       },
       [](TCalidarix &) { EXPECT_EQ(CurrentDTV->CommentText(), "warm pipe"); }},
  };
  for (const Entry &entry : entries) {
    SCOPED_TRACE(entry.name);
    if (window) {
      TearDown();
      fakes.Renew();
      SetUp();
    }
    TCalidarix &w = OpenFilm();
    entry.useEntry(w);
    if (HasFatalFailure())
      return;
    entry.check(w);
    ASSERT_EQ(Focused(), &w) << "the entry gives the keyboard back to the window";

    // F goes to a frame: the panel asks for its number, and the thermogram shown (the film, or the
    // frames Alt+S averaged) stays as it is.
    const int frame = CurrentDTV->FFrameIndex;
    const int frames = CurrentDTV->FHeader.FrameCount;
    const QString shown = CurrentDTV->FFileName;
    Key(Qt::Key_F);
    EXPECT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
    EXPECT_EQ(w.FMeasure.FixedLevelLabel->text(), "Frame");
    EXPECT_EQ(CurrentDTV->FHeader.FrameCount, frames);
    EXPECT_EQ(CurrentDTV->FFileName, shown);
    EXPECT_EQ(FilesWritten(), 0);
    Key(Qt::Key_Escape);
    EXPECT_EQ(CurrentDTV->FFrameIndex, frame);

    // The right button on the image adds a point (Ctrl with it would reset the zoom instead).
    const std::size_t points = w.FMarkers.FPoints.size();
    ClickOn(w.ImagePB, Qt::RightButton);
    EXPECT_EQ(w.FMarkers.FPoints.size(), points + 1);
    // Over the image the mouse shows no Ctrl hand.
    const QPoint at = w.ImagePB->rect().center() + QPoint(3, 2);
    QMouseEvent move(QEvent::MouseMove, at, w.ImagePB->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.ImagePB, &move);
    EXPECT_NE(w.ImagePB->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST_F(CtrlInEntries, ACtrlLeftInAnEditLeavesThePaletteBarAndTheSlkCopyAsWithoutCtrl) {
  TCalidarix &w = OpenFilm();
  auto *slk = w.findChild<QToolButton *>("ExcelSB");
  ASSERT_TRUE(slk && slk->isVisible());
  // The SLK copy of the frame: the temperatures, or their fourth powers with Ctrl held on the click. A
  // click through the window system carries its modifiers as the keyboard stood.
  const auto slkCopy = [&w, slk](Qt::KeyboardModifiers modifiers) {
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, modifiers, slk->mapTo(&w, slk->rect().center()));
    return QGuiApplication::clipboard()->text();
  };

  Key(Qt::Key_F);
  Retype("3");
  Key(Qt::Key_Return);
  ASSERT_EQ(CurrentDTV->FFrameIndex, 3);

  const TAreaRecord &area = w.FMarkers.FCurrentArea;
  EXPECT_EQ(slkCopy(Qt::NoModifier), RegionTableText(*CurrentDTV, area, 1));
  EXPECT_EQ(slkCopy(Qt::ControlModifier), RegionTableText(*CurrentDTV, area, 4));
  ASSERT_NE(RegionTableText(*CurrentDTV, area, 1), RegionTableText(*CurrentDTV, area, 4));

  // A right-drag on the palette bar moves the window's lower boundary only with Ctrl held.
  const auto rightDrag = [&w](Qt::KeyboardModifiers modifiers) {
    const QPoint from(w.PalPB->width() / 2, w.PalPB->height() / 2);
    const QPoint to = from - QPoint(0, w.PalPB->height() / 4);
    QTest::mousePress(w.PalPB, Qt::RightButton, modifiers, from);
    QMouseEvent move(QEvent::MouseMove, to, w.PalPB->mapToGlobal(to), Qt::NoButton, Qt::RightButton,
                     modifiers);
    QApplication::sendEvent(w.PalPB, &move);
    QTest::mouseRelease(w.PalPB, Qt::RightButton, modifiers, to);
  };
  const std::uint8_t bottom = CurrentDTV->PalBottom;
  rightDrag(Qt::NoModifier);
  EXPECT_EQ(CurrentDTV->PalBottom, bottom);
  rightDrag(Qt::ControlModifier);
  EXPECT_GT(CurrentDTV->PalBottom, bottom);
}

// The same keys and clicks with Ctrl really held still do their Ctrl commands.
TEST_F(CtrlInEntries, CtrlHeldWithTheKeyOrClickStillCounts) {
  TCalidarix &w = OpenFilm();
  // Ctrl+right-click resets the zoom and adds no point.
  CurrentDTV->FZoom = 3.0;
  ClickOn(w.ImagePB, Qt::RightButton, Qt::ControlModifier);
  EXPECT_TRUE(w.FMarkers.FPoints.empty());
  EXPECT_NE(CurrentDTV->FZoom, 3.0);
  // Ctrl+F merges the film's frames into one and files it.
  Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(CurrentDTV->FHeader.FrameCount, 1);
  EXPECT_EQ(FilesWritten(), 1);
}

} // namespace
} // namespace calidarix
