#include "mainwindow/key_commands.h"

#include <gtest/gtest.h>

namespace calidarix {
namespace {

KeyConditions With(void (*set)(KeyConditions &)) {
  KeyConditions c;
  set(c);
  return c;
}

TEST(KeyConditions, EachConditionAsksItsFacts) {
  using W = KeyWhen;
  struct Case {
    KeyWhen when;
    KeyConditions conditions;
    bool holds;
  };
  const Case cases[] = {
      {W::Always, {}, true},
      {W::Ctrl, {}, false},
      {W::Ctrl, With([](KeyConditions &c) { c.ctrl = true; }), true},
      {W::NotCtrl, With([](KeyConditions &c) { c.ctrl = true; }), false},
      {W::NoScan, With([](KeyConditions &c) { c.scanRuns = true; }), false},
      {W::CameraTypeSet, With([](KeyConditions &c) { c.cameraInterfaceType = 8; }), true},
      {W::CameraTypeSet, {}, false},
      // Type 257 is the dual-band camera at any time, type 64 only while it scans.
      {W::DualBandCamera, With([](KeyConditions &c) { c.cameraInterfaceType = 257; }), true},
      {W::DualBandCamera, With([](KeyConditions &c) { c.cameraInterfaceType = 64; }), false},
      {W::DualBandCamera, With([](KeyConditions &c) { c.cameraInterfaceType = 64, c.scanRuns = true; }),
       true},
      {W::ScanAreaSelected, With([](KeyConditions &c) { c.areaSelected = true; }), false},
      {W::ScanAreaSelected, With([](KeyConditions &c) { c.areaSelected = c.scanRuns = true; }), true},
      {W::ScanIdleForCommand, With([](KeyConditions &c) { c.scanRuns = true; }), true},
      {W::ScanIdleForCommand, With([](KeyConditions &c) { c.scanRuns = c.filmRecording = true; }), false},
      {W::ScanIdleForCommand, With([](KeyConditions &c) { c.scanRuns = c.summing = true; }), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(KeyConditionHolds(c.when, c.conditions), c.holds) << "condition " << int(c.when);
}

// Where two conditions of one key can hold at once, the narrower is tried first, and Always last.
TEST(KeyConditions, TheNarrowerConditionOfAKeyIsTriedFirst) {
  using W = KeyWhen;
  const std::pair<KeyWhen, KeyWhen> before[] = {
      {W::Ctrl, W::NoScan},              // Alt+R with Ctrl before the quarter turn
      {W::Ctrl, W::ScanAreaSelected},    // and before the reference entry
      {W::ScanRuns, W::FilmOfTwoFrames}, // Alt+S: the strip before the frames' entry
      {W::ScanIdleForCommand, W::Always},
      {W::DualBandCamera, W::Always},
  };
  for (auto [first, second] : before)
    EXPECT_LT(KeyWhenRank(first), KeyWhenRank(second)) << int(first) << " " << int(second);
}

TEST(KeyConditions, TheExtendedKeyFlagIsNotLookedAt) {
  EXPECT_EQ(KeyTableScan(0x148), 0x48);
  EXPECT_EQ(KeyTableScan(0x11D), 29);
}

} // namespace
} // namespace calidarix
