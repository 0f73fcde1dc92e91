// The driver's private record: its layout and how it is found.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "devmode/private_block.h"
#include "platform/le_bytes.h"

namespace ps::test {
namespace {

// The record's layout as the driver documents it, written out independently
// of the library's table so a mistyped offset or width shows.
struct DocumentedField {
  BlockField field;
  unsigned offset;
  unsigned bytes;
};
// Some fields touch and others leave gaps: the file path's 520 bytes from 0x034 end at 0x23C,
// where the file name begins, while the one-byte flag at 0x00C is followed by the next field at
// 0x010. Offsets therefore cannot be worked out by adding up widths and have to be written out.
constexpr DocumentedField kDocumented[] = {
    {BlockField::ImageFormat, 0x004, 4},
    {BlockField::ColorDepth, 0x008, 4},
    {BlockField::DitherThresholdFlag, 0x00C, 1},
    {BlockField::FillOrder, 0x010, 4},
    {BlockField::Compression, 0x014, 4},
    {BlockField::TiffJpegQuality, 0x018, 4},
    {BlockField::PageMode, 0x01C, 4},
    {BlockField::Segmentation, 0x020, 4},
    {BlockField::DitherType, 0x024, 4},
    {BlockField::DitherThreshold, 0x028, 4},
    {BlockField::PrintMaxPage, 0x02C, 4},
    {BlockField::SaveMode, 0x030, 4},
    {BlockField::ImageFilePath, 0x034, 520},
    {BlockField::ImageFileName, 0x23C, 520},
    {BlockField::OverwriteExistingFile, 0x64D, 1},
    {BlockField::AutoOpen, 0x64E, 1},
    {BlockField::AllowRunNotifyApp, 0x64F, 1},
    {BlockField::NotifyAppPath, 0x650, 520},
    {BlockField::CanRedirectToPrinter, 0x85C, 1},
    {BlockField::RedirectPrinterName, 0x85E, 256},
    {BlockField::RedirectOffsetX, 0x95E, 2},
    {BlockField::RedirectOffsetY, 0x960, 2},
    {BlockField::CanTransferToFtp, 0x962, 1},
    {BlockField::FtpHostName, 0x964, 112},
    {BlockField::FtpPort, 0x9D4, 2},
    {BlockField::FtpUserName, 0x9D6, 112},
    {BlockField::FtpPassword, 0xA46, 40},
    {BlockField::FtpDirectory, 0xA6E, 520},
    {BlockField::JpegQuality, 0xC78, 4},
    {BlockField::JpegProgressive, 0xC7C, 4},
    {BlockField::TextCodeMode, 0xC88, 4},
    {BlockField::EmbedFonts, 0xC8C, 4},
    {BlockField::PdfVersion, 0xC90, 4},
    {BlockField::PdfImageQuality, 0xC94, 4},
    {BlockField::PdfOpenNeedPassword, 0xC98, 1},
    {BlockField::PdfOpenPassword, 0xC9A, 40},
    {BlockField::ForceFaxResolution, 0xCC2, 1},
    {BlockField::SimulatePaper, 0xCC8, 1},
};

TEST(PrivateBlockLayout, MatchesTheDriversTable) {
  // Equal counts first, because the loop walks this table alone and would not notice a field that
  // exists only in the library's.
  ASSERT_EQ(std::size(kDocumented), std::size(kBlockLayout));
  for (const auto& d : kDocumented) {
    const auto& l = LayoutOf(d.field);
    EXPECT_EQ(l.offset, d.offset) << static_cast<int>(d.field);
    EXPECT_EQ(l.bytes, d.bytes) << static_cast<int>(d.field);
  }
  // The last field is one byte at 0xCC8 = 3272, so the record ends at 3273 with no padding.
  EXPECT_EQ(PrivateSettingsBlock::kSize, 3273u);
}

// An area of distinct bytes (never three 0x77 in a row) with markers placed.
std::vector<std::uint8_t> Area(std::size_t size, std::initializer_list<std::size_t> markers) {
  std::vector<std::uint8_t> area(size);
  // The remainder keeps each byte below 0x70, so 0x77 can come from a placed marker alone.
  for (std::size_t i = 0; i < size; ++i) area[i] = static_cast<std::uint8_t>(i % 0x70);
  for (std::size_t m : markers) std::memset(area.data() + m, 0x77, 3);
  return area;
}

TEST(PrivateBlockLocate, Cases) {
  constexpr std::size_t kSize = PrivateSettingsBlock::kSize;
  struct Case {
    const char* what;
    std::size_t areaSize;
    std::initializer_list<std::size_t> markers;
    std::optional<std::size_t> expected;
  };
  // A marker at m counts when the whole record fits from there, that is when m + kSize does not
  // pass the area's end. With 10 spare bytes a marker at 10 is accepted and one at 11 is not.
  const Case cases[] = {
      {"empty area", 0, {}, std::nullopt},
      {"marker at the very start", kSize, {0}, 0},
      {"marker further in", kSize + 100, {64}, 64},
      {"two markers: the earlier wins", kSize + 200, {10, 150}, 10},
      {"marker too close to the end", kSize + 10, {11}, std::nullopt},
      {"marker exactly at the last place it fits", kSize + 10, {10}, 10},
      {"no marker", kSize + 10, {}, std::nullopt},
      {"earlier marker too close to the end shadows nothing later", kSize + 5, {6}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto area = Area(c.areaSize, c.markers);
    EXPECT_EQ(PrivateSettingsBlock::Locate(area.data(), area.size()), c.expected) << c.what;
  }
}

TEST(PrivateBlockLocate, TinyAreasHoldNoBlock) {
  const std::uint8_t bytes[3] = {0x77, 0x77, 0x77};
  // At 3 the marker itself is complete, but there is no room for the rest of a record.
  for (std::size_t n = 0; n <= 3; ++n)
    EXPECT_EQ(PrivateSettingsBlock::Locate(bytes, n), std::nullopt) << n;
}

TEST(PrivateBlockFields, ReadAndWriteOnlyTheirOwnBytes) {
  std::vector<std::uint8_t> bytes(PrivateSettingsBlock::kSize);
  // Stepping by 7 gives 256 different values in a row before repeating, so a write that lands on
  // the wrong byte is unlikely to match what was there.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const auto before = bytes;
  PrivateSettingsBlock block(bytes.data());

  EXPECT_EQ(block.Int32(BlockField::JpegQuality), LoadI32(&before[0xC78]));
  block.SetInt32(BlockField::JpegQuality, -2);
  block.SetInt16(BlockField::FtpPort, 0xABCD);
  block.SetFlag(BlockField::SimulatePaper, 1);
  EXPECT_EQ(block.Int32(BlockField::JpegQuality), -2);
  EXPECT_EQ(block.Int16(BlockField::FtpPort), 0xABCD);

  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool written = (i >= 0xC78 && i < 0xC7C) || (i >= 0x9D4 && i < 0x9D6) || i == 0xCC8;
    if (!written) {
      EXPECT_EQ(bytes[i], before[i]) << "byte " << i;
    }
  }
  // Low byte first, whatever the order of the host.
  EXPECT_EQ(bytes[0x9D4], 0xCD);
  EXPECT_EQ(bytes[0x9D5], 0xAB);
}

TEST(PrivateBlockFields, TextWithoutTerminatorStopsAtTheField) {
  std::vector<std::uint8_t> bytes(PrivateSettingsBlock::kSize, 0x41);  // 'AA' units everywhere
  PrivateSettingsBlock block(bytes.data());
  // The password field is 40 bytes, or 20 units. The buffer adds one unit for the terminator and
  // four more as a guard that shows a write past the end.
  platform::WChar out[PrivateSettingsBlock::TextCapacity(BlockField::FtpPassword) + 1 + 4];
  for (auto& u : out) u = 0xBEEF;
  block.ReadText(BlockField::FtpPassword, out);
  // All 20 units are copied as they stand, the terminator goes to index 20, and the guard behind
  // it stays. A caller thus needs room for one unit more than TextCapacity.
  for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(out[i], 0x4141) << i;
  EXPECT_EQ(out[20], 0);
  EXPECT_EQ(out[21], 0xBEEF);
}

TEST(PrivateBlockFields, WriteTextKeepsTheRestOfTheField) {
  std::vector<std::uint8_t> bytes(PrivateSettingsBlock::kSize, 0x5A);
  PrivateSettingsBlock block(bytes.data());
  const platform::WChar text[] = u"ab";
  // The count of 3 includes the terminator, so 6 of the field's 112 bytes are written. What
  // followed in the field stays, and a reader has to stop at the terminator.
  block.WriteText(BlockField::FtpHostName, text, 3);
  const std::size_t at = LayoutOf(BlockField::FtpHostName).offset;
  EXPECT_EQ(LoadU16(&bytes[at]), u'a');
  EXPECT_EQ(LoadU16(&bytes[at + 2]), u'b');
  EXPECT_EQ(LoadU16(&bytes[at + 4]), 0);
  EXPECT_EQ(bytes[at + 6], 0x5A);
  EXPECT_EQ(bytes[at - 1], 0x5A);
}

}  // namespace
}  // namespace ps::test
