#include "tests/support/test_support.h"
#include "tests/support/thermogram_fixture.h"
#include "thermogram/frame_statistics.h"
#include "thermogram/tdtv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace calidarix {
namespace {

using test::QPath;
using test::TempDir;

// The one-pass summary against a plain loop, over lengths around the summing blocks (whose 32-bit
// sums must not overflow: a block of 65536 values of 65535 is the largest) and over every alignment.
TEST(FrameStatisticsTest, SummaryMatchesAPlainLoopAcrossBlocks) {
  std::mt19937 random(99);
  for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{65535}, std::size_t{65536},
                                  std::size_t{65537}, std::size_t{307200}, std::size_t{1} << 20}) {
    for (const int fill : {0, 1, 2}) {
      std::vector<std::uint16_t> values(count + 3);
      for (std::uint16_t &v : values) {
        v = fill == 0 ? 65535 : fill == 1 ? 0 : static_cast<std::uint16_t>(random());
      }
      const std::size_t start = count % 3; // vector loops must cope with any alignment
      const std::uint16_t *first = values.data() + start;
      const RawSummary summary = SummariseRaw(first, count);
      const std::uint64_t sum = std::accumulate(first, first + count, std::uint64_t{0});
      EXPECT_EQ(summary.sum, sum) << count << " values, fill " << fill;
      EXPECT_EQ(summary.min, *std::min_element(first, first + count)) << count;
      EXPECT_EQ(summary.max, *std::max_element(first, first + count)) << count;
    }
  }
  const RawSummary none = SummariseRaw(nullptr, 0);
  EXPECT_EQ(none.sum, 0u);
}

// The summary of the values with data against a plain loop that skips raw 0.
TEST(FrameStatisticsTest, DataSummaryLeavesRawZeroOut) {
  std::mt19937 random(7);
  struct Case {
    const char *name;
    std::vector<std::uint16_t> values;
  };
  std::vector<std::uint16_t> mixed(70000);
  for (std::uint16_t &v : mixed)
    v = random() % 3 == 0 ? 0 : static_cast<std::uint16_t>(1 + random() % 65535);
  const Case cases[] = {
      {"mixed", mixed},
      {"no zero", {7, 65535, 9}},
      {"zeros at both ends", {0, 0, 400, 65535, 300, 0}},
      {"only zeros", std::vector<std::uint16_t>(5, 0)},
      {"nothing", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> data;
    std::copy_if(c.values.begin(), c.values.end(), std::back_inserter(data),
                 [](std::uint16_t v) { return v != 0; });
    std::size_t counted = 99;
    const RawSummary summary = SummariseData(c.values.data(), c.values.size(), counted);
    EXPECT_EQ(counted, data.size());
    EXPECT_EQ(summary.sum, std::accumulate(data.begin(), data.end(), std::uint64_t{0}));
    EXPECT_EQ(summary.min, data.empty() ? 65535 : *std::min_element(data.begin(), data.end()));
    EXPECT_EQ(summary.max, data.empty() ? 0 : *std::max_element(data.begin(), data.end()));
  }
}

class NoDataStatisticsTest : public test::ThermogramTest {};

// A fresh header for a picture of 3 x 2 pixels whose raw 2000 is 0 degrees.
void SetUpThreeByTwoPicture(TDTV &t) {
  t.ResetHeader();
  t.FHeader.Width = 3;
  t.FHeader.Height = 2;
  t.FHeader.Scale = 0.01f;
  t.FHeader.Offset = -20.0f;
}

// A picture whose raw 0 means "no data" (a stitched panorama) counts only the other pixels, however
// its statistics are taken; any other picture counts them all.
TEST_F(NoDataStatisticsTest, EmptyPixelsAreLeftOutOfTheWholeFrameStatistics) {
  struct Case {
    const char *name;
    std::vector<std::uint16_t> raw;
    bool noData;
    int min, max, mean;
    std::int64_t count;
  };
  const Case cases[] = {
      {"panorama", {0, 1000, 0, 3000, 2001, 0}, true, 1000, 3000, 2000, 3},
      {"same pixels, ordinary picture", {0, 1000, 0, 3000, 2001, 0}, false, 0, 3000, 1000, 6},
      {"panorama without empty pixels", {5, 7, 9, 11, 13, 15}, true, 5, 15, 10, 6},
      {"panorama without any data", {0, 0, 0, 0, 0, 0}, true, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TDTV t;
    SetUpThreeByTwoPicture(t);
    t.FRaw = c.raw;
    t.FZeroIsNoData = c.noData;
    // A reader's one-pass summary of the whole frame, and the statistics' own pass.
    for (const bool fromSummary : {true, false}) {
      t.FRawMin = t.FRawMax = 12345;
      t.FRawMean = -1;
      t.FRawCount = -1;
      if (fromSummary)
        t.UpdateStatistics(SummariseRaw(t.FRaw.data(), t.FRaw.size()));
      else
        t.UpdateStatistics();
      EXPECT_EQ(t.FRawMin, c.min) << fromSummary;
      EXPECT_EQ(t.FRawMax, c.max) << fromSummary;
      EXPECT_EQ(t.FRawMean, c.mean) << fromSummary;
      EXPECT_EQ(t.FRawCount, c.count) << fromSummary;
    }
    EXPECT_DOUBLE_EQ(t.MinTemperature(), t.RawToTemperature(c.min));
  }
}

// The mark belongs to the picture read: the other frames of its file keep it, a read that fails
// changes nothing, and another file, a reset or a difference picture clear it.
TEST_F(NoDataStatisticsTest, TheMarkStaysWithTheFileItWasGivenFor) {
  TempDir dir;
  TDTV writer;
  SetUpThreeByTwoPicture(writer);
  const QString film = QPath(dir.file("pano.dtv"));
  writer.FRaw = {0, 4000, 0, 5000, 6000, 0};
  ASSERT_TRUE(writer.StartFilm(film));
  writer.FRaw = {0, 0, 4500, 0, 5500, 0};
  ASSERT_TRUE(writer.AppendFilmFrame(film));
  const QString other = QPath(dir.file("other.dtv"));
  writer.FRaw = {0, 4000, 0, 5000, 6000, 0};
  ASSERT_TRUE(writer.SaveDTV(other));

  TDTV t;
  ASSERT_TRUE(t.LoadFromFile(film, 1));
  EXPECT_EQ(t.FRawMin, 0); // nothing has said yet that raw 0 means no data here
  t.FZeroIsNoData = true;
  t.UpdateStatistics();
  EXPECT_EQ(t.FRawMin, 4000);

  // The next frame of the film, read directly and through the loader, and by another spelling.
  ASSERT_TRUE(t.LoadDTV(film, 2));
  EXPECT_TRUE(t.FZeroIsNoData);
  EXPECT_EQ(t.FRawMin, 4500);
  EXPECT_EQ(t.FRawCount, 2);
  ASSERT_TRUE(t.LoadFromFile(QPath(dir.path() / "." / "pano.dtv"), 1));
  EXPECT_TRUE(t.FZeroIsNoData);
  EXPECT_EQ(t.FRawMin, 4000);
  EXPECT_EQ(t.FRawMean, 5000);
  // A frame the film does not hold, and a file that is not there to read.
  EXPECT_FALSE(t.LoadDTV(film, 7));
  EXPECT_FALSE(t.LoadDTV(QPath(dir.file("gone.dtv")), 1));
  EXPECT_TRUE(t.FZeroIsNoData);
  EXPECT_EQ(t.FRawMin, 4000);

  // Another file with the very same pixels is an ordinary picture.
  ASSERT_TRUE(t.LoadFromFile(other, 1));
  EXPECT_FALSE(t.FZeroIsNoData);
  EXPECT_EQ(t.FRawMin, 0);
  EXPECT_EQ(t.FRawCount, 6);

  const auto marked = [&] {
    auto m = std::make_unique<TDTV>();
    EXPECT_TRUE(m->LoadFromFile(film, 1));
    m->FZeroIsNoData = true;
    return m;
  };
  // A missing file shows the demo image; a reset and a difference picture hold no panorama.
  auto demo = marked();
  ASSERT_TRUE(demo->LoadFromFile(QPath(dir.file("missing.dtv")), 1));
  EXPECT_FALSE(demo->FZeroIsNoData);
  auto reset = marked();
  reset->ResetHeader();
  EXPECT_FALSE(reset->FZeroIsNoData);
  auto difference = marked();
  TDTV reference;
  ASSERT_TRUE(reference.LoadFromFile(other, 1));
  difference->MakeAbsDifference(reference);
  EXPECT_FALSE(difference->FZeroIsNoData);
  EXPECT_EQ(difference->FRawCount, 6);
  // A copy is the same picture.
  TDTV copy;
  copy.Assign(*marked());
  EXPECT_TRUE(copy.FZeroIsNoData);
}

// A picture of the full turn is a stitched panorama: opened afresh, from any other picture, its raw 0
// is no data. A picture of less than the full turn says nothing of the kind.
TEST_F(NoDataStatisticsTest, AFileOfTheFullTurnOpensWithItsEmptyPixelsLeftOut) {
  TempDir dir;
  const std::pair<std::uint16_t, bool> extents[] = {
      {64799, true}, {65000, true}, {64798, false}, {3833, false}, {0, false}};
  for (auto [extent, noData] : extents) {
    SCOPED_TRACE(extent);
    TDTV writer;
    SetUpThreeByTwoPicture(writer);
    writer.FHeader.HorzExtent = extent;
    writer.FRaw = {0, 4000, 0, 5000, 6000, 0};
    const QString file = QPath(dir.file("pano" + std::to_string(extent) + ".dtv"));
    ASSERT_TRUE(writer.SaveDTV(file));

    TDTV t;
    ASSERT_TRUE(t.LoadFromFile(QPath(dir.file("missing.dtv")), 1));
    ASSERT_TRUE(t.LoadFromFile(file, 1));
    EXPECT_EQ(t.FZeroIsNoData, noData);
    EXPECT_EQ(t.FRawMin, noData ? 4000 : 0);
    EXPECT_EQ(t.FRawCount, noData ? 3 : 6);
    EXPECT_EQ(t.FRawMean, noData ? 5000 : 2500);
  }
}

class FilmSteppingTest : public test::ThermogramTest {};

// Frames are read into a buffer the previous frame left behind: stepping back and forth, and on to a
// file of another size, must show each frame's own pixels and statistics, never a leftover.
TEST_F(FilmSteppingTest, EachFrameShowsOnlyItsOwnPixelsAndStatistics) {
  TempDir dir;
  const auto filmPath = dir.file("film.dtv");
  TDTV writer;
  writer.ResetHeader();
  writer.FHeader.Offset = 10.0f;
  writer.FHeader.Scale = static_cast<float>(30.0 / 65535);
  const auto frameOf = [](int k, int w, int h) {
    std::vector<std::uint16_t> raw(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      raw[i] = static_cast<std::uint16_t>(1000 * k + i % 40000);
    }
    return raw;
  };
  constexpr int kW = 300;
  constexpr int kH = 250; // more than one summing block
  writer.FHeader.Width = kW;
  writer.FHeader.Height = kH;
  for (int k = 1; k <= 3; ++k) {
    writer.FRaw = frameOf(k, kW, kH);
    ASSERT_TRUE(k == 1 ? writer.StartFilm(QPath(filmPath)) : writer.AppendFilmFrame(QPath(filmPath)));
  }
  const auto smallPath = dir.file("small.dtv");
  writer.FHeader.Width = 3;
  writer.FHeader.Height = 2;
  writer.FRaw = {5, 6, 7, 8, 9, 65535};
  ASSERT_TRUE(writer.SaveDTV(QPath(smallPath)));

  TDTV reader;
  for (const int k : {1, 3, 2, 3, 1}) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(reader.LoadDTV(QPath(filmPath), k));
    const std::vector<std::uint16_t> expected = frameOf(k, kW, kH);
    EXPECT_EQ(reader.FRaw, expected);
    const std::uint64_t sum = std::accumulate(expected.begin(), expected.end(), std::uint64_t{0});
    EXPECT_EQ(reader.FRawMin, 1000 * k);
    EXPECT_EQ(reader.FRawMax, 1000 * k + 39999);
    EXPECT_EQ(reader.FRawMean, static_cast<int>(std::nearbyint(static_cast<double>(sum) / expected.size())));
  }
  ASSERT_TRUE(reader.LoadDTV(QPath(smallPath), 1));
  EXPECT_EQ(reader.FRaw, (std::vector<std::uint16_t>{5, 6, 7, 8, 9, 65535}));
  EXPECT_EQ(reader.FRawMin, 5);
  EXPECT_EQ(reader.FRawMax, 65535);
  EXPECT_EQ(reader.FRawMean, 10928); // 65570 / 6 = 10928.3
  ASSERT_TRUE(reader.LoadDTV(QPath(filmPath), 2));
  EXPECT_EQ(reader.FRaw, frameOf(2, kW, kH));

  // A failed read after all that leaves the frame shown as it was.
  EXPECT_FALSE(reader.LoadDTV(QPath(filmPath), 4));
  EXPECT_EQ(reader.FRaw, frameOf(2, kW, kH));
  EXPECT_EQ(reader.FRawMin, 2000);
}

} // namespace
} // namespace calidarix
