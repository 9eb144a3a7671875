/*
 * Checks LoadIniSettings, which reads the program's INI file, plus a service.mode marker file
 * found in a given folder, into IniSettings: head geometry, camera settings and working values,
 * metro aspects, drive letter, limits and service flags. A table of fixtures runs each INI text in
 * a fresh temporary folder and checks both the returned flag and the fields. The flag is false
 * when no usable camera frame size is found. Sections read before that point still show in the
 * fields. Values a device cannot take are clamped to the nearer end and listed in Beyond.
 */
#include "mainwindow/ini_settings.h"

#include "tests/support/test_support.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace calidarix {
namespace {
namespace fs = std::filesystem;

// One run: the INI text or none, whether a service.mode file sits beside it, the flag
// LoadIniSettings must return, and checks on the fields it filled.
struct Fixture {
  const char *name;
  const char *ini; // nullptr: no INI file
  bool serviceMarker;
  bool result;
  std::function<void(const IniSettings &)> check;
};

// Built once as a function-local static, so the strings and lambdas live through every run.
const std::vector<Fixture> &Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"no file", nullptr, false, false,
       [](const IniSettings &s) {
         // With no INI every field holds its default, and the result is false.
         EXPECT_FALSE(s.FMetroMode);
         EXPECT_EQ(s.FDriveLetter, QString("C"));
         EXPECT_EQ(s.Head.StripUp, 300);
         EXPECT_EQ(s.Head.StripDown, -100);
         EXPECT_EQ(s.Head.HorStep, 120);
         EXPECT_EQ(s.Head.VerStep, 80);
         EXPECT_EQ(s.Camera.CameraInterfaceType, 0);
         EXPECT_EQ(s.Camera.CameraNo, 0);
         EXPECT_FALSE(s.Service.ServiceMode);
       }},
      {"service.mode with no INI", nullptr, true, false,
       [](const IniSettings &s) {
         // The marker file alone turns service mode on and makes the service functions visible,
         // even without an INI.
         EXPECT_TRUE(s.Service.ServiceMode);
         EXPECT_TRUE(s.Service.ServiceFunctionsVisible);
       }},
      {"METRO with keys but no MetroMode", "[METRO]\nAspectWidth=300\n[CAMERA PARAMETERS]\nScanWidth=320\n",
       false, true,
       [](const IniSettings &s) {
         // A METRO section holding any key turns metro mode on even without MetroMode. The missing
         // AspectHeight takes 216.
         EXPECT_TRUE(s.FMetroMode);
         EXPECT_EQ(s.AspectWidth, 300);
         EXPECT_EQ(s.AspectHeight, 216);
       }},
      {"METRO header without keys", "[METRO]\n[SETUP]\nDriveLetter=D\n", false, false,
       [](const IniSettings &s) {
         // A bare METRO header counts as no section, so the start value 1 set by the test
         // survives.
         EXPECT_FALSE(s.FMetroMode);
         EXPECT_EQ(s.AspectWidth, 1) << "start value kept";
         EXPECT_EQ(s.FDriveLetter, QString("D"));
       }},
      {"METRO off, zero and negative aspects count as missing",
       "[METRO]\nMetroMode=256\nAspectWidth=0\nAspectHeight=-4\n[CAMERA PARAMETERS]\nScanWidth=320\n", false,
       true,
       [](const IniSettings &s) {
         // MetroMode 256 keeps only its low 8 bits, 0, so metro mode is off. AspectWidth 0 and
         // AspectHeight -4 count as missing, giving 256 and 216.
         EXPECT_FALSE(s.FMetroMode) << "only the low 8 bits count";
         EXPECT_EQ(s.AspectWidth, 256);
         EXPECT_EQ(s.AspectHeight, 216);
       }},
      {"minimal network camera", "[SETUP]\nCameraNo=7\nWidth=320\n", false, true,
       [](const IniSettings &s) {
         const IniCameraSettings &c = s.Camera;
         // A CameraNo in SETUP selects interface type 32, and missing camera keys take their
         // defaults. The working amplification matches slot 0 of the curves, 240.
         EXPECT_EQ(c.CameraInterfaceType, 32);
         EXPECT_EQ(c.CameraNo, 7);
         EXPECT_EQ(c.Speed, 2);
         EXPECT_EQ(c.Set[0], 2500);
         EXPECT_EQ(c.Curves.Amplification[0], 240);
         EXPECT_EQ(c.Curves.Amplification[1], 60);
         EXPECT_EQ(c.Curves.Amplification[2], 240);
         EXPECT_EQ(c.Working.CurAmplification, 240);
         EXPECT_EQ(c.FrameWidth, 320);
         EXPECT_EQ(c.FrameHeight, 120);
         EXPECT_EQ(c.Working.CurExpA, 60000000.0);
         EXPECT_EQ(c.Delay[0], 32);
         EXPECT_EQ(c.Edge[0], 18);
         EXPECT_EQ(c.Center[0], 9);
         EXPECT_FALSE(c.Working.TwoCurves);
         EXPECT_FLOAT_EQ(c.TermoDelta, 0.4f);
         // The head defaults here differ from the no-file case: StripUp is 250 rather than 300,
         // and HorStep is 197 rather than 120.
         EXPECT_EQ(s.Head.StripUp, 250);
         EXPECT_EQ(s.Head.HorStep, 197);
         EXPECT_TRUE(s.Head.ColumnPriority);
       }},
      {"network camera without Width", "[SETUP]\nCameraNo=7\nHeight=100\n", false, false,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.CameraInterfaceType, 32); }},
      {"network camera type 256 without Width", "[SETUP]\nCameraNo=7\nCameraType=256\n", false, true,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.ScanWidth, 320); }},
      {"network camera flags halve the scan only",
       "[SETUP]\nCameraNo=1\nWidth=320\nHeight=120\nFlags=$C2\nLimitOn=1\nLimit=12.5\n", false, true,
       [](const IniSettings &s) {
         // Flags $C2 halves the scan size, 320 to 160 and 120 to 60. The frame size keeps the
         // values read, and DoubleFrameWidth is set.
         EXPECT_EQ(s.Camera.ScanWidth, 160);
         EXPECT_EQ(s.Camera.ScanHeight, 60);
         EXPECT_EQ(s.Camera.FrameWidth, 320);
         EXPECT_EQ(s.Camera.FrameHeight, 120);
         EXPECT_TRUE(s.DoubleFrameWidth);
         EXPECT_EQ(s.IniFlags, 0xC2);
         EXPECT_TRUE(s.FLimitOn);
         EXPECT_EQ(s.FLimit, 12.5);
       }},
      {"a Limit written with a comma does not convert", "[SETUP]\nCameraNo=1\nWidth=320\nLimit=12,5\n", false,
       true, [](const IniSettings &s) { EXPECT_EQ(s.FLimit, 0.0); }},
      {"dual-band network camera",
       "[SETUP]\nCameraNo=2\nCameraType=64\nWidth=640\nSet=0x1000\nSet2=70000\nExp_A=1.5e7\nExp1_A2=2e7\n"
       "Signal302=9\nAmplification=200\nAmplification3=7\nAmplification12=100\nAmplification22=3\n"
       "Exp_AL=1\nExp_BL=2\nSignal0L=3\nDelay=5\nDelay2=6\n",
       false, true,
       [](const IniSettings &s) {
         const IniCameraSettings &c = s.Camera;
         // Set=0x1000 fills slots 0 and 1, and Set2=70000 fills slot 2, clamped to 65535. Delay
         // and Delay2 fill 5, 5, 6 the same way.
         EXPECT_EQ(c.Set[0], 0x1000);
         EXPECT_EQ(c.Set[1], 0x1000);
         EXPECT_EQ(c.Set[2], 65535) << "the nearer end of what the camera takes";
         // Each band keeps its own coefficients. The Exp3B values, which the INI does not give,
         // differ by band: 4000 and 3000.
         EXPECT_EQ(c.Band1Coefficients.Exp1A, 1.5e7);
         EXPECT_EQ(c.Band1Coefficients.Exp3B, 4000.0);
         EXPECT_EQ(c.Band2Coefficients.Exp1A, 2e7);
         EXPECT_EQ(c.Band2Coefficients.Exp3B, 3000.0);
         EXPECT_EQ(c.Band2Coefficients.Signal30, 9.0);
         EXPECT_EQ(c.Working.CurBand1ExpA, 1.5e7);
         EXPECT_EQ(c.Working.CurBand2ExpA, 2e7);
         EXPECT_EQ(c.Curves.Amplification, (std::array<std::uint8_t, 3>{200, 50, 7}));
         EXPECT_EQ(c.AmplificationBand1, c.Curves.Amplification);
         EXPECT_EQ(c.AmplificationBand2, (std::array<std::uint8_t, 3>{100, 3, 100}));
         EXPECT_EQ(c.Working.CurAmplificationBand2, 100);
         EXPECT_TRUE(c.Working.TwoCurves);
         EXPECT_EQ(c.Working.CurExpAL, 1.0);
         EXPECT_EQ(c.Working.CurSignal0L, 3.0);
         EXPECT_EQ(c.Delay, (std::array<std::int32_t, 3>{5, 5, 6}));
       }},
      {"parallel-port camera without ScanWidth",
       "[SETUP]\nHorStep=150\nStripUp=10\n[CAMERA PARAMETERS]\nScanHeight=99\n", false, false,
       [](const IniSettings &s) {
         // Without a ScanWidth no camera is set up and the result is false. Head keys read before
         // that keep their values, and VerStep and the frame height keep their defaults.
         EXPECT_EQ(s.Head.HorStep, 150);
         EXPECT_EQ(s.Head.StripUp, 10);
         EXPECT_EQ(s.Head.VerStep, 123);
         EXPECT_EQ(s.Camera.FrameHeight, 120) << "nothing of the camera read";
       }},
      {"parallel-port camera type 16",
       "[SETUP]\nCameraNo=0\n[CAMERA "
       "PARAMETERS]\nPortBase=278\nCameraNo=314\nScanWidth=256\nScanHeight=100\nLevel=300\n"
       "[TEMPERATURE MEASUREMENTS]\nSignal20=0.5\n",
       false, true,
       [](const IniSettings &s) {
         // With no CameraType the parallel-port camera reads as type 16. Type 16 scales curves and
         // signals by 256, takes TermoDelta from Termo_B's value, and clamps Level 300 to 255.
         const IniCameraSettings &c = s.Camera;
         EXPECT_EQ(c.CameraInterfaceType, 16);
         EXPECT_EQ(c.CameraNo, 314);
         // PortBase is read as hex even without a prefix, so 278 gives 632. The status and control
         // ports follow at base + 1 and base + 2.
         EXPECT_EQ(c.LptPortBase, 632);
         EXPECT_EQ(c.LptStatusPort, 633);
         EXPECT_EQ(c.LptControlPort, 634);
         EXPECT_EQ(c.FrameWidth, 256);
         EXPECT_EQ(c.FrameHeight, 100);
         EXPECT_EQ(c.Level, 255) << "the nearer end of what the camera takes";
         EXPECT_EQ(c.Curves.Exp_A, 200000.0 * 256);
         EXPECT_EQ(c.Curves.Exp3_A, 700.0 * 256);
         EXPECT_EQ(c.Curves.Signal0, -6.0 * 256);
         EXPECT_EQ(c.Curves.Signal20, 0.5 * 256);
         EXPECT_EQ(c.Working.CurExpA, 200000.0 * 256);
         EXPECT_EQ(c.TermoDelta, -10.0f);
         EXPECT_EQ(s.IniFlags, 0);
       }},
      {"parallel-port camera type 8", "[CAMERA PARAMETERS]\nCameraType=8\nScanWidth=320\n", false, true,
       [](const IniSettings &s) {
         // Type 8 scales the exponent curves by 256 but leaves the signals as read, and TermoDelta
         // stays 0.4.
         EXPECT_EQ(s.Camera.Curves.Exp2_A, 500.0 * 256);
         EXPECT_EQ(s.Camera.Curves.Signal0, -6.0) << "signals unchanged for type 8";
         EXPECT_FLOAT_EQ(s.Camera.TermoDelta, 0.4f);
       }},
      {"curves too large for the converter's steps count as missing",
       "[CAMERA PARAMETERS]\nScanWidth=320\n[TEMPERATURE MEASUREMENTS]\nExp_A=1e307\nExp2_A=-1e307\n"
       "Exp3_A=7e305\nSignal0=1.7e308\nSignal30=-9e306\nSignal20=2\n",
       false, true,
       [](const IniSettings &s) {
         // A curve too large to scale is treated as missing and takes its default times 256. 7e305
         // times 256 is about 1.79e308, which still fits in a double, so that value is kept and
         // scaled.
         const TRangeCurves &c = s.Camera.Curves;
         EXPECT_EQ(c.Exp_A, 200000.0 * 256);
         EXPECT_EQ(c.Exp2_A, 500.0 * 256);
         EXPECT_EQ(c.Exp3_A, 7e305 * 256) << "a value that still fits is scaled";
         EXPECT_EQ(c.Signal0, -6.0 * 256);
         EXPECT_EQ(c.Signal20, 2.0 * 256);
         EXPECT_EQ(c.Signal30, 3.0 * 256);
         EXPECT_EQ(s.Camera.Working.CurExpA, 200000.0 * 256);
         EXPECT_EQ(s.Camera.Working.CurSignal0, -6.0 * 256);
       }},
      {"frame width of 0", "[CAMERA PARAMETERS]\nScanWidth=0\n", false, false,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.FrameWidth, 320); }},
      {"negative frame height", "[CAMERA PARAMETERS]\nScanWidth=320\nScanHeight=-120\n", false, false,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.FrameHeight, 120); }},
      {"huge network width", "[SETUP]\nCameraNo=3\nWidth=$7FFFFFFF\n", false, false,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.ScanWidth, 320); }},
      {"width of 1 halved stays 1", "[SETUP]\nCameraNo=3\nWidth=1\nFlags=128\n", false, true,
       [](const IniSettings &s) { EXPECT_EQ(s.Camera.ScanWidth, 1); }},
      {"head turns of 0 and bad drive letter count as missing",
       "[SETUP]\nRatioHorTurns=0\nRatioVerTurns=2\nStripLinesCount=70000\nDriveLetter=DE\n"
       "[CAMERA PARAMETERS]\nScanWidth=320\n",
       true, true,
       [](const IniSettings &s) {
         // RatioHorTurns 0 falls back to 4, StripLinesCount 70000 to 2048, and a two-letter drive
         // letter to C. The marker file sets service mode alongside a real INI.
         EXPECT_EQ(s.Head.RatioHorTurns, 4);
         EXPECT_EQ(s.Head.RatioVerTurns, 2);
         EXPECT_EQ(s.Head.StripLinesCount, 2048);
         EXPECT_EQ(s.FDriveLetter, QString("C"));
         EXPECT_TRUE(s.Service.ServiceMode);
       }},
      // Each key reaches its own field: the values differ from each other and from the defaults.
      {"every head key in its field",
       "[SETUP]\nScanArcH=70001\nScanArcV=2\nRatioHor=3\nRatioHorTurns=4000\nRatioVer=5\nRatioVerTurns=6\n"
       "HorizonCorrection=7\nFrameTilt=8\nNonorthogonality=9\nStripHeel=10\nStripUp=11\nStripDown=12\n"
       "StripLinesCount=13\nStripHiSpeed=14\nStripLoSpeed=15\nHorStep=16\nVerStep=17\nColumnPriority=0\n"
       "LeftToRight=1\nTopToBottom=1\n[CAMERA PARAMETERS]\nScanWidth=320\n",
       false, true,
       [](const IniSettings &s) {
         // The head keys come from SETUP while the camera here is set up from CAMERA PARAMETERS.
         // RatioHorTurns 4000 is kept as read.
         const THeadGeometry &h = s.Head;
         EXPECT_EQ(h.ScanArcH, 70001 - 65536); // the low 16 bits
         EXPECT_EQ(h.ScanArcV, 2);
         EXPECT_EQ(h.RatioHor, 3);
         EXPECT_EQ(h.RatioHorTurns, 4000);
         EXPECT_EQ(h.RatioVer, 5);
         EXPECT_EQ(h.RatioVerTurns, 6);
         EXPECT_EQ(h.HorizonCorrection, 7);
         EXPECT_EQ(h.FrameTilt, 8);
         EXPECT_EQ(h.Nonorthogonality, 9);
         EXPECT_EQ(h.StripHeel, 10);
         EXPECT_EQ(h.StripUp, 11);
         EXPECT_EQ(h.StripDown, 12);
         EXPECT_EQ(h.StripLinesCount, 13);
         EXPECT_EQ(h.StripHiSpeed, 14);
         EXPECT_EQ(h.StripLoSpeed, 15);
         EXPECT_EQ(h.HorStep, 16);
         EXPECT_EQ(h.VerStep, 17);
         EXPECT_FALSE(h.ColumnPriority);
         EXPECT_TRUE(h.LeftToRight);
         EXPECT_TRUE(h.TopToBottom);
       }},
      {"every parallel-port camera key in its field",
       "[CAMERA PARAMETERS]\nCameraNo=21\nCameraType=4\nScanWidth=22\nScanHeight=23\nBlindLevel=24\n"
       "BlindRange=25\nLevel=26\nRange=27\nVirLev=28\n"
       "[TEMPERATURE MEASUREMENTS]\nKLevel=29.5\nTermo_A=30.5\nTermo_B=31.5\n",
       false, true,
       [](const IniSettings &s) {
         const IniCameraSettings &c = s.Camera;
         // CameraType=4 in CAMERA PARAMETERS becomes the interface type directly, and each key
         // lands in the field of the same name.
         EXPECT_EQ(c.CameraNo, 21);
         EXPECT_EQ(c.CameraInterfaceType, 4);
         EXPECT_EQ(c.FrameWidth, 22);
         EXPECT_EQ(c.FrameHeight, 23);
         EXPECT_EQ(c.BlindLevel, 24);
         EXPECT_EQ(c.BlindRange, 25);
         EXPECT_EQ(c.Level, 26);
         EXPECT_EQ(c.Range, 27);
         EXPECT_EQ(c.VirLev, 28);
         EXPECT_EQ(c.KLevel, 29.5);
         EXPECT_EQ(c.Termo_A, 30.5);
         EXPECT_EQ(c.Termo_B, 31.5);
         EXPECT_FLOAT_EQ(c.TermoDelta, 0.4f) << "only a type 16 camera takes Termo_B as its delta";
       }},
      {"every dual-band network camera key in its field",
       "[SETUP]\nCameraNo=5\nCameraType=257\nSpeed=3\nWidth=42\nHeight=43\nSet=44\nSet2=45\nSinus=46\n"
       "Sectors=47\nDelay=48\nEdge=49\nCenter=50\nDelay2=51\nEdge2=52\nCenter2=53\nLimitOn=1\nLimit=54.5\n"
       "Exp_AL=55.5\nExp_BL=56.5\nSignal0L=57.5\nEmissivity=0.58\nFlags=$100\nScanPriority=60\n"
       "TermoDelta=0.61\nAmplification=62\nAmplification2=63\nAmplification3=64\nAmplification12=65\n"
       "Amplification22=66\nAmplification32=67\n",
       false, true,
       [](const IniSettings &s) {
         const IniCameraSettings &c = s.Camera;
         // Flags=$100 does not halve anything, so Width and Height set both the scan size and the
         // frame size.
         EXPECT_EQ(c.CameraNo, 5);
         EXPECT_EQ(c.CameraInterfaceType, 257);
         EXPECT_EQ(c.Speed, 3);
         EXPECT_EQ(c.ScanWidth, 42);
         EXPECT_EQ(c.ScanHeight, 43);
         EXPECT_EQ(c.FrameWidth, 42);
         EXPECT_EQ(c.FrameHeight, 43);
         // Band keys without a suffix fill slots 0 and 1, and the keys ending in 2 fill slot 2.
         EXPECT_EQ(c.Set, (std::array<std::uint16_t, 3>{44, 44, 45}));
         EXPECT_EQ(c.Sinus, 46);
         EXPECT_EQ(c.Sectors, 47);
         EXPECT_EQ(c.Delay, (std::array<std::int32_t, 3>{48, 48, 51}));
         EXPECT_EQ(c.Edge, (std::array<std::int32_t, 3>{49, 49, 52}));
         EXPECT_EQ(c.Center, (std::array<std::int32_t, 3>{50, 50, 53}));
         EXPECT_TRUE(s.FLimitOn);
         EXPECT_EQ(s.FLimit, 54.5);
         EXPECT_EQ(c.Curves.Exp_AL, 55.5);
         EXPECT_EQ(c.Curves.Exp_BL, 56.5);
         EXPECT_EQ(c.Curves.Signal0L, 57.5);
         EXPECT_EQ(c.Emissivity, 0.58);
         EXPECT_EQ(s.IniFlags, 0x100);
         EXPECT_EQ(c.ScanPriority, 60);
         EXPECT_FLOAT_EQ(c.TermoDelta, 0.61f);
         EXPECT_EQ(c.Curves.Amplification, (std::array<std::uint8_t, 3>{62, 63, 64}));
         EXPECT_EQ(c.AmplificationBand2, (std::array<std::uint8_t, 3>{65, 66, 67}));
       }},
      // The camera and the head get these in a byte or a word (the camera's speed as one of four): a value
      // beyond what the device takes reads as the nearer end of that range, and is listed.
      {"values beyond what the devices take",
       "[SETUP]\nCameraNo=5\nCameraType=257\nWidth=320\nSpeed=-1\nSet=70000\nSet2=-5\nDelay=300\nEdge=-1\n"
       "Center2=256\nAmplification=999\nAmplification22=-3\nStripUp=40000\nStripDown=-40000\n"
       "StripHiSpeed=300\nStripLoSpeed=-1\nCenter=255\nSectors=300\n",
       false, true,
       [](const IniSettings &s) {
         const IniCameraSettings &c = s.Camera;
         // Speed -1 becomes 0, Set 70000 becomes 65535, Set2 -5 becomes 0, and Delay 300 becomes
         // 255.
         EXPECT_EQ(c.Speed, 0);
         EXPECT_EQ(c.Set, (std::array<std::uint16_t, 3>{65535, 65535, 0}));
         EXPECT_EQ(c.Delay, (std::array<std::int32_t, 3>{255, 255, 0}));
         EXPECT_EQ(c.Edge, (std::array<std::int32_t, 3>{0, 0, 0}));
         EXPECT_EQ(c.Center, (std::array<std::int32_t, 3>{255, 255, 255}));
         EXPECT_EQ(c.Curves.Amplification, (std::array<std::uint8_t, 3>{255, 63, 255}));
         EXPECT_EQ(c.AmplificationBand2, (std::array<std::uint8_t, 3>{240, 60, 240}));
         EXPECT_EQ(c.Sectors, 300) << "refused by the frame request, never sent";
         const THeadGeometry &h = s.Head;
         EXPECT_EQ(h.StripUp, 32767);
         EXPECT_EQ(h.StripDown, -32768);
         EXPECT_EQ(h.StripHiSpeed, 255);
         EXPECT_EQ(h.StripLoSpeed, 0);
         // Each listed line must appear exactly once, after a closing bracket and followed by " is
         // not". Center=255 is in range, and Sectors=300 is kept as read, so neither is listed.
         const QStringList beyond = {
             "Speed=-1",      "Set=70000",        "Set2=-5",           "Delay=300",
             "Edge=-1",       "Center2=256",      "Amplification=999", "Amplification22=-3",
             "StripUp=40000", "StripDown=-40000", "StripHiSpeed=300",  "StripLoSpeed=-1"};
         ASSERT_EQ(s.Beyond.size(), beyond.size()) << s.Beyond.join('\n').toStdString();
         for (int i = 0; i < beyond.size(); ++i)
           EXPECT_TRUE(s.Beyond.filter(QStringLiteral("] ") + beyond[i] + QStringLiteral(" is not")).size() ==
                       1)
               << beyond[i].toStdString();
       }},
      {"a single-band network camera reads no second band",
       "[SETUP]\nCameraNo=7\nWidth=320\nSet2=9\nAmplification12=9\n", false, true,
       [](const IniSettings &s) {
         // A single-band camera ignores Set2 and Amplification12, so slots 1 and 2 of Set and the
         // whole second band stay 0.
         EXPECT_EQ(s.Camera.Set, (std::array<std::uint16_t, 3>{2500, 0, 0}));
         EXPECT_EQ(s.Camera.AmplificationBand2, (std::array<std::uint8_t, 3>{}));
       }},
      {"a network camera without Width reads nothing after its type",
       "[SETUP]\nCameraNo=7\nSpeed=9\nLimitOn=1\nAmplification=9\n", false, false,
       [](const IniSettings &s) {
         // Reading stops once Width turns out to be missing, so Speed, LimitOn and Amplification
         // keep the values they had before the load.
         EXPECT_EQ(s.Camera.Speed, 2);
         EXPECT_FALSE(s.FLimitOn);
         EXPECT_EQ(s.Camera.Curves.Amplification, (std::array<std::uint8_t, 3>{}));
       }},
  };
  return fixtures;
}

TEST(IniSettings, FixtureTable) {
  for (const Fixture &f : Fixtures()) {
    SCOPED_TRACE(f.name);
    // Each fixture gets a fresh folder, so no file from one run reaches the next.
    test::TempDir dir;
    if (f.ini) {
      // Binary mode writes the text byte for byte.
      std::ofstream(dir.file("Calidarix.ini"), std::ios::binary) << f.ini;
    }
    if (f.serviceMarker)
      std::ofstream(dir.file("service.mode")) << "";
    IniSettings s;
    // The second argument is the folder where service.mode is looked for.
    s.AspectWidth = 1; // a start value that only a read "METRO" section replaces
    EXPECT_EQ(LoadIniSettings(dir.file("Calidarix.ini"), dir.path(), s), f.result);
    f.check(s);
  }
}

TEST(IniSettings, PortBaseSpellings) {
  // PortBase accepts plain hex, a $ prefix, or 0x in either case. Unreadable, negative or
  // too-large values give 888, which is 0x378. $FFFD is the largest kept, and its control port,
  // base + 2, is 0xFFFF.
  const std::vector<std::pair<const char *, int>> cases = {
      {"378", 888}, {"$378", 888}, {"0x378", 888}, {"0X278", 888},     {"278", 632},   {"$3BC", 956},
      {"zz", 888},  {"", 888},     {"-$10", 888},  {"$FFFFFFFF", 888}, {"$FFFE", 888}, {"$FFFD", 0xFFFD}};
  for (const auto &[text, port] : cases) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    std::ofstream(dir.file("Calidarix.ini"))
        << "[CAMERA PARAMETERS]\nPortBase=" << text << "\nScanWidth=320\n";
    IniSettings s;
    ASSERT_TRUE(LoadIniSettings(dir.file("Calidarix.ini"), dir.path(), s));
    EXPECT_EQ(s.Camera.LptPortBase, port);
    EXPECT_EQ(s.Camera.LptDataPort, port);
    EXPECT_EQ(s.Camera.LptControlPort, port + 2);
  }
}

// The one-argument LoadIniSettings finds Calidarix.ini and service.mode in the folder named by
// CALIDARIX_PROGRAM_DIR, which ScopedEnv sets for this test.
TEST(IniSettings, ProgramFileIsFoundBesideTheProgram) {
  test::TempDir dir;
  test::ScopedEnv programDir("CALIDARIX_PROGRAM_DIR", dir.path().string());
  std::ofstream(dir.file("Calidarix.ini")) << "[SETUP]\nCameraNo=4\nWidth=200\n";
  // Any content in service.mode turns service mode on, just as an empty file does in the table.
  std::ofstream(dir.file("service.mode")) << "anything";
  IniSettings s;
  EXPECT_TRUE(LoadIniSettings(s));
  EXPECT_EQ(s.Camera.ScanWidth, 200);
  EXPECT_TRUE(s.Service.ServiceMode);
}

} // namespace
} // namespace calidarix
