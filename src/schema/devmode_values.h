// The numbers of the DEVMODE-kept settings of the schema, read from and
// applied to one DEVMODE and its private record through the same setting
// functions the members use. Page size, width and height, which need the
// paper catalogue or the registry besides, are not handled here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devmode/private_block.h"
#include "platform/types.h"
#include "schema/schema.h"

namespace ps::schema {

struct DevModeView {
  platform::DevModeA* devMode;
  std::uint8_t* extra;  // the driver-extra area, bounded by the bytes held
  std::size_t extraSize;
  PrivateSettingsBlock* block;  // null: the DEVMODE has no private record
};

// True when the entry's number is kept in the DEVMODE or its record and
// served here.
bool IsDevModeNumber(const Entry& e);

// False when the entry needs the private record and the view has none.
bool ReadNumber(const DevModeView& view, const Entry& e, int* value);
// value within the entry's range. False, nothing changed, when the entry
// needs the private record and the view has none.
bool ApplyNumber(DevModeView& view, const Entry& e, int value);

}  // namespace ps::schema
