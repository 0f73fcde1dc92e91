#include "schema/devmode_values.h"

#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace ps::schema {

bool ReadNumber(const DevModeTarget& view, const Entry& e, int* value) {
  const platform::DevModeA& dm = *view.devMode;
  switch (e.access) {
    case Access::Orientation:
      *value = ReadOrientation(dm);
      return true;
    case Access::Resolution:
      *value = ReadResolution(dm);
      return true;
    case Access::PrintQuality:
      *value = dm.dmPrintQuality;
      return true;
    case Access::YResolution:
      *value = dm.dmYResolution;
      return true;
    default:
      break;
  }
  if (view.block == nullptr) return false;
  switch (e.access) {
    case Access::ColorDepth:
      *value = ReadColorDepth(*view.block);
      return true;
    case Access::Compression:
      *value = ReadCompression(*view.block);
      return true;
    case Access::Dither:
      *value = ReadDitherSetting(view.extra, view.extraSize, *view.block);
      return true;
    case Access::DitherThreshold:
      *value = ReadDitherThreshold(*view.block);
      return true;
    case Access::Record:
      *value = ReadSetting(view.block, e.field);
      return true;
    default:
      return false;
  }
}

}  // namespace ps::schema
