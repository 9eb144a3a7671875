// The scan lines of a running scan as the main window takes them: the thermo-profile window follows
// the line the scanner has just received.

#include "acquisition/camera_state.h"
#include "acquisition/scan_lines.h"
#include "acquisition/scan_thread.h"
#include "analysis/graph_data.h"
#include "analysis/ui/graph_form.h"
#include "tests/acquisition/ui/live_window_fixture.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace calidarix {
namespace {

class ScanLinesWindow : public test::LiveWindow {
protected:
  void TearDown() override {
    if (graph)
      graph->hide();
    test::LiveWindow::TearDown();
    GraphForm = nullptr;
    graph.reset();
  }
  std::unique_ptr<TGraphForm> graph;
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
  ASSERT_TRUE(WaitForShownFrames(3));
  // The thread is held, and the lines it posted before are taken, so the window keeps the last one.
  ScanRequests.FPostEnabled.Set(false);
  Scan->SetPause(true);
  ASSERT_TRUE(WaitUntil([] { return ScanRequests.FPostEnabled.Get(); }));
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();

  const TScanLineCopy line = Scan->LineCopy(w.FAcquisition.ScanLineNumber);
  ASSERT_EQ(line.Line, w.FAcquisition.ScanLineNumber);
  const std::size_t width = static_cast<std::size_t>(ScanUnit.FrameWidth);
  ASSERT_GT(width, 2u);
  ASSERT_GE(line.Values.size(), width);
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

} // namespace
} // namespace calidarix
