/*
 * Checks how an image's sidecar is written and read back. The sidecar is an INI-style text beside
 * the image, with sections for the palette, an optional locked range, points and areas.
 * SaveImageSidecar writes only while SidecarState says the saved text is stale, and marks it saved
 * on success. LoadImageSidecar parses the file, clamps markers into the frame size it is given,
 * and marks the state saved. The fixture creates a temporary image whose bytes must survive, and
 * it collects warnings through a callback. Exact expected texts pin the key names, their order and
 * the line layout.
 */
#include "mainwindow/image_sidecar.h"

#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace calidarix {
namespace {
using test::QPath;
namespace fs = std::filesystem;

// Builds a point record one field at a time, so whole records can be compared after a load.
TPointRecord Point(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, std::uint8_t flag) {
  TPointRecord p;
  p.X = x;
  p.Y = y;
  p.DX = dx;
  p.DY = dy;
  p.Direction = flag;
  return p;
}

// Builds an area record from left, top, right and bottom, passed to SetRect in that order.
TAreaRecord Area(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  TAreaRecord a;
  a.SetRect({left, top, right, bottom});
  return a;
}

// The image of the worked example: palette slot 2, isotherm slot 3, full palette window, isotherm
// window 0 to 96, no isotherm, one point at (120, 80), one area from (10, 20) to (50, 60).
ImageSidecar WorkedExample() {
  ImageSidecar s;
  s.PalNumber = 2;
  s.IsoNumber = 3;
  s.PalBottom = 0;
  s.PalTop = 255;
  s.IsoBottom = 0;
  s.IsoTop = 96;
  s.isPalInverted = false;
  s.isIsoInverted = false;
  s.isIso = false;
  s.isIsoColor = true;
  s.isIsoAuto = true;
  // The point's fifth value, its Direction, is written under the key P0P.
  s.Points = {Point(120, 80, 5, -6, 1)};
  s.Areas = {Area(10, 20, 50, 60)};
  return s;
}

// Exactly what SaveImageSidecar must write for WorkedExample. Each section's count comes first,
// and each marker's keys carry its index, so P0X is point 0's X and A0L is area 0's left. There is
// no RANGE section because the example has no range.
const char kWorkedExampleText[] = "[PALETTE]\n"
                                  "PalNumber=2\n"
                                  "IsoNumber=3\n"
                                  "PalBeg=0\n"
                                  "PalEnd=255\n"
                                  "IsoBeg=0\n"
                                  "IsoEnd=96\n"
                                  "isPalInverted=0\n"
                                  "isIsoInverted=0\n"
                                  "isIso=0\n"
                                  "isIsoColor=1\n"
                                  "isIsoAuto=1\n"
                                  "[POINTS]\n"
                                  "PointsCount=1\n"
                                  "P0X:=120\n"
                                  "P0Y:=80\n"
                                  "P0DX:=5\n"
                                  "P0DY:=-6\n"
                                  "P0P:=1\n"
                                  "[ARRAYS]\n"
                                  "ArraysCount=1\n"
                                  "A0L:=10\n"
                                  "A0T:=20\n"
                                  "A0R:=50\n"
                                  "A0B:=60\n";

// What a sidecar holding nothing but the initial values reads.
const char kInitialText[] = "[PALETTE]\n"
                            "PalNumber=0\n"
                            "IsoNumber=3\n"
                            "PalBeg=0\n"
                            "PalEnd=255\n"
                            "IsoBeg=0\n"
                            "IsoEnd=255\n"
                            "isPalInverted=0\n"
                            "isIsoInverted=0\n"
                            "isIso=0\n"
                            "isIsoColor=1\n"
                            "isIsoAuto=1\n"
                            "[POINTS]\n"
                            "PointsCount=0\n"
                            "[ARRAYS]\n"
                            "ArraysCount=0\n";

// kInitialText with the line of `line`'s key replaced by `line`.
std::string WithLine(const std::string &line) {
  std::string text = kInitialText;
  // The key includes the newline before it and the equals sign after it, so for IsoBeg=33 it
  // matches only the IsoBeg line and not the end of a longer key.
  const std::string key = "\n" + line.substr(0, line.find('=') + 1);
  const std::size_t start = text.find(key);
  // A key that is not in kInitialText gives a text no sidecar can equal, so the comparison fails
  // and shows the missing key.
  if (start == std::string::npos)
    return "no line " + key;
  // start points at the newline before the line, and the line runs from start + 1 up to the next
  // newline, so only that line is replaced and its own newline stays.
  text.replace(start + 1, text.find('\n', start + 1) - start - 1, line);
  return text;
}

using SetSidecar = void (*)(ImageSidecar &);

class ImageSidecarTest : public testing::Test {
protected:
  // Each test starts with an image on disk, and some tests check that its bytes are left alone.
  void SetUp() override { test::WriteText(image, "image bytes"); }

  test::TempDir dir;
  fs::path image = dir.file("x.dtv");
  SidecarState state;
  std::vector<QString> warnings;
  // Records each warning text so tests can count the warnings and check their wording.
  SidecarWarning warn = [this](const QString &t) { warnings.push_back(t); };
};

TEST_F(ImageSidecarTest, WorkedExampleIsWrittenAsExactTextAndReadBack) {
  ASSERT_TRUE(SaveImageSidecar(QPath(image), WorkedExample(), state, warn));
  EXPECT_TRUE(state.FSidecarSaved);
  // The sidecar name is the image name with its extension changed, here x.dtv to x.dti.
  EXPECT_EQ(test::ReadText(dir.file("x.dti")), kWorkedExampleText);
  EXPECT_EQ(test::ReadText(image), "image bytes");

  ImageSidecar in;
  SidecarState fresh;
  // A frame of 320 by 240 holds the point at (120, 80) and the area, so nothing is clipped and
  // both compare equal.
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 320, 240, in, fresh));
  EXPECT_TRUE(fresh.FSidecarSaved);
  const ImageSidecar expected = WorkedExample();
  EXPECT_EQ(in.PalNumber, 2);
  EXPECT_EQ(in.IsoNumber, 3);
  EXPECT_EQ(in.IsoTop, 96);
  EXPECT_EQ(in.PalTop, 255);
  EXPECT_FALSE(in.isIso);
  EXPECT_TRUE(in.isIsoColor);
  EXPECT_TRUE(in.isIsoAuto);
  EXPECT_FALSE(in.Range.has_value());
  EXPECT_EQ(in.Points, expected.Points);
  EXPECT_EQ(in.Areas, expected.Areas);
}

TEST_F(ImageSidecarTest, NothingIsWrittenWhileUpToDateOrWithoutAName) {
  // A saved state means nothing changed since the last write, so save writes nothing and returns
  // false. An empty image name likewise writes nothing and leaves the state unsaved.
  state.FSidecarSaved = true;
  EXPECT_FALSE(SaveImageSidecar(QPath(image), WorkedExample(), state, warn));
  EXPECT_FALSE(fs::exists(dir.file("x.dti")));
  state.FSidecarSaved = false;
  EXPECT_FALSE(SaveImageSidecar(QString(), WorkedExample(), state, warn));
  EXPECT_FALSE(state.FSidecarSaved);
  ImageSidecar in;
  EXPECT_FALSE(LoadImageSidecar(QString(), 10, 10, in, state));
  // Load returns false when no sidecar exists, and it leaves the saved flag unset.
  EXPECT_FALSE(LoadImageSidecar(QPath(image), 10, 10, in, state)) << "no sidecar yet";
  EXPECT_FALSE(state.FSidecarSaved);
}

TEST_F(ImageSidecarTest, MissingKeysTakeTheirDefaultsAndRangeLocksOnlyWhenOrdered) {
  // Only PalNumber is given in PALETTE, so the other palette values must take their initial ones.
  // Point 1 has only its P key, whose 300 keeps its low 8 bits, 44.
  test::WriteText(dir.file("x.dti"),
                  "[PALETTE]\nPalNumber=5\n[RANGE]\nLockMax=40\nLockMin=-10\n"
                  "[POINTS]\nPointsCount=2\nP0X:=3\nP0Y:=4\nP1P:=300\n[ARRAYS]\nArraysCount=0\n");
  ImageSidecar in;
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 100, 100, in, state));
  EXPECT_EQ(in.PalNumber, 5);
  EXPECT_EQ(in.IsoNumber, 3);
  EXPECT_EQ(in.PalTop, 255);
  EXPECT_EQ(in.IsoTop, 255);
  EXPECT_TRUE(in.isIsoColor);
  EXPECT_TRUE(in.isIsoAuto);
  // LockMin is below LockMax, so the range is kept.
  ASSERT_TRUE(in.Range.has_value());
  EXPECT_EQ(in.Range->LockMin, -10);
  EXPECT_EQ(in.Range->LockMax, 40);
  ASSERT_EQ(in.Points.size(), 2u);
  EXPECT_EQ(in.Points[0], Point(3, 4, 0, 0, 0));
  EXPECT_EQ(in.Points[1], Point(0, 0, 0, 0, 44));
  EXPECT_TRUE(in.Areas.empty());

  // The rewritten sidecar has no RANGE section.
  state.FSidecarSaved = false;
  ASSERT_TRUE(SaveImageSidecar(QPath(image), in, state, warn));
  EXPECT_EQ(test::ReadText(dir.file("x.dti")).find("RANGE"), std::string::npos);

  // Equal bounds, reversed bounds and a missing LockMax each leave Range empty.
  for (const char *range :
       {"[RANGE]\nLockMin=30\nLockMax=30\n", "[RANGE]\nLockMin=50\nLockMax=20\n", "[RANGE]\nLockMin=20\n"}) {
    SCOPED_TRACE(range);
    test::WriteText(dir.file("x.dti"), range);
    ImageSidecar r;
    ASSERT_TRUE(LoadImageSidecar(QPath(image), 100, 100, r, state));
    EXPECT_FALSE(r.Range.has_value());
  }
}

TEST_F(ImageSidecarTest, SidecarIsFoundWhateverItsCaseAndSharedByBmpAndBmt) {
  // An upper-case extension is found by load and rewritten by the next save, with no lower-case
  // twin added.
  test::WriteText(dir.file("x.DTI"), "[PALETTE]\nPalNumber=4\n");
  ImageSidecar in;
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 10, 10, in, state));
  EXPECT_EQ(in.PalNumber, 4);
  state.FSidecarSaved = false;
  ASSERT_TRUE(SaveImageSidecar(QPath(image), WorkedExample(), state, warn));
  EXPECT_EQ(test::ReadText(dir.file("x.DTI")), kWorkedExampleText) << "the existing file is rewritten";
  EXPECT_FALSE(fs::exists(dir.file("x.dti")));

  test::WriteText(dir.file("y.bmp"), "b");
  test::WriteText(dir.file("y.bmt"), "t");
  ImageSidecar first = WorkedExample();
  first.PalNumber = 1;
  state.FSidecarSaved = false;
  // y.bmp and y.bmt share the sidecar y.bmi, so the second save replaces the first and the load of
  // y.bmp sees PalNumber 2.
  ASSERT_TRUE(SaveImageSidecar(QPath(dir.file("y.bmp")), first, state, warn));
  state.FSidecarSaved = false;
  ASSERT_TRUE(SaveImageSidecar(QPath(dir.file("y.bmt")), WorkedExample(), state, warn));
  ASSERT_TRUE(LoadImageSidecar(QPath(dir.file("y.bmp")), 10, 10, in, state));
  EXPECT_EQ(in.PalNumber, 2) << "the image left last decides";
  EXPECT_EQ(SidecarFileName("/a/y.bmp"), QString("/a/y.bmi"));
}

TEST_F(ImageSidecarTest, AnImageWhoseSidecarWouldBeItselfIsNeverOverwritten) {
  // An image that has the sidecar's own extension maps to itself. Save and load both refuse it,
  // and no warning is raised.
  const fs::path self = dir.file("z.dti");
  test::WriteText(self, "[PALETTE]\nPalNumber=1\n");
  EXPECT_FALSE(SaveImageSidecar(QPath(self), WorkedExample(), state, warn));
  EXPECT_EQ(test::ReadText(self), "[PALETTE]\nPalNumber=1\n");
  ImageSidecar in;
  EXPECT_FALSE(LoadImageSidecar(QPath(self), 10, 10, in, state));
  EXPECT_FALSE(state.FSidecarSaved);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ImageSidecarTest, UnwritableSidecarWarnsOncePerFolderAndIsTriedAgain) {
  // A folder in place of the sidecar file makes every write there fail, even for root.
  fs::create_directory(dir.file("x.dti"));
  test::WriteText(dir.file("w.dtv"), "w");
  // A second blocked sidecar in the same folder shows that one warning covers the whole folder.
  fs::create_directory(dir.file("w.dti"));
  EXPECT_FALSE(SaveImageSidecar(QPath(image), WorkedExample(), state, warn));
  EXPECT_FALSE(state.FSidecarSaved);
  EXPECT_FALSE(SaveImageSidecar(QPath(dir.file("w.dtv")), WorkedExample(), state, warn));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Unable to write to " + QPath(dir.file("x.dti")));

  // Once the block is gone the save succeeds, so no further warning is added.
  fs::remove(dir.file("x.dti"));
  EXPECT_TRUE(SaveImageSidecar(QPath(image), WorkedExample(), state, warn))
      << "the next attempt writes again";
  EXPECT_EQ(warnings.size(), 1u);
}

// A sidecar full of junk, wrong number forms, huge counts, duplicate keys and sections, and a NUL
// byte must still load, with every value kept within the frame and the marker limit.
TEST_F(ImageSidecarTest, HostileSidecarLoadsWithinBounds) {
  std::string text =
      "junk before any section\n\x01\x02\xff\n[PALETTE]\nPalNumber=9\nIsoNumber=-1\nPalBeg=$1FF\n"
      "PalEnd=99999999999999999999\nisIso=yes\n"
      "[RANGE]\nLockMin=-2147483648\nLockMax=0x7FFFFFFF\n"
      "[POINTS]\nPointsCount=2000000000\nP0X:=-5\nP0Y:=100000\nP1X:=0x7FFFFFFF\n"
      "P1X:=3\nP1DX:=-2147483648\n"
      "[ARRAYS]\nArraysCount=-3\n[arrays]\nArraysCount=5\n";
  text += std::string(3000, 'A') + "=" + std::string(3000, '9') + "\n";
  // The length is given explicitly so the NUL byte inside the key stays in the string.
  text += std::string("P2Y:\0=7\n", 8);
  test::WriteText(dir.file("x.dti"), text);

  ImageSidecar in;
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 64, 32, in, state));
  // IsoNumber -1 is out of range, so the initial 3 stays. $1FF keeps its low 8 bits, 255, and the
  // 20-digit PalEnd is unreadable, so 255 stays there too.
  EXPECT_EQ(in.PalNumber, 0) << "slot 9 does not exist";
  EXPECT_EQ(in.IsoNumber, 3);
  EXPECT_EQ(in.PalBottom, 255);
  EXPECT_EQ(in.PalTop, 255);
  EXPECT_FALSE(in.isIso);
  ASSERT_TRUE(in.Range.has_value());
  EXPECT_EQ(in.Range->LockMin, -2147483647 - 1);
  // A PointsCount of two billion is capped at kMaxSidecarMarkers points.
  EXPECT_EQ(in.Points.size(), static_cast<std::size_t>(kMaxSidecarMarkers));
  for (const TPointRecord &p : in.Points) {
    ASSERT_GE(p.X, 0);
    ASSERT_LT(p.X, 64);
    ASSERT_GE(p.Y, 0);
    ASSERT_LT(p.Y, 32);
  }
  // A P0Y of 100000 clamps to height minus 1, which is 31. P1X first appears as 0x7FFFFFFF and
  // clamps to 63, and the later P1X=3 is ignored.
  EXPECT_EQ(in.Points[0].Y, 31);
  EXPECT_EQ(in.Points[1].X, 63) << "the first key of a name wins";
  EXPECT_TRUE(in.Areas.empty()) << "a negative count and the second section of a name are ignored";

  test::WriteText(dir.file("x.dti"), "[ARRAYS]\nArraysCount=2\nA0L:=500\nA0T:=-9\nA0R:=-1\nA0B:=7\nA1L:=3\n");
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 64, 32, in, state));
  ASSERT_EQ(in.Areas.size(), 2u);
  // Corners are clamped into 0 to 63 and 0 to 31 and then put in order: left 500 and right -1
  // become 63 and 0 and swap, and top -9 becomes 0. Area 1 has only A1L, so it reads as (0, 0, 3,
  // 0).
  EXPECT_EQ(in.Areas[0], Area(0, 0, 63, 7)) << "clipped to the frame, corners in order";
  EXPECT_EQ(in.Areas[1], Area(0, 0, 3, 0));

  // A frame of no pixels still gives coordinates in range.
  test::WriteText(dir.file("x.dti"), "[POINTS]\nPointsCount=1\nP0X:=5\n");
  ASSERT_TRUE(LoadImageSidecar(QPath(image), 0, 0, in, state));
  // With a width of 0, X still ends at 0.
  EXPECT_EQ(in.Points[0].X, 0);

  // An oversized file is not read at all.
  test::WriteText(dir.file("x.dti"), "[PALETTE]\nPalNumber=1\n" + std::string(kMaxSidecarBytes, ';'));
  SidecarState untouched;
  EXPECT_FALSE(LoadImageSidecar(QPath(image), 64, 32, in, untouched));
  EXPECT_FALSE(untouched.FSidecarSaved);
}

TEST_F(ImageSidecarTest, EachPaletteValueHasALineOfItsOwnAndReadsBackIntoItsOwnField) {
  // A default ImageSidecar must write exactly kInitialText, which WithLine then edits.
  EXPECT_EQ(SidecarText(ImageSidecar{}), kInitialText);
  // Each value differs from its initial one, so a line that is missing, misnamed, or taken from another
  // field shows in the text or in what is read back.
  const struct {
    const char *Line;
    SetSidecar Set;
  } cases[] = {
      {"PalNumber=8", [](ImageSidecar &s) { s.PalNumber = 8; }},
      {"IsoNumber=0", [](ImageSidecar &s) { s.IsoNumber = 0; }},
      {"PalBeg=17", [](ImageSidecar &s) { s.PalBottom = 17; }},
      {"PalEnd=200", [](ImageSidecar &s) { s.PalTop = 200; }},
      {"IsoBeg=33", [](ImageSidecar &s) { s.IsoBottom = 33; }},
      {"IsoEnd=150", [](ImageSidecar &s) { s.IsoTop = 150; }},
      {"isPalInverted=1", [](ImageSidecar &s) { s.isPalInverted = true; }},
      {"isIsoInverted=1", [](ImageSidecar &s) { s.isIsoInverted = true; }},
      {"isIso=1", [](ImageSidecar &s) { s.isIso = true; }},
      {"isIsoColor=0", [](ImageSidecar &s) { s.isIsoColor = false; }},
      {"isIsoAuto=0", [](ImageSidecar &s) { s.isIsoAuto = false; }},
  };
  // Each case changes one field and expects the initial text with just that line swapped. The
  // record read back must then equal the one written.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Line);
    ImageSidecar out;
    c.Set(out);
    state.FSidecarSaved = false;
    ASSERT_TRUE(SaveImageSidecar(QPath(image), out, state, warn));
    EXPECT_EQ(test::ReadText(dir.file("x.dti")), WithLine(c.Line));
    ImageSidecar in;
    ASSERT_TRUE(LoadImageSidecar(QPath(image), 10, 10, in, state));
    EXPECT_TRUE(in == out) << SidecarText(in);
  }
}

TEST_F(ImageSidecarTest, APaletteValueOutOfRangeOrUnreadableTakesTheInitialValue) {
  const SetSidecar initial = [](ImageSidecar &) {};
  // Each case loads a sidecar holding only that line into a record filled from WorkedExample.
  // Every other field must return to its initial value, so load resets the whole record first. $8
  // reads as hex 8, PalEnd -2 keeps its low 8 bits, 254, isIso -7 is nonzero and reads as true,
  // and ISPALINVERTED shows that keys match whatever their case.
  const struct {
    const char *Line;
    SetSidecar Expect;
  } cases[] = {
      {"PalNumber=9", initial}, // there are slots 0 .. 8
      {"PalNumber=-1", initial},
      {"PalNumber=2.5", initial},
      {"IsoNumber=9", initial},
      {"IsoNumber=-1", initial},
      {"IsoNumber=$8", [](ImageSidecar &s) { s.IsoNumber = 8; }},
      {"PalBeg=300", [](ImageSidecar &s) { s.PalBottom = 44; }}, // the low 8 bits
      {"PalEnd=-2", [](ImageSidecar &s) { s.PalTop = 254; }},
      {"IsoBeg=x", initial},
      {"IsoEnd=4294967296", initial}, // beyond 32 bits
      {"isIso=-7", [](ImageSidecar &s) { s.isIso = true; }},
      {"isIsoColor=0", [](ImageSidecar &s) { s.isIsoColor = false; }},
      {"isIsoAuto=yes", initial},
      {"ISPALINVERTED=1", [](ImageSidecar &s) { s.isPalInverted = true; }},
      {"isIsoInverted=", initial},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Line);
    test::WriteText(dir.file("x.dti"), std::string("[PALETTE]\n") + c.Line + "\n");
    ImageSidecar expected;
    c.Expect(expected);
    ImageSidecar in = WorkedExample();
    ASSERT_TRUE(LoadImageSidecar(QPath(image), 10, 10, in, state));
    EXPECT_TRUE(in == expected) << SidecarText(in);
  }
}

} // namespace
} // namespace calidarix
