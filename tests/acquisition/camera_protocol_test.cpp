/*
 * Tests the byte blocks sent to the camera and the decoding of its replies. The blocks are frame
 * requests for LAN, USB and camera 1002, parameter and live blocks, and short commands; the
 * replies are parameter replies, descriptors and live replies. Each test changes fields of a
 * TScanUnit from the fixture's baseline (a 320-pixel line, 240 frame lines, 16 sectors), builds a
 * block, and compares it byte for byte with a block spelled out and padded to the wire size. The
 * decoder tests build replies with test::Bytes, overwrite single fields, and check that bad values
 * are refused with a reason. The fixture resets the shared camera state before and after each
 * test.
 */
#include "acquisition/camera_protocol.h"

#include "acquisition/camera_state.h"
#include "tests/acquisition/every_value_set.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace calidarix {
namespace {

using Block = std::vector<std::uint8_t>;

// Expected blocks are spelled out byte by byte and padded with zeros to the wire size.
Block Padded(Block head, std::size_t size) {
  // Pads with zeros up to the wire size. A head longer than size would be cut instead.
  head.resize(size, 0);
  return head;
}

class CameraProtocol : public ::testing::Test {
protected:
  void SetUp() override {
    ResetCameraState();
    // Baseline used by every frame-request test. Set[0] 2500 appears in the requests as the
    // big-endian pair 0x09, 0xC4.
    u.ScanWidth = 320;
    u.FrameHeight = 240;
    u.Sectors = 16;
    u.Delay = {32, 0, 0};
    u.Edge = {16, 0, 0};
    u.Center = {4, 0, 0};
    u.Set = {2500, 3000, 15000};
  }
  void TearDown() override { ResetCameraState(); }

  TScanUnit u;
  TFrameModes modes;
  // The sector table is passed to every builder and starts zeroed.
  TSectorTable table{};
};

// The default 16-sector table of a 320-pixel line at edge 16 and centre 4, as (Count, Delay) bytes.
const Block kDefault16 = {2,   16, 6,  13, 11, 11, 14, 8, 18, 7, 20, 5,  22, 4,  23, 4,
                          111, 4,  22, 4,  20, 5,  18, 7, 14, 8, 11, 11, 6,  13, 2,  15};

TEST_F(CameraProtocol, LanFrameRequestBytes) {
  u.CameraInterfaceType = CamIfLan2;
  u.Speed = 1;
  u.FrameHeight = 300;
  u.CalibrationRange = 2;
  u.Working.CurAmplification = 50;
  modes.LaserOn = true;
  modes.FixedLinePosition = 5; // only sent at speed 0
  const TFrameRequest r = BuildFrameRequestLan(u, modes, table);
  ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
  // Byte 1 is the amplification (50), bytes 4-5 are Set[0], byte 6 is the delay (32), and byte 7
  // is the sector count (16). The 16 (Count, Delay) pairs follow from byte 10.
  Block head = {1, 50, 1, 1, 0x09, 0xC4, 32, 16, 44, 5}; // 300 lines: low byte 44, bits 8.. in byte 9
  head.insert(head.end(), kDefault16.begin(), kDefault16.end());
  // 10 head bytes and 32 table bytes, padded to the 64-byte LAN block.
  EXPECT_EQ(r.Block, Padded(head, 64));
  EXPECT_EQ(r.Entries, 16);
}

TEST_F(CameraProtocol, FrameRequestCommandAndModeBytes) {
  struct Case {
    const char *what;
    std::int32_t type;
    std::int32_t cameraNo;
    std::uint8_t speed;
    bool lineModeFrame;
    TFrameModes modes;
    // Byte 9 is not the speed alone: speed 2 gives 2, camera 339 at speed 0 gives 1, and
    // fixed-column mode at speed 0 gives 128.
    Block head; // bytes 0..9
  } cases[] = {
      {"type 32", CamIfLan, 0, 2, false, {}, {0, 9, 0, 0, 0x09, 0xC4, 32, 16, 240, 2}},
      {"strip step 3",
       CamIfLan,
       0,
       2,
       false,
       {false, false, 0, true, true, 3},
       {3, 9, 0, 0, 0x09, 0xC4, 32, 16, 240, 2}},
      {"line mode frame of type 256", CamIfLan2, 0, 2, true, {}, {5, 9, 0, 0, 0x09, 0xC4, 32, 16, 240, 2}},
      {"speed 0 with fixed column and laser",
       CamIfLan,
       0,
       0,
       false,
       {true, true, 5, false, false, 0},
       {0, 9, 11, 0, 0x09, 0xC4, 32, 16, 240, 128}},
      {"camera 339 at speed 0", CamIfLan, 339, 0, false, {}, {0, 9, 0, 0, 0x09, 0xC4, 32, 16, 240, 1}},
  };
  for (const Case &c : cases) {
    u.CameraInterfaceType = c.type;
    u.CameraNo = c.cameraNo;
    u.Speed = c.speed;
    u.LineModeFrame = c.lineModeFrame;
    u.Working.CurAmplification = 9;
    const TFrameRequest r = BuildFrameRequestLan(u, c.modes, table);
    ASSERT_TRUE(r.Ok()) << c.what;
    EXPECT_EQ(Block(r.Block.begin(), r.Block.begin() + 10), c.head) << c.what;
  }
}

TEST_F(CameraProtocol, DualBandRequestCarriesBothAmplifications) {
  u.CameraInterfaceType = CamIfLan2Dual;
  u.Working.CurAmplification = 1;
  u.Working.CurAmplificationBand1 = 60;
  // Band 1's amplification replaces CurAmplification in byte 1. Byte 3 carries band 2's
  // amplification, with bit 0 set only at calibration range 2: 0x81 at range 2, 0x80 at range 0.
  u.Working.CurAmplificationBand2 = 0x81; // bit 0 is the range flag's
  u.CalibrationRange = 2;
  const TFrameRequest r = BuildFrameRequestLan(u, modes, table);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.Block[1], 60);
  EXPECT_EQ(r.Block[3], 0x81);
  u.CalibrationRange = 0;
  EXPECT_EQ(BuildFrameRequestLan(u, modes, table).Block[3], 0x80);
}

TEST_F(CameraProtocol, SpecialSectorFields) {
  // Line mode: ceil(320 / 128) entries at the edge delay.
  u.CameraInterfaceType = CamIfLan2;
  u.Sectors = kLineModeSectors;
  // Line mode splits the line into 128-pixel pieces: 320 = 128 + 128 + 64, three entries that each
  // take the edge delay 16.
  TFrameRequest r = BuildFrameRequestLan(u, modes, table);
  EXPECT_EQ(Block(r.Block.begin() + 7, r.Block.begin() + 17),
            (Block{3, 240, 2, 128, 16, 128, 16, 64, 16, 0}));

  // Type 512: FF 00, then the width as four big-endian bytes.
  u.CameraInterfaceType = CamIfLan3;
  u.Sectors = 16;
  // This type uses command byte 8. The width 320 goes out as 00 00 01 40 after FF 00, and the
  // block's count byte says 3.
  r = BuildFrameRequestLan(u, modes, table);
  EXPECT_EQ(r.Block[0], 8);
  EXPECT_EQ(Block(r.Block.begin() + 7, r.Block.begin() + 17), (Block{3, 240, 2, 255, 0, 0, 0, 1, 64, 0}));

  // Quarter mode at delay 0: the first three delays carry edge, centre and the frame multiplier.
  u.CameraInterfaceType = CamIfLan2;
  u.Sectors = 4;
  u.ScanWidth = 321;
  u.Delay[0] = 0;
  u.Edge[0] = 20;
  u.Center[0] = 9;
  u.FrameMultiplier = 3;
  // Quarter mode gives four counts of width/4 and puts the remainder on the last: 321 = 80 + 80 +
  // 80 + 81.
  r = BuildFrameRequestLan(u, modes, table);
  EXPECT_EQ(Block(r.Block.begin() + 6, r.Block.begin() + 19),
            (Block{0, 4, 240, 2, 80, 20, 80, 9, 80, 3, 81, 0, 0}));

  // A split default table sends its extended count.
  u.CameraInterfaceType = CamIfLan;
  u.Sectors = 16;
  u.ScanWidth = 1838;
  u.Delay[0] = 32;
  // The builder stores the extended count in the unit as well as in byte 7.
  r = BuildFrameRequestLan(u, modes, table);
  EXPECT_EQ(r.Block[7], 18);
  EXPECT_EQ(u.SectorsExtended, 18);
}

TEST_F(CameraProtocol, RequestsRefuseSectorCountsTheirBlockCannotHold) {
  u.CameraInterfaceType = CamIfLan;
  // A LAN block has 10 head bytes plus two bytes per entry in 64 bytes: 10 + 27 * 2 = 64, so 28
  // entries do not fit and give an empty block.
  for (const auto &[sectors, ok] : std::vector<std::pair<int, bool>>{{27, true}, {28, false}, {200, false}}) {
    u.Sectors = sectors;
    const TFrameRequest r = BuildFrameRequestLan(u, modes, table);
    EXPECT_EQ(r.Ok(), ok) << sectors;
    EXPECT_EQ(r.Block.empty(), !ok) << sectors;
  }
  // A line too wide for 27 line-mode entries.
  u.Sectors = kLineModeSectors;
  // 28 * 128 pixels need 28 line-mode entries, one more than the block holds.
  u.ScanWidth = 28 * 128;
  EXPECT_FALSE(BuildFrameRequestLan(u, modes, table).Ok());

  u.CameraInterfaceType = CamIfUsb;
  u.ScanWidth = 320;
  // The 256-byte USB block holds 123 entries: 10 + 123 * 2 = 256.
  for (const auto &[sectors, ok] : std::vector<std::pair<int, bool>>{{123, true}, {124, false}}) {
    u.Sectors = sectors;
    EXPECT_EQ(BuildFrameRequestUsb(u, modes, table).Ok(), ok) << sectors;
  }

  u.CameraInterfaceType = CamIfLanDual;
  // The 1002 request has an 18-byte head, so 24 entries need 18 + 48 = 66 bytes, more than its 64.
  u.CameraNo = kCamera1002;
  u.Sectors = 24;
  EXPECT_FALSE(BuildFrameRequest1002(u, table).Ok());
}

TEST_F(CameraProtocol, UsbFrameRequestBytes) {
  u.CameraInterfaceType = CamIfUsb;
  u.Speed = 0;
  u.Working.CurAmplification = 70;
  u.Sectors = 4;
  u.Delay[0] = 0;
  u.Edge[0] = 20;
  u.Center[0] = 9;
  modes.LaserOn = true;
  // The USB request sends laser as byte 2 = 1 and has no byte for the column, so 5 appears
  // nowhere.
  modes.FixedLinePosition = 5; // the USB request has no fixed-column position
  modes.FixedLineMode = true;
  const TFrameRequest r = BuildFrameRequestUsb(u, modes, table);
  ASSERT_TRUE(r.Ok());
  // Four sectors over 320 pixels give four counts of 80; the delays after it carry edge 20, centre
  // 9 and a zero frame multiplier.
  EXPECT_EQ(r.Block, Padded({1, 70, 1, 0, 0x09, 0xC4, 0, 4, 240, 0, 80, 20, 80, 9, 80, 0, 80, 0}, 256));
}

TEST_F(CameraProtocol, Camera1002RequestBytes) {
  u.CameraInterfaceType = CamIfLanDual;
  u.CameraNo = kCamera1002;
  u.Curves.Amplification = {1, 2, 7};
  u.Delay[0] = 9;
  u.Speed = 1;
  u.CalibrationRange = 1;
  ASSERT_TRUE(UsesCamera1002Request(u));
  // Bytes 12-15 are delay 9, 16 sectors, 240 lines and the speed code. The 16 (Count, Delay)
  // entries follow the 18-byte head.
  const TFrameRequest r = BuildFrameRequest1002(u, table);
  ASSERT_TRUE(r.Ok());
  Block head = {0, 7, 0x0B, 0xB8, 0, 7, 0x3A, 0x98, 0, 7, 0x3A, 0x98, 9, 16, 240, 2, 3, 1};
  const Block entries = {2,  17, 7,  15, 11, 11, 15, 9, 18, 7, 21, 7,  23, 5,  105, 5,
                         23, 5,  23, 5,  21, 7,  18, 7, 15, 9, 11, 11, 7,  15, 2,   17};
  head.insert(head.end(), entries.begin(), entries.end());
  EXPECT_EQ(r.Block, Padded(head, 64));

  // Its speed numbering.
  for (const auto &[speed, code] : std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 3}, {3, 1}}) {
    u.Speed = static_cast<std::uint8_t>(speed);
    // This camera numbers its speeds 0, 2, 3 and 1 for speeds 0 to 3.
    EXPECT_EQ(BuildFrameRequest1002(u, table).Block[15], code) << speed;
  }
}

TEST_F(CameraProtocol, Cameras339And314TakeTheGeometryOfTheirSpeed) {
  u.Delay = {1, 21, 31};
  u.Edge = {2, 22, 32};
  u.Center = {3, 23, 33};
  // Index 0 holds the geometry in use: at speed 0 camera 314 copies index 2 into it, and at speed
  // 2 it copies index 1.
  u.CameraNo = kCamera314;
  u.Speed = 0;
  SelectSpeedGeometry(u);
  EXPECT_EQ(u.Delay[0], 31);
  EXPECT_EQ(u.Edge[0], 32);
  EXPECT_EQ(u.Center[0], 33);
  u.Speed = 2;
  SelectSpeedGeometry(u);
  EXPECT_EQ(u.Delay[0], 21);
  // Any other camera keeps index 0, so Delay[0] stays the 21 copied by the previous call.
  u.CameraNo = 5;
  u.Speed = 0;
  SelectSpeedGeometry(u);
  EXPECT_EQ(u.Delay[0], 21);
}

// Float bytes as they lie in memory on a little-endian machine.
Block F(float v) {
  return test::Bytes().f32(v).data();
}

Block ParameterBlockExpected(bool twoCurves) {
  // Head 2, 78 is followed by the six live values, then camera 258 (01 02), width 320 (01 40),
  // height 120 (00 78), sectors, delay, edge, centre and Set[0]. With TermoDelta, the three
  // ranges, the low curve or its 13 zeros and the closing 0, the block is 80 bytes, 78 after the
  // head.
  Block b = {2, 78, 3, 10, 20, 30, 40, 50, 0x01, 0x02, 0x01, 0x40, 0x00, 0x78, 16, 32, 16, 4, 0x09, 0xC4};
  const auto add = [&b](const Block &more) { b.insert(b.end(), more.begin(), more.end()); };
  add(F(0.4f));
  add({250});
  add(F(6.0e7f)), add(F(3000.0f)), add(F(1000.0f)), add({0});
  add({50});
  add(F(4.0e5f)), add(F(3100.0f)), add(F(2000.0f)), add({0});
  add({251});
  add(F(1.5e5f)), add(F(4000.0f)), add(F(2400.5f)), add({0});
  // The low-signal curve comes after marker 127 only when two curves are on; otherwise the same 13
  // bytes are zero.
  if (twoCurves) {
    add({127});
    add(F(7.0e6f)), add(F(2500.0f)), add(F(-300.0f));
  } else {
    add({0});
    add(Block(12, 0));
  }
  add({0});
  return b;
}

void SetParameterValues(TScanUnit &u) {
  u.CameraNo = 258;
  u.ScanWidth = 320;
  u.ScanHeight = 120;
  u.Sectors = 16;
  u.Delay[0] = 32;
  u.Edge[0] = 16;
  u.Center[0] = 4;
  u.Set[0] = 2500;
  u.TermoDelta = 0.4f;
  u.Curves.Amplification = {250, 50, 251};
  u.Curves.Exp_A = 6.0e7;
  u.Curves.Exp_B = 3000.0;
  u.Curves.Signal0 = 1000.0;
  u.Curves.Exp2_A = 4.0e5;
  u.Curves.Exp2_B = 3100.0;
  u.Curves.Signal20 = 2000.0;
  u.Curves.Exp3_A = 1.5e5;
  u.Curves.Exp3_B = 4000.0;
  u.Curves.Signal30 = 2400.5;
  u.Curves.Exp_AL = 7.0e6;
  u.Curves.Exp_BL = 2500.0;
  u.Curves.Signal0L = -300.0;
}

// Distinct values, so a shifted byte in a block or a reply shows up.
const TLiveValues kLive{3, 10, 20, 30, 40, 50};

TEST_F(CameraProtocol, ParameterBlockBytes) {
  SetParameterValues(u);
  EXPECT_EQ(BuildParameterBlock(u, kLive), ParameterBlockExpected(false));
  u.Working.TwoCurves = true;
  EXPECT_EQ(BuildParameterBlock(u, kLive), ParameterBlockExpected(true));
  // The USB form is the same 80 bytes in a zeroed 256-byte block.
  EXPECT_EQ(BuildParameterBlock(u, kLive, 256), Padded(ParameterBlockExpected(true), 256));
}

TEST_F(CameraProtocol, ShortCommandBytes) {
  u.CameraNo = 0x1234;
  // A live block is 2, 6 and the six values, in the order given.
  EXPECT_EQ(BuildLiveBlock({1, 2, 3, 4, 140, 6}, 64), Padded({2, 6, 1, 2, 3, 4, 140, 6}, 64));
  EXPECT_EQ(BuildLiveBlock(kLive, 256).size(), 256u);
  // The camera number 0x1234 follows the live values as big-endian bytes 0x12, 0x34.
  EXPECT_EQ(BuildLiveNumberBlock(u, kLive), Padded({2, 8, 3, 10, 20, 30, 40, 50, 0x12, 0x34}, 256));
  EXPECT_EQ(BuildReadRequest(CamReadParams, 256), Padded({3, 80}, 256));
  EXPECT_EQ(BuildReadRequest(CamReadDescriptor, 64), Padded({3, 128}, 64));
  EXPECT_EQ(BuildReadRequest(CamReadParamsUsb, 256), Padded({3, 65}, 256));
  EXPECT_EQ(BuildReadRequest(CamReadLive, 64), Padded({3, 6}, 64));
  // Each of the three positions goes out as two big-endian bytes: 9184 = 0x23E0, 9472 = 0x2500,
  // 9328 = 0x2470.
  EXPECT_EQ(BuildFocusCommand(9184, 9472, 9328, 2, 1),
            Padded({4, 0x23, 0xE0, 0x25, 0x00, 0x24, 0x70, 2, 1}, 64));
  EXPECT_EQ(BuildStopCommand(64), Padded({7, 0}, 64));
  EXPECT_EQ(BuildStopCommand(256), Padded({7, 0}, 256));
  EXPECT_EQ(BuildCommand8(256), Padded({8, 0}, 256));
}

TEST_F(CameraProtocol, ParameterBlockDecodesBackToItsValues) {
  SetParameterValues(u);
  for (const bool twoCurves : {false, true}) {
    u.Working.TwoCurves = twoCurves;
    const Block block = BuildParameterBlock(u, kLive);
    // The decoder takes a reply without the two-byte head and needs 80 bytes, so the 78 bytes of a
    // built block are refused.
    const std::optional<TCameraParameters> p = DecodeParameterReplyLan(std::span(block).subspan(2));
    ASSERT_FALSE(p) << "a reply of 78 bytes is short"; // the block without its head is 78 bytes
    Block reply(block.begin() + 2, block.end());
    reply.resize(80, 0);
    const std::optional<TCameraParameters> q = DecodeParameterReplyLan(reply);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Live, kLive);
    EXPECT_EQ(q->CameraNo, 258);
    EXPECT_EQ(q->ScanWidth, 320);
    EXPECT_EQ(q->ScanHeight, 120);
    EXPECT_EQ(q->Sectors, 16);
    EXPECT_EQ(q->Delay, 32);
    EXPECT_EQ(q->Edge, 16);
    EXPECT_EQ(q->Center, 4);
    EXPECT_EQ(q->Set, 2500);
    EXPECT_EQ(q->TermoDelta, 0.4f);
    EXPECT_EQ(q->Curves.Amplification, (std::array<std::uint8_t, 3>{250, 50, 251}));
    EXPECT_EQ(q->Curves.Exp_A, 6.0e7);
    EXPECT_EQ(q->Curves.Exp2_B, 3100.0);
    EXPECT_EQ(q->Curves.Signal30, 2400.5);
    EXPECT_EQ(q->TwoCurves, twoCurves);
    // When two curves are off, the low curve's zeros decode as 0.
    EXPECT_EQ(q->Curves.Exp_AL, twoCurves ? 7.0e6 : 0.0);
    EXPECT_EQ(q->Curves.Signal0L, twoCurves ? -300.0 : 0.0);
  }
}

TEST_F(CameraProtocol, PackedLanReplyNeverTakesTheLowCurve) {
  // No separator at byte 35: the ranges follow one another and the marker byte comes early.
  test::Bytes b;
  b.zeros(35);
  b.u8(60).f32(1.0f).f32(2.0f).f32(3.0f); // range 2
  b.u8(70).f32(4.0f).f32(5.0f).f32(6.0f); // range 3
  b.u8(0).u8(127);                        // marker, without effect in a packed reply
  b.f32(9.0f).f32(9.0f).f32(9.0f);
  Block reply = b.data();
  // Width and height must be non-zero for the reply to be accepted, so they are set by hand.
  reply[8] = 0x01; // width 320
  reply[9] = 0x40;
  reply[11] = 120;
  reply.resize(80, 0);
  const std::optional<TCameraParameters> p = DecodeParameterReplyLan(reply);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Curves.Amplification[1], 60);
  EXPECT_EQ(p->Curves.Exp2_A, 1.0);
  EXPECT_EQ(p->Curves.Signal20, 3.0);
  EXPECT_EQ(p->Curves.Amplification[2], 70);
  EXPECT_EQ(p->Curves.Signal30, 6.0);
  // Only the separator at byte 35 makes marker 127 count; here the ranges start at 35 and the 127
  // has no effect.
  EXPECT_FALSE(p->TwoCurves);
  EXPECT_EQ(p->Curves.Exp_AL, 0.0);
}

TEST_F(CameraProtocol, UsbReplyLeavesTheLowCurveAlone) {
  SetParameterValues(u);
  u.Working.TwoCurves = true;
  const Block block = BuildParameterBlock(u, kLive, 256);
  Block reply(block.begin() + 2, block.end());
  reply.resize(256, 0);
  const std::optional<TCameraParameters> p = DecodeParameterReplyUsb(reply);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Curves.Exp3_A, 1.5e5);
  // The USB reply carries no curve marker, so it says nothing about the low-signal curve.
  EXPECT_FALSE(p->HasCurveMarker);

  TScanUnit target;
  target.Working.TwoCurves = true;
  target.Curves.Exp_AL = 5.0;
  target.CalibrationRange = 2;
  // Without a marker the target keeps its TwoCurves and low curve. The working values come from
  // range index 2, the third range: 1.5e5, 2400.5 and 251.
  ApplyCameraParameters(target, *p);
  EXPECT_TRUE(target.Working.TwoCurves);
  EXPECT_EQ(target.Curves.Exp_AL, 5.0);
  EXPECT_EQ(target.Working.CurExpA, 1.5e5); // the working curve of the selected range
  EXPECT_EQ(target.Working.CurSignal0, 2400.5);
  EXPECT_EQ(target.Working.CurAmplification, 251);
}

// A reply's curves reach the unit whole; one that does not speak of the low-signal curve keeps the
// unit's.
TEST_F(CameraProtocol, AppliedParametersCarryEveryCurveValue) {
  TCameraParameters p;
  p.Curves = test::EveryValueSet<TRangeCurves>();
  p.HasCurveMarker = true;
  TScanUnit target;
  ApplyCameraParameters(target, p);
  EXPECT_EQ(target.Curves, p.Curves);

  p.HasCurveMarker = false;
  TScanUnit keeps;
  keeps.Curves.Exp_AL = 5.0;
  ApplyCameraParameters(keeps, p);
  TRangeCurves expected = p.Curves;
  expected.Exp_AL = 5.0;
  // The target's other low-curve values were never set, which is why they stay 0.
  expected.Exp_BL = 0.0;
  expected.Signal0L = 0.0;
  EXPECT_EQ(keeps.Curves, expected);
}

TEST_F(CameraProtocol, HostileParameterRepliesAreRefused) {
  SetParameterValues(u);
  const Block block = BuildParameterBlock(u, kLive, 256);
  // The LAN decoder takes replies longer than 80 bytes; the USB one needs 256.
  const Block good(block.begin() + 2, block.end()); // 254 bytes: long enough for LAN, short for USB
  ASSERT_TRUE(DecodeParameterReplyLan(good));
  struct Case {
    const char *what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"zero width", 8, {0, 0}},
      {"zero height", 10, {0, 0}},
      {"width beyond any scanner", 8, {0xFF, 0xFF}},
      {"NaN amplitude A", 23, {0x00, 0x00, 0xC0, 0x7F}},
      {"infinite offset of range 3", 59, {0x00, 0x00, 0x80, 0x7F}},
      {"infinite TermoDelta", 18, {0x00, 0x00, 0x80, 0xFF}},
  };
  for (const Case &c : cases) {
    Block reply = good;
    std::copy(c.bytes.begin(), c.bytes.end(), reply.begin() + c.at);
    QString error;
    EXPECT_FALSE(DecodeParameterReplyLan(reply, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
  }
  QString error;
  EXPECT_FALSE(DecodeParameterReplyLan(std::span(good).first(79), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("79 bytes")));
  EXPECT_FALSE(DecodeParameterReplyUsb(good));
  // An empty reply is refused.
  EXPECT_FALSE(DecodeParameterReplyLan({}));
}

Block DescriptorReply() {
  // 128 bytes: camera and type at 8-11, width and height at 16-19, then sectors, delay, edge,
  // centre, Set[1] and Set[2], TermoDelta at 28, and six 16-byte range records from 32. Each
  // record holds an amplification byte, a filler byte, A, B, Signal0 and two filler bytes.
  test::Bytes b;
  b.zeros(8);
  b.u8(0x03).u8(0xEA); // camera 1002
  b.u8(0x01).u8(0x01); // type 257
  b.zeros(4);
  b.u8(0x01).u8(0x40); // width 320
  b.u8(0x00).u8(0x78); // height 120
  b.u8(16).u8(32).u8(18).u8(9);
  b.u8(0x0B).u8(0xB8); // Set[1] 3000
  b.u8(0x3A).u8(0x98); // Set[2] 15000
  b.f32(0.25f);
  for (int band = 0; band < 2; ++band) {
    for (int range = 0; range < 3; ++range) {
      // Band b, range r gets base 100(b+1) + 10(r+1), so band 2 range 1 gives amplification 210
      // and A, B, Signal0 of 211, 212, 213.
      const float base = 100.0f * (band + 1) + 10.0f * (range + 1);
      b.u8(static_cast<std::uint8_t>(base)).u8(0xEE);
      b.f32(base + 1).f32(base + 2).f32(base + 3);
      b.u8(0xEE).u8(0xEE);
    }
  }
  return b.data();
}

TEST_F(CameraProtocol, DescriptorMakesBandOneTheCameraCalibration) {
  const Block reply = DescriptorReply();
  ASSERT_EQ(reply.size(), 128u);
  const std::optional<TCameraDescriptor> d = DecodeCameraDescriptor(reply);
  ASSERT_TRUE(d);
  TScanUnit target;
  target.Working.TwoCurves = true;
  target.Working.CurExpAL = 3.0;
  ApplyCameraDescriptor(target, *d);
  EXPECT_EQ(target.CameraNo, 1002);
  EXPECT_EQ(target.CameraInterfaceType, CamIfLan2Dual);
  EXPECT_EQ(target.ScanWidth, 320);
  EXPECT_EQ(target.ScanHeight, 120);
  EXPECT_EQ(target.Sectors, 16);
  EXPECT_EQ(target.Delay[0], 32);
  EXPECT_EQ(target.Edge[0], 18);
  EXPECT_EQ(target.Center[0], 9);
  // Set[0] takes Set[1]'s value.
  EXPECT_EQ(target.Set, (std::array<std::uint16_t, 3>{3000, 3000, 15000}));
  EXPECT_EQ(target.TermoDelta, 0.25f);
  EXPECT_EQ(target.AmplificationBand1, (std::array<std::uint8_t, 3>{110, 120, 130}));
  EXPECT_EQ(target.AmplificationBand2, (std::array<std::uint8_t, 3>{210, 220, 230}));
  EXPECT_EQ(target.Band1Coefficients.Exp2A, 121.0);
  EXPECT_EQ(target.Band1Coefficients.Signal30, 133.0);
  EXPECT_EQ(target.Band2Coefficients.Exp1B, 212.0);
  EXPECT_EQ(target.Curves.Exp3_B, 132.0);
  EXPECT_EQ(target.Curves.Signal0, 113.0);
  EXPECT_EQ(target.Curves.Amplification, target.AmplificationBand1);
  // The working curve is taken from range 1 of each band.
  EXPECT_EQ(target.Working.CurExpA, 111.0);
  EXPECT_EQ(target.Working.CurSignal0, 113.0);
  EXPECT_EQ(target.Working.CurAmplification, 110);
  EXPECT_EQ(target.Working.CurBand2ExpA, 211.0);
  EXPECT_EQ(target.Working.CurBand2Signal0, 213.0);
  EXPECT_EQ(target.Working.CurAmplificationBand2, 210);
  // The descriptor turns off the second curve and clears its working A.
  EXPECT_FALSE(target.Working.TwoCurves);
  EXPECT_EQ(target.Working.CurExpAL, 0.0);
}

TEST_F(CameraProtocol, HostileDescriptorsAreRefused) {
  const Block good = DescriptorReply();
  struct Case {
    const char *what;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"unknown interface type", 10, {0x03, 0xE7}},
      {"type 130", 10, {0x00, 0x82}},
      {"the USB variant 129, which the acquisition does not serve", 10, {0x00, 0x81}},
      {"zero height", 18, {0, 0}},
      {"NaN in band 2", 118, {0x01, 0x00, 0xC0, 0x7F}},
  };
  for (const Case &c : cases) {
    Block reply = good;
    std::copy(c.bytes.begin(), c.bytes.end(), reply.begin() + c.at);
    EXPECT_FALSE(DecodeCameraDescriptor(reply)) << c.what;
  }
  // One byte short is refused.
  EXPECT_FALSE(DecodeCameraDescriptor(std::span(good).first(127)));
}

TEST_F(CameraProtocol, LiveReply) {
  // The first six bytes are taken and the seventh is ignored; fewer than six bytes are refused.
  EXPECT_EQ(DecodeLiveReply(Block{1, 2, 3, 4, 5, 6, 7}), (TLiveValues{1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(DecodeLiveReply(Block{1, 2, 3, 4, 5}));
}

} // namespace
} // namespace calidarix
