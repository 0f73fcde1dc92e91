#include "edit/setting_reads.h"

#include "settings/color.h"
#include "settings/resolution.h"

namespace ps::edit {

int Orientation(const DevModeTarget& t) {
  return t.devMode != nullptr ? ReadOrientation(*t.devMode) : kOrientationFallback;
}
int Resolution(const DevModeTarget& t) {
  return t.devMode != nullptr ? ReadResolution(*t.devMode) : kResolutionFallback;
}
int PrintQuality(const DevModeTarget& t) {
  return t.devMode != nullptr ? t.devMode->dmPrintQuality : 0;
}
int PrintYResolution(const DevModeTarget& t) {
  return t.devMode != nullptr ? t.devMode->dmYResolution : 0;
}
int ColorDepth(const DevModeTarget& t) {
  return t.block != nullptr ? ReadColorDepth(*t.block) : kColorDepthFallback;
}
int Compression(const DevModeTarget& t) {
  return t.block != nullptr ? ReadCompression(*t.block) : kCompressionFallback;
}
int Dither(const DevModeTarget& t) {
  if (t.block == nullptr) return kDitherFallback;
  return ReadDitherSetting(t.extra, t.extraSize, *t.block);
}
int DitherThreshold(const DevModeTarget& t) {
  return t.block != nullptr ? ReadDitherThreshold(*t.block) : kDitherThresholdFallback;
}
int RecordNumber(const DevModeTarget& t, BlockField f) { return ReadSetting(t.block, f); }
int PageSize(const DevModeTarget& t) { return t.devMode != nullptr ? t.devMode->dmPaperSize : 0; }
int PageWidth(const DevModeTarget& t) { return t.devMode != nullptr ? t.devMode->dmPaperWidth : 0; }
int PageHeight(const DevModeTarget& t) {
  return t.devMode != nullptr ? t.devMode->dmPaperLength : 0;
}

SettingValue ReadValue(PRINTER_SETTING s, const DevModeTarget& t) {
  SettingValue v;
  switch (s) {
    case PRINTER_SETTING_PAGE_ORIENTATION:
      v.number = Orientation(t);
      break;
    case PRINTER_SETTING_RESOLUTION:
      // The report tells a changed resolution by both fields, as the driver
      // may keep the value and change the width.
      v.number = (std::int64_t{PrintQuality(t)} << 32) | (PrintYResolution(t) & 0xFFFFFFFFll);
      break;
    case PRINTER_SETTING_COLOR_DEPTH:
      v.number = ColorDepth(t);
      break;
    case PRINTER_SETTING_COMPRESSION:
      v.number = Compression(t);
      break;
    case PRINTER_SETTING_PRINTER_DITHER:
      v.number = Dither(t);
      break;
    case PRINTER_SETTING_DITHER_COLOR_THRESHOLD:
      v.number = DitherThreshold(t);
      break;
    case PRINTER_SETTING_PAGE_SIZE:
      v.number = PageSize(t);
      break;
    case PRINTER_SETTING_PAGE_WIDTH:
      v.number = PageWidth(t);
      break;
    case PRINTER_SETTING_PAGE_HEIGHT:
      v.number = PageHeight(t);
      break;
    default:
      if (!IsRecordSetting(s)) break;
      if (const BlockField f = RecordFieldOf(s); LayoutOf(f).shape == FieldShape::Text) {
        if (t.block == nullptr) break;
        platform::WChar units[kLargestTextUnits + 1];
        t.block->ReadText(f, units);
        v.text = units;
      } else {
        v.number = RecordNumber(t, f);
      }
      break;
  }
  return v;
}

}  // namespace ps::edit
