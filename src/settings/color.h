// Colour depth, compression and dither: the two built-in tables, the
// compatibility rule both setters share, and the fields they write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "devmode/private_block.h"
#include "platform/types.h"

namespace ps {

// One colour depth. The labels are the driver's display text, code page 936,
// NUL-padded; nothing in the library returns them.
struct ColorDepthEntry {
  std::uint16_t bits;
  std::uint16_t value;  // the entry's position
  std::uint8_t secondBits;
  char label[57];
};

inline constexpr ColorDepthEntry ColorDepthTable[] = {
    {1, 0, 1, "\xba\xda/\xb0\xd7  (1 bit)"},
    {4, 1, 4, "16 \xc9\xab  (4 bit)"},
    {4, 2, 24, "16\xc9\xab\xbb\xd2\xb6\xc8  (8 bit)"},
    {8, 3, 8, "256\xc9\xab  (8 bit)"},
    {8, 4, 24, "256\xc9\xab\xbb\xd2\xb6\xc8  (8 bit)"},
    {24, 5, 24, "\xd5\xe6\xb2\xca\xc9\xab (24 bit)"},
};

// One compression. requiredDepth 0 suits any depth; otherwise the only
// depth, in bits, that it suits.
struct CompressionEntry {
  std::uint16_t requiredDepth;
  std::uint16_t value;  // the entry's position
  char label[56];
};

inline constexpr CompressionEntry CompressionTable[] = {
    {0, 0, "\xb7\xc7\xd1\xb9\xcb\xf5"},
    {1, 1, "CCIT Group 3 1D(Only FAX \xba\xda\xb0\xd7)"},
    {1, 2, "CCIT Group 3 2D(Only FAX \xba\xda\xb0\xd7)"},
    {1, 3, "CCIT Group 4 (Only FAX \xba\xda\xb0\xd7)"},
    {0, 4, "LZW"},
    {24, 5, "JPEG (Only \xd5\xe6\xb2\xca)"},
    {0, 6, "PackBits "},
    {0, 7, "Flate (ZIP) "},
};

// What setting a depth writes, by depth: the driver's colour-mode byte,
// dmColor, the required depth a compression may have besides 0, and the
// compression that replaces one that does not suit.
struct DepthSettings {
  std::uint8_t colorMode;
  std::int16_t dmColor;
  std::uint8_t allowedDepth;
  std::int32_t replacement;
};

inline constexpr std::int16_t kDmColorMonochrome = 1;
inline constexpr std::int16_t kDmColorColor = 2;

inline constexpr DepthSettings kDepthSettings[] = {
    {0, kDmColorMonochrome, 1, 1}, {1, kDmColorColor, 4, 4}, {3, kDmColorColor, 4, 4},
    {2, kDmColorColor, 8, 4},      {3, kDmColorColor, 8, 4}, {3, kDmColorColor, 24, 4},
};

static_assert(std::size(kDepthSettings) == std::size(ColorDepthTable));
constexpr bool ColorTablesAgree() {
  for (std::size_t i = 0; i < std::size(ColorDepthTable); ++i) {
    if (ColorDepthTable[i].value != i) return false;
    if (kDepthSettings[i].allowedDepth != ColorDepthTable[i].bits) return false;
  }
  for (std::size_t i = 0; i < std::size(CompressionTable); ++i)
    if (CompressionTable[i].value != i) return false;
  return true;
}
static_assert(ColorTablesAgree());

// Two bytes of the driver-extra area at fixed places, wherever the private
// record lies: the colour mode and a copy of the dither type. Where the
// record itself covers such a place the byte is the record's, and is
// neither written nor read as the fixed byte.
inline constexpr std::size_t kColorModeExtraOffset = 58;  // DEVMODE byte 214
inline constexpr std::size_t kDitherExtraOffset = 60;     // DEVMODE byte 216

// True when the area's byte at `offset` lies inside the record.
bool InsideRecord(const std::uint8_t* extra, std::size_t offset, const PrivateSettingsBlock& block);

// A byte of the driver-extra area, written or read only when the area really
// holds it.
bool StoreExtraByte(std::uint8_t* extra, std::size_t extraSize, std::size_t offset,
                    std::uint8_t value);
std::optional<std::uint8_t> LoadExtraByte(const std::uint8_t* extra, std::size_t extraSize,
                                          std::size_t offset);

// What the getters return when the record cannot be read.
inline constexpr int kColorDepthFallback = 5;   // true colour
inline constexpr int kCompressionFallback = 0;  // none: suits every depth
inline constexpr int kDitherFallback = 0;
inline constexpr int kDitherThresholdFallback = 2;

// True when the compatibility rule keeps compression m at depth c: m needs
// no depth or c's. The rule judges no depth or compression outside the
// tables, so such a pair suits.
bool CompressionSuits(int m, int c);
// The depth (its table position) that compression m needs; -1 when it suits
// every depth or lies outside the table.
int DepthNeeded(int m);

// Replaces the record's compression when it does not suit depth c. A depth
// or a stored compression outside the tables is left alone.
void ApplyCompatibilityRule(PrivateSettingsBlock& block, int c);

// Stores c; for a depth of the table also sets DM_COLOR, dmColor and the
// colour-mode byte, and applies the compatibility rule.
void ApplyColorDepth(platform::DevModeA& dm, std::uint8_t* extra, std::size_t extraSize,
                     PrivateSettingsBlock& block, int c);
int ReadColorDepth(const PrivateSettingsBlock& block);

// Stores m, then applies the compatibility rule for the stored depth, which
// may replace it.
void ApplyCompression(PrivateSettingsBlock& block, int m);
int ReadCompression(const PrivateSettingsBlock& block);

// The low byte of d into the dither byte of the area (unless the record
// covers it) and, sign-extended, into the record.
void ApplyDither(std::uint8_t* extra, std::size_t extraSize, PrivateSettingsBlock& block, int d);
// The dither byte, sign-extended; nothing when the area does not hold it.
std::optional<int> ReadDither(const std::uint8_t* extra, std::size_t extraSize);
// The dither setting: the area's byte, or the record's copy (its low byte,
// sign-extended) when the record covers that byte.
int ReadDitherSetting(const std::uint8_t* extra, std::size_t extraSize,
                      const PrivateSettingsBlock& block);

// Stores t, and the flag byte 1 when t is non-zero, else 0.
void ApplyDitherThreshold(PrivateSettingsBlock& block, int t);
int ReadDitherThreshold(const PrivateSettingsBlock& block);

}  // namespace ps
