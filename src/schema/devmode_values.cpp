#include "schema/devmode_values.h"

#include "settings/devmode_reads.h"

namespace ps::schema {

bool ReadNumber(const DevModeTarget& view, const Entry& e, int* value) {
  switch (e.access) {
    // Each row of the list reads through the function of its name.
#define PS_DEVMODE_SETTING(access, setting, store, ...) \
  case Access::access:                                  \
    if (!reads::Holds##store(view)) return false;       \
    *value = reads::access(view);                       \
    return true;
#include "devmode/devmode_settings.inc"
    case Access::Record:
      if (!reads::HoldsRecord(view)) return false;
      *value = reads::Record(view, e.field);
      return true;
    default:
      return false;
  }
}

}  // namespace ps::schema
