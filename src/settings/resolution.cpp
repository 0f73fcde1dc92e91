/*
 * Writes and reads orientation and resolution straight in a caller's DEVMODE, with the header's
 * tables pairing each resolution value with its x and y.
 */
#include "settings/resolution.h"

#include <iterator>

namespace ps {

using platform::DevModeA;

void ApplyOrientation(DevModeA& dm, int o) {
  dm.dmFields |= platform::kDmOrientation;
  dm.dmOrientation = static_cast<std::int16_t>(o);
}

int ReadOrientation(const DevModeA& dm) { return dm.dmOrientation; }

void ApplyResolution(DevModeA& dm, int r) {
  dm.dmFields |= platform::kDmPrintQuality | platform::kDmYResolution;
  if (r < 0 || static_cast<std::size_t>(r) >= std::size(kResolutionRows)) return;
  const ResolutionRow& row = kResolutionRows[r];
  // A DEVMODE 204 wide given r = 1 keeps its width and gets y = 98; one 200 wide gets 200 by 100.
  // From row 2 on faxY204 is 0, so both fields are replaced.
  if (row.faxY204 != 0 && dm.dmPrintQuality == kFaxWideX) {
    dm.dmYResolution = row.faxY204;
    return;
  }
  dm.dmPrintQuality = row.x;
  dm.dmYResolution = row.y;
}

int ReadResolution(const DevModeA& dm) {
  const bool faxWidth = dm.dmPrintQuality == kFaxWideX || dm.dmPrintQuality == kFaxNarrowX;
  for (const ResolutionReading& reading : kResolutionReadings)
    if (reading.y == dm.dmYResolution) return faxWidth ? reading.valueAtFaxWidth : reading.value;
  return kUnknownResolution;
}

}  // namespace ps
