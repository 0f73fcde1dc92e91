// What each DEVMODE getter returns, over a DevModeTarget: the same plain
// reading functions and fallbacks as the members, for snapshots, edits and
// the commit's report of what the driver changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "devmode/devmode_target.h"
#include "devmode/private_block.h"
#include "printer_settings.h"
#include "settings/record_settings.h"

namespace ps::edit {

int Orientation(const DevModeTarget& t);
int Resolution(const DevModeTarget& t);
int PrintQuality(const DevModeTarget& t);
int PrintYResolution(const DevModeTarget& t);
int ColorDepth(const DevModeTarget& t);
int Compression(const DevModeTarget& t);
int Dither(const DevModeTarget& t);
int DitherThreshold(const DevModeTarget& t);
// A setting of the record that is not text.
int RecordNumber(const DevModeTarget& t, BlockField f);
int PageSize(const DevModeTarget& t);
int PageWidth(const DevModeTarget& t);
int PageHeight(const DevModeTarget& t);

// A setting's value as its getter sees it; text as the record's units.
struct SettingValue {
  std::int64_t number = 0;
  std::u16string text;
  bool operator==(const SettingValue&) const = default;
};
SettingValue ReadValue(PRINTER_SETTING s, const DevModeTarget& t);

}  // namespace ps::edit
