// Panorama by frames and strips from the main window, with the real acquisition thread receiving from
// the simulated network camera and the real head link driving the simulated head: a 3 x 2 panorama run
// from "Start Panoram" to its stitched folder, the menu switches that decide the end of a grid, and the
// strip command's refusals.

#include "acquisition/scan_thread.h"
#include "head/head_frame.h"
#include "head/head_globals.h"
#include "head/head_link.h"
#include "head/panorama_folder.h"
#include "head/ui/head_service.h"
#include "head/ui/pano_scan_dialog.h"
#include "mainwindow/ui/logger_window.h"
#include "platform/com_port.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "tests/head/ui/live_head_window_fixture.h"
#include "tests/support/key_events.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

class PanoSequenceWindow : public test::LiveHeadWindow {
protected:
  void SetUp() override {
    LiveHeadWindow::SetUp();
    PanoScanDialog = &dialog;
  }
  void TearDown() override {
    PanoScanDialog = nullptr;
    if (QorHead && normalPump)
      QorHead->FProcessMessages = normalPump;
    LiveHeadWindow::TearDown();
  }

  // The window with the head found and the camera running.
  TCalidarix &OpenLinked() {
    TCalidarix &w = Open();
    w.ScanforPanHead1Click();
    EXPECT_TRUE(ScanRequests.HeadConnected.Get());
    Start({});
    EXPECT_TRUE(WaitForShownFrames(2));
    return w;
  }

  // The window with the head found, its moves lasting 400 ms, and the camera paced as a real one (a
  // frame of 32 lines in some 170 ms) looking at a scene that shows where the head points.
  TCalidarix &OpenLinkedOnTheHead() {
    TCalidarix &w = Open();
    w.ScanforPanHead1Click();
    EXPECT_TRUE(ScanRequests.HeadConnected.Get());
    head->SetMoveMs(400);
    sim::LanCameraConfig config;
    config.pixel = [this](int x, int, int) { return SceneAt(x, head->HorCounter(), head->VerCounter()); };
    Start(config, 32);
    PaceCamera(5000); // 33 datagrams a frame
    EXPECT_TRUE(WaitForShownFrames(2));
    return w;
  }

  // The camera's picture where the head points: a line rises from left to right, over a level that
  // grows with the head's position as the line is scanned (target units, counter / 256), so that a
  // frame scanned while the head moved holds rows of several levels.
  static std::uint16_t SceneAt(int x, std::int32_t hor, std::int32_t ver) {
    return static_cast<std::uint16_t>(std::lround(2500.0 + 4.0 * (hor / 256.0 + 197.0) + 2.0 * ver / 256.0) +
                                      x);
  }

  // The panorama dialog, shown by the command as it is, answers as the user does in it: the columns
  // and rows of the plan with the arrow keys, the standard speed with F10, then Enter (or with `ok`
  // false, Esc), each key in the focused widget of the active dialog. With `gotoFirst` the head is
  // first sent to a cell of the net with GOTO, and the plan confirmed while it is on its way.
  void PlanAnswer(int cols, int rows, bool ok = true, bool gotoFirst = false) {
    auto *answer = new QTimer(window.get());
    QObject::connect(answer, &QTimer::timeout, answer, [=, this] {
      if (!dialog.isVisible())
        return;
      if (QApplication::activeWindow() != &dialog) {
        dialog.activateWindow();
        return;
      }
      answer->stop();
      answer->deleteLater();
      ++dialogsShown;
      test::ClickKeyInFocus(Qt::Key_F10);
      for (int i = 0; i < 30 && dialog.FCols != cols; ++i)
        test::ClickKeyInFocus(dialog.FCols > cols ? Qt::Key_Left : Qt::Key_Right);
      for (int i = 0; i < 30 && dialog.FRows != rows; ++i)
        test::ClickKeyInFocus(dialog.FRows > rows ? Qt::Key_Down : Qt::Key_Up);
      if (gotoFirst) {
        head->SetMoveMs(5000);
        QTest::mouseClick(dialog.NetPB, Qt::LeftButton, {}, QPoint(25, 205));
        QTest::mouseClick(dialog.GotoPanel, Qt::LeftButton);
        gotoWasOnItsWay = dialog.FGoingTo;
        QTest::qWait(700); // the go-to's timer reads the head on its way
        head->SetMoveMs(400);
      }
      test::ClickKeyInFocus(ok ? Qt::Key_Return : Qt::Key_Escape);
    });
    answer->start(20);
  }

  // Every cell file holds one head position, the one its name gives. Read back, every row of a cell
  // is the same line (the frame handler spreads each frame over the whole scale, so a frame of one
  // level has rows alike, and one scanned over a move has not), and the cells' temperatures rise with
  // the level of the scene at the position their names give.
  void ExpectCellsOfOnePositionEach(const QString &folder) {
    std::vector<std::pair<int, double>> levels; // the scene's level at the cell, the cell's temperature
    const QStringList cells = QDir(folder).entryList({QStringLiteral("PF_*.dtv")}, QDir::Files, QDir::Name);
    for (const QString &name : cells) {
      SCOPED_TRACE(name.toStdString());
      const std::optional<TPanoCounters> at = ParsePanoFrameName(name);
      ASSERT_TRUE(at);
      TDTV cell;
      ASSERT_TRUE(cell.LoadDTV(QDir(folder).filePath(name), 1));
      ASSERT_GT(cell.Width(), 1);
      // A row from its second pixel on: the frame's first pixel repeats its second, as the reception
      // makes it.
      const auto row = [&](int y) {
        const auto begin = cell.FRaw.begin() + static_cast<std::ptrdiff_t>(y) * cell.Width();
        return std::vector<std::uint16_t>(begin + 1, begin + cell.Width());
      };
      const auto text = [&](int y) {
        std::string t;
        for (int x = 0; x < cell.Width() - 1; x += cell.Width() / 4)
          t += std::to_string(row(y)[static_cast<std::size_t>(x)]) + " ";
        return t;
      };
      int rowsElsewhere = 0;
      for (int y = 1; y < cell.Height(); ++y)
        rowsElsewhere += row(y) != row(0) ? 1 : 0;
      EXPECT_EQ(rowsElsewhere, 0) << "of " << cell.Height()
                                  << " rows: a frame scanned while the head moved; first row: " << text(0)
                                  << "last row: " << text(cell.Height() - 1);
      EXPECT_LT(row(0).front(), row(0).back());
      levels.emplace_back(SceneAt(0, at->Hor, at->Ver), cell.TemperatureAt(0, 0));
    }
    EXPECT_EQ(levels.size(), 6u);
    std::sort(levels.begin(), levels.end());
    for (std::size_t i = 1; i < levels.size(); ++i)
      EXPECT_LT(levels[i - 1].second, levels[i].second) << "level " << levels[i].first;
  }
  // The (horizontal, vertical) targets the head was sent, in order: each track command sends the
  // vertical target and then the horizontal one.
  std::vector<std::pair<int, int>> Targets() const {
    std::vector<std::pair<int, int>> out;
    int ver = 0;
    for (const std::string &c : head->Commands()) {
      // The target goes on the wire offset by 0x8000, low byte first.
      const auto value = [&] {
        return (static_cast<std::uint8_t>(c[5]) | static_cast<std::uint8_t>(c[6]) << 8) - 0x8000;
      };
      if (c.rfind("$TVer", 0) == 0)
        ver = value();
      else if (c.rfind("$THor", 0) == 0)
        out.emplace_back(value(), ver);
    }
    return out;
  }

  QAction *Item(const char *name) { return window->findChild<QAction *>(name); }

  // A head that answers late: once a cell's frame is complete, each wait of the link lasts until the
  // camera has delivered one more frame, so that a frame message is handled inside the wait for the
  // head's counters, as it is whenever the head's answer takes longer than a frame.
  void SlowHead() {
    normalPump = QorHead->FProcessMessages;
    QorHead->FProcessMessages = [this] {
      const bool cellFrameFlagged =
          ScanRequests.PanMove.Get() != 0 && ScanRequests.PanFrameReady.Get() == ScanRequests.PanMove.Get();
      if (inSlowWait || !cellFrameFlagged) {
        QCoreApplication::processEvents();
        return;
      }
      inSlowWait = true;
      // Short: once the acquisition has stopped no frame comes.
      const int target = window->FAcquisition.FramesShown + 1;
      WaitUntil([&] { return window->FAcquisition.FramesShown >= target; }, 1000);
      inSlowWait = false;
    };
  }

  // The cell files of the 3 x 2 grid, named by the head's counters at the six cells: -197, 0 and 197
  // columns, 123 and 0 rows in target units of 256 counter clicks, each plus 0x800080.
  static std::string ThreeByTwoCellNames() {
    return "PF_7F3B80_800080.dtv PF_7F3B80_807B80.dtv PF_800080_800080.dtv PF_800080_807B80.dtv "
           "PF_80C580_800080.dtv PF_80C580_807B80.dtv";
  }

  // The stitched panorama, read back from its file: the picture shown, mostly data, and along its
  // middle row the temperatures of the left column's cells on the left, the middle one's in the middle
  // and the right one's on the right, rising from left to right as the scene's level does.
  static void ExpectStitchedFromTheCells(const QString &file) {
    TDTV pano;
    ASSERT_TRUE(pano.LoadDTV(file, 1)) << file.toStdString();
    ASSERT_TRUE(CurrentDTV);
    EXPECT_TRUE(pano.FRaw == CurrentDTV->FRaw);
    ASSERT_GT(pano.Width(), 0);
    const auto data =
        std::count_if(pano.FRaw.begin(), pano.FRaw.end(), [](std::uint16_t v) { return v != 0; });
    EXPECT_GT(data, static_cast<std::ptrdiff_t>(pano.FRaw.size()) / 2);
    const int y = pano.Height() / 2;
    const auto at = [&](int x) { return pano.FRaw[static_cast<std::size_t>(y) * pano.Width() + x]; };
    int left = 0;
    while (left < pano.Width() && at(left) == 0)
      ++left;
    int right = pano.Width() - 1;
    while (right > left && at(right) == 0)
      --right;
    ASSERT_LT(left, right);
    const double third = (right - left) / 3.0;
    const auto mean = [&](int from, int to) {
      double sum = 0.0;
      int n = 0;
      for (int x = from; x < to; ++x)
        if (at(x) != 0) {
          sum += pano.TemperatureAt(x, y);
          ++n;
        }
      return n > 0 ? sum / n : 0.0;
    };
    const double l = mean(left, left + TruncToInt32(third));
    const double m = mean(left + TruncToInt32(third), left + TruncToInt32(2 * third));
    const double r = mean(left + TruncToInt32(2 * third), right + 1);
    EXPECT_LT(l, m);
    EXPECT_LT(m, r);
  }

  // The folder holds one file for each cell the head was sent to, named by the head's counters there,
  // and every pixel of every row of a cell (its first one aside, which repeats its neighbour) is what
  // the camera saw with the head standing at the place the name gives: no row was scanned while the
  // head moved, none elsewhere. The drift correction is off, so that a temperature is the signal sent.
  static void ExpectEachCellScannedAt(const QString &folder,
                                      const std::vector<std::pair<int, int>> &targets) {
    ASSERT_FALSE(folder.isEmpty());
    std::vector<std::pair<int, int>> named;
    const QStringList cells = QDir(folder).entryList({QStringLiteral("PF_*.dtv")}, QDir::Files, QDir::Name);
    for (const QString &name : cells) {
      SCOPED_TRACE(name.toStdString());
      const std::optional<TPanoCounters> at = ParsePanoFrameName(name);
      ASSERT_TRUE(at);
      named.emplace_back(at->Hor / 256, at->Ver / 256);
      TDTV cell;
      ASSERT_TRUE(cell.LoadDTV(QDir(folder).filePath(name), 1));
      ASSERT_GT(cell.Width(), 1);
      int unlike = 0;
      std::string first;
      for (int y = 0; y < cell.Height(); ++y)
        for (int x = 1; x < cell.Width(); ++x)
          if (std::abs(cell.TemperatureAt(x, y) - SceneAt(x, at->Hor, at->Ver)) > 0.5 && unlike++ == 0)
            first = "row " + std::to_string(y) + " column " + std::to_string(x) + ": " +
                    std::to_string(cell.TemperatureAt(x, y)) + " where the place gives " +
                    std::to_string(SceneAt(x, at->Hor, at->Ver));
      EXPECT_EQ(unlike, 0) << "samples of " << cell.Width() * cell.Height() << " not seen at the cell; "
                           << first;
    }
    std::sort(named.begin(), named.end());
    std::vector<std::pair<int, int>> sent = targets;
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(named, sent) << cells.join(' ').toStdString();
  }

  TPanoScanDialog dialog;
  int dialogsShown = 0;
  bool gotoWasOnItsWay = false;
  bool inSlowWait = false;
  std::function<void()> normalPump;
};

// The camera keeps a real one's pace and the head takes 400 ms a move, so that the head settles while
// a frame is on its way: each cell holds a frame begun after the head settled there, every row of it
// scanned at the cell.
TEST_F(PanoSequenceWindow, AThreeByTwoPanoramaIsScannedSavedAndStitched) {
  TCalidarix &w = OpenLinkedOnTheHead();
  PlanAnswer(3, 2);
  head->ClearCommands();
  Item("PanByFrames")->trigger();
  EXPECT_EQ(dialogsShown, 1);
  ASSERT_TRUE(ScanRequests.PanByFramesActive.Get());
  // Every cell: the head settles, a complete frame follows, the frame is saved and the head moves on.
  ASSERT_TRUE(WaitUntil([&] { return !ScanRequests.PanByFramesActive.Get(); }, 60000));
  EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), 6);
  const std::vector<std::pair<int, int>> expected{{-197, 123}, {-197, 0}, {0, 123}, {0, 0},
                                                  {197, 123},  {197, 0},  {0, 0}};
  EXPECT_EQ(Targets(), expected);

  // "Auto stitch": the acquisition stopped and the folder stitched.
  EXPECT_TRUE(WaitUntil([] { return !ScanRequests.ScanRunning.Get(); }));
  const QString folder = w.FRegistrySettings.LastPanoPath;
  ASSERT_FALSE(folder.isEmpty());
  const QStringList cells = QDir(folder).entryList({QStringLiteral("PF_*.dtv")}, QDir::Files, QDir::Name);
  EXPECT_EQ(cells.size(), 6) << cells.join(' ').toStdString();
  // Each cell is named by the head's counters where it stood: all six differ.
  EXPECT_EQ(QSet<QString>(cells.begin(), cells.end()).size(), 6);
  EXPECT_EQ(cells.join(' ').toStdString(), ThreeByTwoCellNames());
  ExpectCellsOfOnePositionEach(folder);
  EXPECT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
  ExpectStitchedFromTheCells(w.FPanorama.FLastResult.OutputFile);
  // The end of the grid writes no line of its own to the log.
  ASSERT_NE(logger, nullptr);
  EXPECT_FALSE(logger->Lines().join('\n').contains("Panorama done"));
}

// A go-to the user started in the dialog is still on its way when the plan is confirmed: it ends with
// the dialog, and the panorama's first cell gets the done of its own move.
TEST_F(PanoSequenceWindow, AGoToOnItsWayEndsWhenThePlanIsConfirmed) {
  TCalidarix &w = OpenLinked();
  PlanAnswer(1, 2, true, true);
  head->ClearCommands();
  Item("PanByFrames")->trigger();
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_TRUE(gotoWasOnItsWay);
  EXPECT_FALSE(dialog.GoingToTimer->isActive());
  ASSERT_TRUE(WaitUntil([&] { return !ScanRequests.PanByFramesActive.Get(); }, 30000))
      << w.FPanoSequence.Sequence.CellsDone() << " cells done";
  EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), 2);
  // The go-to was stopped before the first cell was asked for.
  const std::vector<std::string> commands = head->Commands();
  const auto stop = std::find(commands.begin(), commands.end(), std::string(QorCmdStop));
  const auto firstCell = std::find(commands.begin(), commands.end(), QorCmdTrackVer(123));
  EXPECT_LT(stop - commands.begin(), firstCell - commands.begin());
  EXPECT_NE(firstCell, commands.end());
  const std::vector<std::pair<int, int>> cells{{0, 123}, {0, 0}, {0, 0}};
  const std::vector<std::pair<int, int>> got = Targets();
  EXPECT_TRUE(got.size() >= 3 && std::equal(cells.begin(), cells.end(), got.end() - 3))
      << got.size() << " targets";
}

TEST_F(PanoSequenceWindow, FramesThatArriveWhileACellIsSavedDoNotSaveItAgain) {
  TCalidarix &w = OpenLinked();
  PlanAnswer(3, 2);
  SlowHead();
  head->ClearCommands();
  Item("PanByFrames")->trigger();
  ASSERT_TRUE(ScanRequests.PanByFramesActive.Get());
  ASSERT_TRUE(WaitUntil([&] { return !ScanRequests.PanByFramesActive.Get(); }, 60000));
  EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), 6);
  const std::vector<std::pair<int, int>> expected{{-197, 123}, {-197, 0}, {0, 123}, {0, 0},
                                                  {197, 123},  {197, 0},  {0, 0}};
  EXPECT_EQ(Targets(), expected);
  EXPECT_TRUE(WaitUntil([] { return !ScanRequests.ScanRunning.Get(); }));
  // One file per cell, each taken where the head stood at that cell: a frame handled while the head
  // was asked for its counters neither saved the cell a second time nor sent the head past a cell.
  const QString folder = w.FRegistrySettings.LastPanoPath;
  ASSERT_FALSE(folder.isEmpty());
  const QStringList cells = QDir(folder).entryList({QStringLiteral("PF_*.dtv")}, QDir::Files, QDir::Name);
  EXPECT_EQ(cells.join(' ').toStdString(), ThreeByTwoCellNames());
  EXPECT_TRUE(w.FPanorama.FLastResult.Written()) << w.FPanorama.FLastResult.Message.toStdString();
}

TEST_F(PanoSequenceWindow, KeepOnPanningRunsTheGridAgainWithTheAcquisitionRunning) {
  TCalidarix &w = OpenLinked();
  Item("KeepOnPanning")->trigger();
  EXPECT_TRUE(Item("KeepOnPanning")->isChecked());
  EXPECT_FALSE(Item("AutoStitch")->isChecked()); // one end at a time
  PlanAnswer(1, 2);
  Item("PanByFrames")->trigger();
  // Two cells, then the first cell again: the sequence is re-armed and the frames keep coming.
  ASSERT_TRUE(WaitUntil([&] { return Targets().size() >= 4; }, 60000));
  EXPECT_TRUE(ScanRequests.ScanRunning.Get());
  EXPECT_TRUE(ScanRequests.PanByFramesActive.Get());
  EXPECT_TRUE(w.FPanoSequence.Sequence.Active());
  const std::vector<std::pair<int, int>> first{{0, 123}, {0, 0}, {0, 0}, {0, 123}};
  const std::vector<std::pair<int, int>> got = Targets();
  const std::vector<std::pair<int, int>> firstFour(got.begin(), got.begin() + 4);
  EXPECT_EQ(firstFour, first);
  // Stopping the acquisition ends the panorama with it.
  w.StopScan();
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
}

TEST_F(PanoSequenceWindow, StartPanoramNeedsARunningAcquisitionAndAnAnsweringHead) {
  TCalidarix &w = Open();
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  PlanAnswer(3, 2);
  // No acquisition: the dialog does not even open, and nothing is said.
  w.FStatusNotice.clear();
  w.PanoPanelClick();
  EXPECT_EQ(dialogsShown, 0);
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_TRUE(w.FStatusNotice.isEmpty()) << w.FStatusNotice.toStdString();

  // The head falls silent: after Ok nothing moves and the panorama items give way to the search.
  Start({});
  ASSERT_TRUE(WaitForShownFrames(1));
  head->SetFaults({.silence = true});
  head->ClearCommands();
  w.FStatusNotice.clear();
  w.PanoPanelClick();
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_FALSE(ScanRequests.HeadConnected.Get());
  EXPECT_FALSE(Item("PanByFrames")->isEnabled());
  EXPECT_FALSE(Item("Strip1")->isEnabled());
  EXPECT_TRUE(Item("ScanforPanHead1")->isEnabled());
  EXPECT_TRUE(Targets().empty());
  EXPECT_TRUE(w.FStatusNotice.isEmpty()) << w.FStatusNotice.toStdString();
}

// The panorama button works through the head link object; without one it does nothing at all.
TEST_F(PanoSequenceWindow, WithoutAHeadLinkObjectThePanoramaButtonDoesNothing) {
  TCalidarix &w = OpenLinked();
  PlanAnswer(3, 2);
  std::unique_ptr<tQor> link = std::move(QorHead);
  w.FStatusNotice.clear();
  w.PanoPanelClick();
  QorHead = std::move(link);
  EXPECT_EQ(dialogsShown, 0);
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_TRUE(w.FStatusNotice.isEmpty()) << w.FStatusNotice.toStdString();
}

TEST_F(PanoSequenceWindow, CancelInTheDialogStartsNothing) {
  OpenLinked();
  PlanAnswer(3, 2, false);
  head->ClearCommands();
  Item("PanByFrames")->trigger();
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_FALSE(ScanRequests.PanByFramesActive.Get());
  EXPECT_TRUE(Targets().empty());
  EXPECT_TRUE(Item("Panoram1") == nullptr || Item("Panoram1")->isEnabled());
}

TEST_F(PanoSequenceWindow, AStripWithAnUnknownRateOrNoSweepIsRefused) {
  TCalidarix &w = OpenLinked();
  struct Case {
    double lineRate;
    float counterRate;
    int up, down;
    const char *says;
  };
  const Case cases[] = {
      {0.0, 8.0f, 250, -250, "line rate"},
      {std::numeric_limits<double>::infinity(), 8.0f, 250, -250, "line rate"},
      {60.0, 0.0f, 250, -250, "sweep rate"},
      {60.0, 8.0f, -250, 250, "not above"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.says);
    ScanUnit.LineRate = c.lineRate;
    StripCounterRate = c.counterRate;
    w.FHeadState.Geometry.StripUp = c.up;
    w.FHeadState.Geometry.StripDown = c.down;
    head->ClearCommands();
    w.Strip1Click();
    EXPECT_TRUE(w.FStatusNotice.contains(QString::fromLatin1(c.says))) << w.FStatusNotice.toStdString();
    EXPECT_FALSE(ScanRequests.StripScanning.Get());
    EXPECT_EQ(ScanRequests.StripLineCount.Get(), 0);
    // Nothing was asked of the head but the return to its speed limit and the horizon (a vertical
    // target leaves the tracking mode first).
    for (const std::string &command : head->Commands())
      EXPECT_TRUE(command.rfind("$XSLmt", 0) == 0 || command == QorCmdTrackVer(0) ||
                  command == QorCmdAutotrackOn)
          << command;
  }
}

TEST_F(PanoSequenceWindow, TheHeadStepFollowsTheStepTheAcquisitionThreadSet) {
  TCalidarix &w = OpenStripping(-20);
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  Message step{WM_HEADSTEP, 2, 0, 0};
  // The thread moved to step 2: the sweep starts.
  ScanRequests.StripStep.Set(2);
  head->ClearCommands();
  w.WndProc(step);
  EXPECT_TRUE(head->WaitForCommand("$TVer", 1000));
  EXPECT_EQ(Targets().size(), 0u); // a vertical target only
  // Step 3 becomes 4, from where the thread moves the strip on.
  ScanRequests.StripStep.Set(3);
  step.WParam = 3;
  w.WndProc(step);
  EXPECT_EQ(ScanRequests.StripStep.Get(), 4);
  ScanRequests.StripScanning.Set(false);
}

TEST_F(PanoSequenceWindow, TheEndSwitchesAreOneRadioGroupWithAutoStitchFirst) {
  TCalidarix &w = Open();
  QAction *autoStitch = Item("AutoStitch");
  QAction *keepPanning = Item("KeepOnPanning");
  QAction *keepStripping = Item("KeepOnStripping");
  ASSERT_TRUE(autoStitch && keepPanning && keepStripping);
  EXPECT_TRUE(autoStitch->isChecked());
  EXPECT_EQ(keepPanning->text(), "Keep on sanning");
  EXPECT_EQ(keepStripping->text(), "Keep on stripping");
  ASSERT_TRUE(autoStitch->actionGroup());
  EXPECT_EQ(autoStitch->actionGroup(), keepPanning->actionGroup());
  EXPECT_EQ(autoStitch->actionGroup(), keepStripping->actionGroup());
  keepStripping->trigger();
  EXPECT_TRUE(w.FHeadState.Menu.KeepOnStripping->isChecked());
  EXPECT_FALSE(w.FHeadState.Menu.AutoStitch->isChecked());
  // None of them is a command that is not built.
  EXPECT_FALSE(w.FStatusNotice.contains("not available")) << w.FStatusNotice.toStdString();
}

// The serial port of a head link that is held up `delayMs` as it sends the head on: a track command
// first drops the replies waiting, and the wait is put just before that, where the link's own wait for
// the head's autotrack to settle lies. The window is held in the sending while the acquisition thread
// goes on.
class SlowTrackPort : public TComPort {
public:
  SlowTrackPort(std::unique_ptr<TComPort> port, const int &delayMs)
      : port_(std::move(port)), delayMs_(delayMs) {}
  bool OpenPort(int portNumber, int baud) override { return port_->OpenPort(portNumber, baud); }
  void ClosePort() override { port_->ClosePort(); }
  bool PurgeRx() override {
    if (delayMs_ > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
    return port_->PurgeRx();
  }
  int InQueue() override { return port_->InQueue(); }
  int ReadPort(void *buffer, int count) override { return port_->ReadPort(buffer, count); }
  int WritePort(const void *buffer, int count) override { return port_->WritePort(buffer, count); }
  bool PortExists(int portNumber) override { return port_->PortExists(portNumber); }

private:
  std::unique_ptr<TComPort> port_;
  const int &delayMs_;
};

// A panorama scanned with the camera faster than the head (unpaced, or some 600 frames a second) and
// with the window held up while it sends the head on: no frame begun before the head was sent on is a
// cell's frame, and each cell is scanned with the head standing at its own place.
TEST_F(PanoSequenceWindow, EachCellIsScannedWithTheHeadStandingAtItsPlace) {
  struct Case {
    const char *what;
    int cols, rows;
    int datagramDelayMicros; // 0: unpaced
    int trackDelayMs;        // the window is held this long in each track command
  };
  const Case cases[] = {
      {"3 x 2, unpaced camera", 3, 2, 0, 0},
      {"4 x 2, some 600 frames a second", 4, 2, 50, 0},
      {"4 x 2, 30 ms in each track command, unpaced camera", 4, 2, 0, 30},
  };
  TCalidarix &w = Open();
  w.ScanforPanHead1Click();
  ASSERT_TRUE(ScanRequests.HeadConnected.Get());
  ASSERT_TRUE(QorHead && QorHead->FComm);
  int trackDelayMs = 0;
  QorHead->FComm = std::make_unique<SlowTrackPort>(std::move(QorHead->FComm), trackDelayMs);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    trackDelayMs = 0;
    // The head is home from the panorama before.
    ASSERT_TRUE(WaitUntil([&] { return !head->Moving(); }));
    head->SetMoveMs(400);
    sim::LanCameraConfig config;
    config.pixel = [this](int x, int, int) { return SceneAt(x, head->HorCounter(), head->VerCounter()); };
    Start(config, 32);
    if (c.datagramDelayMicros > 0)
      PaceCamera(c.datagramDelayMicros);
    ASSERT_TRUE(WaitForShownFrames(2));
    // A cell's temperatures are then the signals the camera sent for it.
    ScanRequests.BlindCorrectionOn.Set(false);
    ASSERT_TRUE(WaitForFrameWithoutDriftCorrection());
    trackDelayMs = c.trackDelayMs;
    PlanAnswer(c.cols, c.rows);
    head->ClearCommands();
    const int dialogsBefore = dialogsShown;
    Item("PanByFrames")->trigger();
    ASSERT_EQ(dialogsShown, dialogsBefore + 1);
    ASSERT_TRUE(WaitUntil([&] { return !ScanRequests.PanByFramesActive.Get(); }, 60000))
        << w.FPanoSequence.Sequence.CellsDone() << " cells done";
    EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), c.cols * c.rows);
    ASSERT_TRUE(WaitUntil([] { return !ScanRequests.ScanRunning.Get(); }));
    std::vector<std::pair<int, int>> cells = Targets();
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.cols * c.rows + 1));
    cells.pop_back(); // home
    ExpectEachCellScannedAt(w.FRegistrySettings.LastPanoPath, cells);
  }
}

// Space pauses a panorama while the head moves to its first cell, and Space again lets it go on: the
// head reports the end of that move once, which went by during the pause, and the cell is taken from a
// frame after the pause all the same.
TEST_F(PanoSequenceWindow, APausedPanoramaGoesOnAfterThePause) {
  TCalidarix &w = OpenLinked();
  PlanAnswer(1, 2);
  head->ClearCommands();
  Item("PanByFrames")->trigger();
  ASSERT_TRUE(ScanRequests.PanByFramesActive.Get());
  test::ActivateWindow(w);
  test::PressKeyWithCodeInFocus(w, Qt::Key_Space, 57);
  ASSERT_TRUE(w.FAcquisition.PanoPaused);
  // The head reaches the cell and frames go on coming; no cell is taken.
  ASSERT_TRUE(WaitUntil([&] { return head->LastDoneAt().has_value() && !head->Moving(); }));
  ASSERT_TRUE(WaitForShownFrames(6));
  EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), 0);
  test::PressKeyWithCodeInFocus(w, Qt::Key_Space, 57);
  ASSERT_FALSE(w.FAcquisition.PanoPaused);
  ASSERT_TRUE(WaitUntil([&] { return !ScanRequests.PanByFramesActive.Get(); }, 20000))
      << w.FPanoSequence.Sequence.CellsDone() << " cells done";
  EXPECT_EQ(w.FPanoSequence.Sequence.CellsDone(), 2);
}

} // namespace
} // namespace calidarix
