// The value-entry panels over the image, driven with real keys to the focused widget: what a refusal
// leaves on the image once its panel is gone, where the refusal is written, and where Tab goes while
// a panel's edit has the keyboard.

#include "mainwindow/ui/main_window.h"

#include "mainwindow/ui/multy_grid.h"

#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <functional>
#include <string>

namespace calidarix {
namespace {

class ValuePanels : public test::FileWindow {
protected:
  // The window over a 4 x 2 frame of 10 .. 50 degrees, active, with the keyboard in it.
  TCalidarix &Fresh() {
    TCalidarix &w = Start();
    TDTV &dtv = *CurrentDTV;
    test::SetTenToFiftyDegreeFrame(dtv);
    dtv.UpdateStatistics();
    w.ChangeDTV(false);
    w.show();
    w.raise();
    test::ActivateWindow(w);
    return w;
  }
};

using test::ClickKeyInFocus;
using test::TypeInFocus;

struct PanelOpener {
  const char *Name;
  std::function<QWidget *(TCalidarix &)> Open; // returns the panel
};

std::vector<PanelOpener> PanelOpeners() {
  return {
      {"Fixed Level (Alt+Y)",
       [](TCalidarix &w) -> QWidget * {
         test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y, Qt::AltModifier);
         return w.FMeasure.FixedLevelPanel;
       }},
      {"Time Delta (Y)",
       [](TCalidarix &w) -> QWidget * {
         test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y);
         return w.FMeasure.FixedLevelPanel;
       }},
      {"Emissivity",
       [](TCalidarix &w) -> QWidget * {
         w.EmissivityActionExecute();
         ClickKeyInFocus(Qt::Key_Return); // to Ta:, the last field, where Enter is OK
         return w.FMeasure.FixedLevel2Panel;
       }},
      {"Heat",
       [](TCalidarix &w) -> QWidget * {
         w.HeatSBClick();
         w.FMeasure.DistanceEdit->setFocus();
         return w.FMeasure.HeatPanel;
       }},
  };
}

TEST_F(ValuePanels, ARefusalGoesWhenItsPanelClosesOrTakesAValue) {
  // How the panel ends after the refusal: Esc, or a good value and Enter.
  const std::pair<const char *, std::function<void()>> endings[] = {
      {"Esc", [] { ClickKeyInFocus(Qt::Key_Escape); }},
      {"a value",
       [] {
         ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
         TypeInFocus(QStringLiteral("5"));
         ClickKeyInFocus(Qt::Key_Return);
       }},
  };
  for (const PanelOpener &opener : PanelOpeners())
    for (const auto &[ending, end] : endings)
      for (const char *typed : {"nan", "abc"}) {
        SCOPED_TRACE(std::string(opener.Name) + ", " + typed + ", then " + ending);
        TCalidarix &w = Fresh();
        QWidget *panel = opener.Open(w);
        ASSERT_TRUE(panel->isVisible());
        ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
        ClickKeyInFocus(Qt::Key_Backspace);
        TypeInFocus(QString::fromLatin1(typed)); // the heat panel's filter drops letters, leaving nothing
        ClickKeyInFocus(Qt::Key_Return);
        ASSERT_TRUE(panel->isVisible()) << "the value was not refused";
        EXPECT_TRUE(w.StatusNoticeText().contains(QStringLiteral("Enter a number from")))
            << w.StatusNoticeText().toStdString();
        end();
        QApplication::processEvents();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(w.StatusNoticeText().contains(QStringLiteral("Enter a number from")))
            << w.StatusNoticeText().toStdString();
      }
}

TEST_F(ValuePanels, ANoticeThatCameAfterTheRefusalStays) {
  TCalidarix &w = Fresh();
  test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y, Qt::AltModifier);
  TypeInFocus(QStringLiteral("nan"));
  ClickKeyInFocus(Qt::Key_Return);
  ASSERT_FALSE(w.FStatusNotice.isEmpty());
  w.NotAvailable(QStringLiteral("Video"));
  const QString later = w.FStatusNotice;
  ClickKeyInFocus(Qt::Key_Escape);
  EXPECT_EQ(w.FStatusNotice, later);
}

TEST_F(ValuePanels, ARefusalKeepsClearOfTheEmissivityOverlay) {
  TCalidarix &w = Fresh();
  w.FMeasure.FEmissivityText = QStringLiteral("E:0.90");
  const QRect emissivity = w.EmissivityTextRect();
  ASSERT_FALSE(emissivity.isEmpty());
  const QImage plain = w.ImagePB->grab().toImage();
  // A refusal long enough to wrap over several lines.
  w.FStatusNotice =
      QStringLiteral("Enter a number from -273.15 to 10000, with \".\" as the decimal separator. ")
          .repeated(3);
  const QImage noticed = w.ImagePB->grab().toImage();
  ASSERT_NE(plain, noticed) << "the notice was not drawn at all";
  // The overlay and its shadow, a pixel right and down.
  const QRect overlay = emissivity.adjusted(0, 0, 1, 1);
  for (int y = overlay.top(); y <= overlay.bottom(); ++y)
    for (int x = overlay.left(); x <= overlay.right(); ++x)
      ASSERT_EQ(plain.pixel(x, y), noticed.pixel(x, y)) << "the notice covers E:0.90 at " << x << "," << y;
}

// E opens the emissivity entry; its OK corrects the frame and writes the emissivity on the image once:
// a repaint of the same view keeps it, the next view change takes it away with the other texts.
TEST_F(ValuePanels, TheEmissivityIsWrittenOnTheImageUntilTheNextViewChange) {
  TCalidarix &w = Fresh();
  test::PressKeyWithCodeInFocus(w, Qt::Key_E, KEY_E);
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  for (const char *typed : {"0.9", "20"}) {
    ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
    TypeInFocus(QString::fromLatin1(typed));
    ClickKeyInFocus(Qt::Key_Return);
  }
  QApplication::processEvents();
  ASSERT_FALSE(w.FMeasure.FixedLevel2Panel->isVisible());
  EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.9);
  EXPECT_EQ(w.FMeasure.FEmissivityText, "E:0.90");
  const QRect text = w.EmissivityTextRect();
  ASSERT_FALSE(text.isEmpty());
  const QImage written = w.ImagePB->grab().toImage().copy(text);
  w.ImagePB->repaint();
  EXPECT_EQ(w.ImagePB->grab().toImage().copy(text), written) << "a repaint of the same view keeps it";

  w.ChangeDTV(false);
  EXPECT_TRUE(w.FMeasure.FEmissivityText.isEmpty());
  EXPECT_TRUE(w.EmissivityTextRect().isEmpty());
  EXPECT_NE(w.ImagePB->grab().toImage().copy(text), written);
}

// Tab is the window's shortcut in a panel's edit too: it opens the thumbnail grid, and the panel keeps
// what was typed; Enter goes on from the first field to the second.
TEST_F(ValuePanels, TabInAPanelsEditOpensTheThumbnailGridAndThePanelKeepsWhatWasTyped) {
  TCalidarix &w = Fresh();
  TMeasureState &m = w.FMeasure;
  w.EmissivityActionExecute();
  ASSERT_EQ(test::FocusInActiveWindow(), m.FixedLevel2Edit1);
  ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
  TypeInFocus(QStringLiteral("0.5"));
  ClickKeyInFocus(Qt::Key_Tab);
  EXPECT_TRUE(w.MultyDG->isVisible()) << "Tab did not open the thumbnail grid";
  // Tab again leaves the grid; the panel is as it was left.
  ClickKeyInFocus(Qt::Key_Tab);
  EXPECT_FALSE(w.MultyDG->isVisible());
  ASSERT_TRUE(m.FixedLevel2Panel->isVisible());
  EXPECT_EQ(m.FixedLevel2Edit1->text(), QStringLiteral("0.5"));
  QTest::mouseClick(m.FixedLevel2Edit1, Qt::LeftButton);
  ASSERT_EQ(test::FocusInActiveWindow(), m.FixedLevel2Edit1);
  ClickKeyInFocus(Qt::Key_Return);
  ASSERT_EQ(test::FocusInActiveWindow(), m.FixedLevel2Edit2);
  ClickKeyInFocus(Qt::Key_A, Qt::ControlModifier);
  TypeInFocus(QStringLiteral("25"));
  ClickKeyInFocus(Qt::Key_Return);
  EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.5);
  EXPECT_DOUBLE_EQ(CurrentDTV->FAmbientTemp, 25.0);

  // The one-value panel and the heat panel alike.
  test::PressKeyWithCodeInFocus(w, Qt::Key_Y, KEY_Y, Qt::AltModifier);
  TypeInFocus(QStringLiteral("1.5"));
  ClickKeyInFocus(Qt::Key_Tab);
  EXPECT_TRUE(w.MultyDG->isVisible()) << "Tab did not open the thumbnail grid";
  ClickKeyInFocus(Qt::Key_Tab);
  EXPECT_EQ(m.FixedLevelEdit->text(), QStringLiteral("1.5"));
  QTest::mouseClick(m.FixedLevelEdit, Qt::LeftButton);
  ClickKeyInFocus(Qt::Key_Escape);
  ASSERT_FALSE(m.FixedLevelPanel->isVisible());
  w.HeatSBClick();
  m.ThicknessEdit->setFocus();
  ClickKeyInFocus(Qt::Key_Tab);
  EXPECT_TRUE(w.MultyDG->isVisible()) << "Tab did not open the thumbnail grid";
}

} // namespace
} // namespace calidarix
