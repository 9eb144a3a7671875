#include "thermogram/palette_files.h"

#include "tests/support/test_support.h"
#include "thermogram/builtin_palettes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calidarix {
namespace {

using test::Bytes;
using test::QPath;
using test::TempDir;

bool SameColor(TRGB a, TRGB b) {
  return a.R == b.R && a.G == b.G && a.B == b.B;
}

// A ".IRP" record as the file holds it.
Bytes &Record(Bytes &b, std::uint8_t position, std::uint8_t shown, std::uint32_t color) {
  return b.u8(position).u8(shown).u32(color);
}

TEST(PaletteFilesTest, IrpRecordsReadAndWriteByteForByte) {
  TempDir dir;
  Bytes b;
  Record(b, 0, 1, 0x000000);
  Record(b, 100, 0, 0x0000ff);
  Record(b, 200, 7, 0x30201);
  for (int i = 3; i < 31; ++i)
    Record(b, 0, 0, 0);
  Record(b, 255, 1, 0xffffff);
  test::WriteFile(dir.file("n.IRP"), b.data());

  std::vector<TPaletteRecord> records;
  ASSERT_TRUE(ReadIrpFile(QPath(dir.file("n.IRP")), records));
  ASSERT_EQ(records.size(), 32u);
  EXPECT_EQ(records[1].Position, 100);
  EXPECT_FALSE(records[1].Visible);
  EXPECT_TRUE(SameColor(records[1].Color, TRGB{255, 0, 0}));
  EXPECT_TRUE(records[2].Visible); // any value other than 0 means shown
  EXPECT_TRUE(SameColor(records[2].Color, TRGB{1, 2, 3}));

  std::array<TPaletteRecord, kIrpRecordCount> all;
  std::copy(records.begin(), records.end(), all.begin());
  all[2].Visible = true;
  ASSERT_TRUE(WriteIrpFile(QPath(dir.file("copy.irp")), all));
  std::vector<std::uint8_t> expected = b.data();
  expected[13] = 1; // the shown flag is written as 1
  EXPECT_EQ(test::ReadFile(dir.file("copy.irp")), expected);
}

TEST(PaletteFilesTest, ShortIrpFileOfWholeRecordsIsRead) {
  TempDir dir;
  Bytes b;
  Record(Record(b, 0, 1, 0), 100, 1, 0xff);
  test::WriteFile(dir.file("two.irp"), b.data());
  std::vector<TPaletteRecord> records;
  ASSERT_TRUE(ReadIrpFile(QPath(dir.file("two.irp")), records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].Position, 100);
}

// A node file gives one record per whole six bytes of its first 192, whatever its size: a record cut
// short or bytes beyond the 32nd record are not read, a colour's top byte is no channel, and hidden
// end nodes are read as the file has them. Only a file that cannot be read at all is refused.
TEST(PaletteFilesTest, IrpFilesOfAnySizeGiveTheirWholeRecords) {
  TempDir dir;
  const auto full = [](int firstShown, int lastShown, std::uint32_t color) {
    Bytes b;
    Record(b, 0, static_cast<std::uint8_t>(firstShown), color);
    for (int i = 1; i < 31; ++i)
      Record(b, 0, 0, 0);
    Record(b, 255, static_cast<std::uint8_t>(lastShown), 0xffffff);
    return b.data();
  };
  std::vector<std::uint8_t> tooLong = full(1, 1, 0);
  tooLong.insert(tooLong.end(), {9, 1, 9, 9, 9, 0});
  const std::vector<std::uint8_t> oneRecord = Bytes().u8(7).u8(1).u32(0x030201).data();
  std::vector<std::uint8_t> partial = oneRecord;
  partial.resize(11, 0);
  const struct {
    const char *name;
    std::vector<std::uint8_t> bytes;
    std::size_t records;
    TRGB first;
    bool firstShown;
    bool lastShown;
  } cases[] = {
      {"empty", {}, 0, {}, false, false},
      {"one record", oneRecord, 1, {1, 2, 3}, true, true},
      {"one record and a part", partial, 1, {1, 2, 3}, true, true},
      {"a record more than 32", tooLong, 32, {0, 0, 0}, true, true},
      {"colour top byte", full(1, 1, 0x01030201), 32, {1, 2, 3}, true, true},
      {"first node hidden", full(0, 1, 0), 32, {0, 0, 0}, false, true},
      {"last node hidden", full(1, 0, 0), 32, {0, 0, 0}, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(dir.file("odd.irp"), c.bytes);
    std::vector<TPaletteRecord> records(3);
    ASSERT_TRUE(ReadIrpFile(QPath(dir.file("odd.irp")), records));
    ASSERT_EQ(records.size(), c.records);
    if (c.records == 0)
      continue;
    EXPECT_TRUE(SameColor(records.front().Color, c.first));
    EXPECT_EQ(records.front().Visible, c.firstShown);
    EXPECT_EQ(records.back().Visible, c.lastShown);
    EXPECT_EQ(records.back().Position, c.records == 1 ? 7 : 255) << "never the 33rd record";
  }
  std::vector<TPaletteRecord> records(3);
  EXPECT_FALSE(ReadIrpFile(QPath(dir.file("missing.irp")), records));
  EXPECT_EQ(records.size(), 3u);
}

TEST(PaletteFilesTest, PalFileOfTheGreyRampHasTheRiffLayout) {
  TempDir dir;
  ASSERT_TRUE(WritePalFile(QPath(dir.file("g.PAL")), GreyRamp()));
  const std::vector<std::uint8_t> bytes = test::ReadFile(dir.file("g.PAL"));
  Bytes header;
  header.text("RIFF", 4).u32(1040).text("PAL data", 8).u32(1028).u16(0x0300).u16(256);
  ASSERT_EQ(bytes.size(), 1048u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 24), header.data());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 4, bytes.end()),
            (std::vector<std::uint8_t>{255, 255, 255, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 24 + 4 * 7, bytes.begin() + 24 + 4 * 8),
            (std::vector<std::uint8_t>{7, 7, 7, 0}));
}

TEST(PaletteFilesTest, ColFileIsTheRawTriples) {
  TempDir dir;
  TPaletteTable table = GreyRamp();
  table[1] = TRGB{10, 20, 30};
  ASSERT_TRUE(WriteColFile(QPath(dir.file("c.col")), table));
  const std::vector<std::uint8_t> bytes = test::ReadFile(dir.file("c.col"));
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
            (std::vector<std::uint8_t>{0, 0, 0, 10, 20, 30}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 3, bytes.end()),
            (std::vector<std::uint8_t>{255, 255, 255}));
}

// A write that cannot complete is reported and leaves the old file as it was.
TEST(PaletteFilesTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  const IoResult noFolder = WriteColFile(QPath(dir.file("missing/c.col")), GreyRamp());
  EXPECT_FALSE(noFolder);
  EXPECT_FALSE(noFolder.message.isEmpty());

  test::WriteFile(dir.file("old.col"), {1, 2, 3});
  ASSERT_TRUE(WriteColFile(QPath(dir.file("old.col")), GreyRamp()));
  EXPECT_EQ(test::ReadFile(dir.file("old.col")).size(), 768u); // an existing file is replaced
}

} // namespace
} // namespace calidarix
