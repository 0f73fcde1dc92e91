// A setting's value by its PRINTER_SETTING id over a DevModeTarget, as its
// getter sees it, for the commit's report of what the driver changed.
#pragma once

#include <cstdint>
#include <string>

#include "devmode/devmode_target.h"
#include "printer_settings.h"

namespace ps::edit {

// A setting's value as its getter sees it; text as the record's units.
struct SettingValue {
  std::int64_t number = 0;
  std::u16string text;
  bool operator==(const SettingValue&) const = default;
};
SettingValue ReadValue(PRINTER_SETTING s, const DevModeTarget& t);

}  // namespace ps::edit
