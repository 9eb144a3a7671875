/*
 * Tests the reading and writing of the camera's INI file. This covers the set-up keys of [SETUP],
 * each calibration set's values and point table, the range keys, and export and import between
 * files. Each test makes an IniFile in a temporary folder through the fixture, calls the load or
 * save functions, and checks either the file's exact text or the fields read back. The calibration
 * functions work through shared globals such as CalibrAmplification and CalibrExpA, so the fixture
 * resets those and the camera state around every test. The save functions take a live-values flag:
 * they write the live values only while it is set, and clear it once they have written them.
 */
#include "acquisition/camera_ini.h"

#include "acquisition/calibration_fit.h"
#include "acquisition/calibration_sets.h"
#include "acquisition/camera_log.h"
#include "acquisition/camera_state.h"
#include "tests/acquisition/camera_log_capture.h"
#include "tests/support/test_support.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace calidarix {
namespace {

class CameraIni : public ::testing::Test {
protected:
  // Both resets run before and after each test, so a curve or camera state left by one test cannot
  // decide what the next one reads or writes.
  void SetUp() override {
    ResetCameraState();
    ResetCalibrationCurve();
  }
  void TearDown() override {
    ResetCameraState();
    ResetCalibrationCurve();
  }

  // The text is written only when it is non-empty, so File(name) alone gives a file object whose
  // file may not exist yet; the first save creates it.
  IniFile File(const std::string &name, const std::string &text = {}) {
    if (!text.empty())
      test::WriteText(dir.file(name), text);
    return IniFile(dir.file(name));
  }
  // Returns the file's bytes as they lie on disk, so tests can compare key order and number
  // formatting as well as values.
  std::string Text(const std::string &name) { return test::ReadText(dir.file(name)); }

  test::TempDir dir;
  TScanUnit u;
  TCalibrationTable table;
  // Only the last five values appear in the file: with these values a save writes Resonans=11,
  // Amplitude=12 and UKadr1..3=13..15, and the leading 2 is written nowhere.
  TLiveValues live{2, 11, 12, 13, 14, 15};
  bool liveChanged = false;
};

// Every value here differs from the reader's defaults (Speed 2, Width 320, Height 120, Set 2500
// and so on), so a round trip proves that each field came from the file.
void SetSetup(TScanUnit &u) {
  u.CameraNo = 339;
  // Written to the file as CameraType=256.
  u.CameraInterfaceType = CamIfLan2;
  u.Speed = 1;
  u.ScanWidth = 384;
  u.ScanHeight = 288;
  u.Set[0] = 3100;
  u.Sectors = 15;
  u.Delay[0] = 30;
  u.Edge[0] = 18;
  u.Center[0] = 9;
  // The float is saved through its exact binary value: 0.4f is 0.4000000059604644..., which prints
  // as 0.400000005960464 at 15 significant digits and reads back to the same float.
  u.TermoDelta = 0.4f;
  u.RefPoint = -95.5;
  u.isRefPoint = true;
  u.Emissivity = 0.95;
  u.Ambient = 22.25;
}

TEST_F(CameraIni, SetupKeysRoundTripWithTheirExactText) {
  SetSetup(u);
  IniFile ini = File("Calidarix.ini");
  // A set flag makes the save write the live values and then clear the flag.
  liveChanged = true;
  ASSERT_TRUE(SaveParamsData(&ini, u, live, liveChanged));
  EXPECT_FALSE(liveChanged);
  // The exact text fixes the key order, the set-up keys first and the live values last.
  EXPECT_EQ(Text("Calidarix.ini"), "[SETUP]\n"
                                   "CameraNo=339\n"
                                   "CameraType=256\n"
                                   "Speed=1\n"
                                   "Width=384\n"
                                   "Height=288\n"
                                   "Set=3100\n"
                                   "Sectors=15\n"
                                   "Delay=30\n"
                                   "Edge=18\n"
                                   "Center=9\n"
                                   "TermoDelta=0.400000005960464\n"
                                   "RefPoint=-95.5\n"
                                   "isRefPoint=1\n"
                                   "Emissivity=0.95\n"
                                   "Ambient=22.25\n"
                                   "Resonans=11\n"
                                   "Amplitude=12\n"
                                   "UKadr1=13\n"
                                   "UKadr2=14\n"
                                   "UKadr3=15\n");

  // A fresh unit, so every checked field must have come from the file.
  TScanUnit read;
  LoadParamsData(&ini, read);
  EXPECT_EQ(read.CameraNo, 339);
  EXPECT_EQ(read.CameraInterfaceType, CamIfLan2);
  EXPECT_EQ(read.Speed, 1);
  EXPECT_EQ(read.ScanWidth, 384);
  EXPECT_EQ(read.ScanHeight, 288);
  EXPECT_EQ(read.Set[0], 3100);
  EXPECT_EQ(read.Sectors, 15);
  EXPECT_EQ(read.Delay[0], 30);
  EXPECT_EQ(read.Edge[0], 18);
  EXPECT_EQ(read.Center[0], 9);
  EXPECT_EQ(read.TermoDelta, 0.4f);
  EXPECT_EQ(read.RefPoint, -95.5);
  EXPECT_TRUE(read.isRefPoint);
  EXPECT_EQ(read.Emissivity, 0.95);
  EXPECT_EQ(read.Ambient, 22.25);

  // The live values are written once after they moved.
  live.Resonans = 99;
  // The flag was cleared by the first save, so the moved Resonans value of 99 is not written and
  // the file keeps 11.
  ASSERT_TRUE(SaveParamsData(&ini, u, live, liveChanged));
  EXPECT_EQ(ini.ReadInteger("SETUP", "Resonans", 0), 11);
}

// A set-up file read and saved again into a fresh file, byte for byte: the keys in their order, what
// each read takes and refuses, its narrowing to the field, and the text the field is written as.
TEST_F(CameraIni, ASetupReadAndSavedAgainGivesTheseExactBytes) {
  // One case per file: read is the file's text, liveMoved is the flag passed to the save, and
  // written is the exact text expected in a fresh file.
  struct Case {
    const char *name;
    std::string read;
    bool liveMoved;
    std::string written;
  };
  // In the second case, $153 and 0x200 are hex (339 and 512), Speed=300 becomes 3, Sectors=-1
  // becomes 2, Delay and Edge are pulled to 255 and 0, and 1e40 becomes the largest float.
  // Height=8193 instead gives the default of 120. Ambient comes first in the input but is written
  // last.
  const Case cases[] = {
      {"an empty file: this reader's defaults, the camera kept", "", false,
       "[SETUP]\n"
       "CameraNo=12\n"
       "CameraType=128\n"
       "Speed=2\n"
       "Width=320\n"
       "Height=120\n"
       "Set=2500\n"
       "Sectors=16\n"
       "Delay=16\n"
       "Edge=16\n"
       "Center=4\n"
       "TermoDelta=0\n"
       "RefPoint=-100\n"
       "isRefPoint=0\n"
       "Emissivity=1\n"
       "Ambient=25\n"},
      {"values at and beyond what the camera takes: the nearer end of its range",
       "[SETUP]\nAmbient=-40.5\nCameraNo=$153\nCameraType=0x200\nSpeed=300\nWidth=8192\nHeight=8193\n"
       "Set=70000\nSectors=-1\nDelay=0x7FFFFFFF\nEdge=-2147483648\nCenter=  7  \nTermoDelta=1e40\n"
       "RefPoint=-273.15\nisRefPoint=5\nEmissivity=0.01\n",
       true,
       "[SETUP]\n"
       "CameraNo=339\n"
       "CameraType=512\n"
       "Speed=3\n"
       "Width=8192\n"
       "Height=120\n"
       "Set=65535\n"
       "Sectors=2\n"
       "Delay=255\n"
       "Edge=0\n"
       "Center=7\n"
       "TermoDelta=3.40282346638529E38\n"
       "RefPoint=-273.15\n"
       "isRefPoint=1\n"
       "Emissivity=0.01\n"
       "Ambient=-40.5\n"
       "Resonans=255\n"
       "Amplitude=0\n"
       "UKadr1=1\n"
       "UKadr2=254\n"
       "UKadr3=128\n"},
      {"the lowest scan side, unreadable values",
       "[SETUP]\nCameraNo=x\nCameraType=\nWidth=1\nHeight=0\nSpeed=-1\nTermoDelta=0.1\nRefPoint=1,5\n"
       "isRefPoint=no\nEmissivity=-0\n",
       false,
       "[SETUP]\n"
       "CameraNo=12\n"
       "CameraType=128\n"
       "Speed=0\n"
       "Width=1\n"
       "Height=120\n"
       "Set=2500\n"
       "Sectors=16\n"
       "Delay=16\n"
       "Edge=16\n"
       "Center=4\n"
       "TermoDelta=0.100000001490116\n"
       "RefPoint=-100\n"
       "isRefPoint=0\n"
       "Emissivity=0\n"
       "Ambient=25\n"},
  };
  // These are written only in the case whose flag is set; the other two expected files end at
  // Ambient.
  const TLiveValues moved{0, 255, 0, 1, 254, 128};
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "case" + std::to_string(++n);
    IniFile source = File(name + ".ini", c.read);
    // Camera 12 on USB shows whether a load keeps the unit's camera or takes the file's; USB is
    // saved as CameraType=128.
    TScanUnit unit;
    unit.CameraNo = 12;
    unit.CameraInterfaceType = CamIfUsb;
    LoadParamsData(&source, unit);
    // A fresh file holds only what the save writes, so no key from the source can survive into the
    // comparison.
    IniFile fresh = File(name + "-saved.ini");
    bool changed = c.liveMoved;
    ASSERT_TRUE(SaveParamsData(&fresh, unit, moved, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(Text(name + "-saved.ini"), c.written);
  }
}

// The first write the file refuses ends the save: one reason, logged once, and the live values are
// still to be written.
TEST_F(CameraIni, ARefusedSetupWriteStopsThereWithItsReason) {
  // A plain file takes the place of the folder, so the INI path beneath it cannot be created.
  test::WriteText(dir.file("not-a-folder"), "x");
  IniFile unwritable(dir.file("not-a-folder") / "Calidarix.ini");
  test::CameraLogCapture log;
  QString error;
  liveChanged = true;
  EXPECT_FALSE(SaveParamsData(&unwritable, u, live, liveChanged, &error));
  // CameraNo is the first key written, so it names the write that failed, together with the file's
  // path.
  const QString expected = QStringLiteral("Cannot write [SETUP] CameraNo to %1")
                               .arg(QString::fromStdString(unwritable.FileName().string()));
  EXPECT_EQ(error, expected);
  // The reason also goes to the camera log, exactly once.
  EXPECT_EQ(log.Lines(), QStringList{expected});
  // The live values were never written, so the flag stays set for the next save.
  EXPECT_TRUE(liveChanged);
}

TEST_F(CameraIni, MissingOrUnreadableKeysGiveThisReadersDefaults) {
  // Each set-up key here is unreadable or out of range. Emissivity=1,5 has a comma, Width=0 and
  // Height=99999 lie outside the scan size, and Speed=abc is no number. Other is a key the reader
  // does not know.
  IniFile ini = File("Calidarix.ini", "[SETUP]\nEmissivity=1,5\nWidth=0\nHeight=99999\nSpeed=abc\nOther=1\n");
  u.CameraNo = 12;
  u.CameraInterfaceType = CamIfUsb;
  LoadParamsData(&ini, u);
  // The camera number and type stay as they are when the file does not name them.
  EXPECT_EQ(u.CameraNo, 12);
  EXPECT_EQ(u.CameraInterfaceType, CamIfUsb);
  EXPECT_EQ(u.Speed, 2);
  EXPECT_EQ(u.ScanWidth, 320);
  EXPECT_EQ(u.ScanHeight, 120);
  EXPECT_EQ(u.Set[0], 2500);
  EXPECT_EQ(u.Sectors, 16);
  EXPECT_EQ(u.Delay[0], 16);
  EXPECT_EQ(u.Edge[0], 16);
  EXPECT_EQ(u.Center[0], 4);
  EXPECT_EQ(u.TermoDelta, 0.0f);
  EXPECT_EQ(u.RefPoint, -100.0);
  EXPECT_FALSE(u.isRefPoint);
  EXPECT_EQ(u.Emissivity, 1.0);
  EXPECT_EQ(u.Ambient, 25.0);

  // A save after such a load writes the camera the program already had, not a made-up one.
  bool changed = false;
  ASSERT_TRUE(SaveParamsData(&ini, u, live, changed));
  EXPECT_EQ(ini.ReadInteger("SETUP", "CameraNo", -1), 12);
  EXPECT_EQ(ini.ReadInteger("SETUP", "CameraType", -1), CamIfUsb);
  // The save rewrites only its own keys, so an unknown key in the section is kept.
  EXPECT_EQ(ini.ReadString("SETUP", "Other", ""), "1");

  // An unreadable camera number keeps 12, while a $-prefixed type is read as hex: $100 is 256.
  IniFile bad = File("bad.ini", "[SETUP]\nCameraNo=x\nCameraType=$100\n");
  LoadParamsData(&bad, u);
  EXPECT_EQ(u.CameraNo, 12);
  EXPECT_EQ(u.CameraInterfaceType, 256);
}

// Sets 0..2 are band 1's ranges and sets 3..5 band 2's. The default amplification depends on the
// range (250, 50, 250), and the file holds no calibration keys, so every set loads its defaults
// and an empty table.
TEST_F(CameraIni, EachSetHasItsOwnKeysAndDefaults) {
  IniFile ini = File("Calidarix.ini", "[SETUP]\nCameraNo=1\n");
  const std::uint8_t amplifications[] = {250, 50, 250, 250, 50, 250};
  for (int set = 0; set < kCalibrationSetCount; ++set) {
    LoadCalibrData(&ini, set, u, table);
    EXPECT_EQ(CalibrAmplification, amplifications[set]) << set;
    EXPECT_EQ(CalibrExpA, 40000000.0) << set;
    EXPECT_EQ(CalibrExpB, 3000.0) << set;
    EXPECT_EQ(CalibrSignal0, 1000.0) << set;
    EXPECT_EQ(table.FPointCount, 0) << set;
    // The same defaults are put into the unit, where CalibrationSetData reads them back for the
    // set.
    const TCalibrationSetData values = CalibrationSetData(u, set);
    EXPECT_EQ(values.Amplification, amplifications[set]) << set;
    EXPECT_EQ(values.ExpA, 40000000.0) << set;
  }

  // Set 4 is the second band's second range: keys with suffix 22.
  CalibrAmplification = 77;
  CalibrExpA = 1.5e6;
  CalibrExpB = 2950.125;
  CalibrSignal0 = 1234.5;
  // Table points are counted from 1: Resize(2) gives valid indices 1 and 2, and index 0 is unused.
  table.Resize(2);
  // The fields are net signal, temperature, raw signal and body temperature, saved as S, T, D and
  // TD.
  table.FCalibrPoints[1] = TCalibrPoint{1500.5, 25.0, 2735, 21.5};
  table.FCalibrPoints[2] = TCalibrPoint{4000.0, 100.25, 5234, 0.1};
  // Saving set 4 also copies the globals into the unit's band 2 fields for range 2, which the
  // three checks below confirm.
  ASSERT_TRUE(SaveCalibrData(&ini, 4, u, table));
  EXPECT_EQ(u.AmplificationBand2[1], 77);
  EXPECT_EQ(u.Band2Coefficients.Exp2A, 1.5e6);
  EXPECT_EQ(u.Band2Coefficients.Signal20, 1234.5);
  // The range number goes into the value's name and band 2 adds the suffix 2, giving Exp2_A2.
  // Inside the table section only the point count carries the set's suffix, and the point keys are
  // D1, S1 and so on.
  EXPECT_EQ(Text("Calidarix.ini"), "[SETUP]\n"
                                   "CameraNo=1\n"
                                   "Amplification22=77\n"
                                   "Exp2_A2=1500000\n"
                                   "Exp2_B2=2950.125\n"
                                   "Signal202=1234.5\n"
                                   "[CALIBRATION TABLE22]\n"
                                   "NumPoints22=2\n"
                                   "D1=2735\n"
                                   "S1=1500.5\n"
                                   "T1=25\n"
                                   "TD1=21.5\n"
                                   "D2=5234\n"
                                   "S2=4000\n"
                                   "T2=100.25\n"
                                   "TD2=0.1\n");

  // The globals and unit are cleared first, so the values checked next can only come from the
  // file.
  ResetCalibrationCurve();
  TScanUnit other;
  TCalibrationTable read;
  LoadCalibrData(&ini, 4, other, read);
  EXPECT_EQ(CalibrAmplification, 77);
  EXPECT_EQ(CalibrExpB, 2950.125);
  EXPECT_EQ(other.Band2Coefficients.Exp2B, 2950.125);
  ASSERT_EQ(read.FPointCount, 2);
  EXPECT_EQ(read.FCalibrPoints[2].RawSignal, 5234);
  EXPECT_EQ(read.FCalibrPoints[2].NetSignal, 4000.0); // as stored, not recomputed
  EXPECT_EQ(read.FCalibrPoints[2].Temperature, 100.25);
  EXPECT_EQ(read.FCalibrPoints[1].BodyTemperature, 21.5);
}

// The start-up settings read a band's nine values under the keys the calibration form writes its sets
// with, each missing key giving the caller's default.
TEST_F(CameraIni, BandCoefficientsAreReadUnderTheSetsKeys) {
  IniFile ini = File("Calidarix.ini", "[SETUP]\nCameraNo=1\n");
  // An empty table, so each save writes only the set's values and a zero point count.
  table.Resize(0);
  for (int set = 0; set < kCalibrationSetCount; ++set) {
    // Set s gets A = 1000+s, B = 2000+s and Signal0 = 3000+s, so every read value shows which set
    // it came from.
    CalibrExpA = 1000.0 + set;
    CalibrExpB = 2000.0 + set;
    CalibrSignal0 = 3000.0 + set;
    ASSERT_TRUE(SaveCalibrData(&ini, set, u, table));
  }
  const TCalibrationSet none{};
  const TCalibrationSet band1 = ReadBandCoefficients(ini, kSetupSection, 0, none);
  const TCalibrationSet band2 = ReadBandCoefficients(ini, kSetupSection, 1, none);
  // A band's nine values run A and B for ranges 1, 2 and 3, then the three Signal0 values. For
  // example, set 1 is band 1's range 2, which gives 1001 and 2001 in third and fourth place.
  EXPECT_EQ(band1, (TCalibrationSet{1000, 2000, 1001, 2001, 1002, 2002, 3000, 3001, 3002}));
  // SaveCalibrData left band 2's values in the unit, and the file read must match them.
  EXPECT_EQ(band2, u.Band2Coefficients);
  EXPECT_EQ(band2.Exp3B, 2005.0);

  const TCalibrationSet defaults{1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Exp_A is band 1's first A, and Signal302 is band 2's third Signal0. Exp2_B=oops cannot be
  // read, so it keeps the default 4, and Exp3_A counts only when section OTHER is asked for.
  IniFile sparse =
      File("sparse.ini", "[SETUP]\nExp_A=1.5e7\nSignal302=9.5\nExp2_B=oops\n[OTHER]\nExp3_A=4\n");
  EXPECT_EQ(ReadBandCoefficients(sparse, kSetupSection, 0, defaults),
            (TCalibrationSet{1.5e7, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ReadBandCoefficients(sparse, kSetupSection, 1, defaults),
            (TCalibrationSet{1, 2, 3, 4, 5, 6, 7, 8, 9.5}));
  EXPECT_EQ(ReadBandCoefficients(sparse, "OTHER", 0, defaults).Exp3A, 4.0);
}

TEST_F(CameraIni, PointKeysDefaultAndTheCountIsCapped) {
  // Set 0 names two points but gives only D2, so point 1 takes every default. Set 2 (suffix 3)
  // asks for 100000 points, and set 1 (suffix 2) asks for a negative count.
  IniFile ini = File("Calidarix.ini", "[CALIBRATION TABLE]\nNumPoints=2\nD2=3000\n"
                                      "[CALIBRATION TABLE3]\nNumPoints3=100000\n"
                                      "[CALIBRATION TABLE2]\nNumPoints2=-4\n");
  LoadCalibrData(&ini, 0, u, table);
  ASSERT_EQ(table.FPointCount, 2);
  const TCalibrPoint &p = table.FCalibrPoints[1];
  EXPECT_EQ(p.RawSignal, 2500);
  EXPECT_EQ(p.NetSignal, 1500.0);
  EXPECT_EQ(p.Temperature, 20.0);
  EXPECT_EQ(p.BodyTemperature, 20.0);
  EXPECT_EQ(table.FCalibrPoints[2].RawSignal, 3000);

  QStringList log;
  // The sink collects log lines so the test can count them.
  SetCameraLogSink([&log](const QString &text) { log.push_back(text); });
  LoadCalibrData(&ini, 2, u, table);
  // The count is capped at kMaxCalibrationPoints and the table holds one slot more, for the unused
  // index 0. The cap is logged once.
  EXPECT_EQ(table.FPointCount, kMaxCalibrationPoints);
  EXPECT_EQ(table.FCalibrPoints.size(), static_cast<std::size_t>(kMaxCalibrationPoints) + 1);
  EXPECT_EQ(log.size(), 1);
  LoadCalibrData(&ini, 1, u, table);
  // A negative count gives an empty table.
  EXPECT_EQ(table.FPointCount, 0);
}

TEST_F(CameraIni, SavingFewerPointsRemovesTheStaleOnesUpToAGap) {
  // The file holds points 1..5 and 7 with NumPoints=5. Point 6 is missing, so point 7 lies past a
  // gap.
  std::string text = "[CALIBRATION TABLE]\nNumPoints=5\n";
  for (int i = 1; i <= 7; ++i) {
    if (i == 6)
      continue; // a gap: point 7 lies beyond it
    const std::string n = std::to_string(i);
    text += "D" + n + "=1\nS" + n + "=1\nT" + n + "=1\nTD" + n + "=1\n";
  }
  IniFile ini = File("Calidarix.ini", text);
  table.Resize(3);
  // Saving three points removes points 4 and 5 and stops at the missing point 6, so point 7 stays
  // in the file.
  ASSERT_TRUE(SaveCalibrData(&ini, 0, u, table));
  for (const char *field : {"D", "S", "T", "TD"}) {
    for (int i = 1; i <= 3; ++i)
      EXPECT_TRUE(ini.ValueExists("CALIBRATION TABLE", field + std::to_string(i))) << field << i;
    for (int i = 4; i <= 5; ++i)
      EXPECT_FALSE(ini.ValueExists("CALIBRATION TABLE", field + std::to_string(i))) << field << i;
    EXPECT_TRUE(ini.ValueExists("CALIBRATION TABLE", field + std::string("7"))) << field;
  }
  EXPECT_EQ(ini.ReadInteger("CALIBRATION TABLE", "NumPoints", 0), 3);
}

TEST_F(CameraIni, RangeKeysWriteTheFirstBandFromTheCameraState) {
  IniFile ini = File("Calidarix.ini");
  u.Curves.Amplification = {240, 60, 200};
  u.Curves.Exp_A = 6.0e7;
  u.Curves.Exp2_B = 3100.5;
  u.Curves.Signal30 = 2400.0;
  // SaveRangeKeys writes the unit's Curves as band 1's keys, with no band suffix, as the twelve
  // keys in this exact order.
  ASSERT_TRUE(SaveRangeKeys(&ini, u));
  EXPECT_EQ(
      ini.ReadSection("SETUP"),
      (std::vector<std::string>{"Amplification", "Exp_A", "Exp_B", "Signal0", "Amplification2", "Exp2_A",
                                "Exp2_B", "Signal20", "Amplification3", "Exp3_A", "Exp3_B", "Signal30"}));
  // A whole double is written without an exponent: 6.0e7 is written as 60000000.
  EXPECT_EQ(ini.ReadString("SETUP", "Exp_A", ""), "60000000");
  EXPECT_EQ(ini.ReadString("SETUP", "Exp2_B", ""), "3100.5");
  EXPECT_EQ(ini.ReadInteger("SETUP", "Amplification3", 0), 200);
}

TEST_F(CameraIni, NoFileObjectDoesNothingAndARefusedWriteStopsWithAReason) {
  // With no file object, the loads leave the unit as it is (Sectors stays 0) and the saves report
  // success.
  LoadParamsData(nullptr, u);
  LoadCalibrData(nullptr, 0, u, table);
  EXPECT_EQ(u.Sectors, 0);
  EXPECT_TRUE(SaveParamsData(nullptr, u, live, liveChanged));
  EXPECT_TRUE(SaveCalibrData(nullptr, 0, u, table));

  // A file where the folder should be: nothing can be written below it.
  test::WriteText(dir.file("not-a-folder"), "x");
  IniFile unwritable(dir.file("not-a-folder") / "Calidarix.ini");
  QString error;
  EXPECT_FALSE(SaveParamsData(&unwritable, u, live, liveChanged, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("CameraNo")));
  // A refused write makes the calibration save fail too.
  EXPECT_FALSE(SaveCalibrData(&unwritable, 0, u, table, &error));
}

// A table is saved in one write: a save that cannot write says so and leaves every key of the file as
// it was, the table saved before included.
TEST_F(CameraIni, AFailedTableSaveLeavesTheFileAsItWas) {
  IniFile ini = File("Calidarix.ini", "[SETUP]\nCameraNo=1\n");
  table.Resize(3);
  for (int i = 1; i <= 3; ++i)
    table.FCalibrPoints[static_cast<std::size_t>(i)] = TCalibrPoint{1000.0 * i, 10.0 * i, 2000 + i, 20.0};
  // The first save succeeds and gives the text that must survive the failed save.
  ASSERT_TRUE(SaveCalibrData(&ini, 0, u, table));
  const std::string saved = Text("Calidarix.ini");

  std::filesystem::create_directory(dir.file("Calidarix.ini.tmp")); // no temporary file can be made
  // 255 points, so the second save would change many keys if any of its writes reached the file.
  table.Resize(255);
  QString error;
  EXPECT_FALSE(SaveCalibrData(&ini, 0, u, table, &error));
  EXPECT_TRUE(error.contains("CALIBRATION TABLE")) << error.toStdString();
  // The whole table goes out in one batch, so a failed save leaves the file exactly as it was.
  EXPECT_EQ(Text("Calidarix.ini"), saved);
  // The batch is closed even when the save fails, so later writes are not held back.
  EXPECT_FALSE(ini.InBatch());
}

TEST_F(CameraIni, ExportAndImportCopyEverySet) {
  // The program file holds a camera number, one band 2 value and a one-point table for set 5
  // (suffix 32).
  IniFile program =
      File("Calidarix.ini", "[SETUP]\nCameraNo=7\nExp2_A=123\n"
                            "[CALIBRATION TABLE32]\nNumPoints32=1\nD1=4000\nS1=3000\nT1=50\nTD1=20\n");
  SetSetup(u);
  // What the form holds and has not saved: set 1's A in the camera state, the curve and a table.
  u.Curves.Exp2_A = 77.0;
  CalibrExpA = 5.0;
  table.Resize(1);
  table.FCalibrPoints[1].Temperature = 33.0;
  liveChanged = true;
  const std::string programBefore = Text("Calidarix.ini");
  IniFile exported = File("export.ini");
  // Export copies from the program file, not from the unit, the globals or the table in memory.
  ASSERT_EQ(ExportCalibration(program, exported, u, live, liveChanged), TIniTransfer::Done);
  const std::vector<std::string> keys = exported.ReadSection("SETUP");
  // 15 set-up keys, six sets of four values (Amplification, A, B and Signal0), and five live
  // values.
  EXPECT_EQ(keys.size(), 15u + 24u + 5u); // the set-up, the sets' values and the live values
  for (int set = 0; set < kCalibrationSetCount; ++set) {
    const std::string suffix = CalibrationSetSuffix(set);
    // Every set's table count is written; only set 5 has a point in the program file.
    EXPECT_EQ(exported.ReadInteger("CALIBRATION TABLE" + suffix, "NumPoints" + suffix, -1), set == 5 ? 1 : 0);
  }
  EXPECT_EQ(exported.ReadString("CALIBRATION TABLE32", "T1", ""), "50");
  EXPECT_EQ(exported.ReadString("SETUP", "Exp2_A", ""), "123"); // the file's, not the unsaved 77
  // The copy changes nothing the form holds, and the program's file still has the live values to take.
  EXPECT_EQ(u.Curves.Exp2_A, 77.0);
  EXPECT_EQ(CalibrExpA, 5.0);
  ASSERT_EQ(table.FPointCount, 1);
  EXPECT_EQ(table.FCalibrPoints[1].Temperature, 33.0);
  // The export neither clears the flag nor writes the program file.
  EXPECT_TRUE(liveChanged);
  EXPECT_EQ(Text("Calidarix.ini"), programBefore);

  // Import into a fresh program file.
  IniFile fresh = File("fresh.ini");
  TScanUnit other;
  // The import copies the exported file into the program file, loads the set-up into the unit, and
  // loads the table of set 5 into table.
  ASSERT_EQ(ImportCalibration(fresh, exported, 5, other, table, live, liveChanged), TIniTransfer::Done);
  EXPECT_EQ(other.CameraNo, 339);
  EXPECT_EQ(fresh.ReadInteger("CALIBRATION TABLE32", "D1", 0), 4000);
  EXPECT_EQ(table.FPointCount, 1);
  EXPECT_EQ(fresh.ReadInteger("SETUP", "Width", 0), 384);

  // A file without a camera number is no camera file: nothing changes.
  IniFile foreign = File("foreign.ini", "[SETUP]\nWidth=100\n");
  const std::string before = Text("fresh.ini");
  QString error;
  // A source file without CameraNo is refused before anything is written or loaded.
  EXPECT_EQ(ImportCalibration(fresh, foreign, 0, other, table, live, liveChanged, &error),
            TIniTransfer::WrongDriver);
  EXPECT_EQ(error, QStringLiteral("Wrong Driver"));
  EXPECT_EQ(other.ScanWidth, 384);
  EXPECT_EQ(Text("fresh.ini"), before);
}

} // namespace
} // namespace calidarix
