#include "edit/setting_reads.h"

#include "settings/devmode_reads.h"
#include "settings/record_settings.h"

namespace ps::edit {

SettingValue ReadValue(PRINTER_SETTING s, const DevModeTarget& t) {
  SettingValue v;
  if (s == PRINTER_SETTING_RESOLUTION) {
    // The report tells a changed resolution by both fields, as the driver
    // may keep the value and change the width.
    v.number =
        (std::int64_t{reads::PrintQuality(t)} << 32) | (reads::YResolution(t) & 0xFFFFFFFFll);
    return v;
  }
  // Each DEVMODE-kept row through the read of its name; the read-only rows
  // have no id of their own and match none.
#define PS_DEVMODE_SETTING(access, setting, ...) \
  if (s == setting) {                            \
    v.number = reads::access(t);                 \
    return v;                                    \
  }
#include "devmode/devmode_settings.inc"
  if (!IsRecordSetting(s)) return v;
  if (const BlockField f = RecordFieldOf(s); LayoutOf(f).shape == FieldShape::Text) {
    if (t.block == nullptr) return v;
    platform::WChar units[kLargestTextUnits + 1];
    t.block->ReadText(f, units);
    v.text = units;
  } else {
    v.number = reads::Record(t, f);
  }
  return v;
}

}  // namespace ps::edit
