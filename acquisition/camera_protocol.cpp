/*
 * Turns the scan unit, the frame modes and a sector table into fixed-size command blocks, and
 * turns camera replies back into values for the scan unit. A frame request first fills the sector
 * table through one of the sector-table builders and then copies the chosen entry count into the
 * block. If that count is over the request's capacity, the result is a refused request with an
 * empty block. Each decoder tests the reply length before a ReplyReader walks the fields in wire
 * order. Geometry and every float are checked after the whole reply is read. Decoding and applying
 * are separate steps: only a decoded value that passed its checks reaches ApplyCameraParameters or
 * ApplyCameraDescriptor.
 */
#include "acquisition/camera_protocol.h"

#include "acquisition/narrow_float.h"
#include "platform/error_text.h"

#include <bit>
#include <cmath>

namespace calidarix {

namespace {

// Writes and reads at fixed offsets; the callers size every block before they touch it.
void PutU8(TCommandBlock &b, std::size_t at, std::int64_t v) {
  // Only the low byte goes out: 300 (0x12C) is written as 44 (0x2C), and -1 as 255.
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
}

// High byte first; bits above 16 are dropped, so 0x1234 is written as 0x12, 0x34.
void PutU16BE(TCommandBlock &b, std::size_t at, std::int64_t v) {
  b[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// The double is narrowed through NarrowToFloat, and the float's bit pattern is written low byte
// first.
void PutF32LE(TCommandBlock &b, std::size_t at, double v) {
  const auto bits = std::bit_cast<std::uint32_t>(NarrowToFloat(v));
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF);
}

// The inverse of PutU16BE: the byte at `at` is the high byte.
std::uint16_t GetU16BE(std::span<const std::uint8_t> r, std::size_t at) {
  return static_cast<std::uint16_t>((r[at] << 8) | r[at + 1]);
}

// The inverse of PutF32LE. The result may be NaN or infinite; ReplyReader::F32 records that.
float GetF32LE(std::span<const std::uint8_t> r, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<std::uint32_t>(r[at + i]) << (8 * i);
  return std::bit_cast<float>(bits);
}

// Entry i takes two bytes, its count at at + 2i and its delay at at + 2i + 1. At the capacities
// the builders check, the entries end exactly at the block's end: 10 + 2 * 27 = 64 on LAN, 10 + 2
// * 123 = 256 on USB, and 18 + 2 * 23 = 64 for camera 1002.
void PutEntries(TCommandBlock &b, std::size_t at, const TSectorTable &table, std::int32_t entries) {
  for (std::int32_t i = 0; i < entries; ++i) {
    PutU8(b, at + 2 * i, table[i].Count);
    PutU8(b, at + 2 * i + 1, table[i].Delay);
  }
}

// A request with a non-empty Error, an empty Block and zero Entries, so Ok() is false.
TFrameRequest RefusedRequest(QString reason) {
  TFrameRequest request;
  request.Error = std::move(reason);
  return request;
}

QString TooManyEntries(std::int32_t entries, std::int32_t capacity) {
  return QStringLiteral("Frame request refused: %1 sector entries, the request holds %2")
      .arg(entries)
      .arg(capacity);
}

// Reads a reply front to back; every read is checked against the length by the caller's size test.
class ReplyReader {
public:
  // `start` skips a head; the descriptor is read from byte 8.
  explicit ReplyReader(std::span<const std::uint8_t> reply, std::size_t start = 0) : r_(reply), at_(start) {}

  // None of these reads checks bounds; each decoder tests the reply length before it creates the
  // reader.
  std::uint8_t U8() { return r_[at_++]; }
  std::uint16_t U16() {
    const std::uint16_t v = GetU16BE(r_, at_);
    at_ += 2;
    return v;
  }
  float F32() {
    const float v = GetF32LE(r_, at_);
    at_ += 4;
    // The flag never resets: after one NaN or infinite float, AllFinite stays false for the rest
    // of the reply.
    finite_ = finite_ && std::isfinite(v);
    return v;
  }
  void Skip(std::size_t n) { at_ += n; }
  bool AllFinite() const { return finite_; }

private:
  std::span<const std::uint8_t> r_;
  std::size_t at_;
  bool finite_ = true;
};

// Both sides must lie in 1 .. kMaxScanSide, ends included; zero or negative sides are refused.
bool GeometryValid(std::int32_t width, std::int32_t height) {
  return width >= 1 && width <= kMaxScanSide && height >= 1 && height <= kMaxScanSide;
}

// Bytes 0..34 of a parameter reply, common to LAN and USB.
TCameraParameters ReadParameterHead(ReplyReader &in) {
  // Reads 35 bytes: six live bytes, three words, four bytes, a word, a float, an amplification
  // byte and three floats. This equals bytes 2 .. 36 of BuildParameterBlock's block.
  TCameraParameters p;
  // A braced list evaluates its reads left to right, so reply byte 0 lands in Speed and byte 5 in
  // UKadr3.
  p.Live = TLiveValues{in.U8(), in.U8(), in.U8(), in.U8(), in.U8(), in.U8()};
  p.CameraNo = in.U16();
  p.ScanWidth = in.U16();
  p.ScanHeight = in.U16();
  p.Sectors = in.U8();
  p.Delay = in.U8();
  p.Edge = in.U8();
  p.Center = in.U8();
  p.Set = in.U16();
  p.TermoDelta = in.F32();
  p.Curves.Amplification[0] = in.U8();
  p.Curves.Exp_A = in.F32();
  p.Curves.Exp_B = in.F32();
  p.Curves.Signal0 = in.F32();
  return p;
}

// Geometry is tested before finiteness, so a reply failing both reports only the scan size.
std::optional<TCameraParameters> CheckParameters(const TCameraParameters &p, const ReplyReader &in,
                                                 QString *error) {
  if (!GeometryValid(p.ScanWidth, p.ScanHeight)) {
    SetOptionalError(
        error,
        QStringLiteral("Camera parameters refused: scan size %1 x %2").arg(p.ScanWidth).arg(p.ScanHeight));
    return std::nullopt;
  }
  if (!in.AllFinite()) {
    SetOptionalError(error, QStringLiteral("Camera parameters refused: a calibration value is not a number"));
    return std::nullopt;
  }
  return p;
}

// The working curve is taken from the unit's stored curves for CalibrationRange 0, 1 or 2.
void SetWorkingRange(TScanUnit &unit) {
  switch (unit.CalibrationRange) {
  case 0:
    unit.Working.CurExpA = unit.Curves.Exp_A;
    unit.Working.CurExpB = unit.Curves.Exp_B;
    unit.Working.CurSignal0 = unit.Curves.Signal0;
    break;
  case 1:
    unit.Working.CurExpA = unit.Curves.Exp2_A;
    unit.Working.CurExpB = unit.Curves.Exp2_B;
    unit.Working.CurSignal0 = unit.Curves.Signal20;
    break;
  case 2:
    unit.Working.CurExpA = unit.Curves.Exp3_A;
    unit.Working.CurExpB = unit.Curves.Exp3_B;
    unit.Working.CurSignal0 = unit.Curves.Signal30;
    break;
  // Returning here also skips the amplification line below, which would otherwise index
  // Amplification out of its three elements.
  default: // no range of that number: the working curve stays
    return;
  }
  unit.Working.CurAmplification = unit.Curves.Amplification[unit.CalibrationRange];
}

// Each range takes 16 bytes: amplification, one skipped byte, A, B, signal offset, two skipped
// bytes. A band is therefore 48 bytes.
TCalibrationSet ReadBand(ReplyReader &in, std::array<std::uint8_t, 3> &amplification) {
  TCalibrationSet band;
  // Pointer tables map the range index to the three differently named fields of the set.
  double *a[] = {&band.Exp1A, &band.Exp2A, &band.Exp3A};
  double *b[] = {&band.Exp1B, &band.Exp2B, &band.Exp3B};
  double *s[] = {&band.Signal10, &band.Signal20, &band.Signal30};
  for (int range = 0; range < 3; ++range) {
    amplification[range] = in.U8();
    in.Skip(1);
    *a[range] = in.F32();
    *b[range] = in.F32();
    *s[range] = in.F32();
    in.Skip(2);
  }
  return band;
}

} // namespace

// Only cameras 339 and 314 are affected. Speed above 0 copies geometry element 1 into element 0,
// and speed 0 or below copies element 2.
void SelectSpeedGeometry(TScanUnit &unit) {
  if (unit.CameraNo != kCamera339 && unit.CameraNo != kCamera314)
    return;
  const std::size_t from = unit.Speed > 0 ? 1 : 2;
  unit.Delay[0] = unit.Delay[from];
  unit.Edge[0] = unit.Edge[from];
  unit.Center[0] = unit.Center[from];
}

// True only for the dual LAN interface together with camera 1002; other cameras on that interface
// take BuildFrameRequestLan.
bool UsesCamera1002Request(const TScanUnit &unit) {
  return unit.CameraInterfaceType == CamIfLanDual && unit.CameraNo == kCamera1002;
}

TFrameRequest BuildFrameRequestLan(TScanUnit &unit, const TFrameModes &modes, TSectorTable &table) {
  const std::int32_t type = unit.CameraInterfaceType;
  const bool lan2 = type == CamIfLan2 || type == CamIfLan2Dual;

  std::int32_t entries = 0;
  // Line mode is tested before the interface type, so it wins on every LAN type.
  if (unit.Sectors == kLineModeSectors) {
    entries = BuildSectorTableLine(table, unit.ScanWidth, unit.Edge[0]);
  } else if (type == CamIfLan3) {
    BuildSectorTable512(table, unit.ScanWidth, unit.Sectors);
    entries = kType512Entries;
  } else if (lan2 && unit.Sectors == kQuarterSectors) {
    BuildSectorTableQuarter(table, unit.ScanWidth);
    entries = kQuarterSectors;
    // With no delay, the quarter table's first three delays carry Edge, Center and FrameMultiplier
    // instead.
    if (unit.Delay[0] == 0) {
      table[0].Delay = unit.Edge[0];
      table[1].Delay = unit.Center[0];
      table[2].Delay = unit.FrameMultiplier;
    }
  } else if (unit.Sinus == 1) {
    BuildSectorTableSinus(table, unit.ScanWidth, unit.Sectors, unit.Edge[0], unit.Center[0]);
    // The sinus table uses no extended count, so a value left from an earlier default table is
    // cleared.
    unit.SectorsExtended = 0;
    entries = ClampSectorCount(unit.Sectors);
  } else {
    unit.SectorsExtended = BuildSectorTable(table, unit.ScanWidth, unit.Sectors, unit.Edge[0], unit.Center[0],
                                            modes.FixedLineMode);
    // A positive extended count from the default table replaces the clamped sector count.
    entries = unit.SectorsExtended > 0 ? unit.SectorsExtended : ClampSectorCount(unit.Sectors);
  }
  // The table, and SectorsExtended, have already been rewritten when a request is refused here.
  if (entries > kLanRequestEntries)
    return RefusedRequest(TooManyEntries(entries, kLanRequestEntries));

  TFrameRequest request;
  request.Entries = entries;
  TCommandBlock &b = request.Block;
  b.assign(kLanCommandSize, 0);
  // The command code is chosen by the first matching rule: LAN2 types, then the strip step 3 read,
  // then type 512, otherwise CamCmdFrame.
  if (lan2)
    PutU8(b, 0, unit.LineModeFrame ? CamCmdFrameLine : CamCmdFrame2);
  else if (modes.HeadConnected && modes.StripScanning && modes.StripStep == 3)
    PutU8(b, 0, CamCmdRead);
  else if (type == CamIfLan3)
    PutU8(b, 0, CamCmdFrame3);
  else
    PutU8(b, 0, CamCmdFrame);
  // The dual LAN2 type sends band 1's working amplification; every other type sends the single
  // working amplification.
  PutU8(b, 1, type == CamIfLan2Dual ? unit.Working.CurAmplificationBand1 : unit.Working.CurAmplification);
  // Bit 0 is the laser, and bit 1 is the fixed line position, only at speed 0. Example: laser on,
  // speed 0, position 1 gives 3.
  PutU8(b, 2, (modes.LaserOn ? 1 : 0) + (unit.Speed == 0 ? 2 * std::int64_t{modes.FixedLinePosition} : 0));
  // Bit 0 marks range 2. For the dual LAN2 type, band 2's amplification with bit 0 cleared is
  // added. Example: amplification 0x35 in range 2 gives 0x34 + 1 = 0x35.
  std::int64_t rangeByte = unit.CalibrationRange == 2 ? 1 : 0;
  if (type == CamIfLan2Dual)
    rangeByte += unit.Working.CurAmplificationBand2 & 0xFE;
  PutU8(b, 3, rangeByte);
  PutU16BE(b, 4, unit.Set[0]);
  PutU8(b, 6, unit.Delay[0]);
  PutU8(b, 7, entries);
  // Only the low byte of the height goes here; bits 8 .. 12 go into byte 9.
  PutU8(b, 8, unit.FrameHeight);
  // Example: height 300 (0x12C) puts 44 in byte 8, and (300 >> 6) & 0x7C = 4 is added here; at
  // speed 1 byte 9 is 5.
  std::int64_t speedByte = unit.Speed + (modes.FixedLineMode ? 128 : 0);
  if (unit.FrameHeight > 255)
    speedByte += (unit.FrameHeight >> 6) & 0x7C; // bits 8..12 of the height in bits 2..6
  else if (unit.CameraNo == kCamera339 && unit.Speed == 0)
    speedByte = 1;
  PutU8(b, 9, speedByte);
  PutEntries(b, 10, table, entries);
  return request;
}

TFrameRequest BuildFrameRequest1002(TScanUnit &unit, TSectorTable &table) {
  // The count is checked before the table is built, so a refused request leaves the table as it
  // was.
  const std::int32_t entries = ClampSectorCount(unit.Sectors);
  if (entries > kCamera1002RequestEntries)
    return RefusedRequest(TooManyEntries(entries, kCamera1002RequestEntries));
  BuildSectorTable1002(table, static_cast<std::uint16_t>(unit.ScanWidth), unit.Sectors, unit.Edge[0],
                       unit.Center[0]);

  TFrameRequest request;
  request.Entries = entries;
  TCommandBlock &b = request.Block;
  // Byte 0 stays 0 (CamCmdFrame), and bytes 4 and 8 stay zero.
  b.assign(kLanCommandSize, 0);
  // All three slots carry range 2's amplification. They are paired with Set[1] once and Set[2]
  // twice.
  const std::uint8_t amplification = unit.Curves.Amplification[2];
  PutU8(b, 1, amplification);
  PutU16BE(b, 2, unit.Set[1]);
  PutU8(b, 5, amplification);
  PutU16BE(b, 6, unit.Set[2]);
  PutU8(b, 9, amplification);
  PutU16BE(b, 10, unit.Set[2]);
  PutU8(b, 12, unit.Delay[0]);
  PutU8(b, 13, entries);
  PutU8(b, 14, unit.FrameHeight);
  // This camera numbers its speeds differently; speeds beyond 3 are sent as they are.
  static constexpr std::uint8_t kSpeedCode[] = {0, 2, 3, 1};
  // Speed 0 stays 0, and speeds 1, 2 and 3 become 2, 3 and 1.
  PutU8(b, 15, unit.Speed < 4 ? kSpeedCode[unit.Speed] : unit.Speed);
  PutU8(b, 16, 3);
  PutU8(b, 17, unit.CalibrationRange == 1 ? 1 : 0);
  PutEntries(b, 18, table, entries);
  return request;
}

TFrameRequest BuildFrameRequestUsb(TScanUnit &unit, const TFrameModes &modes, TSectorTable &table) {
  std::int32_t entries = 0;
  // The quarter table is used only on the plain USB type. Any other type, or any other sector
  // count, takes the default table.
  if (unit.CameraInterfaceType == CamIfUsb && unit.Sectors == kQuarterSectors) {
    BuildSectorTableQuarter(table, unit.ScanWidth);
    entries = kQuarterSectors;
  } else {
    unit.SectorsExtended = BuildSectorTable(table, unit.ScanWidth, unit.Sectors, unit.Edge[0], unit.Center[0],
                                            modes.FixedLineMode);
    // Unlike the LAN request, the extended count is stored in the unit but not sent; the entry
    // count is always the clamped sector count.
    entries = ClampSectorCount(unit.Sectors);
  }
  if (entries > kUsbRequestEntries)
    return RefusedRequest(TooManyEntries(entries, kUsbRequestEntries));
  // This change comes after the capacity check, so it happens only for a request that goes out.
  if (unit.Delay[0] == 0) {
    table[0].Delay = unit.Edge[0];
    table[1].Delay = unit.Center[0];
  }

  TFrameRequest request;
  request.Entries = entries;
  TCommandBlock &b = request.Block;
  b.assign(kLongCommandSize, 0);
  PutU8(b, 0, CamCmdFrame2);
  PutU8(b, 1, unit.Working.CurAmplification);
  PutU8(b, 2, modes.LaserOn ? 1 : 0);
  PutU8(b, 3, unit.CalibrationRange == 2 ? 1 : 0);
  PutU16BE(b, 4, unit.Set[0]);
  PutU8(b, 6, unit.Delay[0]);
  PutU8(b, 7, entries);
  PutU8(b, 8, unit.FrameHeight);
  PutU8(b, 9, unit.Speed);
  PutEntries(b, 10, table, entries);
  return request;
}

TCommandBlock BuildParameterBlock(const TScanUnit &unit, const TLiveValues &live, std::size_t size) {
  // At least 80 bytes; any larger size is zero-padded after byte 79.
  TCommandBlock b(std::max(size, kLanParameterBlockSize), 0);
  PutU8(b, 0, CamCmdWrite);
  PutU8(b, 1, CamWriteAll);
  PutU8(b, 2, live.Speed);
  PutU8(b, 3, live.Resonans);
  PutU8(b, 4, live.Amplitude);
  PutU8(b, 5, live.UKadr1);
  PutU8(b, 6, live.UKadr2);
  PutU8(b, 7, live.UKadr3);
  PutU16BE(b, 8, unit.CameraNo);
  PutU16BE(b, 10, unit.ScanWidth);
  PutU16BE(b, 12, unit.ScanHeight);
  PutU8(b, 14, unit.Sectors);
  PutU8(b, 15, unit.Delay[0]);
  PutU8(b, 16, unit.Edge[0]);
  PutU8(b, 17, unit.Center[0]);
  PutU16BE(b, 18, unit.Set[0]);
  PutF32LE(b, 20, unit.TermoDelta);
  const double curves[3][3] = {{unit.Curves.Exp_A, unit.Curves.Exp_B, unit.Curves.Signal0},
                               {unit.Curves.Exp2_A, unit.Curves.Exp2_B, unit.Curves.Signal20},
                               {unit.Curves.Exp3_A, unit.Curves.Exp3_B, unit.Curves.Signal30}};
  for (std::size_t range = 0; range < 3; ++range) {
    // Ranges start at 24, 38 and 52. Each takes 13 bytes and leaves its 14th byte zero, so range 2
    // ends at 64 and byte 65 stays zero.
    const std::size_t at = 24 + 14 * range; // amplification, three floats, a zero byte
    PutU8(b, at, unit.Curves.Amplification[range]);
    for (std::size_t i = 0; i < 3; ++i)
      PutF32LE(b, at + 1 + 4 * i, curves[range][i]);
  }
  // Without two curves, bytes 66 .. 79 stay zero. With them, marker 127 sits at 66 and the three
  // low-signal floats at 67, 71 and 75, so byte 79 stays zero.
  if (unit.Working.TwoCurves) {
    PutU8(b, 66, 127);
    PutF32LE(b, 67, unit.Curves.Exp_AL);
    PutF32LE(b, 71, unit.Curves.Exp_BL);
    PutF32LE(b, 75, unit.Curves.Signal0L);
  }
  return b;
}

TCommandBlock BuildLiveBlock(const TLiveValues &live, std::size_t size) {
  // At least 8 bytes; the live values fill bytes 2 .. 7 and the rest stays zero.
  TCommandBlock b(std::max<std::size_t>(size, 8), 0);
  PutU8(b, 0, CamCmdWrite);
  PutU8(b, 1, CamWriteLive);
  PutU8(b, 2, live.Speed);
  PutU8(b, 3, live.Resonans);
  PutU8(b, 4, live.Amplitude);
  PutU8(b, 5, live.UKadr1);
  PutU8(b, 6, live.UKadr2);
  PutU8(b, 7, live.UKadr3);
  return b;
}

TCommandBlock BuildLiveNumberBlock(const TScanUnit &unit, const TLiveValues &live) {
  // Reuses the live block at 256 bytes, then changes its write kind and adds the camera number in
  // bytes 8 and 9.
  TCommandBlock b = BuildLiveBlock(live, kLongCommandSize);
  PutU8(b, 1, CamWriteLiveNumber);
  PutU16BE(b, 8, unit.CameraNo);
  return b;
}

TCommandBlock BuildReadRequest(std::uint8_t kind, std::size_t size) {
  // At least the two head bytes: command and read kind.
  TCommandBlock b(std::max<std::size_t>(size, 2), 0);
  PutU8(b, 0, CamCmdRead);
  PutU8(b, 1, kind);
  return b;
}

TCommandBlock BuildFocusCommand(std::uint16_t focusMin, std::uint16_t focusMax, std::uint16_t target,
                                std::uint8_t step, std::uint8_t flag) {
  // Always 64 bytes. Minimum, maximum and target are big-endian words at bytes 1, 3 and 5.
  TCommandBlock b(kLanCommandSize, 0);
  PutU8(b, 0, CamCmdFocus);
  PutU16BE(b, 1, focusMin);
  PutU16BE(b, 3, focusMax);
  PutU16BE(b, 5, target);
  PutU8(b, 7, step);
  PutU8(b, 8, flag);
  return b;
}

TCommandBlock BuildStopCommand(std::size_t size) {
  // Only byte 0 is set; the rest of the block is zero.
  TCommandBlock b(std::max<std::size_t>(size, 2), 0);
  PutU8(b, 0, CamCmdStop);
  return b;
}

TCommandBlock BuildCommand8(std::size_t size) {
  TCommandBlock b(std::max<std::size_t>(size, 2), 0);
  PutU8(b, 0, CamCmdFrame3);
  return b;
}

std::optional<TCameraParameters> DecodeParameterReplyLan(std::span<const std::uint8_t> reply,
                                                         QString *error) {
  // At most 77 of the 80 bytes are read (the separated layout with the low-signal curve), so this
  // test covers every read below.
  if (reply.size() < kParameterReplyLanSize) {
    SetOptionalError(error, QStringLiteral("Camera parameters refused: reply of %1 bytes, %2 expected")
                                .arg(reply.size())
                                .arg(kParameterReplyLanSize));
    return std::nullopt;
  }
  ReplyReader in(reply);
  TCameraParameters p = ReadParameterHead(in);
  // Newer cameras put a zero byte between the ranges; older ones pack them. Only the separated
  // layout has room for the low-signal curve.
  std::uint8_t next = in.U8();
  // In the packed layout this byte is already range 1's amplification.
  const bool separated = next == 0;
  p.Curves.Amplification[1] = separated ? in.U8() : next;
  p.Curves.Exp2_A = in.F32();
  p.Curves.Exp2_B = in.F32();
  p.Curves.Signal20 = in.F32();
  if (separated)
    in.Skip(1);
  p.Curves.Amplification[2] = in.U8();
  p.Curves.Exp3_A = in.F32();
  p.Curves.Exp3_B = in.F32();
  p.Curves.Signal30 = in.F32();
  in.Skip(1);
  const std::uint8_t marker = in.U8();
  // This is set for every LAN reply, so ApplyCameraParameters always takes TwoCurves and the
  // low-signal fields from it. When the marker is neither 127 nor 128, those fields keep the
  // values `p.Curves` was built with.
  p.HasCurveMarker = true;
  if (separated && (marker == 127 || marker == 128)) {
    p.TwoCurves = true;
    p.Curves.Exp_AL = in.F32();
    p.Curves.Exp_BL = in.F32();
    p.Curves.Signal0L = in.F32();
  }
  return CheckParameters(p, in, error);
}

std::optional<TCameraParameters> DecodeParameterReplyUsb(std::span<const std::uint8_t> reply,
                                                         QString *error) {
  // At most 63 of the 256 bytes are read.
  if (reply.size() < kParameterReplyUsbSize) {
    SetOptionalError(error, QStringLiteral("Camera parameters refused: reply of %1 bytes, %2 expected")
                                .arg(reply.size())
                                .arg(kParameterReplyUsbSize));
    return std::nullopt;
  }
  ReplyReader in(reply);
  TCameraParameters p = ReadParameterHead(in);
  in.Skip(1);
  p.Curves.Amplification[1] = in.U8();
  p.Curves.Exp2_A = in.F32();
  p.Curves.Exp2_B = in.F32();
  p.Curves.Signal20 = in.F32();
  in.Skip(1);
  p.Curves.Amplification[2] = in.U8();
  p.Curves.Exp3_A = in.F32();
  p.Curves.Exp3_B = in.F32();
  p.Curves.Signal30 = in.F32();
  return CheckParameters(p, in, error);
}

void ApplyCameraParameters(TScanUnit &unit, const TCameraParameters &p) {
  unit.CameraNo = p.CameraNo;
  unit.ScanWidth = p.ScanWidth;
  unit.ScanHeight = p.ScanHeight;
  unit.Sectors = p.Sectors;
  unit.Delay[0] = p.Delay;
  unit.Edge[0] = p.Edge;
  unit.Center[0] = p.Center;
  unit.Set[0] = p.Set;
  unit.TermoDelta = p.TermoDelta;
  // A reply that does not speak of the low-signal curve leaves the unit's as it is.
  const TRangeCurves before = unit.Curves;
  unit.Curves = p.Curves;
  if (!p.HasCurveMarker) {
    unit.Curves.Exp_AL = before.Exp_AL;
    unit.Curves.Exp_BL = before.Exp_BL;
    unit.Curves.Signal0L = before.Signal0L;
  }
  // This must follow the curve copy, so that the working values come from the reply and not from
  // the old curves.
  SetWorkingRange(unit);
  if (p.HasCurveMarker) {
    unit.Working.TwoCurves = p.TwoCurves;
    unit.Working.CurExpAL = p.Curves.Exp_AL;
    unit.Working.CurExpBL = p.Curves.Exp_BL;
    unit.Working.CurSignal0L = p.Curves.Signal0L;
  }
}

std::optional<TCameraDescriptor> DecodeCameraDescriptor(std::span<const std::uint8_t> reply, QString *error) {
  // Reads run from byte 8 to byte 127: number and type at 8 and 10, width and height at 16 and 18,
  // four bytes at 20 .. 23, the sets at 24 and 26, the float at 28, and the bands at 32 and 80.
  if (reply.size() < kDescriptorSize) {
    SetOptionalError(error, QStringLiteral("Camera descriptor refused: reply of %1 bytes, %2 expected")
                                .arg(reply.size())
                                .arg(kDescriptorSize));
    return std::nullopt;
  }
  ReplyReader in(reply, 8);
  TCameraDescriptor d;
  d.CameraNo = in.U16();
  d.CameraInterfaceType = in.U16();
  in.Skip(4);
  d.ScanWidth = in.U16();
  d.ScanHeight = in.U16();
  d.Sectors = in.U8();
  d.Delay = in.U8();
  d.Edge = in.U8();
  d.Center = in.U8();
  d.Set1 = in.U16();
  d.Set2 = in.U16();
  d.TermoDelta = in.F32();
  d.Band1 = ReadBand(in, d.AmplificationBand1);
  d.Band2 = ReadBand(in, d.AmplificationBand2);
  // A type the acquisition does not serve (the USB variant 129 among them) would end every frame
  // unserved: the camera keeps the type it has.
  if (!IsServedInterfaceType(d.CameraInterfaceType)) {
    SetOptionalError(error, QStringLiteral("Camera descriptor refused: interface type %1 is not served")
                                .arg(d.CameraInterfaceType));
    return std::nullopt;
  }
  if (!GeometryValid(d.ScanWidth, d.ScanHeight)) {
    SetOptionalError(
        error,
        QStringLiteral("Camera descriptor refused: scan size %1 x %2").arg(d.ScanWidth).arg(d.ScanHeight));
    return std::nullopt;
  }
  if (!in.AllFinite()) {
    SetOptionalError(error, QStringLiteral("Camera descriptor refused: a calibration value is not a number"));
    return std::nullopt;
  }
  return d;
}

void ApplyCameraDescriptor(TScanUnit &unit, const TCameraDescriptor &d) {
  unit.CameraNo = d.CameraNo;
  unit.CameraInterfaceType = d.CameraInterfaceType;
  unit.ScanWidth = d.ScanWidth;
  unit.ScanHeight = d.ScanHeight;
  unit.Sectors = d.Sectors;
  unit.Delay[0] = d.Delay;
  unit.Edge[0] = d.Edge;
  unit.Center[0] = d.Center;
  unit.Set[1] = d.Set1;
  unit.Set[2] = d.Set2;
  unit.TermoDelta = d.TermoDelta;
  unit.Band1Coefficients = d.Band1;
  unit.Band2Coefficients = d.Band2;
  unit.AmplificationBand1 = d.AmplificationBand1;
  unit.AmplificationBand2 = d.AmplificationBand2;

  // The single-band set value and the curves take band 1, and Set2 is kept only in Set[2].
  unit.Set[0] = unit.Set[1];
  const TCalibrationSet &b1 = d.Band1;
  SetSingleBandCoefficients(unit.Curves, b1);
  unit.Curves.Amplification = d.AmplificationBand1;

  // Each band's working values come from its range 0 (index 0 and the Exp1 and Signal10 fields).
  unit.Working.CurAmplificationBand1 = d.AmplificationBand1[0];
  unit.Working.CurBand1ExpA = b1.Exp1A;
  unit.Working.CurBand1ExpB = b1.Exp1B;
  unit.Working.CurBand1Signal0 = b1.Signal10;
  unit.Working.CurAmplificationBand2 = d.AmplificationBand2[0];
  unit.Working.CurBand2ExpA = d.Band2.Exp1A;
  unit.Working.CurBand2ExpB = d.Band2.Exp1B;
  unit.Working.CurBand2Signal0 = d.Band2.Signal10;
  unit.Working.CurAmplification = d.AmplificationBand1[0];
  unit.Working.CurExpA = b1.Exp1A;
  unit.Working.CurExpB = b1.Exp1B;
  unit.Working.CurSignal0 = b1.Signal10;

  unit.Working.TwoCurves = false;
  unit.Working.CurExpAL = 0.0;
  unit.Working.CurExpBL = 0.0;
  unit.Working.CurSignal0L = 0.0;
}

std::optional<TLiveValues> DecodeLiveReply(std::span<const std::uint8_t> reply) {
  // Only the first six bytes are used. They are plain bytes, so no finiteness check applies.
  if (reply.size() < kLiveReplySize)
    return std::nullopt;
  return TLiveValues{reply[0], reply[1], reply[2], reply[3], reply[4], reply[5]};
}

} // namespace calidarix
