// The numbers of the DEVMODE-kept settings of the schema, read from one
// DEVMODE and its private record through the same per-setting reads the
// members and getters use.
#pragma once

#include "devmode/devmode_target.h"
#include "schema/schema.h"

namespace ps::schema {

// False when the entry is not DEVMODE-kept, or needs the private record and
// the view has none.
bool ReadNumber(const DevModeTarget& view, const Entry& e, int* value);

}  // namespace ps::schema
