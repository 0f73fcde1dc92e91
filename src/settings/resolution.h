// Orientation and resolution over the public DEVMODE fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace ps {

// What the getters return when the DEVMODE cannot be read.
inline constexpr int kOrientationFallback = 1;  // portrait
inline constexpr int kResolutionFallback = -1;  // no known resolution
inline constexpr int kUnknownResolution = -1;

// Sets DM_ORIENTATION and stores the low 16 bits of o.
void ApplyOrientation(platform::DevModeA& dm, int o);
int ReadOrientation(const platform::DevModeA& dm);

// Sets DM_PRINTQUALITY | DM_YRESOLUTION whatever r is, then writes r's
// resolution; a value of no table row changes nothing more.
void ApplyResolution(platform::DevModeA& dm, int r);
// The RESOLUTION for the DEVMODE's vertical resolution, or -1.
int ReadResolution(const platform::DevModeA& dm);

// What SetResolution writes for each value. The fax rows have a second,
// 204-dpi-wide family: a DEVMODE already 204 wide keeps that width and gets
// faxY204 as its vertical resolution.
struct ResolutionRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t faxY204;  // 0: no fax family
};
inline constexpr std::int16_t kFaxWideX = 204;
inline constexpr std::int16_t kFaxNarrowX = 200;
inline constexpr ResolutionRow kResolutionRows[] = {
    {200, 200, 196},  // 0 fax fine
    {200, 100, 98},   // 1 fax standard
    {1200, 1200, 0},  // 2
    {600, 600, 0},    // 3
    {300, 300, 0},    // 4
    {150, 150, 0},    // 5
    {120, 120, 0},    // 6
    {100, 100, 0},    // 7
    {75, 75, 0},      // 8
    {60, 60, 0},      // 9
    {50, 50, 0},      // 10
};

// How GetResolution reads a vertical resolution. At 98 or 100 dpi high a
// DEVMODE 204 or 200 wide is the fax; any other width is plain 100 dpi.
struct ResolutionReading {
  std::int16_t y;
  std::int8_t value;
  std::int8_t valueAtFaxWidth;
};
inline constexpr ResolutionReading kResolutionReadings[] = {
    {50, 10, 10}, {60, 9, 9},  {75, 8, 8},  {98, 7, 1},  {100, 7, 1}, {120, 6, 6},
    {150, 5, 5},  {196, 0, 0}, {200, 0, 0}, {300, 4, 4}, {600, 3, 3}, {1200, 2, 2},
};

}  // namespace ps
