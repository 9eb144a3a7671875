// The camera test figures on the main window, started with their keys: the noise against a reference
// thermogram chosen with the window's open dialog.

#include "mainwindow/ui/main_window.h"

#include "tests/mainwindow/ui/file_window_fixture.h"
#include "tests/support/key_events.h"
#include "thermogram/thermogram_globals.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

namespace calidarix {
namespace {

class FiguresWindow : public test::FileWindow {};

// Alt+B asks for the reference with the dialog that opens thermograms, so a reference of any type the
// program reads can be chosen: here a 16-bit PNG of the same frame half a degree warmer.
TEST_F(FiguresWindow, TheNoiseReferenceIsChosenWithTheOpenDialogOfEveryType) {
  TCalidarix &w = Start();
  // Both pictures as PNG files, which are written at the frame's display aspect.
  TDTV frame;
  ASSERT_TRUE(frame.LoadFromFile(Thermogram("a.dtv", 10.0f), 1));
  const QString shown = Path("shown.png");
  ASSERT_TRUE(frame.SavePNG(shown));
  frame.FHeader.Offset = 10.5f;
  const QString png = Path("reference.png");
  ASSERT_TRUE(frame.SavePNG(png));
  ASSERT_TRUE(w.OpenInView(shown));
  w.FOpenDirectory = Path("");
  dialogs->OpenAnswers.push_back({png});
  test::ActivateWindow(w);

  test::PressKeyWithCodeInFocus(w, Qt::Key_B, KEY_B, Qt::AltModifier);
  ASSERT_EQ(dialogs->OpenRequests.size(), 1);
  const OpenDialogRequest &asked = dialogs->OpenRequests.front();
  EXPECT_EQ(asked.Title, "Open DTV");
  EXPECT_EQ(asked.Folder, Path(""));
  EXPECT_TRUE(asked.Filter.contains("|PNG - files|*.png|")) << asked.Filter.toStdString();
  EXPECT_EQ(asked.Filter.count('|'), 21); // eleven pairs
  // The same difference at every pixel: no spread.
  EXPECT_TRUE(w.FMeasure.AnswerLabel->isVisible());
  EXPECT_EQ(w.FMeasure.AnswerLabel->text(), "S: 0.000 | U: 0.000");
  EXPECT_EQ(CurrentDTV->FFileName, shown) << "the reference is not shown";
}

} // namespace
} // namespace calidarix
