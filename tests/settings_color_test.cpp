// Colour depth and compression with their shared compatibility rule, and the
// dither settings.
#include <string>

#include "settings/color.h"
#include "settings_fixture.h"

namespace ps::test {
namespace {

// Adds two ways to prepare the stored DEVMODE before a setter runs. Both write through the
// fixture's pokes and not through CPrinterSettings, so they can store states that the setters' own
// rule would have changed.
class ColorTest : public SettingsTest {
 protected:
  // Each poke writes its field alone, with no compatibility rule applied. That is what lets a case
  // start from a compression of 9 or a depth of 7.
  void StorePair(int depth, int compression) {
    Poke32(BlockField::ColorDepth, depth);
    Poke32(BlockField::Compression, compression);
  }
  // Clears the DM_COLOR bit and plants 0x5151 and 0xEE, values that no expected result in these
  // tests uses. Whatever a setter writes to the three places then shows up, and so does a place it
  // left alone.
  void ClearColorFields() {
    Edit([](Bytes& dm) {
      StoreU32(&dm[kFieldsAt], FieldsOf(dm) & ~platform::kDmColor);
      StoreU16(&dm[kColorAt], 0x5151);
      dm[kColorModeByte] = 0xEE;
    });
  }
};

// Whether a compression suits a depth, as the driver documents it: the CCITT
// codings need black and white, JPEG true colour, the rest suit any depth.
bool Suits(int depth, int compression) {
  // Valid for depths 0 to 5 only. For depth 6 with compression 5 it would answer false, yet
  // DocumentedPairs expects that pair to be kept.
  switch (compression) {
    case 1:
    case 2:
    case 3:
      return depth == 0;
    case 5:
      return depth == 5;
    default:
      return true;
  }
}
// The compression that takes the place of an unsuitable one. Both answers pass Suits for the depth
// they are given, so one replacement settles the pair.
int Replacement(int depth) { return depth == 0 ? 1 : 4; }

TEST_F(ColorTest, DocumentedPairs) {
  enum Action { kSetDepth, kSetCompression };
  struct Case {
    const char* what;
    int depth, compression;  // stored before
    Action action;
    int value;
    int wantDepth, wantCompression;
  };
  // In the first row compression 5 does not suit the new depth 0, so Replacement(0) gives 1. When
  // a compression is set, the depth is never adjusted to it: asking for 2 at depth 5 leaves depth
  // 5 and stores 4.
  const Case cases[] = {
      {"JPEG at true colour, then mono", 5, 5, kSetDepth, 0, 0, 1},
      {"CCITT G4 at mono, then 256 colours", 0, 3, kSetDepth, 3, 3, 4},
      {"16 greys keeps PackBits", 0, 6, kSetDepth, 2, 2, 6},
      {"JPEG asked at mono", 0, 1, kSetCompression, 5, 0, 1},
      {"CCITT asked at true colour", 5, 4, kSetCompression, 2, 5, 4},
      {"Flate at true colour", 5, 4, kSetCompression, 7, 5, 7},
      // Outside the tables: stored, and nothing else changes but a depth's DM_COLOR flag.
      {"depth 6 keeps JPEG", 5, 5, kSetDepth, 6, 6, 5},
      {"depth -1 keeps CCITT", 0, 2, kSetDepth, -1, -1, 2},
      {"compression 8 at mono", 0, 1, kSetCompression, 8, 0, 8},
      {"compression -1 at true colour", 5, 5, kSetCompression, -1, 5, -1},
      {"a stored compression 9 survives a depth", 0, 9, kSetDepth, 3, 3, 9},
      {"under a stored depth 7 JPEG stays", 7, 0, kSetCompression, 5, 7, 5},
  };
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    StorePair(c.depth, c.compression);
    ClearColorFields();
    // Taken after the pokes, so that the comparison below sees the setter's changes and not those
    // of the preparation.
    const Bytes before = Stored();
    if (c.action == kSetDepth)
      s.SetColorDepth(static_cast<COLOR_DEPTH>(c.value));
    else
      s.SetCompressionMethod(static_cast<COMPRESSION>(c.value));
    const Bytes after = Stored();
    EXPECT_EQ(s.GetColorDepth(), c.wantDepth) << c.what;
    EXPECT_EQ(s.GetCompressionMethod(), c.wantCompression) << c.what;
    // Only depths 0 to 5 may touch dmColor and the colour mode byte. The ranges below permit a
    // change without demanding one; DepthWritesTheDevModesColourFields checks the values
    // themselves.
    const bool depthInTable = c.action == kSetDepth && c.value >= 0 && c.value <= 5;
    if (depthInTable) {
      ExpectOnlyChanged(before, after,
                        {RangeOf(BlockField::ColorDepth), RangeOf(BlockField::Compression),
                         One(kFieldsAt, 4), One(kColorAt, 2), One(kColorModeByte)},
                        c.what);
    } else if (c.action == kSetDepth) {
      // Any depth flags the colour field; an unknown one writes no colour.
      ExpectOnlyChanged(
          before, after,
          {RangeOf(BlockField::ColorDepth), RangeOf(BlockField::Compression), One(kFieldsAt, 4)},
          c.what);
    } else {
      // A compression leaves the DEVMODE's colour fields alone.
      ExpectOnlyChanged(before, after,
                        {RangeOf(BlockField::ColorDepth), RangeOf(BlockField::Compression)},
                        c.what);
    }
  }
}

TEST_F(ColorTest, EveryDepthAgainstEveryCompression) {
  CPrinterSettings s(printer_.c_str());
  for (int depth = 0; depth <= 5; ++depth) {
    for (int m = 0; m <= 7; ++m) {
      const std::string what =
          "depth " + std::to_string(depth) + ", compression " + std::to_string(m);
      // Poked anew for each pair, because the setter may have replaced the last one. At depth 0,
      // for example, 5 becomes 1, while at depth 3 a 2 becomes 4.
      Poke32(BlockField::Compression, m);
      s.SetColorDepth(static_cast<COLOR_DEPTH>(depth));
      EXPECT_EQ(Stored32(BlockField::Compression), Suits(depth, m) ? m : Replacement(depth))
          << "SetColorDepth, " << what;

      Poke32(BlockField::ColorDepth, depth);
      s.SetCompressionMethod(static_cast<COMPRESSION>(m));
      EXPECT_EQ(Stored32(BlockField::Compression), Suits(depth, m) ? m : Replacement(depth))
          << "SetCompressionMethod, " << what;
      EXPECT_EQ(Stored32(BlockField::ColorDepth), depth) << what;
    }
  }
}

TEST_F(ColorTest, DepthWritesTheDevModesColourFields) {
  struct Case {
    int depth;
    std::uint8_t colorMode;
    std::int16_t dmColor;
  };
  // dmColor is 1 (monochrome) for depth 0 alone and 2 (colour) for the others. The driver's own
  // mode byte is finer, but depths 2, 4 and 5 share the value 3.
  const Case cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 3, 2}, {3, 2, 2}, {4, 3, 2}, {5, 3, 2}};
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    StorePair(0, 0);
    // Needed in every round: five rows expect dmColor 2, so without the reset a depth that wrote
    // nothing would pass on the value left by the row before.
    ClearColorFields();
    s.SetColorDepth(static_cast<COLOR_DEPTH>(c.depth));
    const Bytes after = Stored();
    EXPECT_EQ(after[kColorModeByte], c.colorMode) << c.depth;
    EXPECT_EQ(Load16At(after, kColorAt), c.dmColor) << c.depth;
    EXPECT_EQ(FieldsOf(after) & platform::kDmColor, platform::kDmColor) << c.depth;
  }
  // A depth outside the table still flags the colour field, as every depth
  // does, but writes neither the colour nor the driver's colour mode.
  ClearColorFields();
  s.SetColorDepth(static_cast<COLOR_DEPTH>(6));
  const Bytes after = Stored();
  EXPECT_EQ(after[kColorModeByte], 0xEE);
  EXPECT_EQ(Load16At(after, kColorAt), 0x5151);
  EXPECT_EQ(FieldsOf(after) & platform::kDmColor, platform::kDmColor);
}

TEST_F(ColorTest, DitherKeepsItsLowByteSigned) {
  struct Case {
    int set;
    std::uint8_t byte;
    int readsAs;
  };
  // Only the low byte counts, read as signed. 300 is 0x12C, whose low byte 0x2C is 44; 128 is
  // 0x80, which reads as -128.
  const Case cases[] = {{-1, 0xFF, -1},  {300, 44, 44},     {0, 0, 0},
                        {127, 127, 127}, {128, 0x80, -128}, {0x12345601, 1, 1}};
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    const Bytes before = Stored();
    s.SetPrinterDither(static_cast<DITHER_TYPE>(c.set));
    const Bytes after = Stored();
    EXPECT_EQ(after[kDitherByte], c.byte) << c.set;
    // The record's copy holds the sign-extended byte and not the number passed in, so after 300 it
    // holds 44 in all four bytes read here.
    EXPECT_EQ(LoadI32(&after[At(BlockField::DitherType)]), c.readsAs) << c.set;
    ExpectOnlyChanged(before, after, {One(kDitherByte), RangeOf(BlockField::DitherType)},
                      "dither " + std::to_string(c.set));
    EXPECT_EQ(s.GetPrinterDither(), c.readsAs) << c.set;
  }
}

TEST_F(ColorTest, GetDitherReadsTheDevModeByte) {
  // The getter answers from the driver byte, not from the record's copy.
  Edit([](Bytes& dm) { dm[kDitherByte] = 0xFE; });
  // The two places must disagree for the test to tell them apart: the byte 0xFE is -2 as signed,
  // the record says 7.
  Poke32(BlockField::DitherType, 7);
  CPrinterSettings s(printer_.c_str());
  EXPECT_EQ(s.GetPrinterDither(), -2);
}

TEST_F(ColorTest, ThresholdAndItsFlag) {
  struct Case {
    int set;
    std::uint8_t flag;
  };
  // Any value but zero raises the flag, negative ones too. 0x100 has a zero low byte, so it would
  // fail if the flag came from a truncated value. The closing zero checks that a raised flag goes
  // down again.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {-5, 1}, {0x100, 1}, {0, 0}};
  CPrinterSettings s(printer_.c_str());
  for (const Case& c : cases) {
    const Bytes before = Stored();
    s.SetDitherColorThreshold(static_cast<DITHER_COLOR_THRESHOLD>(c.set));
    const Bytes after = Stored();
    EXPECT_EQ(after[At(BlockField::DitherThresholdFlag)], c.flag) << c.set;
    ExpectOnlyChanged(
        before, after,
        {RangeOf(BlockField::DitherThreshold), RangeOf(BlockField::DitherThresholdFlag)},
        "threshold " + std::to_string(c.set));
    EXPECT_EQ(s.GetDitherColorThreshold(), c.set);
  }
}

// The two fixed driver bytes (DEVMODE 214 and 216) belong to the record when
// it starts at area offset 60 or before: they are then left to it.
TEST_F(ColorTest, FixedDriverBytesNeverLandInsideTheRecord) {
  struct Case {
    std::size_t recordOffset;
    bool colorModeInside, ditherInside;
  };
  // The public part is 156 bytes, so DEVMODE bytes 214 and 216 are area offsets 58 and 60. A
  // record at 60 starts exactly on the dither byte, with the colour mode byte still in front of
  // it; at 61 both lie in front.
  const Case cases[] = {{0, true, true}, {58, true, true}, {60, false, true}, {61, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("record at " + std::to_string(c.recordOffset));
    const std::string printer =
        machine().AddVirtualPrinterWithRecordAt("Record Placed", c.recordOffset);
    CPrinterSettings s(printer.c_str());
    // Stored before the colour and the dither, so that a driver byte landing in the text would
    // show when the path is read back.
    s.SetImageFilePath("C:\\abcdef");
    s.SetColorDepth(COLOR_DEPTH_MONO);
    s.SetPrinterDither(static_cast<DITHER_TYPE>(-3));
    EXPECT_STREQ(s.GetImageFilePath(), "C:\\abcdef");
    EXPECT_EQ(s.GetColorDepth(), COLOR_DEPTH_MONO);
    // Expected at every offset. Where the dither byte lies inside the record, that position
    // belongs to the record and the answer has to come from the record's own field.
    EXPECT_EQ(s.GetPrinterDither(), -3);
    const auto dm = machine().UserDevMode(printer);
    ASSERT_TRUE(dm);
    if (!c.colorModeInside) {
      EXPECT_EQ((*dm)[kColorModeByte], 0);
    }
    if (!c.ditherInside) {
      // 0xFD is the low byte of -3.
      EXPECT_EQ((*dm)[kDitherByte], 0xFD);
    }
    const std::size_t record = platform::kDevModePublicSize + c.recordOffset;
    EXPECT_EQ(LoadI32(&(*dm)[record + LayoutOf(BlockField::DitherType).offset]), -3);
  }
}

// The two driver bytes are written and read only where the driver-extra area
// really holds them.
TEST(DriverExtraBytes, OnlyInsideTheArea) {
  std::uint8_t area[64];
  // The array is larger than any size passed below, so a write past the stated size still lands in
  // it and is caught by the byte comparison.
  for (std::size_t i = 0; i < sizeof area; ++i) area[i] = PatternByte(i);
  const auto before = std::vector<std::uint8_t>(area, area + sizeof area);
  struct Case {
    std::size_t size, offset;
    bool held;
  };
  // A byte is held when its offset is below the size: 59 bytes reach offset 58, 58 bytes do not.
  for (const Case c : {Case{58, 58, false}, Case{59, 58, true}, Case{60, 60, false},
                       Case{61, 60, true}, Case{0, 0, false}}) {
    EXPECT_EQ(StoreExtraByte(area, c.size, c.offset, 0xA5), c.held) << c.size;
    EXPECT_EQ(LoadExtraByte(area, c.size, c.offset).has_value(), c.held) << c.size;
    for (std::size_t i = 0; i < sizeof area; ++i) {
      if (!(c.held && i == c.offset)) {
        EXPECT_EQ(area[i], before[i]) << c.size << " byte " << i;
      }
    }
    // Puts the pattern back, since the next case compares the whole array with it again.
    if (c.held) area[c.offset] = before[c.offset];
  }
  // A null area is refused even though the stated size of 100 would cover offset 60.
  EXPECT_FALSE(StoreExtraByte(nullptr, 100, 60, 1));
  EXPECT_EQ(ReadDither(area, 60), std::nullopt);
  // The dither byte at offset 60 needs an area of 61 bytes. The pattern there is 60 * 7 + 17 =
  // 437, which is 181 as a byte and -75 as signed.
  EXPECT_EQ(ReadDither(area, 61), static_cast<std::int8_t>(area[60]));
}

}  // namespace
}  // namespace ps::test
