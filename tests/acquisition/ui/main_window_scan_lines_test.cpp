// The scan lines of a running scan as the main window takes them: the thermo-profile window follows
// the line the scanner has just received, the progress window counts the lines of a timed frame, and a
// line message swings the shaker's head and draws the line over the image.

#include "acquisition/camera_state.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "analysis/graph_data.h"
#include "analysis/ui/graph_form.h"
#include "mainwindow/ui/progress_form.h"
#include "platform/messages.h"
#include "tests/acquisition/ui/live_window_fixture.h"
#include "tests/head/ui/live_head_window_fixture.h"
#include "tests/support/test_support.h"
#include "thermogram/tdtv.h"
#include "thermogram/thermogram_globals.h"

#include <QAction>
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace calidarix {
namespace {

// The progress window, keeping each position it is given with the line the main window had taken
// then and the height of the frame the window was handed last.
class ProgressRecorder : public TProgressForm {
public:
  explicit ProgressRecorder(const TCalidarix &window) : window_(window) {}
  void SetProgress(int position) override {
    Given.push_back({window_.FAcquisition.ScanLineNumber, position, ScanUnit.DisplayFrameHeight});
    TProgressForm::SetProgress(position);
  }
  struct Position {
    std::int32_t Line = 0;
    int Value = 0;
    std::int32_t HandedOverHeight = 0;
  };
  std::vector<Position> Given;

private:
  const TCalidarix &window_;
};

class ScanLinesWindow : public test::LiveWindow {
protected:
  void TearDown() override {
    if (graph)
      graph->hide();
    test::LiveWindow::TearDown();
    GraphForm = nullptr;
    graph.reset();
    ProgressForm = nullptr;
    progress.reset();
  }
  std::unique_ptr<TGraphForm> graph;
  std::unique_ptr<ProgressRecorder> progress;
};

TEST_F(ScanLinesWindow, ALineModeScanShowsEachReceivedLineInTheThermoProfileWindow) {
  TCalidarix &w = Open();
  graph = std::make_unique<TGraphForm>();
  GraphForm = graph.get();
  w.FMeasure.GraphSB->click();
  ASSERT_TRUE(w.FMeasure.FGraphShown);
  // A stored profile, which the scanner's line replaces.
  GraphForm->FProfiles = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f}, {}};

  sim::LanCameraConfig config;
  config.lineMode = true;
  // Each line its own values, so that the profile shown names the line it came from.
  config.pixel = [](int x, int y, int frame) {
    return static_cast<std::uint16_t>(1000 + 7 * x + 100 * y + 1000 * (frame % 5));
  };
  Start(config);
  ASSERT_EQ(ScanUnit.Sectors, kLineModeSectors);
  // Paced as a camera sends, so that the window takes the lines as they come.
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(3));
  HoldThread();
  const std::size_t width = static_cast<std::size_t>(ScanUnit.FrameWidth);
  ASSERT_GT(width, 2u);
  // The received lines replaced the stored profiles.
  ASSERT_EQ(GraphForm->FProfiles.size(), 2u);
  EXPECT_EQ(GraphForm->FProfiles[0].size(), width - 1);

  // A line message of a line the thread still holds: the window's profile is that line. (The thread's
  // copies are read again here, where the live lines above may have been replaced by a newer frame's.)
  const TScanLineCopy line = Scan->LatestLine();
  ASSERT_GE(line.Line, 0);
  ASSERT_GE(line.Values.size(), width);
  Message message{WM_SCANLINE, static_cast<WPARAM>(line.Line), Scan->AsLParam(), 0};
  w.WndProc(message);
  ASSERT_EQ(w.FAcquisition.ScanLineNumber, line.Line);
  // One profile of the line's values, its last value dropped, and the graph's empty last slot.
  ASSERT_EQ(GraphForm->FProfiles.size(), 2u);
  EXPECT_TRUE(GraphForm->FProfiles[1].empty());
  const TProfile &shown = GraphForm->FProfiles[0];
  ASSERT_EQ(shown.size(), width - 1);
  for (std::size_t x = 0; x < shown.size(); ++x) {
    const std::uint16_t v = line.Values[x];
    const std::uint16_t expected = SpikeRepairOn ? static_cast<std::uint16_t>((v << 8) | (v >> 8)) : v;
    ASSERT_EQ(shown[x], static_cast<float>(expected)) << "value " << x;
  }
  // The range follows the line.
  const TGraphRange range = ProfileRange(shown);
  EXPECT_EQ(GraphForm->FMin, range.Min);
  EXPECT_EQ(GraphForm->FMax, range.Max);
}

// F4 in line mode starts a sweep: the thread takes the timed frame at the full scan height after the
// line-mode shots of 32 lines, and the progress window counts the frame's lines against its own height.
TEST_F(ScanLinesWindow, TheProgressOfATimedFrameCountsItsLinesAgainstItsOwnHeight) {
  constexpr std::int32_t kScanHeight = 240;
  TCalidarix &w = Open();
  progress = std::make_unique<ProgressRecorder>(w);
  ProgressForm = progress.get();
  // The progressive display would put its noise figure into the progress window too.
  ASSERT_FALSE(w.FAcquisition.Menu.ProgressiveScan->isChecked());
  sim::LanCameraConfig config;
  config.lineMode = true;
  Start(config, kScanHeight);
  // The window takes a frame's lines before the frame itself: while the timed frame's lines come, the
  // frame handed over last is a 32-line shot.
  PaceCamera(1000);
  ASSERT_TRUE(WaitForShownFrames(1));
  QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_F4);

  // The timed frame ends the run (no head: nothing else waits for it).
  ASSERT_TRUE(WaitUntil([] { return !AcquisitionRunning(); })) << "the timed frame did not end the run";
  // Every line past the shots' 32 is one of the timed frame's, counted against its 240 lines while the
  // frame handed over last was a shot of 32.
  int timedLines = 0;
  for (const ProgressRecorder::Position &p : progress->Given) {
    if (p.Line >= 32) {
      ++timedLines;
      EXPECT_EQ(p.Value, p.Line * 100 / kScanHeight) << "line " << p.Line;
      EXPECT_NE(p.HandedOverHeight, kScanHeight)
          << "the timed frame was handed over before its line " << p.Line;
    }
  }
  EXPECT_GT(timedLines, 0);
}

// A window with the simulated head found: the shaker's swings reach it.
class ScanLinesWithHead : public test::LiveHeadWindow {
protected:
  // The horizontal targets the head was sent, in order.
  std::vector<std::string> HorizontalTargets() const {
    std::vector<std::string> targets;
    for (const std::string &command : head->Commands())
      if (command.rfind("$THor", 0) == 0)
        targets.push_back(command);
    return targets;
  }
};

// Each line message of the window procedure draws the received line over the image with Scan
// Progressive, and with Shaker swings the head at every 256th line from 512 on.
TEST_F(ScanLinesWithHead, ALineMessageSwingsTheShakerAndDrawsTheLine) {
  TCalidarix &w = Open();
  w.ScanforPanHead1Click();
  ASSERT_TRUE(QorHead && ScanRequests.HeadConnected.Get());
  // Frames of 520 lines, of which the thread keeps copies of the last 64 it posted.
  Start({}, 520);
  ASSERT_TRUE(WaitForShownFrames(1));
  HoldThread();
  const std::int32_t held = Scan->LatestLine().Line;
  ASSERT_GE(held, 0);
  std::int32_t gone = 0;
  while (gone < 520 && Scan->LineCopy(gone).Line == gone)
    ++gone;
  ASSERT_LT(gone, 520);
  w.FAcquisition.Menu.ProgressiveScan->setChecked(true);
  w.FAcquisition.Menu.ButterShaker->setChecked(true);
  // One colour for every sample, so that the drawn line shows that it went through the palette.
  CurrentDTV->FPalette.fill(TRGB{0, 255, 0});
  CurrentDTV->isIso = false;
  const auto send = [&](std::int32_t line) {
    Message message{WM_SCANLINE, static_cast<WPARAM>(line), Scan->AsLParam(), 0};
    w.WndProc(message);
    EXPECT_EQ(w.FAcquisition.ScanLineNumber, line);
  };

  // A line the thread still holds is drawn over the rows it covers; one it no longer holds is not.
  send(gone);
  send(held);
  const std::int32_t k = ScanLineDisplayRows(ScanUnit.Speed, ScanUnit.Sectors);
  const auto &drawn = w.FAcquisition.ReceivedLines;
  EXPECT_FALSE(drawn.contains(gone)) << gone;
  ASSERT_TRUE(drawn.contains(held)) << held;
  const auto &kept = drawn.at(held);
  EXPECT_EQ(kept.Top, held * k);
  EXPECT_EQ(kept.Bottom, (held + 1) * k);
  ASSERT_EQ(kept.Pixels.width(), ScanUnit.FrameWidth);
  for (int x = 0; x < kept.Pixels.width(); ++x)
    ASSERT_EQ(kept.Pixels.pixel(x, 0) & 0xFFFFFFu, 0x00FF00u) << "pixel " << x;

  // 512 swings the head to -4000, 768 back to +4000; 511 and 513 move nothing.
  head->ClearCommands();
  for (const std::int32_t line : {511, 512, 513, 768})
    send(line);
  ASSERT_TRUE(WaitUntil([&] { return HorizontalTargets().size() >= 2; }, 3000));
  EXPECT_EQ(HorizontalTargets(),
            (std::vector<std::string>{std::string("$THor\x60\x70", 7), std::string("$THor\xA0\x8F", 7)}));
}

// F4 in line mode with the head found: the next frame starts the sweep (the head's speed limit and its
// horizontal target), and the timed frame that follows ends the run: the scan stops, the frame is turned
// a quarter against the clock, given its angles and saved under the rate's suffix.
TEST_F(ScanLinesWithHead, ALineSweepDrivesTheHeadAndItsTimedFrameIsTurnedAndSaved) {
  constexpr std::int32_t kScanHeight = 240;
  test::TempDir drive;
  const test::ScopedEnv driveC("CALIDARIX_DRIVE_C", drive.path().string());
  TCalidarix &w = Open();
  logger->FUserLog = true;
  w.ScanforPanHead1Click();
  ASSERT_TRUE(QorHead && ScanRequests.HeadConnected.Get());
  sim::LanCameraConfig config;
  config.lineMode = true;
  Start(config, kScanHeight);
  PaceCamera(200);
  ASSERT_TRUE(WaitForShownFrames(1));
  head->ClearCommands();
  QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_F4);

  ASSERT_TRUE(WaitUntil([&] { return !AcquisitionRunning(); })) << "the timed frame did not end the run";
  const std::vector<std::string> commands = head->Commands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), std::string("$XSLmtL")), commands.end());
  // 4200 from the centre, low byte first.
  EXPECT_NE(std::find(commands.begin(), commands.end(), std::string("$THor\x68\x90", 7)), commands.end());

  const TDTV &turned = *CurrentDTV;
  // The timed frame's lines are the turned picture's columns.
  ASSERT_EQ(turned.Width(), kScanHeight);
  const int width = turned.Height();
  const auto vert = static_cast<int>(ScanUnit.Edge[0] * 10.125 / 2 * turned.Height());
  EXPECT_EQ(turned.FHeader.VertExtent, vert);
  EXPECT_EQ(turned.FHeader.Elevation, static_cast<int>(vert * 800.0 / 2200.0));
  EXPECT_EQ(turned.FHeader.HorzExtent, static_cast<int>(static_cast<double>(vert) * kScanHeight / width * 2));
  // Nothing counts the sweeps, so the rate in the name is 0.
  std::vector<std::filesystem::path> saved;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(drive.path()))
    if (entry.path().filename().string().ends_with("_0.00.dtv"))
      saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  TDTV read;
  ASSERT_TRUE(read.LoadDTV(QString::fromStdString(saved.front().string()), 1).ok);
  EXPECT_EQ(read.Width(), kScanHeight);
  EXPECT_EQ(read.Height(), width);
  // With logging on, the sweep's time and rate close the log.
  const QStringList lines = logger->Lines();
  ASSERT_GE(lines.size(), 2);
  // The camera paces its datagrams at 0.2 ms: 240 lines take 0.05 s at least, a 32-line frame 0.01 s.
  const QString time = lines[lines.size() - 2];
  const qsizetype at = time.indexOf(QStringLiteral("ButterFly Time:"));
  ASSERT_GE(at, 0) << time.toStdString();
  EXPECT_GE(time.mid(at + 15).toDouble(), 0.04) << time.toStdString();
  EXPECT_TRUE(lines.back().endsWith(QStringLiteral("ButterFly Freq:0.00")));
}

} // namespace
} // namespace calidarix
