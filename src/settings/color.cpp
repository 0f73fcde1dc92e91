/*
 * Writes and reads the depth, compression and dither values of one DEVMODE and its private record,
 * through pointers that the caller supplies and keeps. The depth and compression setters both
 * store their value first and then run one shared rule over the stored pair, so the value set last
 * stands or is itself replaced. Two values also have a byte at a fixed place in the driver-extra
 * area. That place may fall inside the record, so the byte is touched directly only after a test
 * of where the record lies.
 */
#include "settings/color.h"

#include <iterator>

namespace ps {

using platform::DevModeA;

namespace {

bool InTable(int value, std::size_t entries) {
  return value >= 0 && static_cast<std::size_t>(value) < entries;
}

}  // namespace

bool StoreExtraByte(std::uint8_t* extra, std::size_t extraSize, std::size_t offset,
                    std::uint8_t value) {
  if (extra == nullptr || offset >= extraSize) return false;
  extra[offset] = value;
  return true;
}

std::optional<std::uint8_t> LoadExtraByte(const std::uint8_t* extra, std::size_t extraSize,
                                          std::size_t offset) {
  if (extra == nullptr || offset >= extraSize) return std::nullopt;
  return extra[offset];
}

bool InsideRecord(const std::uint8_t* extra, std::size_t offset,
                  const PrivateSettingsBlock& block) {
  if (extra == nullptr) return false;
  // The record's range is half-open: its first byte counts as inside, the one just past its end
  // does not.
  const std::uint8_t* byte = extra + offset;
  return byte >= block.bytes() && byte < block.bytes() + PrivateSettingsBlock::kSize;
}

bool CompressionSuits(int m, int c) {
  if (!InTable(c, std::size(kDepthSettings)) || !InTable(m, std::size(CompressionTable)))
    return true;
  // Example: compression 5 requires 24, so it suits depth 5 (24) but not depth 3 (8); compression
  // 4 requires 0 and suits both.
  const std::uint16_t required = CompressionTable[m].requiredDepth;
  return required == 0 || required == kDepthSettings[c].allowedDepth;
}

int DepthNeeded(int m) {
  if (!InTable(m, std::size(CompressionTable)) || CompressionTable[m].requiredDepth == 0) return -1;
  // The first row that matches wins: a required depth of 1 gives position 0, and 24 gives position
  // 5.
  for (std::size_t c = 0; c < std::size(kDepthSettings); ++c)
    if (kDepthSettings[c].allowedDepth == CompressionTable[m].requiredDepth)
      return static_cast<int>(c);
  return -1;
}

void ApplyCompatibilityRule(PrivateSettingsBlock& block, int c) {
  // An out-of-table depth counts as suitable, so the index into kDepthSettings is reached only
  // with a valid c. Example: compression 5 at depth 0 becomes 1, and compression 1 at depth 5
  // becomes 4.
  if (!CompressionSuits(block.Int32(BlockField::Compression), c))
    block.SetInt32(BlockField::Compression, kDepthSettings[c].replacement);
}

void ApplyColorDepth(DevModeA& dm, std::uint8_t* extra, std::size_t extraSize,
                     PrivateSettingsBlock& block, int c) {
  dm.dmFields |= platform::kDmColor;
  block.SetInt32(BlockField::ColorDepth, c);
  // A depth outside the table has no row to take values from, so dmColor, the colour-mode byte and
  // the compression stay as they are.
  if (!InTable(c, std::size(kDepthSettings))) return;
  const DepthSettings& depth = kDepthSettings[c];
  dm.dmColor = depth.dmColor;
  if (!InsideRecord(extra, kColorModeExtraOffset, block))
    StoreExtraByte(extra, extraSize, kColorModeExtraOffset, depth.colorMode);
  // Runs after the depth is stored, and may change the compression an earlier call chose.
  ApplyCompatibilityRule(block, c);
}

int ReadColorDepth(const PrivateSettingsBlock& block) {
  return block.Int32(BlockField::ColorDepth);
}

void ApplyCompression(PrivateSettingsBlock& block, int m) {
  block.SetInt32(BlockField::Compression, m);
  // The rule reads back the value just stored, so the store must come first.
  ApplyCompatibilityRule(block, block.Int32(BlockField::ColorDepth));
}

int ReadCompression(const PrivateSettingsBlock& block) {
  return block.Int32(BlockField::Compression);
}

void ApplyDither(std::uint8_t* extra, std::size_t extraSize, PrivateSettingsBlock& block, int d) {
  const auto low = static_cast<std::uint8_t>(d);
  if (!InsideRecord(extra, kDitherExtraOffset, block))
    StoreExtraByte(extra, extraSize, kDitherExtraOffset, low);
  // The record gets the same low byte widened with its sign, so both copies read alike: 200 is
  // stored as -56, and 256 as 0.
  block.SetInt32(BlockField::DitherType, static_cast<std::int8_t>(low));
}

std::optional<int> ReadDither(const std::uint8_t* extra, std::size_t extraSize) {
  if (auto byte = LoadExtraByte(extra, extraSize, kDitherExtraOffset))
    return static_cast<std::int8_t>(*byte);
  return std::nullopt;
}

int ReadDitherSetting(const std::uint8_t* extra, std::size_t extraSize,
                      const PrivateSettingsBlock& block) {
  // Only the low byte of the record's field counts here, so a stored 255 reads as -1, just as the
  // area's byte would.
  if (InsideRecord(extra, kDitherExtraOffset, block))
    return static_cast<std::int8_t>(block.Int32(BlockField::DitherType) & 0xFF);
  return ReadDither(extra, extraSize).value_or(kDitherFallback);
}

void ApplyDitherThreshold(PrivateSettingsBlock& block, int t) {
  block.SetInt32(BlockField::DitherThreshold, t);
  block.SetFlag(BlockField::DitherThresholdFlag, t != 0 ? 1 : 0);
}

int ReadDitherThreshold(const PrivateSettingsBlock& block) {
  return block.Int32(BlockField::DitherThreshold);
}

}  // namespace ps
