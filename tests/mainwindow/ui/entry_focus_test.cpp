// Every entry over the main window gives the keyboard back when it closes: after a typed range, a frame
// number, a comment, a value panel or the setup panel, the keys of the window's key table work again.
// The keys are typed as the user types them: into the window, which hands them to its focus widget.
// Under a window manager, every edit the program hands the keyboard to has its text selected, so that
// a number typed there replaces the one shown.

#include "analysis/ui/graph_form.h"
#include "mainwindow/ui/entry_focus.h"
#include "mainwindow/ui/main_window.h"
#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "tests/support/window_manager.h"
#include "thermogram/thermogram_globals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <linux/input-event-codes.h>
#include <utility>

namespace calidarix {
namespace {

// A key as a US keyboard gives it: its Qt key, its text and its Linux input code.
struct Stroke {
  int key;
  const char *text;
  int code;
};

// A digit, a small letter or the full stop.
Stroke Char(char c) {
  if (c >= '1' && c <= '9')
    return Stroke{Qt::Key_1 + (c - '1'), nullptr, KEY_1 + (c - '1')};
  if (c == '0')
    return Stroke{Qt::Key_0, nullptr, KEY_0};
  if (c == '.')
    return Stroke{Qt::Key_Period, nullptr, KEY_DOT};
  // The input codes run along the three letter rows, from Q, A and Z.
  for (auto [row, first] : {std::pair{"qwertyuiop", KEY_Q}, {"asdfghjkl", KEY_A}, {"zxcvbnm", KEY_Z}})
    if (const char *at = std::strchr(row, c); at && c != 0)
      return Stroke{Qt::Key_A + (c - 'a'), nullptr, first + static_cast<int>(at - row)};
  ADD_FAILURE() << "no stroke for " << c;
  return Stroke{0, nullptr, 0};
}

const Stroke kEnter{Qt::Key_Return, "\r", KEY_ENTER};
const Stroke kEscape{Qt::Key_Escape, "\x1b", KEY_ESC};
const Stroke kRight{Qt::Key_Right, "", KEY_RIGHT};
const Stroke kLeft{Qt::Key_Left, "", KEY_LEFT};

class EntryFocus : public test::FileWindow {
protected:
  void TearDown() override {
    graph.reset();
    FileWindow::TearDown();
  }

  // The window on frame 1 of a 30-frame film.
  TCalidarix &StartOnFilm() {
    TCalidarix &w = Start();
    EXPECT_TRUE(w.OpenInView(Film("film.dtv", 30, 0.0f)));
    CurrentDTV->SumCount = 4; // as the registry's default gives it, so the setup panel takes its OK
    return w;
  }

  // Presses and lets go of a key in `target`'s window, which delivers it to its focus widget.
  static void Press(QWidget *target, const Stroke &s) {
    QWindow *handle = target->window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    const QString text = s.text ? QString::fromLatin1(s.text)
                                : QString(QChar(s.key)).toLower(); // letters and digits: their own
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, s.key, Qt::NoModifier, static_cast<quint32>(s.code + 8), 0, 0, text);
      QApplication::sendEvent(handle, &event);
    }
  }
  void Type(const char *keys) {
    for (const char *c = keys; *c; ++c)
      Press(window.get(), Char(*c));
  }
  void Press(const Stroke &s) { Press(window.get(), s); }

  // The key table answers: Right steps the film, a digit picks a palette slot.
  void KeysWork(const char *after) {
    SCOPED_TRACE(after);
    const int frame = CurrentDTV->FFrameIndex;
    Press(kRight);
    EXPECT_EQ(CurrentDTV->FFrameIndex, frame + 1);
    Press(kLeft);
    EXPECT_EQ(CurrentDTV->FFrameIndex, frame);
    const char *digit = window->FPaletteSlots.PalNumber == 1 ? "3" : "2";
    Type(digit);
    EXPECT_EQ(window->FPaletteSlots.PalNumber, digit[0] - '1');
  }

  std::unique_ptr<TGraphForm> graph;
};

TEST_F(EntryFocus, AfterEachEntryPanelTheKeyCommandsWorkAgain) {
  TCalidarix &w = StartOnFilm();
  KeysWork("at start");

  // A locked range typed in: T 60 Enter 20 Enter.
  Type("t60");
  Press(kEnter);
  Type("20");
  Press(kEnter);
  EXPECT_TRUE(CurrentDTV->FRangeLocked);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 60.0);
  EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 20.0);
  KeysWork("a typed range");
  Type("t");
  Press(kEscape);
  KeysWork("a range entry given up");

  // Go to frame: F 25 Enter.
  Type("f25");
  Press(kEnter);
  EXPECT_EQ(CurrentDTV->FFrameIndex, 25);
  KeysWork("go to frame");

  // The comment under the image: L, a text, Enter; and L, Esc.
  Type("l");
  Type("a1");
  Press(kEnter);
  EXPECT_EQ(CurrentDTV->CommentText(), "a1");
  KeysWork("the comment");
  Type("l");
  Press(kEscape);
  KeysWork("a comment given up");

  // The one-value panel (Y, the time delta) and the two-value panel (E, emissivity).
  Type("y");
  ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  Press(kEnter);
  EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible());
  KeysWork("the value panel");
  Type("e");
  ASSERT_TRUE(w.FMeasure.FixedLevel2Panel->isVisible());
  Press(kEnter);
  Press(kEnter);
  EXPECT_FALSE(w.FMeasure.FixedLevel2Panel->isVisible());
  KeysWork("the two-value panel");
  Type("e");
  Press(kEscape);
  KeysWork("the two-value panel given up");

  // The setup panel, confirmed and cancelled from its first edit.
  Type(".");
  ASSERT_TRUE(w.SetupPanel->isVisible());
  Press(kEnter);
  EXPECT_FALSE(w.SetupPanel->isVisible());
  KeysWork("the setup panel");
  Type(".");
  Press(kEscape);
  EXPECT_FALSE(w.SetupPanel->isVisible());
  KeysWork("the setup panel cancelled");
}

TEST_F(EntryFocus, AButtonThatClosesAPanelGivesTheKeyboardBackToo) {
  TCalidarix &w = StartOnFilm();
  Type("f");
  ASSERT_TRUE(w.FMeasure.FixedLevelPanel->isVisible());
  // The frame button up again closes the panel without a value.
  w.findChild<QToolButton *>("FrameSB")->click();
  EXPECT_FALSE(w.FMeasure.FixedLevelPanel->isVisible());
  KeysWork("the frame button");
}

TEST_F(EntryFocus, TheGraphWindowsLengthEntryGivesTheKeysBackToItsWindow) {
  StartOnFilm();
  graph = std::make_unique<TGraphForm>();
  graph->show();
  QApplication::processEvents();
  graph->DistancePanelClick();
  ASSERT_TRUE(graph->DistanceEdit->isVisible());
  Press(graph->DistanceEdit, kEscape);
  EXPECT_FALSE(graph->DistanceEdit->isVisible());
  // Z narrows the visible range of the graph, Q resets it.
  Press(graph.get(), Char('z'));
  EXPECT_EQ(graph->FPalHigh, 254);
  Press(graph.get(), Char('q'));
  EXPECT_EQ(graph->FPalHigh, 255);
}

// The entries in the active main window under a window manager, typed into as the user types: a number
// and Enter, without emptying the edit first.
class EntryFocusUnderAWindowManager : public EntryFocus {
protected:
  void SetUp() override {
    CALIDARIX_NEEDS_A_WINDOW_MANAGER();
    EntryFocus::SetUp();
  }

  // A key as the keyboard gives it: to the widget that has it, or to the active window itself while
  // none of its widgets does.
  static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::ClickKeyInActiveWindow(key, modifiers);
  }
};

// Each entry opened as the program opens it, then its numbers typed one after the other, each ended
// with Enter: the first by the opener's focus, the next ones by the focus that Enter (or a refusal)
// moved on. Each edit shows exactly what was typed into it before Enter takes it, and the values are
// stored. In English in a window of its own size, and in Russian maximised.
TEST_F(EntryFocusUnderAWindowManager, WhatIsTypedIntoAnEditTheProgramFocusedReplacesItsText) {
  struct Case {
    const char *name;
    std::function<void(TCalidarix &)> open;
    std::vector<QString> typed; // each followed by Enter
    std::function<void(TCalidarix &)> check;
  };
  const Case cases[] = {
      {"E: emissivity and ambient temperature",
       [](TCalidarix &) { Key(Qt::Key_E); },
       {"0.9", "25"},
       [](TCalidarix &) {
         EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.9);
         EXPECT_DOUBLE_EQ(CurrentDTV->FAmbientTemp, 25.0);
       }},
      {"E: an ambient temperature refused, then typed again",
       [](TCalidarix &) { Key(Qt::Key_E); },
       {"0.8", "abc", "-5"},
       [](TCalidarix &) {
         EXPECT_DOUBLE_EQ(CurrentDTV->FEmissivity, 0.8);
         EXPECT_DOUBLE_EQ(CurrentDTV->FAmbientTemp, -5.0);
       }},
      {"T In / Out, then the inside coefficient",
       [](TCalidarix &w) { w.ArrayRMenuItemClick(4); },
       {"15", "-5", "9"},
       [](TCalidarix &) {
         EXPECT_DOUBLE_EQ(TIn, 15.0);
         EXPECT_DOUBLE_EQ(TOut, -5.0);
         EXPECT_DOUBLE_EQ(AlphaIn, 9.0);
       }},
      {"Hor: / Lns:",
       [](TCalidarix &w) { w.OpenValue2Panel(6, QStringLiteral("Hor:"), QStringLiteral("Lns:"), "3", "2"); },
       {"7", "4"},
       [](TCalidarix &w) { EXPECT_EQ(w.FPanoSequence.Sequence.Grid().LastCol, 6); }},
      {"the setup panel's film frames",
       [](TCalidarix &w) {
         w.FRegistrySettings.FilmFrames = 12;
         Key(Qt::Key_Period);
       },
       {"5"},
       [](TCalidarix &w) { EXPECT_EQ(w.FRegistrySettings.FilmFrames, 5); }},
      {"the heat panel's distance",
       [](TCalidarix &w) { w.HeatSBClick(); },
       {"2"},
       [](TCalidarix &) { EXPECT_DOUBLE_EQ(CurrentDTV->FDistance, 2.0); }},
      {"Alt+Y: the fixed level",
       [](TCalidarix &) { Key(Qt::Key_Y, Qt::AltModifier); },
       {"1.5"},
       [](TCalidarix &) { EXPECT_DOUBLE_EQ(FixedLevel, 1.5); }},
      {"F: go to frame",
       [](TCalidarix &) { Key(Qt::Key_F); },
       {"25"},
       [](TCalidarix &) { EXPECT_EQ(CurrentDTV->FFrameIndex, 25); }},
      {"T: the range",
       [](TCalidarix &) { Key(Qt::Key_T); },
       {"60", "20"},
       [](TCalidarix &) {
         EXPECT_DOUBLE_EQ(CurrentDTV->LockMax, 60.0);
         EXPECT_DOUBLE_EQ(CurrentDTV->LockMin, 20.0);
       }},
      {"L: the comment under the image",
       [](TCalidarix &) {
         CurrentDTV->SetCommentText(QStringLiteral("old words"));
         Key(Qt::Key_L);
       },
       {"pump 3"},
       [](TCalidarix &) { EXPECT_EQ(CurrentDTV->CommentText(), QStringLiteral("pump 3")); }},
  };
  for (const bool russianMaximised : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (russianMaximised ? ", in Russian, maximised" : ""));
      FileWindow::TearDown();
      TCalidarix &w = StartOnFilm();
      if (russianMaximised) {
        w.FLanguage = 1;
        w.SetLanguageCaptions(1);
        w.showMaximized();
        EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isMaximized(); }, 10000));
      }
      w.raise();
      test::ActivateWindow(w);
      EXPECT_EQ(QApplication::activeWindow(), &w);
      c.open(w);
      for (const QString &text : c.typed) {
        auto *edit = qobject_cast<QLineEdit *>(test::FocusInActiveWindow());
        if (!edit) {
          ADD_FAILURE() << "no edit has the keyboard before " << text.toStdString();
          break;
        }
        EXPECT_EQ(edit->selectedText(), edit->text()) << edit->objectName().toStdString();
        test::TypeInFocus(text);
        EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString();
        Key(Qt::Key_Return);
      }
      c.check(w);
    }
  }
}

TEST(HideEntry, HandsTheFocusOnlyWhenTheEntryHeldIt) {
  QWidget window;
  auto *panel = new QWidget(&window);
  auto *edit = new QLineEdit(panel);
  auto *other = new QLineEdit(&window);
  window.show();
  QApplication::processEvents();

  other->setFocus();
  HideEntry(panel);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(window.focusWidget(), other); // the focus was elsewhere: it stays there

  panel->show();
  edit->setFocus();
  HideEntry(panel);
  EXPECT_EQ(window.focusWidget(), &window);
  HideEntry(nullptr); // nothing to hide
}

} // namespace
} // namespace calidarix
