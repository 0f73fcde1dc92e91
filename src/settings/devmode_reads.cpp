/*
 * Each function tests for the one part of the target its setting lives in, then reads it or
 * answers a fixed fallback, so callers need no null checks of their own. Nothing here writes to
 * the target. The results are plain integers, which callers cast to their own types.
 */
#include "settings/devmode_reads.h"

#include "settings/color.h"
#include "settings/record_settings.h"
#include "settings/resolution.h"

namespace ps::reads {

int Orientation(const DevModeTarget& t) {
  return HoldsDevMode(t) ? ReadOrientation(*t.devMode) : kOrientationFallback;
}
int Resolution(const DevModeTarget& t) {
  return HoldsDevMode(t) ? ReadResolution(*t.devMode) : kResolutionFallback;
}
// These five return the raw DEVMODE field without consulting dmFields; a 0 can therefore be a
// stored value or a missing DEVMODE.
int PrintQuality(const DevModeTarget& t) { return HoldsDevMode(t) ? t.devMode->dmPrintQuality : 0; }
int YResolution(const DevModeTarget& t) { return HoldsDevMode(t) ? t.devMode->dmYResolution : 0; }
int PageSize(const DevModeTarget& t) { return HoldsDevMode(t) ? t.devMode->dmPaperSize : 0; }
int PageWidth(const DevModeTarget& t) { return HoldsDevMode(t) ? t.devMode->dmPaperWidth : 0; }
int PageHeight(const DevModeTarget& t) { return HoldsDevMode(t) ? t.devMode->dmPaperLength : 0; }

int ColorDepth(const DevModeTarget& t) {
  return HoldsRecord(t) ? ReadColorDepth(*t.block) : kColorDepthFallback;
}
int Compression(const DevModeTarget& t) {
  return HoldsRecord(t) ? ReadCompression(*t.block) : kCompressionFallback;
}
// Where the record covers the driver's dither byte, the record's copy.
int Dither(const DevModeTarget& t) {
  // The record is required even when the byte lies outside it, because its position decides which
  // copy is read.
  return HoldsRecord(t) ? ReadDitherSetting(t.extra, t.extraSize, *t.block) : kDitherFallback;
}
int DitherThreshold(const DevModeTarget& t) {
  return HoldsRecord(t) ? ReadDitherThreshold(*t.block) : kDitherThresholdFallback;
}

}  // namespace ps::reads
