// The numbers of the DEVMODE-kept settings of the schema, read from one
// DEVMODE and its private record through the same setting functions the
// members use. Page size, width and height are not handled here.
#pragma once

#include "devmode/devmode_target.h"
#include "schema/schema.h"

namespace ps::schema {

// False when the entry needs the private record and the view has none.
bool ReadNumber(const DevModeTarget& view, const Entry& e, int* value);

}  // namespace ps::schema
