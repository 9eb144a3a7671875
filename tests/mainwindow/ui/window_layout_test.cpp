// How the main window looks to the user at its default size and when it is made narrower: every tool
// bar button shown whole, an image box that keeps its size while the readouts empty and fill, and the
// temperatures under the palette bar that belong to the thermogram shown.

#include "tests/mainwindow/ui/file_window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace calidarix {
namespace {

using test::FileWindow;

// Buttons drawn narrower than they ask for, or reaching outside the tool bar, by name. The hidden "!"
// button is meant to stay hidden.
std::string CutButtons(const TCalidarix &w) {
  QStringList cut;
  const QList<QToolButton *> buttons = w.ToolPanel->findChildren<QToolButton *>();
  for (const QToolButton *button : buttons) {
    const QRect inside = w.ToolPanel->contentsRect();
    if (button->objectName() == QLatin1String("FixedFileSB")) {
      if (button->isVisible())
        cut << button->objectName();
      continue;
    }
    if (!button->isVisible() || button->width() < button->sizeHint().width() ||
        button->height() < button->sizeHint().height() || !inside.contains(button->geometry()))
      cut << button->objectName();
  }
  return cut.join(' ').toStdString();
}

TEST_F(FileWindow, EveryToolBarButtonIsShownWholeAtTheDefaultSizeAndInANarrowWindow) {
  TCalidarix &w = Start();
  // The lock and link buttons are not among them: they sit at the foot of the scale.
  ASSERT_EQ(w.ToolPanel->findChildren<QToolButton *>().size(), 23);
  EXPECT_EQ(CutButtons(w), "");
  // The image keeps its start-up size: the rows of buttons come on top of it.
  EXPECT_EQ(w.ImagePB->size(), QSize(640, 540));

  w.resize(420, w.height());
  QApplication::processEvents();
  ASSERT_EQ(w.width(), 420);
  EXPECT_EQ(CutButtons(w), "");
  EXPECT_GE(w.ImagePB->height(), w.ImagePB->minimumHeight());
}

// Lets pending layout and window-system events arrive (the X server answers asynchronously).
void Settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 100)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(FileWindow, TheImageBoxKeepsItsWidthWhileTheReadoutsEmptyAndFill) {
  TCalidarix &w = Start({Thermogram("a.dtv", -12.5f, 320, 240)});
  Settle();
  // Whatever the pointer did meanwhile, the widths must not follow the readouts.
  const int infoWidth = w.InfoBasePanel->width();
  const QSize image = w.ImagePB->size();

  w.ImagePanelMouseLeave();
  Settle();
  EXPECT_TRUE(w.TemperatureLabel->text().isEmpty());
  EXPECT_EQ(w.InfoBasePanel->width(), infoWidth);
  EXPECT_EQ(w.ImagePB->size(), image);

  // The longest readouts: five characters each.
  for (QLabel *value :
       {w.XLabel, w.YLabel, w.TemperatureLabel, w.FramesLabel, w.FrameLabel, w.TimeLabel, w.FrameTimeLabel})
    value->setText(QStringLiteral("-12.3"));
  w.XLabel->setText(QStringLiteral("65535"));
  Settle();
  EXPECT_EQ(w.InfoBasePanel->width(), infoWidth);
  EXPECT_EQ(w.ImagePB->size(), image);
}

// In both layouts of the info panel the frame's date and time stand whole at the right end of the file
// line under the image, and the palette's end temperatures at the foot of the palette column, under the
// bar they are read against: a layout switch moves only the info panel.
TEST_F(FileWindow, TheFrameDateAndThePaletteEndsKeepTheirPlacesInBothLayouts) {
  TCalidarix &w = Start({Thermogram("a.dtv", 20.0f, 320, 240)});
  Settle();
  const auto whole = [](const QLabel *label) {
    return label->isVisible() && !label->text().isEmpty() &&
           label->width() >= label->fontMetrics().horizontalAdvance(label->text());
  };
  for (const bool sideColumn : {true, false, true}) {
    SCOPED_TRACE(sideColumn ? "info column" : "info strip");
    w.SetInfoPanelLayout(sideColumn);
    w.ChangeDTV(false); // a view update
    Settle();
    ASSERT_EQ(w.FPanels.FInfoSideColumn, sideColumn);

    const QLabel *date = w.FrameRealDateLabel;
    const QLabel *time = w.FrameRealTimeLabel;
    ASSERT_EQ(date->parentWidget(), w.FileInfoPanel);
    ASSERT_EQ(time->parentWidget(), w.FileInfoPanel);
    EXPECT_TRUE(w.FileInfoPanel->isVisible());
    EXPECT_TRUE(whole(date)) << date->text().toStdString();
    EXPECT_TRUE(whole(time)) << time->text().toStdString();
    EXPECT_EQ(time->geometry().right(), w.FileInfoPanel->layout()->contentsRect().right());
    EXPECT_LE(date->geometry().right(), time->x());
    EXPECT_LE(w.FileNamePanel->geometry().right(), date->x());
    // The file line lies under the image and the info strip, across the window.
    const QRect line = w.FileInfoPanel->geometry();
    EXPECT_GE(line.top(), w.ImagePanel->geometry().bottom());
    EXPECT_EQ(line.width(), w.centralWidget()->width());
    if (!sideColumn) {
      EXPECT_GE(line.top(), w.InfoBasePanel->geometry().bottom());
    }

    const QLabel *ends = w.PalBottomPanel;
    ASSERT_EQ(ends->parentWidget(), w.PalBasePanel);
    EXPECT_TRUE(ends->isVisible());
    EXPECT_EQ(ends->geometry().bottom(), w.PalBasePanel->layout()->contentsRect().bottom());
    EXPECT_GE(ends->y(), w.MinPanel->geometry().bottom());
    EXPECT_EQ(ends->x(), w.ScalePanel->x());
    EXPECT_EQ(ends->width(), w.ScalePanel->width());
    EXPECT_TRUE(whole(w.PalBegLabel));
    EXPECT_TRUE(whole(w.PalEndLabel));
    EXPECT_LT(w.PalBegLabel->geometry().right(), w.PalEndLabel->x());
  }
}

TEST_F(FileWindow, TheTemperaturesUnderTheBarFollowTheThermogramShown) {
  // A film locks the display to its own range; the single image after it shows its own range again.
  const QString film = Film("a.dtv", 3, 20.0f);
  const QString image = Thermogram("b.dtv", 40.0f);
  TCalidarix &w = Start({film});
  ASSERT_TRUE(CurrentDTV->FFilmRangeLock);
  EXPECT_EQ(w.PalBegLabel->text(), "20");
  EXPECT_EQ(w.PalEndLabel->text(), "32");

  ASSERT_TRUE(w.StepFileInList(true));
  ASSERT_EQ(CurrentDTV->FFileName, image);
  EXPECT_FALSE(CurrentDTV->FRangeLocked);
  EXPECT_EQ(w.PalBegLabel->text(), "40");
  EXPECT_EQ(w.PalEndLabel->text(), "50");
  EXPECT_EQ(w.PalMinLabel->text(), "40");
  EXPECT_EQ(w.PalMaxLabel->text(), "50");
}

} // namespace
} // namespace calidarix
