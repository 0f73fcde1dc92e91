// A DEVMODE as the setting functions take it: the public part, the
// driver-extra area bounded by the bytes really held, and the private record
// when there is one. Made over a DevModeAccess or over a DEVMODE an edit or
// snapshot holds; it owns nothing. The one view every by-name and by-setting
// path reads and changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "devmode/devmode_access.h"
#include "devmode/private_block.h"
#include "platform/types.h"

namespace ps {

// The custom size a resize of the custom-size paper records (tenths of a
// millimetre).
struct CustomSize {
  int width;
  int height;
};

struct DevModeTarget {
  platform::DevModeA* devMode = nullptr;
  std::uint8_t* extra = nullptr;
  std::size_t extraSize = 0;
  PrivateSettingsBlock* block = nullptr;
  // Set by SetPageWidth/SetPageHeight when they resized the custom-size
  // paper: what the commit records once the DEVMODE is stored.
  std::optional<CustomSize> customSize;
};

inline DevModeTarget TargetOf(DevModeAccess& access) {
  return {access.DevMode(), access.DriverExtra(), access.DriverExtraSize(), access.PrivateBlock(),
          std::nullopt};
}

// The public part alone, for the settings of the public DEVMODE fields: they
// need no record, so none is searched for.
inline DevModeTarget PublicPartOf(DevModeAccess& access) {
  return {access.DevMode(), nullptr, 0, nullptr, std::nullopt};
}

}  // namespace ps
