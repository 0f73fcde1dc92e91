// DEVMODE bytes a caller hands in, with no printer behind them: whether they
// can be read as a DEVMODE at all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ps {

enum class DevModeBytesCheck {
  Ok,
  // Fewer bytes than the public part.
  TooShort,
  // Fewer bytes than dmSize and dmDriverExtra claim (ClaimedSize).
  Cut,
};

// Reads dmSize and dmDriverExtra only once the bytes are known to hold them.
DevModeBytesCheck CheckDevModeBytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace ps
